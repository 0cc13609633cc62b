#!/usr/bin/env bash
# Compiler launcher of the fuzz builds: names the source tree to the compiler by its path from
# the build folder ("../engine/archive.cpp", "-I.."), so that nothing compiled in holds the
# tree's own path. The paths that land in a binary (the sanitizers' file names and lambda type
# names, assertion texts) would otherwise shift every address after them with the length of the
# path the clone stands at, and what a fixed fuzz run does depends on some of those addresses.
# Usage (CMake's compiler launcher): relative-paths.sh ROOT RELATIVE COMPILER ARGS...
set -euo pipefail
root=$1 relative=$2
shift 2
args=()
for arg in "$@"; do
  case $arg in
    -I"$root") arg=-I$relative ;;
    "$root"/*) arg=$relative/${arg#"$root"/} ;;
  esac
  args+=("$arg")
done
exec "${args[@]}"
