/*
 * Drives the list menus in two ways: scripted key and pointer events run a whole window loop
 * through RunWindow, while direct calls to Draw, OnInput, MoveByKeys, HitTest and CellUnderPointer
 * examine one step at a time. Drawing goes to an in-memory canvas, where tests look for the known
 * fill values of icons, tiles and bars at computed pixels. The derived fixtures run the
 * ListMenuTest set-up first, because their menus are given fonts afterwards. Callback tests share
 * the globals Calls and CallCount, so the counter has to be zeroed before the step being measured.
 */
#include "engine/ui/list_menus.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "engine/frame_step.h"
#include "engine/game_mode.h"
#include "engine/input.h"
#include "engine/mouse.h"
#include "engine/ui/window_list.h"
#include "engine/work_areas.h"
#include "state/game_state.h"
#include "tests/support/canvas.h"
#include "tests/support/ui_fixture.h"

namespace zr3 {
namespace {

constexpr uint8_t kPaper = Canvas::kPaper;

// The 8 x 16 cell at (x, y) shows character c as a renderer in colour code draws it.
bool ShowsChar(const Canvas& canvas, int x, int y, char c, uint32_t colour) {
  // The character is drawn a second time on a fresh canvas at the same position, so the comparison
  // needs no stored glyph bitmap and both cells use the same coordinates.
  Canvas expected;
  TextRenderer renderer;
  renderer.SetColor(colour);
  renderer.DrawHalfGlyph(ScreenPen(expected.view(), x, y), static_cast<uint8_t>(c),
                         renderer.Colour());
  for (int r = y; r < y + 16; ++r) {
    for (int col = x; col < x + 8; ++col) {
      // Inked pixels must match exactly. Where the reference stays paper, values below 200 are
      // accepted, since a menu's background pattern may lie there, but 200 or more counts as stray
      // ink. This is also how a blank digit is checked: ' ' passes only if nothing at or above 200
      // is in the cell.
      const uint8_t want = expected.at(col, r);
      if (want != kPaper && canvas.at(col, r) != want) return false;
      if (want == kPaper && canvas.at(col, r) >= 200) return false;
    }
  }
  return true;
}

// Fills raw IconSheet entry index with value.
void FillIcon(int index, uint8_t value) {
  // One entry takes 256 bytes. The tests that give a menu an icon number n fill raw entry 64 + n,
  // so icon 3 is found at entry 67, while the page marks use entries 12 and 28 directly.
  std::memset(IconSheet + index * 256, value, 256);
}

class ListMenuTest : public UiTest {
 protected:
  // The base set-up must come first. Derived fixtures call this one before they build their menus,
  // and a failed font set-up stops here with a fatal assertion.
  void SetUp() override {
    UiTest::SetUp();
    ASSERT_TRUE(InitTestFonts());
    SetGameMode(1);
    ResetControlLayer(0x10);
  }
  template <typename Menu>
  void Draw(Menu& menu) {
    menu.Draw(canvas.view());
  }
  // Feeds one input step to the menu and returns its result: a choice, or one of the kMenu codes.
  // The pointer defaults to (0, 0), which lies outside the menus placed at (100, 100), so key
  // tests need not pass it.
  template <typename Menu>
  int Input(Menu& menu, uint16_t keys, int px = 0, int py = 0) {
    return menu.OnInput(canvas.view(), keys, px, py);
  }
  Canvas canvas;
};

// ---- PagedMenu

class PagedMenuTest : public ListMenuTest {
 protected:
  // Builds four pages of five items, each list ended by a null PackedText. The vectors are filled
  // before data() is taken, because a later reallocation would leave the stored pointers dangling.
  // Only page 2 gets an enabled list, with row 1 switched off; the other pages keep a null pointer
  // there.
  void SetUp() override {
    ListMenuTest::SetUp();
    for (int p = 0; p < 4; ++p) {
      page_lists[p] = {"A", "B", "C", "D", "E", PackedText()};
      pages[p] = page_lists[p].data();
    }
    flags = {1, 0, 1, 1, 1};
    page_flags[2] = flags.data();
    menu.Setup({.x = 100,
                .y = 100,
                .rows = 5,
                .columns = 18,
                .page_count = 4,
                .page_texts = pages.data(),
                .page_enabled = page_flags.data()});
    menu.SetFont(&GothicFont);
  }
  std::array<std::vector<PackedText>, 4> page_lists;
  // Twelve pages of which the first four have items.
  std::array<const PackedText*, 12> pages{};
  std::vector<int32_t> flags;
  std::array<const int32_t*, 12> page_flags{};
  PagedMenu menu;
};

// A choice is encoded as page * 256 + row. Two rights lead to page 2 and three downs to row 3,
// which its list enables, so the result is 2 * 256 + 3 = 515.
TEST_F(PagedMenuTest, TheThirdPagesFourthRowIsChosenAs515) {
  ASSERT_TRUE(Script(Presses(Press(200, "right"), Press(400, "right"), Press(600, "down"),
                             Press(800, "down"), Press(1000, "down"), Press(1200, "return"))));
  EXPECT_EQ(RunWindow(&menu, 1, 0, 0), 515);
  EXPECT_EQ(menu.user_value, 2);
  EXPECT_EQ(menu.cursor_row, 3);
}

// Starts on page 0 of four. The direct calls go 0, 3, 0; then the keys go left to 3, right to 0
// and right again to 1, with row 2 kept throughout.
TEST_F(PagedMenuTest, PagesWrapBothWaysAndKeepTheCursorRow) {
  menu.cursor_row = 2;
  menu.PrevPage();
  EXPECT_EQ(menu.user_value, 3) << "page 0 goes back to the last page";
  menu.NextPage();
  EXPECT_EQ(menu.user_value, 0) << "the last page goes on to page 0";
  menu.MoveByKeys(kInputLeft);
  EXPECT_EQ(menu.user_value, 3);
  menu.MoveByKeys(kInputRight);
  menu.MoveByKeys(kInputRight);
  EXPECT_EQ(menu.user_value, 1);
  EXPECT_EQ(menu.cursor_row, 2);
}

TEST_F(PagedMenuTest, ADisabledRowOfThePageIsRefusedAndOtherPagesAreNot) {
  menu.cursor_row = 1;
  menu.user_value = 2;
  EXPECT_EQ(Input(menu, kInputConfirm), kMenuRefused);
  // Row 1 of the items starts at y 156: 116 for the first text line, 20 for the title above the
  // items and 20 for row 0.
  EXPECT_EQ(canvas.at(108, 156), 242) << "the refusal shows on the row";
  // Page 1 has a null enabled pointer, which means that its rows are all selectable, so the row
  // refused on page 2 gives 1 * 256 + 1 = 257 here.
  menu.user_value = 1;
  EXPECT_EQ(Input(menu, kInputConfirm), 257);
  menu.cursor_row = 4;
  menu.user_value = 3;
  EXPECT_EQ(Input(menu, kInputConfirm), 3 * 256 + 4);
}

TEST_F(PagedMenuTest, TheTitleCarriesThePageNumberAndTheItemsFollowOneRowLower) {
  FillIcon(28, 171);
  FillIcon(12, 172);
  // 20 width units: the title starts 20 pixels in; five wide glyphs and a blank before the
  // number.
  const int title = 116 + 20;
  struct Case {
    int32_t page;
    char tens, units;
  };
  // The number shown is the page index plus one, padded to two places: index 0 gives a blank and
  // 1, index 10 gives 11. Index 10 is allowed because page_count is raised to 12, and its null
  // item list leaves only the title to draw.
  for (const Case& c : {Case{0, ' ', '1'}, Case{4, ' ', '5'}, Case{10, '1', '1'}}) {
    canvas.Clear();
    menu.user_value = c.page;
    menu.page_count = 12;
    // Reset whenever the canvas has been cleared, so that the frame is painted again. The later
    // draw of page 1 goes onto the same canvas and leaves the flag alone.
    menu.frame_cached = 0;
    Draw(menu);
    EXPECT_TRUE(canvas.Ink(title, 118, 16)) << "the label";
    EXPECT_TRUE(ShowsChar(canvas, title + 88, 118, c.tens, 20)) << c.page;
    EXPECT_TRUE(ShowsChar(canvas, title + 96, 118, c.units, 20)) << c.page;
    EXPECT_FALSE(canvas.Ink(title + 104, 118)) << "nothing after the number";
  }
  EXPECT_FALSE(canvas.Ink(116, 138)) << "page 11 has no items";
  menu.user_value = 1;
  Draw(menu);
  EXPECT_TRUE(canvas.Ink(116, 138)) << "the first item one row below the title";
  EXPECT_EQ(canvas.at(96, 119), 171) << "previous-page mark";
  EXPECT_EQ(canvas.at(100 + 160 + 4, 119), 172) << "next-page mark";
  // The frame is five height units taller than the rows need.
  const int height = 24 + 4 * (menu.height_units + 5);
  // The two checks bracket the bottom edge: the last row of the computed height still has the
  // frame pattern and the row right after it is paper, so a frame one pixel too tall or too short
  // fails.
  EXPECT_EQ(canvas.at(92, 100 + height - 1), PatternRowValue(43));
  EXPECT_EQ(canvas.at(92, 100 + height), kPaper);

  canvas.Clear();
  menu.page_count = 1;
  menu.frame_cached = 0;
  Draw(menu);
  EXPECT_NE(canvas.at(96, 119), 171) << "one page has no marks";
  EXPECT_NE(canvas.at(264, 119), 172);
}

// The items take x 108 to 259 and y 136 to 235, which is five rows of 20 below the title row. At
// item height, x 107 points to the previous page and x 268 to the next; above or below the items
// neither side counts.
TEST_F(PagedMenuTest, HitTestsPointLeftAndRightOutsideTheItems) {
  struct Case {
    int px, py, shape;
  };
  const Case cases[] = {{108, 136, kShapeArrow},   {259, 235, kShapeArrow},
                        {107, 136, kShapeLeft},    {268, 136, kShapeRight},
                        {267, 130, kShapeOutside}, {150, 130, kShapeOutside},
                        {150, 236, kShapeOutside}};
  for (const Case& c : cases) EXPECT_EQ(menu.HitTest(c.px, c.py), c.shape) << c.px << "," << c.py;
}

// ---- PagedMenu2

int32_t Calls[3];
int CallCount = 0;
// Stands in for a menu's change callback. It is a plain function without captured state, so the
// arguments go to globals; only the last call's arguments survive, while CallCount tells whether
// there was more than one.
int RecordCall(int32_t a, int32_t b, int32_t c) {
  Calls[0] = a;
  Calls[1] = b;
  Calls[2] = c;
  ++CallCount;
  return 0;
}

TEST_F(ListMenuTest, PagedMenu2CentresItsTitleAndAsksTheOwnerForEachPage) {
  FillIcon(64 + 3, 180);
  // The first eight entries are row texts and the ninth is the title. Row 1 is null on purpose, to
  // show that it does not end the list.
  std::array<PackedText, 9> texts = {"A", PackedText(), "C", "", "", "", "", "", "0123456789"};
  const std::array<int32_t, 8> enabled = {1, 1, 0, 1, 1, 1, 1, 1};
  const std::array<int32_t, 8> icons = {3, 3, 3, 3, 3, 3, 3, 3};
  PagedMenu2 menu;
  menu.Setup({.x = 100,
              .y = 100,
              .rows = 4,
              .columns = 26,
              .page_count = 3,
              .texts = texts.data(),
              .enabled = enabled.data()});
  menu.icons = icons.data();
  menu.SetFont(&GothicFont);
  menu.change_callback = RecordCall;
  CallCount = 0;
  Draw(menu);
  // 28 width units and a 10-byte title: 64 pixels right of the first text position.
  EXPECT_TRUE(canvas.Ink(116 + 64, 118));
  // With 26 columns the text is 208 pixels wide and the title takes 80, so 128 are left over and
  // half of them, 64, stand before it. Ink at 56 would mean that the title sits one column too far
  // left.
  EXPECT_FALSE(canvas.Ink(116 + 56, 118));
  // Each row: the icon at the pen, the text 24 pixels right; a null text keeps its icon.
  EXPECT_EQ(canvas.at(116, 138), 180);
  EXPECT_TRUE(canvas.Ink(140, 138));
  EXPECT_EQ(canvas.at(116, 158), 180);
  EXPECT_FALSE(canvas.Ink(140, 158));

  menu.cursor_row = 1;
  // Left from page 0 wraps to page 2 of three. The callback already receives the new page,
  // followed by the cursor row, so it can prepare what the next draw shows.
  menu.MoveByKeys(kInputLeft);
  EXPECT_EQ(CallCount, 1);
  EXPECT_EQ((std::array<int32_t, 3>{Calls[0], Calls[1], Calls[2]}),
            (std::array<int32_t, 3>{2, 1, 0}));
  EXPECT_EQ(menu.scene_dirty, 1);
  EXPECT_EQ(Input(menu, kInputConfirm), 2 * 256 + 1);
  menu.cursor_row = 2;
  // The enabled list is indexed by row alone and serves whichever page is current. On page 2, row
  // 2 reads entry 2, which is 0; an index of page * rows + row would be 10, past the eight
  // entries.
  EXPECT_EQ(Input(menu, kInputConfirm), kMenuRefused) << "the flat enabled entry";
}

// ---- IconListMenu and ItemCountMenu

TEST_F(ListMenuTest, IconListMenuGivesItsTwoContextsToTheCallback) {
  FillIcon(64 + 5, 181);
  const std::array<PackedText, 4> texts = {"A", "B", "C", PackedText()};
  const std::array<int32_t, 3> icons = {5, 5, 5};
  IconListMenu menu;
  menu.Setup(
      {.x = 100, .y = 100, .rows = 2, .columns = 10, .item_count = 3, .texts = texts.data()});
  menu.SetFont(&GothicFont);
  menu.icons = icons.data();
  menu.context_a = 41;
  menu.context_b = 42;
  menu.change_callback = RecordCall;
  CallCount = 0;
  // One down moves the cursor from 0 to 1 and calls back once. The new row is passed between the
  // two contexts, giving 41, 1, 42, and the menu goes on running.
  EXPECT_EQ(Input(menu, kInputDown), kMenuGoOn);
  EXPECT_EQ(CallCount, 1);
  EXPECT_EQ((std::array<int32_t, 3>{Calls[0], Calls[1], Calls[2]}),
            (std::array<int32_t, 3>{41, 1, 42}));
  menu.scene_dirty = 0;
  Draw(menu);
  // The icon stands at the text position and the item text 24 pixels to its right. There is no
  // title here, so row 0 is drawn at y 118.
  EXPECT_EQ(canvas.at(116, 118), 181);
  EXPECT_TRUE(canvas.Ink(140, 118));
}

TEST_F(ListMenuTest, ItemCountMenuShowsACountOtherThanOneAfterASixteenColumnName) {
  const std::array<PackedText, 4> texts = {"AB", "AB", "AB", PackedText()};
  const std::array<int32_t, 3> counts = {1, 12, 5};
  ItemCountMenu menu;
  menu.Setup(
      {.x = 100, .y = 100, .rows = 3, .columns = 25, .item_count = 3, .texts = texts.data()});
  menu.SetFont(&GothicFont);
  menu.counts = counts.data();
  Draw(menu);
  const int name = 140;
  // The name field is 16 columns of 8 pixels, whatever the name's length, so the counts line up.
  // The multiplication sign takes the next 16 pixels and the two digits follow at 16 and 24.
  const int times = name + 128;
  for (int row = 0; row < 3; ++row) {
    const int y = 118 + 20 * row;
    EXPECT_TRUE(canvas.Ink(name, y)) << row;
    EXPECT_FALSE(canvas.Ink(name + 64, y)) << row;
    // Row 0 has a count of 1 and shows only its name; rows 1 and 2, with 12 and 5, show the sign
    // as well.
    EXPECT_EQ(canvas.Ink(times, y, 16), row > 0) << row;
  }
  EXPECT_TRUE(ShowsChar(canvas, times + 16, 138, '1', 21));
  EXPECT_TRUE(ShowsChar(canvas, times + 24, 138, '2', 21));
  EXPECT_TRUE(ShowsChar(canvas, times + 16, 158, ' ', 21)) << "a blank pads 5";
  EXPECT_TRUE(ShowsChar(canvas, times + 24, 158, '5', 21));
  EXPECT_FALSE(canvas.Ink(times + 32, 138));
}

// A name packed with arguments of its own keeps them inside the count's format.
TEST_F(ListMenuTest, ItemCountMenuDrawsANameWithItsOwnArguments) {
  uint8_t packed[16];
  // The 1 after %d belongs to the number format and is not printed text, so the name draws as A7
  // and its third column stays blank. The name's argument 7 and the count 12 must each reach their
  // own place in the combined line.
  const TextArg seven[] = {7};
  const std::array<PackedText, 2> texts = {
      PackText(packed, sizeof packed, reinterpret_cast<const uint8_t*>("A%d1"), seven, 1),
      PackedText()};
  const std::array<int32_t, 1> counts = {12};
  ItemCountMenu menu;
  menu.Setup(
      {.x = 100, .y = 100, .rows = 1, .columns = 25, .item_count = 1, .texts = texts.data()});
  menu.SetFont(&GothicFont);
  menu.counts = counts.data();
  Draw(menu);
  const int name = 140;
  const int times = name + 128;
  EXPECT_TRUE(ShowsChar(canvas, name, 118, 'A', 21));
  EXPECT_TRUE(ShowsChar(canvas, name + 8, 118, '7', 21)) << "the name's own number";
  EXPECT_FALSE(canvas.Ink(name + 16, 118));
  EXPECT_TRUE(ShowsChar(canvas, times + 16, 118, '1', 21));
  EXPECT_TRUE(ShowsChar(canvas, times + 24, 118, '2', 21));
}

// ---- PartyGridMenu

class PartyGridTest : public ListMenuTest {
 protected:
  // The three pages of the set-up serve as the grid's three columns, so user_value is the column
  // and cursor_row the row. All six party slots start at -1, meaning nobody, so that a figure
  // appears only where a test places one.
  void SetUp() override {
    ListMenuTest::SetUp();
    menu.Setup({.x = 100, .y = 100, .rows = 3, .columns = 10, .page_count = 3});
    for (size_t s = 0; s < 6; ++s) CurrentState.SetI32(GameState::PartySlot(s), -1);
  }
  // Slot s's frame record f names tile t for every tile of the figure; tile t of slot s is
  // filled with value.
  static void SetFigure(int slot, int frame, uint16_t tile, uint8_t value) {
    // A slot has 16384 bytes of frame records, 512 for each frame. The six offsets are 16-bit tile
    // numbers, low byte first, for a figure two tiles wide and three high; 0x1A8 is the top-left
    // one, so the tiles are stored from the bottom up.
    uint8_t* record = CharPat + 16384 * slot + 512 * frame;
    for (size_t offset : {0x186, 0x188, 0x196, 0x198, 0x1A6, 0x1A8}) {
      record[offset] = static_cast<uint8_t>(tile);
      record[offset + 1] = static_cast<uint8_t>(tile >> 8);
    }
    // Tile 0x7FF means an empty place and has no pixels to fill. Otherwise a tile takes 256 bytes
    // and each slot's tiles start 1024 after the previous slot's: slot 3, tile 5 is tile (416 *
    // 16) + 5 = 6661 of Chip.
    if (tile != 0x7FF) std::memset(Chip + ((64 * slot + 224) * 16 + tile) * 256, value, 256);
  }
  static void Place(int slot, int32_t member, uint16_t cell) {
    CurrentState.SetI32(GameState::PartySlot(slot), member);
    // The formation table is written only for members 0 to 23. A member such as 30 still goes into
    // the slot, so the menu itself has to reject it.
    if (member >= 0 && member < 24) CurrentState.SetU16(GameState::FormationCell(member), cell);
  }
  PartyGridMenu menu;
};

// A cell's number is 8 - 3 * row - column. The cursor survives from one run to the next: the
// second run ends at row 2, column 2, which is 0, and the third steps left and up from there to
// row 1, column 1, which is 4.
TEST_F(PartyGridTest, CellsCountFromEightAtTheTopLeftToZeroAtTheBottomRight) {
  ASSERT_TRUE(Script(Press(300, "return")));
  EXPECT_EQ(RunWindow(&menu, 1, 0, 0), 8);
  platform::headless::AdvanceClock(200);
  ASSERT_TRUE(Script(Presses(Press(200, "down"), Press(400, "down"), Press(600, "right"),
                             Press(800, "right"), Press(1000, "right"), Press(1200, "return"))));
  EXPECT_EQ(RunWindow(&menu, 1, 0, 0), 0) << "the cursor stops at the last column";
  platform::headless::AdvanceClock(200);
  ASSERT_TRUE(Script(Presses(Press(200, "left"), Press(400, "up"), Press(600, "return"))));
  EXPECT_EQ(RunWindow(&menu, 1, 0, 0), 8 - 3 * 1 - 1);
  platform::headless::AdvanceClock(200);
}

TEST_F(PartyGridTest, ThePointerPicksTheCellUnderItAndCancelDrawsNothing) {
  // Column 1, row 2: cell index 2 + 3 * 1, the cell numbered 8 - 6 - 1.
  ASSERT_TRUE(Script({{300, "move 150 185"}, {500, "mouse-down left"}, {540, "mouse-up left"}}));
  EXPECT_EQ(RunWindow(&menu, 1, 0, 0), 1);
  EXPECT_EQ(menu.cursor_row, 2);
  EXPECT_EQ(menu.user_value, 1);
  struct Case {
    int px, py, index;
  };
  // The index runs down the columns, as row + 3 * column. Columns are 32 wide, and rows step by 32
  // as well: y 180 lies 64 below 116, so it is row 2. The bottom row reaches on to y 235.
  const Case cases[] = {{108, 116, 0},  {203, 235, 8},  {108, 180, 2},
                        {107, 116, -1}, {204, 116, -1}, {108, 236, -1}};
  for (const Case& c : cases) {
    menu.pointer_before_x = -1;
    menu.pointer_now_x = c.px;
    menu.pointer_now_y = c.py;
    EXPECT_EQ(menu.CellUnderPointer(), c.index) << c.px << "," << c.py;
  }
  canvas.Clear();
  EXPECT_EQ(Input(menu, kInputCancel), kMenuCancelled);
  EXPECT_TRUE(canvas.Blank());
}

// The hit test relies on the size that Draw stores, so the grid is drawn first. Its height from y
// 116 to 227 is 112 pixels: two row steps of 32 plus the 48 of the last cell's box.
TEST_F(PartyGridTest, HitTestsPointAtTheDrawnGridOnly) {
  Draw(menu);  // the grid is 12 x 30 units once drawn
  struct Case {
    int px, py, shape;
  };
  const Case cases[] = {{108, 116, kShapeArrow},   {203, 227, kShapeArrow},
                        {107, 150, kShapeOutside}, {204, 150, kShapeOutside},
                        {150, 115, kShapeOutside}, {150, 228, kShapeOutside}};
  for (const Case& c : cases) EXPECT_EQ(menu.HitTest(c.px, c.py), c.shape) << c.px << "," << c.py;
}

TEST_F(PartyGridTest, FiguresStandInTheirMembersCellsAndEntriesOutsideTheTablesAreSkipped) {
  Place(0, 0, 8);
  Place(1, 30, 4);  // no such member
  Place(2, 2, 9);   // no such cell
  Place(3, 3, 0);
  SetFigure(0, 0, 1, 90);
  SetFigure(0, 1, 2, 91);
  SetFigure(2, 0, 1, 92);
  SetFigure(3, 0, 5, 93);
  CharPat[16384 * 3 + 0x1A8] = 0xFF;  // the top-left tile is left empty
  CharPat[16384 * 3 + 0x1A9] = 0x07;
  menu.marked_cell = 8;
  menu.cursor_row = 1;
  menu.user_value = 1;
  Draw(menu);
  // Cell 8 (top-left, marked) shows frame 1 of its animation inside the 241 box.
  EXPECT_EQ(canvas.at(108, 116), 241);
  EXPECT_EQ(canvas.at(111, 120), 91);
  EXPECT_EQ(canvas.at(130, 155), 91);
  // Cell 0 (bottom-right) shows slot 3's figure, frame 0, without its empty tile.
  EXPECT_EQ(canvas.at(180, 200), 93);
  // Cell 0's box begins at (172, 180), so (175, 183) falls in the top-left tile that was set to
  // 0x7FF, while (180, 200) is in the tile below it and must be drawn.
  EXPECT_NE(canvas.at(175, 183), 93);
  // Nothing for a member outside the table nor for a cell outside the grid.
  for (int y = 100; y < 260; ++y) {
    for (int x = 92; x < 240; ++x) ASSERT_NE(canvas.at(x, y), 92) << x << "," << y;
  }
  // The cursor's double box around cell 4 (row 1, column 1).
  EXPECT_EQ(canvas.at(140, 148), 244);
  EXPECT_EQ(canvas.at(141, 149), 246);
  // The last pixel of the outer box: 140 + 31 and 148 + 47, so a box is 32 wide and 48 high. That
  // is taller than the 32-pixel row step, and boxes of neighbouring rows overlap.
  EXPECT_EQ(canvas.at(171, 195), 244);
  EXPECT_EQ(menu.width_units, 12);
  EXPECT_EQ(menu.height_units, 30);
}

TEST_F(PartyGridTest, TheMarkedFigureStepsItsFourFramesEverySixDraws) {
  Place(0, 0, 8);
  for (int f = 0; f < 4; ++f)
    SetFigure(0, f, static_cast<uint16_t>(1 + f), static_cast<uint8_t>(90 + f));
  menu.marked_cell = 8;
  std::string frames;
  for (int draw = 0; draw < 25; ++draw) {
    Draw(menu);
    // Frame f is filled with 90 + f, so subtracting 90 turns the sampled pixel into the frame's
    // digit.
    frames += static_cast<char>('0' + canvas.at(111, 120) - 90);
  }
  // The first draw already shows frame 1. Each frame lasts six draws and frame 0 comes last, so
  // the cycle takes 24 draws and the 25th shows frame 1 again.
  EXPECT_EQ(frames, "1111112222223333330000001");
}

// ---- SliderMenu

class SliderTest : public ListMenuTest {
 protected:
  void SetUp() override {
    ListMenuTest::SetUp();
    filled.fill(200);
    empty.fill(201);
    // Bytes 4 to 7 are the right half of the cell picture's first pixel row. The value 16 counts
    // as clear there, so the background must show through.
    std::fill_n(empty.begin() + 4, 4, 16);  // one clear group
    // Five bytes include the terminating zero. The digit at offset 3 is overwritten by the menu in
    // this same array, which lets a test read the level straight from it.
    std::memcpy(level.data(), "Lv 1", 5);
    texts = {PackedText(level.data()), PackedText()};
    menu.Setup(
        {.x = 100, .y = 100, .rows = 1, .columns = 30, .cursor_row = 4, .texts = texts.data()});
    menu.SetFont(&GothicFont);
    menu.SetLayout({.column = 10,
                    .row = 0,
                    .cell_width = 8,
                    .cell_height = 12,
                    .digit_offset = 3,
                    .filled = filled.data(),
                    .empty = empty.data(),
                    .x_offset = 4});
    menu.level_text = level;
  }
  std::array<uint8_t, 96> filled{};
  std::array<uint8_t, 96> empty{};
  std::array<uint8_t, 5> level{};
  std::array<PackedText, 2> texts;
  SliderMenu menu;
};

TEST_F(SliderTest, PositionFourFillsFiveCellsAndShowsLevelFive) {
  // Even a step without keys draws the cells and refreshes the digit. Position 4 is shown as level
  // 5, because positions count from 0 and levels from 1.
  EXPECT_EQ(Input(menu, 0), kMenuGoOn);
  EXPECT_EQ(level[3], '5');
  // The first cell starts at 192: 100 for the window, 8 for the border, 80 for ten columns and 4
  // for the x offset.
  const int left = 100 + 8 + 80 + 4;
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(canvas.at(left + 8 * i, 116), i <= 4 ? 200 : 201) << i;
    EXPECT_EQ(canvas.at(left + 8 * i + 4, 116 + 11), i <= 4 ? 200 : 201) << i;
  }
  EXPECT_NE(canvas.at(left + 8 * 5 + 4, 116), 201) << "a clear group leaves what lies below";
  // There are nine cells, 0 to 8; where a tenth would stand, neither picture may appear.
  EXPECT_NE(canvas.at(left + 8 * 9, 116), 201);
  EXPECT_NE(canvas.at(left + 8 * 9, 116), 200);
}

// On text row 2 the cells stand 2 x 20 pixels lower, and the pointer finds them only there: the
// hit test starts half the x offset (2) left of the drawn cells, 8 wide and 12 high each.
TEST_F(SliderTest, OnALowerTextRowTheCellsAndTheirHitTestStand20PixelsARowLower) {
  menu.layout.row = 2;
  EXPECT_EQ(Input(menu, 0), kMenuGoOn);
  const int left = 100 + 8 + 80 + 4;
  const int top = 100 + 16 + 40;
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(canvas.at(left + 8 * i, top), i <= 4 ? 200 : 201) << i;
    EXPECT_EQ(canvas.at(left + 8 * i + 7, top + 11), i <= 4 ? 200 : 201) << i;
  }
  EXPECT_NE(canvas.at(left, top - 1), 200);
  EXPECT_NE(canvas.at(left, top + 12), 200);
  EXPECT_NE(canvas.at(left, 116), 200) << "nothing where row 0 would stand";

