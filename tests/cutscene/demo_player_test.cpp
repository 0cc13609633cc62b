// The cut-scene player's stand-in: every cut-scene finds nothing to play, and its callers' steps
// around it still run.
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
#include "tests/support/ui_fixture.h"

namespace zr3 {
namespace {

class DemoPlayerTest : public UiTest {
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
  std::string dir = (std::filesystem::temp_directory_path() / "zr3-demo-XXXXXX").string();
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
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
  std::ifstream in(dir + "/ZR3TXT.LOG", std::ios::binary);
  const std::string log{std::istreambuf_iterator<char>(in), {}};
  const std::string failed = platform::Utf8ToCp932("スクリプト読み込み失敗\n").value();
  const std::string expected = platform::ProgramDirectory() + "ZR3_DT07.W" + '\0' + "\n" + '\0' +
                               "ZR3_DT07.DAT" + '\0' + "\n" + '\0' + failed + '\0';
  EXPECT_NE(log.find(expected), std::string::npos);
  EXPECT_NE(log.find(platform::ProgramDirectory() + "ZR3_DT07.M" + '\0'), std::string::npos);
  ASSERT_EQ(chdir("/"), 0);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace zr3
