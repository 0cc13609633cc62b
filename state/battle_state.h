// What the battle shares with the engine: counters the palette upload reads, and the battle-wide
// values of the battle field that movement and route search read.
#pragma once

#include <cstdint>

namespace zr3 {

// Frames left of a time-stop turn; while non-zero the palette upload tints the scene.
extern uint32_t ExclusiveTurnFrames;

// The absolute map cell of the battle field's top-left corner.
extern int32_t BattleOriginX;
extern int32_t BattleOriginY;

// Set at the start of every battle frame; the first route search of the frame takes it.
extern uint8_t RouteSearchToken;

}  // namespace zr3
