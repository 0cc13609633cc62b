// The runtime library's generator that the casino games and some visual effects use (not the
// game's rule Random): rand gives 0 to 32767 from state := state x 214013 + 2531011, bits 16 to
// 30 of the new state; srand sets the state, which starts at 1.
#pragma once

#include <cstdint>

namespace zr3 {

extern uint32_t RuntimeRandState;

int RuntimeRand();
void RuntimeSrand(uint32_t seed);

}  // namespace zr3