  struct Point {
    int px, py, cell;
  };
  // The nine cells are found from x 190 to 261 and y 156 to 167. x 206 is 16 past 190, hence cell
  // 2; the points just outside each edge give -1, and so does the height where row 0 would be.
  const Point points[] = {{190, 156, 0},  {261, 167, 8},  {206, 160, 2},  {189, 160, -1},
                          {262, 160, -1}, {206, 155, -1}, {206, 168, -1}, {206, 120, -1}};
  for (const Point& p : points) {
    menu.pointer_before_x = -1;
    menu.pointer_now_x = p.px;
    menu.pointer_now_y = p.py;
    EXPECT_EQ(menu.CellUnderPointer(), p.cell) << p.px << "," << p.py;
  }
}

TEST_F(SliderTest, KeysAndThePointerSetTheLevelThatConfirmReturns) {
  struct Case {
    ScriptLines script;
    int result;
  };
  // From position 4 a single down reaches 8 and a single up reaches 0; another step the same way,
  // or a left at 0, stays there. The down and left case proves this: 8, then 7. Confirm returns
  // the position, not the level shown.
  const Case cases[] = {
      {Presses(Press(200, "right"), Press(400, "return")), 5},
      {Presses(Press(200, "down"), Press(400, "down"), Press(600, "return")), 8},
      {Presses(Press(200, "down"), Press(400, "left"), Press(600, "return")), 7},
      {Presses(Press(200, "up"), Press(400, "left"), Press(600, "return")), 0},
      // The hit test starts half the x offset left of the drawn cells.
      {{{200, "move 206 120"}, {400, "key-down return"}, {440, "key-up return"}}, 2},
  };
  for (const Case& c : cases) {
    // The menu object is reused by the cases, so the position is put back to 4 before each script
    // runs.
    menu.cursor_row = 4;
    ASSERT_TRUE(Script(c.script));
    EXPECT_EQ(RunWindow(&menu, 1, 0, 0), c.result);
    platform::headless::AdvanceClock(200);
    CloseWindow(&menu);
  }
  canvas.Clear();
  EXPECT_EQ(Input(menu, kInputCancel), kMenuCancelled);
  EXPECT_TRUE(canvas.Blank()) << "no feedback";
}

