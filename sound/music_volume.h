// Volumes and fades the music players share.
#pragma once

#include <cstdint>

namespace zr3 {

// The sound-buffer volume of the settings' music level 0 to 9 (clamped).
int32_t BgmLevelVolume(int32_t level);

// The step each tick of a fade from one value down to another over ms, ticking every tick_ms:
// (to - from) / (ms / tick_ms), with at least one tick, and never 0, so that every fade ends.
int32_t FadeStep(int32_t from, int32_t to, int32_t ms, uint32_t tick_ms);

}  // namespace zr3
