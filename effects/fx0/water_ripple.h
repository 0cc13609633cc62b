// The water ripple: a 256 x 256 square of the screen, snapshotted when the ripple starts, drawn
// refracted by two alternating height fields in which a drop spreads and dies away over 150
// steps.
#pragma once

#include <array>
#include <cstdint>

#include "engine/pixel_view.h"

namespace zr3 {

constexpr int kRippleSide = 256;
constexpr int kRippleSteps = 150;
using RippleHeights = std::array<int32_t, kRippleSide * kRippleSide>;  // index y x 256 + x

extern std::array<RippleHeights, 2> RippleField;
extern int32_t RippleCurrent;  // 0 or 1
extern int32_t RippleStepCount;

// Clears both fields and the step count, sets the origin (the square's centre on the screen),
// drops amount with the radius at the square's middle into field 0, and snapshots the square
// from the back buffer into the start of BuffWork. The third argument is not used.
void RippleStart(int32_t cx, int32_t cy, int32_t unused, int32_t amount, int32_t radius);
// Adds amount to the cells (x + dx, y + dy) with dx^2 + dy^2 < radius^2, dx from
// max(-radius, 1 - x) up to min(radius, 255 - x) and dy likewise, upper ends exclusive: the
// border rows and columns are never touched.
void RippleDrop(int32_t x, int32_t y, int32_t radius, int32_t amount, RippleHeights& field);
// From the 151st call on: byte 31 := 0 and no overlay. Before: draws the current field,
// computes the next into the other one, and swaps.
void RippleStep(int damping);
// Each inner cell of dst := v - (v >> damping) with v = (sum of the 8 neighbours in the other
// field >> 2) - the cell.
void RippleUpdate(int dst, int damping);
// Overlay routine: the snapshot refracted by the current field.
void RenderRipple();
void DrawRipple(PixelView dst);

}  // namespace zr3
