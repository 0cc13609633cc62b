#!/usr/bin/env bash
# The layer check passes a clean tree and fails a tree with an upward or platform-only include,
# naming the file and the include.
set -u
checker=$1
fixtures=$2
fail=0

expect_fail() {  # tree, text the report must hold
  local out
  if out=$("$checker" "$fixtures/$1" 2>&1); then
    echo "FAIL: $1 passed the check"
    fail=1
  elif [[ $out != *"$2"* ]]; then
    echo "FAIL: $1 report lacks '$2': $out"
    fail=1
  fi
}

if ! out=$("$checker" "$fixtures/clean" 2>&1); then
  echo "FAIL: clean tree refused: $out"
  fail=1
fi
expect_fail upward "engine/frame.cpp includes field/map.h"
expect_fail library "engine/display.cpp includes <SDL2/SDL.h>"
[ $fail -eq 0 ] && echo "layer check: all cases as expected"
exit $fail
