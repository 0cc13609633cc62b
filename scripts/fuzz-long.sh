#!/usr/bin/env bash
# The long search: runs every libFuzzer target (or those named as arguments) for minutes, several
# side by side, from the committed corpus and regression inputs. Not part of CI: run it after
# changing a reader of outside data, and before a release (CONTRIBUTING.md).
#
# Each target keeps its growing corpus in <build>/fuzz-long/<target>/corpus/ (kept between runs,
# so a later search goes on where this one stopped) and saves every crash, leak, timeout or
# out-of-memory input it finds in <build>/fuzz-long/findings/<target>/, for a person to look at;
# the search goes on after a finding. An input that takes over 2 seconds counts as a finding:
# every target keeps one input well under a second. Prints one line per target at the end and
# exits 1 when anything was found.
#
# ZR3_FUZZ_MINUTES: minutes per target (default 10). ZR3_FUZZ_JOBS: targets run at once (default:
# the processor count). ZR3_FUZZ_BUILD: a build configured with -DZR3_FUZZ=ON (default
# build-fuzz/, configured here with clang).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
minutes=${ZR3_FUZZ_MINUTES:-10}
jobs=${ZR3_FUZZ_JOBS:-$(nproc)}
build=${ZR3_FUZZ_BUILD:-$root/build-fuzz}
# shellcheck source=scripts/fuzz-targets.sh
source "$root/scripts/fuzz-targets.sh"
if [ $# -gt 0 ]; then targets=("$@"); fi

fuzz_build_targets "$root" "$build"
out=$build/fuzz-long
mkdir -p "$out/logs"

# run_target NAME: one target's search; new findings go to its findings folder.
run_target() {
  local target=$1 corpus=$out/$1/corpus findings=$out/findings/$1
  mkdir -p "$corpus" "$findings"
  local seeds=("$root/fuzz/corpus/$target")
  [ -d "$root/fuzz/regressions/$target" ] && seeds+=("$root/fuzz/regressions/$target")
  # Fork mode goes on after a crash, a timeout or running out of memory, so one search reports
  # every fault it meets; the target's own reports of damaged input are closed.
  "$build/fuzz/zr3_fuzz_$target" -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
    -max_total_time=$((minutes * 60)) -timeout=2 -rss_limit_mb=2048 \
    -close_fd_mask=2 -artifact_prefix="$findings/" "$corpus" "${seeds[@]}" \
    >"$out/logs/$target.log" 2>&1 || true
}

running=0
for target in "${targets[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  run_target "$target" &
  running=$((running + 1))
done
wait

status=0
for target in "${targets[@]}"; do
  found=$(find "$out/findings/$target" -type f | wc -l)
  echo "fuzz-long: $target: ${minutes} min, $found finding(s) in ${out#"$root"/}/findings/$target"
  [ "$found" -eq 0 ] || status=1
done
exit $status
