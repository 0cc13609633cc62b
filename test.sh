#!/usr/bin/env bash
# Builds one clang configuration in build-test/ and runs every test. Every library is built with
# AddressSanitizer, UBSan and libFuzzer's coverage, once: the test binaries, the fuzz targets
# (their own small mains) and the benchmarks (compiled, not run) all link the same libraries.
# Ends with the time each phase took.
set -euo pipefail
cd "$(dirname "$0")"

phase_times=()
# timed NAME COMMAND...: runs the command and keeps its wall time under NAME.
timed() {
  local name=$1 start=$SECONDS status=0
  shift
  "$@" || status=$?
  phase_times+=("$name $((SECONDS - start))s")
  return $status
}
print_times() {
  local IFS=,
  echo "test.sh phases:${phase_times[*]/#/ }; total ${SECONDS}s"
}
trap print_times EXIT

configure() {
  # Line tables are all the sanitizers' reports need; lld links the sanitized binaries fastest.
  # Position-dependent code: the loader has no relocations to apply when each of the many test
  # processes starts (the coverage tables alone hold hundreds of thousands).
  cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    "-DCMAKE_C_FLAGS_DEBUG=-gline-tables-only -fno-pie" \
    "-DCMAKE_CXX_FLAGS_DEBUG=-gline-tables-only -fno-pie" \
    "-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld -no-pie" \
    -DZR3_SANITIZE=ON -DZR3_FUZZ=ON -DZR3_PCH=ON -DZR3_BENCH=ON >/dev/null
}

timed deps scripts/deps.sh
timed "layer check" scripts/check-layers.sh
timed configure configure
timed build cmake --build build-test
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
# System libraries (D-Bus, the X client) keep allocations until exit; only they are let off.
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan-suppressions.txt:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
ZR3_FUZZ_BUILD=$PWD/build-test timed "fuzz smoke" scripts/fuzz-smoke.sh || status=$?
# ctest last, so that its summary closes the output (the phase times follow on one line).
timed tests ctest --test-dir build-test --output-on-failure -j "$(nproc)" || status=$?
exit $status
