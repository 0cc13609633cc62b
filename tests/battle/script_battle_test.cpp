// The battle opcodes with a fake battle, the effect opcode and the picture scenes.
#include "battle/script_battle.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "battle/battle_main.h"
#include "battle/install_hooks.h"
#include "effects/effect_opcodes.h"
#include "effects/script_effects.h"
#include "engine/camera.h"
#include "engine/control_code.h"
#include "engine/display.h"
#include "engine/game_mode.h"
#include "engine/random.h"
#include "engine/ui/message_loops.h"
#include "engine/ui/window_list.h"
#include "field/actors/actors.h"
#include "field/actors/leader_follower.h"
#include "field/game/save_files.h"
#include "field/script/script.h"
#include "platform/headless/headless.h"
#include "platform/system.h"
#include "state/game_state.h"
#include "tests/support/battle_globals.h"
#include "tests/support/field_grid.h"
#include "tests/support/script_run.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_fixture.h"
#include "tools/script_assembler.h"

namespace zr3 {
namespace {

using GS = GameState;
using tools::Expr;
using tools::ExprOp;
using tools::ScriptAssembler;

// Run clears this variable before the script starts and RunThenMark's second instruction sets it,
// so 1 afterwards means the script went on past the opcode under test and 0 means it stopped
// there.
constexpr uint16_t kTrail = 0x2D0;  // scratch variable in an unused region
// Random(6) from the start state gives 1, then 0; this is the state after the first draw.
constexpr uint32_t kRandomStateGivingZero = 1002789326;

int Battles = 0;
// Leaves by ThrowControl and never returns to its caller, so the script stops at the battle opcode
// and the run reports kScriptBattleEnded. SetUp installs this fake as the default.
[[noreturn]] void BattleEndingInVictory() {
  ++Battles;
  ThrowControl(kBattleOver);
}
// For tests that call StartScriptBattle directly: control comes back to the test, which can then
// look at the state the battle was started with.
void BattleReturning() {
  ++Battles;
}

class ScriptBattleTest : public UiTest {
  // As a member it is built before SetUp runs and destroyed after TearDown, so it brackets the
  // changes that both make.
  SavedBattleGlobals saved_globals_;

 protected:
  void SetUp() override {
    UiTest::SetUp();
    InstallBattleHooks();
    InstallEffectHooks();
    dir_ = temp_dir_.path();
    platform::SetProgramDirectory(dir_);
    ClearFieldPlanes();
    // The state is replaced before anything is written into it; the scroll limits, actors and
    // party set earlier would be lost. The scroll limits in turn must stand before
    // SetCameraBounds.
    CurrentState = GameState{};
    CurrentState.SetI32(GS::kScrollRight, 124);  // a lone block at the field map's upper left
    CurrentState.SetI32(GS::kScrollBottom, 116);
    SetCameraBounds();
    CurrentState.SetU32(GS::kActorCount, 4);
    // The probe actor is included in the range. Actors start disabled and unlinked, so a test
    // brings in the ones it needs with PlaceOnCell.
    for (uint32_t k = 0; k <= kProbeActorIndex; ++k) {
      SetActorField(k, GS::kActorFlags, ActorFlag::kDisabled);
      SetActorField(k, GS::kActorNextLinked, -1);
    }
    // With no member in any slot, an item can be worn only after WearItem has put one in the
    // party.
    for (size_t slot = 0; slot < GS::kPartySlotCount; ++slot) {
      CurrentState.SetI32(GS::PartySlot(slot), -1);
    }
    CurrentState.SetI32(GS::kFollower, kNoActor);
    PlaceOnCell(0, 5, 5);
    Battles = 0;
    detail::BattleMainFake = BattleEndingInVictory;
  }
  // The fake is a global pointer, so it is taken out here to keep it from reaching tests outside
  // this fixture.
  void TearDown() override {
    detail::BattleMainFake = nullptr;
    UiTest::TearDown();
  }

