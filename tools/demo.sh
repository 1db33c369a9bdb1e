#!/bin/sh
# demo.sh BUILD_DIR: runs every script in examples/ through the build's
# plexo, prints what the outlets send, and leaves the pictures in out/;
# then plays the reference page's examples, their pictures in out/reference/.
# It writes nothing outside out/ (`make docs` writes the page's own copy).
# Ends with status 1 when a script stops on a bad line.
set -eu

build=${1:-build}
root=$(cd "$(dirname "$0")/.." && pwd)
case $build in /*) ;; *) build=$root/$build ;; esac
plexo=$build/bin/plexo
[ -x "$plexo" ] || { echo "demo: no $plexo; build first (make build)" >&2; exit 1; }

out=$root/out
mkdir -p "$out"
transcript=$(mktemp)
trap 'rm -f "$transcript"' EXIT
failed=""
# A script's heading: the first sentence of its opening comment, which may
# run over more than one line.
heading() {
    awk '/^#/ { sub(/^# */, ""); text = text (text == "" ? "" : " ") $0; next }
         { exit }
         END { if (match(text, /[.!?]( |$)/)) text = substr(text, 1, RSTART); print text }' "$1"
}
for script in "$root"/examples/*.plx; do
    name=$(basename "$script" .plx)
    echo "== $name ($(heading "$script"))"
    # Pictures are written where the script runs: in out/, twice the box's
    # size for sharper pictures.
    (cd "$out" && "$plexo" run --scale 2 "$script") >"$transcript" || failed="$failed $name"
    sed 's/^/   /' "$transcript"
done
echo "pictures in $out:"
(cd "$out" && ls *.png *.svg 2>/dev/null | sed 's/^/   /')
# The reference page's examples, played as the page plays them.
rm -rf "$out/reference"; mkdir -p "$out/reference"
"$plexo" describe --pictures "$out/reference" pitchstaff >"$out/reference/pitchstaff.md" \
    || failed="$failed reference-page"
echo "the reference page and its pictures in $out/reference:"
(cd "$out/reference" && ls | sed 's/^/   /')
[ -z "$failed" ] || { echo "demo: these scripts stopped on a bad line:$failed" >&2; exit 1; }
