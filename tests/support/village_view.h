// The sample village as a player sees it: the colours its chips and figures show through the
// palette in force, and where a figure stands on the screen.
#pragma once

#include <gtest/gtest.h>

#include "platform/headless/headless.h"
#include "tests/support/player_view.h"
#include "tests/support/sample_play.h"

namespace zr3::testing {

// The village is 44 x 28 cells.
constexpr int kVillageW = 44, kVillageH = 28;

// Colours the sample village is drawn in.
constexpr Rgb3 kGrassSeen{76, 152, 60};
constexpr Rgb3 kRoofSeen{172, 58, 44};
constexpr Rgb3 kPavingSeen{176, 164, 140};
constexpr Rgb3 kHeroTunicSeen{40, 80, 200};
constexpr Rgb3 kKeeperTunicSeen{220, 120, 30};  // the greeter's, the shopkeeper's, the innkeeper's

// Where a figure with its foot at cell (x, y) of the village shows while the leader is at
// (lx, ly).
inline Rect InVillage(int x, int y, int lx, int ly) {
  return FigureOnScreen(x, y, lx, ly, kVillageW, kVillageH);
}

// The village is drawn and lit: its grass, roofs and paving in their colours, not a black view.
inline void ExpectVillageShown(const platform::headless::PresentRecord& frame) {
  ASSERT_EQ(frame.pixels.size(), 640u * 480u);
  EXPECT_TRUE(ShowsPicture(frame, kPlayView, 12, 0.02));
  const int view = kViewW * kViewH;
  EXPECT_GT(CountSeen(frame, kPlayView, kGrassSeen), view / 5) << "grass at " << frame.time_ms;
  EXPECT_GT(CountSeen(frame, kPlayView, kRoofSeen), view / 40) << "roofs at " << frame.time_ms;
  EXPECT_GT(CountSeen(frame, kPlayView, kPavingSeen), view / 20) << "paving at " << frame.time_ms;
}

// The figure in that tunic shows in the rect (a figure shows about 150 pixels of its tunic).
inline void ExpectWearerIn(const platform::headless::PresentRecord& frame, Rgb3 tunic, Rect rect,
                           const char* who) {
  EXPECT_GT(CountSeen(frame, rect, tunic), 100)
      << who << " at " << rect.x << ", " << rect.y << " at " << frame.time_ms << " ms";
}

}  // namespace zr3::testing
