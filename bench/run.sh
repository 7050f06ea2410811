#!/usr/bin/env bash
# Throughput and memory benchmark of morvad against simple baselines.
#
#   bench/run.sh [--size 200M] [--runs 5] [--seed 1] [--layout lines|oneline]
#                [--scratch DIR] [--tmpfs DIR] [--baseline PATH] [--no-build] [--keep]
#                [--few-findings]
#
# Builds the release binary (build-release/), the generator and two helpers,
# generates one level A interchange (and one of D.01B messages, a release
# known under -X), derives the level B and uncompressed inputs from it with
# morvad, and times every command (median of --runs runs)
# next to a 16 KB read/write copy, tr and, when node is present, the streaming
# parsers of the npm packages ts-edifact and edifact.  Each command also runs
# once on a 1 MB input to compare peak memory.  Every morvad command writes
# its output to a file in the scratch folder (on the disk), to a file on
# tmpfs (--tmpfs) and to /dev/null; --baseline pairs each of those runs with
# one of another build, interleaved.  --few-findings first drops from the
# generated input what -check finds misplaced (bench/few_findings.py), so
# that -check is timed on an input with few findings.
#
# Environment:
#   MORVAD=path       binary to measure (default build-release/morvad)
#   MORVAD_OLD=path   also run this binary on the same inputs and compare
#                     its outputs with those of MORVAD byte for byte
#   (options --tmpfs, default /dev/shm/morvad-bench: where the tmpfs outputs
#   go; --baseline PATH: the other build's binary)
#   CXX               compiler for the helpers (default c++)
set -euo pipefail

SIZE=200M
RUNS=5
SEED=1
LAYOUT=lines
SCRATCH=/tmp/morvad-bench
BUILD=1
KEEP=0
SMALL=1M
TMPFS=/dev/shm/morvad-bench
BASELINE=
FEW=0

usage() {
    sed -n '2,29p' "$0" | sed 's/^# \{0,1\}//'
    exit "${1:-0}"
}

while [ $# -gt 0 ]; do
    case "$1" in
    --size) SIZE=$2; shift 2 ;;
    --runs) RUNS=$2; shift 2 ;;
    --seed) SEED=$2; shift 2 ;;
    --layout) LAYOUT=$2; shift 2 ;;
    --scratch) SCRATCH=$2; shift 2 ;;
    --tmpfs) TMPFS=$2; shift 2 ;;
    --baseline) BASELINE=$2; shift 2 ;;
    --no-build) BUILD=0; shift ;;
    --keep) KEEP=1; shift ;;
    --few-findings) FEW=1; shift ;;
    -h | --help) usage 0 ;;
    *) echo "run.sh: unknown argument $1" >&2; usage 1 >&2 ;;
    esac
done
case "$RUNS" in '' | *[!0-9]* | 0) echo "run.sh: --runs wants a positive number" >&2; exit 1 ;; esac
case "$LAYOUT" in lines | oneline) ;; *) echo "run.sh: --layout is lines or oneline" >&2; exit 1 ;; esac

REPO=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BENCH=$REPO/bench
CXX=${CXX:-c++}
TOOLS=$SCRATCH/tools
DATA=$SCRATCH/data
OUT=$SCRATCH/out
mkdir -p "$TOOLS" "$DATA" "$OUT"

say() { printf '%s\n' "$*" >&2; }
die() { say "run.sh: $*"; exit 1; }

# ------------------------------------------------------------------- builds
if [ "$BUILD" = 1 ] && [ -z "${MORVAD:-}" ]; then
    say "== building morvad (build-release)"
    cmake -S "$REPO" -B "$REPO/build-release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMORVAD_TESTS=OFF >"$OUT/cmake.log" 2>&1 ||
        { cat "$OUT/cmake.log" >&2; die "cmake failed"; }
    ninja -C "$REPO/build-release" -j2 morvad >"$OUT/ninja.log" 2>&1 ||
        { cat "$OUT/ninja.log" >&2; die "build failed"; }
fi
MORVAD=${MORVAD:-$REPO/build-release/morvad}
[ -x "$MORVAD" ] || die "no binary at $MORVAD (build it, or set MORVAD)"
MORVAD=$(cd "$(dirname "$MORVAD")" && pwd)/$(basename "$MORVAD")
if [ -n "${MORVAD_OLD:-}" ]; then
    [ -x "$MORVAD_OLD" ] || die "MORVAD_OLD=$MORVAD_OLD is not executable"
