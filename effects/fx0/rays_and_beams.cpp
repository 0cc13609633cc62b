/*
 * Animates and draws two effects: six turning rays with a white ring at their centre, and a
 * sequence of light shafts. The update routines advance counters and sub-stages, and the draw
 * routines render the result through DrawLocked. Both effects share FxSubStage and FxCounterA, so
 * they cannot run side by side.
 */
#include "effects/fx0/rays_and_beams.h"

#include "effects/effect_state.h"
#include "effects/fx0/fx0_work.h"
#include "effects/fx7/fx7_work.h"
#include "effects/raster/light_shafts.h"
#include "effects/raster/raster_spans.h"
#include "effects/raster/ray_spans.h"
#include "effects/raster/remap_primitives.h"
#include "field/view/overlay.h"

namespace zr3 {

namespace {

constexpr int kRayRow = 14;  // the BlendTable row that lightens the screen under the rays

void DrawBeam(PixelView dst, raster::ShaftFoot f, raster::ShaftLook look) {
  // Returning early also leaves out the two discs at the shaft's foot.
  if (look.kind == raster::Shaft::kNone) return;
  RemapDisc(dst, f.x, f.y, 20, 16, 13);
  FillDisc(dst, f.x, f.y, 18, 14, 17);
  raster::DrawShaft(dst, f, look, FxCounterB, FxCounterA, FxBeamToggle != 0);
}

// The white ring's sub-stages: it grows for 7 steps, then widens with a growing hole until the
// hole passes 120, and then stays away.
void StepRing() {
  switch (FxSubStage) {
    case 0:
      FxRingOuter = FxRingInner = 0;
      FxRingGrowth = 0.0;
      FxSubStage = 1;
      break;
    case 1:
      FxRingOuter += 3;
      if (FxRingOuter > 20) FxSubStage = 2;
      break;
    case 2:
      FxRingGrowth += 3.6;
      FxRingOuter += 3;
      // The fractional sum is kept apart so that the 0.6 is not lost each step. The hole reaches
      // 118 after 33 steps and 122 after 34, which ends the ring.
      FxRingInner = static_cast<int32_t>(FxRingGrowth);
      if (FxRingInner > 120) {
        FxRingOuter = FxRingInner = 0;
        FxSubStage = 3;
      }
      break;
    default:
      break;
  }
}

}  // namespace

void FxRaysUpdate() {
  FxCounterA += 2;
  // From zeroed values the length climbs to 25 in 25 updates and falls back to 0 on the 50th,
  // which ends the stage.
  FxRayLength += FxCounterA <= 50 ? 1 : -1;
  if (FxCounterA > 100) FxCounterA = 0;
  if (FxRayLength <= 0) {
    EndFxStage();
    return;
  }
  const int16_t l = static_cast<int16_t>(FxRayLength);
  for (size_t i = 0; i < FxRayAngles.size(); ++i) {
    FxRayAngles[i] = (FxRayAngles[i] + 4) & 255;
    // The triangle is rebuilt unrotated each time, so rounding from RotatePoints does not build
    // up.
    FxRayTriangles[i] = {FxPoint{0, 0}, FxPoint{400, static_cast<int16_t>(-l)}, FxPoint{400, l}};
    RotatePoints(FxRayTriangles[i], 3, FxRayAngles[i], 0, 0);
    FxRayBounds[i] = PointsBounds(FxRayTriangles[i], 3);
  }
  StepRing();
}

void DrawFxRays(PixelView dst) {
  // The centre bytes count units of 8 pixels: 40 means x 320.
  const int32_t cx = EffectByte(kFxRayCentreX) * 8;
  const int32_t cy = EffectByte(kFxRayCentreY) * 8;
  const raster::Target t(dst);
  for (size_t i = 0; i < FxRayTriangles.size(); ++i) {
    raster::ForEachRaySpan(
        FxRayTriangles[i], FxRayBounds[i], cx, cy,
        [&t](int32_t row, int32_t x0, int32_t x1) { t.Remap(row, x0, x1, kRayRow); });
  }
  FxWhiteRing(dst, FxRingOuter, FxRingInner, cx, cy);
}

void FxRaysDraw() {
  DrawLocked(DrawFxRays);
}

void FxBeamUpdate() {
  switch (FxSubStage) {
    case 0:
      // The old value is tested, so a count from 0 moves on at the 462nd call.
      if (FxCounterA++ > 460) {
        FxSubStage = 1;
        FxCounterA = 88;
        FxCounterB = 30;
        OverlayCallback = FxBeamDraw;
      }
      break;
    case 1:
    case 2:
    case 3:
      FxCounterA -= 32;
      FxCounterB += 5;
      if (FxCounterA < -399) {
        ++FxSubStage;
        // Sub-stages 1 and 3 start at 88 and last 16 updates; 2 and 4 start at 248, and 2 lasts
        // 21. Sub-stage 4 falls by 48 and needs 14.
        FxCounterA = FxSubStage == 3 ? 88 : 248;
        FxCounterB = 30;
      }
      break;
    case 4:
      FxCounterA -= 48;
      FxCounterB += 5;
      if (FxCounterA < -399) {
        FxSubStage = 5;
        FxCounterA = FxCounterB = 0;
      }
      break;
    default:
      break;
  }
}

void DrawFxBeams(PixelView dst) {
  // The sub-stage less one indexes kShaftSteps, so values outside 1 to 5 must not get past here.
  if (FxSubStage < 1 || FxSubStage > 5) return;
  for (size_t k = 0; k < 4; ++k)
    DrawBeam(dst, raster::kShaftFeet[k], raster::kShaftSteps[FxSubStage - 1][k]);
}

void FxBeamDraw() {
  // The flip before each draw hands DrawShaft alternating values.
  FxBeamToggle ^= 1;
  DrawLocked(DrawFxBeams);
}

}  // namespace zr3
