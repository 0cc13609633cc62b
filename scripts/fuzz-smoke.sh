#!/usr/bin/env bash
# CI's fuzz step: runs each libFuzzer target a fixed number of inputs with a fixed seed, from its
# committed corpus (fuzz/corpus/<target>/) and regression inputs (fuzz/regressions/<target>/), so
# the same commit gives the same verdict on every machine: no time box, and nothing an earlier
# run left behind (each run starts from empty folders for new inputs and for what the target
# writes under the temporary directory). An input that takes longer than the per-input limit
# fails the run. Prints one line per target; a failure leaves its input as
# <build>/fuzz-smoke/crash-<target>-* and the target's log in <build>/fuzz-smoke/logs/.
# The build folder is $ZR3_FUZZ_BUILD when set (one configured with ZR3_FUZZ=ON; ./test.sh passes
# build-test/, which the tests share), else build-fuzz/, configured here with clang. A missing
# clang or libFuzzer runtime fails the run (scripts/deps.sh installs them). The long search that
# looks for new faults is scripts/fuzz-long.sh.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZR3_FUZZ_BUILD:-$root/build-fuzz}
shown=${build#"$root"/}
# shellcheck source=scripts/fuzz-targets.sh
source "$root/scripts/fuzz-targets.sh"
seed=1
# Seconds one input may take; every target keeps its inputs well under one, so this only
# catches a hang, even on a busy machine.
input_timeout=20

fuzz_build_targets "$root" "$build"
out=$build/fuzz-smoke
rm -rf "$out"
mkdir -p "$out/logs"
# What the targets write goes under one fixed path, the same on every machine (the code under
# test takes paths of the same length); a second run on the machine waits for the first.
scratch=/tmp/zr3-fuzz-smoke-$(id -u)
exec 9>"$scratch.lock"
flock 9
rm -rf "$scratch"

# Without address randomisation where the machine allows it: the sanitizers' checks hash the
# addresses of the shared libraries' objects, and coverage sees which way those checks go.
fixed_addresses=()
if setarch "$(uname -m)" -R true 2>/dev/null; then fixed_addresses=(setarch "$(uname -m)" -R); fi

# run_target NAME: the target's fixed run; its exit status is the verdict.
run_target() {
  local target=$1 work=$out/$1 tmp=$scratch/$1
  mkdir -p "$work/new" "$tmp"
  local seeds=("$root/fuzz/corpus/$target")
  [ -d "$root/fuzz/regressions/$target" ] && seeds+=("$root/fuzz/regressions/$target")
  # New inputs go to the first folder; the committed ones stay as they are. The target's own
  # stderr (reports of damaged input) is closed; libFuzzer's lines and crash reports stay.
  # Mutations from compared values are off: those values include addresses, which differ from
  # one machine to the next.
  TMPDIR=$tmp "${fixed_addresses[@]}" "$build/fuzz/zr3_fuzz_$target" -seed=$seed -use_cmp=0 -runs="$(fuzz_runs "$target")" \
    -timeout=$input_timeout -close_fd_mask=2 -artifact_prefix="$out/crash-$target-" \
    "$work/new" "${seeds[@]}" >"$out/logs/$target.log" 2>&1
}

# As many targets at once as there are processors, so that an input's time is its own.
declare -A pids
for target in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$(nproc)" ]; do wait -n || true; done
  run_target "$target" &
  pids[$target]=$!
done

status=0
for target in "${targets[@]}"; do
  log=$out/logs/$target.log
  if wait "${pids[$target]}"; then
    # libFuzzer's closing line: "Done 2000 runs in 1 second(s)", and before it the last status
    # line: "#2000<TAB>DONE   cov: 456 ft: 789 corp: 12/3456b ...".
    summary=$(sed -n -E 's/^#([0-9]+)[[:space:]]+DONE[[:space:]]+cov: ([0-9]+) .*corp: ([0-9]+)\/.*/\1 runs, coverage \2, corpus \3/p' "$log" | tail -n 1)
    echo "fuzz-smoke: $target: ${summary:-done} (seed $seed)"
  else
    tail -n 40 "$log" >&2
    echo "fuzz-smoke: $target FAILED ($shown/fuzz-smoke/logs/$target.log, $shown/fuzz-smoke/crash-$target-*)" >&2
    echo "fuzz-smoke: reproduce: $shown/fuzz/zr3_fuzz_$target $shown/fuzz-smoke/crash-$target-*" >&2
    status=1
  fi
done
rm -rf "$scratch"
exit $status
