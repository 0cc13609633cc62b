// Falls, a route search that runs out of room, a full pool of curve slots and a follower with a
// wait count raise the diagnostic box, which shows once per run: each test starts as a new run.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/game_mode.h"
#include "engine/ui/debug_mess.h"
#include "engine/ui/sjis.h"
#include "engine/ui/text_renderer.h"
#include "field/actors/actors.h"
#include "field/actors/leader_follower.h"
#include "field/actors/route_search.h"
#include "rules/curve_paths.h"
#include "state/game_state.h"
#include "tests/support/field_grid.h"
#include "tests/support/input_globals.h"
#include "tests/support/saved_globals.h"
#include "tests/support/ui_fixture.h"

namespace zr3 {
namespace {

using GS = GameState;
using platform::headless::Presents;

class MovementDiagnosticsTest : public UiTest {
  SavedGlobal<GameState> saved_state_{CurrentState};
  SavedInputGlobals saved_input_;

 protected:
  void SetUp() override {
    UiTest::SetUp();
    detail::ForgetDebugMess();
    SetGameMode(1);
    ResetControlLayer(0x10);
    FillSurface(1, [](int, int) { return 90; });
    ClearFieldPlanes();
    // "強制継続" is chosen.
    ASSERT_TRUE(Script(Presses(Press(300, "down"), Press(500, "return"))));
  }

  // The top band of the shown page holds this message, drawn as the box draws it.
  static ::testing::AssertionResult ShowsMessage(const char* utf8) {
    if (Presents().empty()) return ::testing::AssertionFailure() << "no box was shown";
    const Page shown = SurfacePage(0);
    const SjisLiteral text(utf8);
    FillSurface(1, [](int, int y) { return y < 16 ? 0 : 90; });
    LockSurface(1);
    ScreenText.DrawText(LockedPen(0, 0), PackedText(text));
    UnlockSurface();
    const Page expected = SurfacePage(1);
    for (int i = 0; i < 640 * 16; ++i) {
      if (shown[i] != expected[i]) {
        return ::testing::AssertionFailure()
               << "the band differs at (" << i % 640 << ", " << i / 640 << ")";
      }
    }
    return ::testing::AssertionSuccess();
  }
};

TEST_F(MovementDiagnosticsTest, AFallShowsItsMessageAndGoesOn) {
  SetActorField(0, GS::kActorCounter, -4);
  SetActorField(0, GS::kActorFineZ, 32);
  EXPECT_TRUE(VerticalStep(0));
  EXPECT_TRUE(ShowsMessage("落ちちゃった"));
  EXPECT_EQ(ActorField(0, GS::kActorFineZ), 28);

  platform::headless::ClearRecords();
  EXPECT_TRUE(VerticalStep(0));
  EXPECT_TRUE(Presents().empty()) << "the box shows once a run";
}

// Obstacles that turn the flood's front into a wide ring: more than 128 cells wait at once.
std::vector<std::string> OverflowGrid() {
  std::ifstream in(std::string(ZR3_FIXTURE_DIR) + "/route_overflow.txt");
  std::vector<std::string> rows;
  for (std::string row; std::getline(in, row);) rows.push_back(row);
  return rows;
}

TEST_F(MovementDiagnosticsTest, ARouteSearchOutOfRoomShowsItsMessageAndEnds) {
  const std::vector<std::string> grid = OverflowGrid();
  ASSERT_EQ(grid.size(), 44u);
  DrawField(124, 116, grid);  // the window around the goal (160, 138)
  PrepareRouteWindow(160, 138);
  EXPECT_LE(FindRoute(124, 116, 160, 138), kNoDirection);
  EXPECT_TRUE(ShowsMessage("ルート検索オーバー"));
}

TEST_F(MovementDiagnosticsTest, ASeventeenthCurveSlotShowsItsMessageOnceAndIsRefused) {
  for (int32_t k = 0; k < 16; ++k) ASSERT_EQ(AllocSplineWork(), k);
  EXPECT_EQ(AllocSplineWork(), -1);
  EXPECT_TRUE(ShowsMessage("スプラインワークの空きがないぞ！"));

  platform::headless::ClearRecords();
  EXPECT_EQ(AllocSplineWork(), -1);
  EXPECT_TRUE(Presents().empty()) << "the box shows once a run";
}

TEST_F(MovementDiagnosticsTest, AFollowerWithAWaitCountShowsItsMessage) {
  SetActorField(1, GS::kActorCounter, 3);
  MoveFollower(1);
  EXPECT_TRUE(ShowsMessage("上！DEBUG"));
  EXPECT_EQ(ActorField(1, GS::kActorCounter), 2);
}

}  // namespace
}  // namespace zr3
