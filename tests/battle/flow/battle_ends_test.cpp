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
#include "battle/commands/member_select.h"
#include "battle/install_hooks.h"
#include "battle/magic/magic_tasks.h"
#include "engine/control_code.h"
#include "engine/frame_step.h"
#include "engine/mouse.h"
#include "engine/palette.h"
#include "engine/ui/sjis.h"
#include "field/actors/actors.h"
#include "field/game/save_files.h"
#include "field/menus/choice_windows.h"
#include "platform/system.h"
#include "sound/bgm.h"
#include "state/battle_actors.h"
#include "state/game_state.h"
#include "tests/battle/flow/battle_boxes.h"
#include "tests/support/battle_globals.h"
#include "tests/support/input_globals.h"
#include "tests/support/item_tables.h"
#include "tests/support/recording_bgm.h"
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
  RamSnapshot.SetU32(GS::kSystemFlags, SystemFlag::kCameraFixed);
  EXPECT_EQ(ThrownBy(RetreatBattle), kBattleOver);
  EXPECT_EQ(CurrentState.U32(GS::kEntryReason), kAfterRetreat);
  EXPECT_FALSE(CurrentState.Flag(kVictoryFlag));
  EXPECT_EQ(Member(BC::kExp), 0u);
  EXPECT_EQ(Member16(BC::kAttack), 4);
  EXPECT_EQ(CurrentState.U32(GS::kR), 0u);
  EXPECT_TRUE(SuspendFileExists());
  // The file is written with the camera flag clear; the live state keeps it.
  GameState file, image;
  ASSERT_TRUE(
      ReadSaveFile(StateBytes(file.Bytes(), GS::kSize), nullptr, kSuspendPage, kSuspendEntry));
  UnscrambleState(StateBytes(image.Bytes(), GS::kSize), ConstStateBytes(file.Bytes(), GS::kSize));
  EXPECT_EQ(image.U32(GS::kSystemFlags) & SystemFlag::kCameraFixed, 0u);
  EXPECT_EQ(CurrentState.U32(GS::kSystemFlags) & SystemFlag::kCameraFixed,
            SystemFlag::kCameraFixed);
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