fi
if [ -n "$BASELINE" ]; then
    [ -x "$BASELINE" ] || die "--baseline $BASELINE is not executable"
    BASELINE=$(cd "$(dirname "$BASELINE")" && pwd)/$(basename "$BASELINE")
fi
# The three places an output goes: the scratch folder (meant to be on the
# disk), a memory file system, and /dev/null.
mkdir -p "$TMPFS" || die "cannot make $TMPFS"
FS_DISK=$(stat -f -c %T "$OUT")
FS_TMPFS=$(stat -f -c %T "$TMPFS")
[ "$FS_DISK" = tmpfs ] && say "run.sh: note: $OUT is on tmpfs, so the 'disk' figures are not of a disk"
[ "$FS_TMPFS" = tmpfs ] || say "run.sh: note: --tmpfs $TMPFS is on $FS_TMPFS, not tmpfs"

for tool in gen_edifact copy16k timerun; do
    if [ ! -x "$TOOLS/$tool" ] || [ "$BENCH/$tool.cpp" -nt "$TOOLS/$tool" ]; then
        say "== compiling $tool"
        "$CXX" -std=c++20 -O2 -Wall -Wextra -Wpedantic -o "$TOOLS/$tool" "$BENCH/$tool.cpp"
    fi
done
GEN=$TOOLS/gen_edifact
COPY=$TOOLS/copy16k
TIMERUN=$TOOLS/timerun

# Node parsers: installed once into the scratch folder, never into the repo.
JS=0
if command -v node >/dev/null 2>&1 && command -v npm >/dev/null 2>&1; then
    NPM_DIR=$SCRATCH/npm
    if [ ! -d "$NPM_DIR/node_modules/edifact" ] || [ ! -d "$NPM_DIR/node_modules/ts-edifact" ]; then
        say "== installing ts-edifact and edifact into $NPM_DIR"
        mkdir -p "$NPM_DIR"
        (cd "$NPM_DIR" && { [ -f package.json ] || npm init -y >/dev/null; } &&
            npm install --no-audit --no-fund --silent ts-edifact edifact >"$OUT/npm.log" 2>&1) ||
            say "npm install failed (see $OUT/npm.log): skipping the node parsers"
    fi
    if [ -d "$NPM_DIR/node_modules/edifact" ] && [ -d "$NPM_DIR/node_modules/ts-edifact" ]; then
        JS=1
        export NODE_PATH=$NPM_DIR/node_modules
    fi
else
    say "node or npm not found: skipping the node parsers"
fi

# ------------------------------------------------------------------- inputs
# big.a: generated level A; big.b: -ab of it; big.u: -au of it; big.bu: -bu
# of big.b.  The same for small (1 MB).
derive() { # derive CMD IN OUT
    "$MORVAD" "$1" "$2" "$3" 2>"$OUT/derive.err" || { cat "$OUT/derive.err" >&2; die "morvad $1 $2 failed"; }
}
for set in big small; do
    size=$SIZE
    [ $set = small ] && size=$SMALL
    say "== generating $set input ($size, seed $SEED, layout $LAYOUT)"
    "$GEN" --size "$size" --seed "$SEED" --layout "$LAYOUT" --dirs "$REPO/data/directories" -o "$DATA/$set.a.edi"
    if [ "$FEW" = 1 ]; then
        [ "$LAYOUT" = lines ] || die "--few-findings wants --layout lines"
        python3 "$BENCH/few_findings.py" "$MORVAD" "$DATA/$set.a.edi" "$DATA/$set.few.edi" || die "few_findings.py failed"
        mv "$DATA/$set.few.edi" "$DATA/$set.a.edi"
    fi
    derive -ab "$DATA/$set.a.edi" "$DATA/$set.b.edi"
    derive -au "$DATA/$set.a.edi" "$DATA/$set.u.txt"
    derive -bu "$DATA/$set.b.edi" "$DATA/$set.bu.txt"
    "$GEN" --size "$size" --seed "$SEED" --layout "$LAYOUT" --release D.01B --dirs "$REPO/data/directories" \
        -o "$DATA/$set.l.edi"
done

