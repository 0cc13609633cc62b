#!/usr/bin/env bash
# The layer check passes a clean tree and fails a tree holding any forbidden include, naming the
# file and the include.
set -u
checker=$1
fixtures=$2
fail=0

# tree | text the report must hold
cases=(
  "upward|engine/frame.cpp includes field/map.h from a layer above its own"
  "library|engine/display.cpp includes <SDL2/SDL.h>, which only platform/ may use"
  "forbidden|rules/items.cpp includes field/map/map_data.h from a layer above its own"
  "forbidden|cutscene/scene/picture_scene.cpp includes ../../rules/items.h (rules/items.h) from a layer above its own"
  "forbidden|engine/ui/window.cpp includes platform/sdl/sdl_backend.h, a backend header"
  "forbidden|field/map/loader.cpp includes tools/fixture_writer.h; product code never uses tools/"
  "forbidden|sound/threads/mixer.cpp includes <signal.h>, which only platform/ may use"
  "forbidden|cutscene/demo_video.cpp includes <libavcodec/avcodec.h>, which only platform/ may use"
  "forbidden|gizmo/widget.cpp is in a folder the layer check does not know"
)

if ! out=$("$checker" "$fixtures/clean" 2>&1) || [[ -n $out ]]; then
  echo "FAIL: clean tree refused: $out"
  fail=1
fi
for entry in "${cases[@]}"; do
  tree=${entry%%|*}
  text=${entry#*|}
  if out=$("$checker" "$fixtures/$tree" 2>&1); then
    echo "FAIL: $tree passed the check"
    fail=1
  elif [[ $out != *"$text"* ]]; then
    echo "FAIL: $tree report lacks '$text': $out"
    fail=1
  fi
done
# Each forbidden file is reported once and nothing else is.
reported=$("$checker" "$fixtures/forbidden" 2>&1 | wc -l)
if [[ $reported -ne 7 ]]; then
  echo "FAIL: forbidden tree gave $reported reports, not 7"
  fail=1
fi
[ $fail -eq 0 ] && echo "layer check: all cases as expected"
exit $fail
