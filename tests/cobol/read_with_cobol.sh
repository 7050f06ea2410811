#!/bin/bash
# A COBOL program reads the uncompressed form through copybooks written by
# -cobol, and shows the same values that the -layout columns cut from the
# same lines.
#   read_with_cobol.sh MORVAD EXAMPLES_DIR SOURCE_DIR
# Exit 77 (skipped) when cobc is missing.
set -u
morvad=$1 examples=$2 src=$3
if ! command -v cobc >/dev/null; then
    echo "cobc not found: skipped"
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0

# The reader's lines for the file $1 of uncompressed lines, read through the
# copybook of release $2 for the tags of the file $tags_of (the reader names
# them all; the arguments after $3, the reader's source, go before -cobol).
cobol_read() {
    local lines=$1 release=$2 reader=$3
    shift 3
    local dir=$work/$release.$(basename "$reader" .cob)
    mkdir -p "$dir"
    cut -c"$tag_at-$((tag_at + 2))" "$tags_of" | sort -u >"$dir/tags"
    "$morvad" "$@" -cobol "$release" $(cat "$dir/tags") >"$dir/segments.cpy" || return 1
    cp "$lines" "$dir/lines.txt"
    (cd "$dir" && cobc -x -o reader "$reader" >cobc.log 2>&1 && ./reader) || {
        cat "$dir/cobc.log" >&2
        return 1
    }
}

# What the reader must show: for each name it showed (TAG-Eee-Ccc), the
# columns that -layout gives that field, cut from the same line.
layout_read() {
    local lines=$1 release=$2 shown=$3
    shift 3
    "$morvad" "$@" -layout "$release" $(cut -c"$tag_at-$((tag_at + 2))" "$lines" | sort -u) >"$work/layout.csv" || return 1
    awk -v shown="$shown" '
        FNR == 1 && FILENAME != shown && NR != FNR { file = 2 }
        NR == FNR { if (FNR > 1) { split($0, f, ","); start[f[2], f[4] + 0, f[5] + 0] = f[8]; width[f[2], f[4] + 0, f[5] + 0] = f[7] } next }
        FILENAME == shown { want[$1, $2] = 1; names[$2] = 1; next }
        {
            no = sprintf("%04d", FNR)
            for (n in names) {
                if (!((no, n) in want)) continue
                split(n, p, "-")
                k = p[1] SUBSEP (substr(p[2], 2) + 0) SUBSEP (substr(p[3], 2) + 0)
                v = sprintf("%-" width[k] "s", substr($0, start[k], width[k]))
                print no, n, "[" v "]"
            }
        }' FS=, "$work/layout.csv" FS=' ' "$shown" FS='\n' "$lines" | sort
}

# Compares the reader with the layout for the file $1 under release $2.
check() {
    local lines=$1 release=$2 reader=$3
    shift 3
    local shown=$work/shown expected=$work/expected
    cobol_read "$lines" "$release" "$reader" "$@" | sort >"$shown" || { echo "FAIL: $release: reader"; fail=1; return; }
    layout_read "$lines" "$release" "$shown" "$@" >"$expected"
    if [ ! -s "$shown" ] || ! cmp -s "$shown" "$expected"; then
        echo "FAIL: $release: the reader and -layout differ"
        diff "$expected" "$shown" | head -20
        fail=1
    else
        echo "ok: $release: $(wc -l <"$shown") fields"
    fi
}

# The examples: each message under the release its header names (columns
# of UNH element 2, components 2 and 3), the lines outside messages under
# the default table.
# The lines of $1, whose tag is in the columns $tag_at on, into the files
# $work/$2part*.
split_messages() {
    awk -v dir="$work/$2" -v at="$tag_at" '
        { line = substr($0, at) }
        line ~ /^UNH/ { m++; part = sprintf("%spart%d.%s.%s", dir, m, substr(line, 24, 1), substr(line, 27, 3)) }
        { print > (part == "" ? dir "part0.default" : part) }
        line ~ /^UNT/ { part = dir "part9.default" }' "$1"
}
tag_at=1
"$morvad" -q -au "$examples/orders.edi" "$work/orders.txt" || { echo "FAIL: -au"; exit 1; }
split_messages "$work/orders.txt" ""
"$morvad" -layout default UNH | grep -q '^default,UNH,3,2,2,A,3,24,26,' &&
    "$morvad" -layout default UNH | grep -q '^default,UNH,4,2,3,A,3,27,29,' || { echo "FAIL: UNH columns"; exit 1; }
tags_of=$work/orders.txt
for part in "$work"/part*; do
    release=${part##*/part?.}
    check "$part" "$release" "$src/reader.cob"
done

# With the group context (-g): the context fields and the values after it,
# for the lines of each message.
tag_at=99
"$morvad" -q -au -g "$examples/orders.edi" "$work/orders.g.txt" || { echo "FAIL: -au -g"; exit 1; }
mkdir -p "$work/g"
split_messages "$work/orders.g.txt" g/
tags_of=$work/orders.g.txt
for part in "$work"/g/part[1-8].*; do
    release=${part##*/part?.}
    check "$part" "$release" "$src/reader_group.cob" -g
done
tag_at=1

# A tag of the user's own, from -T.
printf 'ZZQ++A4+N7:A3+A10'"'"'\n' >"$work/own.txt"
printf "UNH+1+ORDERS:D:96A:UN'ZZQ+AB12+-12.5:KGM+HELLO'ZZQ+X+3:PCE'UNT+4+1'" >"$work/own.edi"
"$morvad" -q -T "$work/own.txt" -au "$work/own.edi" "$work/own.lines" || { echo "FAIL: -au -T"; exit 1; }
tags_of=$work/own.lines
check "$work/own.lines" D.96A "$src/reader_user.cob" -T "$work/own.txt"
exit $fail
