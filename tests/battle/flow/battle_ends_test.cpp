// The three ends of a battle: what each gives, what it merges into the battle-start backup,
// what it does with the suspend file and which code it throws.
#include "battle/flow/battle_flow.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "battle/actors/action_queue.h"
#include "battle/actors/battle_counters.h"
#include "battle/actors/participants.h"
#include "battle/battle_main.h"
#include "battle/commands/command_menus.h"
#include "battle/install_hooks.h"
#include "battle/magic/magic_tasks.h"
#include "engine/control_code.h"
#include "engine/frame_step.h"
#include "field/game/save_files.h"
#include "field/menus/choice_windows.h"
#include "platform/system.h"
#include "state/battle_actors.h"
#include "state/game_state.h"
#include "tests/support/battle_globals.h"
#include "tests/support/input_globals.h"
#include "tests/support/item_tables.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_fixture.h"
#include "tools/battle_data_builder.h"

namespace zr3 {
namespace {

using BC = BattleChar;
using GS = GameState;

constexpr uint32_t kVictoryFlag = 77;
constexpr uint16_t kMonster = 3;

class BattleEndsTest : public UiTest {
  SavedBattleGlobals saved_globals_;
  SavedInputGlobals saved_input_;

 protected:
  void SetUp() override {
    UiTest::SetUp();
    InstallItemTables();
    InstallMagicTables();
    InstallBattleHooks();
    dir_ = temp_dir_.path();
    platform::SetProgramDirectory(dir_);

    // The backup: member 0 alone, attack 4, no experience.
    CurrentState = GameState();
    for (size_t s = 0; s < GS::kPartySlotCount; ++s) CurrentState.SetI32(GS::PartySlot(s), -1);
    CurrentState.SetI32(GS::PartySlot(0), 0);
    CurrentState.SetU16(GS::Member(0) + BC::kLevel, 1);
    CurrentState.SetU16(GS::Member(0) + BC::kAttack, 4);
    CurrentState.SetU32(GS::Member(0) + BC::kHp, 10);
    TakeSnapshot();

    // The battle: the member buffed and poisoned and asleep, a fallen enemy worth 10 and 5 R.
    ClearBattleChars();
    BattleChar& m = BattleChars[0];
    m = CurrentState.MemberRecord(0);
    m.SetU16(BC::kIdWord, BC::kPartySide);
    m.SetU16(BC::kAttack, 9);
    m.SetU32(BC::kStatus, BattleStatus::kPoison | BattleStatus::kAsleep);
    BattleChar& e = BattleChars[6];
    e.SetU16(BC::kIdWord, 6 | BC::kEnemySide);
    e.SetU16(BC::kLevel, 1);
    e.SetU32(BC::kExp, 10);
    e.SetU32(BC::kRewardR, 5);
    e.SetU16(BC::kCharId, kMonster);
    e.SetU16(BC::kBattleFlags, BattleFlag::kDead);
    DropChance = 0;
    VictoryFlag = kVictoryFlag;
    UseEventScript(false);

    std::vector<std::pair<uint32_t, std::string>> keys;
    for (uint32_t t = 200; t < 60000; t += 300) {
      keys.push_back({t, "key-down return"});
      keys.push_back({t + 40, "key-up return"});
    }
    ASSERT_TRUE(Script(keys));
  }
  // An event script that asks for the closing variant, or one that does nothing.
  void UseEventScript(bool closing) {
    tools::BattleDataBuilder b(0, {{}}, {});
    b.StartSetupScript();
    b.Script().End();
    b.StartEventScript();
    if (closing) {
      b.Script().Op("Expr", {tools::Expr().Ref32(GS::kBattlePhase).Imm(7).Op(tools::ExprOp::Set)});
    }
    b.Script().End();
    block_ = b.Finish();
    std::string error;
    const std::optional<BattleData> data = BattleData::Open(block_, &error);
    ASSERT_TRUE(data) << error;
    UseBattleData(*data);
  }

  static int ThrownBy(void (*end)()) {
    try {
      end();
    } catch (const ControlCode& c) {
      return c.code;
    }
    return -1;
  }

  static bool SuspendFileExists() {
    GameState image;
    return ReadSaveFile(StateBytes(image.Bytes(), GS::kSize), nullptr, kSuspendPage, kSuspendEntry);
  }

  static uint32_t Member(size_t field) { return CurrentState.U32(GS::Member(0) + field); }
  static uint16_t Member16(size_t field) { return CurrentState.U16(GS::Member(0) + field); }

