/*
 * Draws windows, frames, gauge boxes and icons into an in-memory canvas and compares chosen pixels
 * with values worked out by hand. The fixture prepares the work areas, blend table and frame
 * patterns before each test; a test then overwrites the global tables it needs, and only after
 * that draws. Several tests load the blend table so that its result depends on the pixel
 * underneath, which lets one pixel tell a fresh blend from a copy or an untouched background.
 * Refilling the canvas with a new value between draws stands for a changed scene, so the order of
 * fills and draws matters.
 */
#include "engine/ui/window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/blitters.h"
#include "engine/color_tables.h"
#include "engine/ui/font.h"
#include "engine/work_areas.h"
#include "platform/glyphs.h"
#include "state/game_state.h"
#include "tests/support/saved_globals.h"
#include "tests/support/ui_fixture.h"

namespace zr3 {
namespace {

constexpr uint8_t kPaper = 7;

// A 640 x 480 destination whose rows are wider than the screen: pixels past column 639 must
// never change.
struct Canvas {
  // Each row has 60 spare bytes, so a draw that runs past the right edge lands in them instead of
  // showing up at the start of the next row.
  static constexpr int kPitch = 700;
  std::vector<uint8_t> pixels = std::vector<uint8_t>(kPitch * 480, kPaper);

  PixelView view() { return PixelView{pixels.data(), 640, 480, kPitch}; }
  uint8_t& at(int x, int y) { return pixels[y * kPitch + x]; }
  // Overwrites the margin too, so MarginUntouched only holds meaning while the last fill was
  // kPaper.
  void Fill(uint8_t v) { std::fill(pixels.begin(), pixels.end(), v); }
  bool MarginUntouched() const {
    for (int y = 0; y < 480; ++y) {
      for (int x = 640; x < kPitch; ++x) {
        if (pixels[y * kPitch + x] != kPaper) return false;
      }
    }
    return true;
  }
};

class WindowTest : public ::testing::Test {
  // As a fixture member this is constructed before SetUp clears the system flags and destroyed
  // after TearDown.
  SavedGlobal<GameState> saved_state_{CurrentState};

