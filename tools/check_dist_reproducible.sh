#!/bin/sh
# check_dist_reproducible.sh [JOBS]: `make dist` gives the same bytes twice.
# Copies the tree's tracked files (as they are now) into two temporary
# folders of different names and depths, runs `make dist` in each, each
# building its own trees, and compares the two zips byte for byte. Both use
# the date of this tree's last commit, as two clones of one commit would.
set -eu

jobs=${1:-4}
root=$(cd "$(dirname "$0")/.." && pwd)
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct)
fi
export SOURCE_DATE_EPOCH

tmp=$(mktemp -d "${TMPDIR:-/tmp}/pitchstaff-dist-XXXXXX")
trap 'rm -rf "$tmp"' EXIT
first=$tmp/a/pitchstaff
second=$tmp/second-checkout/deeper/elsewhere
for copy in "$first" "$second"; do
    mkdir -p "$copy"
    (cd "$root" && git ls-files -z | xargs -0 tar cf -) | tar xf - -C "$copy"
    echo "dist-reproducible: make dist in $copy"
    make -C "$copy" --no-print-directory JOBS="$jobs" dist >"$copy.log" 2>&1 \
        || { tail -40 "$copy.log"; echo "dist-reproducible: make dist failed in $copy" >&2; exit 1; }
done

zip_one=$(ls "$first"/dist/pitchstaff-*-win64.zip)
zip_two=$second/dist/$(basename "$zip_one")
if cmp "$zip_one" "$zip_two"; then
    echo "dist-reproducible: $(basename "$zip_one") is the same from both folders"
    exit 0
fi
# what differs, entry by entry
echo "dist-reproducible: the two zips differ:" >&2
mkdir "$tmp/x1" "$tmp/x2"
(cd "$tmp/x1" && unzip -q "$zip_one") && (cd "$tmp/x2" && unzip -q "$zip_two")
diff -r "$tmp/x1" "$tmp/x2" >&2 || true
unzip -Z -l "$zip_one" >"$tmp/l1" && unzip -Z -l "$zip_two" >"$tmp/l2"
diff "$tmp/l1" "$tmp/l2" >&2 || true
exit 1
