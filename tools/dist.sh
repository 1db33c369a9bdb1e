#!/bin/sh
# dist.sh WINDOWS_BUILD_DIR NATIVE_BUILD_DIR OUT_DIR: packs the user's
# download, OUT_DIR/pitchstaff-<version>-win64.zip, in the shape of a host
# package: one folder pitchstaff/ holding
#   externals/pitchstaff.dll   the module, without its debugging information
#   docs/                      the reference page as markdown and as HTML
#                              (cmark-gfm, tables included), its pictures
#   examples/                  the demo scripts and a saved patch
#   LICENSE.txt, LICENSE-glyphs.txt, README.txt
# The native build's plexo saves the example patch.
set -eu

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

mkdir -p "$out"
out=$(cd "$out" && pwd)
work=$out/$name
stage=$work/pitchstaff
rm -rf "$work" "$out/$name.zip"
mkdir -p "$stage/externals" "$stage/docs" "$stage/examples"

# Windows line ends, so that Notepad shows the texts as they are meant.
crlf() {
    sed 's/\r$//; s/$/\r/' "$1" > "$2"
}

x86_64-w64-mingw32-strip --strip-debug -o "$stage/externals/pitchstaff.dll" "$module"

cp "$source_dir/docs/pitchstaff.md" "$stage/docs/pitchstaff.md"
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
    cmark-gfm --extension table "$source_dir/docs/pitchstaff.md"
    printf '</body>\n</html>\n'
} > "$stage/docs/pitchstaff.html"

for script in "$source_dir"/examples/*.plx; do
    crlf "$script" "$stage/examples/$(basename "$script")"
done
# A saved patch of two boxes, as the state example saves it.
patch_run=$work/patch-run
mkdir -p "$patch_run"
(cd "$patch_run" && "$plexo" run "$source_dir/examples/presets_and_patch.plx" >/dev/null)
require "$patch_run/patch.json"
cp "$patch_run/patch.json" "$stage/examples/patch.json"
rm -rf "$patch_run"

crlf "$source_dir/LICENSE" "$stage/LICENSE.txt"
crlf "$source_dir/resources/LICENSE-glyphs.txt" "$stage/LICENSE-glyphs.txt"
sed "s/@VERSION@/$version/" "$source_dir/tools/dist-README.txt" > "$work/README.txt"
crlf "$work/README.txt" "$stage/README.txt"
rm "$work/README.txt"

(cd "$work" && cmake -E tar cf "$out/$name.zip" --format=zip pitchstaff)
rm -rf "$work"
echo "dist: $out/$name.zip"
cmake -E tar tf "$out/$name.zip"
