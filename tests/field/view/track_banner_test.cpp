#include "field/view/track_banner.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/blitters.h"
#include "engine/ui/window_list.h"
#include "engine/work_areas.h"
#include "state/game_state.h"
#include "tests/support/pages.h"
#include "tests/support/saved_globals.h"
#include "tests/support/ui_fixture.h"

namespace zr3 {
namespace {

class TrackBannerTest : public UiTest {
  SavedGlobal<GameState> saved_state_{CurrentState};

 protected:
  void SetUp() override {
    UiTest::SetUp();
    CloseAllWindows();
    TrackBannerCountdown = 0;
  }
  void TearDown() override {
    CloseAllWindows();
    UiTest::TearDown();
  }

  static bool Shown() { return IsWindowOpen(&TrackBanner[0]) && IsWindowOpen(&TrackBanner[1]); }
  static bool Hidden() { return !IsWindowOpen(&TrackBanner[0]) && !IsWindowOpen(&TrackBanner[1]); }
};

// The left half's x in frames 1..419 of a banner: 45 frames down a parabola from 384 + 45 * 45
// to 385, 359 frames at 384, 15 frames up from 385 to 609.
std::vector<int32_t> BannerTimeline() {
  std::vector<int32_t> x;
  for (int32_t k = 45; k >= 1; --k) x.push_back(384 + k * k);
  x.insert(x.end(), 359, 384);
  for (int32_t k = 1; k <= 15; ++k) x.push_back(384 + k * k);
  return x;
}

TEST_F(TrackBannerTest, SlidesInRestsAndSlidesOutOverItsFourHundredTwentyFrames) {
  const std::vector<int32_t> timeline = BannerTimeline();
  ASSERT_EQ(timeline.size(), 419u);
  EXPECT_EQ(timeline.front(), 2409);
  EXPECT_EQ(timeline[44], 385);
  EXPECT_EQ(timeline[45], 384);
  EXPECT_EQ(timeline[403], 384);
  EXPECT_EQ(timeline[404], 385);
  EXPECT_EQ(timeline.back(), 609);

  TrackBannerCountdown = kBannerFrames;
  for (size_t frame = 0; frame < timeline.size(); ++frame) {
    SCOPED_TRACE(frame + 1);
    UpdateTrackBanner();
    const int32_t x = timeline[frame];
    EXPECT_EQ(TrackBannerCountdown, kBannerFrames - 1 - frame);
    EXPECT_EQ(TrackBannerX(TrackBannerCountdown), x);
    // Each half is drawn at its position rounded down to a multiple of 4.
    EXPECT_EQ(TrackBanner[0].x, x & ~3);
    EXPECT_EQ(TrackBanner[1].x, (x + 128) & ~3);
    ASSERT_TRUE(Shown());
  }
  // The 420th frame closes both halves; later frames do nothing.
  UpdateTrackBanner();
  EXPECT_EQ(TrackBannerCountdown, 0u);
  EXPECT_TRUE(Hidden());
  UpdateTrackBanner();
  EXPECT_TRUE(Hidden());
}

TEST_F(TrackBannerTest, HalvesShowTheBannerPatternsFromItsChipBank) {
  TrackBannerCountdown = kBannerFrames;
  UpdateTrackBanner();
  const int32_t patterns[2][5] = {{344, 730, 1796, 0, 255}, {344, 730, 1796, 1, 255}};
  for (int half = 0; half < 2; ++half) {
    EXPECT_EQ(TrackBanner[half].y, patterns[half][0]);
    EXPECT_EQ(TrackBanner[half].palette_bank, patterns[half][1]);
    EXPECT_EQ(TrackBanner[half].frame_base, patterns[half][2]);
    EXPECT_EQ(TrackBanner[half].frame_index, patterns[half][3]);
    EXPECT_EQ(TrackBanner[half].flags, patterns[half][4]);
    EXPECT_FALSE(TrackBanner[half].IsAutoClose());
  }

  // At rest the halves cover columns 336..591 and rows 232..359: every cell of the left
  // pattern names chip 0 of bank 730, every cell of the right one chip 1.
  for (int half = 0; half < 2; ++half) {
    const int chip = (730 + 224) * 16 + half;
    std::memset(Chip + chip * 256, 150 + half, 256);
    OvlChipWork[chip] = kChipOpaque;
    uint8_t* pattern = CharPat + (1796 + half) * 128;
    for (int cell = 0; cell < 64; ++cell) {
      pattern[2 * cell] = static_cast<uint8_t>(half);
      pattern[2 * cell + 1] = 0;
    }
  }
  TrackBannerCountdown = 100;
  UpdateTrackBanner();
  FillSurface(1, [](int, int) { return 3; });
  DrawWindows();
  const Page expected = MakePage([](int x, int y) -> uint8_t {
    if (y < 232 || y >= 360 || x < 336 || x >= 592) return 3;
    return x < 464 ? 150 : 151;
  });
  EXPECT_TRUE(SamePage(expected, SurfacePage(1)));

  // Sliding out at x 384 + 13 * 13 = 553: the left half stands at 552 (columns 504..759), and
  // only its tiles that start at column 607 or before are drawn, clipped to the view's right
  // edge; the right half is all past it.
  TrackBannerCountdown = 388;
  UpdateTrackBanner();
  ASSERT_EQ(TrackBanner[0].x, 552);
  FillSurface(1, [](int, int) { return 3; });
  DrawWindows();
  const Page sliding = MakePage(
      [](int x, int y) -> uint8_t { return y >= 232 && y < 360 && x >= 504 && x < 608 ? 150 : 3; });
  EXPECT_TRUE(SamePage(sliding, SurfacePage(1)));

  // The first frame stands wholly past the edge: nothing is drawn.
  TrackBannerCountdown = kBannerFrames;
  UpdateTrackBanner();
  FillSurface(1, [](int, int) { return 3; });
  DrawWindows();
  EXPECT_TRUE(SamePage(Page(640 * 480, 3), SurfacePage(1)));
}

TEST_F(TrackBannerTest, HalvesClosedByAMenuComeBackTheNextFrame) {
  TrackBannerCountdown = 300;
  UpdateTrackBanner();
  CloseAutoWindows();
  EXPECT_TRUE(Shown()) << "the halves do not close with the auto-closing windows";
  CloseAllWindows();
  EXPECT_TRUE(Hidden());
  UpdateTrackBanner();
  EXPECT_TRUE(Shown());
  // Opened again only when missing: a window opened since stays on top.
  Window menu;
  OpenWindow(&menu, 1);
  UpdateTrackBanner();
  EXPECT_EQ(OpenWindowList[2], &menu);
  CloseWindow(&menu);
}

TEST_F(TrackBannerTest, ANewTrackEndsTheBannerShownEvenWithoutOneOfItsOwn) {
  TrackBannerCountdown = 300;
  UpdateTrackBanner();
  StartTrackBanner(4);  // no banner in the (empty) table
  EXPECT_EQ(TrackBannerCountdown, 0u);
  EXPECT_TRUE(Hidden());

  // With banners switched off a running banner keeps running.
  CurrentState.SetU32(GameState::kEngineSwitches, EngineSwitch::kNoTrackBanner);
  TrackBannerCountdown = 300;
  UpdateTrackBanner();
  StartTrackBanner(4);
  EXPECT_EQ(TrackBannerCountdown, 299u);
  EXPECT_TRUE(Shown());
}

TEST_F(TrackBannerTest, AMapVisitStartsWithTheHalvesParkedAndClosed) {
  TrackBannerCountdown = 300;
  UpdateTrackBanner();
  ResetTrackBanner();
  EXPECT_EQ(TrackBannerCountdown, 0u);
  EXPECT_TRUE(Hidden());
  EXPECT_EQ(TrackBanner[0].x, 400);
  EXPECT_EQ(TrackBanner[1].x, 528);
  EXPECT_EQ(TrackBanner[1].frame_index, 1);
  UpdateTrackBanner();
  EXPECT_TRUE(Hidden());
}

}  // namespace
}  // namespace zr3
