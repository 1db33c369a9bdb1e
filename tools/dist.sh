#!/bin/sh
# dist.sh WINDOWS_BUILD_DIR OUT_DIR: packs the user's download,
# OUT_DIR/pitchstaff-<version>-win64.zip: the module, its reference page,
# the license notices and the install note, in one top-level folder.
set -eu

build=${1:?usage: dist.sh WINDOWS_BUILD_DIR OUT_DIR}
out=${2:?usage: dist.sh WINDOWS_BUILD_DIR OUT_DIR}
source_dir=$(cd "$(dirname "$0")/.." && pwd)

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || { echo "dist: no project version in $build/CMakeCache.txt" >&2; exit 1; }
name=pitchstaff-$version-win64

require() {
    [ -f "$1" ] || { echo "dist: missing $1" >&2; exit 1; }
}
module=$build/modules/pitchstaff.dll
reference=$source_dir/docs/pitchstaff.md
require "$module"
require "$reference"

mkdir -p "$out"
out=$(cd "$out" && pwd)
stage=$out/$name
rm -rf "$stage" "$out/$name.zip"
mkdir -p "$stage"

# The user gets the module without its debugging information.
x86_64-w64-mingw32-strip --strip-debug -o "$stage/pitchstaff.dll" "$module"
cp "$reference" "$stage/pitchstaff.md"
found_license=no
for notice in "$source_dir"/LICENSE "$source_dir"/LICENSE.txt "$source_dir"/resources/LICENSE*; do
    [ -f "$notice" ] || continue
    base=$(basename "$notice")
    case $base in *.txt) ;; *) base=$base.txt ;; esac
    cp "$notice" "$stage/$base"
    found_license=yes
done
[ $found_license = yes ] || { echo "dist: no license notice found" >&2; exit 1; }
# Windows line ends, so that Notepad shows the note as it is meant.
sed "s/@VERSION@/$version/; s/\$/\r/" "$source_dir/tools/dist-INSTALL.txt" > "$stage/INSTALL.txt"

(cd "$out" && cmake -E tar cf "$name.zip" --format=zip "$name")
rm -rf "$stage"
echo "dist: $out/$name.zip"
cmake -E tar tf "$out/$name.zip"