# ------------------------------------------------------------------ timing
bytes() { stat -c %s "$1"; }
median() { sort -g | awk '{ a[NR] = $1 } END { if (NR % 2) print a[(NR + 1) / 2]; else print (a[NR / 2] + a[NR / 2 + 1]) / 2 }'; }

declare -A T TMIN TMAX RSS RSS1 INB INB1 IN_OF FAIL TIMES
KEYS=()

# One run of one command on the SET (big or small) inputs.  STDIN is a file
# or -; {IN} and {OUT} in the command stand for the input and output files.
# Output goes to $OUT/SET.KEY.out (standard output to .out.stdout when the
# command names its output itself), standard error to $OUT/SET.KEY.err.
run_once() { # run_once SET KEY INPUT STDIN ARGV...
    local set=$1 key=$2 input=$3 stdin=$4
    shift 4
    local out=$OUT/$set.$key.out err=$OUT/$set.$key.err argv=() a res t m rc
    case $key in *@tmpfs) out=$TMPFS/$set.$key.out ;; esac
    for a in "$@"; do
        a=${a//\{IN\}/$input}
        argv+=("${a//\{OUT\}/$out}")
    done
    local io=(-e "$err")
    if [ "$stdin" != - ]; then io+=(-i "$stdin" -o "$out"); else io+=(-o "$out.stdout"); fi
    rm -f "$out" "$out.stdout"
    # Write back what earlier commands left in the page cache, so that no
    # command pays for another's output.
    sync
    res=$("$TIMERUN" "${io[@]}" -- "${argv[@]}")
    read -r t m rc <<<"$res"
    # A memory file system holds only one output at a time.
    case $key in *@tmpfs) rm -f "$out" ;; esac
    if [ "$rc" != 0 ]; then
        FAIL[$set.$key]="exit $rc"
        say "   $key on $set input: exit status $rc (see $err)"
    fi
    if [ $set = big ]; then
        TIMES[$key]="${TIMES[$key]:-} $t"
        [ "$m" -gt "${RSS[$key]:-0}" ] && RSS[$key]=$m
        INB[$key]=$(bytes "$input")
    else
        RSS1[$key]=$m
        INB1[$key]=$(bytes "$input")
    fi
    return 0
}

# KEY and the input it reads
add() { KEYS+=("$1"); IN_OF[$1]=$2; }
add copy16k a
add copy16k-u u
add tr a
add -ab a
add -ba b
add -au a
add -au-g a
# The same two to /dev/null: what converting costs without writing the
# output (-g writes 98 more bytes a line, about 80% more output).
add -au@null a
add -au-g@null a
# -check: the same output as -au, with one warning per finding.
add -au-check a
add -au-check@null a
add -ua-check u
add -ua-check@null u
add -bu b
add -ua u
add -ub bu
# The D.01B input: without -X its messages take the default table's layouts
# (after one unknown-directory warning), with -X those of D.01B.
add -au@l l
add -X-au@l l
if [ $JS = 1 ]; then
    add ts-edifact a
    add edifact a
fi
# Every morvad command to the three places (disk above; tmpfs and /dev/null
# here), and with --baseline each of them again with the other build
# ("base:" keys), run right after it, or before it every other round.
TARGET_CMDS=(-ab -ba -au -bu -ua -ub -au-g)
for c in "${TARGET_CMDS[@]}"; do
    add "$c@tmpfs" "${IN_OF[$c]}"
    [ "$c" = -au ] || [ "$c" = -au-g ] || add "$c@null" "${IN_OF[$c]}"
done
PAIRED=()
BASE_CMDS=()
if [ -n "$BASELINE" ]; then
    BASE_CMDS=(-ab -ba -au -bu -ua -ub)
    # -g only with a baseline that knows it (an older build reads it over).
    "$BASELINE" -au "$DATA/small.a.edi" "$OUT/base-probe.out" 2>/dev/null || true
    "$BASELINE" -au -g "$DATA/small.a.edi" "$OUT/base-probe-g.out" 2>/dev/null || true
    cmp -s "$OUT/base-probe.out" "$OUT/base-probe-g.out" || BASE_CMDS+=(-au-g)
    rm -f "$OUT/base-probe.out" "$OUT/base-probe-g.out"
    for c in "${BASE_CMDS[@]}"; do
        for k in "$c" "$c@tmpfs" "$c@null"; do
            PAIRED+=("$k")
            KEYS+=("base:$k")
            IN_OF[base:$k]=${IN_OF[$c]}
        done
    done
