// The effect state bytes: the first 32 bytes of the event flags, through which the event script
// and the effect routines pass stages and results.
#pragma once

#include <cstddef>
#include <cstdint>

#include "state/game_state.h"

namespace zr3 {

inline uint8_t EffectByte(size_t n) {
  return CurrentState.U8(GameState::kEventFlags + n);
}
inline void SetEffectByte(size_t n, uint8_t value) {
  CurrentState.SetU8(GameState::kEventFlags + n, value);
}

}  // namespace zr3