// ---- ColumnGridMenu

class ColumnGridTest : public ListMenuTest {
 protected:
  // Twenty items in columns of eight fill two columns and leave four in the third. An item's index
  // is 8 * column + row, and the null text after the last item ends the list.
  void SetUp() override {
    ListMenuTest::SetUp();
    for (int i = 0; i < 20; ++i) texts[i] = "AB";
    texts[20] = PackedText();
    menu.Setup(
        {.x = 100, .y = 100, .rows = 8, .columns = 37, .item_count = 20, .texts = texts.data()});
    menu.SetFont(&GothicFont);
  }
  std::array<PackedText, 25> texts;
  ColumnGridMenu menu;
};

// The two returns leave the loop running. Right goes from 0 to 8 and down to 9, where escape ends
// it with the cursor unchanged.
TEST_F(ColumnGridTest, ConfirmNeverChoosesOnlyCancelEndsTheLoop) {
  ASSERT_TRUE(Script(Presses(Press(200, "return"), Press(400, "right"), Press(600, "down"),
                             Press(800, "return"), Press(1000, "escape"))));
  EXPECT_EQ(RunWindow(&menu, 1, 0, 0), kMenuCancelled);
  EXPECT_EQ(menu.cursor_row, 9);
}

TEST_F(ColumnGridTest, MovesStayInsideTheColumnsAndTheItems) {
  struct Case {
    int32_t from;
    uint16_t key;
    int32_t to;
  };
  // Up and down never cross into another column: 7 stays at the bottom and 8 at the top. Right
  // adds 8 only if an item exists there, so 11 goes to 19, but 12 would need item 20 and stays.
  // Item 19 is the last, so down stops there too.
  const Case cases[] = {
      {3, kInputLeft, 3},    {11, kInputLeft, 3},   {8, kInputUp, 8},   {9, kInputUp, 8},
      {11, kInputRight, 19}, {12, kInputRight, 12}, {7, kInputDown, 7}, {18, kInputDown, 19},
      {19, kInputDown, 19},  {0, kInputDown, 1},
  };
  for (const Case& c : cases) {
    menu.cursor_row = c.from;
    menu.MoveByKeys(c.key);
    EXPECT_EQ(menu.cursor_row, c.to) << c.from << " key " << c.key;
  }
}