fi

input_file() { # input_file SET NAME
    case $2 in
    a) echo "$DATA/$1.a.edi" ;;
    b) echo "$DATA/$1.b.edi" ;;
    u) echo "$DATA/$1.u.txt" ;;
    bu) echo "$DATA/$1.bu.txt" ;;
    l) echo "$DATA/$1.l.edi" ;;
    esac
}

run_key() { # run_key SET KEY
    local set=$1 key=$2 in bin=$MORVAD k=${2#base:}
    in=$(input_file "$set" "${IN_OF[$key]}")
    case $key in base:*) bin=$BASELINE ;; esac
    # The command and where its output goes: -CMD (disk), -CMD@tmpfs, -CMD@null.
    local cmd=(${k%@*}) dest={OUT}
    case $k in *@null) dest=/dev/null ;; esac
    case ${k%@*} in -au-g) cmd=(-au -g) ;; -au-check) cmd=(-au -check) ;; -ua-check) cmd=(-ua -check) ;; esac
    case $k in
    copy16k | copy16k-u) run_once "$set" "$key" "$in" - "$COPY" {IN} {OUT} ;;
    tr) run_once "$set" "$key" "$in" "$in" tr "+:'" '\035\037\034' ;;
    -au@l) run_once "$set" "$key" "$in" - "$MORVAD" -au {IN} {OUT} ;;
    -X-au@l) run_once "$set" "$key" "$in" - "$MORVAD" -X -au {IN} {OUT} ;;
    -*) run_once "$set" "$key" "$in" - "$bin" "${cmd[@]}" {IN} "$dest" ;;
    ts-edifact) run_once "$set" "$key" "$in" - node "$BENCH/count_ts_edifact.js" {IN} ;;
    edifact) run_once "$set" "$key" "$in" - node "$BENCH/count_edifact.js" {IN} ;;
    esac
}

LOAD_START=$(cut -d' ' -f1-3 /proc/loadavg)
# Round robin: one run of every command per round, so that a burst of
# other work on the machine spreads over all commands instead of one.
say "== timing: $RUNS rounds over all commands, $(bytes "$DATA/big.a.edi") bytes of level A"
for ((round = 1; round <= RUNS; round++)); do
    say "   round $round"
    for key in "${KEYS[@]}"; do
        case $key in base:*) continue ;; esac
        if [ -n "${IN_OF[base:$key]:-}" ]; then
            # The pair in turn: the other build first every other round.
            if ((round % 2)); then run_key big "$key"; run_key big "base:$key"
            else run_key big "base:$key"; run_key big "$key"; fi
        else
            run_key big "$key"
        fi
    done
done
for key in "${KEYS[@]}"; do
    T[$key]=$(printf '%s\n' ${TIMES[$key]} | median)
    TMIN[$key]=$(printf '%s\n' ${TIMES[$key]} | sort -g | head -1)
    TMAX[$key]=$(printf '%s\n' ${TIMES[$key]} | sort -g | tail -1)
done
say "== once each on the 1 MB input"
for key in "${KEYS[@]}"; do run_key small "$key"; done
LOAD_END=$(cut -d' ' -f1-3 /proc/loadavg)

