/*
 * Plays a long scripted scene around actor 7: beams and a halo, a heartbeat that quickens,
 * darkness, coloured beams, and a picture that unfolds from a mesh. RunFxStage101 advances FxStep
 * once per call and exchanges signal values with the script, while FxDrawStage16 draws what the
 * current step left in the shared values. Those values are reused heavily: FxVal[4] is in turn a
 * halo speed, a drawing mode and a picture height, so each hand-over between steps must set them
 * again. FxCounterA is the common phase of the swaying movements. The draw side also writes state,
 * namely FxScroll and the fan's base row in FxVal[2].
 */
#include "effects/fx7/great_pulse.h"

#include <algorithm>
#include <cstdio>
#include <span>

#include "effects/effect_state.h"
#include "effects/fx7/fx7_work.h"
#include "effects/raster/fx_tables.h"
#include "effects/raster/glow_discs.h"
#include "effects/raster/scene_primitives.h"
#include "effects/raster/textured_triangles.h"
#include "engine/archive.h"
#include "engine/blitters.h"
#include "engine/hooks.h"
#include "engine/palette.h"
#include "engine/work_areas.h"
#include "field/view/overlay.h"
#include "sound/sound_effects.h"
#include "state/game_state.h"

namespace zr3 {

int32_t FxScroll = 0;
std::array<uint8_t, 64 * 64> FxTexture{};

namespace {

constexpr uint32_t kPulseActor = 7;
constexpr size_t kSuspendByte = 10;  // flag 80: bit 0 of EventFlags byte 10
constexpr Colour kMist = Rgb(245, 245, 245);
constexpr Colour kNearBlack = Rgb(1, 1, 1);
constexpr int kHeartbeat = 177, kBoom = 198, kFanSound = 176;
constexpr size_t kFanTexels = 512 * 512;
constexpr size_t kFanHeader = 8;

// Stays false when the picture cannot be read, and DrawFxFan then draws nothing while the steps
// and signals go on.
bool FanPictureLoaded = false;

int32_t T(double v) {
  return static_cast<int32_t>(v);
}

int16_t P(int32_t v) {
  return static_cast<int16_t>(v);
}

void Signal(uint8_t value) {
  SetEffectByte(kFxSignal, value);
}

void SetOverlayOnly(bool on) {
  const uint32_t flags = CurrentState.U32(GameState::kSystemFlags);
  CurrentState.SetU32(GameState::kSystemFlags,
                      on ? flags | SystemFlag::kOverlayOnly : flags & ~SystemFlag::kOverlayOnly);
}

// Every FxVal[5] + 1 calls a heartbeat, each one 6 calls sooner than the last, down to 12.
void Pulse() {
  // FxTimer is the interval and FxVal[5] the calls left, so both must be set before the first
  // beat. From 140 the first sound comes on call 141, and the next interval is 134.
  if (FxVal[5] <= 0) {
    PlayFxSound(kHeartbeat);
    FxTimer = std::max(FxTimer - 6, 12);
    FxVal[5] = FxTimer;
  } else {
    FxVal[5] -= 1;
  }
}

// Actor 7's picture size swells and shrinks with the phase.
void Breath() {
  // The phase must be a valid table index; the mask at the start of RunFxStage101 keeps it within
  // 0 to 255. A table entry of 128 adds 2 + 4, so a base of 128 gives a size of 134.
  FxIntA = T(FxVal[3]) + ((SinTable[static_cast<size_t>(FxCounterA)] * 4) >> 8) + 4;
}

int32_t Wave(const FxTable& table, int32_t amplitude) {
  return (table[static_cast<size_t>(FxCounterA)] * amplitude) >> 8;
}

// The beams' widths follow the phase; the halo closes in and restarts from 240.
void BeamsAndHalo() {
  Pulse();
  FxVal[0] = Wave(SinTable, 20) + 20;
  FxVal[2] = Wave(CosTable, 20) + 20;
  // Each restart makes the halo close faster, up to 8 per call. At speed 1 it needs 240 calls to
  // close in, at 8 only 30.
  if (FxVal[1] <= 0) {
    if (FxVal[4] < 8) FxVal[4] += 1;
    FxVal[1] = 240;
  } else {
    FxVal[1] -= FxVal[4];
  }
}

// x grows by d while it is below the target.
void Toward(double& x, double target, double d) {
  // The result is not cut to the target and may pass it by less than d: steps of 1.2 from 0 toward
  // 256 end at 256.8.
  if (x < target) x += d;
}

double& A(size_t i) {
  return FxObjA[i];
}
double& B(size_t i) {
  return FxObjB[i];
}

void FanCommonEnd() {
  Toward(B(6), 256, 3);
  Toward(A(6), 352, 4.2);
  // Puts the middle of the lower edge halfway between its two corners, so the edge stays straight
  // while the corners drop at different speeds.
  A(5) = (A(6) - A(4)) * 0.5 + A(4);
  // The assignments run from right to left, so B(8) is the source. OpenFan must therefore have
  // copied the grown B(2) into it beforehand.
  B(2) = B(3) = B(7) = B(8);
}

void GrowActorPicture(double size, double height) {
  // The same limit of 400 ends the drawing of this picture in DrawGreatPulse, so it disappears
  // when it stops growing.
  if (FxVal[3] < 400) {
    FxVal[3] += size;
    FxVal[4] += height;
  }
}

// Sub-steps 20 and 30: the rim opens toward its full size.
void OpenFan() {
  Toward(A(1), 160, 1);
  Toward(B(2), 256, 0.8);
  Toward(A(2), 160, 0.5);
  Toward(B(4), 256, 1.2);
  A(8) = A(2);
  B(8) = B(2);
  Toward(A(4), 352, 1.68);
}

// FxLevel is the sub-step here. Sub-step 10 opens the upper corners in 71 calls, 20 pushes the
// centre down by 60, 30 brings it back while the rim finishes, and 40 lets the open picture sway.
void UnfoldFan() {
  switch (FxLevel) {
    case 10:
      GrowActorPicture(1.5, 0.2);
      if (FxCounterB < 70) {
        ++FxCounterB;
      } else {
        FxLevel = 20;
        FxCounterB = 0;
      }
      Toward(A(1), 160, 0.8);
      Toward(B(2), 256, 0.8);
      Toward(A(2), 160, 0.5);
      B(3) = B(7) = B(8) = B(2);
      A(8) = A(2);
      break;
    case 20:
      GrowActorPicture(1, 0.1);
      Toward(A(0), 60, 1);
      if (A(0) >= 60) FxLevel = 30;
      OpenFan();
      FanCommonEnd();
      break;
    case 30:
      GrowActorPicture(1, 0.1);
      // FxTimer is the tint's numerator in step 90, so the tint factor falls from 128 / 128 to 0
      // during this sub-step only.
      if (FxTimer > 0) --FxTimer;
      if (FxCounterB < 200) {
        ++FxCounterB;
      } else {
        FxLevel = 40;
        FxCounterB = 0;
        // Restarting the phase makes sub-step 40 begin its sway near the start of the sine table.
        FxCounterA = 0;
        Signal(60);
      }
      // At 0.3 per call the centre needs 197 calls to come back from 60, just inside the 201 calls
      // of this sub-step.
      if (A(0) > 1) A(0) -= 0.3;
      OpenFan();
      FanCommonEnd();
      break;
    case 40: {
      if (++FxCounterB > 200) {
        Signal(70);
        FxStep = 100;
        FxLevel = 0;
        FxCounterB = 0;
        FxTimer = 1;
      }
      // The sway is set around the full sizes 256, 160 and 352, which also removes any overshoot
      // left by Toward. Step 100 uses the same formula, so the change of step causes no jump.
      const int32_t w = Wave(SinTable, 8);
      B(4) = w + 256;
      A(2) = w + 160;
      A(8) = A(2);
      A(4) = w + 352;
      A(6) = A(4);
      B(6) = B(4);
      B(8) = B(4);
      A(5) = (A(6) - A(4)) * 0.5 + A(4);
      B(2) = B(3) = B(7) = B(8);
      break;
    }
    default:
      break;
  }
}

void StartFan() {
  LoadFxSound(kFanSound);
  FanPictureLoaded = LoadEntryWithPalette(WorkAreaBytes(WorkArea::BuffWork), kFanPictureEntry);
  // A failed load is only reported. The scene must still run to its end, because it sends the
  // script its signals.
  if (!FanPictureLoaded) {
    std::fprintf(stderr, "zr3: effect routine 7: entry 0x%04X cannot be read\n",
                 static_cast<unsigned>(kFanPictureEntry));
  }
  TintPaletteRange(17, 30, 0, kMist);
  FxObjA.fill(0);
  FxObjB.fill(0);
  FxStep = 90;
  FxLevel = 10;
  FxTimer = 128;
  // Until now FxVal[4] held the drawing mode. It becomes the height of actor 7's picture and
  // starts equal to the width in FxVal[3].
  FxVal[4] = FxVal[3];
  FxVolume = 200;
  Hooks.play_se(kFanSound, 0, 0, 255);
}

}  // namespace

void RunFxStage101() {
  // The phase advances before the switch, in every step, and repeats after 256 calls. A step that
  // sets it to 0 therefore sees 1 on the next call.
  FxCounterA = (FxCounterA + 1) & 255;
  switch (FxStep) {
    case 0:
      LoadFxSound(kHeartbeat);
      LoadFxSound(kBoom);
      // SinTable and CosTable are fixed tables here: nothing to fill.
      CopyTileSheet(FxTexture, 1473, 4, 4);
      FxVal[0] = 0;
      FxVal[2] = 0;
      FxVal[1] = 240;
      FxVal[4] = 1;
      FxVal[3] = 128;
      FxStep = 10;
      OverlayCallback = FxDrawStage16;
      break;
    case 10:
      FxVal[0] += 0.05;
      if (FxVal[0] >= 20) {
        FxVal[0] = 20;
        FxStep = 20;
      }
      break;
    case 20:
      FxVal[2] = std::min(FxVal[2] + 0.1, 30.0);
      // The script's thresholds are tested with >, so a value that jumps ahead still lets the
      // scene through, one step at a time.
      if (EffectByte(kFxSignal) > 120) {
        FxStep = 30;
        // Swollen reads this size from step 30 on, but Breath updates it only after the signal
        // passes 130, so the picture first stands still at 128.
        FxIntA = 128;
        FxLevel = 0;
        FxCounterA = 0;
        FxTimer = 140;
        FxVal[5] = 140;
      }
      break;
    case 30:
      BeamsAndHalo();
      if (EffectByte(kFxSignal) > 130) Breath();
      if (EffectByte(kFxSignal) > 140) FxStep = 35;
      break;
    case 35:
      BeamsAndHalo();
      Breath();
      // From 128 to 150 at 0.1 per call takes about 220 calls.
      if (FxVal[3] < 150) {
        FxVal[3] += 0.1;
      } else {
        FxStep = 40;
      }
      break;
    case 40: {
      Pulse();
      Breath();
      if (FxVal[1] <= 0) {
        // With a speed of 0 the radius then stays at 500, so the halo does not close in again.
        FxVal[1] = 500;
        FxVal[4] = 0;
      } else {
        FxVal[1] -= FxVal[4];
      }
      // The test comes before the update, so the step ends on the call after the second beam has
      // gone out. The exact comparison works because the values are assigned whole numbers.
      if (FxVal[0] == 0 && FxVal[2] == 0) {
        FxStep = 50;
        FxLevel = 0;
      }
      // Each beam stays at 0 once its wave has touched 0.
      FxVal[0] = T(FxVal[0]) >= 1 ? Wave(SinTable, 20) + 20 : 0;
      FxVal[2] = T(FxVal[2]) >= 1 ? Wave(CosTable, 20) + 20 : 0;
      break;
    }
    case 50:
      Breath();
      // FxLevel is also the dark disc's radius. It grows by 2, so the flag is first set at 52,
      // when the disc already covers the centre.
      if (FxLevel > 50) SetOverlayOnly(true);
      if (FxLevel > 299) {
        FxStep = 55;
        Signal(200);
      } else {
        FxLevel += 2;
      }
      break;
    case 55:
      // Repeated on every call until the script answers with 20. DrawGreatPulse has no case for
      // this step, so the overlay adds nothing meanwhile.
      TintPaletteRange(48, 15, 0, kNearBlack);
      WorkPalette[16].red = WorkPalette[16].green = WorkPalette[16].blue = 1;
      MarkPaletteChanged();
      if (EffectByte(kFxSignal) == 20) {
        // The negative start delays the coloured beams: ColourBeams draws nothing until step 60
        // has raised the value above 0.
        FxVal[0] = -20;
        FxVal[2] = -40;
        FxVal[1] = -80;
        // From here until the fan starts, FxVal[4] is the mode that DrawGreatPulse passes to
        // Swollen. Step 60 raises it from 56 to 63 in 7 calls and then replaces it.
        FxVal[4] = 56;
        FxLevel = 256;
        FxStep = 57;
        SetOverlayOnly(false);
      }
      break;
    case 57:
      Breath();
      // The level runs from 256 down to 2, which makes 255 tinted calls before the sound and the
      // signal.
      if (FxLevel < 2) {
        FxLevel = 0;
        FxStep = 60;
        PlayFxSound(kBoom);
        Signal(40);
      } else {
        TintFx(48, 15, FxLevel / 256.0, kNearBlack);
        --FxLevel;
      }
      break;
    case 60:
      FillViewColour(1, 0);
      FxVal[3] += 0.2;
      Breath();
      if (T(FxVal[4]) < 63) {
        FxVal[4] += 1;
      } else {
        FxVal[4] = 32832.0;
        CurrentState.SetI32(GameState::Actor(kPulseActor) + GameState::kActorPattern, 60);
      }
      if (FxVal[0] < 20) FxVal[0] += 1;
      // The level also positions the beams, so they slide one pixel per call. The step lasts 201
      // calls, and step 70 keeps counting so the movement does not stop while the beams narrow.
      if (++FxLevel > 200) FxStep = 70;
      break;
    case 70:
      ++FxLevel;
      if (FxVal[0] > 0) {
        FxVal[0] -= 1;
      } else {
        FxStep = 80;
        FxLevel = 0;
        FxCounterB = 0;
        Signal(50);
      }
      break;
    case 80:
      StartFan();
      break;
    case 90:
      TintFx(17, 31, FxTimer / 128.0, kMist);
      FillViewColour(1, 0);
      // From 200 in steps of 2, the value given to SetSEVolume reaches 0 after 100 calls and stays
      // there.
      if (FxVolume > 0) FxVolume -= 2;
      SetSEVolume(kFanSound, FxVolume);
      UnfoldFan();
      break;
    case 100: {
      FillViewColour(1, 0);
      const int32_t w = Wave(SinTable, 8);
      B(2) = w + 256;
      A(2) = w + 160;
      A(4) = w + 352;
      A(5) = A(6) = A(4);
      A(8) = A(2);
      B(3) = B(4) = B(6) = B(7) = B(8) = B(2);
      // The phase test makes the picture finish its sway: after the script's 80 the stage waits up
      // to 255 more calls for the wave to return to its start.
      if (EffectByte(kFxSignal) == 80 && FxCounterA == 0) {
        Signal(90);
        EndFxStage();
      }
      break;
    }
    default:
      break;
  }
}

namespace {

// Unlike ActorScreenY, this leaves out the actor's height, so it gives the ground position.
int32_t Y7() {
  return ActorField32(kPulseActor, GameState::kActorFineY) -
         CurrentState.I32(GameState::kCameraFineY) + 32;
}

int32_t X7() {
  return ActorField32(kPulseActor, GameState::kActorFineX) -
         CurrentState.I32(GameState::kCameraFineX) + 48;
}

void Beams(PixelView dst) {
  const Texture texture{FxTexture, 6, 6};
  const int32_t h7 = Y7() - 32;
  // The texture's v coordinate starts at the scroll value, so a changing FxScroll makes the
  // pattern run along the beams. The x and y of the corners do not depend on it.
  const auto f = static_cast<uint16_t>(FxScroll);
  const auto g = static_cast<uint16_t>(FxScroll + 63);
  static const int32_t kPhase1 = 1, kPhase2 = 3;
  DrawTexturedTriangle(dst, texture, TexVertex{410, 16, 0, 0, f},
                       TexVertex{P(410 + T(FxVal[0])), 16, 0, 63, f},
                       TexVertex{325, P(h7), 0, 31, g}, 1, &kPhase1);
  DrawTexturedTriangle(dst, texture, TexVertex{150, 16, 0, 0, f},
                       TexVertex{P(150 + T(FxVal[2])), 16, 0, 63, f},
                       TexVertex{315, P(h7 + 16), 0, 31, g}, 1, &kPhase2);
}

void Halo(PixelView dst) {
  // Drawing the halo also changes game state: it clears actor 0's hidden bit on every such frame.
  SetActorHiddenBit(0, false);
  DrawDitherHalo(dst, 320, Y7(), T(FxVal[1]), 2.0, 47);
}

void Leader(PixelView dst) {
  const std::optional<SpriteCells> cells = ActorCells(0);
  if (!cells) return;
  const int32_t x =
      ActorField32(0, GameState::kActorFineX) - CurrentState.I32(GameState::kCameraFineX) + 32;
  const int32_t y =
      ActorField32(0, GameState::kActorFineY) - CurrentState.I32(GameState::kCameraFineY) + 16;
  DrawSpriteTiles(x, y, ActorBankValue(0), cells->data(), 255, dst, -1);
}

void Swollen(PixelView dst, int mode = 255) {
  const int32_t s = FxIntA;
  // Subtracting half the width and the full height keeps the picture's foot on the actor as it
  // grows. At s = 150 it starts at (X7 - 75, Y7 - 150) with a scale of 150 / 128.
  DrawActorScaled(dst, kPulseActor, kPulseActor, X7() - s / 2, Y7() - s, 128, s, s, mode);
}

void ColourBeams(PixelView dst) {
  if (FxVal[0] <= 0) return;
  const int32_t h7 = Y7() - 32;
  // FxScroll carries the step's level here, set by DrawGreatPulse just before the call. At level
  // 50 and width 20 the left beam ends on x = 32 between y = 150 and 170.
  const int32_t l = FxScroll, w = T(FxVal[0]);
  const auto beam = [&](int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const std::array<FxPoint, 4> p = {FxPoint{320, P(h7)}, FxPoint{P(x1), P(y1)},
                                      FxPoint{P(x2), P(y2)}, FxPoint{320, P(h7)}};
    FillPolygon(dst, p, 3, 64);
  };
  beam(32, l + 100, 32, l + 100 + w);
  beam(607, l + 100, 607, l + 100 + w);
  beam(l + 260, 16, l + 260 - w, 16);
}

}  // namespace

void DrawFxFan(PixelView dst) {
  if (!FanPictureLoaded) return;
  const std::span<const uint8_t> area = WorkAreaBytes(WorkArea::BuffWork);
  // Checked before subspan, which requires the header and the texels to lie inside the area.
  if (area.size() < kFanHeader + kFanTexels) return;
  const Texture texture{area.subspan(kFanHeader, kFanTexels), 9, 9};
  const int32_t base = T(FxVal[2]);
  const auto a = [](size_t i) { return T(FxObjA[i]); };
  const auto b = [](size_t i) { return T(FxObjB[i]); };
  const auto vertex = [](int32_t x, int32_t y, uint16_t u, uint16_t v) {
    return TexVertex{P(x), P(y), 0, u, v};
  };
  // Vertex 0 is the inner point and 1 to 8 go round the rim from the top middle. At the full sizes
  // the mesh spans 2 * 256 by 160 + 352 pixels, so the 512 x 512 picture appears at its own scale.
  const std::array<TexVertex, 9> v = {
      vertex(320 + b(0), base + a(0), 256, 160), vertex(320 + b(1), base - a(1), 256, 0),
      vertex(320 + b(2), base - a(2), 512, 0),   vertex(320 + b(3), base + a(3), 512, 160),
      vertex(320 + b(4), base + a(4), 512, 512), vertex(320 + b(5), base + a(5), 256, 512),
      vertex(320 - b(6), base + a(6), 0, 512),   vertex(320 - b(7), base + a(7), 0, 160),
      vertex(320 - b(8), base - a(8), 0, 0)};
  // The triangles share vertex 0, so moving it bends the picture without opening gaps.
  constexpr std::array<std::array<size_t, 3>, 8> kTriangles = {
      {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 5}, {0, 5, 6}, {0, 6, 7}, {8, 0, 7}, {0, 8, 1}}};
  for (const auto& t : kTriangles)
    DrawTexturedTriangle(dst, texture, v[t[0]], v[t[1]], v[t[2]], 0, nullptr);
}

