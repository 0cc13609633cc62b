// Frames of effect routine 0's rays, beams and white ring, against pictures worked out by hand
// or drawn with the primitives at the places and sizes the stage's values give.
#include <gtest/gtest.h>

#include "effects/effect_state.h"
#include "effects/fx0/fx0_work.h"
#include "effects/fx0/rays_and_beams.h"
#include "effects/fx7/fx7_work.h"
#include "effects/raster/remap_primitives.h"
#include "state/game_state.h"
#include "tests/effects/raster/raster_screen.h"
#include "tests/support/saved_globals.h"

namespace zr3 {
namespace {

using test::Background;
using test::InView;
using test::Matches;
using test::Remapped;
using test::Screen;

// Ray 0 as given, the other five far above the screen.
void OneRay(std::array<FxPoint, 3> triangle) {
  for (auto& t : FxRayTriangles) t = {FxPoint{0, -2000}, FxPoint{10, -2010}, FxPoint{10, -1990}};
  FxRayTriangles[0] = triangle;
  for (int i = 0; i < kFxRays; ++i) FxRayBounds[i] = PointsBounds(FxRayTriangles[i], 3);
}

// The game state put back for the next test of the process.
class Fx0Frames : public ::testing::Test {
  SavedGlobal<GameState> saved_state_{CurrentState};
};

TEST_F(Fx0Frames, RayLightensTheRowsBetweenItsEdgeCrossings) {
  CurrentState = GameState();
  SetEffectByte(22, 100 / 8);  // centre (96, 200)
  SetEffectByte(23, 200 / 8);
  FxRingOuter = FxRingInner = 0;
  OneRay({FxPoint{0, 0}, FxPoint{400, -40}, FxPoint{400, 40}});
  Screen drawn;
  DrawFxRays(drawn.View());
  // Row dy (-40 to 39) spans x from |dy| x 10 up to 400, right end cut to 607 - 96; the row at
  // dy 40 meets the far edge and the lower edge at the same x and has no span.
  EXPECT_TRUE(Matches(drawn, Background, [](int x, int y, int p) {
    const int dy = y - 200, dx = x - 96;
    if (dy < -40 || dy > 39) return p;
    return dx >= 10 * std::abs(dy) && dx < 400 ? Remapped(14, static_cast<uint8_t>(p)) : p;
  }));
}

TEST_F(Fx0Frames, RaysCentredInTheCornerDrawOnlyInsideTheView) {
  CurrentState = GameState();
  SetEffectByte(22, 0);
  SetEffectByte(23, 0);
  FxRingOuter = FxRingInner = 0;
  OneRay({FxPoint{0, 0}, FxPoint{400, -40}, FxPoint{400, 40}});
  Screen drawn;
  DrawFxRays(drawn.View());
  // Rows 16 to 39 of the lower half, columns from 32 (or 10 x y) up to 400.
  EXPECT_TRUE(Matches(drawn, Background, [](int x, int y, int p) {
    if (!InView(x, y) || y > 39 || x < 10 * y || x >= 400) return p;
    return static_cast<int>(Remapped(14, static_cast<uint8_t>(p)));
  }));
  // A ray wholly outside the view draws nothing.
  OneRay({FxPoint{-100, -100}, FxPoint{-50, -150}, FxPoint{-50, -60}});
  Screen untouched;
  DrawFxRays(untouched.View());
  EXPECT_TRUE(Matches(untouched, Background, [](int, int, int p) { return p; }));
}

TEST_F(Fx0Frames, WhiteRingRowsAndSpans) {
  Screen drawn;
  FxWhiteRing(drawn.View(), 5, 3, 300, 200);
  // dy -4 to 4 (the row dy = 5 is the end, dy = -5 has no width): w1 = trunc(sqrt(25 - dy^2)),
  // w2 = trunc(sqrt(9 - dy^2)) or 0.
  const int w1[] = {3, 4, 4, 4, 5, 4, 4, 4, 3};
  const int w2[] = {0, 0, 2, 2, 3, 2, 2, 0, 0};
  EXPECT_TRUE(Matches(drawn, Background, [&](int x, int y, int p) {
    const int dy = y - 200;
    if (dy < -4 || dy > 4) return p;
    const int o = w1[dy + 4], i = w2[dy + 4];
    return (x >= 300 - o && x < 300 - i) || (x >= 300 + i && x < 300 + o) ? 255 : p;
  }));
}

TEST_F(Fx0Frames, HugeWhiteRingFillsTheViewWithoutOverflowing) {
  Screen drawn;
  FxWhiteRing(drawn.View(), 100000, 0, 300, 200);
  // Both halves are held to columns 32..607, end exclusive: column 607 stays.
  EXPECT_TRUE(Matches(drawn, Background, [](int x, int y, int p) {
    return InView(x, y) && x < 607 && y < 367 ? 255 : p;
  }));
  Screen hollow;
  FxWhiteRing(hollow.View(), 100000, 99990, 300, 200);
  EXPECT_TRUE(Matches(hollow, Background, [](int, int, int p) { return p; }));
}

TEST_F(Fx0Frames, BeamsOfTheFirstAndLastSubStages) {
  // Sub-stage 1 with the first beam's start values: half width 3, top 88; no outer edges.
  FxSubStage = 1;
  FxCounterA = 88;
  FxCounterB = 30;
  FxBeamToggle = 0;
  Screen drawn, recipe;
  DrawFxBeams(drawn.View());
  PixelView r = recipe.View();
  RemapDisc(r, 127, 104, 20, 16, 13);
  FillDisc(r, 127, 104, 18, 14, 17);
  RemapRect(r, 124, 88, 130, 104, 13);
  DrawVLine(r, 123, 88, 109, 21);
  DrawVLine(r, 131, 88, 109, 21);
  DrawVLine(r, 122, 88, 108, 21);
  DrawVLine(r, 132, 88, 108, 21);
  EXPECT_EQ(drawn.bytes, recipe.bytes);

  // Sub-stage 5: beams 1 and 3 plain through row 14, 2 and 4 from y 104 with edges from y 16,
  // the outer edges while the toggle is set.
  FxSubStage = 5;
  FxBeamToggle = 1;
  Screen last, want;
  DrawFxBeams(last.View());
  r = want.View();
  const int feet[4][2] = {{127, 104}, {127, 264}, {510, 104}, {510, 264}};
  for (int k = 0; k < 4; ++k) {
    const int x = feet[k][0], y = feet[k][1];
    RemapDisc(r, x, y, 20, 16, 13);
    FillDisc(r, x, y, 18, 14, 17);
    if (k % 2 == 0) {
      RemapRect(r, x - 12, 16, x + 12, y, 14);
      continue;
    }
    RemapRect(r, x - 12, 104, x + 12, y, 13);
    for (int side : {-1, 1}) {
      DrawVLine(r, x + side * 13, 16, y + 5, 21);
      DrawVLine(r, x + side * 14, 16, y + 4, 21);
      DrawVLine(r, x + side * 15, 16, y, 22);
    }
  }
  EXPECT_EQ(last.bytes, want.bytes);
}

// Sub-stages 2 to 4 beam by beam, each drawn as the table of the rise gives it: its glow and
// core, its rectangle through its row, and its edge lines when it has them.
TEST_F(Fx0Frames, BeamsOfTheMiddleSubStagesFollowTheirTable) {
  enum Kind { kNone, kRising, kFinished, kFinishedLow };
  struct Beam {
    Kind kind;
    int row;
    bool edges;
  };
  const Beam steps[3][4] = {
      {{kFinished, 13, true}, {kRising, 13, true}, {kNone, 0, false}, {kNone, 0, false}},
      {{kFinished, 14, false}, {kFinished, 13, true}, {kRising, 13, true}, {kNone, 0, false}},
      {{kFinished, 14, false},
       {kFinishedLow, 13, true},
       {kFinished, 13, true},
       {kRising, 13, true}},
  };
  const int feet[4][2] = {{127, 104}, {127, 264}, {510, 104}, {510, 264}};
  for (int sub = 2; sub <= 4; ++sub) {
    for (int toggle : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "sub-stage " << sub << ", toggle " << toggle);
      FxSubStage = sub;
      FxCounterA = 100;  // a rising beam's top
      FxCounterB = 75;   // its half width 7
      FxBeamToggle = toggle;
      Screen drawn, want;
      DrawFxBeams(drawn.View());
      const PixelView r = want.View();
      for (int k = 0; k < 4; ++k) {
        const Beam& b = steps[sub - 2][k];
        if (b.kind == kNone) continue;
        const int x = feet[k][0], y = feet[k][1];
        RemapDisc(r, x, y, 20, 16, 13);
        FillDisc(r, x, y, 18, 14, 17);
        const int w = b.kind == kRising ? 7 : 12;
        const int top = b.kind == kRising ? 100 : 16;
        RemapRect(r, x - w, b.kind == kFinishedLow ? 104 : top, x + w, y, b.row);
        if (!b.edges) continue;
        for (int side : {-1, 1}) {
          DrawVLine(r, x + side * (w + 1), top, y + 5, 21);
          DrawVLine(r, x + side * (w + 2), top, y + 4, 21);
          if (toggle != 0) DrawVLine(r, x + side * (w + 3), top, y, 22);
        }
      }
      EXPECT_EQ(drawn.bytes, want.bytes);
    }
  }
}

}  // namespace
}  // namespace zr3