  // Sets the cell and the pixel position together at 16 pixels a cell, so the actor stands
  // squarely on it: cell 5 is pixel 80. A test that wants an actor between cells changes the fine
  // position afterwards. The flags are overwritten, not added to, which also drops the kDisabled
  // left by SetUp.
  static void PlaceOnCell(uint32_t k, int32_t x, int32_t y) {
    SetActorField(k, GS::kActorX, x);
    SetActorField(k, GS::kActorY, y);
    SetActorField(k, GS::kActorFineX, 16 * x);
    SetActorField(k, GS::kActorFineY, 16 * y);
    SetActorField(k, GS::kActorFlags, ActorFlag::kGhost);
    SetActorField(k, GS::kActorSpeed, 2);
    SetActorField(k, GS::kActorDirection, kNoDirection);
  }

  // The script base is given a span into the block, which does not own the bytes, so block_ holds
  // them for the length of the run. A second Run replaces the block of the first.
  uint32_t Run(const ScriptAssembler& as) {
    block_ = std::make_unique<ScriptBlock>(as.Finish());
    SetScriptBase(block_->Span());
    CurrentState.SetU32(kTrail, 0);
    return RunScriptAt(0);
  }
  // The instruction, then kTrail := 1 (run only when the script goes on past it).
  uint32_t RunThenMark(const char* opcode, std::vector<tools::Arg> operands) {
    // The mark also checks operand lengths: if a skipped instruction passed over too few or too
    // many bytes, the Expr after it would not be read from its start and the mark would not be
    // relied on to appear.
    ScriptAssembler as;
    as.Op(opcode, std::move(operands));
    as.Op("Expr", {Expr().Ref32(kTrail).Imm(1).Op(ExprOp::Set)});
    as.End();
    return Run(as);
  }

  static void WearItem(int32_t item) {
    CurrentState.SetI32(GS::PartySlot(2), 4);  // member 4 in party slot 2, equipment slot 3
    CurrentState.SetU16(GS::EquipSlot(3, 4), static_cast<uint16_t>(item));
  }

  // The file holds the state scrambled, so it is read into one buffer and unscrambled into
  // another. The live CurrentState is not touched, which lets a test compare the two. A failed
  // read is recorded but does not stop the test, since an ASSERT cannot be used in a function that
  // returns a value.
  static GameState SuspendImage() {
    GameState saved;
    const StateBytes saved_bytes(saved.Bytes(), GameState::kSize);
    EXPECT_TRUE(ReadSaveFile(saved_bytes, nullptr, kSuspendPage, kSuspendEntry));
    GameState image;
    UnscrambleState(StateBytes(image.Bytes(), GameState::kSize), saved_bytes);
    return image;
  }

