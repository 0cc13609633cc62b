// PlayDemo and its callers: the script is opened and loaded, and the callers' steps around the
// playing still run.
#include "cutscene/demo_player.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/game_mode.h"
#include "engine/log.h"
#include "engine/palette.h"
#include "engine/settings.h"
#include "platform/system.h"
#include "platform/text_encoding.h"
#include "tests/support/log_traces.h"
#include "tests/support/saved_globals.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_fixture.h"
#include "tools/cutscene_script_writer.h"

namespace zr3 {
namespace {

class DemoPlayerTest : public UiTest {
  SavedDirectories saved_directories_;
  SavedGlobal<uint8_t> log_enabled_{LogEnabled};
  SavedGlobal<SettingsRecord> settings_{Settings};

 protected:
  void SetUp() override {
    UiTest::SetUp();
    ASSERT_TRUE(Script({}));
  }
};

// Every pixel of the back buffer and of the shown page is 0.
bool BothPagesCleared() {
  auto zero = [](const Page& page) {
    return std::all_of(page.begin(), page.end(), [](uint8_t p) { return p == 0; });
  };
  return zero(SurfacePage(1)) && zero(SurfacePage(0));
}

TEST_F(DemoPlayerTest, TheLogoFindsNothingToPlayAndLeavesBothPagesCleared) {
  SetGameMode(5);
  FillSurface(1, [](int, int) { return 90; });
  EXPECT_TRUE(PlayDemoDt10());
  EXPECT_EQ(GetGameMode(), 0u);
  EXPECT_TRUE(BothPagesCleared());
}

TEST_F(DemoPlayerTest, TheOpeningFadesTheTitleOutAndEndsInTheFieldMode) {
  SetGameMode(5);
  FillSurface(1, [](int, int) { return 90; });
  BasePalette.fill({200, 150, 100, 0});
  WorkPalette = BasePalette;
  const uint32_t start = platform::headless::VirtualNow();
  EXPECT_TRUE(PlayDemoDt07());
  EXPECT_EQ(GetGameMode(), 1u);
  EXPECT_TRUE(BothPagesCleared());
  // 10 and 60 units of 16 ms before the palette fades to black, then the player's closing wait.
  EXPECT_GE(platform::headless::VirtualNow() - start, (10u + 60u + 60u) * 16u);
  EXPECT_EQ(WorkPalette[100].red, 0) << "faded to black";
  EXPECT_EQ(WorkPalette[100].green, 0);
}

// The script the player looks for follows the music mode (".M" for the sequencer); the debug
// log names it and the archive, then says that the script could not be read.
TEST_F(DemoPlayerTest, AMissingScriptIsTracedAndReportedAsNothingPlayed) {
  const TempDir temp_dir;
  const std::string& dir = temp_dir.path();
  ASSERT_EQ(chdir(dir.c_str()), 0);
  platform::SetProgramDirectory(dir);
  LogEnabled = 1;
  OpenDebugLog();
  for (uint32_t bgm : {1u, 2u}) {
    Settings.Bgm = bgm;
    EXPECT_FALSE(PlayDemo("ZR3_DT07", 2, 0, 0, 0));
    EXPECT_EQ(GetGameMode(), 3u);
  }
  CloseDebugLog();
  std::ifstream in(dir + "ZR3TXT.LOG", std::ios::binary);
  const std::string log{std::istreambuf_iterator<char>(in), {}};
  const std::string failed = platform::Utf8ToCp932("スクリプト読み込み失敗\n").value();
  const std::string expected = platform::ProgramDirectory() + "ZR3_DT07.W" + '\0' + "\n" + '\0' +
                               "ZR3_DT07.DAT" + '\0' + "\n" + '\0' + failed + '\0';
  EXPECT_NE(log.find(expected), std::string::npos);
  EXPECT_NE(log.find(platform::ProgramDirectory() + "ZR3_DT07.M" + '\0'), std::string::npos);
}

class DemoScriptFileTest : public DemoPlayerTest {
 protected:
  void SetUp() override {
    DemoPlayerTest::SetUp();
    dir_ = temp_dir_.path();
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    platform::SetProgramDirectory(dir_);
    Settings.Bgm = 1;
  }
  void TearDown() override {
    DemoPlayerTest::TearDown();
    CloseDebugLog();
  }
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ + name, std::ios::binary) << text;
  }
  TempDir temp_dir_;
  std::string dir_;
};

// The game gives archive 0 the program directory; archive 1 keeps the script's own.
TEST_F(DemoScriptFileTest, TheScriptIsReadFromItsFileWithTheGivenDirectories) {
  tools::CutsceneScriptWriter w;
  w.Device(0, "CD", "cd\\", 0).Device(1, "HD", "pics\\", 0).Add("Last", {120});
  Write("zr3_dt08.w", w.Text());
  DemoPlayer player;
  ASSERT_TRUE(player.Open(false, 0, 4));
  ASSERT_TRUE(player.LoadScript(platform::ProgramDirectory() + "ZR3_DT08.W",
                                {platform::ProgramDirectory(), {}, {}}));
  EXPECT_EQ(player.archive_dirs[0], platform::ProgramDirectory());
  EXPECT_EQ(player.archive_dirs[1], "pics\\");
  EXPECT_EQ(player.device_labels[1], "HD");
  EXPECT_EQ(player.end_frame, 120u);
  EXPECT_FALSE(player.LoadScript("ZR3_DT09.W")) << "missing";
  EXPECT_FALSE(player.LoadScript("../ZR3_DT08.W")) << "outside the program directory";
}

TEST_F(DemoScriptFileTest, ALoadedScriptIsTracedAndADamagedOneSaysWhyOnce) {
  LogEnabled = 1;
  OpenDebugLog();
  // Played from inside its loop range, the looped scene ends only when a key skips it.
  Write("ZR3_DT08.W", "Seek(1500)\r\nLast(2100)\r\n");
  ASSERT_TRUE(Script(Press(200, "return")));
  EXPECT_TRUE(PlayDemo("ZR3_DT08", 119, 1460, 2090, 20));
  EXPECT_FALSE(GlobalDemoPlayer.IsOpen());
  Write("ZR3_DT08.W", "Object(300)\r\n");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PlayDemo("ZR3_DT08", 119, 1460, 2090, 20));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "zr3: cut-scene script " + platform::ProgramDirectory() +
                "ZR3_DT08.W: Object track 300 (0 to 239)\n");
  CloseDebugLog();
  const std::string failed = platform::Utf8ToCp932("スクリプト読み込み失敗\n").value();
  EXPECT_EQ(
      LogTraces(dir_ + "ZR3TXT.LOG", {"Script", "スクリプト", failed.substr(0, 4)}),
      (std::vector<std::string>{"Script load OK\n", "Script SetLoop\n", "Script end\n", failed}));
}

}  // namespace
}  // namespace zr3
