/*
 * Keeps one shared 32-bit state that each draw advances, so seeding restarts the sequence for
 * every caller.
 */
#include "effects/runtime_random.h"

namespace zr3 {

uint32_t RuntimeRandState = 1;

int RuntimeRand() {
  RuntimeRandState = RuntimeRandState * 214013u + 2531011u;
  return static_cast<int>((RuntimeRandState >> 16) & 0x7FFF);
}

void RuntimeSrand(uint32_t seed) {
  RuntimeRandState = seed;
}

}  // namespace zr3
