#!/usr/bin/env bash
# The table generator on copies of data/messages with one bad line each: it
# fails, names the file and the line, and writes nothing.
#   broken_messages.sh GEN_TABLES MESSAGES_DIR
set -u
gen=$1 data=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail=0
file="$scratch/data/D.96A.txt"

check() {  # what, sed script for D.96A.txt, expected message
    rm -rf "$scratch/data" "$scratch/out.cpp"
    mkdir -p "$scratch/data"
    cp "$data/D.96A.txt" "$data/D.97A.txt" "$scratch/data/"
    sed -i "$2" "$file"
    "$gen" --messages "$scratch/data" "$scratch/out.cpp" D.96A D.97A 2>"$scratch/err"
    status=$?
    if [ "$status" -eq 0 ]; then echo "$1: the generator accepted it"; fail=1; fi
    if [ "$(cat "$scratch/err")" != "$3" ]; then echo "$1: said '$(cat "$scratch/err")', not '$3'"; fail=1; fi
    if [ -e "$scratch/out.cpp" ]; then echo "$1: the generator wrote the file"; fail=1; fi
}

not="not \"depth NAME status max\""
check "three words" '3s/ 1$//' "Message structure file '$file' line 3: $not"
check "status X" '3s/ M / X /' "Message structure file '$file' line 3: $not"
check "tag of two letters" '3s/ BGM / BG /' "Message structure file '$file' line 3: $not"
check "maximum 0" '3s/ 1$/ 0/' "Message structure file '$file' line 3: $not"
check "depth not a number" '3s/^0 /x /' "Message structure file '$file' line 3: $not"
check "group number 0" '3s/ BGM / SG0 /' "Message structure file '$file' line 3: $not"
check "too deep" '3s/^0 /1 /' "Message structure file '$file' line 3: entry deeper than the group it is in"
check "no message name" '1s/^APERAK$/APERAK EXTRA/' "Message structure file '$file' line 1: not a message name"
check "first entry" '2s/ UNH / BGM /' "Message structure file '$file' line 2: a message's first entry is not UNH"

[ "$fail" -eq 0 ] && echo "generator rejects every bad structure line"
exit "$fail"
