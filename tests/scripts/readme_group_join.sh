#!/usr/bin/env bash
# The Python join of README's "Group context" on the ORDERS shown there and
# on its DESADV (groups at depth 2): it writes what README says it writes.
# Skips (77) without python3.
#   readme_group_join.sh MORVAD README
set -u
morvad=$1 readme=$2
command -v python3 >/dev/null 2>&1 || exit 77
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
section() {  # the n-th fenced block (language $1) after the "## Group context" heading
    awk -v lang="$1" -v n="$2" '/^## Group context/{g=1} g&&/^## /&&!/^## Group context/{exit}
        g&&$0=="```"lang{k++; if(k==n){f=1; next}} f&&/^```$/{exit} f' "$readme"
}
section python 1 >"$scratch/join.py"
section text 2 >"$scratch/expected"
printf "%s\n" "UNB+UNOA:2+SENDER+RECEIVER+961201:1200+1'" "UNH+1+ORDERS:D:96A:UN'" "BGM+220+PO1+9'" \
    "NAD+BY+5412345000013::9'" "LIN+1++4000862141404:EN'" "QTY+21:10'" "LIN+2++4000862141411:EN'" "QTY+21:4'" \
    "UNS+S'" "UNT+8+1'" "UNZ+1+1'" >"$scratch/orders.edi"
"$morvad" -au -g -q "$scratch/orders.edi" "$scratch/orders.txt" || exit 1
# The three lines shown, as README cuts them.
cut -c1-48,99-130 "$scratch/orders.txt" | sed -n 4,6p | sed 's/ *$//' >"$scratch/lines"
section text 1 | sed 's/ *$//' >"$scratch/lines-expected"
fail=0
diff "$scratch/lines-expected" "$scratch/lines" || { echo "the example lines differ"; fail=1; }
(cd "$scratch" && python3 join.py orders.txt) >"$scratch/out" || fail=1
diff "$scratch/expected" "$scratch/out" || { echo "the join writes something else"; fail=1; }
# The DESADV: the interchange and what the join writes, both from README.
section text 3 >"$scratch/desadv.edi"
section text 4 >"$scratch/desadv-expected"
grep -q "^CPS+" "$scratch/desadv.edi" || { echo "no DESADV in README"; fail=1; }
"$morvad" -au -g -q "$scratch/desadv.edi" "$scratch/desadv.txt" || fail=1
(cd "$scratch" && python3 join.py desadv.txt) >"$scratch/desadv-out" || fail=1
diff "$scratch/desadv-expected" "$scratch/desadv-out" || { echo "the join writes something else for the DESADV"; fail=1; }
[ "$fail" -eq 0 ] && echo "README's group context example holds"
exit "$fail"