void DrawGreatPulse(PixelView dst) {
  // The mask keeps the scroll within the 64 texture rows: 0 becomes 56, then 48, and so on,
  // repeating after 8 frames.
  FxScroll = (FxScroll - 8) & 63;
  switch (FxStep) {
    case 10:
    case 20:
      Beams(dst);
      break;
    case 30:
    case 35:
      // Later calls draw over earlier ones: the halo lies at the back, then actor 0, actor 7 and
      // the beams in front.
      Halo(dst);
      Leader(dst);
      Swollen(dst);
      Beams(dst);
      break;
    case 40:
      Swollen(dst);
      Halo(dst);
      Leader(dst);
      Swollen(dst);
      Beams(dst);
      break;
    case 50:
      DrawDarkDisc(dst, 320, Y7(), FxLevel, 0, 1.6);
      Leader(dst);
      Swollen(dst);
      break;
    case 57:
      Leader(dst);
      Swollen(dst);
      break;
    case 60:
    case 70:
      FxScroll = FxLevel;
      Swollen(dst, T(FxVal[4]));
      ColourBeams(dst);
      break;
    case 80:
      Swollen(dst, T(FxVal[4]));
      break;
    case 90:
      // DrawFxFan takes its base row from this value, so it has to be set first. Computing it on
      // each frame keeps the fan with actor 7 when the camera moves.
      FxVal[2] = Y7() - 32 + 16;
      if (FxVal[3] < 400) {
        DrawActorScaled(dst, kPulseActor, kPulseActor, X7() - T(FxVal[3] * 0.5), Y7() - T(FxVal[4]),
                        128, T(FxVal[3]), T(FxVal[4]), 255);
      }
      DrawFxFan(dst);
      break;
    case 100:
      FxVal[2] = Y7() - 32 + 16;
      DrawFxFan(dst);
      break;
    default:
      break;
  }
}

void FxDrawStage16() {
  // A set bit stops only the drawing; RunFxStage101 does not test it, so the scene's timing goes
  // on.
  if ((EffectByte(kSuspendByte) & 1) != 0) return;
  DrawLocked(DrawGreatPulse);
}

}  // namespace zr3
