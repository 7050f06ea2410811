#!/usr/bin/env bash
# Builds the Windows console program with MinGW-w64 and runs the end-to-end
# suite on it under Wine: the shared cases of tests/e2e/cases and the
# Windows-only cases beside this script.
#
#   tests/windows/run.sh [runner options, e.g. --gtest_filter=...]
#
# Installs the cross compiler and Wine from Debian when they are missing.
# Environment (all optional):
#   MORVAD_WIN_BUILD    build directory of morvad.exe        (default: build-win)
#   MORVAD_E2E_RUNNER   a Linux build of morvad_e2e to use   (default: built in build-win-e2e)
#   WINEPREFIX          the Wine prefix                      (default: <MORVAD_WIN_BUILD>/wineprefix)
#   MORVAD_JOBS         parallel compile jobs and test shards (default: 2)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${MORVAD_WIN_BUILD:-$root/build-win}
case $build in /*) ;; *) build=$root/$build ;; esac
njobs=${MORVAD_JOBS:-2}

step_start=$SECONDS
timing() {
    printf '%-28s %4ds\n' "$1" $((SECONDS - step_start)) >&2
    step_start=$SECONDS
}

# ---------------------------------------------------------------- tools
need=()
command -v x86_64-w64-mingw32-g++ >/dev/null 2>&1 || need+=(g++-mingw-w64-x86-64)
command -v wine >/dev/null 2>&1 || need+=(wine wine64)
if ((${#need[@]})); then
    sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    echo "installing ${need[*]}" >&2
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
        "${need[@]}" >/dev/null
fi
timing "install"

# ---------------------------------------------------------------- morvad.exe
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DMORVAD_TESTS=OFF >/dev/null
ninja -C "$build" -j"$njobs" morvad
exe=$build/morvad.exe
timing "build morvad.exe"

# ---------------------------------------------------------------- the runner
runner=${MORVAD_E2E_RUNNER:-}
if [ -z "$runner" ]; then
    cmake -S "$root" -B "$root/build-win-e2e" -G Ninja >/dev/null
    ninja -C "$root/build-win-e2e" -j"$njobs" morvad_e2e
    runner=$root/build-win-e2e/tests/e2e/morvad_e2e
fi
timing "build morvad_e2e (Linux)"

# ---------------------------------------------------------------- Wine
# No display and no Mono or Gecko: only console programs run here.
export WINEPREFIX=${WINEPREFIX:-$build/wineprefix}
export WINEARCH=win64 WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    timeout 300 wine wineboot --init </dev/null >/dev/null 2>&1 || true
    timeout 120 wineserver -w || true
    [ -f "$WINEPREFIX/system.reg" ] || { echo "cannot create the Wine prefix $WINEPREFIX" >&2; exit 1; }
fi
# One server for the whole run instead of one per program start. The first
# program started also starts the prefix's background services, which keep
# the standard streams they inherit: let wineboot start them on /dev/null.
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
wineserver -p >/dev/null 2>&1 || true   # already running for this prefix: use it
wine wineboot </dev/null >/dev/null 2>&1 || true
timing "Wine prefix"

# The banner names the build's own date and time: the cases expect that one.
banner=$(mktemp)
timeout 60 wine "$exe" </dev/null >/dev/null 2>"$banner" || true
stamp=$(tr -d '\r' <"$banner" | sed -n 's/^compiled version: //p')
rm -f "$banner"
if [ -z "$stamp" ]; then
    echo "$exe does not start under Wine" >&2
    exit 1
fi

# ---------------------------------------------------------------- the suite
# Each case starts one Windows process; the cases are split into one shard
# per job, run side by side.
passed=0 failed=0 skipped=0 status=0
run_cases() {   # directory of case files, runner options...
    local dir=$1 i logs=() pids=() retry=()
    shift
    echo "== $dir" >&2
    for ((i = 0; i < njobs; i++)); do
        logs+=("$(mktemp)")
        MORVAD_BIN=$exe MORVAD_E2E_WRAPPER=wine MORVAD_E2E_PLATFORM=windows MORVAD_BUILD_STAMP=$stamp \
            MORVAD_E2E_CASES=$dir GTEST_TOTAL_SHARDS=$njobs GTEST_SHARD_INDEX=$i \
            "$runner" --gtest_brief=1 --gtest_filter='Cases/*' "$@" >"${logs[i]}" 2>&1 &
        pids+=($!)
    done
    for ((i = 0; i < njobs; i++)); do
        wait "${pids[i]}" || true
        local log=${logs[i]} ran ok skip
        grep -v -e '^Running main() from' -e '^not for platform ' "$log" || true
        # The failed cases, for one more run below.
        mapfile -t -O "${#retry[@]}" retry < <(sed -n 's/^\[  FAILED  \] \(Cases\/[^ ,]*\).*/\1/p' "$log" | sort -u)
        # GoogleTest's closing lines: how many ran, passed and were skipped.
        ran=$(sed -n 's/^\[==========\] \([0-9]*\) tests\{0,1\} from .* ran\..*/\1/p' "$log")
        ok=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\{0,1\}\..*/\1/p' "$log")
        skip=$(sed -n 's/^\[  SKIPPED \] \([0-9]*\) tests\{0,1\}[.,].*/\1/p' "$log")
        rm -f "$log"
        if [ -z "$ran" ]; then
            echo "the runner did not finish" >&2
            status=1 failed=$((failed + 1))
            continue
        fi
        passed=$((passed + ${ok:-0})) skipped=$((skipped + ${skip:-0}))
        failed=$((failed + ran - ${ok:-0} - ${skip:-0}))
    done
    # A Windows process under Wine very rarely dies at start-up before it
    # writes a byte. A case that fails is run once more on its own: a real
    # fault fails again and counts; one that passes the second time is named.
    if ((${#retry[@]})); then
        local filter
        filter=$(IFS=:; echo "${retry[*]}")
        echo "== running ${#retry[@]} failed case(s) once more" >&2
        if MORVAD_BIN=$exe MORVAD_E2E_WRAPPER=wine MORVAD_E2E_PLATFORM=windows MORVAD_BUILD_STAMP=$stamp \
            MORVAD_E2E_CASES=$dir "$runner" --gtest_brief=1 --gtest_filter="$filter" "$@"; then
            echo "passed on the second run: ${retry[*]}" >&2
            failed=$((failed - ${#retry[@]})) passed=$((passed + ${#retry[@]}))
        else
            status=1
        fi
    fi
    ((failed == 0)) || status=1
}

run_cases "$root/tests/e2e/cases" "$@"
if compgen -G "$root/tests/windows/*.case" >/dev/null; then
    run_cases "$root/tests/windows" "$@"
fi
timing "end-to-end under Wine"

echo "windows: $passed passed, $failed failed, $skipped skipped"
exit "$status"
