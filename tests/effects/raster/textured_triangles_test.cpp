// Textured triangles whose texture coordinates follow the screen (u = x - x0, v = y - y0 at
// every corner), so each drawn pixel must show the texel of its own position; the drawn rows
// and columns are worked out by hand from the edges' integer slopes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "effects/raster/textured_triangles.h"
#include "tests/effects/raster/raster_screen.h"
#include "tests/support/saved_globals.h"

namespace zr3 {
namespace {

using test::Background;
using test::Matches;
using test::Screen;

// 32 x 32 texels, with transparent ones (16) sprinkled in.
uint8_t Texel(int u, int v) {
  u &= 31, v &= 31;
  if (u % 8 == 3 && v % 8 == 5) return 16;
  return static_cast<uint8_t>(40 + (u * 3 + v * 5) % 150);
}
const std::vector<uint8_t>& TexelBytes() {
  static const std::vector<uint8_t> bytes = [] {
    std::vector<uint8_t> b(32 * 32);
    for (int v = 0; v < 32; ++v) {
      for (int u = 0; u < 32; ++u) b[static_cast<size_t>(v * 32 + u)] = Texel(u, v);
    }
    return b;
  }();
  return bytes;
}
Texture Tex() {
  return Texture{TexelBytes(), 5, 5};
}

// A corner at (x, y) whose texel is (x - ox, y - oy).
TexVertex At(int x, int y, int ox, int oy) {
  return TexVertex{static_cast<int16_t>(x), static_cast<int16_t>(y), 0,
                   static_cast<uint16_t>(x - ox), static_cast<uint16_t>(y - oy)};
}

// Row y's drawn columns [left, right), or an empty pair.
using Columns = std::pair<int, int>;

std::function<int(int, int, int)> Textured(int ox, int oy, std::function<Columns(int)> columns) {
  return [=](int x, int y, int p) {
    const Columns c = columns(y);
    if (y < 16 || y >= 367 || x < std::max(c.first, 32) || x >= std::min(c.second, 607)) return p;
    const uint8_t t = Texel(x - ox, y - oy);
    return t == 16 ? p : int{t};
  };
}

TEST(DrawTexturedTriangle, MapsTheTextureAffinelyAcrossBothHalves) {
  // Upper half rows 50..99 from x 300 - k to 300 + k / 2; lower half rows 100..149 from
  // 250 + 2 (y - 100) to 300 + (y - 50) / 2. Texels wrap at 32 in both directions.
  const TexVertex t = At(300, 50, 200, 40), m = At(250, 100, 200, 40), b = At(350, 150, 200, 40);
  const auto columns = [](int y) -> Columns {
    if (y >= 50 && y < 100) return {300 - (y - 50), 300 + (y - 50) / 2};
    if (y >= 100 && y < 150) return {250 + 2 * (y - 100), 300 + (y - 50) / 2};
    return {0, 0};
  };
  const std::array<std::array<const TexVertex*, 3>, 6> orders = {
      {{&t, &m, &b}, {&t, &b, &m}, {&m, &t, &b}, {&m, &b, &t}, {&b, &t, &m}, {&b, &m, &t}}};
  for (const auto& o : orders) {
    Screen s;
    DrawTexturedTriangle(s.View(), Tex(), *o[0], *o[1], *o[2], 0, nullptr);
    EXPECT_TRUE(Matches(s, Background, Textured(200, 40, columns)));
  }
}

TEST(DrawTexturedTriangle, DrawsOnlyTheHalfThatHasRows) {
  // Flat top: rows 100..199 from 100 up to 300 - y. Flat bottom: row 100 + k from 150 - (k + 1) / 2
  // to 150 + k / 2. Neither divides by its empty half's height.
  Screen top;
  DrawTexturedTriangle(top.View(), Tex(), At(100, 100, 100, 100), At(200, 100, 100, 100),
                       At(100, 200, 100, 100), 0, nullptr);
  EXPECT_TRUE(Matches(top, Background, Textured(100, 100, [](int y) -> Columns {
                        return y >= 100 && y < 200 ? Columns{100, 300 - y} : Columns{0, 0};
                      })));
  Screen bottom;
  DrawTexturedTriangle(bottom.View(), Tex(), At(150, 100, 100, 100), At(100, 200, 100, 100),
                       At(200, 200, 100, 100), 0, nullptr);
  EXPECT_TRUE(
      Matches(bottom, Background, Textured(100, 100, [](int y) -> Columns {
                const int k = y - 100;
                return k >= 0 && k < 100 ? Columns{150 - (k + 1) / 2, 150 + k / 2} : Columns{0, 0};
              })));
  // All three corners on one row, or a filler that does not exist: nothing.
  Screen none;
  DrawTexturedTriangle(none.View(), Tex(), At(100, 100, 0, 0), At(200, 100, 0, 0),
                       At(300, 100, 0, 0), 0, nullptr);
  DrawTexturedTriangle(none.View(), Tex(), At(300, 50, 0, 0), At(250, 100, 0, 0),
                       At(350, 150, 0, 0), 2, nullptr);
  EXPECT_TRUE(Matches(none, Background, [](int, int, int p) { return p; }));
}

TEST(DrawTexturedTriangle, ShowsTheTextureWhereItWouldHaveBeenWhenClipped) {
  // Past the left edge: rows 100..199 from 0 up to 200 - y, seen from column 32.
  Screen left;
  DrawTexturedTriangle(left.View(), Tex(), At(0, 100, 0, 100), At(100, 100, 0, 100),
                       At(0, 200, 0, 100), 0, nullptr);
  EXPECT_TRUE(Matches(left, Background, Textured(0, 100, [](int y) -> Columns {
                        return y >= 100 && y < 200 ? Columns{0, 200 - y} : Columns{0, 0};
                      })));
  // Above the top: rows 0..99 from 100 up to 200 - y, seen from row 16.
  Screen top;
  DrawTexturedTriangle(top.View(), Tex(), At(100, 0, 100, 0), At(200, 0, 100, 0),
                       At(100, 100, 100, 0), 0, nullptr);
  EXPECT_TRUE(Matches(top, Background, Textured(100, 0, [](int y) -> Columns {
                        return y < 100 ? Columns{100, 200 - y} : Columns{0, 0};
                      })));
  // Past the right edge and below the bottom: column 607 and row 367 are never drawn.
  Screen corner;
  DrawTexturedTriangle(corner.View(), Tex(), At(560, 330, 560, 330), At(660, 330, 560, 330),
                       At(560, 430, 560, 330), 0, nullptr);
  EXPECT_TRUE(Matches(corner, Background, Textured(560, 330, [](int y) -> Columns {
                        return y >= 330 && y < 430 ? Columns{560, 660 - (y - 330)} : Columns{0, 0};
                      })));
}

TEST(SpanFillTextureWave, SwaysRowsAlongASineAndAdvancesItsPhasePerHalf) {
  const TexVertex t = At(300, 50, 200, 40), m = At(250, 100, 200, 40), b = At(350, 150, 200, 40);
  Screen plain, wave;
  DrawTexturedTriangle(plain.View(), Tex(), t, m, b, 0, nullptr);
  SpanWavePhase = 0.0;
  DrawTexturedTriangle(wave.View(), Tex(), t, m, b, 1, nullptr);
  EXPECT_EQ(wave.bytes, plain.bytes);  // no offset given: no sway
  EXPECT_DOUBLE_EQ(SpanWavePhase, 0.02);

  // With an offset, row 100 (the lower half's first of 50 rows, amplitude 25) and row 120
  // (amplitude 15) move sideways by trunc(sin(y degrees + offset + phase) x amplitude), and
  // keep their texels.
  SpanWavePhase = 6.28;  // passes a turn at this call and comes back near 0
  const int32_t offset = 2;
  Screen swayed;
  DrawTexturedTriangle(swayed.View(), Tex(), t, m, b, 1, &offset);
  const double phase = 6.28 + 0.01 + 0.01 - 6.283185307;
  EXPECT_NEAR(SpanWavePhase, phase, 1e-12);
  for (const auto& [y, amplitude] : {std::pair{100, 25.0}, std::pair{120, 15.0}}) {
    const int shift = static_cast<int>(std::sin(y * 0.0174532925194444 + 2 + phase) * amplitude);
    const int left = 250 + 2 * (y - 100), right = 300 + (y - 50) / 2;
    for (int x = 200; x < 420; ++x) {
      const bool in = x >= left + shift && x < right + shift;
      const uint8_t texel = Texel(x - shift - 200, y - 40);
      const int want = in && texel != 16 ? texel : Background(x, y);
      ASSERT_EQ(swayed.At(x, y), want) << x << ", " << y << " shifted by " << shift;
    }
  }
}

// A flat-topped triangle from row 0 has one half, rows 16 to 99 once clipped: its sway starts at
// half those 84 rows, 42 pixels, and falls by half a pixel a row.
TEST(SpanFillTextureWave, TakesItsAmplitudeFromTheRowsLeftAfterClipping) {
  const SavedGlobal<double> saved_phase(SpanWavePhase);
  SpanWavePhase = 0.0;
  const int32_t offset = 0;
  Screen s;
  DrawTexturedTriangle(s.View(), Tex(), At(100, 0, 100, 0), At(300, 0, 100, 0),
                       At(100, 100, 100, 0), 1, &offset);
  EXPECT_DOUBLE_EQ(SpanWavePhase, 0.01) << "one half drawn";
  for (const auto& [y, amplitude] : {std::pair{16, 42.0}, std::pair{40, 30.0}}) {
    const int shift = static_cast<int>(std::sin(y * 0.0174532925194444 + 0.01) * amplitude);
    for (int x = 32; x < 400; ++x) {
      const bool in = x >= 100 + shift && x < 300 - 2 * y + shift;
      const uint8_t texel = Texel(x - shift - 100, y);
      const int want = in && texel != 16 ? texel : Background(x, y);
      ASSERT_EQ(s.At(x, y), want) << x << ", " << y << " shifted by " << shift;
    }
  }
}

TEST(DrawTexturedTriangle, RefusesATextureSmallerThanItsSize) {
  const std::vector<uint8_t> few(100, 50);
  Screen s;
  DrawTexturedTriangle(s.View(), Texture{few, 5, 5}, At(300, 50, 0, 0), At(250, 100, 0, 0),
                       At(350, 150, 0, 0), 0, nullptr);
  EXPECT_TRUE(Matches(s, Background, [](int, int, int p) { return p; }));
}

}  // namespace
}  // namespace zr3