TEST_F(ColumnGridTest, ItemsStandInThreeColumnsWithTheCursorOnItsColumn) {
  texts[10] = PackedText();  // ends the second column after two items
  FillIcon(64 + 2, 182);
  std::array<int32_t, 24> icons{};
  icons.fill(2);
  menu.icons = icons.data();
  menu.cursor_row = 9;
  Draw(menu);
  EXPECT_EQ(canvas.at(116 + 104, 118 + 20), 182);
  EXPECT_TRUE(canvas.Ink(140 + 104, 118 + 20));
  EXPECT_FALSE(canvas.Ink(140 + 104, 118 + 40)) << "the null text ends the column";
  EXPECT_TRUE(canvas.Ink(140 + 208, 118)) << "the third column goes on";
  // The cursor bar: 104 pixels wide at column 1, row 1.
  EXPECT_EQ(canvas.at(108 + 104, 136), 244);
  EXPECT_EQ(canvas.at(108 + 104 + 103, 136), 244);
  EXPECT_NE(canvas.at(108 + 104 + 104, 136), 244);

  struct Cell {
    int px, py, index;
  };
  // The pointer goes by the grid's 24 places, not by the items: x 316 is column 2 and y 275 is row
  // (275 - 116) / 20 = 7, so the index is 2 * 8 + 7 = 23 although the list has 20 items.
  for (const Cell& c : {Cell{108, 116, 0}, Cell{108 + 104, 116 + 20, 9}, Cell{108 + 208, 275, 23},
                        Cell{107, 116, -1}, Cell{108, 276, -1}}) {
    menu.pointer_before_x = -1;
    menu.pointer_now_x = c.px;
    menu.pointer_now_y = c.py;
    EXPECT_EQ(menu.CellUnderPointer(), c.index) << c.px << "," << c.py;
  }
}

