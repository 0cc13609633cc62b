#!/usr/bin/env bash
# Builds zr3 and the sample data set in build/ and runs zr3 with the given options. zr3 runs in
# the caller's directory, so relative paths in the options (--data, --input, --record-frames) mean
# what they say.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
# The build's own lines go to stderr, and none when nothing was rebuilt, so that stdout is
# zr3's alone (./run.sh --help prints only the usage there).
"$root/scripts/deps.sh" >&2
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZR3_TESTS=OFF >/dev/null
cmake --build "$root/build" --target zr3 zr3_sample_data 2>&1 |
  sed -e '/^ninja: no work to do\.$/d' -e '/^\[0\/[0-9]*\] Re-checking globbed directories\.\.\.$/d' >&2
# Without --data zr3 runs on the sample data set that the build generates.
args=(--data "$root/build/data" "$@")
for arg in "$@"; do
  if [ "$arg" = --data ]; then args=("$@"); fi
done
exec "$root/build/zr3" "${args[@]}"
