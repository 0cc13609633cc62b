// The working values of effect routine 0, kept between calls for the whole run of the program:
// its sub-stage, the anchor of the running bitmap effect, the rays, the white ring and the beam
// toggle. FxCounterA and FxCounterB are the words effect routine 7 uses too (fx7_work.h).
#pragma once

#include <array>
#include <cstdint>

#include "effects/raster/remap_primitives.h"
#include "engine/pixel_view.h"

namespace zr3 {

extern int32_t FxSubStage;
extern int32_t FxOriginX;
extern int32_t FxOriginY;

constexpr int kFxRays = 6;
extern int32_t FxRayLength;                       // half the width of a ray at its far end
extern std::array<int32_t, kFxRays> FxRayAngles;  // only the low 8 bits count
extern std::array<std::array<FxPoint, 3>, kFxRays> FxRayTriangles;  // relative to the centre
extern std::array<PointBounds, kFxRays> FxRayBounds;

// The white ring's outer and inner radii (the Bomber's ring reuses them), and the
// accumulator the inner radius grows from.
extern int32_t FxRingOuter;
extern int32_t FxRingInner;
extern double FxRingGrowth;

extern int32_t FxBeamToggle;  // flipped by every beam draw

// The ray length, FxCounterA and the first ray angle := 0; each further angle is the one before
// plus (rand() % 6) x 10 + 45.
void InitFxTables();

// Rows dy from max(-outer, 16 - cy) up to min(outer, 367 - cy), end exclusive: columns
// [cx - w1, cx - w2) and [cx + w2, cx + w1), each end held to 32..607, get colour 255, with
// w1 = trunc(sqrt(outer^2 - dy^2)) and w2 = trunc(sqrt(inner^2 - dy^2)) (0 where that is
// negative).
void FxWhiteRing(PixelView dst, int32_t outer, int32_t inner, int32_t cx, int32_t cy);

}  // namespace zr3
