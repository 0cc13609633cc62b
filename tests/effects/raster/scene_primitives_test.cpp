// The raster primitives of the effect scenes, against references that decide each pixel on its
// own and spans worked out by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "effects/raster/scene_primitives.h"
#include "engine/display.h"
#include "engine/work_areas.h"
#include "tests/effects/raster/raster_screen.h"
#include "tests/support/headless_backend.h"

namespace zr3 {
namespace {

using test::Background;
using test::Dither;
using test::InView;
using test::Matches;
using test::Remapped;
using test::RowBackground;
using test::Screen;

std::vector<FxPoint> Closed(std::initializer_list<FxPoint> corners) {
  std::vector<FxPoint> p(corners);
  p.push_back(p.front());
  return p;
}

TEST(FillPolygon, FillsFromTheFirstRowUpToTheBottomRowBothEndsIncluded) {
  // A rectangle: every row from 50 to 79 spans 100..200; row 80, the bottom, is not filled.
  Screen rect;
  const auto box = Closed({{100, 50}, {200, 50}, {200, 80}, {100, 80}});
  FillPolygon(rect.View(), box, 4, 17);
  EXPECT_TRUE(Matches(rect, Background, [](int x, int y, int p) {
    return x >= 100 && x <= 200 && y >= 50 && y < 80 ? 17 : p;
  }));
  // A triangle with its apex on row 40: that row meets one corner only (its two crossings are
  // equal) and stays empty; row 40 + k spans 150 - k .. 150 + k.
  Screen tri;
  const auto apex = Closed({{150, 40}, {200, 90}, {100, 90}});
  FillPolygon(tri.View(), apex, 3, 13);
  EXPECT_TRUE(Matches(tri, Background, [](int x, int y, int p) {
    const int k = y - 40;
    const bool in = k >= 1 && y < 90 && x >= 150 - k && x <= 150 + k;
    return in ? Remapped(13, static_cast<uint8_t>(p)) : p;
  }));
}

// Row 70 passes through the left corner, where the first two edges meet at the same x: the
// second of those crossings is dropped and the third edge gives the right end.
TEST(FillPolygon, ARowThroughASideCornerTakesItsSecondCrossingFromALaterEdge) {
  Screen s;
  const auto kite = Closed({{150, 40}, {90, 70}, {150, 100}});
  FillPolygon(s.View(), kite, 3, 17);
  EXPECT_TRUE(Matches(s, Background, [](int x, int y, int p) {
    if (y <= 40 || y >= 100) return p;
    const int left = y <= 70 ? 150 - 2 * (y - 40) : 90 + 2 * (y - 70);
    return x >= left && x <= 150 ? 17 : p;
  }));
  EXPECT_EQ(s.At(90, 70), 17);
}

TEST(FillPolygon, IsCutAtTheViewsEdges) {
  Screen s;
  const auto box = Closed({{-20, 0}, {640, 0}, {640, 30}, {-20, 30}});
  FillPolygon(s.View(), box, 4, 22);
  // Column 607 is the last filled; rows start at 16 and end before the bottom row 30.
  EXPECT_TRUE(Matches(s, Background, [](int x, int y, int p) {
    return x >= 32 && x <= 607 && y >= 16 && y < 30 ? 22 : p;
  }));
}

TEST(RotateScenePoints, UsesTheExactQuarterTurn) {
  std::array<FxPoint, 1> p = {FxPoint{110, 50}};
  RotateScenePoints(p, 1, 64, 10, 50);
  EXPECT_EQ(p[0].x, 10);
  EXPECT_EQ(p[0].y, 150);
}

using Pixels = std::vector<std::pair<int, int>>;

TEST(DrawClippedLine, StepsItsErrorByFourTimesTheMinorDistance) {
  struct Case {
    int x0, y0, x1, y1;
    Pixels pixels;  // worked out by hand from the error rule
  };
  const Pixels shallow = {{40, 20}, {41, 21}, {42, 21}, {43, 22}, {44, 22}, {45, 23},
                          {46, 23}, {47, 24}, {48, 24}, {49, 25}, {50, 25}};
  Pixels mirrored;
  for (auto [x, y] : shallow) mirrored.emplace_back(90 - x, y);
  const Case cases[] = {
      {40, 20, 50, 25, shallow},
      {50, 25, 40, 20, shallow},  // drawn from the upper end either way
      {50, 20, 40, 25, mirrored},
      {100,
       100,
       102,
       110,
       {{100, 100},
        {100, 101},
        {101, 102},
        {101, 103},
        {101, 104},
        {101, 105},
        {101, 106},
        {102, 107},
        {102, 108},
        {102, 109},
        {102, 110}}},
      {300, 300, 300, 300, {{300, 300}}},
  };
  for (const Case& c : cases) {
    Screen s;
    DrawClippedLine(s.View(), c.x0, c.y0, c.x1, c.y1, 21);
    EXPECT_TRUE(Matches(s, Background,
                        [&](int x, int y, int p) {
                          return std::find(c.pixels.begin(), c.pixels.end(), std::pair{x, y}) !=
                                         c.pixels.end()
                                     ? 21
                                     : p;
                        }))
        << c.x0 << ", " << c.y0 << " to " << c.x1 << ", " << c.y1;
  }
}

TEST(DrawClippedLine, ClipsEachEndOnceAndDrawsNothingBeyondOneSide) {
  struct Case {
    int x0, y0, x1, y1;
    Pixels pixels;
  };
  Pixels row100;
  for (int x = 32; x <= 100; ++x) row100.emplace_back(x, 100);
  Pixels diagonal;  // slope 1 from (20, 10): the left border meets it at (32, 22)
  for (int x = 32; x <= 60; ++x) diagonal.emplace_back(x, x - 10);
  const Case cases[] = {
      {0, 100, 100, 100, row100},
      {20, 10, 60, 50, diagonal},
      // Through the top left corner region: the first end goes left to (32, 20 - 16), then up
      // to (0 + trunc(-2 x -4), 16) = (8, 16); the second end then clips onto that same point.
      {0, 20, 40, 0, {{8, 16}}},
      // Through the top right corner: right moves the first end to (607, 20 + trunc(0.5 x -13))
      // = (607, 14), top is not looked at again; the second end goes to (610, 16), then back
      // onto (607, 14).
      {620, 20, 580, 0, {{607, 14}}},
      // The first end lands at (32 + trunc(-2 x 22), 16) = (-12, 16), off the screen: nothing.
      {0, 10, 100, -40, {}},
      {0, 100, 20, 300, {}},     // both left of the view
      {100, 0, 500, 10, {}},     // both above it
      {620, 100, 700, 400, {}},  // both right of it
      {100, 370, 500, 470, {}},  // both below it
  };
  for (const Case& c : cases) {
    Screen s;
    DrawClippedLine(s.View(), c.x0, c.y0, c.x1, c.y1, 21);
    EXPECT_TRUE(Matches(s, Background,
                        [&](int x, int y, int p) {
                          return std::find(c.pixels.begin(), c.pixels.end(), std::pair{x, y}) !=
                                         c.pixels.end()
                                     ? 21
                                     : p;
                        }))
        << c.x0 << ", " << c.y0 << " to " << c.x1 << ", " << c.y1;
  }
}

// Lines along the view's first and last columns and rows are drawn whole; lines one beyond them
// draw nothing.
TEST(DrawClippedLine, DrawsALineOnTheViewsBorderAndNothingOneBeyondIt) {
  struct Case {
    int x0, y0, x1, y1;
    bool drawn;
  };
  const Case cases[] = {
      {607, 100, 607, 110, true}, {32, 110, 32, 100, true},   {100, 16, 110, 16, true},
      {110, 367, 100, 367, true}, {607, 367, 607, 367, true}, {608, 100, 608, 110, false},
      {31, 100, 31, 110, false},  {100, 15, 110, 15, false},  {100, 368, 110, 368, false},
  };
  for (const Case& c : cases) {
    Screen s;
    DrawClippedLine(s.View(), c.x0, c.y0, c.x1, c.y1, 21);
    // Each line runs along one row or one column: its pixels are the box between its ends.
    const auto on_line = [&c](int x, int y) {
      return x >= std::min(c.x0, c.x1) && x <= std::max(c.x0, c.x1) && y >= std::min(c.y0, c.y1) &&
             y <= std::max(c.y0, c.y1);
    };
    EXPECT_TRUE(Matches(s, Background,
                        [&](int x, int y, int p) { return c.drawn && on_line(x, y) ? 21 : p; }))
        << c.x0 << ", " << c.y0 << " to " << c.x1 << ", " << c.y1;
  }
}

// A line from (300, 200) inside the view whose second end lies beyond one side: that end moves
// onto the border along the slope measured from the first end, and the line is drawn as the one
// between the two ends inside. Measured from the second end, each would end one pixel off.
TEST(DrawClippedLine, ClipsTheSecondEndAtEachSideFromTheFirstEnd) {
  struct Case {
    int x1, y1;
    int cx, cy;            // the clipped end
    int wrong_x, wrong_y;  // the end measured from the second end
  };
  const Case cases[] = {
      {0, 297, 32, 286, 32, 287},      // left: 200 + trunc(97 / -300 x -268)
      {700, 103, 607, 126, 607, 125},  // right: 200 + trunc(-97 / 400 x 307)
      {403, 0, 394, 16, 395, 16},      // top: 300 + trunc(103 / -200 x -184)
      {197, 450, 232, 367, 231, 367},  // bottom: 300 + trunc(-103 / 250 x 167)
  };
  for (const Case& c : cases) {
    Screen clipped;
    DrawClippedLine(clipped.View(), 300, 200, c.x1, c.y1, 21);
    Screen inside;
    DrawClippedLine(inside.View(), 300, 200, c.cx, c.cy, 21);
    EXPECT_EQ(clipped.At(c.cx, c.cy), 21) << c.x1 << ", " << c.y1;
    EXPECT_EQ(clipped.At(c.wrong_x, c.wrong_y), Background(c.wrong_x, c.wrong_y))
        << c.x1 << ", " << c.y1;
    EXPECT_TRUE(Matches(clipped, Background, [&](int x, int y, int) { return inside.At(x, y); }))
        << c.x1 << ", " << c.y1;
  }
}

TEST(DrawClippedLine, StaysInTheViewUnlessItCrossesACornerAndNeverLeavesTheScreen) {
  // Lines from anywhere around the screen. One whose ends both lie within the view's rows, or
  // both within its columns, is clipped along one axis only and changes nothing outside the
  // view; one whose ends both lie inside is drawn whole. No line, corners crossed and all,
  // writes outside the 640 x 480 screen (the margins of the buffer).
  uint32_t seed = 1;
  const auto next = [&seed](int span) {
    seed = seed * 1103515245 + 12345;
    return static_cast<int>((seed >> 8) % static_cast<uint32_t>(span));
  };
  const auto between = [](int v, int lo, int hi) { return v >= lo && v <= hi; };
  Screen one_axis;
  Screen any;
  for (int i = 0; i < 600; ++i) {
    const int x0 = next(1240) - 300, y0 = next(1080) - 300;
    const int x1 = next(1240) - 300, y1 = next(1080) - 300;
    DrawClippedLine(any.View(), x0, y0, x1, y1, 21);
    if ((between(y0, 16, 367) && between(y1, 16, 367)) ||
        (between(x0, 32, 607) && between(x1, 32, 607))) {
      DrawClippedLine(one_axis.View(), x0, y0, x1, y1, 21);
    }
    if (InView(x0, y0) && InView(x1, y1)) {
      EXPECT_EQ(any.At(x0, y0), 21);
      EXPECT_EQ(any.At(x1, y1), 21);
    }
  }
  EXPECT_TRUE(Matches(one_axis, Background,
                      [&](int x, int y, int p) { return InView(x, y) ? one_axis.At(x, y) : p; }));
  EXPECT_TRUE(Matches(any, Background, [&](int x, int y, int) { return any.At(x, y); }));
  // Ends far beyond the screen, where a corner's rounding throws an end further still.
  Screen far;
  const int big = 1 << 30;
  for (auto [x0, y0, x1, y1] : std::vector<std::array<int, 4>>{{-big, 15, big, 14},
                                                               {0, -big, 1, big},
                                                               {-big, -big, big, big},
                                                               {INT32_MIN, 20, 40, 0}}) {
    DrawClippedLine(far.View(), x0, y0, x1, y1, 21);
  }
  EXPECT_TRUE(Matches(far, Background, [&](int x, int y, int) { return far.At(x, y); }));
}

TEST(Ellipses, FillReachesRow367WhereTheRemapsStopAt366) {
  // Rows 350 to 367 (fill) or 366 (remaps); half width sqrt(100 - dy^2) * 2.
  const auto half = [](int y) {
    const int dy = y - 360;
    return static_cast<int>(std::sqrt(100.0 - dy * dy) * (20.0 / 10.0));
  };
  Screen fill;
  FillEllipse(fill.View(), 320, 360, 20, 10, 17);
  EXPECT_TRUE(Matches(fill, Background, [&](int x, int y, int p) {
    return y >= 350 && y <= 367 && x >= 320 - half(y) && x < 320 + half(y) ? 17 : p;
  }));
  Screen remap;
  RemapEllipse(remap.View(), 320, 360, 20, 10, 12);
  EXPECT_TRUE(Matches(remap, Background, [&](int x, int y, int p) {
    const bool in = y >= 350 && y <= 366 && x >= 320 - half(y) && x < 320 + half(y);
    return in ? Remapped(12, static_cast<uint8_t>(p)) : p;
  }));
  // The two halves make the whole ellipse: the upper one ends with the centre row.
  Screen halves;
  RemapHalfEllipse(halves.View(), 320, 360, 20, 10, 12, 1);
  EXPECT_EQ(halves.At(320, 360), Remapped(12, Background(320, 360)));
  EXPECT_EQ(halves.At(320, 361), Background(320, 361));
  RemapHalfEllipse(halves.View(), 320, 360, 20, 10, 12, 0);
  EXPECT_EQ(halves.bytes, remap.bytes);
  // No rows at all without a vertical radius.
  Screen flat;
  FillEllipse(flat.View(), 320, 200, 20, 0, 17);
  RemapEllipse(flat.View(), 320, 200, 20, 0, 12);
  EXPECT_TRUE(Matches(flat, Background, [](int, int, int p) { return p; }));
}

// The half widths of a ring's row, stretched by k.
int RingHalf(int r, int dy, double k) {
  const double radicand = double(r) * r - double(dy) * dy;
  if (r <= 0 || radicand < 0) return 0;
  return static_cast<int>(std::sqrt(radicand) * (k * r) / r);
}

bool InRing(int x, int y, int outer, int inner, int cx, int cy, double k) {
  const int dy = y - cy;
  if (dy < -outer || dy >= outer || !InView(x, y) || y == 367 || x == 607) return false;
  const int ho = RingHalf(outer, dy, k);
  const int hi = RingHalf(std::max(inner, 0), dy, k);
  return (x >= cx - ho && x < cx - hi) || (x >= cx + hi && x < cx + ho);
}

TEST(Rings, FillOrRemapTheBandBetweenTwoEllipses) {
  struct Case {
    int outer, inner, cx, cy;
  };
  for (const Case& c : {Case{10, 5, 320, 200}, Case{30, -1, 320, 200}, Case{60, 50, 40, 30},
                        Case{40, 38, 590, 350}, Case{0, -1, 320, 296}}) {
    SCOPED_TRACE(testing::Message()
                 << c.outer << ", " << c.inner << " at " << c.cx << ", " << c.cy);
    Screen ring;
    FillRing(ring.View(), c.outer, c.inner, c.cx, c.cy, 17);
    EXPECT_TRUE(Matches(ring, Background, [&](int x, int y, int p) {
      return InRing(x, y, c.outer, c.inner, c.cx, c.cy, 1.0) ? 17 : p;
    }));
    Screen wide;
    FillRingWide(wide.View(), c.outer, c.inner, c.cx, c.cy, 17);
    EXPECT_TRUE(Matches(wide, Background, [&](int x, int y, int p) {
      return InRing(x, y, c.outer, c.inner, c.cx, c.cy, 1.2) ? 17 : p;
    }));
    Screen flat;
    RemapRingFlat(flat.View(), c.outer, c.inner, c.cx, c.cy);
    EXPECT_TRUE(Matches(flat, Background, [&](int x, int y, int p) {
      return InRing(x, y, c.outer, c.inner, c.cx, c.cy, 2.0) ? Remapped(13, uint8_t(p)) : p;
    }));
  }
}

TEST(RemapBands, WhitensTheEdgeRowsCoarselyAndFillsTheBand) {
  // c 100, h 20: row 78 through row 13, 79 through 14, 80..119 white, 120 through 14, 121
  // through 13. Whitened rows: columns 32..35 and 604..606 one by one, the blocks of four from
  // 36 take their first pixel's value; column 607 is never touched.
  const auto coarse = [](int row, int x, int y) {
    const int from = x < 36 || x > 603 ? x : 36 + (x - 36) / 4 * 4;
    return Remapped(row, Background(from, y));
  };
  Screen s;
  RemapBands(s.View(), 100, 20);
  EXPECT_TRUE(Matches(s, Background, [&](int x, int y, int p) {
    if (x < 32 || x > 606) return p;
    if (y >= 80 && y < 120) return 255;
    if (y == 79 || y == 120) return int{coarse(14, x, y)};
    if (y == 78 || y == 121) return int{coarse(13, x, y)};
    return p;
  }));
  // Cut at the top: c 20, h 10 whitens rows 16..29 and remaps row 30 through row 13.
  Screen top;
  RemapBands(top.View(), 20, 10);
  EXPECT_TRUE(Matches(top, Background, [&](int x, int y, int p) {
    if (x < 32 || x > 606) return p;
    if (y >= 16 && y < 30) return 255;
    return y == 30 ? int{coarse(13, x, y)} : p;
  }));
}

// Colour of light band k (0 the core) at a pixel, as the pillar and the light rings paint it;
// -1 leaves the pixel.
int LightBand(int k, int x, int y) {
  switch (k) {
    case 0:
      return 17;
    case 1:
      return Dither(8, x, y) ? 21 : 17;
    case 2:
      return 21;
    case 3:
      return Dither(8, x, y) ? 22 : 21;
    case 4:
      return 22;
    case 5:
      return Dither(6, x, y) ? 22 : -1;
    case 6:
      return Dither(2, x, y) ? 22 : -1;
    case 7:
      return Dither(1, x, y) ? 22 : -1;
  }
  return -1;
}

// The innermost of the nested spans [left[k], right[k]) that holds x, or -1.
template <size_t N>
int Innermost(int x, const std::array<int, N>& left, const std::array<int, N>& right) {
  for (size_t k = 0; k < N; ++k) {
    if (x >= std::max(left[k], 32) && x < std::min(right[k], 607)) return static_cast<int>(k);
  }
  return -1;
}

TEST(DrawLightPillar, PaintsEightBandsOfFixedWidthDownTheRows) {
  // r 20: half widths 20, 21, 22, 23, 24, 28, 40, 48 (sqrt of 400 x 1, 1.2, 1.3, 1.4, 1.5, 2,
  // 4, 6, truncated).
  const std::array<int, 8> half = {20, 21, 22, 23, 24, 28, 40, 48};
  struct Case {
    int cx, top, bottom, first, last;
  };
  for (const Case& c : {Case{320, 10, 20, 16, 19}, Case{320, 360, 400, 360, 366},
                        Case{40, 100, 101, 100, 100}, Case{600, 200, 202, 200, 201}}) {
    std::array<int, 8> left{}, right{};
    for (size_t k = 0; k < 8; ++k) left[k] = c.cx - half[k], right[k] = c.cx + half[k];
    Screen s;
    DrawLightPillar(s.View(), c.cx, c.top, c.bottom, 20);
    EXPECT_TRUE(Matches(s, Background,
                        [&](int x, int y, int p) {
                          if (y < c.first || y > c.last) return p;
                          const int k = Innermost(x, left, right);
                          const int colour = k < 0 ? -1 : LightBand(k, x, y);
                          return colour < 0 ? p : colour;
                        }))
        << c.cx << ", " << c.top << ".." << c.bottom;
  }
}

// Rows of a dithered rim or halo: bands 1..5 between the ellipses r^2 x 1, 1.2, ..., 2.
int DitherZone(int x, int y, int cx, int cy, int r, double stretch) {
  const int dy = y - cy;
  if (dy < -2 * r || dy >= 2 * r || !InView(x, y) || x == 607) return -1;
  const double m[6] = {1, 1.2, 1.4, 1.6, 1.8, 2};
  std::array<int, 6> left{}, right{};
  for (int k = 0; k < 6; ++k) {
    const double q = double(r) * r * m[k] - double(dy) * dy;
    const int h = q < 0 ? 0 : static_cast<int>(std::sqrt(q) * stretch);
    left[static_cast<size_t>(k)] = cx - h;
    right[static_cast<size_t>(k)] = cx + h;
  }
  return Innermost(x, left, right);
}

TEST(DitherRims, SetTheColourWhereTheirZonesMaskIsSet) {
  const int rim[6] = {0, 1, 2, 4, 6, 8};   // zone k's mask, denser outward
  const int halo[6] = {0, 8, 6, 4, 2, 1};  // thinner outward
  struct Case {
    int cx, cy, r;
    double stretch;
  };
  for (const Case& c : {Case{320, 200, 20, 1.0}, Case{50, 360, 30, 1.5}, Case{600, 20, 12, 0.5}}) {
    Screen a, b;
    DrawDitherRim(a.View(), c.cx, c.cy, c.r, c.stretch, 22);
    DrawDitherHalo(b.View(), c.cx, c.cy, c.r, c.stretch, 22);
    const auto expect = [&](const int(&masks)[6]) {
      return [&](int x, int y, int p) {
        const int zone = DitherZone(x, y, c.cx, c.cy, c.r, c.stretch);
        return zone > 0 && Dither(masks[zone], x, y) ? 22 : p;
      };
    };
    EXPECT_TRUE(Matches(a, Background, expect(rim))) << c.cx << ", " << c.cy;
    EXPECT_TRUE(Matches(b, Background, expect(halo))) << c.cx << ", " << c.cy;
  }
}

TEST(CopyTileSheet, LaysChipsOutFromASheetSixteenChipsWide) {
  ASSERT_TRUE(AllocWorkAreas());
  for (int chip : {5, 6, 21, 22}) {
    for (int i = 0; i < 256; ++i) Chip[chip * 256 + i] = static_cast<uint8_t>(chip + i / 16);
  }
  std::vector<uint8_t> sheet(32 * 32, 0);
  ASSERT_TRUE(CopyTileSheet(sheet, 5, 2, 2));
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      const int chip = 5 + (x / 16) + 16 * (y / 16);
      ASSERT_EQ(sheet[static_cast<size_t>(y * 32 + x)], chip + y % 16) << x << ", " << y;
    }
  }
  // A sheet reaching past the last chip, or a buffer too small, copies nothing.
  EXPECT_FALSE(CopyTileSheet(sheet, static_cast<int32_t>(kChipCount) - 1, 2, 1));
  std::vector<uint8_t> small(32 * 32 - 1, 0);
  EXPECT_FALSE(CopyTileSheet(small, 5, 2, 2));
  EXPECT_EQ(small, std::vector<uint8_t>(32 * 32 - 1, 0));
  FreeWorkAreas();
}

TEST(FillViewColour, SetsThePlayViewOfTheSurfaceOnly) {
  ASSERT_TRUE(StartHeadless());
  ASSERT_TRUE(InitDraw());
  ClearSurface(1);
  FillViewColour(1, 9);
  LockSurface(1);
  const PixelView v = LockedView();
  ASSERT_NE(v.pixels, nullptr);
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      ASSERT_EQ(v.Row(y)[x], InView(x, y) ? 9 : 0) << x << ", " << y;
    }
  }
  UnlockSurface();
  EXPECT_EQ(LockedSurface, -1);
}

}  // namespace
}  // namespace zr3
