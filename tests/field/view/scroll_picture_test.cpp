#include "field/view/scroll_picture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/display.h"
#include "engine/game_mode.h"
#include "engine/palette.h"
#include "engine/screen_picture.h"
#include "engine/settings.h"
#include "engine/shell.h"
#include "engine/work_areas.h"
#include "field/view/overlay.h"
#include "platform/display.h"
#include "platform/headless/headless.h"
#include "tests/support/map_fixture.h"
#include "tests/support/pages.h"
#include "tests/support/saved_globals.h"

namespace zr3 {
namespace {

using platform::headless::Presents;

constexpr uint8_t kMarker = 3;
// What GameViewSave holds where the loaded picture does not reach.
constexpr uint8_t kStale = 250;
// The picture's left edge on the screen: view x 32 + 240.
constexpr int kLeft = 272;

// Pixel (column c, row r) of the fixture pictures; column 3 is transparent.
uint8_t PicturePixel(int c, int r) {
  return c == 3 ? 16 : static_cast<uint8_t>(100 + (3 * r + c) % 100);
}

tools::PictureData Picture(uint32_t width, uint32_t height, uint32_t stored_rows) {
  tools::PictureData picture;
  picture.width = width;
  picture.height = height;
  for (uint32_t r = 0; r < stored_rows; ++r) {
    for (uint32_t c = 0; c < width; ++c) {
      picture.pixels.push_back(PicturePixel(static_cast<int>(c), static_cast<int>(r)));
    }
  }
  picture.SetColour(40, 1, 2, 3);
  return picture;
}

class ScrollPictureTest : public MapDataTest {
  // The picture's mode stays set after a test; a later map visit would wipe in it.
  SavedGlobal<uint32_t> saved_view_mode_{ViewMode};
  SavedGlobal<OverlayFunction> saved_overlay_{OverlayCallback};

 protected:
  void SetUp() override {
    MapDataTest::SetUp();
    HardwareFlag = 0;
    Settings.Flip = 1;
    ASSERT_TRUE(InitDraw());
    GameView = kNormalGameView;
    ViewMode = 0;
    OverlayCallback = nullptr;
    std::memset(GameViewSave, kStale, kGameViewSaveBytes);
  }
  void TearDown() override {
    ReleaseDraw();
    MapDataTest::TearDown();
  }

  // Stores the picture as the scrolling picture's entry and starts it.
  bool Start(const tools::PictureData& picture) {
    content_.more[kScrollPictureEntry] = tools::PictureEntry(picture);
    Install();
    return StartScrollPicture();
  }

  // The back buffer after drawing the picture at the line, over the marker.
  static Page DrawnAt(int32_t line) {
    FillSurface(1, [](int, int) { return kMarker; });
    ScrollLine = line;
    DrawScrollPicture();
    return SurfacePage(1);
  }

