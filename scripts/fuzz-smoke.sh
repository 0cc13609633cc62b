#!/usr/bin/env bash
# Runs each libFuzzer target for a few seconds, all at once, on its seed corpus in
# fuzz/corpus/<target>/ and the inputs earlier runs found in <build>/found/<target>/ (kept between
# runs). Prints one line per target; a crash leaves <build>/crash-<target>-* and the target's log
# in <build>/logs/. The build folder is $ZR3_FUZZ_BUILD when set (one configured with ZR3_FUZZ=ON;
# ./test.sh passes build-test/, which the tests share), else build-fuzz/, configured here with
# clang. A missing clang or libFuzzer runtime fails the run (scripts/deps.sh installs them).
# ZR3_FUZZ_SECONDS sets the time per target (default 3).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${ZR3_FUZZ_SECONDS:-3}
build=${ZR3_FUZZ_BUILD:-$root/build-fuzz}
shown=${build#"$root"/}
targets=(decompress archive config_store input_script game_path screen_picture cp932 text script
  content_table message midi_file ima_adpcm battle_data picture_scene cutscene_text cutscene_binary
  cutscene_archive cutscene_picture rle_stream avi save_file riff map_data sprites archive_tables
  content_schemas effect_bitmap)

for tool in clang clang++; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "fuzz-smoke: $tool not found; run scripts/deps.sh" >&2
    exit 1
  fi
done
mkdir -p "$build/logs"
probe=$build/probe
printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' \
  >"$probe.cpp"
if ! clang++ -fsanitize=fuzzer "$probe.cpp" -o "$probe" >"$build/logs/probe.log" 2>&1; then
  echo "fuzz-smoke: clang's libFuzzer runtime not found; run scripts/deps.sh" >&2
  exit 1
fi

if [ -z "${ZR3_FUZZ_BUILD:-}" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ -DZR3_FUZZ=ON -DZR3_TESTS=OFF -DZR3_SANITIZE=ON >/dev/null
fi
if ! cmake --build "$build" -j4 --target "${targets[@]/#/zr3_fuzz_}" >"$build/logs/build.log" 2>&1; then
  tail -n 40 "$build/logs/build.log" >&2
  echo "fuzz-smoke: the fuzz build failed ($shown/logs/build.log)" >&2
  exit 1
fi

declare -A pids
for target in "${targets[@]}"; do
  mkdir -p "$build/found/$target"
  # New inputs go to the first directory; the seeds stay as they are. The target's own stderr
  # (reports of damaged input) is closed; libFuzzer's lines and crash reports stay.
  "$build/fuzz/zr3_fuzz_$target" -seed=1 -max_total_time="$seconds" -close_fd_mask=2 \
    -artifact_prefix="$build/crash-$target-" "$build/found/$target" "$root/fuzz/corpus/$target" \
    >"$build/logs/$target.log" 2>&1 &
  pids[$target]=$!
done
status=0
for target in "${targets[@]}"; do
  log=$build/logs/$target.log
  if wait "${pids[$target]}"; then
    # libFuzzer's closing line: "#12345<TAB>DONE   cov: 456 ft: 789 corp: 12/3456b ...".
    summary=$(sed -n -E 's/^#([0-9]+)[[:space:]]+DONE[[:space:]]+cov: ([0-9]+) .*corp: ([0-9]+)\/.*/\1 runs, coverage \2, corpus \3/p' "$log" | tail -n 1)
    echo "fuzz-smoke: $target: ${summary:-done} in ${seconds}s"
  else
    tail -n 40 "$log" >&2
    echo "fuzz-smoke: $target FAILED ($shown/logs/$target.log, $shown/crash-$target-*)" >&2
    status=1
  fi
done
exit $status
