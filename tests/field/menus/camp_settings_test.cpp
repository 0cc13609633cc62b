#include "field/menus/camp_settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/control_code.h"
#include "engine/settings.h"
#include "engine/ui/camp_windows.h"
#include "engine/ui/message_window.h"
#include "engine/ui/sjis.h"
#include "engine/ui/window_list.h"
#include "field/game/save_files.h"
#include "field/game/save_list.h"
#include "field/menus/camp_menu.h"
#include "field/menus/save_menus.h"
#include "platform/input_state.h"
#include "platform/system.h"
#include "sound/bgm.h"
#include "tests/support/camp_fixture.h"
#include "tests/support/temp_dir.h"

namespace zr3 {
namespace {

namespace fs = std::filesystem;

constexpr size_t kSystemFlags = 0x3D0;
constexpr size_t kTactics = 0x6A;

// The value lines as the screens leave them.
const SjisLiteral kAreaLine("戦闘領域      全    域");
const SjisLiteral kMethodLine("攻撃方法      攻撃のみ");
const SjisLiteral kHealingLine("回復魔法      使    う");
const SjisLiteral kOptionLines[] = {
    SjisLiteral("オート移動    ＯＦＦ"), SjisLiteral("効果音        ＯＦＦ"),
    SjisLiteral("ＨＰバー      Ｏ  Ｎ"), SjisLiteral("メッセージ    普  通"),
    SjisLiteral("メニュー      不透明"), SjisLiteral("速度固定      Ｏ  Ｎ")};
const SjisLiteral kVramLine("ＶＲＡＭ      メイン");

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The code that a screen ended with, or 0 when it returned.
template <typename F>
int ThrownBy(F screen) {
  try {
    screen();
  } catch (const ControlCode& c) {
    return c.code;
  }
  return 0;
}

class CampSettingsTest : public CampTest {
 protected:
  void SetUp() override {
    CampTest::SetUp();
    dir_ = temp_dir_.path();
    unsetenv("LOG_ID");
    platform::SetProgramDirectory(dir_);
    Join(0, 0, {.character = 0});
  }
  std::string SavePath(const char* name) const { return dir_ + "SAVEDATA/" + name; }
  bool Exists(const char* name) const { return fs::exists(SavePath(name)); }
  static uint8_t Tactics(int member) { return CurrentState.U8(MemberAt(member, kTactics)); }
  static void SetTactics(int member, uint8_t v) {
    CurrentState.SetU8(MemberAt(member, kTactics), v);
  }
  static uint16_t Cell(int member) {
    return CurrentState.U16(0x1FC + 2 * static_cast<size_t>(member));
  }
  static void SetCell(int member, uint16_t cell) {
    CurrentState.SetU16(0x1FC + 2 * static_cast<size_t>(member), cell);
  }
  // The suspend file, written from a state with a mark in its gold.
  void WriteSuspend(int32_t gold) {
    CurrentState.SetI32(0x104, gold);
    ASSERT_TRUE(WriteSuspendData(true));
  }

