/*
 * Turns, slides and draws the wheel from four 256 x 256 pictures that follow one another in
 * BuffWork, with all motion kept in Wheel. BuildRoulettePictures comes first, and its composed
 * picture is what slides in. During the spin the step routines move wheel and ball, and
 * DrawRouletteWheel stamps the ball into the turned picture, which each wheel step rebuilds. The
 * slide out shows the composed picture again, so ComposeTurnedWheel has to run before it.
 */
#include "effects/games/roulette_wheel.h"

#include <algorithm>
#include <cmath>

#include "effects/effect_state.h"
#include "effects/games/roulette.h"
#include "effects/runtime_random.h"
#include "engine/display.h"
#include "engine/pixel_view.h"
#include "engine/work_areas.h"
#include "platform/clock.h"
#include "sound/sound_effects.h"

namespace zr3 {

RouletteWheel Wheel;

const std::array<uint8_t, 38> kWheelPockets = {
    1, 13, 36, 24, 3, 15, 34, 22, 5, 17, 32, 20, 7, 11, 30, 26, 9,  28, 0,
    2, 14, 35, 23, 4, 16, 33, 21, 6, 18, 31, 19, 8, 12, 29, 25, 10, 27, kDoubleZero};

namespace {

constexpr size_t kState = 30;
constexpr size_t kWinningNumber = 24;
constexpr int kPicture = 256;
constexpr size_t kPictureBytes = 0x10000;
constexpr size_t kWheelPicture = 0;
constexpr size_t kRimPicture = 0x10000;
constexpr size_t kTurnedPicture = 0x20000;
constexpr size_t kComposedPicture = 0x30000;
constexpr int kWheelChips = 1024;
constexpr int kRimChips = 1280;
constexpr int kBallChip = 9728;
constexpr uint8_t kClear = 16;
constexpr double kDegree = 0.017444444444444446;
constexpr double kPocketsPerDegree = 0.10548523206751054;
constexpr int kSoundWheel = 76;

uint8_t* Picture(size_t offset) {
  return BuffWork + offset;
}

void AssemblePicture(size_t offset, int first_chip) {
  uint8_t* dst = Picture(offset);
  for (int row = 0; row < 16; ++row) {
    for (int col = 0; col < 16; ++col) {
      // A chip is 16 x 16 bytes: for the wheel, row 1 and column 2 is chip 1042, whose first byte
      // lands at 16 * 256 + 32 = 4128.
      const uint8_t* chip = Chip + size_t(first_chip + 16 * row + col) * 256;
      for (int y = 0; y < 16; ++y) {
        std::copy_n(chip + 16 * y, 16, dst + size_t(16 * row + y) * kPicture + 16 * col);
      }
    }
  }
}

// dst := under with over laid on it, colour 16 letting under show.
void Compose(size_t dst, size_t under, size_t over) {
  const uint8_t* u = Picture(under);
  const uint8_t* o = Picture(over);
  uint8_t* d = Picture(dst);
  for (size_t i = 0; i < kPictureBytes; ++i) d[i] = o[i] != kClear ? o[i] : u[i];
}

void SetState(uint8_t s) {
  SetEffectByte(kState, s);
}

// Draws a 256 x 256 picture with its top left at (x, y), skipping colour 16 and every pixel
// outside the given screen area.
void DrawPicture(const uint8_t* picture, int x, int y, const platform::Rect& area) {
  // The caller must hold the surface lock. left and top are never below x and y, so the source
  // index stays inside the picture.
  const PixelView view = LockedView();
  if (view.Empty()) return;
  const int left = std::max({area.left, x, 0}),
            right = std::min({area.right, x + kPicture, view.width});
  const int top = std::max({area.top, y, 0}),
            bottom = std::min({area.bottom, y + kPicture, view.height});
  for (int sy = top; sy < bottom; ++sy) {
    const uint8_t* src = picture + size_t(sy - y) * kPicture;
    uint8_t* row = view.Row(sy);
    for (int sx = left; sx < right; ++sx) {
      const uint8_t c = src[sx - x];
      if (c != kClear) row[sx] = c;
    }
  }
}

}  // namespace

// Needed before another spin: the last one left the wheel's speed at 0 and sliding_in cleared, so
// the picture would slide out instead of in.
void ResetRouletteWheel() {
  Wheel = RouletteWheel{};
}

void BuildRoulettePictures() {
  AssemblePicture(kWheelPicture, kWheelChips);
  AssemblePicture(kRimPicture, kRimChips);
  Compose(kComposedPicture, kRimPicture, kWheelPicture);
}

void ComposeTurnedWheel() {
  Compose(kComposedPicture, kRimPicture, kTurnedPicture);
}

// Looks up a source pixel for each target pixel: u = 128 + c(i - 128) - s(j - 128), v = 128 + s(i
// - 128) + c(j - 128). The centre (128, 128) stays put and positive angles turn clockwise. Every
// target pixel is rewritten, which also wipes the ball of the previous draw.
void TurnRouletteWheel(float angle) {
  const double a = -static_cast<double>(angle) * kDegree;
  const auto c = static_cast<int32_t>(65536.0 * std::cos(a));
  const auto s = static_cast<int32_t>(65536.0 * std::sin(a));
  // 16.16 source coordinates stepped as unsigned 32-bit numbers, so that a negative one lands
  // far outside the picture.
  uint32_t row_u = 128u * uint32_t(65536 + s) - 128u * uint32_t(c);
  uint32_t row_v = 8388608u - 128u * uint32_t(s) - 128u * uint32_t(c);
  const uint8_t* wheel = Picture(kWheelPicture);
  uint8_t* dst = Picture(kTurnedPicture);
  for (int j = 0; j < kPicture; ++j) {
    uint32_t u = row_u, v = row_v;
    for (int i = 0; i < kPicture; ++i) {
      const uint32_t col = u >> 16, row = v >> 16;
      dst[size_t(j) * kPicture + i] = col < 256 && row < 256 ? wheel[row * kPicture + col] : kClear;
      u += uint32_t(c);
      v += uint32_t(s);
    }
    row_u -= uint32_t(s);
    row_v += uint32_t(c);
  }
}

void StepRouletteWheel() {
  Wheel.speed -= 0.3f;
  if (Wheel.speed <= 0.0f) {
    Wheel.speed = 0.0f;
    if (Roulette) Roulette->step_timer = platform::NowMs();
    SetState(54);
    // The speed is 0 by now, so RouletteResult reads the angle the wheel rests at; from 48 this
    // takes about 160 steps.
    RouletteResult();
  }
  Wheel.angle += Wheel.speed;
  if (Wheel.angle > 360.0f) Wheel.angle -= 360.0f;
  TurnRouletteWheel(Wheel.angle);
}

void StepRouletteBall() {
  if (Wheel.ball_speed == 0.0f) {
    StopSE(kSoundWheel);
  } else {
    Wheel.blink ^= 1;
  }
  Wheel.ball_speed -= static_cast<float>(((RuntimeRand() % 100) % 12) * 0.1);
  if (Wheel.ball_speed < 0.0f) Wheel.ball_speed = 0.0f;
  // The ball first runs against the wheel, about 48 - 64 = -16 degrees a step. Once its own speed
  // is 0 it gains what the wheel gains and keeps its pocket, as long as both step with the same
  // Wheel.speed.
  Wheel.ball_angle += Wheel.speed - Wheel.ball_speed;
  if (Wheel.ball_angle > 360.0f) Wheel.ball_angle -= 360.0f;
  if (Wheel.ball_angle < 0.0f) Wheel.ball_angle += 360.0f;
  const double b = static_cast<double>(Wheel.ball_angle) * kDegree;
  const auto sin_b = static_cast<int32_t>(256.0 * std::sin(b));
  const auto cos_b = static_cast<int32_t>(256.0 * std::cos(b));
  // Radius 64 around (128, 128) with angle 0 at the top: 90 degrees gives sin_b 255 and cos_b 0,
  // so column 191 and row 128.
  Wheel.ball_column = 128 + ((sin_b * 64) >> 8);
  Wheel.ball_row = 128 + ((-cos_b * 64) >> 8);
}

uint8_t RouletteResult() {
  float d = Wheel.ball_angle - Wheel.angle;
  if (d > 360.0f) d -= 360.0f;
  if (d < 0.0f) d += 360.0f;
  // A ball at 100 on a wheel at 350 gives d = -250, wrapped to 110; 110 * 0.10548 is about 11.6,
  // so pocket 11, number 20.
  const int k = std::clamp(static_cast<int>(static_cast<double>(d) * kPocketsPerDegree), 0, 37);
  const uint8_t number = kWheelPockets[k];
  if (Roulette) Roulette->winning_number = number;
  SetEffectByte(kWinningNumber, number);
  return number;
}

void DrawRouletteSlide() {
  RuntimeSrand(platform::NowMs());
  if (Wheel.sliding_in) {
    Wheel.y -= Wheel.slide_speed;
    // The moves 32, 30.4 and so on add up to about 336, so the picture rests near y 32 after some
    // 20 draws. The speed of 0 reached here is also where the slide out starts.
    Wheel.slide_speed = std::max(Wheel.slide_speed - 1.6f, 0.0f);
    Wheel.x = 192.0f;
    if (Wheel.slide_speed == 0.0f) {
      SetState(60);
      Wheel.sliding_in = 0;
    }
  } else {
    Wheel.y += Wheel.slide_speed;
    Wheel.slide_speed += 1.6f;
    if (Wheel.y > 368.0f) SetState(20);
  }
  LockSurface(1);
  DrawPicture(Picture(kComposedPicture), static_cast<int>(Wheel.x), static_cast<int>(Wheel.y),
              {32, 0, 640, 368});
  UnlockSurface();
}

void DrawRouletteWheel() {
  const int x = static_cast<int>(Wheel.x), y = static_cast<int>(Wheel.y);
  LockSurface(1);
  DrawPicture(Picture(kRimPicture), x, y, {32, 16, 608, 368});
  const uint8_t* ball = Chip + size_t(kBallChip + Wheel.blink) * 256;
  uint8_t* turned = Picture(kTurnedPicture);
  for (int j = 0; j < 16; ++j) {
    for (int i = 0; i < 16; ++i) {
      const int col = Wheel.ball_column - 8 + i, row = Wheel.ball_row - 8 + j;
      if (col < 0 || col >= kPicture || row < 0 || row >= kPicture) continue;
      // Stamped into the turned picture rather than the screen, which is how the ball gets into
      // ComposeTurnedWheel's result.
      if (ball[16 * j + i] != kClear) turned[size_t(row) * kPicture + col] = ball[16 * j + i];
    }
  }
  DrawPicture(turned, x, y, {32, 16, 608, 368});
  UnlockSurface();
}

}  // namespace zr3
