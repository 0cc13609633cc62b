#include "effects/fx0/fx0_work.h"

#include <algorithm>
#include <cmath>

#include "effects/fx7/fx7_work.h"
#include "effects/raster/raster_spans.h"
#include "effects/runtime_random.h"

namespace zr3 {

using namespace raster;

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

// trunc(sqrt(r^2 - dy^2)) in 64 bits, so that a ring grown for hours cannot overflow; 0 where
// the radicand is negative.
int32_t RingWidth(int32_t r, int32_t dy) {
  return HalfWidth(static_cast<double>(int64_t{r} * r - int64_t{dy} * dy));
}

}  // namespace

void InitFxTables() {
  FxRayLength = 0;
  FxCounterA = 0;
  FxRayAngles[0] = 0;
  for (size_t i = 1; i < FxRayAngles.size(); ++i) {
    FxRayAngles[i] = FxRayAngles[i - 1] + (RuntimeRand() % 6) * 10 + 45;
  }
}

void FxWhiteRing(PixelView dst, int32_t outer, int32_t inner, int32_t cx, int32_t cy) {
  const Target t(dst);
  const auto held = [](int32_t x) { return std::clamp(x, kViewLeft, kViewRight); };
  const int32_t end = std::min(outer, kViewBottom - cy);
  for (int32_t dy = std::max(-outer, kViewTop - cy); dy < end; ++dy) {
    const int32_t w1 = RingWidth(outer, dy), w2 = RingWidth(inner, dy);
    t.Fill(cy + dy, held(cx - w1), held(cx - w2), kWhite);
    t.Fill(cy + dy, held(cx + w2), held(cx + w1), kWhite);
  }
}

}  // namespace zr3
