/*
 * Holds the values that the ray, ring, beam and bitmap effects share between calls. InitFxTables
 * resets only the ray length, FxCounterA and the ray angles; sub-stage, ring and anchor keep what
 * the last effect left.
 */
#include "effects/fx0/fx0_work.h"

#include "effects/fx7/fx7_work.h"
#include "effects/raster/scene_primitives.h"
#include "effects/runtime_random.h"

namespace zr3 {

int32_t FxSubStage = 0;
int32_t FxOriginX = 0;
int32_t FxOriginY = 0;
int32_t FxRayLength = 0;
std::array<int32_t, kFxRays> FxRayAngles{};
std::array<std::array<FxPoint, 3>, kFxRays> FxRayTriangles{};
std::array<PointBounds, kFxRays> FxRayBounds{};
int32_t FxRingOuter = 0;
int32_t FxRingInner = 0;
double FxRingGrowth = 0.0;
int32_t FxBeamToggle = 0;

namespace {

constexpr uint8_t kWhite = 255;

}  // namespace

void InitFxTables() {
  FxRayLength = 0;
  FxCounterA = 0;
  FxRayAngles[0] = 0;
  for (size_t i = 1; i < FxRayAngles.size(); ++i) {
    // A remainder of 5 gives a gap of 95, out of 256 steps a turn.
    FxRayAngles[i] = FxRayAngles[i - 1] + (RuntimeRand() % 6) * 10 + 45;
  }
}

void FxWhiteRing(PixelView dst, int32_t outer, int32_t inner, int32_t cx, int32_t cy) {
  FillRingHeld(dst, outer, inner, cx, cy, kWhite);
}

}  // namespace zr3
