#!/usr/bin/env bash
# Converts every file of a folder with morvad, as many at once as there are
# processors, each into a file of the same name in another folder:
#
#   scripts/convert-many.sh INDIR OUTDIR [OPTION...]
#   scripts/convert-many.sh in out -au -D D.96A
#
# Every file INDIR/NAME (not those in subfolders) runs as
#   morvad OPTION... -q -strict INDIR/NAME OUTDIR/NAME
# Its messages go to standard error, each line behind the file's path; the
# paths of the files that did not convert cleanly (status other than 0) are
# listed on standard output, one a line, once all have run, and the last
# line on standard error counts them all:
#   N files: C clean, W with warnings, F failed
# (with warnings: status 2; failed: status 1, or not run at all).
#
# Exit status: 0 when every file converted cleanly, 2 when some had warnings
# or unknown tags (status 2) but all were converted, 1 when a file could not
# be converted (status 1) or the script could not run.
#
# Environment: MORVAD the program (default: morvad on the PATH), JOBS the
# number of files converted at once (default: the number of processors).
set -u

me=${0##*/}
if [ $# -lt 2 ]; then
    echo "usage: $me INDIR OUTDIR [OPTION...]" >&2
    exit 1
fi
indir=$1
outdir=$2
shift 2
if [ ! -d "$indir" ]; then
    echo "$me: no folder '$indir'" >&2
    exit 1
fi
mkdir -p -- "$outdir" || exit 1
MORVAD=${MORVAD:-morvad}
if ! command -v -- "$MORVAD" >/dev/null 2>&1; then
    echo "$me: no program '$MORVAD' (set MORVAD to its path)" >&2
    exit 1
fi
jobs=${JOBS:-$(nproc 2>/dev/null || echo 1)}

# Each run notes its status here as STATUS TAB PATH NUL; the files to run
# are listed in `files`, NUL after each.
notes=$(mktemp) || exit 1
files=$(mktemp) || { rm -f -- "$notes"; exit 1; }
trap 'rm -f -- "$notes" "$files"' EXIT
export MORVAD OUTDIR="$outdir" NOTES="$notes"

# One file: the options, then the input path (last).
one='
in=${!#}
out=$OUTDIR/${in##*/}
msg=$("$MORVAD" "${@:1:$#-1}" -q -strict "$in" "$out" 2>&1)
status=$?
if [ -n "$msg" ]; then
    while IFS= read -r line; do printf "%s: %s\n" "$in" "$line"; done <<<"$msg" >&2
fi
if [ "$status" -ne 0 ]; then
    printf "%s: status %d\n" "$in" "$status" >&2
fi
printf "%d\t%s\0" "$status" "$in" >>"$NOTES"
exit 0
'

find "$indir" -mindepth 1 -maxdepth 1 -type f -print0 >"$files" || exit 1
xargs -0 -r -n 1 -P "$jobs" bash -c "$one" "$me" "$@" <"$files"
xargs_status=$?

worst=0
clean=0
warned=0
while IFS=$'\t' read -r -d '' status path; do
    if [ "$status" -eq 0 ]; then
        clean=$((clean + 1))
        continue
    fi
    printf '%s\n' "$path"
    if [ "$status" -ne 2 ]; then
        worst=1
    else
        warned=$((warned + 1))
        [ "$worst" -eq 0 ] && worst=2
    fi
done < <(sort -z -t $'\t' -k 2 -- "$notes")

total=$(($(tr -cd '\0' <"$files" | wc -c)))
failed=$((total - clean - warned))
if [ "$xargs_status" -ne 0 ] || [ "$failed" -gt 0 ]; then
    [ "$xargs_status" -ne 0 ] && echo "$me: not every file could be run" >&2
    worst=1
fi
echo "$total files: $clean clean, $warned with warnings, $failed failed" >&2
exit "$worst"
