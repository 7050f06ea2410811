#!/bin/bash
# -cobol for every release (those of --help as they are, the default table,
# and every other table of the data folder with -X) is a copybook in fixed
# reference format that cobc accepts inside a minimal program.
#   compile_every_release.sh MORVAD DATA_DIR
# Exit 77 (skipped) when cobc is missing.
set -u
morvad=$1 data=$2
if ! command -v cobc >/dev/null; then
    echo "cobc not found: skipped"
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
cat >"$work/every.cob" <<'COB'
       IDENTIFICATION DIVISION.
       PROGRAM-ID. EVERY.
       ENVIRONMENT DIVISION.
       INPUT-OUTPUT SECTION.
       FILE-CONTROL.
           SELECT SEGMENTS ASSIGN TO "lines.txt"
               ORGANIZATION IS LINE SEQUENTIAL.
       DATA DIVISION.
       FILE SECTION.
       FD SEGMENTS.
           COPY "segments.cpy".
       PROCEDURE DIVISION.
           STOP RUN.
COB

# The copybook of `morvad $@`: its lines in fixed reference format, and cobc
# accepts it. The entries of the group context (-g) count as entries.
compile() {
    "$morvad" "$@" >"$work/segments.cpy" || { echo "FAIL: $*: status $?"; fail=1; return; }
    local bad
    bad=$(LC_ALL=C awk '
        length($0) > 72 || /[^ -~]/ { print FNR ": over 72 columns or not ASCII"; exit }
        $0 == "" { next }
        substr($0, 1, 6) != "      " { print FNR ": columns 1 to 6"; exit }
        substr($0, 7, 1) != "*" && substr($0, 7, 1) != " " { print FNR ": column 7"; exit }
        /^           05 [A-Z][A-Z][A-Z]-CTX\.$/ || /^               10 [A-Z][A-Z][A-Z]-LEVEL OCCURS 8\.$/ { next }
        /^               10 [A-Z][A-Z][A-Z]-[A-Z]+ PIC [9X](\([0-9]+\))?\.$/ { next }
        /^                   15 [A-Z][A-Z][A-Z]-(SG|OCC) PIC 9\([37]\)\.$/ { next }
        substr($0, 7, 1) == " " && $0 !~ /^       01 [A-Z][A-Z][A-Z]-REC\.$/ && $0 !~ /^           05 [A-Z0-9-]+ PIC X\([0-9]+\)\.$/ {
            print FNR ": not an entry: " $0; exit }' "$work/segments.cpy")
    if [ -n "$bad" ]; then
        echo "FAIL: $*: line $bad"
        fail=1
    elif ! (cd "$work" && cobc -fsyntax-only every.cob >cobc.log 2>&1); then
        echo "FAIL: $*: cobc"
        head -5 "$work/cobc.log"
        fail=1
    fi
}

n=0
listed=" $("$morvad" --help | sed '1,/^supported directories:/d' | tr -s ' \n' '  ') "
for release in $listed default; do
    compile -cobol "$release"
    n=$((n + 1))
done
for table in "$data"/*.txt; do
    release=$(basename "$table" .txt)
    [[ $listed == *" $release "* ]] && continue
    compile -X -cobol "$release"
    n=$((n + 1))
done
# One release with the group context in front of every record.
compile -g -cobol D.96A
n=$((n + 1))
[ "$fail" = 0 ] && echo "ok: $n copybooks"
exit $fail
