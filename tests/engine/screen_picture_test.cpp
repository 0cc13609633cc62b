/*
 * Checks how the stored full-screen picture and the saved play view reach the display surfaces, by
 * running the drawing code on the headless backend. A test fills the picture buffer or a surface
 * with computed values, calls one operation, then compares whole pages with a page built from the
 * same formula, so stray writes show up as well as wrong ones. Tests of presenting run once per
 * present mode and also check the recorded presents. The cell and area copies draw on whichever
 * surface is locked, so they must stand between LockSurface and UnlockSurface.
 */
#include "engine/screen_picture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "engine/color_tables.h"
#include "engine/display.h"
#include "engine/frame_step.h"
#include "engine/settings.h"
#include "engine/shell.h"
#include "engine/ui/window.h"
#include "engine/work_areas.h"
#include "platform/backend.h"
#include "platform/display.h"
#include "platform/headless/headless.h"
#include "tests/support/engine_globals.h"
#include "tests/support/headless_backend.h"
#include "tests/support/pages.h"

namespace zr3 {
namespace {

using platform::headless::Presents;

// Values stay within 100 to 199, so a picture pixel can never be mistaken for the small fill
// values, such as 3, 5 or 47, that mark untouched or filled areas.
uint8_t PictureValue(int x, int y) {
  return static_cast<uint8_t>(100 + (x * 7 + y * 3) % 100);
}

// Writes a picture of the given size whose pixel i (row-major with stride width) is f(i).
void SetPicture(uint32_t width, uint32_t height, const std::function<uint8_t(size_t)>& f) {
  // The header is two little-endian 32-bit numbers, width then height: 640 is stored as 0x80,
  // 0x02, 0, 0.
  for (int i = 0; i < 4; ++i) {
    ScreenPicture[i] = static_cast<uint8_t>(width >> (8 * i));
    ScreenPicture[4 + i] = static_cast<uint8_t>(height >> (8 * i));
  }
  // Fills the buffer to its end whatever size the header claims, so pixels beyond a small picture
  // hold data too and a copy that runs too far is noticed.
  for (size_t i = 0; i < kScreenPictureBytes - 8; ++i) ScreenPicture[8 + i] = f(i);
}

void SetScreenPicture() {
  SetPicture(640, 480, [](size_t i) { return PictureValue(i % 640, i / 640); });
}

// The play view is 576 by 352 pixels; the right and bottom limits, 608 and 368, lie just outside
// it.
bool InView(int x, int y) {
  return x >= 32 && x < 608 && y >= 16 && y < 368;
}

// The two present modes: a page flip (the back buffer then holds the older page) and a copy.
struct PresentMode {
  const char* name;
  uint32_t flip;
  uint8_t hardware;
};
const PresentMode kPresentModes[] = {{"page flip", 0, 1}, {"copy", 1, 1}};

class ScreenPictureTest : public ::testing::Test {
  // As a member it is constructed before SetUp and destroyed after TearDown, so it spans every
  // change a test makes to the engine's globals.
  SavedEngineGlobals saved_engine_;

