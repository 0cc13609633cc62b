/*
 * Starts, animates and draws the sprite effects chosen by number key. RunFxKey loads a bitmap into
 * the one shared effect surface and, for most effects, installs a draw routine as the overlay
 * callback. Each draw routine advances its own animation by one step per call, so speed follows
 * the number of draws, and copies a frame to the view. Frame counters live in FxBitmapState, while
 * the anchor, sub-stage, ring radii and counters are words shared with the ray and beam effects,
 * so a starter must set those it relies on.
 */
#include "effects/fx0/bitmap_effects.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "effects/effect_state.h"
#include "effects/fx0/effect_bitmaps.h"
#include "effects/fx0/fx0_work.h"
#include "effects/fx7/fx7_work.h"
#include "effects/raster/raster_spans.h"
#include "effects/runtime_random.h"
#include "engine/ui/debug_mess.h"
#include "field/view/overlay.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "state/game_state.h"

namespace zr3 {

BitmapEffectState FxBitmapState;

namespace {

using platform::Rect;

constexpr Rect kView{raster::kViewLeft, raster::kViewTop, raster::kViewRight, raster::kViewBottom};
constexpr size_t kStatus = 31;
constexpr uint8_t kBitmapRunning = 255;
constexpr uint32_t kStormActor = 3;
// Radians per step of the 8-bit storm angle: 255 steps give about 6.23, just short of a full turn.
constexpr double kStormAngleStep = 0.02443388888888889;
constexpr int kWorkSurface = 2;

BitmapEffectState& S = FxBitmapState;

void SetOverlayOnly(bool on) {
  const uint32_t flags = CurrentState.U32(GameState::kSystemFlags);
  CurrentState.SetU32(GameState::kSystemFlags,
                      on ? flags | SystemFlag::kOverlayOnly : flags & ~SystemFlag::kOverlayOnly);
}

bool MakeAndLoad(int width, int height, const char* name, FxBitmap bitmap) {
  // The surface must exist first, because the bitmap is read into it. Creating it also releases
  // the previous effect's surface.
  return CreateFxSurface(width, height) && FxLoadBitmap(name, bitmap);
}

bool FxLoadMeteo() {
  RuntimeSrand(platform::NowMs());
  return MakeAndLoad(768, 96, "Meteo.bmp", FxBitmap::kMeteo);
}

bool FxLoadPhoenix() {
  RuntimeSrand(platform::NowMs());
  if (!MakeAndLoad(1024, 256, "Phoenix.bmp", FxBitmap::kPhoenix)) return false;
  FxOriginX = 600;
  FxOriginY = 0;
  // Sub-stage 1 makes the first FxPhoenixDraw reset its scale and step count.
  FxSubStage = 1;
  return true;
}

bool FxLoadBomber() {
  // A non-zero sub-stage means the Bomber is already under way, so nothing is reloaded. RunFxKey
  // sets it to 0 first to force a fresh start.
  if (FxSubStage != 0) return true;
  FxRingOuter = 0;
  // Each draw adds 2 to the outer value and 3 to the inner, so from 0 and -100 they meet at 200
  // after 100 draws.
  FxRingInner = -100;
  if (!CreateFxSurface(512, 128)) return false;
  if (!FxLoadBitmap("Bomber.bmp", FxBitmap::kBomber)) {
    DebugMess("");
    return false;
  }
  FxCounterA = 0;
  FxOriginX = 300;
  FxOriginY = 200;
  FxSubStage = 1;
  return true;
}

// Starts a bitmap effect whose stage the script then leaves alone.
void Install(OverlayFunction draw) {
  OverlayCallback = draw;
  SetEffectByte(kFxStage, kBitmapRunning);
}

int32_t ActorField(size_t field) {
  return CurrentState.I32(GameState::Actor(kStormActor) + field);
}
void SetActorField(size_t field, int32_t value) {
  CurrentState.SetI32(GameState::Actor(kStormActor) + field, value);
}

// x0 - d as the 32-bit word it is stored in.
int32_t Offset(int32_t x0, int32_t d) {
  // The subtraction is done in 64 bits because overflow of a signed 32-bit one is undefined; the
  // cast then wraps.
  return static_cast<int32_t>(int64_t{x0} - d);
}

// Moves one meteor through two states. In state 0 it falls 10 pixels a step while the counter
// flips between 0 and 3, which FxMeteoDraw turns into frames 0 and 1. Past landing_y, state 1
// counts from 6 to 23, frames 2 to 7, shaking by 16 pixels up and down, and then starts a new
// fall.
void StepMeteor(Meteor& m) {
  if (m.state == 0) {
    m.counter = m.counter == 0 ? 3 : 0;
    m.y += 10;
    m.x += m.speed;
    if (m.y > m.landing_y) {
      m.state = 1;
      m.counter = 6;
    }
    return;
  }
  m.toggle ^= 1;
  ++m.counter;
  m.y += m.toggle == 0 ? 16 : -16;
  if (m.counter > 23) {
    m.counter = 0;
    m.x = (RuntimeRand() % 6) * 100 + 50;
    m.state = 0;
    // The new start lies above the screen: a remainder of 9 gives (-10 - 9) * 3 = -57.
    m.y = (-10 - RuntimeRand() % 10) * 3;
    m.landing_y = (RuntimeRand() % 4) * 50;
    m.speed = 4 - RuntimeRand() % 8;
  }
}

}  // namespace

bool RunFxKey(int n) {
  switch (n) {
    case 1:
      OverlayCallback = FxZoomBlit;
      SetOverlayOnly(true);
      return true;
    case 2:
      OverlayCallback = nullptr;
      SetOverlayOnly(false);
      return true;
    case 3:
      InitFxTables();
      if (!MakeAndLoad(1024, 256, "Thunder.bmp", FxBitmap::kThunder)) return false;
      // Only the stage byte is set here; unlike keys 5 to 9, this key installs no draw routine
      // itself.
      SetEffectByte(kFxStage, 10);
      return true;
    case 4:
      OverlayCallback = nullptr;
      ReleaseFxSurface();
      SetOverlayOnly(false);
      SetEffectByte(kFxStage, 0);
      return true;
    case 5:
      if (!MakeAndLoad(1024, 256, "Storm.bmp", FxBitmap::kStorm)) return false;
      // The storm's scale in 1/256 units: 256 is life size, and FxStormDraw raises it by 3 a draw
      // up to 768, three times the size.
      FxCounterB = 256;
      FxCounterA = 0;
      FxOriginX = 320;
      FxOriginY = 300;
      Install(FxStormDraw);
      SetEffectByte(kStatus, kBitmapRunning);
      return true;
    case 6:
      if (!MakeAndLoad(1024, 352, "BigWave.bmp", FxBitmap::kBigWave)) return false;
      SetOverlayOnly(true);
      FxCounterA = 0;
      FxOriginX = 320;
      FxOriginY = 300;
      Install(FxBigWaveDraw);
      return true;
    case 7:
      if (!FxLoadMeteo()) return false;
      Install(FxMeteoDraw);
      return true;
    case 8:
      FxSubStage = 0;
      if (!FxLoadBomber()) return false;
      Install(FxBomberDraw);
      return true;
    case 9:
      InitFxTables();
      if (!FxLoadPhoenix()) return false;
      SetOverlayOnly(true);
      Install(FxPhoenixDraw);
      return true;
    default:
      return true;
  }
}

void FxZoomBlit() {
  platform::Copy(platform::kBackSurface, kView, kWorkSurface, Rect{168, 96, 471, 287}, false);
}

void FxThunderDraw() {
  // The angle wraps at 256 steps, a full turn for FxRotateTile.
  FxRingOuter = (FxRingOuter + 1) & 255;
  FxRotateTile(S.thunder_frame * 256, 0, FxRingOuter);
  // The source is a 230 x 140 patch inside the tile just rotated into the work area at x 768,
  // stretched over the whole view.
  FxCopyToView(Rect{781, 58, 1011, 198}, kView, 1.0);
  S.thunder_frame = S.thunder_frame >= 2 ? 0 : S.thunder_frame + 1;
}

void FxStormDraw() {
  // The centre is read only once, because the code below moves the same actor fields and a later
  // reading would drift.
  if (!S.storm_centre_taken) {
    S.storm_centre_taken = true;
    S.storm_x0 = ActorField(GameState::kActorFineX);
    S.storm_y0 = ActorField(GameState::kActorFineY);
  }
  const int64_t a = ++FxCounterA;
  const int64_t square = a * a;  // 64 bits: the storm may run for hours
  const double theta = S.storm_angle * kStormAngleStep;
  // The actor circles the centre on a widening ellipse. Offset subtracts the negative term, so the
  // cosine part is added. At a = 200 the half-axes are 100 and 50 and the height is 40000 / 1000 =
  // 40. The angle used is the one stored by the previous draw.
  SetActorField(GameState::kActorFineX,
                Offset(S.storm_x0, raster::Trunc(-0.5 * static_cast<double>(a) * std::cos(theta))));
  SetActorField(
      GameState::kActorFineY,
      Offset(S.storm_y0, raster::Trunc(-0.25 * static_cast<double>(a) * std::sin(theta))));
  SetActorField(GameState::kActorFineZ, static_cast<int32_t>(square / 1000));
  S.storm_angle = static_cast<uint8_t>((square / 200) & 255);

  const double s = FxCounterB / 256.0;
  // The bottom edge stays at y 300 while the sprite grows upward and to both sides: scale 1 gives
  // (256, 172) to (384, 300), scale 3 gives (128, -84) to (512, 300).
  const int32_t x1 = 320 - raster::Trunc(64 * s), y1 = 300 - raster::Trunc(128 * s);
  const int32_t x2 = raster::Trunc(x1 + 128 * s), y2 = raster::Trunc(y1 + 128 * s);
  FxOriginX = x2;
  FxOriginY = y2;
  const int f = S.storm_frame;
  FxCopyToView(Rect{f * 128, 0, f * 128 + 128, 128}, Rect{x1, y1, x2, y2}, s);
  S.storm_frame = (S.storm_frame + 1) & 3;
  FxCounterB = std::min(FxCounterB + 3, 768);
}

void FxBigWaveDraw() {
  const int top = S.big_wave_frame < 2 ? 0 : 176;
  FxCopyToView(Rect{FxCounterA, top, FxCounterA + 144, top + 88}, kView, 1.0);
  // The 144-pixel window slides right and stops at 768, where its right edge is 912, still inside
  // the 1024-wide surface.
  FxCounterA = std::min(FxCounterA + 4, 768);
  S.big_wave_frame = (S.big_wave_frame + 1) & 3;
}

void FxMeteoDraw() {
  for (Meteor& m : S.meteors) {
    StepMeteor(m);
    const int f = m.counter / 3;
    FxCopyToView(Rect{f * 96, 0, f * 96 + 96, 96}, Rect{m.x, m.y, m.x + 192, m.y + 212}, 2.0);
  }
}

void FxBomberDraw() {
  if (FxSubStage == 1) {
    // The scale is not reset when the effect starts: the first run grows from 1.0, but one begun
    // after a finished run grows from 0.
    S.bomber_scale = static_cast<float>(S.bomber_scale + 0.05);
    if (S.bomber_scale > 4.0) FxSubStage = 2;
  } else if (FxSubStage == 2) {
    S.bomber_scale = static_cast<float>(S.bomber_scale - 0.05);
    if (S.bomber_scale < 0) {
      S.bomber_scale = 0;
      FxSubStage = 0;
      FxRingOuter = 0;
      FxRingInner = -100;
      return;
    }
  }
  // The ring goes first so that the sprite is laid over it.
  DrawLocked([](PixelView dst) { FxWhiteRing(dst, FxRingOuter, FxRingInner, 300, 200); });
  FxRingOuter += 2;
  FxRingInner += 3;
  // Truncation makes back equal to -reach, which centres the square on the anchor: at scale 2 both
  // are 128 in size, giving (172, 72) to (428, 328).
  const int32_t reach = raster::Trunc(64.0 * S.bomber_scale);
  const int32_t back = raster::Trunc(-64.0 * S.bomber_scale);
  // Each of the four frames lasts four draws.
  const int f = S.bomber_frame / 4;
  FxCopyToView(Rect{f * 128, 0, f * 128 + 127, 127},
               Rect{FxOriginX - reach, FxOriginY - reach, FxOriginX - back, FxOriginY - back},
               S.bomber_scale);
  S.bomber_frame = S.bomber_frame >= 15 ? 0 : S.bomber_frame + 1;
}

void FxPhoenixDraw() {
  FxRotateTile(S.phoenix_frame * 256, 0, 30);
  if (FxSubStage == 1) {
    S.phoenix_scale = 1.0f;
    S.phoenix_steps = 0;
    FxSubStage = 2;
  }
  // The rotated tile as it stands in the work area.
  FxCopyToView(Rect{768, 0, 1023, 255}, Rect{100, 100, 355, 355}, 1.0);
  S.phoenix_frame = S.phoenix_frame >= 2 ? 0 : S.phoenix_frame + 1;
  ++S.phoenix_steps;
  FxOriginX -= 8;
  // The vertical step starts at -6 and gains 1 every six draws, so the anchor rises, halts at step
  // 36 and descends from step 42.
  FxOriginY += -6 + S.phoenix_steps / 6;
  S.phoenix_scale = std::min(static_cast<float>(S.phoenix_scale + 0.02), 7.0f);
}

}  // namespace zr3
