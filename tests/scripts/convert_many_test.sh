#!/usr/bin/env bash
# scripts/convert-many.sh on the bundled examples and on folders with a file
# that has an unknown tag, one that cannot be written, and blanks in names.
#
#   tests/scripts/convert_many_test.sh MORVAD SCRIPT EXAMPLES
set -u
morvad=$1 script=$2 examples=$3
. "${0%/*}/scratch.sh"
# run NAME INDIR OUTDIR [OPTION...]: the script's status, stdout and stderr.
run() {
    local name=$1
    shift
    MORVAD=$morvad JOBS=2 bash "$script" "$@" >"$tmp/$name.out" 2>"$tmp/$name.err"
    echo $? >"$tmp/$name.status"
}
expect_status() { [ "$(cat "$tmp/$1.status")" = "$2" ] || fail "$1: status $(cat "$tmp/$1.status"), not $2"; }
expect_list() { printf '%s' "$2" | cmp -s - "$tmp/$1.out" || fail "$1: list '$(cat "$tmp/$1.out")'"; }
# The last line of standard error counts the files.
expect_count() {
    [ "$(tail -n 1 "$tmp/$1.err")" = "$2" ] || fail "$1: last line '$(tail -n 1 "$tmp/$1.err")', not '$2'"
}

# ---------------------------------------------------------------- the examples
# The interchanges among them (the folder holds a Python reader as well).
mkdir "$tmp/examples in"
cp "$examples"/*.edi "$tmp/examples in/"
run examples "$tmp/examples in" "$tmp/examples out" -au
expect_status examples 0
expect_list examples ""
n=$(find "$tmp/examples in" -mindepth 1 -maxdepth 1 -type f | wc -l)
printf '%s\n' "$((n)) files: $((n)) clean, 0 with warnings, 0 failed" | cmp -s - "$tmp/examples.err" ||
    fail "examples: messages $(cat "$tmp/examples.err")"
for f in "$examples"/*.edi; do
    name=${f##*/}
    "$morvad" -au -q "$f" - 2>/dev/null | cmp -s - "$tmp/examples out/$name" || fail "examples: $name differs"
done

# ---------------------------------------------------------------- an unknown tag
in="$tmp/in one"
mkdir "$in"
cp "$examples/orders.edi" "$in/clean file.edi"
printf "UNS+S'\nXYZ+1'\nUNS+D'\n" >"$in/unknown tag.edi"
run unknown "$in" "$tmp/out one" -au
expect_status unknown 2
expect_list unknown "$in/unknown tag.edi"$'\n'
grep -qxF "$in/unknown tag.edi: Can't uncompress/compress tag 'XYZ' (line 2), tag is unknown to me" "$tmp/unknown.err" ||
    fail "unknown: message $(cat "$tmp/unknown.err")"
printf 'UNSS\nUNSD\n' | cmp -s - "$tmp/out one/unknown tag.edi" || fail "unknown: output not whole"
[ -s "$tmp/out one/clean file.edi" ] || fail "unknown: clean file not converted"
expect_count unknown "2 files: 1 clean, 1 with warnings, 0 failed"

# The options given reach every run: -ab finds nothing, whatever the tags.
run ab "$in" "$tmp/out ab" -ab
expect_status ab 0
expect_list ab ""
expect_count ab "2 files: 2 clean, 0 with warnings, 0 failed"

# ---------------------------------------------------------------- status 1 wins
# The output of one file is blocked by a folder of its name.
mkdir -p "$tmp/out two/clean file.edi"
run blocked "$in" "$tmp/out two" -au
expect_status blocked 1
expect_list blocked "$in/clean file.edi"$'\n'"$in/unknown tag.edi"$'\n'
expect_count blocked "2 files: 0 clean, 1 with warnings, 1 failed"

# ---------------------------------------------------------------- no files
mkdir "$tmp/empty"
run empty "$tmp/empty" "$tmp/out empty" -au
expect_status empty 0
expect_list empty ""
expect_count empty "0 files: 0 clean, 0 with warnings, 0 failed"

# ---------------------------------------------------------------- usage
run usage "$in"
expect_status usage 1
grep -q '^usage: ' "$tmp/usage.err" || fail "usage: $(cat "$tmp/usage.err")"
MORVAD="$tmp/no such program" bash "$script" "$in" "$tmp/out three" -au >/dev/null 2>&1 && fail "no program: status 0"

[ "$fails" -eq 0 ]