 protected:
  void SetUp() override {
    ASSERT_TRUE(StartHeadless());
    ASSERT_TRUE(AllocWorkAreas());
    UsePresentMode(kPresentModes[1]);
  }
  void TearDown() override {
    ReleaseDraw();
    FreeWorkAreas();
    platform::StopBackend();
  }
  // Changes the mode only between ReleaseDraw and InitDraw, so drawing restarts under the new one.
  // Clearing the records last makes Presents() count only what the test does afterwards; without
  // it the second mode would also see the presents of the first.
  void UsePresentMode(const PresentMode& mode) {
    ReleaseDraw();
    Settings.Flip = mode.flip;
    HardwareFlag = mode.hardware;
    ASSERT_TRUE(InitDraw());
    platform::headless::ClearRecords();
  }
};

TEST_F(ScreenPictureTest, PictureScreenWithAFilledViewIsOnBothPages) {
  SetScreenPicture();
  ViewMode = 16;
  const Page expected =
      MakePage([](int x, int y) { return InView(x, y) ? 47 : PictureValue(x, y); });
  for (const PresentMode& mode : kPresentModes) {
    UsePresentMode(mode);
    ShowPictureScreen(true);
    EXPECT_EQ(Presents().size(), 2u) << mode.name;
    EXPECT_TRUE(SamePage(expected, SurfacePage(0))) << mode.name;
    EXPECT_TRUE(SamePage(expected, SurfacePage(1))) << mode.name;
  }
}

TEST_F(ScreenPictureTest, DissolveShowsThePatternsSoFarAndEndsWithThePictureOnBothPages) {
  SetScreenPicture();
  const Page picture = MakePage(PictureValue);
  for (const PresentMode& mode : kPresentModes) {
    UsePresentMode(mode);
    // Both pages start as 5, a value the picture never has, so each pixel tells whether its
    // pattern position has been drawn yet.
    FillSurface(0, [](int, int) { return 5; });
    FillSurface(1, [](int, int) { return 5; });
    DissolveToPicture();
    ASSERT_EQ(Presents().size(), 9u) << mode.name;
    // The patterns grow: after step k exactly the positions of pattern k show the picture.
    for (int k = 0; k < 9; ++k) {
      // Patterns are 8 by 8 and repeat over the screen: pixel (10, 3) is governed by entry 3 * 8 +
      // 2 = 26.
      const Page expected = MakePage([k](int x, int y) {
        return DitherPatterns[k][(y % 8) * 8 + x % 8] ? PictureValue(x, y) : 5;
      });
      EXPECT_TRUE(SamePage(expected, Presents()[k].pixels)) << mode.name << " step " << k;
    }
    EXPECT_TRUE(SamePage(picture, SurfacePage(0))) << mode.name;
    EXPECT_TRUE(SamePage(picture, SurfacePage(1))) << mode.name;
  }
  // Each step lasts one frame-timer period of 4: 85 ms with the fixed rule.
  for (size_t k = 1; k < Presents().size(); ++k) {
    EXPECT_GE(Presents()[k].time_ms - Presents()[k - 1].time_ms, 85u) << "step " << k;
  }
}

TEST_F(ScreenPictureTest, PicturesOfOtherSizesAreCopiedOnlyWhereTheyExist) {
  struct Case {
    uint32_t width, height;
    int columns, rows;  // the part of the screen that the picture covers
  };
  // The last case has sizes that are negative as signed ints and whose product wraps to 0 in 32
  // bits; it must copy nothing, like the zero width.
  const Case cases[] = {
      {640, 480, 640, 480},
      {100, 50, 100, 50},
      {1000, 400, 640, 307},  // wider than the screen: the buffer holds 307 such rows
      {2, 1000000, 2, 480},
      {0, 480, 0, 0},
      {0x80000000u, 0x80000000u, 0, 0},
  };
  for (const Case& c : cases) {
    SetPicture(c.width, c.height, [](size_t i) { return static_cast<uint8_t>(20 + i % 200); });
    // Rows follow each other at the picture's own width, not the screen's: in the 1000-wide
    // picture, pixel (3, 2) has index 2003 and value 23.
    auto shows = [&](int x, int y) {
      return x < c.columns && y < c.rows
                 ? static_cast<uint8_t>(20 + (y * size_t{c.width} + x) % 200)
                 : uint8_t{3};
    };
    ViewMode = 0;
    FillSurface(2, [](int, int) { return 3; });
    CopyPictureToSurface(2);
    EXPECT_TRUE(SamePage(MakePage(shows), SurfacePage(2))) << c.width << " x " << c.height;

    FillSurface(2, [](int, int) { return 3; });
    // Step 8 uses the last pattern, which covers every position, so the result must equal that of
    // the plain copy.
    DissolvePicture(2, 8);
    EXPECT_TRUE(SamePage(MakePage(shows), SurfacePage(2))) << c.width << " x " << c.height;

    FillSurface(2, [](int, int) { return 3; });
    CopyPictureView(2);
    const Page view = MakePage([&](int x, int y) { return InView(x, y) ? shows(x, y) : 3; });
    EXPECT_TRUE(SamePage(view, SurfacePage(2))) << c.width << " x " << c.height;
  }
}

TEST_F(ScreenPictureTest, AreaCopiesTakeAnyPictureBufferClippedToItAndToTheScreen) {
  // A 30-column picture whose header names 25 rows, of which the buffer holds 20.
  std::vector<uint8_t> buffer(8 + 30 * 20);
  buffer[0] = 30;
  buffer[4] = 25;
  for (size_t i = 8; i < buffer.size(); ++i) buffer[i] = static_cast<uint8_t>(20 + (i - 8) % 200);
  auto pixel = [](int sx, int sy) { return static_cast<uint8_t>(20 + (sy * 30 + sx) % 200); };
  FillSurface(1, [](int, int) { return 3; });
  LockSurface(1);
  CopyPictureArea(buffer, 5, 2, 100, 200, 10, 4);
  // Source columns 20 to 29 leave 10 of the 20 asked for. Rows 15 to 19 leave 5, because the
  // buffer ends at row 20 although the header says 25.
  CopyPictureArea(buffer, 20, 15, 630, 470, 20, 20);  // past the picture and the screen
  // The clipped corner moves in the source too: screen (0, 0) shows source (5, 3), and 5 by 7
  // pixels remain.
  CopyPictureArea(buffer, 0, 0, -5, -3, 10, 10);      // above and left of the screen
  // Seven bytes cannot hold the 8-byte header, so nothing may be drawn at (300, 300).
  CopyPictureArea(std::span<const uint8_t>(buffer).first(7), 0, 0, 300, 300, 5, 5);
  UnlockSurface();

  const Page expected = MakePage([&](int x, int y) -> uint8_t {
    if (x >= 100 && x < 110 && y >= 200 && y < 204) return pixel(x - 95, y - 198);
    if (x >= 630 && y >= 470 && y < 475) return pixel(x - 610, y - 455);
    if (x < 5 && y < 7) return pixel(x + 5, y + 3);
    return 3;
  });
  EXPECT_TRUE(SamePage(expected, SurfacePage(1)));
}

TEST_F(ScreenPictureTest, CellCopiesActOnTheLockedSurfaceFromTheViewTop) {
  SetScreenPicture();
  GameView = {32, 96, 576, 288};
  uint8_t mask[256];
  // A mask entry of 16 leaves the surface pixel alone; with any other value the picture shows
  // through.
  for (int i = 0; i < 256; ++i) mask[i] = i % 3 == 0 ? 16 : 1;
  FillSurface(1, [](int, int) { return 3; });
  LockSurface(1);
  // Cells are 16 pixels square and counted from the GameView corner: 32 + 2 * 16 = 64 and 96 + 16
  // = 112. The picture is read at that same screen position.
  CopyPictureCell(2, 1);                // (64, 112)
  FillCell(0, 0, 9);                    // (32, 96)
  CopyPictureCellMasked(35, 17, mask);  // (592, 368)
  FillCell(40, 30, 9);                  // off the screen: nothing
  UnlockSurface();
  GameView = kNormalGameView;

  const Page expected = MakePage([&](int x, int y) -> uint8_t {
    if (x >= 64 && x < 80 && y >= 112 && y < 128) return PictureValue(x, y);
    if (x >= 32 && x < 48 && y >= 96 && y < 112) return 9;
    if (x >= 592 && x < 608 && y >= 368 && y < 384 && mask[(y - 368) * 16 + x - 592] != 16) {
      return PictureValue(x, y);
    }
    return 3;
  });
  EXPECT_TRUE(SamePage(expected, SurfacePage(1)));
}

TEST_F(ScreenPictureTest, RestoredPlayViewIsExactlyTheSavedOne) {
  const auto scene = [](int x, int y) { return static_cast<uint8_t>(x ^ y); };
  FillSurface(1, scene);
  SaveGameView();
  // Overwrites the scene, so the view can only come back from the saved copy, while the 7 left
  // around it shows that nothing outside the view is touched.
  FillSurface(1, [](int, int) { return 7; });
  RestoreGameViewTo(1);
  EXPECT_TRUE(SamePage(MakePage([&](int x, int y) { return InView(x, y) ? scene(x, y) : 7; }),
                       SurfacePage(1)));

  FillSurface(3, [](int, int) { return 8; });
  LockSurface(3);
  // Draws on the locked surface, unlike RestoreGameViewTo, which is given a surface number. It
  // also shows that the saved view can be restored more than once.
  RestoreGameView();
  UnlockSurface();
  EXPECT_TRUE(SamePage(MakePage([&](int x, int y) { return InView(x, y) ? scene(x, y) : 8; }),
                       SurfacePage(3)));
}

// A window that paints its text area's reference point with a block of 200.
class BlockWindow : public Window {
 public:
  void Draw(const PixelView& view) override {
    ++draws;
    for (int row = 0; row < 8; ++row) std::memset(view.Row(y + row) + x, 200, 8);
  }
  int draws = 0;
};

TEST_F(ScreenPictureTest, TransitionPresentShowsTheWindowOnBothPagesWithOnePresent) {
  for (const PresentMode& mode : kPresentModes) {
    UsePresentMode(mode);
    BlockWindow window;
    TransitionPresent(&window, 101, 50, 10, 2, PackedText(), 1);
    EXPECT_EQ(Presents().size(), 1u) << mode.name;
    EXPECT_EQ(window.x, 100) << mode.name;
    // The block starts at (100, 48) although (101, 50) was passed. The rest is expected to be 0,
    // which relies on UsePresentMode leaving blank pages.
    const Page expected =
        MakePage([](int x, int y) { return x >= 100 && x < 108 && y >= 48 && y < 56 ? 200 : 0; });
    EXPECT_TRUE(SamePage(expected, SurfacePage(0))) << mode.name;
    EXPECT_TRUE(SamePage(expected, SurfacePage(1))) << mode.name;
  }
}

int renders = 0;
void PaintScene() {
  ++renders;
  LockSurface(1);
  for (int y = 16; y < 368; ++y) std::memset(LockedBits + y * LockedPitch + 32, 60, 576);
  UnlockSurface();
}

// The callback paints surface 1 only. After a page flip that surface is the older page, so a
// second render is needed before both pages show the scene.
TEST_F(ScreenPictureTest, TransitionWithWindowsRepaintsTheSceneOnBothPages) {
  RenderCallback = PaintScene;
  for (const PresentMode& mode : kPresentModes) {
    UsePresentMode(mode);
    renders = 0;
    TransitionWithWindows();
    EXPECT_EQ(renders, 2) << mode.name;
    EXPECT_EQ(Presents().size(), 2u) << mode.name;
    const Page expected = MakePage([](int x, int y) { return InView(x, y) ? 60 : 0; });
    EXPECT_TRUE(SamePage(expected, SurfacePage(0))) << mode.name;
    EXPECT_TRUE(SamePage(expected, SurfacePage(1))) << mode.name;
  }
  RenderCallback = NullHandler;
}

}  // namespace
}  // namespace zr3
