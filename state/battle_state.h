// What the battle shares with the engine: counters the palette upload reads.
#pragma once

#include <cstdint>

namespace zr3 {

// Frames left of a time-stop turn; while non-zero the palette upload tints the scene.
extern uint32_t ExclusiveTurnFrames;

}  // namespace zr3
