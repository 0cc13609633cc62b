/*
 * Steps and draws five overlays: light shafts that give way to a white glow, sweeping beams, a
 * palette flash, a light column on an actor and a glowing orb. The step routines move FxStep,
 * FxVal and the shared counters, and the draw routines choose shapes from them; the steps of the
 * beams and the flash belong to the stage table. Some draw routines also change state, as the
 * flash moves its own step on and three of them can end their stage. Stage 11 saves the palette in
 * ScratchPalette, and the flash copies that palette back.
 */
#include "effects/fx7/shafts_and_columns.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "effects/fx7/fx7_work.h"
#include "effects/raster/glow_discs.h"
#include "effects/raster/scene_primitives.h"
#include "effects/runtime_random.h"
#include "engine/palette.h"
#include "field/actors/actors.h"
#include "field/view/overlay.h"
#include "sound/sound_effects.h"
#include "state/game_state.h"

namespace zr3 {

namespace {

constexpr double kDegree = 0.0174532925194444;
constexpr uint8_t kLight = 17;
constexpr int kColumnActor = 6;
constexpr uint32_t kHiddenActor = 9;

int32_t T(double v) {
  return static_cast<int32_t>(v);
}

int16_t P(int32_t v) {
  return static_cast<int16_t>(v);
}

// A solid triangle with its point at (px, py) and a base on row 0 from bx to bx + width.
void Shaft(PixelView dst, int32_t px, int32_t py, int32_t bx, int32_t width) {
  // The first point is repeated to close the outline, so three sides take four points. A negative
  // width puts the base to the left of bx.
  const std::array<FxPoint, 4> p = {FxPoint{P(px), P(py)}, FxPoint{P(bx), 0},
                                    FxPoint{P(bx + width), 0}, FxPoint{P(px), P(py)}};
  FillPolygon(dst, p, 3, kLight);
}

// Steps 1 to 4 of stage 11 count FxCounterA past a limit (the value before the increase) into
// the next step.
bool CountPast(int32_t limit) {
  // Counting from 0, a limit of 40 is passed on call 42 and a limit of 20 on call 22. The reset
  // lets the next step count from 0 again.
  if (FxCounterA++ > limit) {
    FxCounterA = 0;
    return true;
  }
  return false;
}

void HideActor(uint32_t actor) {
  const size_t flags = GameState::Actor(actor) + GameState::kActorFlags;
  CurrentState.SetU32(flags, CurrentState.U32(flags) | ActorFlag::kHidden);
}

}  // namespace

// ---- Stage 11: light shafts, white glow and wash

void RunFxStage11() {
  switch (FxStep) {
    case 0:
      FxCounterA = 0;
      FxLevel = 0;
      FxVal[0] = 320;
      FxVal[1] = 360;
      FxVal[2] = 270;
      FxVal[4] = 390;
      ScratchPalette = WorkPalette;
      FxStep = 1;
      OverlayCallback = FxDrawStage3;
      break;
    case 1:
      if (CountPast(40)) FxStep = 2;
      FxVal[0] += 0.1;
      break;
    case 2:
      if (CountPast(20)) FxStep = 3;
      FxVal[0] += 0.1;
      FxVal[2] -= 0.1;
      break;
    case 3:
      if (CountPast(20)) FxStep = 4;
      FxVal[0] += 0.1;
      FxVal[2] -= 0.1;
      FxVal[1] += 0.1;
      break;
    case 4:
      if (CountPast(20)) {
        FxStep = 20;
        // From here entries 0 and 2 are glow radii instead of shaft positions. The break skips the
        // drift below, which would otherwise spoil the zero start.
        FxVal[0] = 0;
        FxVal[2] = 0;
        PlayFxSound(84);
        break;
      }
      FxVal[0] += 0.1;
      FxVal[2] -= 0.1;
      FxVal[1] += 0.1;
      FxVal[4] -= 0.1;
      break;
    case 20:
      if (FxVal[2] >= 10) {
        FxStep = 30;
      } else {
        FxVal[2] += 1;
      }
      break;
    case 30:
      // Levels 0 to 15 take 16 calls. The radius needs 23 calls to pass 90, so the wash is
      // complete before this step ends.
      if (FxLevel < 16) WashPalette(16, 207, FxLevel++, 32);
      if (FxVal[0] > 90) {
        FxStep = 35;
        FxVal[0] = 90;
        FxVal[1] = 1.0;
        FxCounterA = 0;
        // The fade back in step 50 uses 64 as its last argument where the rise used 32. Starting
        // at 32 keeps the ratio at one half, close to where the rise stopped, so the colours do
        // not jump.
        FxLevel = 32;
        HideActor(kHiddenActor);
      } else {
        FxVal[0] += 4;
        FxVal[2] += 1;
      }
      break;
    case 35:
      if (CountPast(70)) FxStep = 40;
      // The sign flips every third call, so the disc trembles by a few pixels while the added 0.05
      // makes it creep outward.
      if (FxCounterA % 3 == 0) FxVal[1] = -FxVal[1];
      FxVal[0] = FxVal[0] + FxVal[1] + 0.05;
      FxVal[2] += 0.05;
      break;
    case 40:
      if (FxVal[0] < 50) {
        FxStep = 50;
      } else {
        FxVal[0] -= 0.4;
        FxVal[2] -= 0.15;
      }
      break;
    case 50:
      if (FxVal[2] <= 0) {
        FxStep = 60;
      } else {
        FxVal[0] -= 0.4;
        FxVal[2] -= 0.1;
      }
      // Level 0 has to be applied too, so this runs for 33 calls, from 32 down to 0. FxLevel then
      // rests at -1 and the palette is left alone.
      if (FxLevel >= 0) WashPalette(16, 207, FxLevel--, 64);
      break;
    case 60:
      EndFxStage();
      break;
    default:
      break;
  }
}

void DrawShaftsAndGlow(PixelView dst) {
  const auto shaft = [&](int k) {
    switch (k) {
      case 0:
        Shaft(dst, 320, 90, T(FxVal[0]), -5);
        break;
      case 2:
        Shaft(dst, 310, 80, T(FxVal[2]), 10);
        break;
      case 1:
        Shaft(dst, 330, 80, T(FxVal[1]), 20);
        break;
      case 4:
        Shaft(dst, 330, 90, T(FxVal[4]), 5);
        break;
    }
  };
  // Each step falls through to the earlier ones, so step 1 draws one shaft and step 4 draws four.
  // The shaft numbers are the FxVal entries that hold their base positions.
  switch (FxStep) {
    case 4:
      shaft(4);
      [[fallthrough]];
    case 3:
      shaft(1);
      [[fallthrough]];
    case 2:
      shaft(2);
      [[fallthrough]];
    case 1:
      shaft(0);
      break;
    case 20:
    case 30:
      // The second disc is drawn over this one. It starts at 0 but grows by 4 a call against 1, so
      // it soon overtakes it.
      DrawGlowDisc(dst, 320, 70, T(FxVal[2]), T(FxVal[2]), 30.0);
      DrawGlowDisc(dst, 320, 70, T(FxVal[0]), T(FxVal[0]), 1.0);
      break;
    case 35:
    case 40:
    case 50:
      DrawGlowDisc(dst, 320, 70, T(FxVal[0]), T(FxVal[0]), 1.0);
      // Entry 2 was the first disc's radius and now sets the size of the bands, so they carry on
      // from the size the disc had reached.
      RemapBands(dst, 70, T(FxVal[2]));
      break;
    default:
      break;
  }
}

void FxDrawStage3() {
  DrawLocked(DrawShaftsAndGlow);
}

// ---- Stage 16: three sweeping beams

void DrawSweepingBeams(PixelView dst) {
  if (FxStep != 1) return;
  const double theta = FxIntA;
  const int32_t far_y = 110 + FxCounterB, near_y = 100 + FxCounterB;
  const auto beam = [&](double length, double turn, int32_t spread) {
    // The far end lies at 320 plus length times the cosine. At theta 0 the first beam reaches x =
    // 640 and the one turned by 180 reaches x = 0, so the long beams mirror each other. FxCounterB
    // moves the far ends up and later down, while the point stays at (320, 110).
    const int32_t d = T(-length * std::cos((theta + turn) * kDegree));
    const std::array<FxPoint, 4> p = {FxPoint{320, 110}, FxPoint{P(320 - d), P(far_y)},
                                      FxPoint{P(320 - d + spread), P(near_y)}, FxPoint{320, 110}};
    FillPolygon(dst, p, 3, 13);
  };
  beam(320, 0, FxIntB);
  beam(80, 120, FxIntB / 2);
  beam(320, 180, FxIntB);
}

void FxDrawStage4() {
  DrawLocked(DrawSweepingBeams);
}

// ---- Stage 19: white flash

void FxDrawStage5() {
  if (FxStep == 1) {
    // Only the palette changes, so no drawing surface is locked.
    WashPalette(16, 223, FxIntA, 64);
    if (FxIntA > 63) FxStep = 10;
  } else if (FxStep == 10) {
    // RunWhiteFlash has the same branch, so the colours come back in whichever of the two runs
    // first.
    WorkPalette = ScratchPalette;
    EndFxStage();
  }
}

// ---- Stage 23: light column on actor 6

void RunFxStage23() {
  switch (FxStep) {
    case 0:
      OverlayCallback = FxDrawStage6;
      FxStep = 1;
      FxIntA = FxIntB = 0;
      break;
    case 1:
      FxIntA = 30;
      FxStep = 2;
      FxIntB = 0;
      break;
    case 2: {
      const int32_t gap =
          CurrentState.I32(GameState::Actor(kColumnActor) + GameState::kActorFineX) -
          CurrentState.I32(GameState::Actor(0) + GameState::kActorFineX);
      // The gap is signed, so the test also holds when actor 0 stands to the right of actor 6.
      if (gap < 32) {
        FxStep = 3;
        FxIntB = 0;
        FxCounterA = 0;
        PlayFxSound(149);
      }
      break;
    }
    case 3:
      // The half-width loses 1 every fourth call, so going from 30 to below 0 takes 124 calls.
      if (++FxCounterA > 3) {
        --FxIntA;
        FxCounterA = 0;
      }
      if (FxIntA < 0) {
        FxIntA = 0;
        FxVal[0] = 0;
        FxVal[2] = -5;
        FxStep = 4;
      }
      break;
    case 4:
      // The gap of 5 closes by 0.03 a call, so the ring lasts about 167 calls and reaches a radius
      // near 67.
      FxVal[0] += 0.4;
      FxVal[2] += 0.43;
      if (FxVal[2] >= FxVal[0]) FxStep = 10;
      break;
    case 10:
      EndFxStage();
      break;
    default:
      break;
  }
}

void DrawLightColumn(PixelView dst) {
  DrawColumnOnActor(dst, kColumnActor, 16);
}

// Draws from the running stage's FxStep, FxIntA and FxVal, so a caller's stage must number its
// steps as stage 23 does: full column in 1 and 2, narrowing in 3, ring alone in 4.
void DrawColumnOnActor(PixelView dst, uint32_t actor, int32_t side_top) {
  const int32_t x = ActorScreenX(actor), y = ActorScreenY(actor);
  const int32_t w = FxIntA;
  // The bottom stops at row 367 even when the actor stands lower; the foot still uses the real y.
  const auto column = [&](int32_t a, int32_t b) { RemapRect(dst, a, 16, b, std::min(y, 367), 14); };
  const auto foot = [&](int32_t rx, int32_t ry) { RemapHalfEllipse(dst, x, y, rx, ry, 14, 0); };
  const auto sides = [&] {
    DrawClippedLine(dst, x - w, side_top, x - w, y, kLight);
    DrawClippedLine(dst, x + w, side_top, x + w, y, kLight);
  };
  const auto halo = [&] { RemapRingFlat(dst, T(w * 1.3), T(w * 1.1), x, y - 40); };
  switch (FxStep) {
    case 1:
      column(x - w, x + w);
      foot(w + 1, T(w * 0.6666666666666666));
      sides();
      halo();
      break;
    case 2:
      // A new draw of luck each time leaves the column out about once in four, which makes it
      // flicker. The sizes 30, 31 and 20 are what step 1's formulas give for a half-width of 30.
      if (RuntimeRand() % 4 != 0) {
        column(x - 30, x + 30);
        foot(31, 20);
        halo();
        sides();
      }
      break;
    case 3:
      if (RuntimeRand() % 4 != 0) {
        column(x - w, x + w);
        foot(w + 1, T(w * 0.6666666666666666));
        sides();
      }
      // Outside the random test, so the halo shrinks steadily while the column flickers.
      halo();
      break;
    case 4:
      RemapRingFlat(dst, T(FxVal[0]), T(FxVal[2]), x, y - 40);
      break;
    default:
      break;
  }
}

void FxDrawStage6() {
  // RunFxStage23 ends the stage at step 10 as well, so it closes in whichever routine sees that
  // step first.
  if (FxStep == 10) {
    EndFxStage();
    return;
  }
  DrawLocked(DrawLightColumn);
}

// ---- Stage 25: glowing orb

void RunFxStage25() {
  switch (FxStep) {
    case 0:
      OverlayCallback = FxDrawStage7;
      FxStep = 1;
      FxIntA = FxIntB = FxCounterA = FxCounterB = 0;
      FxVal[1] = FxVal[4] = FxVal[0] = 0;
      FxVal[2] = -10;
      PlayFxSound(149);
      break;
    case 1:
      FxVal[1] += 2;
      FxVal[4] += 2;
      FxVal[0] += 0.6;
      FxVal[2] += 0.65;
      ++FxIntA;
      // Step 1 lasts 11 calls, which brings the orb's size to 22 and the ring's radii to 6.6 and
      // -2.85.
      if (++FxCounterB > 10) {
        FxCounterB = 0;
        FxStep = 2;
      }
      break;
    case 2:
      if (++FxCounterA > 3) {
        FxCounterA = 0;
        --FxIntA;
      }
      FxVal[1] -= 0.54;
      FxVal[4] -= 0.54;
      ++FxIntB;
      // The gap of 9.45 now closes by 0.1 a call, so the ring lasts about 95 more calls and sets
      // the length of the step.
      FxVal[0] += 0.6;
      FxVal[2] += 0.7;
      if (FxVal[2] >= FxVal[0]) FxStep = 10;
      break;
    case 10:
      EndFxStage();
      break;
    default:
      break;
  }
}

void DrawGlowingOrb(PixelView dst) {
  if (FxStep != 1 && FxStep != 2) return;
  // One size gives two shapes: at the peak of 22 the glow is 13 by 176, a tall streak, and the
  // solid orb over it is about 20 by 20.
  RemapEllipse(dst, 320, 145, T(FxVal[1] * 0.625), T(FxVal[4] * 8.0), 14);
  FillEllipse(dst, 320, 145, T(FxVal[1] * 0.9090909090909091), T(FxVal[4] * 0.9090909090909091),
              kLight);
  RemapRingFlat(dst, T(FxVal[0]), T(FxVal[2]), 320, 155);
}

void FxDrawStage7() {
  if (FxStep == 10) {
    EndFxStage();
    return;
  }
  DrawLocked(DrawGlowingOrb);
}

}  // namespace zr3
