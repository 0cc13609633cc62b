/*
 * Runs and draws three overlays: turning rays that uncover a ready-made ring picture, pillars of
 * light, and a thin ring. The step functions advance FxStep and the shared counters, and the draw
 * functions turn that state into pixels. For the rays, StepFxRays also leaves rotated triangles
 * and their bounds in globals, which DrawRay uses to copy parts of RingPicture to the screen.
 * BuildRingPicture has to run before the rays are first drawn, because DrawRay only reads the
 * picture.
 */
#include "effects/fx7/rays_and_pillars.h"

#include <algorithm>
#include <cmath>

#include "effects/effect_state.h"
#include "effects/fx7/fx7_work.h"
#include "effects/raster/light_shafts.h"
#include "effects/raster/raster_spans.h"
#include "effects/raster/ray_spans.h"
#include "effects/raster/scene_primitives.h"
#include "effects/runtime_random.h"
#include "engine/palette.h"
#include "field/view/overlay.h"
#include "sound/sound_effects.h"
#include "state/game_state.h"

namespace zr3 {

using raster::kViewLeft;
using raster::kViewRight;
using raster::kViewTop;

std::array<int32_t, kRayCount> RayAngles{};
int32_t RayHalfWidth = 0;
double RayRingGrowth = 0.0;
std::array<std::array<FxPoint, 3>, kRayCount> RayTriangles{};
std::array<PointBounds, kRayCount> RayBounds{};
std::array<uint8_t, kRingPictureWidth * kRingPictureRows> RingPicture{};

namespace {

constexpr int kRingCentreX = 319;
constexpr int kRingCentreY = 191;
constexpr uint8_t kFirstRingColour = 96;
constexpr uint8_t kHotRing = 17;
constexpr int kPillarSound = 152;

// Half the width of a circle of radius r, dy rows from its centre. Radius 0 means no hole. Rows
// beyond the circle hand HalfWidth a negative number: 160 and 165 give -1625.
int32_t RootWidth(int32_t r, int32_t dy) {
  if (r == 0) return 0;
  return raster::HalfWidth(static_cast<double>(r) * r - static_cast<double>(dy) * dy);
}

void FillPictureSpan(int y, int x0, int x1, uint8_t colour) {
  for (int x = x0; x < x1; ++x)
    RingPicture[static_cast<size_t>(y * kRingPictureWidth + x)] = colour;
}

void DrawRay(const raster::Target& t, size_t ray, int32_t cx, int32_t cy) {
  raster::ForEachRaySpan(RayTriangles[ray], RayBounds[ray], cx, cy,
                         [&t](int32_t row, int32_t x0, int32_t x1) {
                           t.Span(row, x0, x1, [row](uint8_t& pixel, int x) {
                             // The picture is looked up by screen position, so it stands still
                             // while the rays turn over it. The index is unchecked, so spans must
                             // stay within 368 rows and 640 columns.
                             pixel = RingPicture[static_cast<size_t>(row * kRingPictureWidth + x)];
                           });
                         });
}

void DrawPillar(PixelView dst, raster::ShaftFoot f, raster::ShaftLook look) {
  if (look.kind == raster::Shaft::kNone) return;
  // This ellipse is 2 larger each way than the solid one drawn over it, so a thin rim stays
  // visible.
  RemapEllipse(dst, f.x, f.y, 20, 16, 13);
  FillEllipse(dst, f.x, f.y, 18, 14, 17);
  raster::DrawShaft(dst, f, look, FxCounterB, FxCounterA, FxFlicker != 0);
}

void PlayPillarSound() {
  PlaySE(kPillarSound, 1, 0, 0);
}

}  // namespace

void BuildRingPicture() {
  for (int k = 0; k < 16; ++k) {
    platform::PaletteEntry& e = WorkPalette[static_cast<size_t>(kFirstRingColour + k)];
    e.red = 255;
    e.green = static_cast<uint8_t>(255 - 4 * k);
    e.blue = static_cast<uint8_t>(255 - 8 * k);
  }
  CurrentState.SetU32(GameState::kSystemFlags,
                      CurrentState.U32(GameState::kSystemFlags) | kPaletteUploadPending);
  for (int k = 0; k < 16; ++k) {
    // Ring 0 is a full disc of radius 160; ring 1 covers 160 to 172 and ring 15 covers 328 to 340.
    const int32_t outer = 160 + 12 * k;
    const int32_t inner = k == 0 ? 0 : 160 + 12 * (k - 1);
    const uint8_t colour = static_cast<uint8_t>(kFirstRingColour + k);
    for (int32_t dy = std::max(-175, -outer); dy <= std::min(176, outer); ++dy) {
      const int32_t wo = RootWidth(outer, dy), wi = RootWidth(inner, dy);
      const int y = kRingCentreY + dy;
      FillPictureSpan(y, std::max(kRingCentreX - wo, kViewLeft),
                      std::max(kRingCentreX - wi, kViewLeft), colour);
      FillPictureSpan(y, std::min(kRingCentreX + wi, kViewRight),
                      std::min(kRingCentreX + wo, kViewRight), colour);
    }
  }
}

void StepFxRays() {
  for (size_t i = 0; i < kRayCount; ++i) {
    RayAngles[i] = (RayAngles[i] + 4) & 255;
    const int16_t w = static_cast<int16_t>(RayHalfWidth);
    // Each call rotates fresh, unrotated points, so rounding errors do not build up. The width is
    // the one left by the previous call, as it changes further down.
    RayTriangles[i] = {FxPoint{0, 0}, FxPoint{400, static_cast<int16_t>(-w)}, FxPoint{400, w}};
    RotateScenePoints(RayTriangles[i], 3, RayAngles[i], 0, 0);
    RayBounds[i] = PointsBounds(RayTriangles[i], 3);
  }
  switch (FxStep) {
    case 0:
      FxCounterA = FxIntA = FxIntB = RayHalfWidth = 0;
      RayRingGrowth = 0.0;
      FxStep = 1;
      RayAngles[0] = 0;
      for (size_t i = 1; i < kRayCount; ++i) {
        // Gaps are 50 to 100 out of 256. The running sum may pass 255; the mask wraps it on the
        // next call.
        RayAngles[i] = RayAngles[i - 1] + (RuntimeRand() % 6 + 5) * 10;
      }
      break;
    case 1:
      FxIntA += 3;
      if (FxIntA > 20) FxStep = 2;
      break;
    case 2:
      // FxIntB starts 21 behind FxIntA and gains 0.6 a call. After 34 calls they are 122 and 123,
      // and the limit of 120 stops the ring just before they would meet.
      RayRingGrowth += 3.6;
      FxIntA += 3;
      FxIntB = static_cast<int32_t>(RayRingGrowth);
      if (FxIntB > 120) {
        FxIntA = FxIntB = RayHalfWidth = 0;
        FxStep = 3;
      }
      break;
    default:
      break;
  }
  FxCounterA += 2;
  // FxCounterA rises by 2 a call, so the width grows for 25 calls (counts 2 to 50) and shrinks
  // from 52 on.
  RayHalfWidth += FxCounterA < 51 ? 1 : -1;
  if (FxCounterA > 86) EndFxStage();
}

void DrawRays(PixelView dst) {
  const int32_t cx = EffectByte(kFxRayCentreX) * 8;
  const int32_t cy = EffectByte(kFxRayCentreY) * 8;
  const raster::Target t(dst);
  for (size_t ray = 0; ray < kRayCount; ++ray) DrawRay(t, ray, cx, cy);
  FillRingHeld(dst, FxIntA, FxIntB, cx, cy, kHotRing);
}

void FxDrawStage0() {
  DrawLocked(DrawRays);
}

void RunFxStage6() {
  switch (FxStep) {
    case 0:
      // The old value is tested, so counting from 0 the pillars start on call 462.
      if (FxCounterA++ > 460) {
        FxStep = 1;
        FxCounterA = 88;
        FxCounterB = 30;
        OverlayCallback = FxDrawStage1;
        PlayPillarSound();
      }
      break;
    case 1:
    case 2:
    case 3:
      FxCounterA -= 32;
      FxCounterB += 5;
      if (FxCounterA <= -400) {
        ++FxStep;
        // Step 3 starts at 88, steps 2 and 4 at 248. At 32 a call, 88 passes -400 after 16 calls
        // and 248 after 21.
        FxCounterA = FxStep == 3 ? 88 : 248;
        FxCounterB = 30;
        PlayPillarSound();
      }
      break;
    case 4:
      FxCounterA -= 48;
      FxCounterB += 5;
      if (FxCounterA <= -400) {
        FxStep = 5;
        FxCounterA = FxCounterB = 0;
      }
      break;
    default:
      break;
  }
}

void DrawPillars(PixelView dst) {
  // Step 0 would index kShaftSteps at -1. Step 5 has its own row, so pillars can stay on screen
  // after the counters stop.
  if (FxStep < 1 || FxStep > 5) return;
  for (size_t p = 0; p < 4; ++p)
    DrawPillar(dst, raster::kShaftFeet[p], raster::kShaftSteps[FxStep - 1][p]);
}

void FxDrawStage1() {
  FxFlicker ^= 1;
  DrawLocked(DrawPillars);
}

void FxDrawStage2() {
  DrawLocked([](PixelView dst) { FillRingWide(dst, FxIntA, FxIntA - 1, 320, 296, kHotRing); });
}

}  // namespace zr3
