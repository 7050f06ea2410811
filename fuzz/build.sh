#!/usr/bin/env bash
# Builds fuzz_morvad with clang (libFuzzer, ASan, UBSan) in the build
# directory given (default build-fuzz), installing clang and its fuzzer
# runtime first if they are missing. Prints the fuzzer's path, its progress
# goes to standard error. Used by smoke.sh and run.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build-fuzz}

need=""
for p in clang libclang-rt-14-dev; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need="$need $p"
done
if [ -n "$need" ]; then
    if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
    echo "installing:$need" >&2
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq $need >/dev/null
fi

# Configured once: a new configuration takes a new build stamp, and with it
# a whole new build; later source changes need only the build step.
if [ ! -f "$build/build.ninja" ] || ! grep -q '^MORVAD_FUZZ:BOOL=ON' "$build/CMakeCache.txt"; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DMORVAD_FUZZ=ON -DMORVAD_TESTS=OFF >/dev/null
fi
cmake --build "$build" --target fuzz_morvad -j"${FUZZ_BUILD_JOBS:-2}" >&2
echo "$build/fuzz/fuzz_morvad"
