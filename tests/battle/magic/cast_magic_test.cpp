// CastMagic's report of a target outside the battle slots.
#include "battle/magic/cast_magic.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "engine/log.h"
#include "engine/ui/debug_mess.h"
#include "platform/system.h"
#include "state/battle_actors.h"
#include "tests/support/item_tables.h"
#include "tests/support/temp_dir.h"

namespace zr3 {
namespace {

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
  std::thread([] { DebugMess("spent"); }).join();  // the box is raised once per run
  LogEnabled = 1;
  OpenDebugLog();
  BattleChar& caster = BattleChars[0];
  caster.SetU16(BattleChar::kIdWord, 0x10);
  caster.SetU32(BattleChar::kMp, 40);
  EXPECT_FALSE(CastMagic(caster, 16, 1, true));
  EXPECT_FALSE(CastMagic(caster, -3, 2, false));
  EXPECT_EQ(caster.U32(BattleChar::kMp), 40u);
  CloseDebugLog();
  std::ifstream in(At("ZR3TXT.LOG"), std::ios::binary);
  const std::string log(std::istreambuf_iterator<char>(in), {});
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

}  // namespace
}  // namespace zr3