// Each end's first box, its place and size, and its music: a victory or retreat fades only a
// track other than its own, a defeat fades whatever plays.
TEST_F(BattleEndsTest, EachEndShowsItsBoxAndPlaysItsMusic) {
  RecordingBgm bgm;
  const CurrentBgmAs current(bgm);
  const SjisLiteral victory("戦闘に勝ちました");
  const SjisLiteral retreat("退却しました");
  const SjisLiteral defeat("全滅しました");
  struct Case {
    void (*end)();
    int thrown;
    const SjisLiteral& text;
    int x, columns;
    int32_t playing;
    std::vector<std::string> music;
  };
  const Case cases[] = {
      {WinBattle, kBattleOver, victory, 240, 16, 5, {"fade -1 800", "wait", "play 11"}},
      {WinBattle, kBattleOver, victory, 240, 16, 11, {"wait", "play 11"}},
      {RetreatBattle, kBattleOver, retreat, 256, 12, 10, {"wait", "play 10"}},
      {RetreatBattle, kBattleOver, retreat, 256, 12, 3, {"fade -1 800", "wait", "play 10"}},
      {LoseBattle, kReturnToTitle, defeat, 256, 12, 10, {"fade -1 800", "wait", "play 10"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.utf8());
    CurrentState.SetU32(GS::kSystemFlags, SystemFlag::kMusicOn);
    bgm.SetTrack(c.playing);
    bgm.calls.clear();
    BattleBoxWatch watch;
    EXPECT_EQ(ThrownBy(c.end), c.thrown);
    ASSERT_FALSE(BattleBoxWatch::Seen().empty());
    EXPECT_EQ(BattleBoxWatch::Seen()[0], BoxOf(c.x, 128, c.columns, 1, c.text.c_str()));
    EXPECT_EQ(bgm.calls, c.music);
  }
}

// The party is counted first: a frame that leaves neither side standing is a defeat.
TEST_F(BattleEndsTest, AFrameInWhichBothSidesFallEndsInDefeat) {
  ClearActionQueue();
  BattleChars[0].SetU16(BC::kBattleFlags, BattleFlag::kDead);
  EXPECT_EQ(ThrownBy(RunBattleFrame), kReturnToTitle);
}

// While the cursor holds a member and no key is pressed, neither the participants, nor the
// effects, nor the exclusive turn move on; with nobody under the cursor time runs, and the
// exclusive turn's last frame gives the game colours back.
TEST_F(BattleEndsTest, TimeStandsWhileAMemberIsUnderTheCursor) {
  SavedGlobal<int32_t> saved_cursor{MemberCursor};
  SavedGlobal<uint8_t> saved_open{MemberCursorOpen};
  SavedGlobal<uint8_t> saved_pointer{PointerInUse};
  SavedGlobal<Palette> saved_base{BasePalette};
  SavedGlobal<Palette> saved_work{WorkPalette};
  SavedGlobal<uint32_t> saved_turn{ExclusiveTurnFrames};
  SavedGlobal<int32_t> saved_level{PaletteLevel};
  constexpr int32_t kCounted = 150;  // an update routine that counts its calls
  MagicUpdateTable[kCounted] = [](MagicEffectTask& task) { ++task.work[0]; };
  ResetMagicEffectTasks();
  MagicEffectTask* task = TakeMagicTask();
  ASSERT_NE(task, nullptr);
  StartMagicTask(*task, kCounted, &BattleChars[0], nullptr, -1);
  ClearActionQueue();
  BattleChar& member = BattleChars[0];
  member.SetU32(BC::kStatus, 0);
  member.SetU16(BC::kWait, 5);
  BattleChar& enemy = BattleChars[6];
  enemy.SetU16(BC::kBattleFlags, 0);
  enemy.SetU32(BC::kHp, 5);
  enemy.SetU16(BC::kWait, 5);
  BasePalette[100] = {1, 2, 3, 0};
  WorkPalette[100] = {9, 9, 9, 0};
  BasePalette[208] = {1, 2, 3, 0};
  WorkPalette[208] = {7, 7, 7, 0};
  ExclusiveTurnFrames = 1;
  PointerInUse = 0;
  MemberCursor = 0;
  MemberCursorOpen = 1;
  BattleFrameCounter = 0;

  RunBattleFrame();
  EXPECT_EQ(BattleFrameCounter, 0);
  EXPECT_EQ(member.U16(BC::kWait), 5);
  EXPECT_EQ(enemy.U16(BC::kWait), 5);
  EXPECT_EQ(task->work[0], 0);
  EXPECT_EQ(ExclusiveTurnFrames, 1u);
  EXPECT_EQ(WorkPalette[100].red, 9);

  MemberCursorOpen = 0;
  RunBattleFrame();
  EXPECT_EQ(BattleFrameCounter, 1);
  EXPECT_EQ(member.U16(BC::kWait), 4);
  EXPECT_EQ(enemy.U16(BC::kWait), 4);
  EXPECT_EQ(task->work[0], 1);
  EXPECT_EQ(ExclusiveTurnFrames, 0u);
  EXPECT_EQ(WorkPalette[100].red, 1);
  EXPECT_EQ(WorkPalette[100].blue, 3);
  EXPECT_EQ(WorkPalette[208].red, 7) << "entries past 207 keep their colour";
  EXPECT_EQ(PaletteLevel, 16);
  ResetMagicEffectTasks();
}

// The closing variant puts the parts linked behind records 6 to 11 (not the records) on the
// cells of its table from the block origin, stacked 128 pixels a part, in the top layer and
// untinted, before its first frame is drawn.
struct ClosingPart {
  int32_t fine_x, fine_y, height, flags, tint;
  bool operator==(const ClosingPart&) const = default;
};
std::vector<ClosingPart>& ClosingPartsSeen() {
  static std::vector<ClosingPart> parts;
  return parts;
}
constexpr uint32_t kClosingParts[] = {20, 21, 22, 7};  // 20, 21 behind 6; 22 behind 11; 7 itself

TEST_F(BattleEndsTest, TheClosingVictoryPlacesThePartsBehindRecordsSixToEleven) {
  UseEventScript(true);
  ResetMagicEffectTasks();
  CurrentState.SetI32(GS::kOriginX, 320);
  CurrentState.SetI32(GS::kOriginY, 276);
  for (uint32_t r = 6; r <= 11; ++r) SetActorField(r, GS::kActorNextLinked, -1);
  SetActorField(6, GS::kActorNextLinked, 20);
  SetActorField(20, GS::kActorNextLinked, 21);
  SetActorField(21, GS::kActorNextLinked, -1);
  SetActorField(11, GS::kActorNextLinked, 22);
  SetActorField(22, GS::kActorNextLinked, -1);
  for (const uint32_t p : kClosingParts) {
    SetActorField(p, GS::kActorDrawVariant, 5);
    SetActorField(p, GS::kActorFlags, 0x01);
    SetActorField(p, GS::kActorFineX, 8);
    SetActorField(p, GS::kActorFineY, 8);
    SetActorField(p, GS::kActorFineZ, 3);
  }
  ClosingPartsSeen().clear();
  RenderCallback = [] {
    if ((CurrentState.U32(GS::kEngineSwitches) & 0x01) != 0 && ClosingPartsSeen().empty()) {
      for (const uint32_t p : kClosingParts) {
        ClosingPartsSeen().push_back(
            {ActorField(p, GS::kActorFineX), ActorField(p, GS::kActorFineY),
             ActorField(p, GS::kActorFineZ), ActorField(p, GS::kActorFlags),
             ActorField(p, GS::kActorDrawVariant)});
      }
    }
    DrawMagicEffects();
  };
  EXPECT_EQ(ThrownBy(WinBattle), kBattleOver);
  // Record 6's parts at (320 + 31, 276 + 69), record 11's at (320 + 33, 276 + 71).
  const std::vector<ClosingPart> expected = {
      {351 * 16, 345 * 16, 0, 0x1001, 0},
      {351 * 16, 345 * 16, 128, 0x1001, 0},
      {353 * 16, 347 * 16, 0, 0x1001, 0},
      {8, 8, 3, 0x01, 5},
  };
  EXPECT_EQ(ClosingPartsSeen(), expected);
}

}  // namespace
}  // namespace zr3