  TempDir temp_dir_;
  std::string dir_;
};

// ---- Behaviour and formation

TEST_F(CampSettingsTest, BattleAreaOffersWholeAndRearOnly) {
  // From the middle area (1): rear, whole, rear; bits 5-7 and the other fields stay.
  const uint8_t expected[] = {0xA0 | 2 << 3 | 1, 0xA0 | 0 << 3 | 1, 0xA0 | 2 << 3 | 1};
  for (int presses = 1; presses <= 3; ++presses) {
    SetTactics(0, 0xA0 | 1 << 3 | 1);
    std::vector<const char*> keys = {"return"};
    for (int i = 0; i < presses; ++i) keys.push_back("return");
    keys.push_back("escape");
    keys.push_back("escape");
    ScriptLines lines;
    uint32_t at = 300;
    for (const char* key : keys) {
      const ScriptLines p = Press(at, key);
      lines.insert(lines.end(), p.begin(), p.end());
      at += 400;
    }
    ASSERT_TRUE(Script(lines));
    BehaviourSettings();
    EXPECT_EQ(Tactics(0), expected[presses - 1]) << presses << " presses";
    Settle();
  }
}

TEST_F(CampSettingsTest, AttackMethodWrapsAndHealingToggles) {
  SetTactics(0, 2);  // both, no healing
  ASSERT_TRUE(Script(Keys({"return", "down", "return", "down", "return", "escape", "escape"})));
  BehaviourSettings();
  EXPECT_EQ(Tactics(0), 0 | 0x04) << "method 2 wraps to 0, healing on";
  // The lines show the values of the last run: whole area, attack only, used.
  EXPECT_STREQ(reinterpret_cast<const char*>(BattleSettingLines[0].data()), kAreaLine.c_str());
  EXPECT_STREQ(reinterpret_cast<const char*>(BattleSettingLines[1].data()), kMethodLine.c_str());
  EXPECT_STREQ(reinterpret_cast<const char*>(BattleSettingLines[2].data()), kHealingLine.c_str());
}

TEST_F(CampSettingsTest, SameForAllCopiesTheFiveBitsAndKeepsEachMembersOwnBits) {
  Join(1, 5, {.character = 5});
  Join(2, 7, {.character = 7});
  SetTactics(0, 0x20 | 2 << 3 | 0x04 | 1);
  SetTactics(5, 0xC0 | 1 << 3 | 2);
  SetTactics(7, 0x00);
  SetTactics(9, 0x03);  // not in the party
  ASSERT_TRUE(Script(Keys({"return", "right", "return", "escape", "escape"})));
  BehaviourSettings();
  EXPECT_EQ(Tactics(0), 0x20 | 2 << 3 | 0x04 | 1);
  EXPECT_EQ(Tactics(5), 0xC0 | 2 << 3 | 0x04 | 1);
  EXPECT_EQ(Tactics(7), 2 << 3 | 0x04 | 1);
  EXPECT_EQ(Tactics(9), 0x03);
}

TEST_F(CampSettingsTest, FormationSwapMovesAMemberIntoAnEmptyCellAndSkipsAbsentMembers) {
  Join(1, 5, {.character = 5});
  Join(2, 7, {.character = 7, .id_word = 0x80});
  SetCell(0, 4);
  SetCell(5, 2);
  SetCell(7, 7);  // absent: stays although its cell is chosen
  // The cursor starts on cell 8 (top left); cell 4 is the middle, cell 7 above it.
  ASSERT_TRUE(Script(Keys({"down", "right", "return", "up", "return", "escape"})));
  FormationChange();
  EXPECT_EQ(Cell(0), 7);
  EXPECT_EQ(Cell(5), 2);
  EXPECT_EQ(Cell(7), 7);
  EXPECT_EQ(FormationGrid.marked_cell, -1);
  EXPECT_FALSE(IsWindowOpen(&FormationGrid));
}

TEST_F(CampSettingsTest, CancellingTheSecondCellDropsTheMark) {
  SetCell(0, 8);
  ASSERT_TRUE(Script(Keys({"return", "escape", "escape"})));
  FormationChange();
  EXPECT_EQ(Cell(0), 8);
  EXPECT_EQ(FormationGrid.marked_cell, -1);
}

// ---- Leader

TEST_F(CampSettingsTest, SetLeaderShowsThePartySlotsSpritesAndGivesThePreviousLeader) {
  Join(1, 5, {.character = 5});
  Join(2, 7, {.character = 7});
  CurrentState.SetI32(0xE8, 5);
  EXPECT_EQ(SetLeader(7), 5);
  EXPECT_EQ(CurrentState.I32(0xE8), 7);
  EXPECT_EQ(CurrentState.I32(0xB28 + 0x10), 2 * 128);
  EXPECT_EQ(CurrentState.I32(0xB28 + 0x18), 2 * 64);
  // Not in the party: the first party slot's member.
  EXPECT_EQ(SetLeader(11), 7);
  EXPECT_EQ(CurrentState.I32(0xE8), 0);
  EXPECT_EQ(CurrentState.I32(0xB28 + 0x10), 0);
  // The previous leader has left: the first slot's member is given instead.
  CurrentState.SetI32(0xE8, 9);
  EXPECT_EQ(SetLeader(5), 0);
  EXPECT_EQ(CurrentState.I32(0xB28 + 0x18), 64);
}

TEST_F(CampSettingsTest, LeaderEntryNeedsTwoAvailableMembersAndNoLock) {
  struct Case {
    bool second_member;
    uint16_t second_flags;
    uint32_t system_flags;
    int32_t enabled;
  };
  const Case cases[] = {{false, 0, 0, 0}, {true, 0, 0, 1}, {true, 0x80, 0, 0}, {true, 0, 0x200, 0}};
  for (const Case& c : cases) {
    CurrentState.SetI32(0x124 + 4, c.second_member ? 5 : -1);
    CurrentState.SetU16(MemberAt(5, 0), c.second_flags);
    CurrentState.SetU32(kSystemFlags, c.system_flags);
    ASSERT_TRUE(Script(Keys({"escape"})));
    SystemMenuScreen();
    EXPECT_EQ(SystemMenuEnabled[3], c.enabled)
        << c.second_member << " " << c.second_flags << " " << c.system_flags;
    Settle();
  }
}

TEST_F(CampSettingsTest, LeaderEntryChoosesAmongTheParty) {
  Join(1, 5, {.character = 5});
  CurrentState.SetI32(0xE8, 0);
  ASSERT_TRUE(Script(Keys({"down", "down", "down", "return", "down", "return", "escape"})));
  SystemMenuScreen();
  EXPECT_EQ(CurrentState.I32(0xE8), 5);
  EXPECT_EQ(CurrentState.I32(0xB28 + 0x10), 128);
}

// The system menu's rows lead to their own screens, and the settings screens it shares with the
// title are stored as each closes: options toggles the auto-move flag, the music mode goes from CD
// audio to off, the drawing precision to one frame skipped, and the title question ends the map
// visit.
TEST_F(CampSettingsTest, EachSystemEntryOpensItsOwnScreenAndTheSettingsAreStored) {
  const SavedGlobal<SettingsRecord> saved_settings(Settings);
  Settings.Bgm = 4;
  Settings.Frame = 0;
  Settings.Flip = 1;
  struct Case {
    int row;
    std::vector<const char*> keys;  // after the row's confirm
    int thrown;
    std::function<bool(const SettingsRecord& stored)> done;
  };
  const Case cases[] = {
      {2,
       {"return", "escape", "escape"},
       0,
       [](const SettingsRecord&) { return CurrentState.U32(kSystemFlags) == 0x01; }},
      {4,
       {"up", "up", "up", "up", "return", "escape"},
       0,
       [](const SettingsRecord& stored) { return stored.Bgm == 0; }},
      {6,
       {"down", "return", "return", "escape"},
       0,
       [](const SettingsRecord& stored) { return stored.Frame == 1 && stored.Flip == 1; }},
      {7, {"up", "return"}, kReturnToTitle, [](const SettingsRecord&) { return true; }},
  };
  for (const Case& c : cases) {
    std::vector<const char*> keys(static_cast<size_t>(c.row), "down");
    keys.push_back("return");
    keys.insert(keys.end(), c.keys.begin(), c.keys.end());
    ASSERT_TRUE(Script(Keys(keys)));
    SystemMenu.ResetCursor();  // the menu keeps its cursor from one opening to the next
    EXPECT_EQ(ThrownBy(SystemMenuScreen), c.thrown) << "row " << c.row;
    const SettingsRecord in_use = Settings;
    ASSERT_TRUE(LoadSettings());
    EXPECT_TRUE(c.done(Settings)) << "row " << c.row;
    Settings = in_use;
    Settle();
  }
  CurrentBgm = &NullBgmPlayer;
  BgmMode = 0;
}

// ---- Options

TEST_F(CampSettingsTest, OptionsToggleTheirFlagsAndSettingsAndAreStored) {
  CurrentState.SetU32(kSystemFlags, 0x01 | 0x04);
  Settings.SE = 1;
  Settings.Flip = 0;
  // Rows 0 to 4 and 6 toggle once; the seventh row lies below the six visible ones.
  ASSERT_TRUE(Script(Keys({"return", "down", "return", "down", "return", "down", "return", "down",
                           "return", "down", "down", "return", "escape"})));
  OptionsScreen();
  EXPECT_EQ(CurrentState.U32(kSystemFlags), 0x40u | 0x80u);
  EXPECT_EQ(Settings.SE, 0u);
  EXPECT_EQ(Settings.Flip, 1u);
  EXPECT_FALSE(IsWindowOpen(&OptionsMenu));
  // The values of the last run: the first shown when set.
  const int rows[] = {0, 1, 2, 3, 4, 6};
  for (int i = 0; i < 6; ++i) {
    EXPECT_STREQ(reinterpret_cast<const char*>(OptionLines[rows[i]].data()),
                 kOptionLines[i].c_str())
        << "row " << rows[i];
  }
  Settings = {};
  ASSERT_TRUE(LoadSettings());
  EXPECT_EQ(Settings.SE, 0u);
  EXPECT_EQ(Settings.Flip, 1u);
}

TEST_F(CampSettingsTest, VramSwitchRecreatesTheDisplay) {
  Settings.Surface = 1;
  ASSERT_TRUE(Script(Keys({"down", "down", "down", "down", "down", "return", "escape"})));
  OptionsScreen();
  EXPECT_EQ(Settings.Surface, 0u);
  EXPECT_STREQ(reinterpret_cast<const char*>(OptionLines[5].data()), kVramLine.c_str());
  // The display works after the switch.
  ClearSurface(1);
  Present();
}

// ---- Return to the title, quit, F10

TEST_F(CampSettingsTest, ReturnToTitleDeletesTheSuspendFileOnlyOnYes) {
  WriteSuspend(1);
  ASSERT_TRUE(Script(Keys({"return", "escape"})));
  EXPECT_EQ(ThrownBy(ReturnToTitleMenu), 0) << "the cursor starts on no";
  EXPECT_TRUE(Exists("ZR3SD200.DAT"));
  Settle();
  ASSERT_TRUE(Script(Keys({"up", "return"})));
  EXPECT_EQ(ThrownBy(ReturnToTitleMenu), kReturnToTitle);
  EXPECT_FALSE(Exists("ZR3SD200.DAT"));
  EXPECT_FALSE(IsWindowOpen(&YesNoWindow));
}

TEST_F(CampSettingsTest, QuitFromTheSystemMenuDeletesTheSuspendFileAndEndsTheProgram) {
  WriteSuspend(1);
  // "終    了" is the last row.
  ASSERT_TRUE(Script(Keys({"right", "return", "up", "return"})));
  EXPECT_EQ(ThrownBy(SystemMenuScreen), kQuitProgram);
  EXPECT_FALSE(Exists("ZR3SD200.DAT"));
}

TEST_F(CampSettingsTest, F10RestartsFromTheMapEntrySnapshotAndRewritesTheSuspendFile) {
  CurrentState.SetI32(0x104, 500);
  TakeSnapshot();
  CurrentState.SetI32(0x104, 20);
  // "いいえ" leaves everything as it was.
  platform::detail::SetKeyState(platform::Key::F10, true);
  ASSERT_TRUE(Script(Keys({"down", "return"})));
  EXPECT_EQ(ThrownBy([] { CampMenu(0); }), 0);
  EXPECT_EQ(CurrentState.I32(0x104), 20);
  EXPECT_FALSE(Exists("ZR3SD200.DAT"));
  Settle();
  ASSERT_TRUE(Script(Keys({"return"})));
  EXPECT_EQ(ThrownBy([] { CampMenu(0); }), kLeaveMap);
  platform::detail::SetKeyState(platform::Key::F10, false);
  EXPECT_EQ(CurrentState.I32(0x104), 500);
  EXPECT_EQ(CurrentState.U32(0x11C), 1u) << "the loaded entry reason stays";
  EXPECT_EQ(Sounds().front(), 1);
  GameState suspended;
  ASSERT_TRUE(LoadSaveImage(&suspended, nullptr, 20, 0));
  EXPECT_EQ(suspended.I32(0x104), 500);
  EXPECT_EQ(GetGameMode(), 1u);
  EXPECT_EQ(GameView.y, 16);
}

// ---- Save and load lists

TEST_F(CampSettingsTest, SaveWritesTheSlotTheLatestCopyAndTheSuspendFileAndRefreshesTheLine) {
  BuildSaveList();
  CurrentState.SetU32(0x120, 3);  // the list opens on the last save: page 3, entry 2
  CurrentState.SetU32(0x3D4, 2);
  CurrentState.SetU16(MemberAt(0, 0x06), 42);
  ASSERT_TRUE(Script(Keys({"return", "down", "return", "escape", "escape"})));
  SystemMenuScreen();
  for (const char* name : {"ZR3SD033.DAT", "ZR3SD00_.DAT", "ZR3SD200.DAT"}) {
    EXPECT_TRUE(Exists(name)) << name;
  }
  EXPECT_EQ(ReadFile(SavePath("ZR3SD033.DAT")), ReadFile(SavePath("ZR3SD00_.DAT")));
  EXPECT_EQ(ReadFile(SavePath("ZR3SD033.DAT")), ReadFile(SavePath("ZR3SD200.DAT")));
  EXPECT_EQ(SlotExists[3][3], 1);
  EXPECT_EQ(SlotMenu.page_texts[3][3].bytes, SlotLines[3][3].bytes);
  EXPECT_EQ(SlotMenu.page_texts[3][3].arg_count, 7u) << "the list shows the new line";
  EXPECT_EQ(CurrentState.U32(0x120), 3u);
  EXPECT_EQ(CurrentState.U32(0x3D4), 3u);
  EXPECT_FALSE(IsWindowOpen(&SlotMenu));
}

// A save that cannot be written says so on screen, not only on stderr, and the list goes on.
TEST_F(CampSettingsTest, ASaveThatCannotBeWrittenSaysSoOnScreen) {
  BuildSaveList();
  CurrentState.SetU32(0x120, 3);
  CurrentState.SetU32(0x3D4, 2);
  SaveWriteCheck = [](SaveWriteStep step) { return step != SaveWriteStep::Open; };
  MessageWindow.text_x = MessageWindow.text_y = 0;
  // The message closes by itself (automatic pages), then the list is left.
  ASSERT_TRUE(
      Script(Presses(Keys({"return", "down", "return"}), Keys({"escape", "escape"}, 8000))));
  EXPECT_EQ(ThrownBy(SystemMenuScreen), 0);
  SaveWriteCheck = nullptr;
  EXPECT_FALSE(Exists("ZR3SD033.DAT"));
  EXPECT_NE(std::find(Sounds().begin(), Sounds().end(), 3), Sounds().end()) << "the buzzer";
  EXPECT_EQ(MessageWindow.text_x, 120) << "the failure message was shown";
  EXPECT_EQ(MessageWindow.text_y, 238);
  EXPECT_FALSE(IsWindowOpen(&SlotMenu));
}

// Too little room on the disk: the message, no file, and the list goes on; when the room cannot
// be asked, the save directory is shown until a click first.
std::optional<uint64_t> FreeBytes;
int FreeSpaceAsked = 0;

TEST_F(CampSettingsTest, ASaveWithoutRoomOnTheDiskIsRefusedOnScreenAndTheListGoesOn) {
  BuildSaveList();
  SaveFreeSpaceCheck = [] {
    ++FreeSpaceAsked;
    return FreeBytes;
  };
  for (const std::optional<uint64_t> free :
       {std::optional<uint64_t>{28783}, std::optional<uint64_t>{}}) {
    SCOPED_TRACE(free ? "full" : "unknown");
    CurrentState.SetU32(0x120, 3);
    CurrentState.SetU32(0x3D4, 2);
    FreeBytes = free;
    FreeSpaceAsked = 0;
    MessageWindow.text_x = MessageWindow.text_y = 0;
    // The messages page by themselves; the directory's waits for the click.
    const ScriptLines click =
        free ? ScriptLines{} : ScriptLines{{8000, "mouse-down left"}, {8040, "mouse-up left"}};
    ASSERT_TRUE(Script(
        Presses(Keys({"return", "down", "return"}), click, Keys({"escape", "escape"}, 18000))));
    EXPECT_EQ(ThrownBy(SystemMenuScreen), 0);
    EXPECT_EQ(FreeSpaceAsked, 1) << "one save; a click is not taken for a choice in the list";
    EXPECT_FALSE(Exists("ZR3SD033.DAT"));
    EXPECT_FALSE(Exists("ZR3SD200.DAT"));
    EXPECT_EQ(std::find(Sounds().begin(), Sounds().end(), 3), Sounds().end()) << "no buzzer";
    EXPECT_EQ(MessageWindow.text_x, 120) << "the message was shown";
    EXPECT_EQ(MessageWindow.text_y, 238);
    EXPECT_FALSE(IsWindowOpen(&SlotMenu));
  }
  SaveFreeSpaceCheck = nullptr;
}

TEST_F(CampSettingsTest, LoadListRefusesMissingSlotsAndLoadsAChosenGame) {
  CurrentState.SetI32(0x104, 777);
  ASSERT_TRUE(WriteStateFile(CurrentState, 0, 1));
  CurrentState.SetI32(0x104, 5);
  CurrentState.SetU32(0x120, 0);
  CurrentState.SetU32(0x3D4, 0);
  BuildSaveList();
  // Slot 0 has no file: refused with the buzzer; slot 1 loads.
  ASSERT_TRUE(Script(Keys({"down", "return", "return", "down", "return"})));
  EXPECT_EQ(ThrownBy(SystemMenuScreen), kLeaveMap);
  EXPECT_NE(std::find(Sounds().begin(), Sounds().end(), 3), Sounds().end());
  EXPECT_EQ(CurrentState.I32(0x104), 777);
  GameState suspended;
  ASSERT_TRUE(LoadSaveImage(&suspended, nullptr, 20, 0));
  EXPECT_EQ(suspended.I32(0x104), 777);
  EXPECT_FALSE(IsWindowOpen(&SlotMenu));
}

TEST_F(CampSettingsTest, CancelledLoadReturnsToTheSystemMenu) {
  BuildSaveList();
  CurrentState.SetI32(0x104, 5);
  ASSERT_TRUE(Script(Keys({"down", "return", "escape", "escape"})));
  EXPECT_EQ(ThrownBy(SystemMenuScreen), 0);
  EXPECT_EQ(CurrentState.I32(0x104), 5);
}

}  // namespace
}  // namespace zr3
