// The player object: opening on the game's display, closing, the setters and the present.
#include <gtest/gtest.h>

#include "cutscene/demo_player.h"
#include "tests/support/pages.h"
#include "tests/support/ui_fixture.h"

namespace zr3 {
namespace {

class DemoPlayerObjectTest : public UiTest {};

TEST_F(DemoPlayerObjectTest, OpeningSetsTheDefaultsOnceAndClosingClearsThem) {
  DemoPlayer player;
  DemoArchiveNames = {"a", "b", "c"};
  ASSERT_TRUE(player.Open(true, 0, 4));
  EXPECT_EQ(player.end_frame, 1800u);
  EXPECT_EQ(player.loop_start, 1000000u);
  EXPECT_EQ(player.loop_end, 1000000u);
  EXPECT_EQ(player.view_track, -1);
  EXPECT_EQ(player.draw_mode, 2u);
  EXPECT_EQ(player.full_screen, 1u);
  EXPECT_EQ(DemoArchiveNames,
            (std::array<std::string, 3>{"op_data1.bin", "op_data2.bin", "op_data3.bin"}));
  EXPECT_EQ(player.cues[15].start, 0xFFFF);
  EXPECT_EQ(player.cues[15].end, 0xFFFF);

  player.SetLoop(1460, 2090);
  player.SetArchiveName(0, "ZR3_DT08.DAT");
  player.SetArchiveName(3, "ignored");
  player.SetArchiveName(-1, "ignored");
  EXPECT_FALSE(player.Open(false, 1, 2)) << "already open";
  EXPECT_EQ(player.loop_start, 1460u) << "a second open changes nothing";
  EXPECT_EQ(player.full_screen, 1u);
  EXPECT_EQ(DemoArchiveNames[0], "ZR3_DT08.DAT");
  EXPECT_EQ(DemoArchiveNames[2], "op_data3.bin");

  ASSERT_TRUE(player.LoadScriptBytes(std::vector<uint8_t>{'L', 'a', 's', 't', '(', '9', ')'}, "s"));
  player.tracks[5] = std::make_unique<DemoTrack>(3, 0, 2);
  player.archive_dirs[1] = "dir\\";
  player.Close();
  EXPECT_FALSE(player.IsOpen());
  EXPECT_EQ(player.end_frame, 1800u);
  EXPECT_EQ(player.tracks[5], nullptr);
  EXPECT_EQ(player.archive_dirs[1], "");
  player.Close();  // closing a closed player does nothing
  EXPECT_TRUE(player.Open(false, 0, 4));
  EXPECT_EQ(player.loop_end, 1000000u);
}

TEST_F(DemoPlayerObjectTest, TheFadeOutLastsAtLeastOneFrame) {
  DemoPlayer player;
  ASSERT_TRUE(player.Open(false, 0, 4));
  struct Case {
    int32_t frames;
    float step;
  };
  for (const Case& c : {Case{0, 64.0f}, Case{-5, 64.0f}, Case{1, 64.0f}, Case{20, 3.2f}}) {
    player.fade_level = 30;
    player.SetFadeOut(c.frames);
    EXPECT_EQ(player.fading, 1u);
    EXPECT_EQ(player.fade_level, 0.0f);
    EXPECT_FLOAT_EQ(player.fade_step, c.step) << c.frames;
  }
}

// The whole drawing surface reaches the shown page; the game's surfaces stay after the close.
TEST_F(DemoPlayerObjectTest, PresentCopiesTheDrawingSurfaceToTheScreen) {
  DemoPlayer player;
  ASSERT_TRUE(player.Open(false, 0, 4));
  FillSurface(4, [](int x, int y) { return static_cast<uint8_t>(x * 7 + y); });
  player.Present();
  EXPECT_TRUE(SamePage(SurfacePage(4), SurfacePage(0)));
  player.Close();
  EXPECT_TRUE(SamePage(SurfacePage(4), SurfacePage(0)));
}

}  // namespace
}  // namespace zr3
