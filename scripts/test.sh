#!/usr/bin/env bash
# Sets up, builds the Debug configuration with AddressSanitizer and UBSan, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)
# Ninja where it is installed (setup installs it); a build tree made before keeps its generator.
generator=()
if [ ! -f build-test/CMakeCache.txt ] && command -v ninja >/dev/null; then
  generator=(-G Ninja)
fi
# The test build leaves out the benchmark programs: nothing in the tests runs them.
cmake -S . -B build-test "${generator[@]}" -DCMAKE_BUILD_TYPE=Debug -DVELDO_SANITIZE=ON -DVELDO_BENCH=OFF
cmake --build build-test -j"$jobs"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp
ctest --test-dir build-test --output-on-failure -j"$jobs"
