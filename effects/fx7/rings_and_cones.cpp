/*
 * Steps and draws four overlays: light rings, shadow cones, a growing sprite and a light column.
 * Each has a step routine that installs its overlay routine at step 0 and then moves FxStep and
 * the shared FxVal and counters, which the drawing only reads. The same FxVal entries mean radii,
 * widths or sizes depending on the stage, so each stage sets the ones it draws from before using
 * them. The rings, cones and sprite end through EndFxStage, while the column stays at its last
 * step.
 */
#include "effects/fx7/rings_and_cones.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "effects/effect_state.h"
#include "effects/fx7/fx7_work.h"
#include "effects/raster/scene_primitives.h"
#include "field/view/overlay.h"
#include "state/game_state.h"

namespace zr3 {

namespace {

constexpr double kDegree = 0.0174532925194444;

int32_t T(double v) {
  return static_cast<int32_t>(v);
}

// Going through int32 first keeps a value too large for 16 bits from being converted straight from
// double, which C++ leaves undefined.
int16_t P(double v) {
  return static_cast<int16_t>(static_cast<int32_t>(v));
}

// Stage 71's ring slots: a state (0 idle, 1 spreading, 3 finished) and a band between two radii.
struct RingSlot {
  int32_t& state;
  double& outer;
  double& inner;
};

// The slots hold references, so changing a slot changes the globals, and a new array on each call
// still finds the old state. The FxVal pairs are irregular: 0 and 2, 1 and 4, 3 and 5.
std::array<RingSlot, 3> RingSlots() {
  return {RingSlot{FxCounterA, FxVal[0], FxVal[2]}, RingSlot{FxLevel, FxVal[1], FxVal[4]},
          RingSlot{FxCounterB, FxVal[3], FxVal[5]}};
}

constexpr int kIdle = 0, kSpreading = 1, kFinished = 3;

}  // namespace

// ---- Stage 71: ring emitters

void RunFxStage71() {
  if (FxStep == 0) {
    // Slots 1 and 2 get radii 0 and -5, slot 3 gets 0 and 0. Slot 1 waits for slot 3, whose gap of
    // 0 lets it go first; the other two see a gap of 5 and wait.
    FxVal = {0, 0, -5, 0, -5, 0};
    FxStep = 1;
    FxCounterA = FxLevel = FxCounterB = FxIntA = 0;
    OverlayCallback = FxDrawStage12;
  } else if (FxStep == 1) {
    std::array<RingSlot, 3> slots = RingSlots();
    for (size_t i = 0; i < slots.size(); ++i) {
      RingSlot& s = slots[i];
      const RingSlot& before = slots[(i + 2) % 3];  // slot 1 waits for slot 3, and so on
      if (s.state == kIdle) {
        if (before.outer - before.inner <= 3) {
          // FxIntA counts rings started by all three slots together, so byte 24 limits the total
          // and not the rings of one slot.
          if (FxIntA < EffectByte(kFxRingCount)) {
            ++FxIntA;
            s.outer = 0;
            s.inner = -5;
            s.state = kSpreading;
          } else {
            s.state = kFinished;
          }
        }
      } else if (s.state == kSpreading) {
        // The inner edge gains 0.02 a call on the outer. From a gap of 5, the next slot may start
        // after about 100 calls, and the ring vanishes after about 250 with a radius near 100.
        s.outer += 0.4;
        s.inner += 0.42;
        if (s.outer <= s.inner) s.state = kIdle;
      }
    }
    if (std::all_of(slots.begin(), slots.end(),
                    [](const RingSlot& s) { return s.state == kFinished; })) {
      FxStep = 2;
    }
  } else if (FxStep == 2) {
    EndFxStage();
  }
}

void DrawRingEmitters(PixelView dst) {
  if (FxStep != 1) return;
  const int32_t x6 = ActorField32(6, GameState::kActorFineX);
  const int32_t y6 = ActorField32(6, GameState::kActorFineY);
  const int32_t x7 = ActorField32(7, GameState::kActorFineX);
  const int32_t y7 = ActorField32(7, GameState::kActorFineY);
  for (const RingSlot& s : RingSlots()) {
    // One set of radii serves both actors, so their rings spread in step.
    RemapRingFlat(dst, T(s.outer), T(s.inner), x6, y6);
    RemapRingFlat(dst, T(s.outer), T(s.inner), x7, y7);
  }
}

void FxDrawStage12() {
  DrawLocked(DrawRingEmitters);
}

// ---- Stage 76: shadow cones

void RunFxStage76() {
  double& a = FxVal[0];      // cone 1's width
  double& b = FxVal[2];      // cone 2's width
  double& sway1 = FxVal[1];  // cone 1's shift
  double& sway2 = FxVal[4];  // cone 2's shift
  switch (FxStep) {
    case 0:
      FxStep = 1;
      a = b = sway1 = sway2 = 0;
      OverlayCallback = FxDrawStage13;
      break;
    case 1:
      sway1 += 0.4;
      if (a < 5) {
        a += 0.1;
      } else {
        FxStep = 2;
      }
      break;
    case 2:
      sway1 += 0.4;
      sway2 -= 0.2;
      // Cleared on every call of this step so that the hold in step 3 starts from 0. That hold
      // takes 12 calls: 11 to count up and one to move on.
      FxCounterA = 0;
      if (b >= 6) {
        FxStep = 3;
      } else {
        b += 0.1;
      }
      break;
    case 3:
      sway1 += 0.6;
      sway2 -= 0.4;
      if (FxCounterA < 11) {
        ++FxCounterA;
      } else {
        FxStep = 4;
      }
      break;
    case 4:
      sway1 += 0.6;
      sway2 -= 0.4;
      if (a <= 0) {
        a = 0;
        FxStep = 5;
      } else {
        a -= 0.1;
      }
      break;
    case 5:
      // Cone 1 has width 0 by now, so only cone 2 goes on drifting while it narrows.
      sway2 -= 0.4;
      if (b <= 0) {
        b = 0;
        FxStep = 6;
      } else {
        b -= 0.1;
      }
      break;
    case 6:
      EndFxStage();
      break;
    default:
      break;
  }
}

void DrawShadowCones(PixelView dst) {
  const double a = FxVal[0], b = FxVal[2], sway1 = FxVal[1], sway2 = FxVal[4];
  const auto cone = [&](std::array<FxPoint, 4> q) {
    // The outline is closed by repeating the first corner, so four sides need five points.
    const std::array<FxPoint, 5> p = {q[0], q[1], q[2], q[3], q[0]};
    FillPolygon(dst, p, 4, 12);
  };
  if (FxStep >= 2 && FxStep <= 5) {
    cone({FxPoint{P(250 - 3 * b + sway2), 0}, FxPoint{P(250 + 3 * b + sway2), 0},
          FxPoint{P(310 + b + sway2 * 0.25), 230}, FxPoint{P(310 - b + sway2 * 0.25), 230}});
  }
  if (FxStep >= 1 && FxStep <= 5) {
    // The top is three times as wide as the foot: at a = 5 they span 30 and 10 pixels. The foot
    // takes only a quarter of the shift, so the cone leans; a shift of 40 moves the top by 40 and
    // the foot by 10.
    cone({FxPoint{P(380 - 3 * a + sway1), 0}, FxPoint{P(380 + 3 * a + sway1), 0},
          FxPoint{P(340 + a + sway1 * 0.25), 240}, FxPoint{P(340 - a + sway1 * 0.25), 240}});
  }
}

void FxDrawStage13() {
  DrawLocked(DrawShadowCones);
}

// ---- Stage 81: growing four-part sprite

void RunFxStage81() {
  switch (FxStep) {
    case 0:
      OverlayCallback = FxDrawStage14;
      FxVal[0] = 1.0;
      FxVal[2] = 4.0;
      FxStep = 10;
      break;
    case 10:
      FxVal[2] += 0.1;
      FxCounterA = FxCounterA + 4 > 359 ? 0 : FxCounterA + 4;
      if (FxVal[0] < 128) {
        // Growth per call swings between about -0.02 and 0.32, so the picture briefly shrinks in
        // each cycle. A cycle is 90 calls and adds about 13.5.
        FxVal[0] += std::sin(FxCounterA * kDegree) * 0.16666666666666666 + 0.15;
      } else {
        FxStep = 20;
        // Leaving step 10 stops the scaled drawing, so the real actors are shown in the same call
        // to leave no gap.
        for (uint32_t actor = 6; actor <= 9; ++actor) SetActorHiddenBit(actor, false);
      }
      break;
    case 20:
      EndFxStage();
      break;
    default:
      break;
  }
}

void DrawGrowingSprite(PixelView dst) {
  if (FxStep != 10) return;
  const int32_t s = T(FxVal[0]);
  // The size s is taken off here and added back for the lower pair. The four parts therefore meet
  // at a fixed point, x = 320, and grow outward from it; at 128 the whole is 256 across.
  const int32_t y0 = ActorField32(10, GameState::kActorFineY) -
                     ActorField32(10, GameState::kActorFineZ) -
                     CurrentState.I32(GameState::kCameraFineY) - s + 32;
  DrawActorScaled(dst, 6, 6, 320 - s, y0, 128, s, s, 255);
  DrawActorScaled(dst, 7, 6, 320, y0, 128, s, s, 255);
  DrawActorScaled(dst, 8, 6, 320 - s, y0 + s, 128, s, s, 255);
  DrawActorScaled(dst, 9, 6, 320, y0 + s, 128, s, s, 255);
}

void FxDrawStage14() {
  DrawLocked(DrawGrowingSprite);
}

// ---- Stage 91: rising light column

void RunRisingColumn() {
  if (FxStep == 0) {
    OverlayCallback = FxDrawStage15;
    FxStep = 1;
    FxCounterA = 182;
  } else if (FxStep == 1) {
    FxCounterA -= 4;
    // From 182 this takes 42 calls, ending at 14. Step 2 is never left here, so the full column
    // stays until another stage is chosen.
    if (FxCounterA <= 16) {
      SetEffectByte(kFxSignal, 110);
      FxStep = 2;
    }
  }
}

void DrawRisingColumn(PixelView dst) {
  const int32_t h = ActorField32(10, GameState::kActorFineZ);
  if (FxStep == 1) {
    const int32_t t = FxCounterA - h;
    // Actor 10's height moves the top of the column in this step, while the foot stays at row 185.
    // In step 2 the top is fixed at row 16 and the height moves the foot instead.
    RemapRect(dst, 292, std::max(t, 16), 348, 185, 14);
    RemapHalfEllipse(dst, 321, 185, 29, 29, 14, 0);
    RemapHalfEllipse(dst, 321, t - 1, 29, 50, 14, 1);
  } else if (FxStep == 2) {
    RemapRect(dst, 292, 16, 348, std::min(185 - h, 367), 14);
    RemapHalfEllipse(dst, 321, 185 - h, 29, 29, 14, 0);
  }
}

void FxDrawStage15() {
  DrawLocked(DrawRisingColumn);
}

}  // namespace zr3
