/*
 * Three scenes share one pattern: a step function called repeatedly moves the scene on through
 * FxStep and keeps its positions and sizes in FxVal, FxObjA and FxObjB, while a draw routine turns
 * those values into pixels. The set-up of a scene fills the values and installs its draw routine
 * in OverlayCallback, so it has to run before anything is drawn. The scenes use the same slots for
 * different things; among the sparks FxObjB is x and FxObjA is y. The script is met through
 * kFxSignal and kFxAnswer.
 */
#include "effects/fx7/sparks_and_rings.h"

#include <array>

#include "effects/effect_state.h"
#include "effects/fx7/fx7_work.h"
#include "effects/raster/glow_discs.h"
#include "effects/raster/scene_primitives.h"
#include "effects/runtime_random.h"
#include "engine/blitters.h"
#include "engine/palette.h"
#include "field/view/overlay.h"
#include "platform/clock.h"
#include "state/game_state.h"

namespace zr3 {

namespace {

constexpr size_t kSparks = 20;
constexpr size_t kDrawFlagByte = 0;  // flag 0: bit 0 of EventFlags byte 0
// Step 6 of stage 111 writes the same three numbers into BasePalette, so the two places must
// change together.
constexpr Colour kBlue = Rgb(0, 73, 208);

int32_t T(double v) {
  return static_cast<int32_t>(v);
}

// Goes through int32_t because converting a double straight to a 16-bit type is undefined when the
// value does not fit. Both casts cut toward zero, so 404.8 gives 404.
int16_t P(double v) {
  return static_cast<int16_t>(static_cast<int32_t>(v));
}

// Per call: sparks 0-4 drift (+0.2, -1), 5-9 (+0.5, -2), 10-19 (+1, -3).
void SparkStep(size_t i, double& dx, double& dy) {
  if (i < 5) {
    dx = 0.2;
    dy = -1;
  } else if (i < 10) {
    dx = 0.5;
    dy = -2;
  } else {
    dx = 1;
    dy = -3;
  }
}

bool SparkGone(size_t i) {
  return FxObjB[i] > 607 || FxObjA[i] < 0;
}

// A spark that has left by the right or the top starts again on the bottom row, 367, with x from
// -200 to 439. The range reaches left of the view because the sparks drift right as they rise.
void MoveSparks() {
  for (size_t i = 0; i < kSparks; ++i) {
    double dx = 0, dy = 0;
    SparkStep(i, dx, dy);
    FxObjB[i] += dx;
    FxObjA[i] += dy;
    if (SparkGone(i)) {
      FxObjA[i] = 367;
      FxObjB[i] = RuntimeRand() % 640 - 200;
    }
  }
}

// From step 4 on the sparks stop coming back: one still inside moves on, one outside is parked.
void MoveSparksOut() {
  for (size_t i = 0; i < kSparks; ++i) {
    if (FxObjB[i] < 607 && FxObjA[i] > 0) {
      double dx = 0, dy = 0;
      SparkStep(i, dx, dy);
      FxObjB[i] += dx;
      FxObjA[i] += dy;
    } else {
      // The parking place fails the test above, so a parked spark stays there on later calls.
      FxObjB[i] = 607;
      FxObjA[i] = 0;
    }
  }
}

}  // namespace

// ---- Stage 111: rising sparks

void RunFxStage111() {
  FxLevel = (FxLevel + 1) % 255;
  switch (FxStep) {
    case 0:
      FxVal[0] = 128;
      FxVal[2] = 0;
      RuntimeSrand(platform::NowMs());
      for (size_t i = 0; i < kSparks; ++i) {
        // x starts between -32 and 607 and y between 367 and 686, at or below the bottom row, so
        // the sparks come into view one after another and not in a single line.
        FxObjB[i] = RuntimeRand() % 640 - 64 + 32;
        FxObjA[i] = RuntimeRand() % 320 + 367;
      }
      FxCounterA = 0;
      FxStep = 1;
      OverlayCallback = FxDrawStage17;
      break;
    case 1:
      MoveSparks();
      if (++FxCounterA > 100) FxStep = 2;
      break;
    case 2:
      MoveSparks();
      // One call in two takes 0.25 off the picture's half size, so going from 128 to 100 needs 112
      // decrements. Step 3 shrinks it the same way from 100 to 0 in 400.
      if (++FxCounterA % 2 == 0) {
        FxVal[0] -= 0.25;
        if (FxVal[0] <= 100) {
          FxVal[0] = 100;
          FxCounterA = 0;
          FxStep = 3;
        }
      }
      break;
    case 3:
      MoveSparks();
      if (++FxCounterA % 2 == 0) {
        FxVal[0] -= 0.25;
        if (FxVal[0] <= 0) {
          // The beams of step 4 take their half widths from FxVal[1] and FxVal[4], so both must be
          // 0 before the draw routine sees that step.
          FxVal[0] = FxVal[1] = FxVal[4] = 0;
          FxCounterA = 0;
          FxStep = 4;
        }
      }
      TintFx(48, 1, FxCounterA / 300.0, kBlue);
      break;
    case 4:
      MoveSparksOut();
      ++FxCounterA;
      // The first beam starts to widen on the 11th call and the second after the 70th, about 50
      // calls before the signal goes out. The first reaches 15 while the second is still growing.
      if (FxCounterA > 10 && FxVal[1] < 15) FxVal[1] += 0.2;
      if (FxCounterA > 70) {
        if (FxVal[4] < 10) {
          FxVal[4] += 0.2;
        } else {
          FxCounterA = 0;
          SetEffectByte(kFxSignal, 20);
          FxStep = 5;
        }
      }
      break;
    // Nothing moves here until the script answers; the draw routine goes on showing the beams and
    // the figure.
    case 5:
      if (EffectByte(kFxAnswer) == 100) FxStep = 6;
      break;
    case 6:
      BasePalette[48].red = 0;
      BasePalette[48].green = 73;
      BasePalette[48].blue = 208;
      MarkPaletteChanged();
      EndFxStage();
      break;
    default:
      break;
  }
}

void DrawRisingSparks(PixelView dst) {
  if (FxStep < 1 || FxStep > 5) return;
  const auto camera_x = CurrentState.I32(GameState::kCameraFineX);
  const auto camera_y = CurrentState.I32(GameState::kCameraFineY);
  if (FxStep >= 4) {
    // Each corner is truncated, not the widths: fractional widths move the left corners out.
    const double b = FxVal[1], e = FxVal[4];
    // The outline is closed by repeating the first corner as a fifth point.
    const auto beam = [&](std::array<FxPoint, 4> q) {
      const std::array<FxPoint, 5> p = {q[0], q[1], q[2], q[3], q[0]};
      FillPolygon(dst, p, 4, 13);
    };
    // The foot widens twice as fast as the top. With b at 15 the top runs from 405 to 435 and the
    // foot from 430 to 490.
    beam({FxPoint{P(420 - b), 0}, FxPoint{P(420 + b), 0}, FxPoint{P(460 + 2 * b), 367},
          FxPoint{P(460 - 2 * b), 367}});
    beam({FxPoint{P(150 - e), 40}, FxPoint{P(150 + e), 40}, FxPoint{P(130 + 2 * e), 367},
          FxPoint{P(130 - 2 * e), 367}});
    if (const auto cells = ActorCells(14)) {
      DrawSpriteTiles(ActorField32(14, GameState::kActorFineX) - camera_x + 32,
                      ActorField32(14, GameState::kActorFineY) - camera_y + 16, ActorBankValue(14),
                      cells->data(), 255, dst, -1);
    }
  }
  const auto sparks = [&](size_t first, size_t last) {
    for (size_t i = first; i <= last; ++i) {
      // The faster sparks are also the larger ones, and 10 to 19 are drawn after the picture while
      // 0 to 9 go behind it, which gives depth.
      const int32_t size = i < 10 ? 4 : i < 15 ? 8 : 16;
      DrawActorScaled(dst, static_cast<uint32_t>(32 + i), 32, T(FxObjB[i]), T(FxObjA[i]), 16, size,
                      size, 255);
    }
  };
  sparks(0, 9);
  const int32_t s = T(FxVal[0]);
  // Four quarters of size s meet at (320, 190), so the picture shrinks toward that point: s = 128
  // covers x 192 to 448, s = 100 covers 220 to 420.
  DrawActorScaled(dst, 7, 7, 320 - s, 190 - s, 128, s, s, 255);
  DrawActorScaled(dst, 8, 7, 320, 190 - s, 128, s, s, 255);
  DrawActorScaled(dst, 9, 7, 320 - s, 190, 128, s, s, 255);
  DrawActorScaled(dst, 10, 7, 320, 190, 128, s, s, 255);
  sparks(10, 19);
}

// The flag holds back the drawing alone; the steps of stage 111 go on counting while it is clear.
void FxDrawStage17() {
  if ((EffectByte(kDrawFlagByte) & 1) == 0) return;
  DrawLocked(DrawRisingSparks);
}

// ---- Stage 121: rising ring with light pillar

namespace {

constexpr uint32_t kRingActor = 15;

int32_t RingActorX() {
  return ActorField32(kRingActor, GameState::kActorFineX) -
         CurrentState.I32(GameState::kCameraFineX) + 48;
}

int32_t RingActorY() {
  return ActorField32(kRingActor, GameState::kActorFineY) -
         CurrentState.I32(GameState::kCameraFineY) + 32;
}

}  // namespace

// FxVal[2] takes the ring's height in the view once, here. Later the rising ring moves from that
// value, while its x and the lower rings are worked out from the actor and the camera at each
// draw.
void StartRisingRing() {
  FxVal[2] = RingActorY();
  FxVal[0] = 0;
  FxVal[1] = 0;
  OverlayCallback = FxDrawStage18;
  FxStep = 10;
  FxCounterA = 0;
  FxLevel = 0;
}

void RunFxStage121() {
  switch (FxStep) {
    case 0:
      StartRisingRing();
      break;
    case 10:
      // Twenty calls bring the radius to 10, and the next one moves on to step 30.
      if (FxVal[1] < 10) {
        FxVal[1] += 0.5;
      } else {
        FxStep = 30;
      }
      break;
    case 30:
      // The rim needs 150 calls to reach 300. Step 40 then changes nothing more, and the rings and
      // pillar stay on view.
      if (FxVal[0] < 300) {
        FxVal[0] += 2;
      } else {
        FxStep = 40;
      }
      // The last subtraction may pass the top edge, leaving the ring between -5 and 0.
      if (FxVal[2] > 0) FxVal[2] -= 6;
      break;
    default:
      break;
  }
}

void DrawRisingRing(PixelView dst) {
  const int32_t x = RingActorX(), y = RingActorY();
  const auto rings_and_pillar = [&] {
    // FxCounterA flips between 0 and 1 at each draw, which makes the flicker: with FxVal[1] at 10
    // the lower rings alternate between radius 9 and 10 and the pillar between 7 and 8. The step
    // function leaves the counter alone after set-up.
    const int32_t r = T(FxVal[1]) - (FxCounterA == 0 ? 1 : 0);
    DrawLightRings(dst, x, y, r, r, 1.0);
    DrawLightRings(dst, x, T(FxVal[2]), 10, 10, 1.0);
    DrawLightPillar(dst, x, T(FxVal[2]), y - 6, FxCounterA == 1 ? 8 : 7);
    FxCounterA ^= 1;
  };
  switch (FxStep) {
    case 10:
    case 20:
      DrawLightRings(dst, x, y, T(FxVal[1]), T(FxVal[1]), 1.0);
      break;
    case 30:
      DrawDitherRim(dst, x, y, T(FxVal[0]), 1.5, 17);
      rings_and_pillar();
      break;
    case 40:
      rings_and_pillar();
      break;
    default:
      break;
  }
}

void FxDrawStage18() {
  DrawLocked(DrawRisingRing);
}

// ---- Stage 131: corner sprites

void StartCornerSprites() {
  OverlayCallback = FxDrawStage19;
  FxStep = 10;
  FxVal[0] = -256;
  FxVal[2] = -256;
}

void RunFxStage131() {
  if (FxStep == 0) {
    StartCornerSprites();
  } else if (FxStep == 10) {
    FxVal[0] += 1;
    FxVal[2] -= 0.5;
    // Here the signal byte is read, not written: 35 in it ends the scene.
    if (EffectByte(kFxSignal) == 35) EndFxStage();
  }
}

void DrawCornerSprites(PixelView dst) {
  if (FxStep != 10) return;
  const int32_t x0 =
      ActorField32(11, GameState::kActorFineX) - CurrentState.I32(GameState::kCameraFineX) + 32;
  const int32_t y0 =
      ActorField32(11, GameState::kActorFineY) - CurrentState.I32(GameState::kCameraFineY) + 16;
  // The four places are measured from actor 11 alone, 384 apart, so they keep their square
  // wherever actors 12 to 14 stand.
  DrawActorScaled(dst, 11, 11, x0, y0, 1, 3, 3, 255);
  DrawActorScaled(dst, 12, 11, x0 + 384, y0, 1, 3, 3, 255);
  DrawActorScaled(dst, 13, 11, x0, y0 + 384, 1, 3, 3, 255);
  DrawActorScaled(dst, 14, 11, x0 + 384, y0 + 384, 1, 3, 3, 255);
}

void FxDrawStage19() {
  DrawLocked(DrawCornerSprites);
}

}  // namespace zr3