  // Picture rows first..last on screen rows from top, columns 272 on (to the screen's edge),
  // with what the buffer holds past the stored rows; the marker elsewhere.
  static Page Rows(int first, int last, int top, int width = 16, int stored = 100000) {
    return MakePage([=](int x, int y) -> uint8_t {
      const int r = first + y - top;
      const int c = x - kLeft;
      if (y < top || r > last || c < 0 || c >= width) return kMarker;
      if (r >= stored) return kStale;
      const uint8_t p = PicturePixel(c, r);
      return p == 16 ? kMarker : p;
    });
  }
};

TEST_F(ScrollPictureTest, StartingNarrowsTheViewLoadsThePictureAndInstallsItsOverlay) {
  ScrollLine = 7;
  ScrollSubStep = 2;
  ASSERT_TRUE(Start(Picture(16, 400, 400)));
  EXPECT_EQ(GameView.x, 32);
  EXPECT_EQ(GameView.y, 96);
  EXPECT_EQ(GameView.width, 576);
  EXPECT_EQ(GameView.height, 288);
  EXPECT_EQ(ViewMode, 16u);
  EXPECT_EQ(OverlayCallback, &DrawScrollPicture);
  EXPECT_EQ(ScrollLine, 0);
  EXPECT_EQ(ScrollSubStep, 0);
  EXPECT_EQ(ScratchPalette[40].red, 1) << "its colours come with it";
  EXPECT_EQ(GameViewSave[8 + 16 * 399 + 15], PicturePixel(15, 399));

  // Without its entry the overlay is installed all the same, over what the buffer holds.
  content_.more.erase(kScrollPictureEntry);
  Install();
  OverlayCallback = nullptr;
  GameView = kNormalGameView;
  EXPECT_FALSE(StartScrollPicture());
  EXPECT_EQ(OverlayCallback, &DrawScrollPicture);
  EXPECT_EQ(GameView.y, 96);
}

TEST_F(ScrollPictureTest, FourStepsMakeALine) {
  const int32_t lines[] = {0, 0, 0, 1, 1, 1, 1, 2};
  const int32_t steps[] = {1, 2, 3, 0, 1, 2, 3, 0};
  ScrollLine = 0;
  ScrollSubStep = 0;
  for (int k = 0; k < 8; ++k) {
    StepScrollPicture();
    EXPECT_EQ(ScrollLine, lines[k]) << k;
    EXPECT_EQ(ScrollSubStep, steps[k]) << k;
  }
}

TEST_F(ScrollPictureTest, RowsRiseFromTheViewBottomAndStopAThirdOfTheViewAboveIt) {
  ASSERT_TRUE(Start(Picture(16, 400, 400)));
  struct Case {
    int32_t line;
    int first, last, top;  // picture rows and the screen row of the first
  };
  // The view is rows 96..383, 288 high; the picture stops once its bottom row is 96 rows
  // above the view's bottom (line 96 + 400).
  const Case cases[] = {
      {1, 0, 0, 383},      {100, 0, 99, 284},   {288, 0, 287, 96},
      {289, 1, 288, 96},   {400, 112, 399, 96}, {401, 113, 399, 96},
      {496, 208, 399, 96}, {497, 208, 399, 96}, {100000, 208, 399, 96},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(SamePage(Rows(c.first, c.last, c.top), DrawnAt(c.line))) << c.line;
  }
  const Page nothing(640 * 480, kMarker);
  EXPECT_TRUE(SamePage(nothing, DrawnAt(0)));
  EXPECT_TRUE(SamePage(nothing, DrawnAt(-1)));
}

TEST_F(ScrollPictureTest, APictureShorterThanTheViewShowsOnlyItsOwnRows) {
  ASSERT_TRUE(Start(Picture(16, 100, 100)));
  EXPECT_TRUE(SamePage(Rows(0, 49, 334), DrawnAt(50)));
  EXPECT_TRUE(SamePage(Rows(0, 99, 284), DrawnAt(100)));
  EXPECT_TRUE(SamePage(Rows(0, 99, 188), DrawnAt(196)));
  EXPECT_TRUE(SamePage(Rows(0, 99, 188), DrawnAt(300)));
}

TEST_F(ScrollPictureTest, AWidePictureIsCutAtTheScreenEdge) {
  ASSERT_TRUE(Start(Picture(400, 300, 300)));
  // The surface's rows are wider than the screen: what lies past column 639 stays as it was.
  auto lock = platform::Lock(1);
  ASSERT_TRUE(lock.has_value());
  const int pitch = lock->pitch;
  std::memset(lock->bits, kMarker, static_cast<size_t>(pitch) * 480);
  platform::Unlock(1);
  ScrollLine = 288;
  DrawScrollPicture();
  EXPECT_TRUE(SamePage(Rows(0, 287, 96, 368), SurfacePage(1)));
  lock = platform::Lock(1);
  ASSERT_TRUE(lock.has_value());
  for (int y = 0; y < 480; ++y) {
    for (int x = 640; x < pitch; ++x)
      ASSERT_EQ(lock->bits[y * pitch + x], kMarker) << x << "," << y;
  }
  platform::Unlock(1);
}

TEST_F(ScrollPictureTest, APictureLargerThanItsBufferEndsWithTheBuffer) {
  // 576 columns and 100,000 rows named, 10 stored: the buffer holds 533 rows of 576.
  ASSERT_TRUE(Start(Picture(576, 100000, 10)));
  EXPECT_TRUE(SamePage(Rows(341, 532, 96, 368, 10), DrawnAt(100000)));
  EXPECT_TRUE(SamePage(Rows(0, 287, 96, 368, 10), DrawnAt(288)));

  // A width that leaves no room for one row shows nothing.
  ASSERT_TRUE(Start(Picture(0xFFFFFFFF, 2, 0)));
  EXPECT_TRUE(SamePage(Page(640 * 480, kMarker), DrawnAt(300)));
}

TEST_F(ScrollPictureTest, LoadingFramesShowTheViewAndTheLineOnlyInItsGameMode) {
  ASSERT_TRUE(Start(Picture(16, 400, 400)));
  platform::headless::ClearRecords();
  SetGameMode(1);
  UpdateScrollPictureWhileLoading();
  EXPECT_TRUE(Presents().empty());
  EXPECT_EQ(ScrollLine, 0);

  SetGameMode(4);
  FillSurface(1, [](int, int) { return kMarker; });
  UpdateScrollPictureWhileLoading();
  UpdateScrollPictureWhileLoading();
  ASSERT_EQ(Presents().size(), 2u);
  EXPECT_EQ(ScrollLine, 2);
  EXPECT_EQ(ScrollSubStep, 0);
  // Each frame fills the view with colour 47 and draws the line it starts with.
  const Page second = MakePage([](int x, int y) -> uint8_t {
    if (y == 383 && x >= kLeft && x < kLeft + 16 && x != kLeft + 3)
      return PicturePixel(x - kLeft, 0);
    if (x >= 32 && x < 608 && y >= 96 && y < 384) return 47;
    return kMarker;
  });
  EXPECT_TRUE(SamePage(second, Presents()[1].pixels));
  // A loading frame lasts 68 ms with the fixed frame rule (the clock's polls add a little).
  const uint32_t gap = Presents()[1].time_ms - Presents()[0].time_ms;
  EXPECT_GE(gap, 68u);
  EXPECT_LT(gap, 68u + 17u);
}

}  // namespace
}  // namespace zr3