  TempDir temp_dir_;
  std::string dir_;
  std::unique_ptr<ScriptBlock> block_;
};

// Flag numbers of one-byte and longer tokens: a skipped battle passes over exactly its operands.
TEST_F(ScriptBattleTest, BattleFightsUntilItsVictoryFlagIsSet) {
  for (int32_t flag : {9, 3000}) {
    for (bool won : {false, true}) {
      SCOPED_TRACE(testing::Message() << "flag " << flag << (won ? " set" : " clear"));
      Battles = 0;
      if (won) CurrentState.SetFlag(flag);
      if (!won) CurrentState.ClearFlag(flag);
      // VictoryFlag is expected to hold the flag number in both cases. With flag 9 set, no battle
      // runs, the script reaches its end with result 0 and the mark is 1, yet VictoryFlag is still
      // 9.
      const uint32_t result = RunThenMark("Battle", {flag, 0x1234, 57});
      EXPECT_EQ(VictoryFlag, static_cast<uint32_t>(flag));
      EXPECT_EQ(Battles, won ? 0 : 1);
      EXPECT_EQ(result, won ? 0u : kScriptBattleEnded);
      EXPECT_EQ(CurrentState.U32(kTrail), won ? 1u : 0u);
    }
  }
}

// Until kWon is set the battle is fought, kSeen gets set and kWon is the victory flag. Once it is
// set, the victory flag is kSeen, and kSeen being set skips the battle. With kSeen clear, item 277
// skips it and leaves kSeen clear, item 276 forces it, and otherwise Random(6) decides: 0 skips
// and sets kSeen, 1 fights and leaves kSeen to the battle.
TEST_F(ScriptBattleTest, BattleOnceFollowsItsTwoFlagsItemsAndChance) {
  constexpr int32_t kSeen = 40, kWon = 2999;
  struct Case {
    const char* what;
    bool seen, won, fights, seen_after;
    int32_t item;
    uint32_t random_state;
    int32_t victory_flag;
  };
  const Case cases[] = {
      {"not yet won", false, false, true, true, 0, 12345, kWon},
      {"not yet won, seen", true, false, true, true, 277, 12345, kWon},
      {"won and seen", true, true, false, true, 0, 12345, kSeen},
      {"won, item 277", false, true, false, false, 277, 12345, kSeen},
      {"won, Random(6) = 1", false, true, true, false, 0, 12345, kSeen},
      {"won, Random(6) = 0", false, true, false, true, 0, kRandomStateGivingZero, kSeen},
      {"won, item 276 stops the chance", false, true, true, false, 276, kRandomStateGivingZero,
       kSeen},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh state drops the flags and the worn item of the case before, so the party, follower
    // and leader have to be set up again.
    CurrentState = GameState{};
    for (size_t slot = 0; slot < GS::kPartySlotCount; ++slot) {
      CurrentState.SetI32(GS::PartySlot(slot), -1);
    }
    CurrentState.SetI32(GS::kFollower, kNoActor);
    PlaceOnCell(0, 5, 5);
    if (c.item != 0) WearItem(c.item);
    if (c.seen) CurrentState.SetFlag(kSeen);
    if (c.won) CurrentState.SetFlag(kWon);
    // Seeded right before the run so that the opcode makes the first draw from this state.
    RandomState = c.random_state;
    Battles = 0;
    const uint32_t result = RunThenMark("BattleOnce", {kSeen, kWon, 7, 20});
    EXPECT_EQ(Battles, c.fights ? 1 : 0);
    EXPECT_EQ(result, c.fights ? kScriptBattleEnded : 0u);
    EXPECT_EQ(CurrentState.U32(kTrail), c.fights ? 0u : 1u);
    EXPECT_EQ(CurrentState.Flag(kSeen), c.seen_after);
    EXPECT_TRUE(CurrentState.Flag(kWon) == c.won) << "only the battle sets it";
    EXPECT_EQ(VictoryFlag, static_cast<uint32_t>(c.victory_flag));
  }
}

// Position 57 splits into tens 5, the battle position, and units 7, the direction. kCameraFixed is
// absent from the file but present in the live flags afterwards, so it is cleared just for the
// write.
TEST_F(ScriptBattleTest, BattleStartWritesTheSuspendFileCameraFreeAndSplitsThePositionByte) {
  CurrentState.SetU32(GS::kMapNumber, 12);
  CurrentState.SetU32(GS::kSystemFlags, SystemFlag::kCameraFixed | SystemFlag::kMusicOn);
  detail::BattleMainFake = BattleReturning;
  StartScriptBattle(0x0321, 57);
  EXPECT_EQ(Battles, 1);
  EXPECT_EQ(BattleNumber, 0x0321u);
  EXPECT_EQ(BattleDirection, 7u);
  EXPECT_EQ(CurrentState.U32(GS::kBattlePosition), 5u);
  EXPECT_EQ(CurrentState.U32(GS::kSystemFlags), SystemFlag::kCameraFixed | SystemFlag::kMusicOn)
      << "put back after the write";

  // The entry reason differs on purpose between the two: 1 in the file, 0 in the running state.
  const GameState image = SuspendImage();
  EXPECT_EQ(image.U32(GS::kSystemFlags), SystemFlag::kMusicOn);
  EXPECT_EQ(image.U32(GS::kMapNumber), 12u);
  EXPECT_EQ(image.U32(GS::kEntryReason), 1u);
  EXPECT_EQ(image.U32(GS::kBattlePosition), 5u);
  EXPECT_EQ(CurrentState.U32(GS::kEntryReason), 0u);
}

// The sprite faces the units digit / 2; digits 8 and 9 name no direction and keep the facing
// in 0..3.
TEST_F(ScriptBattleTest, BattleStartTurnsTheLeaderToTheUnitsDigit) {
  detail::BattleMainFake = BattleReturning;
  struct Case {
    uint8_t position;
    int32_t direction, facing;
  };
  // For 57 the units digit 7 gives facing 7 / 2 = 3. Position 98 follows it, so its expected
  // facing of 0 cannot be a leftover. Digits 8 and 9 come out as directions 0 and 1, while the
  // tens digit 9 is kept as it is.
  for (const Case& c : {Case{0, 0, 0}, Case{1, 1, 0}, Case{5, 5, 2}, Case{57, 7, 3}, Case{98, 0, 0},
                        Case{99, 1, 0}}) {
    SCOPED_TRACE(testing::Message() << "position " << int{c.position});
    StartScriptBattle(1, c.position);
    EXPECT_EQ(CurrentState.U32(GS::kBattlePosition), c.position / 10u);
    EXPECT_EQ(ActorField(0, GS::kActorDirection), c.direction);
    EXPECT_EQ(ActorField(0, GS::kActorPattern) & 3, c.facing);
    EXPECT_EQ(ActorField(0, GS::kActorAnimPeriod), 14);
  }
}

TEST_F(ScriptBattleTest, BattleStartGathersTheLeaderOntoACellAndTheFollowerOntoTheLeader) {
  detail::BattleMainFake = BattleReturning;
  // The leader half way from cell 5 to cell 6, walking right; the follower two cells behind.
  SetActorField(0, GS::kActorFineX, 16 * 5 + 8);
  SetActorField(0, GS::kActorDirection, 4);
  SetActorField(kProbeActorIndex, GS::kActorDirection, 4);
  PlaceOnCell(1, 3, 5);
  CurrentState.SetI32(GS::kFollower, 1);
  // Position 26 has units digit 6, hence direction 6 and facing 6 / 2 = 3, which the follower
  // takes on as well. The leader goes from pixel 88 to 96 and the follower from 48 to 96.
  StartScriptBattle(1, 26);
  EXPECT_EQ(ActorField(0, GS::kActorFineX), 16 * 6);
  EXPECT_EQ(ActorField(0, GS::kActorFineY), 16 * 5);
  EXPECT_EQ(ActorField(1, GS::kActorFineX), 16 * 6);
  EXPECT_EQ(ActorField(1, GS::kActorFineY), 16 * 5);
  EXPECT_EQ(ActorField(1, GS::kActorDirection), 6);
  EXPECT_EQ(ActorField(1, GS::kActorPattern) & 3, 3);
  EXPECT_EQ(FollowDistance, kDefaultFollowDistance);
}

// The gathering's frames move the camera with the leader: the leader mid-view (272, 176 pixels
// from the view's corner), the leader's cell 41 by 30 once gathered.
TEST_F(ScriptBattleTest, BattleStartGatheringKeepsTheCameraOnTheLeader) {
  detail::BattleMainFake = BattleReturning;
  // Far enough from the field's upper left that the camera can centre on the leader; from cell 5
  // the same offsets would put it below 0.
  PlaceOnCell(0, 40, 30);
  SetActorField(0, GS::kActorFineX, 16 * 40 + 8);
  SetActorField(0, GS::kActorDirection, 4);
  SetActorField(kProbeActorIndex, GS::kActorDirection, 4);
  StartScriptBattle(1, 26);
  // Stops the test here if the leader has not reached the cell, as the camera figures below are
  // worked out from it.
  ASSERT_EQ(ActorField(0, GS::kActorFineX), 16 * 41);
  // Across, 656 - 272 = 384 pixels, which is camera cell 24; down, 480 - 176 = 304 pixels, which
  // is cell 19.
  EXPECT_EQ(CurrentState.I32(GS::kCameraFineX), 16 * 41 - 272);
  EXPECT_EQ(CurrentState.I32(GS::kCameraFineY), 16 * 30 - 176);
  EXPECT_EQ(CurrentState.I32(GS::kCameraX), 24);
  EXPECT_EQ(CurrentState.I32(GS::kCameraY), 19);
}

// A follower walled in away from the leader never closes up: the gathering gives up after its
// frame cap and the battle starts.
TEST_F(ScriptBattleTest, BattleStartGivesUpGatheringAFollowerThatCannotCloseUp) {
  detail::BattleMainFake = BattleReturning;
  FillField(kGround);
  // The ring's upper left is cell (2, 4), so its one open cell is (3, 5), where the follower is
  // placed next.
  DrawField(2, 4, {"###", "#.#", "###"});
  PlaceOnCell(1, 3, 5);
  CurrentState.SetI32(GS::kFollower, 1);
  const uint32_t t0 = platform::headless::VirtualNow();
  StartScriptBattle(1, 26);
  EXPECT_EQ(Battles, 1);
  // Neither actor has moved: the follower is shut in and the leader already stood on a cell. The
  // follow distance is back at its default even though the gathering failed.
  EXPECT_EQ(ActorField(1, GS::kActorFineX), 16 * 3);
  EXPECT_EQ(ActorField(0, GS::kActorFineX), 16 * 5);
  EXPECT_EQ(FollowDistance, kDefaultFollowDistance);
  EXPECT_GE(platform::headless::VirtualNow() - t0, uint32_t{kBattleGatherFrameCap} * 16)
      << "one frame for each of the cap's passes";
}

TEST_F(ScriptBattleTest, BattleStartClosesThePlaceNameBox) {
  detail::BattleMainFake = BattleReturning;
  OpenWindow(&PlaceNameBox, 0);
  // A countdown still running when the battle starts, so that both the window and its timer have
  // to be ended.
  PlaceNameCountdown = 90;
  StartScriptBattle(1, 26);
  EXPECT_FALSE(IsWindowOpen(&PlaceNameBox));
  EXPECT_EQ(PlaceNameCountdown, 0u);
}

int EffectCalls = 0;
// Also checks that the handler is passed the block of the running script.
void CountEffect(ScriptContext& ctx) {
  ++EffectCalls;
  EXPECT_FALSE(ctx.block.empty());
}

TEST_F(ScriptBattleTest, EffectCallsItsSlotAndEmptySlotsRunNothing) {
  ScriptFxTable[0] = CountEffect;
  ScriptFxTable[15] = CountEffect;
  struct Case {
    uint8_t slot;
    int calls;
  };
  // Slot 1 was left empty, and 16 and 255 lie past the last slot filled. None of these may call a
  // handler, and the script must still go on to the mark.
  for (const Case& c : {Case{0, 1}, Case{15, 1}, Case{1, 0}, Case{16, 0}, Case{255, 0}}) {
    SCOPED_TRACE(testing::Message() << "slot " << int{c.slot});
    EffectCalls = 0;
    RunThenMark("Effect", {c.slot});
    EXPECT_EQ(EffectCalls, c.calls);
    EXPECT_EQ(CurrentState.U32(kTrail), 1u);
  }
  // The table is global, so the counting handlers are taken out before the next test.
  ScriptFxTable = {};
}

int SceneRuns = 0;
int RestartsLeft = 0;
// Asks for a restart while any are left and then returns normally, so 2 restarts make 3 runs in a
// scene that honours them.
void SceneAskingRestarts() {
  ++SceneRuns;
  if (RestartsLeft > 0) {
    --RestartsLeft;
    DemoRestartFlag = 1;
  }
}

// A scene that finds the display lost runs again from its start; every scene ends in the field's
// game mode.
TEST_F(ScriptBattleTest, PictureSceneRunsAgainAfterARestartAndEndsInTheFieldMode) {
  struct Case {
    uint8_t scene;
    int restarts;
    int runs;
  };
  // Scene 8 is the exception: it asks for a restart and still runs once. Scene 9 runs nothing, and
  // the script goes on after it all the same.
  for (const Case& c :
       {Case{0, 0, 1}, Case{7, 2, 3}, Case{5, 1, 2}, Case{8, 1, 1}, Case{9, 0, 0}}) {
    SCOPED_TRACE(testing::Message() << "scene " << int{c.scene});
    const auto saved = PictureSceneTable;
    if (c.scene < kPictureScenes) PictureSceneTable[c.scene] = SceneAskingRestarts;
    SceneRuns = 0;
    RestartsLeft = c.restarts;
    SetGameMode(1);
    RunThenMark("PictureScene", {c.scene});
    PictureSceneTable = saved;
    EXPECT_EQ(SceneRuns, c.runs);
    EXPECT_EQ(GetGameMode(), 1u);
    EXPECT_EQ(CurrentState.U32(kTrail), 1u);
  }
}

}  // namespace
}  // namespace zr3
