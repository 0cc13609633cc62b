// Hexadecimal numbers in 8x8 MiniFont cells, for diagnostic screens.
#pragma once

#include <cstdint>

namespace zr3 {

// Draws the low `digits` hexadecimal digits (1..8) of value, most significant first, into the
// back buffer from 8-pixel cell column cx, cell row cy. Cells outside the screen are skipped.
void DrawHex8(int cx, int cy, uint32_t value, int digits);

}  // namespace zr3
