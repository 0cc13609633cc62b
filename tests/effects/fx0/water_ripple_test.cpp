// The water ripple: the drop, the fields after the first steps from routine 0's drop at
// (500, 300), the propagation's shifts, and what the renderer writes where.
#include <gtest/gtest.h>

#include <cstdint>

#include "effects/fx0/fx0_work.h"
#include "effects/fx0/water_ripple.h"
#include "engine/display.h"
#include "engine/work_areas.h"
#include "platform/backend.h"
#include "state/game_state.h"
#include "tests/support/engine_globals.h"
#include "tests/support/headless_backend.h"

namespace zr3 {
namespace {

int32_t H(int field, int x, int y) {
  return RippleField[static_cast<size_t>(field)][static_cast<size_t>(y * 256 + x)];
}
int32_t& Cell(int field, int x, int y) {
  return RippleField[static_cast<size_t>(field)][static_cast<size_t>(y * 256 + x)];
}

uint8_t Pattern(int x, int y) {
  return static_cast<uint8_t>((x * 5 + y * 11) % 251 + 1);
}
constexpr uint8_t kLater = 0xAB;

class RippleTest : public testing::Test {
  SavedEngineGlobals saved_engine_;

 protected:
  void SetUp() override {
    ASSERT_TRUE(StartHeadless());
    ASSERT_TRUE(InitDraw());
    ASSERT_TRUE(AllocWorkAreas());
    CurrentState = GameState();
  }
  void TearDown() override {
    FreeWorkAreas();
    platform::StopBackend();
  }
  // The back buffer filled by fill(x, y).
  void Paint(uint8_t (*fill)(int, int)) {
    LockSurface(1);
    const PixelView v = LockedView();
    for (int y = 0; y < 480; ++y) {
      for (int x = 0; x < 640; ++x) v.Row(y)[x] = fill(x, y);
    }
    UnlockSurface();
  }
  uint8_t At(int x, int y) {
    LockSurface(1);
    const uint8_t p = LockedView().Row(y)[x];
    UnlockSurface();
    return p;
  }
};

TEST_F(RippleTest, DropFillsTheCellsInsideItsRadiusWithTheUpperEndsExclusive) {
  RippleStart(500, 300, 4, 400, 10);
  int filled = 0;
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      EXPECT_EQ(H(1, x, y), 0);
      if (H(0, x, y) == 0) continue;
      ASSERT_EQ(H(0, x, y), 400);
      ++filled;
    }
  }
  // dx and dy from -10 to 9 with dx^2 + dy^2 < 100.
  EXPECT_EQ(filled, 305);
  struct Case {
    int x, y, h;
  };
  const Case cases[] = {{128, 128, 400}, {118, 128, 0}, {119, 128, 400}, {137, 128, 400},
                        {138, 128, 0},   {128, 118, 0}, {128, 119, 400}, {128, 137, 400},
                        {121, 121, 400}, {120, 122, 0}};
  for (const Case& c : cases) EXPECT_EQ(H(0, c.x, c.y), c.h) << c.x << ", " << c.y;
  EXPECT_EQ(RippleCurrent, 0);
  EXPECT_EQ(RippleStepCount, 0);
}

TEST_F(RippleTest, DropsAtTheCornersNeverTouchTheBorder) {
  RippleStart(500, 300, 4, 0, 10);
  RippleDrop(1, 1, 5, 7, RippleField[0]);
  RippleDrop(254, 254, 5, 7, RippleField[0]);
  EXPECT_EQ(H(0, 1, 1), 7);
  EXPECT_EQ(H(0, 254, 254), 7);
  EXPECT_EQ(H(0, 250, 254), 7);
  EXPECT_EQ(H(0, 254, 250), 7);
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(H(0, i, 0), 0);
    EXPECT_EQ(H(0, 0, i), 0);
    EXPECT_EQ(H(0, i, 255), 0);
    EXPECT_EQ(H(0, 255, i), 0);
  }
}

