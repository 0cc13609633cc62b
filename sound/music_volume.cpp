/*
 * Clamps the music level into the sound effects' volume table, and divides fades with truncation:
 * 0 to -5 over 10 ticks steps by -1.
 */
#include "sound/music_volume.h"

#include <algorithm>

#include "sound/sound_effects.h"

namespace zr3 {

int32_t BgmLevelVolume(int32_t level) {
  return SeVolumeTable[std::clamp(level, 0, kSeVolumeLevels - 1)];
}

int32_t FadeStep(int32_t from, int32_t to, int32_t ms, uint32_t tick_ms) {
  const int32_t ticks = std::max(ms / static_cast<int32_t>(tick_ms), 1);
  const int32_t step = (to - from) / ticks;
  return step != 0 ? step : -1;
}

}  // namespace zr3
