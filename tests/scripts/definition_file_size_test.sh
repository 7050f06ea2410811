#!/usr/bin/env bash
# -T files at the 16 MiB bound: made here, as files of that size have no
# place in the sources. A file of exactly 16 MiB is read; one byte more, a
# file of 17 MiB and a pipe that gives more are refused before any output is
# opened, with status 1 and an existing output untouched.
#
#   tests/scripts/definition_file_size_test.sh MORVAD
set -u
morvad=$1
. "${0%/*}/scratch.sh"
cd "$tmp" || exit 1
mib=$((1 << 20))
# comment BYTES: a comment line of that many bytes, its line feed included.
comment() { { printf '#'; head -c $(($1 - 2)) /dev/zero | tr '\0' x; printf '\n'; }; }
# check NAME STATUS STDOUT STDERR ARG...: one run and what it must give.
check() {
    local name=$1 status=$2 out=$3 err=$4 got
    shift 4
    printf 'keep\n' >out
    "$morvad" "$@" >"$name.out" 2>"$name.err"
    got=$?
    [ "$got" = "$status" ] || fail "$name: status $got, not $status"
    printf '%b' "$out" | cmp -s - "$name.out" || fail "$name: stdout '$(cat "$name.out")'"
    printf '%b' "$err" | cmp -s - "$name.err" || fail "$name: stderr '$(cat "$name.err")'"
    printf 'keep\n' | cmp -s - out || fail "$name: the output was touched"
}
printf "ZZZ+AB'\n" >in
too_large() { printf "Directory file '%s' is too large (more than 16 MiB)\\\\n" "$1"; }

{ printf "ZZZ++A3'\n"; comment $((16 * mib - 9)); } >16mib.txt
{ cat 16mib.txt; printf '\n'; } >over.txt
{ printf "ZZZ++A3'\n"; comment $((17 * mib - 9)); } >17mib.txt
[ "$(wc -c <16mib.txt)" -eq $((16 * mib)) ] || fail "16mib.txt is $(wc -c <16mib.txt) bytes"

check 16mib 0 "ZZZAB \n" "level A - in to -  - compressed to uncompressed\n\n" -au -T 16mib.txt in -
check over 1 "" "$(too_large over.txt)" -au -T over.txt in out
check 17mib 1 "" "$(too_large 17mib.txt)" -au -T 17mib.txt in out
check 17mib-nodir 1 "" "$(too_large 17mib.txt)" -au -T 17mib.txt in nodir/out
check 17mib-after-good 1 "" "$(too_large 17mib.txt)" -T 16mib.txt -T 17mib.txt -au in out

# A pipe cannot be sized: reading stops at the bound.
mkfifo pipe
(head -c $((17 * mib)) 17mib.txt >pipe 2>/dev/null &)
check pipe 1 "" "$(too_large pipe)" -au -T pipe in out

[ "$fails" -eq 0 ] || exit 1
echo "definition file sizes: passed"
