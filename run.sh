#!/usr/bin/env bash
# Builds zr3 in build/ and runs it with the given options.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZR3_TESTS=OFF >/dev/null
cmake --build build --target zr3
exec build/zr3 "$@"
