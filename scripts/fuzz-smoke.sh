#!/usr/bin/env bash
# CI's fuzz step: runs each libFuzzer target a fixed number of inputs with a fixed seed, from its
# committed corpus (fuzz/corpus/<target>/) and regression inputs (fuzz/regressions/<target>/), so
# the same commit gives the same verdict, and prints the same lines, on every machine and
# wherever the clone stands: no time box, nothing an earlier run left behind, and nothing of the
# clone's or the build's path reaches a target (see "Where a target runs" below). An input that
# takes longer than the per-input limit fails the run. Prints one line per target; a failure
# leaves its input as <build>/fuzz-smoke/crash-<target>-* and the target's log in
# <build>/fuzz-smoke/logs/.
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
# The targets run a second time from other paths, whose lines must be the same: cheap ones that
# reach the file layer, the display and the interpreter.
recheck=(riff script)

fuzz_build_targets "$root" "$build"
fuzz_check_no_tree_paths "$root" "$build"
out=$build/fuzz-smoke
rm -rf "$out"
mkdir -p "$out/logs"

# Where a target runs: what it sees of the machine is the same everywhere. Its program path, its
# working folder, its seed files, the folders it writes into and its whole environment lie under
# one fixed path of one length (a path's length changes what the code under test allocates and
# where its names stop), and its seeds come as a list in name order rather than in the order a
# file system lists a folder. A second run on the machine waits for the first.
scratch=/tmp/zr3-fuzz-smoke-$(printf '%010d' "$(id -u)")
exec 9>"$scratch.lock"
flock 9
rm -rf "$scratch"
mkdir -p "$scratch"
cp "$root/scripts/lsan-suppressions.txt" "$scratch/lsan-suppressions.txt"

# Without address randomisation where the machine allows it: the sanitizers' checks hash the
# addresses of the shared libraries' objects, and coverage sees which way those checks go.
fixed_addresses=()
if setarch "$(uname -m)" -R true 2>/dev/null; then fixed_addresses=(setarch "$(uname -m)" -R); fi

# run_target NAME PLACE BINARIES SEEDS [WORK]: the target's fixed run with its temporary, home
# and output folders in the folder PLACE, the program from the folder BINARIES, its seeds from
# the folder SEEDS (corpus/ and regressions/ in it), working in the folder WORK (PLACE when not
# given); its exit status is the verdict, its output goes to PLACE/log.
run_target() {
  local target=$1 place=$2 binaries=$3 seeds=$4 work=${5:-$2}
  mkdir -p "$place/tmp" "$place/home" "$work/new"
  find -L "$seeds" -type f | LC_ALL=C sort | paste -sd, - | tr -d "\n" >"$work/seeds.txt"
  # New inputs go to new/; the committed ones stay as they are. The target's own stderr (reports
  # of damaged input) is closed; libFuzzer's lines and crash reports stay. Mutations from
  # compared values are off: those values include addresses, which differ from one machine to
  # the next.
  (cd "$work" && env -i PATH=/usr/bin:/bin HOME="$place/home" TMPDIR="$place/tmp" LC_ALL=C TZ=UTC \
    ASAN_OPTIONS="${ASAN_OPTIONS:-}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" \
    LSAN_OPTIONS="suppressions=$scratch/lsan-suppressions.txt:print_suppressions=0" \
    "${fixed_addresses[@]}" "$binaries/zr3_fuzz_$target" -seed=$seed -use_cmp=0 \
    -runs="$(fuzz_runs "$target")" -timeout=$input_timeout -close_fd_mask=2 \
    -artifact_prefix="$place/crash-" -seed_inputs=@seeds.txt new >"$place/log" 2>&1)
}

# stage NAME SEEDS: links the target's committed inputs into the folder SEEDS.
stage() {
  local target=$1 seeds=$2
  mkdir -p "$seeds"
  ln -s "$root/fuzz/corpus/$target" "$seeds/corpus"
  if [ -d "$root/fuzz/regressions/$target" ]; then
    ln -s "$root/fuzz/regressions/$target" "$seeds/regressions"
  fi
}

# summary LOG: libFuzzer's last status line ("#2000<TAB>DONE   cov: 456 ft: 789 corp: 12/3456b
# ..."), shortened.
summary() {
  sed -n -E 's/^#([0-9]+)[[:space:]]+DONE[[:space:]]+cov: ([0-9]+) .*corp: ([0-9]+)\/.*/\1 runs, coverage \2, corpus \3/p' "$1" |
    tail -n 1
}

ln -s "$build/fuzz" "$scratch/bin"
# The second runs: a program path, a working folder and seed paths of other lengths (what the
# target writes stays under its temporary folder, of the same path).
mkdir -p "$scratch/elsewhere-of-another-length/programs"
for target in "${recheck[@]}"; do
  ln "$build/fuzz/zr3_fuzz_$target" "$scratch/elsewhere-of-another-length/programs/" 2>/dev/null ||
    cp "$build/fuzz/zr3_fuzz_$target" "$scratch/elsewhere-of-another-length/programs/"
done

# As many targets at once as there are processors, so that an input's time is its own.
declare -A pids
for target in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$(nproc)" ]; do wait -n || true; done
  stage "$target" "$scratch/seeds/$target"
  run_target "$target" "$scratch/$target" "$scratch/bin" "$scratch/seeds/$target" &
  pids[$target]=$!
done

status=0
for target in "${targets[@]}"; do
  place=$scratch/$target
  if wait "${pids[$target]}"; then
    cp "$place/log" "$out/logs/$target.log"
    line=$(summary "$place/log")
    echo "fuzz-smoke: $target: ${line:-done} (seed $seed)"
  else
    cp "$place/log" "$out/logs/$target.log"
    for crash in "$place"/crash-*; do
      [ -e "$crash" ] && cp "$crash" "$out/crash-$target-${crash#"$place"/crash-}"
    done
    tail -n 40 "$place/log" >&2
    echo "fuzz-smoke: $target FAILED ($shown/fuzz-smoke/logs/$target.log, $shown/fuzz-smoke/crash-$target-*)" >&2
    echo "fuzz-smoke: reproduce: $shown/fuzz/zr3_fuzz_$target $shown/fuzz-smoke/crash-$target-*" >&2
    status=1
  fi
done

# The same target from elsewhere must print the same line.
for target in "${recheck[@]}"; do
  other=$scratch/elsewhere-of-another-length/run-$target
  stage "$target" "$other/inputs"
  # The temporary folder is the target's own, as in the first run: the second run moves it away.
  rm -rf "$scratch/$target"
  if run_target "$target" "$scratch/$target" "$scratch/elsewhere-of-another-length/programs" \
    "$other/inputs" "$other" && [ "$(summary "$scratch/$target/log")" = "$(summary "$out/logs/$target.log")" ]; then
    echo "fuzz-smoke: $target: the same from other paths"
  else
    echo "fuzz-smoke: $target prints other lines from other paths: a target sees where it runs" \
      "($shown/fuzz-smoke/logs/$target.log against $shown/fuzz-smoke/logs/$target-elsewhere.log)" >&2
    cp "$scratch/$target/log" "$out/logs/$target-elsewhere.log"
    status=1
  fi
done
rm -rf "$scratch"
exit $status