# ------------------------------------------------------------------ checks
CHECKS=()
check_same() { # check_same LABEL FILE1 FILE2
    if cmp -s "$2" "$3"; then CHECKS+=("ok    $1"); else CHECKS+=("DIFF  $1: $(cmp "$2" "$3" 2>&1 | head -1 || true)"); fi
}
for set in big small; do
    check_same "$set: -ba of the level B input gives the level A input back" "$OUT/$set.-ba.out" "$DATA/$set.a.edi"
    check_same "$set: timed -au output equals the derived uncompressed input" "$OUT/$set.-au.out" "$DATA/$set.u.txt"
    check_same "$set: -au -check output equals the -au output" "$OUT/$set.-au-check.out" "$OUT/$set.-au.out"
    check_same "$set: -ua -check output equals the -ua output" "$OUT/$set.-ua-check.out" "$OUT/$set.-ua.out"
    if [ "$LAYOUT" = lines ]; then
        "$MORVAD" -X -ua "$OUT/$set.-X-au@l.out" "$OUT/$set.l.back.out" 2>/dev/null
        check_same "$set: -X -ua of the -X -au output gives the D.01B input back" "$OUT/$set.l.back.out" "$DATA/$set.l.edi"
    fi
    if [ "$LAYOUT" = lines ]; then
        check_same "$set: -ua of the uncompressed input gives the level A input back" "$OUT/$set.-ua.out" "$DATA/$set.a.edi"
        check_same "$set: -ub of the -bu output gives the level B input back" "$OUT/$set.-ub.out" "$DATA/$set.b.edi"
    else
        # -ua and -ub end every segment with a line feed; the input has none.
        tr -d '\n' <"$OUT/$set.-ua.out" >"$OUT/$set.-ua.joined.out"
        tr -d '\n' <"$OUT/$set.-ub.out" >"$OUT/$set.-ub.joined.out"
        check_same "$set: -ua of the uncompressed input, line feeds taken out, gives the level A input" "$OUT/$set.-ua.joined.out" "$DATA/$set.a.edi"
        check_same "$set: -ub of the -bu output, line feeds taken out, gives the level B input" "$OUT/$set.-ub.joined.out" "$DATA/$set.b.edi"
    fi
    if cmp -s <(tail -n +2 "$DATA/$set.u.txt") <(tail -n +2 "$DATA/$set.bu.txt"); then
        CHECKS+=("ok    $set: -au and -bu agree after the interchange header")
    else
        CHECKS+=("DIFF  $set: -au and -bu differ after the interchange header")
    fi
    n=$(grep -v -c -e '^New directory' -e '^level ' -e '^$' "$OUT/$set.-au.err" || true)
    if [ "$n" = 0 ]; then CHECKS+=("ok    $set: -au wrote no warnings"); else CHECKS+=("NOTE  $set: -au wrote $n other lines to standard error ($OUT/$set.-au.err)"); fi
    if [ $JS = 1 ]; then
        n1=$(cat "$OUT/$set.ts-edifact.out.stdout" 2>/dev/null || true)
        n2=$(cat "$OUT/$set.edifact.out.stdout" 2>/dev/null || true)
        n3=$(wc -l <"$OUT/$set.-au.out")
        if [ "$n1" = "$n3" ] && [ "$n2" = "$n3" ]; then
            CHECKS+=("ok    $set: ts-edifact and edifact count $n3 segments, as many as -au writes lines")
        else
            CHECKS+=("NOTE  $set: segments counted by ts-edifact '$n1', by edifact '$n2'; lines of -au $n3")
        fi
    fi
done
if [ -n "$BASELINE" ]; then
    for set in big small; do
        for c in "${BASE_CMDS[@]}"; do
            check_same "$set: $c output the same as the baseline's" "$OUT/$set.$c.out" "$OUT/$set.base:$c.out"
        done
    done
fi
for k in "${!FAIL[@]}"; do CHECKS+=("FAIL  $k: ${FAIL[$k]}"); done

# Differential run: old and new binary, same arguments, outputs compared.
DIFFS=()
declare -A TOLD
if [ -n "${MORVAD_OLD:-}" ]; then
    say "== differential run against $MORVAD_OLD"
    for set in big small; do
        for key in -ab -ba -au -bu -ua -ub; do
            in=$(input_file "$set" "${IN_OF[$key]}")
            out=$OUT/$set.$key.out
            mv "$out" "$out.new"
            mv "$OUT/$set.$key.err" "$OUT/$set.$key.err.new"
            res=$("$TIMERUN" -e "$OUT/$set.$key.err" -- "$MORVAD_OLD" "$key" "$in" "$out")
            read -r t m rc <<<"$res"
            [ $set = big ] && TOLD[$key]=$t
            mv "$out" "$out.old"
            mv "$OUT/$set.$key.err" "$OUT/$set.$key.err.old"
            mv "$out.new" "$out"
            mv "$OUT/$set.$key.err.new" "$OUT/$set.$key.err"
            if ! cmp -s "$out" "$out.old"; then
                DIFFS+=("DIFF  $set $key output: $(cmp "$out" "$out.old" 2>&1 | head -1)")
            elif ! cmp -s "$OUT/$set.$key.err" "$OUT/$set.$key.err.old"; then
                DIFFS+=("DIFF  $set $key standard error: $(cmp "$OUT/$set.$key.err" "$OUT/$set.$key.err.old" 2>&1 | head -1)")
            else
                DIFFS+=("same  $set $key (old exit $rc)")
            fi
        done
    done
