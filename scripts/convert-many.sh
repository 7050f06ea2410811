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
# listed on standard output, one a line, once all have run.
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

# Each run notes a status other than 0 here as STATUS TAB PATH NUL.
notes=$(mktemp) || exit 1
trap 'rm -f -- "$notes"' EXIT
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
    printf "%d\t%s\0" "$status" "$in" >>"$NOTES"
fi
exit 0
'

find "$indir" -mindepth 1 -maxdepth 1 -type f -print0 |
    xargs -0 -r -n 1 -P "$jobs" bash -c "$one" "$me" "$@"
xargs_status=$?

worst=0
count=0
while IFS=$'\t' read -r -d '' status path; do
    printf '%s\n' "$path"
    count=$((count + 1))
    if [ "$status" -ne 2 ]; then
        worst=1
    elif [ "$worst" -eq 0 ]; then
        worst=2
    fi
done < <(sort -z -t $'\t' -k 2 -- "$notes")

if [ "$count" -gt 0 ]; then
    echo "$me: $count file(s) did not convert cleanly" >&2
fi
if [ "$xargs_status" -ne 0 ]; then
    echo "$me: not every file could be run" >&2
    worst=1
fi
exit "$worst"
