/*
 * Runs four timed light scenes as state machines: a Run function advances FxStep and the shared
 * working values once per call, and an overlay routine draws from those values under the surface
 * lock. The two sides communicate only through that state, and one value can mean a radius in one
 * step and a screen row in the next. A change to a step therefore has to be matched in the draw
 * function's case for it. Some steps wait for a signal byte or an actor's position, others count
 * calls. Step 0 installs the overlay in three scenes, while the orbit scene does so only when its
 * red light begins.
 */
#include "effects/fx7/burst_and_band.h"

#include <algorithm>
#include <cmath>

#include "effects/effect_state.h"
#include "effects/fx7/fx7_work.h"
#include "effects/fx7/shafts_and_columns.h"
#include "effects/raster/glow_discs.h"
#include "effects/raster/scene_primitives.h"
#include "effects/runtime_random.h"
#include "engine/display.h"
#include "engine/palette.h"
#include "field/view/overlay.h"
#include "state/game_state.h"

namespace zr3 {

double OrbitAngle = 0;
std::array<uint8_t, 3> SavedEntry{};

namespace {

constexpr double kDegree = 0.0174532925194444;
constexpr Colour kWhite = Rgb(255, 255, 255);
constexpr Colour kRed = Rgb(255, 0, 0);
constexpr Colour kDeepRed = Rgb(254, 0, 0);
constexpr Colour kPink = Rgb(255, 205, 205);

// Truncates toward zero, so -0.9 and 0.9 both give 0. The value must fit 32 bits.
int32_t T(double v) {
  return static_cast<int32_t>(v);
}

int16_t P(int32_t v) {
  return static_cast<int16_t>(v);
}

void Signal(uint8_t value) {
  SetEffectByte(kFxSignal, value);
}

// A triangle from (px, py) to two far points, remapped through BlendTable row 13.
void Beam(PixelView dst, int32_t px, int32_t py, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  // The last point repeats the first, which closes the outline of the three corners.
  const std::array<FxPoint, 4> p = {FxPoint{P(px), P(py)}, FxPoint{P(x1), P(y1)},
                                    FxPoint{P(x2), P(y2)}, FxPoint{P(px), P(py)}};
  FillPolygon(dst, p, 3, 13);
}

// There is a single save slot, so an entry has to be restored before another one is saved. Stage
// 41 uses it for entry 17 and then for entry 87.
void SaveBaseEntry(size_t i) {
  const platform::PaletteEntry& e = BasePalette[i];
  SavedEntry = {e.red, e.green, e.blue};
}

void SetBaseEntry(size_t i, uint8_t r, uint8_t g, uint8_t b) {
  BasePalette[i].red = r;
  BasePalette[i].green = g;
  BasePalette[i].blue = b;
}

void RestoreBaseEntry(size_t i) {
  SetBaseEntry(i, SavedEntry[0], SavedEntry[1], SavedEntry[2]);
}

}  // namespace

// ---- Stage 31: light burst with rings

void RunFxStage31() {
  switch (FxStep) {
    case 0:
      OverlayCallback = FxDrawStage8;
      FxStep = 1;
      FxIntA = -10;
      FxIntB = 0;
      FxVal[2] = -4.0;
      FxVal[1] = -5.0;
      FxCounterA = 250;
      FxLevel = 310;
      FxCounterB = 350;
      break;
    case 1:
      FxVal[2] = std::min(FxVal[2] + 0.05, 4.0);
      --FxCounterA;
      --FxLevel;
      ++FxCounterB;
      FxVal[1] = std::min(FxVal[1] + 0.1, 5.0);
      FxVal[0] = std::min(FxVal[0] + 2.0, 60.0);
      // From -10 in steps of 2, this passes 60 on the 36th call with the value 62; step 2 then
      // counts it down to 0 in 62 calls.
      FxIntA += 2;
      if (FxIntA > 60) {
        Signal(90);
        FxStep = 2;
      }
      break;
    case 2:
      FxVal[2] = std::min(FxVal[2] + 0.2, 4.0);
      ++FxCounterA;
      FxVal[1] = std::min(FxVal[1] + 0.2, 5.0);
      if (--FxIntA == 0) {
        Signal(96);
        FxStep = 3;
      }
      break;
    case 3:
      // The signal is tested on every call, so the ellipse shrinks only while the byte stays 192.
      // From a radius of 60, 0.2 per call makes this about 300 calls.
      if (EffectByte(kFxSignal) == 192) {
        FxVal[0] -= 0.2;
        if (FxVal[0] <= 0) FxStep = 4;
      }
      break;
    case 4:
      EndFxStage();
      break;
    default:
      break;
  }
}

void DrawLightBurst(PixelView dst) {
  constexpr int32_t cx = 305, cy = 175;
  const auto rings_and_beams = [&] {
    DrawLightRings(dst, cx, cy, FxIntA, FxIntA, 1.2);
    // The square makes each beam open and close by itself: at -4 and 4 the offset is 0, at 0 it is
    // -16, which is a beam 32 pixels wide at its far end. h2 does the same between -5 and 5 with a
    // greatest width of 50.
    const int32_t h1 = T(FxVal[2] * FxVal[2] - 16);
    const int32_t h2 = T(FxVal[1] * FxVal[1] - 25);
    Beam(dst, cx, cy, FxCounterA - h1, 400, FxCounterA + h1, 400);
    Beam(dst, cx, cy, FxCounterB - h2, 0, FxCounterB + h2, 0);
    Beam(dst, cx, cy, FxLevel - h2, 0, FxLevel + h2, 0);
  };
  switch (FxStep) {
    case 1:
      rings_and_beams();
      break;
    case 2:
      // The ellipse is left out on about one drawn frame in three, which makes it flicker.
      if (RuntimeRand() % 3 != 0)
        RemapEllipse(dst, cx, cy, T(FxVal[0]), T(FxVal[0] * 0.9090909090909091), 13);
      rings_and_beams();
      break;
    case 3:
      if (RuntimeRand() % 3 != 0)
        RemapEllipse(dst, cx, cy, T(FxVal[0]), T(FxVal[0] * 0.8333333333333334), 13);
      break;
    default:
      break;
  }
}

void FxDrawStage8() {
  DrawLocked(DrawLightBurst);
}

// ---- Stage 41: orbit, white wash and red light

namespace {

constexpr uint32_t kOrbitActor = 14;

// Actor 14 on a circle of 104 pixels around the map point 79, 56 cells from the block origin.
void PlaceOnOrbit() {
  const double theta = OrbitAngle * kDegree;
  const size_t a = GameState::Actor(kOrbitActor);
  const int32_t ox = CurrentState.I32(GameState::kOriginX);
  const int32_t oy = CurrentState.I32(GameState::kOriginY);
  // A cell is 16 fine units. At angle 0 the actor is 104 units below the centre; at -90 the sine
  // is -1, which puts it 104 units to the right.
  CurrentState.SetI32(a + GameState::kActorFineX, (ox + 79) * 16 - T(104 * std::sin(theta)));
  CurrentState.SetI32(a + GameState::kActorFineY, (oy + 56) * 16 - T(-104 * std::cos(theta)));
}

}  // namespace

void RunFxStage41() {
  switch (FxStep) {
    case 0:
      OrbitAngle = -static_cast<double>(ActorField32(kOrbitActor, GameState::kActorWander));
      PlaceOnOrbit();
      FxStep = 10;
      break;
    case 10:
      // Each call's step is 0.001 degrees longer than the last, so the orbit speeds up. From angle
      // 0 and counter 0 the full turn takes 850 calls.
      OrbitAngle -= FxCounterA++ * 0.001;
      PlaceOnOrbit();
      if (OrbitAngle <= -360) {
        OrbitAngle = 0;
        FxLevel = 0;
        Signal(125);
        FxStep = 20;
      }
      break;
    case 20:
      TintFx(16, 192, FxLevel / 64.0, kWhite);
      if (++FxLevel > 63) {
        Signal(140);
        FxStep = 24;
        FxLevel = 0;
      }
      break;
    case 24:
      // With the level starting at 0, this holds the white screen for 102 calls before the palette
      // changes.
      if (FxLevel++ > 100) {
        FxStep = 25;
        FxLevel = 64;
        SaveBaseEntry(17);
        SetBaseEntry(17, 255, 255, 255);
        MarkPaletteChanged();
      }
      break;
    case 25:
      FillGameView(1);
      TintFx(16, 192, FxLevel / 64.0, kWhite);
      // Entry 17 also lies in the range 16 to 207 tinted just above, so its own tint has to come
      // second.
      TintFx(17, 1, FxCounterB / 64.0, Rgb(64, 0, 0));
      ++FxCounterB;
      if (--FxLevel < 1) {
        FxLevel = 0;
        FxStep = 30;
      }
      break;
    case 30:
      FillGameView(1);
      OverlayCallback = FxDrawStage9;
      FxCounterB = 0;
      FxLevel = 0;
      FxStep = 40;
      FxVal[0] = 0;
      // Entry 56 is the colour DrawRedLight gives the ring around the disc, so it has to be red
      // before step 40 draws.
      WorkPalette[56].red = 255;
      WorkPalette[56].green = 0;
      WorkPalette[56].blue = 0;
      SetBaseEntry(17, 64, 0, 0);
      MarkPaletteChanged();
      break;
    case 40:
      FxVal[0] = std::min(FxVal[0] + 0.25, 120.0);
      TintFx(63, 1, FxLevel * 0.0014285714285714286, kRed);
      TintFx(17, 1, FxCounterB * 0.01, kRed);
      ++FxLevel;
      ++FxCounterB;
      // Both conditions must hold. The radius reaches 120 after 480 calls at 0.25 each, but the
      // level needs 700, so the disc stands at full size for the remaining calls while entry 63 is
      // still being tinted.
      if (FxLevel > 699 && T(FxVal[0]) == 120) {
        RestoreBaseEntry(17);
        FxLevel = 700;
        FxStep = 50;
        // From here the value is no longer a radius but the row where the vertical line ends. In
        // step 60 it climbs from 231 to 168, which takes 126 calls.
        FxVal[0] = 231.0;
        Signal(150);
      }
      break;
    case 50:
      FxStep = 60;
      break;
    case 60:
      FxVal[0] -= 0.5;
      if (FxVal[0] <= 168) {
        // The value changes meaning again: in step 70 it is the distance by which the line's two
        // halves move apart.
        FxVal[0] = 0;
        FxCounterB = 0;
        FxStep = 70;
      }
      break;
    case 70:
      FxVal[0] += 0.1;
      if (FxVal[0] >= 7) {
        FxVal[0] = 7;
        // The lines disappear after about 70 calls, while the tint of entry 87 goes on until the
        // counter reaches 100.
        OverlayCallback = nullptr;
      }
      TintFx(87, 1, FxCounterB * 0.01, kDeepRed);
      if (++FxCounterB > 99) {
        FxStep = 90;
        OverlayCallback = nullptr;
        FxCounterB = 0;
        SaveBaseEntry(87);
        SetBaseEntry(87, 255, 0, 0);
      }
      break;
    case 90:
      TintFx(87, 1, FxCounterB * 0.01, kPink);
      if (FxCounterB++ > 124) {
        FxCounterB = 100;
        FxStep = 100;
      }
      break;
    case 100:
      TintFx(87, 1, FxCounterB * 0.01, kPink);
      // The old value is tested, so the tint also runs once at 0. The counter is then -1, hence
      // the reset before the next step counts up.
      if (FxCounterB-- < 1) {
        FxCounterB = 0;
        FxStep = 150;
      }
      break;
    case 150:
      if (FxCounterB++ > 100) {
        RestoreBaseEntry(87);
        MarkPaletteChanged();
        FxStep = 200;
        FxCounterB = 64;
        Signal(165);
      }
      break;
    case 200:
      TintFx(63, 1, FxCounterB / 64.0, kDeepRed);
      TintFx(87, 1, FxCounterB / 64.0, kDeepRed);
      if (--FxCounterB < 1) {
        FxCounterB = 0;
        // The overlay was already removed in step 70, so clearing the stage byte is enough to end
        // the scene.
        SetEffectByte(kFxStage, 0);
      }
      break;
    default:
      break;
  }
}

void DrawRedLight(PixelView dst) {
  const int32_t r = T(FxVal[0]);
  switch (FxStep) {
    case 40:
      FillEllipse(dst, 320, 144, r, r, 63);
      FillRing(dst, r, T(FxVal[0] - 2), 320, 144, 56);
      break;
    case 60:
      DrawClippedLine(dst, 320, 231, 320, r, 63);
      break;
    case 70: {
      // Subtracting 1 before truncating keeps the pair adjacent at the start. At 5.5 the left line
      // stands at 320 - 5 = 315 and the right one at 320 + 4 = 324.
      const int32_t right = T(FxVal[0] - 1) + 320;
      DrawClippedLine(dst, 320 - r, 231, 320 - r, 168, 63);
      DrawClippedLine(dst, right, 231, right, 168, 63);
      break;
    }
    default:
      break;
  }
}

void FxDrawStage9() {
  DrawLocked(DrawRedLight);
}

// ---- Stages 50 and 51: light band

void StartLightBand() {
  OverlayCallback = FxDrawStage10;
  FxStep = 1;
  FxVal[0] = 0;
  PlayFxSound(152);
}

void RunLightBand() {
  switch (FxStep) {
    case 0:
      StartLightBand();
      break;
    case 1:
      FxVal[0] += 0.5;
      // The 33rd step would give 16.5; the value is cut back to 16 so that the band holds a whole
      // width.
      if (FxVal[0] > 16) {
        FxVal[0] = 16;
        FxCounterA = 0;
        FxStep = 2;
      }
      break;
    case 2:
      if (FxCounterA++ > 300) FxStep = 3;
      break;
    case 3:
      FxVal[0] -= 0.1;
      if (FxVal[0] < 0) {
        FxVal[0] = 0;
        FxStep = 4;
      }
      break;
    case 4:
      EndFxStage();
      break;
    default:
      break;
  }
}

void DrawLightBand(PixelView dst) {
  if (FxStep < 1 || FxStep > 3) return;
  // While the band is held, about one frame in four draws nothing. The random number is taken only
  // in this step.
  if (FxStep == 2 && RuntimeRand() % 4 == 0) return;
  const int32_t w = T(FxVal[0]);
  RemapRect(dst, 320 - w, 16, 320 + w, 190, 13);
  // The foot is one pixel wider on each side than the band: at 16 its radii are 17 and 14.
  RemapHalfEllipse(dst, 320, 190, T(FxVal[0] + 1), T(FxVal[0] * 0.9090909090909091), 13, 0);
}

void FxDrawStage10() {
  DrawLocked(DrawLightBand);
}

// ---- Stage 61: light column on actor 16

namespace {

constexpr uint32_t kColumnActor = 16;

}  // namespace

void RunFxStage61() {
  switch (FxStep) {
    case 0:
      OverlayCallback = FxDrawStage11;
      FxStep = 1;
      FxIntA = FxIntB = 0;
      break;
    case 1:
      if (++FxIntA > 30) {
        FxIntB = 0;
        FxStep = 2;
      }
      break;
    case 2:
      ++FxIntB;
      // The difference is signed, so the step also advances when actor 0 is level with or above
      // the column's actor.
      if (ActorField32(0, GameState::kActorFineY) -
              ActorField32(kColumnActor, GameState::kActorFineY) <
          32) {
        FxStep = 3;
        FxIntB = 0;
        FxCounterA = 0;
        PlayFxSound(149);
      }
      break;
    case 3:
      // The size drops by 1 on every fourth call. Starting from 31, it takes 128 calls to fall
      // below 0.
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
      // The second value starts 5 behind and gains 0.03 per call, so it catches up after 167
      // calls, when the first is about 66.8.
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

void FxDrawStage11() {
  // The overlay can also end the stage if it runs after step 10 is reached but before RunFxStage61
  // does. Ending it twice changes nothing further.
  if (FxStep == 10) {
    EndFxStage();
    return;
  }
  DrawLocked([](PixelView dst) { DrawColumnOnActor(dst, kColumnActor, 15); });
}

}  // namespace zr3