fi

# ------------------------------------------------------------------- report
calc() { awk "BEGIN { x = $1; printf \"%.${2:-2}f\", x }"; }
ratio() { # ratio A B -> A/B, or n/a
    awk -v a="$1" -v b="$2" 'BEGIN { if (a == "" || b == "" || b + 0 == 0) print "n/a"; else printf "%.2f", a / b }'
}
mbps() { # mbps KEY [SECONDS]: MB/s of KEY's input, from its median time unless SECONDS is given
    awk -v b="${INB[$1]}" -v t="${2:-${T[$1]}}" 'BEGIN { if (t > 0) printf "%.1f", b / 1e6 / t; else print "n/a" }'
}

echo
echo "morvad benchmark: $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo 2>/dev/null | sed 's/.*: //')"
echo "binary: $MORVAD (repository at $(git -C "$REPO" rev-parse --short HEAD 2>/dev/null || echo 'no commit'))"
echo "input: $(bytes "$DATA/big.a.edi") bytes level A, seed $SEED, layout $LAYOUT; $RUNS runs, median; MB = 10^6 bytes, RSS in MiB"
echo "load average at start: $LOAD_START, at end: $LOAD_END (other work on the machine skews the times)"
echo
printf '%-12s %-5s %9s %10s %8s %9s %10s %11s %9s\n' command input "input MB" "median s" "min s" "MB/s" "RSS MiB" "RSS@1MB MiB" "RSS ratio"
for key in "${KEYS[@]}"; do
    printf '%-12s %-5s %9s %10s %8s %9s %10s %11s %9s\n' "$key" "${IN_OF[$key]}" \
        "$(calc "${INB[$key]} / 1e6" 1)" "$(calc "${T[$key]}" 3)" "$(calc "${TMIN[$key]}" 3)" "$(mbps "$key")" \
        "$(calc "${RSS[$key]} / 1024" 1)" "$(calc "${RSS1[$key]} / 1024" 1)" "$(ratio "${RSS[$key]}" "${RSS1[$key]}")"
done
echo "inputs: a = generated level A, b = -ab of a, u = -au of a, bu = -bu of b, l = generated D.01B messages; MB/s from the median"
echo
echo "ratios                                         median   fastest"
row() { printf '  %-44s %6s %9s\n' "$1" "$2" "$3"; }
row "-ab time / tr time" "$(ratio "${T[-ab]}" "${T[tr]}")" "$(ratio "${TMIN[-ab]}" "${TMIN[tr]}")"
row "-ba time / tr time" "$(ratio "${T[-ba]}" "${T[tr]}")" "$(ratio "${TMIN[-ba]}" "${TMIN[tr]}")"
if [ $JS = 1 ]; then
    row "-au MB/s / ts-edifact MB/s" "$(ratio "$(mbps -au)" "$(mbps ts-edifact)")" \
        "$(ratio "$(mbps -au "${TMIN[-au]}")" "$(mbps ts-edifact "${TMIN[ts-edifact]}")")"
    row "-au MB/s / edifact MB/s" "$(ratio "$(mbps -au)" "$(mbps edifact)")" \
        "$(ratio "$(mbps -au "${TMIN[-au]}")" "$(mbps edifact "${TMIN[edifact]}")")"
else
    row "-au MB/s / node parsers" "n/a" "(no node)"
fi
row "-au time / (copy16k(a) + copy16k(u))" "$(ratio "${T[-au]}" "$(calc "${T[copy16k]} + ${T[copy16k-u]}" 6)")" \
    "$(ratio "${TMIN[-au]}" "$(calc "${TMIN[copy16k]} + ${TMIN[copy16k-u]}" 6)")"
row "-au -g time / -au time" "$(ratio "${T[-au-g]}" "${T[-au]}")" "$(ratio "${TMIN[-au-g]}" "${TMIN[-au]}")"
row "  the same, output to /dev/null" "$(ratio "${T[-au-g@null]}" "${T[-au@null]}")" \
    "$(ratio "${TMIN[-au-g@null]}" "${TMIN[-au@null]}")"
