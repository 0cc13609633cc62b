#!/usr/bin/env bash
# Builds zr3 in build/ and runs it with the given options. zr3 runs in the caller's directory,
# so relative paths in the options (--data, --input, --record-frames) mean what they say.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/deps.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZR3_TESTS=OFF >/dev/null
cmake --build "$root/build" --target zr3
exec "$root/build/zr3" "$@"
