#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz/ and runs each for a few seconds on a
# seed corpus written by the stream encoder. Skips with a message when clang or its fuzzer
# runtime is missing. ZR3_FUZZ_SECONDS sets the time per target (default 5).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${ZR3_FUZZ_SECONDS:-5}
build=$root/build-fuzz

if ! command -v clang++ >/dev/null 2>&1 || ! command -v clang >/dev/null 2>&1; then
  echo "fuzz-smoke: clang not found; fuzzing skipped"
  exit 0
fi
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' \
  >"$probe/probe.cpp"
if ! clang++ -fsanitize=fuzzer "$probe/probe.cpp" -o "$probe/probe" >/dev/null 2>&1; then
  echo "fuzz-smoke: clang's libFuzzer runtime not found; fuzzing skipped"
  exit 0
fi

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DZR3_FUZZ=ON -DZR3_TESTS=OFF -DZR3_SANITIZE=ON >/dev/null
cmake --build "$build" --target zr3_fuzz_decompress zr3_fuzz_archive zr3_fuzz_seeds -j4

corpus=$build/corpus
rm -rf "$corpus"
"$build/fuzz/zr3_fuzz_seeds" "$corpus"
for target in decompress archive; do
  echo "fuzz-smoke: $target for ${seconds}s"
  mkdir -p "$corpus/$target-found"
  # New inputs go to the first directory; the seeds stay as written. stderr of the target
  # (reports of damaged entries) is closed; crash reports still appear.
  "$build/fuzz/zr3_fuzz_$target" -seed=1 -max_total_time="$seconds" -close_fd_mask=2 \
    -artifact_prefix="$build/crash-$target-" "$corpus/$target-found" "$corpus/$target"
done
