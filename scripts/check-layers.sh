#!/usr/bin/env bash
# Fails when a source file includes a header from a layer above its own, or when a file outside
# platform/ includes a system or library header that only the platform layer may use.
# Layers, bottom to top: platform < state < engine (engine/ui) < sound < field, battle, effects,
# cutscene (these four call one another) < app. tools/, tests/, bench/ and fuzz/ may include
# anything. Usage: check-layers.sh [ROOT] (default: the repository).
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

rank() {
  case "$1" in
    platform) echo 0 ;; state) echo 1 ;; engine) echo 2 ;; sound) echo 3 ;;
    field | battle | effects | cutscene) echo 4 ;; app) echo 5 ;; *) echo -1 ;;
  esac
}

# Headers of the operating system and of the libraries the platform layer wraps.
platform_only='^(SDL2?/|SDL[._]|ft2build\.h|freetype/|fluidsynth|iconv\.h|unistd\.h|fcntl\.h|dirent\.h|pthread\.h|dlfcn\.h|sys/|zlib\.h)'

status=0
while IFS= read -r -d '' file; do
  own=$(rank "${file%%/*}")
  while IFS= read -r line; do
    if [[ $line =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([^\"]+)\" ]]; then
      inc=${BASH_REMATCH[1]}
      theirs=$(rank "${inc%%/*}")
      if ((theirs > own)); then
        echo "layers: $file includes $inc from a layer above its own" >&2
        status=1
      fi
    elif [[ $own -gt 0 && $line =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\<([^\>]+)\> ]]; then
      inc=${BASH_REMATCH[1]}
      if [[ $inc =~ $platform_only ]]; then
        echo "layers: $file includes <$inc>, which only platform/ may use" >&2
        status=1
      fi
    fi
  done <"$file"
done < <(find platform state engine sound field battle effects cutscene app \
  -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.cc' \) -print0 2>/dev/null)
exit $status
