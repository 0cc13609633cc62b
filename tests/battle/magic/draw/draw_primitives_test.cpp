// The draw routines' pixel loops against implementations written here from their definitions:
// the remapping line, the turned block, the columns over the enemies, the turned and zoomed view
// and the lens, each byte for byte, and none of them touching a pixel outside its view.
#include "battle/magic/draw/draw_primitives.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/color_tables.h"
#include "tests/support/canvas.h"
#include "tests/support/magic_world.h"

namespace zr3 {
namespace {

// A picture of width x height pixels surrounded by a guard band that no drawing may touch.
struct Guarded {
  static constexpr int kGuard = 8;
  static constexpr uint8_t kGuardValue = 0xEE;
  int width, height, pitch;
  std::vector<uint8_t> bytes;
  Guarded(int w, int h)
      : width(w),
        height(h),
        pitch(w + 2 * kGuard),
        bytes(size_t(pitch) * (h + 2 * kGuard), kGuardValue) {
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) at(x, y) = static_cast<uint8_t>(17 + (x * 7 + y * 3) % 190);
    }
  }
  uint8_t& at(int x, int y) { return bytes[size_t(y + kGuard) * pitch + x + kGuard]; }
  PixelView view() { return PixelView{&at(0, 0), width, height, pitch}; }
  bool GuardIntact() const {
    for (int y = 0; y < height + 2 * kGuard; ++y) {
      for (int x = 0; x < pitch; ++x) {
        const bool inside = x >= kGuard && x < kGuard + width && y >= kGuard && y < kGuard + height;
        if (!inside && bytes[size_t(y) * pitch + x] != kGuardValue) return false;
      }
    }
    return true;
  }
};

void FillRemapTables() {
  for (size_t r = 0; r < RemapTables.size(); ++r) {
    for (int p = 0; p < 256; ++p) RemapTables[r][p] = static_cast<uint8_t>(p + 3 * r + 1);
  }
}

// The line's pixel k steps along its major axis lies ceil((k * minor - major / 2) / major)
// steps along the minor one (never fewer than 0): the error term's rule in closed form.
std::vector<std::pair<int, int>> LinePixels(int x0, int y0, int x1, int y1) {
  const int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
  const int sx = x1 < x0 ? -1 : 1, sy = y1 < y0 ? -1 : 1;
  const int major = std::max(dx, dy), minor = std::min(dx, dy);
  std::vector<std::pair<int, int>> pixels;
  for (int k = 0; k <= major; ++k) {
    const int num = k * minor - major / 2;
    const int m = num <= 0 ? 0 : (num + major - 1) / major;
    pixels.push_back(dx >= dy ? std::pair{x0 + sx * k, y0 + sy * m}
                              : std::pair{x0 + sx * m, y0 + sy * k});
  }
  return pixels;
}

TEST(DrawEffectLine, RemapsEveryPixelOfTheLineOnceWithBothEndsAndNothingElse) {
  FillRemapTables();
  struct Case {
    int x0, y0, x1, y1;
  };
  const Case cases[] = {
      {5, 5, 5, 5},   {3, 10, 39, 10}, {39, 10, 3, 10},  {7, 2, 7, 30},    {2, 3, 30, 31},
      {30, 31, 2, 3}, {2, 3, 39, 17},  {39, 17, 2, 3},   {4, 30, 15, 1},   {1, 1, 3, 30},
      {39, 0, 0, 31}, {0, 31, 39, 0},  {10, 10, 13, 12}, {10, 12, 13, 10},
  };
  for (const Case& c : cases) {
    Guarded expected(40, 32), actual(40, 32);
    for (auto [x, y] : LinePixels(c.x0, c.y0, c.x1, c.y1)) {
      expected.at(x, y) = RemapTables[5][expected.at(x, y)];
    }
    DrawEffectLine(c.x0, c.y0, c.x1, c.y1, 5, actual.view());
    EXPECT_EQ(actual.bytes, expected.bytes) << c.x0 << "," << c.y0 << " to " << c.x1 << "," << c.y1;
  }
}

