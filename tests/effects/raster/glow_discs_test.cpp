// The glow and dark discs and the light rings, against per-pixel references; the coarse remap of
// the discs' halos on a background that differs from pixel to pixel.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "effects/raster/glow_discs.h"
#include "effects/raster/raster_spans.h"
#include "tests/effects/raster/raster_screen.h"

namespace zr3 {
namespace {

using test::Background;
using test::Dither;
using test::InView;
using test::Matches;
using test::Remapped;
using test::RowBackground;
using test::Screen;

// The innermost ellipse of squared radius q[k] x stretch that holds (x, y) within the rows
// +-6e around the centre, or -1; columns 32..606, rows 16..367.
template <size_t N>
int Zone(int x, int y, int cx, int cy, int e, double s, const std::array<double, N>& q) {
  const int dy = y - cy;
  if (dy < -6 * e || dy >= 6 * e || !InView(x, y) || x == 607) return -1;
  for (size_t k = 0; k < N; ++k) {
    const double radicand = q[k] - double(dy) * dy;
    const int h = radicand < 0 ? 0 : static_cast<int>(std::sqrt(radicand) * s);
    if (x >= cx - h && x < cx + h) return static_cast<int>(k);
  }
  return -1;
}

struct Disc {
  int cx, cy, e;
  double s;
};
const Disc kDiscs[] = {{320, 200, 20, 1.0},
                       {20, 100, 30, 1.0},
                       {600, 360, 25, 1.5},
                       {320, 60, 30, 0.5},
                       {320, 200, 0, 1.0}};

TEST(DrawGlowDisc, FillsTheCoreWhiteAndWhitensTheHaloInTwoSteps) {
  for (const Disc& d : kDiscs) {
    const double q = double(d.e) * d.e;
    const std::array<double, 3> radii = {q, 1.05 * q, 1.1 * q};
    Screen s(RowBackground);  // one value a row, so the coarse remap matches a fine one
    DrawGlowDisc(s.View(), d.cx, d.cy, d.e, 999, d.s);
    EXPECT_TRUE(Matches(s, RowBackground,
                        [&](int x, int y, int p) {
                          switch (Zone(x, y, d.cx, d.cy, d.e, d.s, radii)) {
                            case 0:
                              return 255;
                            case 1:
                              return int{Remapped(14, uint8_t(p))};
                            case 2:
                              return int{Remapped(13, uint8_t(p))};
                          }
                          return p;
                        }))
        << d.cx << ", " << d.cy << ", " << d.e;
    Screen dark(RowBackground);
    DrawDarkDisc(dark.View(), d.cx, d.cy, d.e, 999, d.s);
    EXPECT_TRUE(Matches(dark, RowBackground,
                        [&](int x, int y, int p) {
                          switch (Zone(x, y, d.cx, d.cy, d.e, d.s, radii)) {
                            case 0:
                              return 0;
                            case 1:
                              return int{Remapped(11, uint8_t(p))};
                            case 2:
                              return int{Remapped(12, uint8_t(p))};
                          }
                          return p;
                        }))
        << d.cx << ", " << d.cy << ", " << d.e;
  }
}

TEST(DrawGlowDisc, RemapsLongHaloSpansInGroupsOfFour) {
  struct Case {
    int from, to;
    int source[12];  // per column from `from`: the column whose pixel it takes remapped
  };
  const Case cases[] = {
      {40, 45, {40, 41, 42, 43, 44}},                  // 5 pixels: 40..43 one by one, then 44
      {40, 49, {40, 41, 42, 43, 44, 44, 44, 44, 48}},  // a group at 44, then 48 alone
      {41, 44, {41, 42, 43}},                          // 4 or fewer: one by one
      {43, 53, {43, 44, 44, 44, 44, 48, 48, 48, 48, 52}},
  };
  for (const Case& c : cases) {
    Screen s;
    raster::Target(s.View()).RemapCoarse(100, c.from, c.to, 13);
    EXPECT_TRUE(Matches(s, Background,
                        [&](int x, int y, int p) {
                          if (y != 100 || x < c.from || x >= c.to) return p;
                          return int{Remapped(13, Background(c.source[x - c.from], y))};
                        }))
        << c.from << ".." << c.to;
  }
}

TEST(DrawLightRings, PaintsACoreAndSevenDitheredBands) {
  for (const Disc& d : kDiscs) {
    std::array<double, 8> radii{};
    const double m[8] = {1, 1.2, 1.3, 1.4, 1.5, 2, 4, 6};
    for (size_t k = 0; k < 8; ++k) radii[k] = double(d.e) * d.e * m[k];
    Screen s;
    DrawLightRings(s.View(), d.cx, d.cy, d.e, d.e, d.s);
    EXPECT_TRUE(Matches(s, Background,
                        [&](int x, int y, int p) {
                          const bool d8 = Dither(8, x, y);
                          switch (Zone(x, y, d.cx, d.cy, d.e, d.s, radii)) {
                            case 0:
                              return 17;
                            case 1:
                              return d8 ? 21 : 17;
                            case 2:
                              return 21;
                            case 3:
                              return d8 ? 22 : 21;
                            case 4:
                              return 22;
                            case 5:
                              return Dither(6, x, y) ? 22 : p;
                            case 6:
                              return Dither(2, x, y) ? 22 : p;
                            case 7:
                              return Dither(1, x, y) ? 22 : p;
                          }
                          return p;
                        }))
        << d.cx << ", " << d.cy << ", " << d.e;
  }
  // The pattern follows the screen: moved by 4 pixels, the drawing moves with it unchanged.
  Screen a(RowBackground), b(RowBackground);
  DrawLightRings(a.View(), 200, 200, 10, 10, 1.0);
  DrawLightRings(b.View(), 204, 200, 10, 10, 1.0);
  for (int x = 130; x < 270; ++x) ASSERT_EQ(a.At(x, 205), b.At(x + 4, 205)) << x;
}

}  // namespace
}  // namespace zr3
