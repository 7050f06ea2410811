#!/usr/bin/env bash
# A long fuzz run on one core: builds fuzz_morvad if needed (fuzz/build.sh),
# then fuzzes for SECONDS (default 3600) with the dictionary, on a working
# corpus that starts from fuzz/seeds, fuzz/regressions and examples/ and keeps
# every new input for the next run. A finding (crash, leak, timeout, sanitizer
# report, broken invariant of the harness) is kept and fuzzing goes on for the
# time left. Ends with a summary: executions, coverage, corpus, findings.
#
#   fuzz/run.sh [SECONDS]     fuzz, then the summary (also in WORK/summary.txt)
#   fuzz/run.sh --summary     the summary of the working directory so far
#                             (while a run goes on too)
# Environment:
#   FUZZ_BUILD=dir    the build directory (default build-fuzz)
#   FUZZ_WORK=dir     the working directory (default FUZZ_BUILD/run): corpus/
#                     (kept between runs), findings/, logs/, summary.txt
#   FUZZ_MAX_LEN=n    the longest input (default 70000: past the 16 KB buffers)
#   FUZZ_TIMEOUT=s    seconds one input may take (default 60: on a busy,
#                     shared machine a niced run is slowed many times over)
# Exit status: 0 without findings, 1 with findings, 2 on a usage or build fault.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
build=${FUZZ_BUILD:-build-fuzz}
work=${FUZZ_WORK:-$build/run}

summary() {
    local logs=("$work"/logs/session-*.log) execs=0 cov="" n findings
    [ -e "${logs[0]}" ] || logs=()
    for log in "${logs[@]}"; do
        # The final count when the session ended, else its last status line.
        n=$(awk '/^stat::number_of_executed_units:/ { f = $2 }
                 /^#[0-9]+/ { s = substr($1, 2) }
                 END { print (f != "" ? f : (s != "" ? s : 0)) }' "$log")
        execs=$((execs + n))
        c=$(grep -o 'cov: [0-9]* ft: [0-9]*' "$log" | tail -n 1 || true)
        [ -z "$c" ] || cov=$c
    done
    findings=$(find "$work/findings" -type f ! -name 'slow-unit-*' 2>/dev/null | sort)
    echo "== fuzz run summary ($work)"
    echo "sessions:   ${#logs[@]}"
    echo "executions: $execs"
    echo "coverage:   ${cov:-none yet} (edges, features)"
    echo "corpus:     $(find "$work/corpus" -type f 2>/dev/null | wc -l) inputs in $work/corpus"
    if [ -z "$findings" ]; then
        echo "findings:   0"
    else
        echo "findings:   $(echo "$findings" | wc -l)"
        echo "$findings" | sed 's/^/  /'
    fi
    echo "slow units: $(find "$work/findings" -type f -name 'slow-unit-*' 2>/dev/null | wc -l) (no findings; kept to look at)"
}
# The findings so far: every kept input but slow units.
count_findings() { find "$work/findings" -type f ! -name 'slow-unit-*' | wc -l; }

if [ "${1:-}" = "--summary" ]; then
    summary
    exit 0
fi
seconds=${1:-3600}
case $seconds in '' | *[!0-9]*) echo "usage: fuzz/run.sh [SECONDS] | --summary" >&2; exit 2 ;; esac

fuzzer=$(fuzz/build.sh "$build") || exit 2
case $fuzzer in /*) ;; *) fuzzer=$repo/$fuzzer ;; esac
mkdir -p "$work"/{corpus,findings,logs,regressions,examples}
work=$(cd "$work" && pwd)

# The inputs it starts from, in the harness's layout; fuzz/seeds is only read.
find fuzz/regressions -type f ! -name '*.md' -exec cp {} "$work/regressions/" \;
for f in examples/*.edi; do
    [ -f "$f" ] || continue
    { printf '\000\000'; cat "$f"; } >"$work/examples/au-${f##*/}"
    { printf '\004\000'; cat "$f"; } >"$work/examples/ab-${f##*/}"
done

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
end=$(($(date +%s) + seconds))
session=$(find "$work/logs" -name 'session-*.log' | wc -l)
echo "== fuzz run: $seconds s on one core; logs in $work/logs, findings in $work/findings"
while :; do
    left=$((end - $(date +%s)))
    [ "$left" -gt 0 ] || break
    session=$((session + 1))
    log=$work/logs/session-$session.log
    before=$(count_findings)
    # libFuzzer writes new inputs into the first directory only.
    status=0
    (cd "$work/logs" && "$fuzzer" -dict="$repo/fuzz/morvad.dict" -max_total_time="$left" \
        -timeout="${FUZZ_TIMEOUT:-60}" -report_slow_units="${FUZZ_TIMEOUT:-60}" -rss_limit_mb=2048 \
        -max_len="${FUZZ_MAX_LEN:-70000}" -artifact_prefix="$work/findings/" -print_final_stats=1 \
        "$work/corpus" "$repo/fuzz/seeds" "$work/regressions" "$work/examples") \
        >"$log" 2>&1 || status=$?
    [ "$status" -eq 0 ] && break
    after=$(count_findings)
    if [ "$after" -eq "$before" ]; then
        tail -n 30 "$log" >&2
        echo "fuzz run: the fuzzer stopped (status $status) without a finding; see $log" >&2
        break
    fi
    echo "finding in session $session: $(grep -m1 -E '^(==[0-9]+==ERROR|SUMMARY|.*runtime error)' "$log" || echo "status $status")"
    # The same fault would be found again at once: stop after a few.
    [ "$after" -lt 10 ] || break
done
summary | tee "$work/summary.txt"
[ "$(count_findings)" -eq 0 ]