TEST(DrawEffectLine, IsClippedToTheView) {
  FillRemapTables();
  Guarded expected(40, 32), actual(40, 32);
  for (auto [x, y] : LinePixels(-20, -5, 60, 40)) {
    if (x >= 0 && y >= 0 && x < 40 && y < 32) expected.at(x, y) = RemapTables[9][expected.at(x, y)];
  }
  DrawEffectLine(-20, -5, 60, 40, 9, actual.view());
  DrawEffectLine(-5, 100, 70, 100, 9, actual.view());  // wholly outside
  EXPECT_TRUE(actual.GuardIntact());
  EXPECT_EQ(actual.bytes, expected.bytes);
}

// The block at (x - 48, y - 112) of src, turned, read back from the destination's side: the
// destination pixel (c, r) of the turned block shows the source pixel given by the inverse turn.
Guarded TurnedByInverse(Guarded src, Guarded dst, int x, int y, int w, int h, int angle) {
  const int left = x - 48, top = y - 112;
  const int out_w = angle == 90 || angle == 270 ? h : w;
  const int out_h = angle == 90 || angle == 270 ? w : h;
  for (int r = 0; r < out_h; ++r) {
    for (int c = 0; c < out_w; ++c) {
      int i = c, j = r;
      if (angle == 90) i = w - 1 - r, j = c;
      if (angle == 180) i = w - 1 - c, j = h - 1 - r;
      if (angle == 270) i = r, j = h - 1 - c;
      const int sx = left + i, sy = top + j, dx = left + c, dy = top + r;
      if (sx < 0 || sy < 0 || sx >= src.width || sy >= src.height) continue;
      if (dx < 0 || dy < 0 || dx >= dst.width || dy >= dst.height) continue;
      if (src.at(sx, sy) != 16) dst.at(dx, dy) = src.at(sx, sy);
    }
  }
  return dst;
}

TEST(DrawRotatedImage, TurnsTheBlockByEachQuarterAndCopiesNothingAtOtherAngles) {
  Guarded src(64, 48);
  for (int y = 0; y < 48; ++y) src.at((y * 5) % 64, y) = 16;  // transparent pixels
  Guarded dst(64, 48);
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 64; ++x) dst.at(x, y) = 3;
  }
  struct Case {
    int x, y, w, h, angle;
  };
  const Case cases[] = {
      {58, 118, 20, 12, 0},   {58, 118, 20, 12, 90},  {58, 118, 20, 12, 180},
      {58, 118, 20, 12, 270}, {58, 118, 12, 20, 90},  {58, 118, 12, 20, 270},
      {96, 140, 30, 30, 90},  {40, 100, 30, 25, 270},  // blocks partly outside both pictures
      {58, 118, 20, 12, 45},  {58, 118, 20, 12, -90}, {58, 118, 20, 12, 360},
  };
  for (const Case& c : cases) {
    Guarded actual = dst;
    DrawRotatedImage(c.x, c.y, c.w, c.h, c.angle, src.view(), actual.view());
    const bool quarter = c.angle == 0 || c.angle == 90 || c.angle == 180 || c.angle == 270;
    const Guarded expected = quarter ? TurnedByInverse(src, dst, c.x, c.y, c.w, c.h, c.angle) : dst;
    EXPECT_EQ(actual.bytes, expected.bytes)
        << c.x << "," << c.y << " " << c.w << "x" << c.h << " by " << c.angle;
  }
}

using FillSpriteColumnsTest = MagicWorld;

