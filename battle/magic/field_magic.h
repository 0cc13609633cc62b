// Healing and curing magic used from the camp menu's magic screen.
#pragma once

#include <cstdint>

namespace zr3 {

// Uses the magic chosen in the camp menu (GameState +0xF8) from the member with that record
// index.
void UseFieldMagic(int32_t member);

}  // namespace zr3