// ---- Pointer targets

TEST_F(ListMenuTest, EachMenuPutsThePointerOnItsCursor) {
  PointerInUse = 0;
  SelectMenu plain;
  plain.Setup({.x = 100, .y = 100, .rows = 4, .columns = 6, .cursor_row = 2});
  ScrollMenu scroll;
  // The cursor row is counted from the top visible row: the expected y uses 3 rows of 20 and adds
  // nothing for scroll_top.
  scroll.Setup({.x = 100, .y = 100, .rows = 4, .columns = 6, .cursor_row = 3, .scroll_top = 5});
  PagedMenu paged;
  paged.Setup({.x = 100, .y = 100, .rows = 4, .columns = 10, .cursor_row = 2});
  PartyGridMenu grid;
  grid.Setup({.x = 100, .y = 100, .rows = 3, .cursor_row = 1, .user_value = 2});
  // Set by hand because this grid is never drawn here, and drawing is what gives it its width.
  grid.width_units = 12;
  SliderMenu slider;
  slider.Setup({.x = 100, .y = 100, .rows = 1, .columns = 30, .cursor_row = 3});
  slider.SetLayout({.column = 10, .row = 1, .cell_width = 8, .cell_height = 12, .x_offset = 4});
  ColumnGridMenu columns;
  columns.Setup({.x = 100, .y = 100, .rows = 8, .columns = 37, .cursor_row = 10});
  struct Case {
    SelectMenu* menu;
    int x, y;
  };
  // A list row adds 20 pixels and the pointer lands 10 below its top, hence 26 = 16 + 10; the
  // paged menu adds 20 more for its title. The slider aims at half the height of its 12-pixel
  // cell, and cursor 10 in the column grid is column 1, row 2.
  const Case cases[] = {{&plain, 100 + 64, 100 + 26 + 40},
                        {&scroll, 100 + 64, 100 + 26 + 60},
                        {&paged, 100 + 96, 100 + 46 + 40},
                        {&grid, 100 + 96, 100 + 32 + 26},
                        {&slider, 100 + 80 + 8 + 24 + 4, 100 + 20 + 16 + 6},
                        {&columns, 100 + 208, 100 + 40 + 26}};
  for (const Case& c : cases) {
    // Called through a SelectMenu pointer, so the differing targets show that each menu's own
    // version is reached.
    c.menu->MovePointerToCursor();
    EXPECT_EQ(GetMousePos().x, c.x);
    EXPECT_EQ(GetMousePos().y, c.y);
  }
}

}  // namespace
}  // namespace zr3
