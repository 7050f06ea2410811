#!/usr/bin/env bash
# Rebuild the seed corpus fuzz/seeds/ from examples/orders.edi and what the
# program makes of it (-au, -ab, and -bu of the -ab output).
# Usage: fuzz/make_seeds.sh [path/to/morvad]   (default: builds build-seeds/morvad)
# Every seed is the two or three header bytes that fuzz_morvad.cpp decodes
# (command, options, -D name) followed by the input.
set -euo pipefail
cd "$(dirname "$0")/.."

bin=${1:-}
if [ -z "$bin" ]; then
    cmake -S . -B build-seeds -G Ninja -DMORVAD_TESTS=OFF >/dev/null
    cmake --build build-seeds --target morvad >/dev/null
    bin=build-seeds/morvad
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
src=examples/orders.edi
"$bin" -au "$src" "$tmp/orders.au" 2>/dev/null
"$bin" -ab "$src" "$tmp/orders.ab" 2>/dev/null
"$bin" -bu "$tmp/orders.ab" "$tmp/orders.bu" 2>/dev/null
# The same interchange with a service string advice that makes | the element
# separator (orders.edi has no | of its own).
{ printf "UNA:|.? '\n"; tr '+' '|' <"$src"; } >"$tmp/orders.pipe"
# The same interchange wrapped at 50 bytes with CR LF (line breaks inside
# segments and tags), and the -au output with its trailing blanks stripped.
tr -d '\r\n' <"$src" | fold -w 50 | sed 's/$/\r/' >"$tmp/orders.wrapped"
sed 's/ *$//' "$tmp/orders.au" >"$tmp/orders.trimmed"

out=fuzz/seeds
rm -f "$out"/*
mkdir -p "$out"
seed() {  # name, header bytes (printf escapes), input file
    { printf "$2"; cat "$3"; } >"$out/$1"
}
seed au-orders            '\000\000'         "$src"
seed au-orders-f-num      '\000\021'         "$src"
seed au-orders-I-D96A     '\000\300\012'     "$src"
seed au-orders-una-pipe   '\000\000'         "$tmp/orders.pipe"
# A -T file ahead of the input ("#T" line, definitions, "#E" line).
{ printf "#T\nBGM++A3:A3:A3:A35+A70+A3+A3'\n[D.96A]\nZZZ++A2:N3'\n#E\n"; cat "$src"; } >"$tmp/orders.T"
seed au-orders-T          '\000\000'         "$tmp/orders.T"
seed au-orders-X-I-D01B   '\070\300\004'     "$src"
seed ua-orders-X-last     '\012\000'         "$tmp/orders.au"
seed bu-orders            '\001\000'         "$tmp/orders.ab"
seed ua-orders            '\002\000'         "$tmp/orders.au"
seed au-orders-wrapped    '\000\000'         "$tmp/orders.wrapped"
seed ua-orders-trimmed    '\002\000'         "$tmp/orders.trimmed"
seed ua-orders-bu-0-at-M  '\002\016'         "$tmp/orders.bu"
seed ub-orders-num        '\003\020'         "$tmp/orders.au"
seed ab-orders            '\004\000'         "$src"
seed ba-orders-R          '\005\040'         "$tmp/orders.ab"
ls -l "$out"
