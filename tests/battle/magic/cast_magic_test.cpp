// CastMagic's report of a target outside the battle slots.
#include "battle/magic/cast_magic.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "engine/game_mode.h"
#include "engine/log.h"
#include "engine/ui/debug_mess.h"
#include "platform/display.h"
#include "platform/system.h"
#include "state/battle_actors.h"
#include "tests/support/item_tables.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text_on_screen.h"
#include "tests/support/ui_fixture.h"

namespace zr3 {
namespace {

// Runs CastMagic with the log open in a temporary directory, so the bytes written for a refused
// target can be read back from the file.
class CastMagicLogTest : public TempDirTest {
  SavedContentTables saved_tables_;

 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    std::filesystem::current_path(dir_);
    platform::SetProgramDirectory(dir_);  // the log's directory
    InstallItemTables();
    InstallMagicTables();
  }
  void TearDown() override {
    CloseDebugLog();
    LogEnabled = 0;
    detail::ForgetDebugMess();  // the box spent below, still waiting for a pump
    TempDirTest::TearDown();
  }
};

TEST_F(CastMagicLogTest, ATargetOutsideTheSlotsIsLoggedAndRefused) {
  // The join makes sure the one box is used up before the casts below, which then leave only their
  // log lines.
  std::thread([] { DebugMess("spent"); }).join();  // the box is raised once per run
  LogEnabled = 1;
  OpenDebugLog();
  BattleChar& caster = BattleChars[0];
  caster.SetU16(BattleChar::kIdWord, 0x10);
  caster.SetU32(BattleChar::kMp, 40);
  // 16 is one past the last slot, 15, and -3 lies below the first; the MP staying at 40 shows that
  // the refusal comes before any payment.
  EXPECT_FALSE(CastMagic(caster, 16, 1, true));
  EXPECT_FALSE(CastMagic(caster, -3, 2, false));
  EXPECT_EQ(caster.U32(BattleChar::kMp), 40u);
  CloseDebugLog();
  std::ifstream in(At("ZR3TXT.LOG"), std::ios::binary);
  const std::string log(std::istreambuf_iterator<char>(in), {});
  // The text holds NULs, so the length is given: 14 + 3 + 9 + 2 + 2 = 30, ending after the
  // newline. The pieces are separate literals because \0 followed directly by 16 would be read as
  // the single octal escape \016.
  const std::string first(
      "Target Error[\0"
      "16\0"
      "] Magic[\0"
      "1\0"
      "]\n\0",
      30);
  const std::string second(
      "Target Error[\0"
      "-3\0"
      "] Magic[\0"
      "2\0"
      "]\n\0",
      30);
  EXPECT_NE(log.find(first), std::string::npos);
  EXPECT_NE(log.find(second), std::string::npos);
}

class CastMagicBoxTest : public UiTest {
  SavedContentTables saved_tables_;

 protected:
  void SetUp() override {
    // An earlier test may have spent the box, and this one needs it raised again.
    detail::ForgetDebugMess();
    UiTest::SetUp();
    ASSERT_TRUE(InitTestFonts());
    InstallItemTables();
    InstallMagicTables();
    SetGameMode(1);
    ResetControlLayer(0x10);
  }
  void TearDown() override {
    UiTest::TearDown();
    detail::ForgetDebugMess();
  }
};

TEST_F(CastMagicBoxTest, TheBoxNamesTheMagicAndThenTheTarget) {
  // The keys are scripted before the cast because the box comes up inside CastMagic.
  ASSERT_TRUE(Script(Presses(Press(300, "down"), Press(500, "return"))));  // "強制継続"
  std::array<platform::PaletteEntry, 256> palette{};  // every entry a colour of its own
  // Entry 0 is 0, 255, 7 and entry 255 is 255, 0, 7, so no two indices look alike in the presented
  // frame.
  for (size_t i = 0; i < palette.size(); ++i) {
    palette[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), 7, 0};
  }
  platform::SetPalette(0, palette);
  BattleChar& caster = BattleChars[0];
  caster.SetU16(BattleChar::kIdWord, 0x10);
  EXPECT_FALSE(CastMagic(caster, 16, 1, false));
  ASSERT_FALSE(platform::headless::Presents().empty());
  // The box gives magic 1 before target 16, the reverse of the log line's order.
  EXPECT_TRUE(testing::ShowsLine(
      platform::headless::Presents().back(), 0, 0,
      "魔法のターゲットエラー！！！プログラマーを呼んでください！！( 1 : 16 )", 640));
}

}  // namespace
}  // namespace zr3
