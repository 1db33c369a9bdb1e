#!/bin/sh
# dist.sh WINDOWS_BUILD_DIR NATIVE_BUILD_DIR OUT_DIR: packs the user's
# download, OUT_DIR/pitchstaff-<version>-win64.zip, in the shape of a host
# package: one folder pitchstaff/ holding
#   externals/pitchstaff.dll   the module, without its debugging information
#   docs/                      the reference page as markdown and as HTML
#                              (cmark-gfm, tables included), its pictures
#   examples/                  the demo scripts and a saved patch
#   CHANGELOG.md, LICENSE.txt, LICENSE-glyphs.txt, THIRD-PARTY-NOTICES.txt,
#   README.txt
# Every text file has Windows line ends, so that Notepad shows it as meant;
# every link and file name in them names a file of the folder (the checks
# in tests/windows/dist_test.cpp).
# The native build's plexo saves the example patch. Beside the zip it leaves
# the module as built, with its symbols and debugging information, for
# reading the addresses of a crash report (pitchstaff-<version>-win64-symbols.dll).
#
# The same sources give the same bytes, wherever they are checked out: every
# entry dated SOURCE_DATE_EPOCH (by default the last commit's time), in
# sorted order, with fixed modes and no extra fields, and the module
# stripped with that date in its header.
set -eu
umask 022

build=${1:?usage: dist.sh WINDOWS_BUILD_DIR NATIVE_BUILD_DIR OUT_DIR}
native=${2:?usage: dist.sh WINDOWS_BUILD_DIR NATIVE_BUILD_DIR OUT_DIR}
out=${3:?usage: dist.sh WINDOWS_BUILD_DIR NATIVE_BUILD_DIR OUT_DIR}
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$build" && pwd)
native=$(cd "$native" && pwd)

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || { echo "dist: no project version in $build/CMakeCache.txt" >&2; exit 1; }
name=pitchstaff-$version-win64

require() {
    [ -e "$1" ] || { echo "dist: missing $1" >&2; exit 1; }
}
module=$build/modules/pitchstaff.dll
plexo=$native/bin/plexo
require "$module"
require "$plexo"
command -v cmark-gfm >/dev/null || { echo "dist: no cmark-gfm (Debian package cmark-gfm)" >&2; exit 1; }
command -v zip >/dev/null || { echo "dist: no zip (Debian package zip)" >&2; exit 1; }
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH=$(git -C "$source_dir" log -1 --format=%ct 2>/dev/null) || SOURCE_DATE_EPOCH=""
fi
[ -n "$SOURCE_DATE_EPOCH" ] || {
    echo "dist: no SOURCE_DATE_EPOCH and no commit to take the date from" >&2; exit 1; }
# strip dates the module's header with it
export SOURCE_DATE_EPOCH

mkdir -p "$out"
out=$(cd "$out" && pwd)
work=$out/$name
stage=$work/pitchstaff
rm -rf "$work" "$out/$name.zip" "$out/$name-symbols.dll"
mkdir -p "$stage/externals" "$stage/docs" "$stage/examples"

# Windows line ends, so that Notepad shows the texts as they are meant.
crlf() {
    sed 's/\r$//; s/$/\r/' "$1" > "$2"
}

# No symbol table and no debugging information in the download (the host
# needs the one export alone); the unstripped module, whose code lies at the
# same addresses, stays beside the zip.
x86_64-w64-mingw32-strip --strip-all -o "$stage/externals/pitchstaff.dll" "$module"
cp "$module" "$out/$name-symbols.dll"

crlf "$source_dir/docs/pitchstaff.md" "$stage/docs/pitchstaff.md"
for picture in $(sed -n 's/^!\[[^]]*\](\([^)]*\.png\))$/\1/p' "$source_dir/docs/pitchstaff.md"); do
    require "$source_dir/docs/$picture"
    cp "$source_dir/docs/$picture" "$stage/docs/"
done
{
    printf '<!DOCTYPE html>\n<html lang="en">\n<head>\n<meta charset="utf-8">\n'
    printf '<title>pitchstaff %s: reference</title>\n' "$version"
    printf '<style>body{font-family:sans-serif;max-width:50em;margin:2em auto;padding:0 1em}'
    printf 'table{border-collapse:collapse}td,th{border:1px solid #bbb;padding:.2em .5em;vertical-align:top}'
    printf 'pre{background:#f4f4f4;padding:.5em}</style>\n</head>\n<body>\n'
    # each section's heading gets the id its link in the page's contents
    # names: lower case, letters, digits, blanks and hyphens, blanks made
    # hyphens (as plexo describe makes the links)
    cmark-gfm --extension table "$source_dir/docs/pitchstaff.md" | awk '
        /^<h2>.*<\/h2>$/ {
            text = substr($0, 5, length($0) - 9)
            id = text
            gsub(/<[^>]*>/, "", id); gsub(/&[#a-z0-9]+;/, "", id)
            id = tolower(id); gsub(/[^a-z0-9 -]/, "", id); gsub(/ /, "-", id)
            print "<h2 id=\"" id "\">" text "</h2>"
            next
        }
        { print }'
    printf '</body>\n</html>\n'
} > "$work/pitchstaff.html"
crlf "$work/pitchstaff.html" "$stage/docs/pitchstaff.html"
rm "$work/pitchstaff.html"

for script in "$source_dir"/examples/*.plx; do
    crlf "$script" "$stage/examples/$(basename "$script")"
done
# A saved patch of two boxes, as the patch example saves it.
patch_run=$work/patch-run
mkdir -p "$patch_run"
(cd "$patch_run" && "$plexo" run "$source_dir/examples/patch.plx" >/dev/null)
require "$patch_run/patch.json"
crlf "$patch_run/patch.json" "$stage/examples/patch.json"
rm -rf "$patch_run"

crlf "$source_dir/CHANGELOG.md" "$stage/CHANGELOG.md"
crlf "$source_dir/LICENSE" "$stage/LICENSE.txt"
crlf "$source_dir/resources/LICENSE-glyphs.txt" "$stage/LICENSE-glyphs.txt"
crlf "$source_dir/tools/dist-NOTICES.txt" "$stage/THIRD-PARTY-NOTICES.txt"
sed "s/@VERSION@/$version/" "$source_dir/tools/dist-README.txt" > "$work/README.txt"
crlf "$work/README.txt" "$stage/README.txt"
rm "$work/README.txt"

# Entries sorted, each dated SOURCE_DATE_EPOCH (zip writes local time: UTC
# here), readable by all; -X leaves out the owner and the extra times.
find "$stage" -type d -exec chmod 0755 {} +
find "$stage" -type f -exec chmod 0644 {} +
find "$stage" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
(cd "$work" && find pitchstaff | LC_ALL=C sort | TZ=UTC0 zip -X -q "$out/$name.zip" -@)
rm -rf "$work"
echo "dist: $out/$name.zip"
echo "dist: $out/$name-symbols.dll (the module with its symbols)"
unzip -l "$out/$name.zip" 2>/dev/null || cmake -E tar tf "$out/$name.zip"
