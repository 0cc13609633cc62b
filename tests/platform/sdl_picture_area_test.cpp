/*
 * Checks how the 640x480 screen is fitted into a window and how points pass between the two.
 * PictureArea turns a window size into a rectangle, right and bottom exclusive. ScreenToWindow and
 * WindowToScreen then map points through that rectangle, clamping whatever falls outside.
 */
#include "platform/sdl/picture_area.h"

#include <gtest/gtest.h>

namespace platform::sdl {
namespace {

TEST(SdlPictureArea, FitsTheLargestCentredFourByThreeArea) {
  struct Case {
    int width, height;
    Rect area;
  };
  const Case cases[] = {
      {640, 480, {0, 0, 640, 480}},        // exact
      {1280, 960, {0, 0, 1280, 960}},      // doubled
      {1920, 1080, {240, 0, 1680, 1080}},  // wide: borders left and right
      {800, 1000, {0, 200, 800, 800}},     // tall: borders above and below
      {321, 240, {0, 0, 320, 240}},        // odd width: the extra column is border
      {0, 480, {}},                        // minimised
  };
  for (const Case& c : cases) {
    const Rect a = PictureArea(c.width, c.height);
    EXPECT_EQ(a.left, c.area.left) << c.width << "x" << c.height;
    EXPECT_EQ(a.top, c.area.top) << c.width << "x" << c.height;
    EXPECT_EQ(a.right, c.area.right) << c.width << "x" << c.height;
    EXPECT_EQ(a.bottom, c.area.bottom) << c.width << "x" << c.height;
  }
}

TEST(SdlPictureArea, PointerRoundTripsExactlyWhenThePictureIsAtLeastScreenSize) {
  // These areas scale by 1, 2.25 and 1.25. Below 1, several screen pixels would share a window
  // pixel and could not all come back.
  for (Rect area : {PictureArea(640, 480), PictureArea(1920, 1080), PictureArea(800, 1000)}) {
    for (int x = 0; x < 640; ++x) {
      // Rises by 0 or 1 per step up to 479, so one loop visits every column and every row.
      const int y = x * 479 / 639;
      const Point back = WindowToScreen(ScreenToWindow({x, y}, area), area);
      ASSERT_EQ(back.x, x) << "area left " << area.left;
      ASSERT_EQ(back.y, y) << "area top " << area.top;
    }
  }
}

TEST(SdlPictureArea, PositionsOutsideThePictureClampToItsEdges) {
  const Rect area = PictureArea(1920, 1080);  // picture at x 240..1679
  struct Case {
    Point window, screen;
  };
  // The last picture column gives (1679 - 240) * 640 / 1440 = 639.6, cut to 639.
  const Case to_screen[] = {
      {{0, 0}, {0, 0}},            // left border
      {{-7, -7}, {0, 0}},          // outside the window (mouse captured)
      {{1919, 1079}, {639, 479}},  // right border, bottom edge
      {{240, 540}, {0, 240}},     {{1679, 540}, {639, 240}},
  };
  for (const Case& c : to_screen) {
    const Point p = WindowToScreen(c.window, area);
    EXPECT_EQ(p.x, c.screen.x) << c.window.x << "," << c.window.y;
    EXPECT_EQ(p.y, c.screen.y) << c.window.x << "," << c.window.y;
  }
  // Compared with the edge's own result, so the test does not fix which window pixel stands for
  // column 639.
  const Point far = ScreenToWindow({5000, -3}, area);
  const Point edge = ScreenToWindow({639, 0}, area);
  EXPECT_EQ(far.x, edge.x);
  EXPECT_EQ(far.y, edge.y);
  const Point none = WindowToScreen({10, 10}, PictureArea(0, 0));
  EXPECT_EQ(none.x, 0);
  EXPECT_EQ(none.y, 0);
}

}  // namespace
}  // namespace platform::sdl
