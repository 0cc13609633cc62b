/*
 * Checks how a PixelView is cut into smaller views and stepped through by row. Rectangles give
 * left, top, right and bottom relative to the view they are applied to. Sub clips them to that
 * view and keeps its buffer and pitch, so a result is a moved corner with a new size. The tests
 * compare pointers, not pixel contents.
 */
#include "engine/pixel_view.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdint>

namespace zr3 {
namespace {

constexpr int kWidth = 8;
constexpr int kHeight = 6;
constexpr int kPitch = 12;  // wider than the view, as on every real surface

struct SubCase {
  const char* name;
  platform::Rect area;
  int x, y, width, height;  // expected corner in the parent and size; width 0: empty
};

TEST(PixelView, SubClipsToTheViewAtEveryEdgeAndPastIt) {
  std::array<uint8_t, kPitch * kHeight> buffer{};
  const PixelView view{buffer.data(), kWidth, kHeight, kPitch};
  // Right and bottom are exclusive: {2, 1, 5, 4} is 3 by 3, and {8, 0, 12, 6} shares no column
  // with a view 8 wide. The widest rectangle has no width that fits an int, so its edges must be
  // clipped before they are subtracted.
  const SubCase cases[] = {
      {"exact fit", {0, 0, 8, 6}, 0, 0, 8, 6},
      {"inside", {2, 1, 5, 4}, 2, 1, 3, 3},
      {"top-left pixel", {0, 0, 1, 1}, 0, 0, 1, 1},
      {"top-right pixel", {7, 0, 8, 1}, 7, 0, 1, 1},
      {"bottom-left pixel", {0, 5, 1, 6}, 0, 5, 1, 1},
      {"bottom-right pixel", {7, 5, 8, 6}, 7, 5, 1, 1},
      {"negative origin", {-3, -2, 4, 3}, 0, 0, 4, 3},
      {"past the right and bottom", {5, 4, 20, 30}, 5, 4, 3, 2},
      {"past the left only", {-1, 2, 3, 4}, 0, 2, 3, 2},
      {"past the top only", {2, -1, 4, 3}, 2, 0, 2, 3},
      {"past every edge", {-100, -100, 100, 100}, 0, 0, 8, 6},
      {"widest rectangle", {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, 0, 0, 8, 6},
      {"touching the left edge from outside", {-5, 0, 0, 6}, 0, 0, 0, 0},
      {"touching the right edge from outside", {8, 0, 12, 6}, 0, 0, 0, 0},
      {"touching the top edge from outside", {0, -4, 8, 0}, 0, 0, 0, 0},
      {"touching the bottom edge from outside", {0, 6, 8, 10}, 0, 0, 0, 0},
      {"far outside", {100, 100, 110, 110}, 0, 0, 0, 0},
      {"far outside, negative", {-20, -20, -10, -10}, 0, 0, 0, 0},
      {"no width", {3, 1, 3, 5}, 0, 0, 0, 0},
      {"no height", {1, 3, 5, 3}, 0, 0, 0, 0},
      {"turned inside out", {5, 4, 2, 1}, 0, 0, 0, 0},
  };
  for (const SubCase& c : cases) {
    SCOPED_TRACE(c.name);
    const PixelView sub = view.Sub(c.area);
    EXPECT_EQ(sub.width, c.width);
    EXPECT_EQ(sub.height, c.height);
    // An empty result has a null pointer, so corner and pitch are compared only for the others.
    if (c.width == 0) {
      EXPECT_TRUE(sub.Empty());
      EXPECT_EQ(sub.pixels, nullptr);
    } else {
      EXPECT_FALSE(sub.Empty());
      EXPECT_EQ(sub.pixels, buffer.data() + c.y * kPitch + c.x);
      EXPECT_EQ(sub.pitch, kPitch);
    }
  }
}

TEST(PixelView, SubOfASubStaysInsideTheInnerView) {
  std::array<uint8_t, kPitch * kHeight> buffer{};
  const PixelView view{buffer.data(), kWidth, kHeight, kPitch};
  const PixelView inner = view.Sub({2, 1, 6, 5});
  // Clipped to the 4 by 4 inner view, not to the parent: the corner at -1, -1 moves to inner's own
  // origin, column 2 of buffer row 1.
  const PixelView sub = inner.Sub({-1, -1, 10, 10});
  EXPECT_EQ(sub.pixels, buffer.data() + 1 * kPitch + 2);
  EXPECT_EQ(sub.width, 4);
  EXPECT_EQ(sub.height, 4);
  // A rectangle inside the parent but beside the inner view is outside the inner view.
  EXPECT_TRUE(inner.Sub({4, 0, 6, 4}).Empty());
  EXPECT_TRUE(PixelView{}.Sub({0, 0, 1, 1}).Empty());
}

TEST(PixelView, RowsStepByThePitchAlsoWhenItIsNegative) {
  std::array<uint8_t, kPitch * kHeight> buffer{};
  const PixelView down{buffer.data(), kWidth, kHeight, kPitch};
  EXPECT_EQ(down.Row(0), buffer.data());
  EXPECT_EQ(down.Row(5), buffer.data() + 5 * kPitch);
  // A bottom-up buffer: row 0 is the last row in memory.
  uint8_t* const last = buffer.data() + (kHeight - 1) * kPitch;
  const PixelView up{last, kWidth, kHeight, -kPitch};
  EXPECT_EQ(up.Row(5), buffer.data());
  const PixelView sub = up.Sub({1, 2, 3, 4});
  // Row 2 lies two pitches before last: offset 60 - 24 + 1 = 37. The next row down the view is 12
  // bytes earlier, at 25.
  EXPECT_EQ(sub.pixels, last - 2 * kPitch + 1);
  EXPECT_EQ(sub.Row(1), last - 3 * kPitch + 1);
}

}  // namespace
}  // namespace zr3
