// The remap primitives and the point helpers of the effect routines, against references that
// decide each pixel on its own.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "effects/raster/fx_tables.h"
#include "effects/raster/remap_primitives.h"
#include "tests/effects/raster/raster_screen.h"

namespace zr3 {
namespace {

using test::Background;
using test::InView;
using test::Matches;
using test::Remapped;
using test::Screen;

TEST(FxTables, HoldTheTruncatedWavesOfTheirSteps) {
  // Routine 0's step falls short of a quarter turn at 64, so the peaks read 255.
  EXPECT_EQ(FxSin[64], 255);
  EXPECT_EQ(FxCos[128], -255);
  EXPECT_EQ(FxCos[0], 256);
  EXPECT_EQ(FxSin[0], 0);
  EXPECT_EQ(FxCos[64], 0);
  EXPECT_EQ(FxSin[192], -255);
  EXPECT_EQ(FxSin[255], -6);  // 256 sin(255 x 0.02454296875) = -6.46
  // Routine 7's pair steps 2 pi / 256 exactly.
  EXPECT_EQ(SinTable[64], 256);
  EXPECT_EQ(CosTable[128], -256);
  EXPECT_EQ(CosTable[0], 256);
  EXPECT_EQ(SinTable[255], -6);  // 256 sin(-2 pi / 256) = -6.28
  EXPECT_EQ(SinTable[32], 181);  // 256 / sqrt 2 = 181.02
}

TEST(RotatePoints, TurnsAboutTheCentreWithArithmeticShifts) {
  struct Case {
    int16_t x, y;
    int32_t a, cx, cy;
    int16_t want_x, want_y;
  };
  const Case cases[] = {
      {110, 50, 0, 10, 50, 110, 50},         // angle 0 keeps the point
      {110, 50, 64, 10, 50, 10, 149},        // (100 x 255) >> 8 = 99
      {-90, 50, 64, 10, 50, 10, -50},        // -25500 >> 8 = -100: the shift rounds down
      {110, 50, 128, 10, 50, -90, 50},       // (100 x -255) >> 8 = -100
      {110, 50, 256 + 64, 10, 50, 10, 149},  // only the low 8 bits of the angle count
  };
  for (const Case& c : cases) {
    std::array<FxPoint, 2> p = {FxPoint{c.x, c.y}, FxPoint{c.x, c.y}};
    RotatePoints(p, 1, c.a, c.cx, c.cy);
    EXPECT_EQ(p[0].x, c.want_x) << c.a;
    EXPECT_EQ(p[0].y, c.want_y) << c.a;
    EXPECT_EQ(p[1].x, c.x) << "only n points turn";
  }
  // The offsets are 16-bit values: 30000 - (-10000) wraps to -25536.
  std::array<FxPoint, 1> far = {FxPoint{30000, 0}};
  RotatePoints(far, 1, 0, -10000, 0);
  EXPECT_EQ(far[0].x, static_cast<int16_t>(-10000 + ((-25536 * 256) >> 8)));
}

TEST(PointsBounds, BoxesTheFirstNPointsAndFallsBackToTheFirstPoint) {
  const std::array<FxPoint, 4> p = {FxPoint{5, -3}, FxPoint{-7, 9}, FxPoint{12, 4},
                                    FxPoint{100, 100}};
  const PointBounds b = PointsBounds(p, 3);
  EXPECT_EQ(b.min_x, -7);
  EXPECT_EQ(b.max_x, 12);
  EXPECT_EQ(b.min_y, -3);
  EXPECT_EQ(b.max_y, 9);
  for (int n : {0, -1}) {
    const PointBounds one = PointsBounds(p, n);
    EXPECT_EQ(one.min_x, 5);
    EXPECT_EQ(one.max_x, 5);
    EXPECT_EQ(one.min_y, -3);
    EXPECT_EQ(one.max_y, -3);
  }
}

// Whether (x, y) lies in the disc's span: rows cy - ry .. cy + ry - 1 and columns
// cx - h .. cx + h - 1, cut to columns 32..606 and rows 16..366.
bool InDisc(int x, int y, int cx, int cy, int rx, int ry) {
  const int dy = y - cy;
  if (dy < -ry || dy >= ry || y < 16 || y >= 367 || x < 32 || x >= 607) return false;
  const int h = static_cast<int>(std::sqrt(double(ry) * ry - double(dy) * dy) * rx / ry);
  return x >= cx - h && x < cx + h;
}

TEST(RemapDisc, RemapsTheRowsAndHalfWidthsOfTheEllipseCutToTheView) {
  struct Case {
    int cx, cy, rx, ry;
  };
  for (const Case& c : {Case{320, 200, 10, 10}, Case{40, 20, 30, 20}, Case{600, 360, 30, 20},
                        Case{320, 200, 40, 0}, Case{320, 200, 0, 10}, Case{320, 200, 200, 300}}) {
    SCOPED_TRACE(testing::Message() << c.cx << ", " << c.cy << ", " << c.rx << ", " << c.ry);
    Screen s;
    RemapDisc(s.View(), c.cx, c.cy, c.rx, c.ry, 13);
    EXPECT_TRUE(Matches(s, Background, [&](int x, int y, int p) {
      return InDisc(x, y, c.cx, c.cy, c.rx, c.ry) ? Remapped(13, static_cast<uint8_t>(p)) : p;
    }));
  }
  // Pinned by hand: the middle row spans 310..329, the row 9 below it 316..323, the top row none.
  Screen s;
  RemapDisc(s.View(), 320, 200, 10, 10, 11);
  EXPECT_EQ(s.At(310, 200), Remapped(11, Background(310, 200)));
  EXPECT_EQ(s.At(329, 200), Remapped(11, Background(329, 200)));
  EXPECT_EQ(s.At(330, 200), Background(330, 200));
  EXPECT_EQ(s.At(316, 209), Remapped(11, Background(316, 209)));
  EXPECT_EQ(s.At(315, 209), Background(315, 209));
  EXPECT_EQ(s.At(324, 209), Background(324, 209));
  EXPECT_EQ(s.At(320, 190), Background(320, 190));
}

TEST(FillDisc, FillsTheSameSpans) {
  Screen s;
  FillDisc(s.View(), 200, 150, 18, 14, 17);
  EXPECT_TRUE(Matches(s, Background,
                      [](int x, int y, int p) { return InDisc(x, y, 200, 150, 18, 14) ? 17 : p; }));
  // Reaching past the view, the disc is cut at its edges rather than written outside.
  Screen edge;
  FillDisc(edge.View(), 20, 10, 40, 30, 17);
  EXPECT_TRUE(Matches(edge, Background,
                      [](int x, int y, int p) { return InDisc(x, y, 20, 10, 40, 30) ? 17 : p; }));
}

TEST(RemapRect, RemapsTheInclusiveRectangleClampedToTheView) {
  struct Case {
    int x1, y1, x2, y2;
  };
  for (const Case& c : {Case{100, 50, 120, 60}, Case{0, 0, 700, 500}, Case{600, 360, 607, 367},
                        Case{50, 50, 40, 60}}) {
    Screen s;
    RemapRect(s.View(), c.x1, c.y1, c.x2, c.y2, 14);
    EXPECT_TRUE(Matches(s, Background,
                        [&](int x, int y, int p) {
                          const bool in =
                              InView(x, y) && x >= c.x1 && x <= c.x2 && y >= c.y1 && y <= c.y2;
                          return in ? Remapped(14, static_cast<uint8_t>(p)) : p;
                        }))
        << c.x1 << ", " << c.y1 << ", " << c.x2 << ", " << c.y2;
  }
}

TEST(DrawVLine, DrawsOnlyColumns32To607AndRows16To367) {
  struct Case {
    int x, y1, y2;
    bool drawn;
  };
  for (const Case& c :
       {Case{31, 100, 200, false}, Case{32, 100, 200, true}, Case{607, 100, 200, true},
        Case{608, 100, 200, false}, Case{300, 0, 479, true}, Case{300, 200, 100, false}}) {
    Screen s;
    DrawVLine(s.View(), c.x, c.y1, c.y2, 21);
    EXPECT_TRUE(Matches(s, Background,
                        [&](int x, int y, int p) {
                          return c.drawn && x == c.x && y >= std::max(c.y1, 16) &&
                                         y <= std::min(c.y2, 367)
                                     ? 21
                                     : p;
                        }))
        << c.x << ", " << c.y1 << ", " << c.y2;
  }
}

}  // namespace
}  // namespace zr3