TEST_F(RippleTest, FieldsAfterTheFirstTwoStepsFromTheDropAt500_300) {
  RippleStart(500, 300, 4, 400, 10);
  RippleStep(4);
  EXPECT_EQ(RippleCurrent, 1);
  EXPECT_EQ(RippleStepCount, 1);
  struct Case {
    int x, y, h;
  };
  // Inside the drop all 8 neighbours are 400: 3200 >> 2 = 800, less 800 >> 4. Just outside its
  // right and left edges three neighbours are 400: 300 less 18. Beyond those, nothing.
  const Case first[] = {{128, 128, 750}, {138, 128, 282}, {118, 128, 282},
                        {117, 128, 0},   {139, 128, 0},   {128, 138, 282}};
  for (const Case& c : first) EXPECT_EQ(H(1, c.x, c.y), c.h) << c.x << ", " << c.y;
  RippleStep(4);
  EXPECT_EQ(RippleCurrent, 0);
  // 8 x 750 >> 2 = 1500, less the 400 there before: 1100, less 1100 >> 4 = 68.
  EXPECT_EQ(H(0, 128, 128), 1032);
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(H(0, i, 0), 0);
    EXPECT_EQ(H(1, 255, i), 0);
  }
}

TEST_F(RippleTest, PropagationShiftsArithmetically) {
  RippleStart(500, 300, 4, 0, 10);
  // The neighbours of (5, 5) in field 1 sum to -24: -6, less the 1 there: -7; -7 >> 4 is -1.
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) Cell(1, 5 + dx, 5 + dy) = (dx || dy) ? -3 : 1000;
  }
  Cell(0, 5, 5) = 1;
  RippleUpdate(0, 4);
  EXPECT_EQ(H(0, 5, 5), -6);
  // (4, 4) has 1000 and two -3 among its neighbours: 994 >> 2 = 248, less 248 >> 4 = 15.
  EXPECT_EQ(H(0, 4, 4), 233);
}

TEST_F(RippleTest, RendererSamplesTheSnapshotShiftedByAnEighthOfTheHeight) {
  Paint(Pattern);
  RippleStart(500, 300, 4, 0, 10);  // the square spans x 372 to 627, y 172 to 427
  Paint([](int, int) { return kLater; });
  Cell(0, 10, 10) = 24;   // 3 x 257 on: (13, 13)
  Cell(0, 20, 20) = -9;   // -9 >> 3 = -2: (18, 18)
  Cell(0, 1, 1) = -80;    // 257 - 2570 wraps to 63223: (247, 246)
  Cell(0, 234, 194) = 7;  // 7 >> 3 = 0
  RenderRipple();
  EXPECT_EQ(LockedSurface, -1);
  struct Case {
    int x, y;    // cell
    int sx, sy;  // snapshot pixel it shows
  };
  const Case cases[] = {{10, 10, 13, 13},
                        {20, 20, 18, 18},
                        {1, 1, 247, 246},
                        {100, 100, 100, 100},
                        {234, 194, 234, 194}};
  for (const Case& c : cases) {
    EXPECT_EQ(At(372 + c.x, 172 + c.y), Pattern(372 + c.sx, 172 + c.sy)) << c.x << ", " << c.y;
  }
  // Column 607 and row 367 of the view, and the square's border cells, are left alone.
  EXPECT_EQ(At(607, 250), kLater);
  EXPECT_EQ(At(606, 250), Pattern(606, 250));
  EXPECT_EQ(At(450, 367), kLater);
  EXPECT_EQ(At(450, 366), Pattern(450, 366));
  EXPECT_EQ(At(372, 250), kLater);
  EXPECT_EQ(At(450, 172), kLater);
}

TEST_F(RippleTest, RendererLeavesTheViewsLeftColumnAndTopRowAlone) {
  Paint(Pattern);
  RippleStart(159, 143, 4, 0, 10);  // cell (1, 1) lies on screen (32, 16)
  Paint([](int, int) { return kLater; });
  RenderRipple();
  EXPECT_EQ(At(32, 100), kLater);
  EXPECT_EQ(At(33, 100), Pattern(33, 100));
  EXPECT_EQ(At(100, 16), kLater);
  EXPECT_EQ(At(100, 17), Pattern(100, 17));
  EXPECT_EQ(At(31, 100), kLater);
}

}  // namespace
}  // namespace zr3
