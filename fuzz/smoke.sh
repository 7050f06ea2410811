#!/usr/bin/env bash
# Fuzz smoke test: build fuzz_morvad with clang (libFuzzer, ASan, UBSan), run
# every saved regression input once, then a fixed number of executions from
# the seeds. Exits non-zero on any crash, leak, timeout or sanitizer report.
#
#   fuzz/smoke.sh                  build in build-fuzz, 20000 executions
#   FUZZ_RUNS=200000 fuzz/smoke.sh longer
#   FUZZ_BUILD=dir fuzz/smoke.sh   another build directory
set -euo pipefail
cd "$(dirname "$0")/.."

build=${FUZZ_BUILD:-build-fuzz}
runs=${FUZZ_RUNS:-20000}

fuzzer=$(fuzz/build.sh "$build")

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
limits=(-rss_limit_mb=2048 -timeout=10)
artifacts="$build/fuzz-artifacts"
mkdir -p "$artifacts"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    tail -n 60 "$work/log" >&2
    echo "fuzz smoke: FAILED; the input is kept in $artifacts/" >&2
    exit 1
}

# Every saved regression input, once each.
mapfile -t regressions < <(find fuzz/regressions -type f ! -name '*.md' | sort)
if [ "${#regressions[@]}" -gt 0 ]; then
    echo "== fuzz regressions: ${#regressions[@]} inputs"
    "$fuzzer" "${limits[@]}" -artifact_prefix="$artifacts/" "${regressions[@]}" >"$work/log" 2>&1 || fail
fi

# A fixed number of executions from the seeds, in a scratch corpus so that
# fuzz/seeds stays as committed. Under -jobs libFuzzer writes its worker's
# log (fuzz-0.log) into the current folder: run it in the scratch folder.
echo "== fuzz smoke: $runs executions"
repo=$(pwd)
mkdir -p "$work/corpus" "$work/run"
case $fuzzer in /*) ;; *) fuzzer=$repo/$fuzzer ;; esac
case $artifacts in /*) ;; *) artifacts=$repo/$artifacts ;; esac
(cd "$work/run" && "$fuzzer" "${limits[@]}" -artifact_prefix="$artifacts/" -seed=1 -runs="$runs" -jobs=1 -workers=1 \
    -print_final_stats=1 "$work/corpus" "$repo/fuzz/seeds") >"$work/log" 2>&1 ||
    { cat "$work/run/fuzz-0.log" >>"$work/log" 2>/dev/null; fail; }
grep -E '^stat::(number_of_executed_units|peak_rss_mb)' "$work/log"
echo "fuzz smoke: passed"
