// For tests that say which numbers the game must have drawn.
#pragma once

#include <cstdint>

namespace zr3 {

// The game's generator written out again: state x 22695477 + 1, bits 16-30 of the product
// before the + 1, modulo n.
struct RandomReference {
  uint32_t state;
  uint16_t operator()(uint32_t n) {
    const uint32_t product = state * 22695477u;
    state = product + 1;
    return static_cast<uint16_t>(((product >> 16) & 0x7FFF) % n);
  }
  // The state after k draws.
  uint32_t After(int k) const {
    RandomReference r = *this;
    for (int i = 0; i < k; ++i) r(1);
    return r.state;
  }
};

}  // namespace zr3