TEST_F(FillSpriteColumnsTest, FillsAColumnOverEachBodyOfSlots6To10ClippedToTheView) {
  CurrentState.SetI32(GameState::kCameraFineX, 16);
  CurrentState.SetI32(GameState::kCameraFineY, 32);
  struct Body {
    int32_t slot, x, y;
  };
  // Slot 6 on a multiple of 4; 7 with low bits to clear; 8 with its feet on row 17 (one row);
  // 9 at the left edge; 10 past the right and bottom edges; 11 is not one of them.
  const Body bodies[] = {{6, 100, 200}, {7, 203, 150},  {8, 300, 17},
                         {9, -32, 100}, {10, 620, 500}, {11, 400, 300}};
  for (const Body& b : bodies) Place(b.slot, b.slot + 1, b.x, b.y, BattleChar::kEnemySide);
  for (int w : {5, 12, 0}) {
    Canvas expected, actual;
    for (const Body& b : bodies) {
      if (b.slot > 10) continue;
      const int left = ((b.x - 16 + 48) / 4 * 4) - w / 2;
      for (int y = 17; y <= b.y && y < 480; ++y) {
        for (int x = std::max(left, 0); x < left + w && x < 640; ++x)
          expected.pixels[y * Canvas::kPitch + x] = 17;
      }
    }
    FillSpriteColumns(w, actual.view());
    EXPECT_EQ(actual.pixels, expected.pixels) << "width " << w;
    EXPECT_TRUE(actual.MarginUntouched());
  }
  // Slot 8 with its feet above row 17 gets nothing; a slot without a body is skipped.
  Place(8, 9, 300, 16, BattleChar::kEnemySide);
  BattleChars[9].SetI32(BattleChar::kActorLink, -1);
  Canvas only, actual;
  for (const Body& b : {bodies[0], bodies[1], bodies[4]}) {
    const int left = ((b.x - 16 + 48) / 4 * 4) - 2;
    for (int y = 17; y <= b.y && y < 480; ++y) {
      for (int x = left; x < left + 5 && x < 640; ++x) only.pixels[y * Canvas::kPitch + x] = 17;
    }
  }
  FillSpriteColumns(5, actual.view());
  EXPECT_EQ(actual.pixels, only.pixels);
  // An emptied slot is skipped though its link still names the body it had.
  BattleChars[7].SetU16(BattleChar::kIdWord, BattleChar::kAbsent);
  Canvas two, after;
  for (const Body& b : {bodies[0]}) {
    const int left = ((b.x - 16 + 48) / 4 * 4) - 2;
    for (int y = 17; y <= b.y; ++y) {
      for (int x = left; x < left + 5; ++x) two.pixels[y * Canvas::kPitch + x] = 17;
    }
  }
  FillSpriteColumns(5, after.view());
  EXPECT_EQ(after.pixels, two.pixels);
}

// A 576 x 352 picture of distinct values with scattered transparent pixels.
std::vector<uint8_t> SavedPicture() {
  std::vector<uint8_t> picture(576 * 352);
  for (int y = 0; y < 352; ++y) {
    for (int x = 0; x < 576; ++x) {
      picture[y * 576 + x] =
          (x + 2 * y) % 23 == 0 ? 16 : static_cast<uint8_t>(17 + (x * 5 + y * 11) % 230);
    }
  }
  return picture;
}

PixelView ViewOf(std::vector<uint8_t>& picture) {
  return PixelView{picture.data(), 576, 352, 576};
}

// Each screen pixel of the play view computed on its own: its source position is the start plus
// column and row times the steps, all in 16.16 fixed point as the definition gives them.
Canvas TurnedDirectly(const std::vector<uint8_t>& src, int32_t angle, double s) {
  const double pi = 3.1415926535;
  const double a = angle * pi / 128, b = a + 64 * pi / 128;
  auto fixed = [](double v) { return static_cast<int64_t>(std::trunc(v * 65536)); };
  const int64_t u0 = fixed(288 + s * (176 * std::sin(a) - 288 * std::cos(a)));
  const int64_t v0 = fixed(176 + s * (-288 * std::sin(a) - 176 * std::cos(a)));
  Canvas out;
  for (int row = 0; row < 352; ++row) {
    for (int col = 0; col < 576; ++col) {
      const int64_t u = u0 + col * fixed(s * std::cos(a)) + row * fixed(s * std::cos(b));
      const int64_t v = v0 + col * fixed(s * std::sin(a)) + row * fixed(s * std::sin(b));
      if (u < 0 || v < 0 || u / 65536 >= 576 || v / 65536 >= 352) continue;
      const uint8_t p = src[(v / 65536) * 576 + u / 65536];
      if (p != 16) out.pixels[(16 + row) * Canvas::kPitch + 32 + col] = p;
    }
  }
  return out;
}

