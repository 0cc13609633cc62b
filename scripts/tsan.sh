#!/usr/bin/env bash
# Builds the threaded tests with ThreadSanitizer in build-tsan/ and runs them: the music
# player's real timer thread against calls from the main thread.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZR3_TSAN=ON >/dev/null
cmake --build build-tsan --target zr3_tests_sound_threads
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
build-tsan/tests/zr3_tests_sound_threads
