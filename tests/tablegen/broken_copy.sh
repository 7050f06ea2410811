#!/usr/bin/env bash
# The table generator on a copy of data/directories with one bad line, then
# one tag twice: it fails, writes nothing, and says what -T says of the same
# file. Then on a copy of data/fields (beside DATA_DIR) with a line of another
# field and a format that does not fit: it fails, names the line, writes nothing.
#   broken_copy.sh GEN_TABLES MORVAD DATA_DIR
set -u
gen=$1 morvad=$2 data=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail=0

check() {  # what, expected message
    rm -rf "$scratch/out"
    mkdir -p "$scratch/out/directory"
    names=$(cd "$scratch/data" && ls *.txt | sed 's/\.txt$//')
    # shellcheck disable=SC2086
    "$gen" "$scratch/data" "$scratch/out/tables.cpp" "$scratch/out" $names 2>"$scratch/err"
    status=$?
    if [ "$status" -eq 0 ]; then echo "$1: the generator accepted it"; fail=1; fi
    if [ "$(cat "$scratch/err")" != "$2" ]; then echo "$1: said '$(cat "$scratch/err")', not '$2'"; fail=1; fi
    if [ -n "$(ls -A "$scratch/out/directory")" ] || [ -e "$scratch/out/tables.cpp" ]; then
        echo "$1: the generator wrote files"; fail=1
    fi
    "$morvad" -T "$scratch/data/D.96A.txt" -au /dev/null /dev/null 2>"$scratch/err-T"
    if [ "$(cat "$scratch/err-T")" != "$2" ]; then echo "$1: -T said '$(cat "$scratch/err-T")'"; fail=1; fi
}

cp -R "$data" "$scratch/data"
sed -i '7s/.$//' "$scratch/data/D.96A.txt"  # line 7 loses its "'"
check "bad line" "Directory file '$scratch/data/D.96A.txt' line 7: not a segment definition"

cp "$data/D.96A.txt" "$scratch/data/D.96A.txt"
sed -n 3p "$data/D.96A.txt" >>"$scratch/data/D.96A.txt"
lines=$(wc -l <"$scratch/data/D.96A.txt")
tag=$(sed -n 3p "$data/D.96A.txt" | cut -c1-3)
check "tag twice" "Directory file '$scratch/data/D.96A.txt' line $lines: tag '$tag' defined twice"

check_fields() {  # what, expected message
    rm -rf "$scratch/out"
    mkdir -p "$scratch/out/directory"
    names=$(cd "$data" && ls *.txt | sed 's/\.txt$//')
    # shellcheck disable=SC2086
    "$gen" --fields "$scratch/fields" "$scratch/out/facts.cpp" "$data" "$scratch/out/tables.cpp" "$scratch/out" \
        $names 2>"$scratch/err"
    status=$?
    if [ "$status" -eq 0 ]; then echo "$1: the generator accepted it"; fail=1; fi
    if [ "$(cat "$scratch/err")" != "$2" ]; then echo "$1: said '$(cat "$scratch/err")', not '$2'"; fail=1; fi
    if [ -n "$(ls -A "$scratch/out/directory")" ] || [ -n "$(ls "$scratch/out"/*.cpp 2>/dev/null)" ]; then
        echo "$1: the generator wrote files"; fail=1
    fi
}

cp -R "$data/../fields" "$scratch/fields"
facts=$scratch/fields/D.96A.txt
sed -i '3s/^\([A-Z]*\)\t3\t1\t3\t/\1\t3\t1\t4\t/' "$facts"  # line 3: component 4
tag=$(sed -n 3p "$facts" | cut -f1)
check_fields "another field" \
    "Field facts file '$facts' line 3: names another field than the table's next, $tag field 3 (element 1, component 3)"

cp "$data/../fields/D.96A.txt" "$facts"
sed -i '1s/\tan\.\.3\t/\tan..4\t/' "$facts"
tag=$(sed -n 1p "$facts" | cut -f1)
check_fields "format" \
    "Field facts file '$facts' line 1: format an..4 does not fit $tag field 1 (element 1, component 1), A3"

[ "$fail" -eq 0 ] && echo "generator rejects every broken copy"
exit "$fail"