  TempDir temp_dir_;
  std::string dir_;
  std::vector<uint8_t> block_;
};

TEST_F(BattleEndsTest, VictoryGivesTheRewardsMergesAndThrowsBattleOver) {
  EXPECT_EQ(ThrownBy(WinBattle), kBattleOver);
  EXPECT_EQ(CurrentState.U32(GS::kEntryReason), kAfterVictory);
  EXPECT_TRUE(CurrentState.Flag(kVictoryFlag));
  EXPECT_EQ(Member(BC::kExp), 10u);
  EXPECT_EQ(Member16(BC::kAttack), 4) << "the buff is gone";
  EXPECT_EQ(Member(BC::kStatus), BattleStatus::kPoison) << "only the poison stays";
  EXPECT_EQ(CurrentState.U32(GS::kR), 5u);
  EXPECT_EQ(CurrentState.U8(GS::kMonsterDefeatCounts + kMonster), 1);
  EXPECT_FALSE(SuspendFileExists()) << "the victory writes no suspend file";
}

TEST_F(BattleEndsTest, TheClosingVictoryGivesNothingAndCuresThePoison) {
  UseEventScript(true);
  EXPECT_EQ(ThrownBy(WinBattle), kBattleOver);
  EXPECT_EQ(CurrentState.U32(GS::kEntryReason), kAfterVictory);
  EXPECT_EQ(Member(BC::kExp), 0u);
  EXPECT_EQ(Member(BC::kStatus), 0u);
  EXPECT_EQ(CurrentState.U32(GS::kR), 0u);
  EXPECT_EQ(CurrentState.U8(GS::kMonsterDefeatCounts + kMonster), 0);
  EXPECT_EQ(CurrentState.U32(GS::kEngineSwitches) & 0x01, 0u);
}

// The closing effect counts its frames only in frames in which it is drawn: with a renderer that
// draws the effects it runs its own course (451 counted frames, the view panned up 191 rows);
// with none it waits at its snapshot (frame 256) until the closing frames run out, and the
// battle ends all the same.
TEST_F(BattleEndsTest, TheClosingVictoryEndsWhetherItsEffectIsDrawnOrNot) {
  struct Case {
    RenderFunction renderer;
    int32_t counted;
  };
  const Case cases[] = {{[] { DrawMagicEffects(); }, 451}, {NullHandler, 256}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.counted);
    UseEventScript(true);
    ResetMagicEffectTasks();
    RenderCallback = c.renderer;
    EXPECT_EQ(ThrownBy(WinBattle), kBattleOver);
    const MagicEffectTask& task = MagicEffectTaskPool[0];
    EXPECT_EQ(task.magic_id, 186);
    EXPECT_EQ(task.frame, c.counted);
    EXPECT_EQ(CountRunningMagicTasks(), 0u);
    EXPECT_EQ(ActionInProgress, 0);
  }
}

TEST_F(BattleEndsTest, RetreatMergesWritesTheSuspendFileAndThrowsBattleOver) {
  EXPECT_EQ(ThrownBy(RetreatBattle), kBattleOver);
  EXPECT_EQ(CurrentState.U32(GS::kEntryReason), kAfterRetreat);
  EXPECT_FALSE(CurrentState.Flag(kVictoryFlag));
  EXPECT_EQ(Member(BC::kExp), 0u);
  EXPECT_EQ(Member16(BC::kAttack), 4);
  EXPECT_EQ(CurrentState.U32(GS::kR), 0u);
  EXPECT_TRUE(SuspendFileExists());
}

TEST_F(BattleEndsTest, AYesToTheBattleSystemMenuRetreats) {
  ASSERT_TRUE(InitTestFonts());
  SetupYesNoWindow();
  std::vector<std::pair<uint32_t, std::string>> keys = {{200, "key-down up"}, {240, "key-up up"}};
  for (uint32_t t = 500; t < 60000; t += 300) {
    keys.push_back({t, "key-down return"});
    keys.push_back({t + 40, "key-up return"});
  }
  ASSERT_TRUE(Script(keys));
  EXPECT_EQ(ThrownBy(BattleSystemMenu), kBattleOver);
  EXPECT_EQ(CurrentState.U32(GS::kEntryReason), kAfterRetreat);
  EXPECT_TRUE(SuspendFileExists());
}

TEST_F(BattleEndsTest, DefeatDeletesTheSuspendFileAndThrowsReturnToTitle) {
  ASSERT_TRUE(WriteSuspendData(true));
  ASSERT_TRUE(SuspendFileExists());
  EXPECT_EQ(ThrownBy(LoseBattle), kReturnToTitle);
  EXPECT_FALSE(SuspendFileExists());
}

TEST_F(BattleEndsTest, TheLivingLeaveOutTheFallenAndBodiesDrawnAsMonsters) {
  BattleChars[1] = BattleChars[0];
  BattleChars[1].SetU16(BC::kIdWord, 1 | BC::kPartySide | BC::kDrawnAsMonster);
  BattleChars[2] = BattleChars[0];
  BattleChars[2].SetU16(BC::kIdWord, 2 | BC::kPartySide);
  BattleChars[2].SetU16(BC::kBattleFlags, BattleFlag::kDead);
  BattleChars[7] = BattleChars[6];
  BattleChars[7].SetU16(BC::kIdWord, 7 | BC::kEnemySide);
  BattleChars[7].SetU16(BC::kBattleFlags, 0);
  BattleChars[7].SetU32(BC::kHp, 0);  // fallen by HP only: still counted as living
  BattleChars[8] = BattleChars[7];
  BattleChars[8].SetU16(BC::kIdWord, 8 | BC::kEnemySide);
  BattleChars[8].SetU32(BC::kHp, 3);
  CountLivingActors();
  EXPECT_EQ(PartyCount, 1);
  EXPECT_EQ(EnemyCount, 2);
  EXPECT_EQ(CountLivingEnemies(), 1);
}

}  // namespace
}  // namespace zr3
