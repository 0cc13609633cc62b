// A click on the leader in the free-walking step: the member pick, and the member chosen shown
// as the leader.
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/input.h"
#include "engine/mouse.h"
#include "field/map/map_entry.h"
#include "field/script/field_checks.h"
#include "field/script/script.h"
#include "state/game_state.h"
#include "tests/support/camp_fixture.h"

namespace zr3 {
namespace {

using GS = GameState;

class LeaderPickTest : public CampTest {
 protected:
  void SetUp() override {
    CampTest::SetUp();
    Join(0, 4, {.character = 4});
    Join(1, 7, {.character = 7});
    CurrentState.SetI32(GS::kShownMember, 4);
    CurrentState.SetI32(GS::kFollower, -1);
  }

  // Confirm held with the pointer on the leader (48, 16 pixels from its fine position on the
  // screen), then the keys for the pick.
  uint32_t ClickOnTheLeader(const ScriptLines& keys) {
    EXPECT_TRUE(Script(keys));
    VirtualMousePos = {48, 16};
    SetFrameInput(kInputConfirm, 0);
    PointerInUse = 1;
    MouseClickLatch = 1;
    ScriptResult = 0;
    ScriptContext ctx{};
    ScrOpFieldTick(ctx);
    return ScriptResult;
  }
};

TEST_F(LeaderPickTest, TheMemberChosenBecomesTheShownLeader) {
  EXPECT_EQ(ClickOnTheLeader(Keys({"down", "return"})), 2u);
  EXPECT_EQ(CurrentState.I32(GS::kShownMember), 7);
  EXPECT_EQ(CurrentState.I32(GS::Actor(0) + GS::kActorSpriteBase), 128);  // slot 1's sprites
  EXPECT_EQ(CurrentState.I32(GS::Actor(0) + GS::kActorTileBank), 64);
}

TEST_F(LeaderPickTest, CancelledLockedOrAloneTheLeaderStays) {
  struct Case {
    const char* name;
    uint32_t system_flags;
    bool alone;
    bool menu;  // the pick window came up (its cancel sounds)
  };
  const Case cases[] = {{"cancelled", 0, false, true},
                        {"the leader locked", SystemFlag::kLeaderLocked, false, false},
                        {"a party of one", 0, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sounds().clear();
    CurrentState.SetU32(GS::kSystemFlags, c.system_flags);
    CurrentState.SetI32(GS::PartySlot(1), c.alone ? -1 : 7);
    EXPECT_EQ(ClickOnTheLeader(Keys({"escape"})), 2u);
    EXPECT_EQ(CurrentState.I32(GS::kShownMember), 4);
    EXPECT_EQ(Sounds().empty(), !c.menu);
    Settle();
  }
}

}  // namespace
}  // namespace zr3
