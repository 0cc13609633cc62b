#!/usr/bin/env bash
# Builds the sanitizer configuration in build-test/ and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
scripts/check-layers.sh
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZR3_SANITIZE=ON -DZR3_BENCH=ON >/dev/null
cmake --build build-test
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
# System libraries (D-Bus, the X client) keep allocations until exit; only they are let off.
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan-suppressions.txt:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
if [ -x scripts/fuzz-smoke.sh ]; then
  scripts/fuzz-smoke.sh || status=$?
fi
# ctest last, so that its summary closes the output.
ctest --test-dir build-test --output-on-failure -j "$(nproc)" || status=$?
exit $status