row "  -au -g output bytes / -au output bytes" "$(ratio "$(bytes "$OUT/big.-au-g.out")" "$(bytes "$OUT/big.-au.out")")" ""
row "-au -check time / -au time" "$(ratio "${T[-au-check]}" "${T[-au]}")" "$(ratio "${TMIN[-au-check]}" "${TMIN[-au]}")"
row "  the same, output to /dev/null" "$(ratio "${T[-au-check@null]}" "${T[-au@null]}")" \
    "$(ratio "${TMIN[-au-check@null]}" "${TMIN[-au@null]}")"
row "-ua -check time / -ua time" "$(ratio "${T[-ua-check]}" "${T[-ua]}")" "$(ratio "${TMIN[-ua-check]}" "${TMIN[-ua]}")"
row "  the same, output to /dev/null" "$(ratio "${T[-ua-check@null]}" "${T[-ua@null]}")" \
    "$(ratio "${TMIN[-ua-check@null]}" "${TMIN[-ua@null]}")"
row "-X -au MB/s (l) / -au MB/s (a)" "$(ratio "$(mbps -X-au@l)" "$(mbps -au)")" \
    "$(ratio "$(mbps -X-au@l "${TMIN[-X-au@l]}")" "$(mbps -au "${TMIN[-au]}")")"
row "-ua time / copy16k(u)" "$(ratio "${T[-ua]}" "${T[copy16k-u]}")" "$(ratio "${TMIN[-ua]}" "${TMIN[copy16k-u]}")"
row "max RSS big / RSS 1 MB, morvad commands" \
    "$(for k in -ab -ba -au -bu -ua -ub; do ratio "${RSS[$k]}" "${RSS1[$k]}"; echo; done | sort -g | tail -1)" ""
if [ -n "${MORVAD_OLD:-}" ]; then
    echo
    echo "differential: $MORVAD_OLD"
    for key in -ab -ba -au -bu -ua -ub; do
        printf '  %-4s old %8.3f s  new %8.3f s  new/old %s\n' "$key" "${TOLD[$key]}" "${T[$key]}" "$(ratio "${T[$key]}" "${TOLD[$key]}")"
    done
    printf '  %s\n' "${DIFFS[@]}"
fi
echo
echo "where the output goes: median s [fastest - slowest], disk = $OUT ($FS_DISK), tmpfs = $TMPFS ($FS_TMPFS)"
spread() { printf '%.3f [%.3f - %.3f]' "${T[$1]}" "${TMIN[$1]}" "${TMAX[$1]}"; }
printf '  %-7s %-26s %-26s %-26s\n' command disk tmpfs /dev/null
for c in "${TARGET_CMDS[@]}"; do
    printf '  %-7s %-26s %-26s %-26s\n' "$c" "$(spread "$c")" "$(spread "$c@tmpfs")" "$(spread "$c@null")"
done
if [ -n "$BASELINE" ]; then
    echo
    echo "paired with the baseline $BASELINE: $RUNS interleaved pairs each"
    echo "  (ratio of medians; and the ratio within each pair, as median [lowest - highest])"
    printf '  %-14s %10s %10s %9s   %s\n' command "median s" "base s" "new/base" "pair ratios"
    for k in "${PAIRED[@]}"; do
        pr=$(paste <(printf '%s\n' ${TIMES[$k]}) <(printf '%s\n' ${TIMES[base:$k]}) |
            awk '{ print $1 / $2 }' | sort -g |
            awk '{ a[NR] = $1 } END { m = NR % 2 ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2; printf "%.2f [%.2f - %.2f]", m, a[1], a[NR] }')
        printf '  %-14s %10.3f %10.3f %9s   %s\n' "$k" "${T[$k]}" "${T[base:$k]}" "$(ratio "${T[$k]}" "${T[base:$k]}")" "$pr"
    done
fi
echo
echo "checks"
printf '  %s\n' "${CHECKS[@]}"

if [ "$KEEP" = 0 ]; then
    rm -f "$OUT"/*.out "$OUT"/*.out.old "$OUT"/*.out.stdout "$TMPFS"/*.out
fi
status=0
for c in "${CHECKS[@]}" "${DIFFS[@]}"; do
    case $c in DIFF* | FAIL*) status=1 ;; esac
done
exit $status
