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

# The tests' shuffle seed (1-99999): ZR3_TEST_SEED, else one drawn from the commit, so that a
# commit gives the same verdict on every machine and each new commit tries a new order; 1
# outside a git checkout.
test_seed() {
  local given=${ZR3_TEST_SEED:-} head
  if [[ -n $given ]]; then
    if ! [[ $given =~ ^[0-9]{1,5}$ ]] || ((10#$given == 0)); then
      echo "test.sh: ZR3_TEST_SEED must be a number from 1 to 99999, not '$given'" >&2
      return 1
    fi
    echo $((10#$given))
  elif head=$(git rev-parse HEAD 2>/dev/null); then
    echo $((16#${head:0:8} % 99999 + 1))
  else
    echo 1
  fi
}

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

seed=$(test_seed)  # before the build, so that a wrong ZR3_TEST_SEED stops the run at once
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
# ctest last, so that its summary closes the output (the phase times follow on one line). It runs
# each test binary whole in one process, side by side, its tests in an order that the seed
# shuffles: a test that leans on what an earlier one left fails in some order.
echo "tests: each binary whole, shuffled with seed $seed; ZR3_TEST_SEED=$seed ./test.sh repeats it"
ZR3_SHUFFLE_SEED=$seed timed tests ctest --test-dir build-test --output-on-failure -j "$(nproc)" ||
  status=$?
exit $status
