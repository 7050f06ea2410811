#!/usr/bin/env bash
# The README's round trip on every bundled example: -au then -ua, and -ab
# then -ba, give the file back byte for byte.
# Usage: readme_round_trip.sh MORVAD EXAMPLES_DIR
set -u
morvad=$1
examples=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
checked=0
for f in "$examples"/*.edi; do
    [ -f "$f" ] || continue
    checked=$((checked + 1))
    "$morvad" -q -au "$f" - | "$morvad" -q -ua - "$work/back.edi"
    cmp -s "$f" "$work/back.edi" || { echo "FAIL: -au then -ua of $f: $(cmp "$f" "$work/back.edi")"; fail=1; }
    "$morvad" -q -ab "$f" - | "$morvad" -q -ba - "$work/back.edi"
    cmp -s "$f" "$work/back.edi" || { echo "FAIL: -ab then -ba of $f: $(cmp "$f" "$work/back.edi")"; fail=1; }
done
[ "$checked" -gt 0 ] || { echo "FAIL: no example in $examples"; exit 1; }
exit $fail