 protected:
  void SetUp() override {
    platform::UseFakeGlyphs(true);
    // On failure gtest skips the test body but still calls TearDown, so FreeWorkAreas also runs
    // after a failed allocation.
    ASSERT_TRUE(AllocWorkAreas());
    ResetBlendTable();
    FillFramePatterns();
    CurrentState.SetU32(GameState::kSystemFlags, 0);
  }
  void TearDown() override { FreeWorkAreas(); }
  Canvas canvas;
};

// The pattern rows (or columns) a frame of n repeats shows: the first 12 (16), the repeated 4
// (8) n times, the last 12 (16).
std::vector<int> NinePatch(int edge, int repeat, int n) {
  // NinePatch(12, 4, 2) gives 0..11, 16..19 twice, then 32..43. The three parts start at 0, 16 and
  // 32 whatever the edge, so with an edge of 12 the indices 12..15 are not used. With n = 0 the
  // two edges meet directly.
  std::vector<int> out;
  for (int i = 0; i < edge; ++i) out.push_back(i);
  for (int k = 0; k < n; ++k) {
    for (int i = 0; i < repeat; ++i) out.push_back(16 + i);
  }
  for (int i = 0; i < edge; ++i) out.push_back(32 + i);
  return out;
}

TEST_F(WindowTest, SetupGivesTheFrameRectangleAndItsNinePatchRowsAndColumns) {
  Window window;
  // The expected position is the multiple of 4 at or below the one given: 133 becomes 132 and 50
  // becomes 48. The frame size fits 22 repeats each way: 32 + 8 x 22 = 208 and 24 + 4 x 22 = 112.
  window.Setup({.x = 133, .y = 50, .columns = 20, .rows = 4, .frame_style = 0, .redraw_always = 1});
  EXPECT_EQ(window.x, 132);
  EXPECT_EQ(window.y, 48);
  EXPECT_EQ(window.FrameWidth(), 208);
  EXPECT_EQ(window.FrameHeight(), 112);

  struct Case {
    int w, h;
  };
  // The 0 x 0 case is the smallest frame, 32 x 24 pixels, made of edges alone.
  for (const Case c : {Case{window.width_units, window.height_units}, Case{0, 0}}) {
    const std::vector<int> rows = NinePatch(12, 4, c.h);
    const std::vector<int> columns = NinePatch(16, 8, c.w);
    ASSERT_EQ(rows.size(), static_cast<size_t>(24 + 4 * c.h));
    ASSERT_EQ(columns.size(), static_cast<size_t>(32 + 8 * c.w));
    for (int style = 0; style < 2; ++style) {
      canvas.Fill(kPaper);
      DrawFrame(canvas.view(), 124, 48, c.w, c.h, style);
      int wrong = 0;
      // The scan reaches 8 pixels beyond the frame on each side, so drawing outside it counts as
      // wrong too.
      for (int y = 40; y < 48 + static_cast<int>(rows.size()) + 8; ++y) {
        for (int x = 116; x < 124 + static_cast<int>(columns.size()) + 8; ++x) {
          const int r = y - 48;
          const int col = x - 124;
          uint8_t expected = kPaper;
          if (r >= 0 && r < static_cast<int>(rows.size()) && col >= 0 &&
              col < static_cast<int>(columns.size())) {
            // Style 0 is expected to vary by row only and style 1 by column only, so the two
            // styles together check both directions of the nine-patch.
            expected = style == 0 ? PatternRowValue(rows[r]) : PatternColumnValue(columns[col]);
          }
          // The count goes up only on a mismatch, and just the first one is reported in detail;
          // the rest show in the total.
          if (canvas.at(x, y) != expected && wrong++ == 0) {
            ADD_FAILURE() << "w " << c.w << " h " << c.h << " style " << style << " at (" << x
                          << ", " << y << "): " << int{canvas.at(x, y)} << ", expected "
                          << int{expected};
          }
        }
      }
      EXPECT_EQ(wrong, 0);
    }
  }
}

TEST_F(WindowTest, FrameGroupsSkipClearSidesKeepSolidMiddlesAndBlendTheRest) {
  // Row 0 of a frame one repeat wide (40 pixels): side group of clear pixels, side group with one
  // coloured pixel, a solid middle group, a middle group with one coloured pixel, a right group
  // of 224.
  const uint8_t row0[48] = {16,  16,  16,  16,  16,  16,  16,  50, 16, 16, 16, 16, 16, 16, 16, 16,
                            224, 224, 224, 224, 224, 224, 224, 50, 16, 16, 16, 16, 16, 16, 16, 16,
                            224, 224, 224, 224, 16,  16,  16,  16, 16, 16, 16, 16, 16, 16, 16, 16};
  // Only the first pattern row is replaced, which is enough because only canvas row 0 is compared.
  std::copy(std::begin(row0), std::end(row0), MenuWindow);
  for (int d = 0; d < 256; ++d) {
    // The table is indexed by source x 256 + destination, so d + 1 shows which background was
    // blended.
    BlendTable[50 * 256 + d] = static_cast<uint8_t>(d + 1);
    // A constant 99 tells a blended 224 from one copied as it is: the same four pixels of 224 stay
    // 224 in the middle but become 99 in the right edge.
    BlendTable[224 * 256 + d] = 99;
    BlendTable[16 * 256 + d] = 5;  // shows which clear pixels went through the table
  }
  DrawFrame(canvas.view(), 0, 0, 1, 0, 0);
  const std::vector<uint8_t> expected = {
      kPaper, kPaper, kPaper, kPaper, 5,      5,      5,      kPaper + 1,  // left: skipped, blended
      kPaper, kPaper, kPaper, kPaper, kPaper, kPaper, kPaper, kPaper,
      224,    224,    224,    224,    99,     99,     99,     kPaper + 1,  // middle: solid, blended
      99,     99,     99,     99,     kPaper, kPaper, kPaper, kPaper,      // right: 224 blended
      kPaper, kPaper, kPaper, kPaper, kPaper, kPaper, kPaper, kPaper};
  EXPECT_EQ(std::vector<uint8_t>(canvas.pixels.begin(), canvas.pixels.begin() + 40), expected);
}

TEST_F(WindowTest, OpaqueWindowOptionUsesPatternsTwoAndThreeAndSolidGaugeBoxes) {
  CurrentState.SetU32(GameState::kSystemFlags, kOpaqueWindowsFlag);
  DrawFrame(canvas.view(), 0, 0, 0, 0, 0);
  DrawFrame(canvas.view(), 100, 0, 0, 0, 1);
  EXPECT_EQ(canvas.at(5, 5), kOpaquePattern0);
  EXPECT_EQ(canvas.at(105, 5), kOpaquePattern1);

  GaugeBox box;
  box.SetBox(200, 200, 1, 1, PackedText());
  box.Draw(canvas.view());
  // The box covers x + 4 to x + 107 and y + 4 to y + 31, here 204..307 by 204..231, so 308 is the
  // first column outside.
  EXPECT_EQ(canvas.at(204, 204), 232);
  EXPECT_EQ(canvas.at(307, 231), 232);
  EXPECT_EQ(canvas.at(308, 231), kPaper);
}

TEST_F(WindowTest, CachedFrameKeepsTheSceneOfItsFirstDrawUntilClosed) {
  // 2304 bytes are one whole 48 x 48 pattern.
  std::fill(MenuWindow, MenuWindow + 2304, 50);  // a translucent pattern: scene + 1
  for (int d = 0; d < 256; ++d) BlendTable[50 * 256 + d] = static_cast<uint8_t>(d + 1);
  Window window;
  window.Setup({.x = 100, .y = 100, .columns = 4, .rows = 1});
  ASSERT_EQ(window.redraw_always, 0);

  canvas.Fill(10);
  window.Draw(canvas.view());
  EXPECT_EQ(window.frame_cached, 1);
  EXPECT_EQ(canvas.at(92, 100), 11);
  // The frame starts 8 pixels left of the window's x, at 92. Cache rows are 640 bytes apart,
  // unlike the canvas rows of 700.
  EXPECT_EQ(FrameCache[100 * 640 + 92], 11);

  canvas.Fill(30);
  window.Draw(canvas.view());
  EXPECT_EQ(canvas.at(92, 100), 11) << "copied from the cache";
  EXPECT_EQ(canvas.at(91, 100), 30) << "outside the frame";

  window.CloseHook();
  canvas.Fill(30);
  window.Draw(canvas.view());
  EXPECT_EQ(canvas.at(92, 100), 31) << "blended again over the new scene";

  // The cache still holds 31 from the draw before, so 41 proves that this flag makes the window
  // blend anew.
  window.redraw_always = 1;
  canvas.Fill(40);
  window.Draw(canvas.view());
  EXPECT_EQ(canvas.at(92, 100), 41);
}

TEST_F(WindowTest, FrameCacheIsOneScreenImageThatOverlappingWindowsShare) {
  std::fill(MenuWindow, MenuWindow + 2304, 50);  // a translucent pattern: scene + 1
  for (int d = 0; d < 256; ++d) BlendTable[50 * 256 + d] = static_cast<uint8_t>(d + 1);
  // Frames of 80 x 52 pixels: the lower one at (92, 100), the upper one at (132, 120).
  Window lower;
  lower.Setup({.x = 100, .y = 100, .columns = 4, .rows = 1});
  Window upper;
  upper.Setup({.x = 140, .y = 120, .columns = 4, .rows = 1});
  canvas.Fill(10);
  lower.Draw(canvas.view());
  canvas.Fill(20);
  // The frames overlap in columns 132..171 and rows 120..151; there this draw replaces the lower
  // window's 11 in the cache with 21.
  upper.Draw(canvas.view());

  // The upper window closes; the lower one, still cached, shows the upper frame where they met.
  upper.CloseHook();
  canvas.Fill(30);
  lower.Draw(canvas.view());
  EXPECT_EQ(canvas.at(131, 120), 11);
  EXPECT_EQ(canvas.at(132, 119), 11);
  EXPECT_EQ(canvas.at(132, 120), 21);
  EXPECT_EQ(canvas.at(171, 151), 21);
  lower.frame_cached = 0;  // as a full redraw of the window list does
  canvas.Fill(30);
  lower.Draw(canvas.view());
  EXPECT_EQ(canvas.at(132, 120), 31);

  // The owner's own pair: only an uncached frame is stored, only a cached one is loaded.
  Window shop;
  canvas.Fill(40);
  // Nothing is loaded while frame_cached is 0: the canvas keeps its 40 although the cache holds 31
  // at this spot.
  shop.LoadFrameCache(canvas.view(), 8, 8, 132, 120);
  EXPECT_EQ(canvas.at(132, 120), 40);
  shop.StoreFrameCache(canvas.view(), 8, 0, 132, 120);
  EXPECT_EQ(shop.frame_cached, 1) << "also for zero rows";
  // The canvas shows 40 here, so a second store would have changed the 31 that the next line
  // expects.
  shop.StoreFrameCache(canvas.view(), 8, 8, 132, 120);
  EXPECT_EQ(FrameCache[120 * 640 + 132], 31) << "a cached frame is not stored again";
  shop.LoadFrameCache(canvas.view(), 8, 8, 132, 120);
  EXPECT_EQ(canvas.at(139, 127), 31);
  // The cache holds 31 here as well, so 40 proves that the load stopped after 8 columns.
  EXPECT_EQ(canvas.at(140, 127), 40);
}

TEST_F(WindowTest, TextStartsSixteenRightAndEighteenBelowTheReferencePoint) {
  Window window;
  window.Setup({.x = 200, .y = 100, .columns = 4, .rows = 1, .redraw_always = 1});
  window.SetText("A");
  window.Draw(canvas.view());
  // The glyph inks its column 1 on every row and leaves column 0 clear.
  EXPECT_EQ(canvas.at(217, 118), GradientColour(245, 0));
  // Glyph row 15 takes step 15 of the gradient, so the colour moves on one step per row from 118
  // to 133.
  EXPECT_EQ(canvas.at(217, 133), GradientColour(245, 15));
  EXPECT_NE(canvas.at(216, 118), GradientColour(245, 0));
  EXPECT_NE(canvas.at(217, 117), GradientColour(245, 0));
}

TEST_F(WindowTest, WindowsAndIconsAtTheScreenEdgeAreClipped) {
  // DrawIcon's icon 0 is read from entry 64 of the sheet.
  for (int i = 0; i < 256; ++i) IconSheet[64 * 256 + i] = i % 16 == 0 ? 16 : 90;  // column 0 clear
  DrawIcon(canvas.view(), 630, 470, 0);
  EXPECT_EQ(canvas.at(630, 470), kPaper);
  EXPECT_EQ(canvas.at(631, 470), 90);
  EXPECT_EQ(canvas.at(639, 479), 90);
  // Only icon pixels 8..15 of each axis stay on screen, so the clear column 0 is cut off and (7,
  // 7) is the icon's last pixel.
  DrawIcon(canvas.view(), -8, -8, 0);
  EXPECT_EQ(canvas.at(0, 0), 90);
  EXPECT_EQ(canvas.at(7, 7), 90);
  EXPECT_EQ(canvas.at(8, 8), kPaper);

  Window window;
  // The frame spans columns 592..799 and rows 440..551, so just 48 x 40 pixels of it are on screen
  // and the text runs past the edge as well.
  window.Setup({.x = 600, .y = 440, .columns = 20, .rows = 4, .redraw_always = 0});
  window.SetText("ABCDEFGHIJ");
  window.Draw(canvas.view());
  window.Draw(canvas.view());  // from the cache
  // Frame row 39 shows pattern row 16 + (39 - 12) % 4.
  EXPECT_EQ(canvas.at(639, 479), PatternRowValue(19));
  DrawFrame(canvas.view(), -20, -20, 3, 3, 1);
  // Screen column 0 is frame column 20, the fifth pixel of the first repeat, hence pattern column
  // 16 + 4 = 20.
  EXPECT_EQ(canvas.at(0, 0), PatternColumnValue(20));
  EXPECT_TRUE(canvas.MarginUntouched());
}

TEST_F(WindowTest, GaugeValueColourFollowsTheQuarterAndHalfOfTheMaximum) {
  for (int g = 0; g < 64; ++g) {
    // Glyph 0 is all clear and the others are solid, so a single pixel tells whether a character
    // was drawn and in which colour.
    for (int i = 0; i < 64; ++i) MiniFont[g * 64 + i] = g == 0 ? 16 : 1;  // blank space
  }
  for (int d = 0; d < 256; ++d) BlendTable[11 * 256 + d] = static_cast<uint8_t>(d ^ 0x40);
  // The label sets colour code 18 (palette 242); a value without a colour byte keeps it.
  const uint8_t label[] = {0x12, 'H', 'P', 0};
  struct Case {
    int32_t value, maximum;
    uint8_t colour;
  };
  // With a maximum of 21 the integer quarter is 5 and the half is 10: 4 gives 247, 5 and 9 give
  // 244, and 10 keeps the label's 242. A value of 0 gives 241 even when the maximum is 0.
  const Case cases[] = {{0, 100, 241}, {0, 0, 241},  {4, 21, 247},
                        {5, 21, 244},  {9, 21, 244}, {10, 21, 242}};
  for (const Case& c : cases) {
    canvas.Fill(kPaper);
    GaugeBox box;
    // The position ends up at (100, 200), which the pixel checks below count from.
    box.SetBox(101, 202, c.value, c.maximum, label);
    box.Draw(canvas.view());
    // Three blank-padded digits from x + 8: the last digit at x + 24, on row y + 23.
    EXPECT_EQ(canvas.at(124, 223), GradientColour(c.colour, 0)) << c.value << " of " << c.maximum;
    EXPECT_EQ(canvas.at(108, 223), kPaper ^ 0x40) << "a blank";
    // The slash and the maximum are in 245.
    EXPECT_EQ(canvas.at(156, 223), GradientColour(245, 0)) << c.value << " of " << c.maximum;
  }
}

TEST_F(WindowTest, GaugeBoxIsDarkenedWithAnOptionalBorderAndHitsInsideOnly) {
  for (int d = 0; d < 256; ++d) BlendTable[11 * 256 + d] = static_cast<uint8_t>(d ^ 0x40);
  GaugeBox box;
  box.SetBox(100, 200, 1, 1, PackedText());
  box.border = 1;
  box.Draw(canvas.view());
  EXPECT_EQ(canvas.at(103, 203), kPaper);
  // The border is two pixels wide and lies inside the box: columns 104..105 and 206..207, with the
  // darkened area between them.
  EXPECT_EQ(canvas.at(104, 204), 244);
  EXPECT_EQ(canvas.at(105, 215), 244);
  EXPECT_EQ(canvas.at(106, 215), kPaper ^ 0x40);
  EXPECT_EQ(canvas.at(205, 210), kPaper ^ 0x40);
  EXPECT_EQ(canvas.at(206, 210), 244);
  EXPECT_EQ(canvas.at(207, 231), 244);
  EXPECT_EQ(canvas.at(208, 231), kPaper);

  // The hit area matches the drawn box, border included; the three misses are one pixel off the
  // left, right and bottom sides.
  EXPECT_TRUE(box.HitTest(104, 204));
  EXPECT_TRUE(box.HitTest(207, 231));
  EXPECT_FALSE(box.HitTest(103, 204));
  EXPECT_FALSE(box.HitTest(208, 231));
  EXPECT_FALSE(box.HitTest(104, 232));

  // Without this fill the box drawn earlier would still be on the canvas and hide whether the
  // hidden one draws.
  canvas.Fill(kPaper);
  box.shown = 0;
  box.Draw(canvas.view());
  EXPECT_EQ(canvas.at(104, 204), kPaper);
}

TEST_F(WindowTest, IconPartDrawsItsSpriteRecordFromTheBankOfItsPalette) {
  // The sum of the fourth and fifth Setup arguments below. A record is 128 bytes: 64 two-byte
  // cells, low byte first.
  constexpr int kRecord = 1792 + 2;
  for (int i = 0; i < 64; ++i) {
    // All cells but the first are empty, so exactly one 16 x 16 tile should appear.
    const uint16_t cell = i == 0 ? 5 : kEmptyCell;
    CharPat[kRecord * 128 + 2 * i] = static_cast<uint8_t>(cell);
    CharPat[kRecord * 128 + 2 * i + 1] = static_cast<uint8_t>(cell >> 8);
  }
  // The 720 is Setup's third argument and the 5 is the cell's value, giving tile 944 x 16 + 5 =
  // 15109, stored as 256 bytes in Chip.
  const int tile = (720 + 224) * 16 + 5;
  std::fill(Chip + tile * 256, Chip + tile * 256 + 256, 77);
  OvlChipWork[tile] = kChipOpaque;
  IconPart part;
  // The part is placed at (400, 344), so the tile covers columns 464..479 and rows 344..359.
  part.Setup(402, 345, 720, 1792, 2, 255);
  part.Draw(canvas.view());
  // The record's first cell sits 64 pixels right of the part's position.
  EXPECT_EQ(canvas.at(400 + 64, 344), 77);
  EXPECT_EQ(canvas.at(400 + 79, 359), 77);
  EXPECT_EQ(canvas.at(400 + 63, 344), kPaper);
  EXPECT_EQ(canvas.at(400 + 80, 344), kPaper);
}

}  // namespace
}  // namespace zr3
