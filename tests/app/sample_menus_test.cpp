// Menus of the sample game as a player meets them, by scripted keys: the volume slider opened
// from the title's settings screen and from the camp menu's system entries, and the equipment
// screen's comparison of the totals before and after a change.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "tests/support/player_view.h"
#include "tests/support/sample_save.h"

namespace zr3 {
namespace {

using platform::headless::PresentRecord;
using testing::Rect;
using testing::Tap;

// The default text colour and the shades of its rows: the letters of every enabled entry.
constexpr std::array<uint8_t, 7> kTextShades = {245, 229, 228, 227, 226, 224, 222};

// Whether a pixel shows one of the text colours through the palette in force.
bool IsInk(const PresentRecord& frame, int x, int y) {
  const Rgb3 seen = testing::SeenAt(frame, x, y);
  for (uint8_t shade : kTextShades) {
    if (Of(frame.palette[shade]) == seen) return true;
  }
  return false;
}

int InkIn(const PresentRecord& frame, Rect r) {
  int n = 0;
  for (int y = r.y; y < r.y + r.h; ++y) {
    for (int x = r.x; x < r.x + r.w; ++x) n += IsInk(frame, x, y);
  }
  return n;
}

// Which pixels of the area show text, row by row.
std::vector<bool> InkMask(const PresentRecord& frame, Rect r) {
  std::vector<bool> mask;
  for (int y = r.y; y < r.y + r.h; ++y) {
    for (int x = r.x; x < r.x + r.w; ++x) mask.push_back(IsInk(frame, x, y));
  }
  return mask;
}

// The last frame presented before each moment.
template <size_t N>
struct Moments {
  std::array<uint32_t, N> times;
  std::array<PresentRecord, N> frames;
  void Keep(const PresentRecord& frame) {
    for (size_t m = 0; m < N; ++m) {
      if (frame.time_ms < times[m]) frames[m] = frame;
    }
  }
};

// A frame that failed, as a PNG file in the build folder for a person to look at.
void KeepForALook(const PresentRecord& frame, const std::string& name) {
  platform::headless::WriteFramePng(frame,
                                    std::string(ZR3_BINARY_DIR) + "/sample_menus_" + name + ".png");
}

class SampleMenusTest : public testing::SampleSaveTest {};

// ---- The volume slider

// A slider line at text pen (x, y): the name in eight columns, the nine cells over the four
// full-width blanks behind it, then "<", the level digit and ">". A cell is 7 pixels wide; it
// shows a bar 5 pixels wide and 10 high from its second column and its fourth row (the cells'
// top is 2 rows above the text's).
struct SliderLine {
  int x, y;
  Rect Name() const { return {x, y, 64, 16}; }
  Rect Bar(int i) const { return {x + 64 + 7 * i + 1, y + 1, 5, 10}; }
  Rect Column(int c) const { return {x + 8 * c, y, 8, 16}; }
};

// The shade of an empty cell's bar: the darkest of text colour 243.
constexpr uint8_t kEmptyShade = 214;

// The slider at level 7 (two steps left of 9): the line shows its whole name, the same letters as
// the entry that opened it, then seven filled cells and two empty ones, then "<7>".
void ExpectSliderLine(const PresentRecord& frame, SliderLine line, Rect entry, const char* where) {
  ASSERT_EQ(frame.pixels.size(), 640u * 480u) << where;
  EXPECT_GT(InkIn(frame, line.Name()), 100) << where;
  EXPECT_EQ(InkMask(frame, line.Name()), InkMask(frame, entry))
      << where << ": the name differs from the menu entry's";
  const Rgb3 empty = Of(frame.palette[kEmptyShade]);
  EXPECT_FALSE(testing::Dark(empty));
  for (int i = 0; i < 9; ++i) {
    const Rect bar = line.Bar(i);
    if (i < 7) {
      EXPECT_EQ(InkIn(frame, bar), bar.w * bar.h) << where << ": filled cell " << i;
    } else {
      EXPECT_EQ(testing::CountSeen(frame, bar, empty), bar.w * bar.h)
          << where << ": empty cell " << i;
    }
  }
  for (int c : {16, 17, 18}) {
    EXPECT_GT(InkIn(frame, line.Column(c)), 10) << where << ": column " << c << " of \"<7>\"";
  }
}

TEST_F(SampleMenusTest, TheVolumeSliderShowsItsWholeNameAndItsCellsFromTheTitleAndTheCamp) {
  // The title: settings, volume, the music's slider, two steps left; out again, then a new game.
  // In the village: the camp menu, its last entry (the system entries), volume, the music's
  // slider, two steps left.
  const std::string keys =
      Tap(10000, "down") + Tap(10300, "down") + Tap(10600, "return") + Tap(11200, "down") +
      Tap(11500, "down") + Tap(11800, "return") + Tap(12400, "return") + Tap(13000, "left") +
      Tap(13300, "left") + Tap(14500, "escape") + Tap(15000, "escape") + Tap(15500, "escape") +
      Tap(16200, "up") + Tap(16600, "return") + Tap(32000, "escape") + Tap(33000, "down") +
      Tap(33300, "down") + Tap(33600, "down") + Tap(33900, "down") + Tap(34200, "down") +
      Tap(34600, "return") + Tap(35500, "down") + Tap(35800, "down") + Tap(36100, "down") +
      Tap(36400, "down") + Tap(36700, "down") + Tap(37100, "return") + Tap(38000, "return") +
      Tap(38800, "left") + Tap(39100, "left") + testing::EndAt(40500);
  static Moments<2> seen;  // the observer is a plain function
  seen = {{14400, 40000}, {}};
  const auto play = [&] {
    const int status = Play(keys, "", [](const PresentRecord& f) { seen.Keep(f); });
    // The title's volume menu at (424, 280), its slider at (424, 372); the camp's at
    // (312, 32) and (312, 132). Texts start 16 right and 18 down.
    ExpectSliderLine(seen.frames[0], {440, 390}, {440, 298, 64, 16}, "title");
    ExpectSliderLine(seen.frames[1], {328, 150}, {328, 50, 64, 16}, "camp");
    if (HasFailure()) {
      KeepForALook(seen.frames[0], "title_slider");
      KeepForALook(seen.frames[1], "camp_slider");
    }
    return status == 0 && !HasFailure() ? 0 : 1;
  };
  EXPECT_EQ(InChild(play), 0);
}

// ---- The equipment screen's comparison

// The status window at (424, 32) shows its text from (440, 50), a line every 20 rows: the heading,
// the experience, the experience still needed, then the six totals. A total's line is the name in
// eight columns, the value now in three (its units in column 10), the arrow in two (columns 11
// and 12) and the value after the change in three (its units in column 15).
constexpr int kStatusTextX = 440, kStatusTextY = 50;
Rect StatusCell(int line, int column) {
  return {kStatusTextX + 8 * column, kStatusTextY + 20 * line, 8, 16};
}

// The first and the last column of the area that hold ink (-1 when none does).
int InkColumn(const PresentRecord& frame, Rect r, bool last) {
  int found = -1;
  for (int x = r.x; x < r.x + r.w; ++x) {
    for (int y = r.y; y < r.y + r.h; ++y) {
      if (!IsInk(frame, x, y)) continue;
      if (!last) return x;
      found = x;
      break;
    }
  }
  return found;
}

// The arrow's two half-width cells, row by row: a right-pointing triangle whose upright side is
// column 3, 11 rows high from row 3 to row 13, its tip at column 13 of row 8. A row d rows from
// the middle holds 11 - 2d pixels.
std::vector<bool> ArrowMask() {
  std::vector<bool> mask;
  for (int y = 0; y < 16; ++y) {
    const int d = std::abs(y - 8);
    for (int x = 0; x < 16; ++x) mask.push_back(d <= 5 && x >= 3 && x < 3 + 11 - 2 * d);
  }
  return mask;
}

// The rows of an area's ink mask as text, '#' for ink, for a failure message.
std::string MaskPicture(const std::vector<bool>& mask, int width) {
  std::string picture;
  for (size_t i = 0; i < mask.size(); ++i) {
    if (i % static_cast<size_t>(width) == 0) picture += '\n';
    picture += mask[i] ? '#' : '.';
  }
  return picture;
}

// A new game in the village: the camp menu, the equipment, the hero's first slot (his sword): the
// status window compares the totals with the sword taken off. Each line shows the arrow, whole
// and in its place, apart from the digit before it, and where the total stays, the value now
// shows the same digit as the value after.
TEST_F(SampleMenusTest, TheEquipmentComparisonShowsItsArrowsClearOfTheDigits) {
  const std::string keys = testing::Keys({"down", "return"}, testing::kAtTitle) +
                           Tap(30000, "escape") + Tap(31000, "down") + Tap(31300, "return") +
                           Tap(32300, "return") + testing::EndAt(34000);
  static Moments<1> seen;  // the observer is a plain function
  seen = {{33500}, {}};
  const auto play = [&] {
    const int status = Play(keys, "", [](const PresentRecord& f) { seen.Keep(f); });
    const PresentRecord& frame = seen.frames[0];
    EXPECT_EQ(frame.pixels.size(), 640u * 480u);
    if (HasFailure()) return 1;
    int unchanged = 0;
    for (int line = 3; line < 9; ++line) {
      const int digit_last = InkColumn(frame, StatusCell(line, 10), true);
      const Rect arrow = {StatusCell(line, 11).x, StatusCell(line, 11).y, 16, 16};
      const int arrow_first = InkColumn(frame, arrow, false);
      EXPECT_NE(digit_last, -1) << "line " << line << ": the value now";
      EXPECT_GE(InkIn(frame, arrow), 40) << "line " << line << ": the arrow";
      const std::vector<bool> arrow_ink = InkMask(frame, arrow);
      EXPECT_EQ(arrow_ink, ArrowMask())
          << "line " << line << ": the arrow's rows are" << MaskPicture(arrow_ink, 16) << "\nnot"
          << MaskPicture(ArrowMask(), 16);
      EXPECT_GE(arrow_first - digit_last, 2)
          << "line " << line << ": no blank column between the digit and the arrow";
      // The value after is in the text's colour where it equals the value now.
      if (InkIn(frame, StatusCell(line, 15)) == 0) continue;
      ++unchanged;
      EXPECT_EQ(InkMask(frame, StatusCell(line, 10)), InkMask(frame, StatusCell(line, 15)))
          << "line " << line << ": the digit now differs from the digit after";
    }
    EXPECT_GE(unchanged, 5) << "only the attack falls without the sword";
    if (HasFailure()) KeepForALook(frame, "equipment");
    return status == 0 && !HasFailure() ? 0 : 1;
  };
  EXPECT_EQ(InChild(play), 0);
}

}  // namespace
}  // namespace zr3