TEST(DrawTurnedView, MatchesEachPixelComputedOnItsOwn) {
  std::vector<uint8_t> src = SavedPicture();
  struct Case {
    int32_t angle;
    double s;
  };
  const Case cases[] = {{0, 1}, {64, 1}, {128, 1}, {37, 5}, {200, 0.8}, {13, 2.4}, {-21, 1.6}};
  for (const Case& c : cases) {
    Canvas actual;
    DrawTurnedView(ViewOf(src), c.angle, c.s, actual.view());
    EXPECT_EQ(actual.pixels, TurnedDirectly(src, c.angle, c.s).pixels) << c.angle << " " << c.s;
  }
}

// Every screen pixel asks on its own whether the lens covers it: its quadrant gives (x, r), the
// rim bands give black or the lens picture, the masks are written out by their rule.
Canvas LensDirectly(const std::vector<uint8_t>& saved, int R) {
  Canvas out;
  const int last_row = R + 192 >= 368 ? 175 : R;
  for (int Y = 16; Y < 368; ++Y) {
    for (int X = 32; X < 608; ++X) {
      const int x = X >= 320 ? X - 320 : 319 - X;
      const int r = Y >= 192 ? Y - 192 : 191 - Y;
      if (r > last_row) continue;
      const int inner = std::max(R - 40, 0);
      const int inner_sq = inner * inner - r * r;
      const int from =
          std::min(R < 40 || inner_sq < 0 ? 0 : int(std::floor(std::sqrt(double(inner_sq)))), 287);
      const int to = std::min(int(std::floor(std::sqrt(double(R * R - r * r)))), 287);
      if (x < from || x > to) continue;
      const int d = int(std::floor(std::sqrt(double(x * x + r * r)))) - R + 40;
      bool black = d < 8;
      if (d >= 8 && d < 20) {
        const int band = (d - 8) / 4;  // M1, M2, M3
        if (r % 2 == 0)
          black = x % 2 == 0;
        else
          black = band == 0 || (band == 1 && x % 2 == 1);
      }
      uint8_t p = 0;
      if (!black) {
        const int sx = std::min(d * x / 40, 287), sy = std::min(d * r / 40, 175);
        const int px = X >= 320 ? 288 + sx : 287 - sx;
        const int py = Y >= 192 ? 176 + sy : 175 - sy;
        p = saved[py * 576 + px];
      }
      out.pixels[Y * Canvas::kPitch + X] = p;
    }
  }
  return out;
}

TEST(DrawLens, MatchesEachPixelComputedOnItsOwn) {
  std::vector<uint8_t> saved = SavedPicture();
  // Below the rim width (no clear middle), at it, the rows' limit 175 reached and passed, and a
  // lens wider than the view.
  for (int R : {0, 1, 30, 39, 40, 41, 60, 100, 175, 176, 250, 400}) {
    Canvas actual;
    DrawLens(R, ViewOf(saved), actual.view());
    EXPECT_EQ(actual.pixels, LensDirectly(saved, R).pixels) << "radius " << R;
  }
  Canvas untouched;
  DrawLens(-5, ViewOf(saved), untouched.view());
  EXPECT_TRUE(untouched.Blank());
}

}  // namespace
}  // namespace zr3
