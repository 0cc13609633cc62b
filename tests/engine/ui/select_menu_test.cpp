/*
 * Drives list menus with key masks and pointer positions, then checks their cursor, scroll and
 * return values and reads pixels back from an 8-bit canvas. The fixture allocates the drawing
 * tables before each test body and frees them afterwards, so drawing works only inside a test of
 * this fixture. Most tests place a menu at (100, 100) with Lay, feed it through MoveByKeys or
 * OnInput, and look up fixed coordinates derived from that position. A key or pointer step changes
 * the menu for the steps after it, so the order inside a test matters unless a case builds or
 * resets its menu.
 */
#include "engine/ui/select_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/color_tables.h"
#include "engine/input.h"
#include "engine/work_areas.h"
#include "platform/glyphs.h"
#include "state/game_state.h"
#include "tests/support/saved_globals.h"
#include "tests/support/ui_fixture.h"

namespace zr3 {
namespace {

// Background value: a pixel that still holds it counts as undrawn, so it must differ from the
// colours a test expects to see.
constexpr uint8_t kPaper = 7;
// The rows are 32 bytes longer than the 640 visible pixels, so code that steps by width instead of
// pitch lands on the wrong pixels.
constexpr int kPitch = 672;

class SelectMenuTest : public ::testing::Test {
  SavedGlobal<GameState> saved_state_{CurrentState};

 protected:
  // A fatal failure here skips the test body, but TearDown still runs, so FreeWorkAreas is also
  // called after a failed allocation.
  void SetUp() override {
    platform::UseFakeGlyphs(true);
    ASSERT_TRUE(AllocWorkAreas());
    ResetBlendTable();
    FillFramePatterns();
  }
  void TearDown() override { FreeWorkAreas(); }

  PixelView view() { return PixelView{canvas.data(), 640, 480, kPitch}; }
  // There is no bounds check: x must stay below the pitch and y below 480.
  uint8_t at(int x, int y) const { return canvas[y * kPitch + x]; }
  void Clear() { std::fill(canvas.begin(), canvas.end(), kPaper); }

  // A menu at (100, 100), 6 text columns (64 pixels of item area), with rows visible rows.
  template <typename Menu>
  void Lay(Menu& menu, int rows, const PackedText* texts, const int32_t* enabled = nullptr,
           int item_count = 0) {
    // 100 is a multiple of 4, so the position survives the rounding shown in
    // SetupAndGetSetupRoundTrip and the tests can use it directly in pixel coordinates.
    menu.Setup({.x = 100,
                .y = 100,
                .rows = rows,
                .columns = 6,
                .item_count = item_count,
                .texts = texts,
                .enabled = enabled});
  }

  std::vector<uint8_t> canvas = std::vector<uint8_t>(kPitch * 480, kPaper);
};

// Records which direction operation ran.
class RecordingMenu : public SelectMenu {
 public:
  // The overrides do not call the base, so the cursor stays put. Appending rather than assigning
  // makes a second operation in the same call visible as a longer string.
  void Left() override { ran += "L"; }
  void Up() override { ran += "U"; }
  void Right() override { ran += "R"; }
  void Down() override { ran += "D"; }
  std::string ran;
};

TEST_F(SelectMenuTest, DirectionKeysRunOneOperationVerticalFirstAndOppositesCancel) {
  struct Case {
    uint16_t keys;
    const char* ran;
  };
  // A vertical key beats a horizontal one, but an opposite pair counts as not pressed: Up with
  // Left runs "U", while Up, Down and Left together leave only "L".
  const Case cases[] = {
      {0, ""},
      {kInputUp, "U"},
      {kInputDown, "D"},
      {kInputLeft, "L"},
      {kInputRight, "R"},
      {kInputUp | kInputLeft, "U"},
      {kInputDown | kInputRight, "D"},
      {kInputUp | kInputDown, ""},
      {kInputUp | kInputDown | kInputLeft, "L"},
      {kInputUp | kInputDown | kInputRight, "R"},
      {kInputLeft | kInputRight, ""},
      {kInputLeft | kInputRight | kInputDown, "D"},
      {kInputUp | kInputDown | kInputLeft | kInputRight, ""},
      {kInputConfirm, ""},
  };
  for (const Case& c : cases) {
    // A new menu for each case, because both the record and the handled flag would otherwise carry
    // over.
    RecordingMenu menu;
    EXPECT_EQ(menu.MoveByKeys(c.keys), c.ran[0] != 0) << c.keys;
    EXPECT_EQ(menu.ran, c.ran) << c.keys;
    EXPECT_EQ(menu.input_flags & kDirectionHandled, c.ran[0] != 0 ? 1 : 0) << c.keys;
  }
}

TEST_F(SelectMenuTest, BaseCursorMovesStopAtTheVisibleRowsAndStillCountAsHandled) {
  SelectMenu menu;
  Lay(menu, 3, nullptr);
  menu.MoveByKeys(kInputUp);
  EXPECT_EQ(menu.cursor_row, 0);
  EXPECT_EQ(menu.input_flags & kDirectionHandled, 1) << "the cursor sound plays at the end too";
  // Right jumps to the last visible row, here from 0 straight to 2, while Up and Down move by one.
  menu.MoveByKeys(kInputRight);
  EXPECT_EQ(menu.cursor_row, 2);
  menu.MoveByKeys(kInputDown);
  EXPECT_EQ(menu.cursor_row, 2);
  menu.MoveByKeys(kInputUp);
  EXPECT_EQ(menu.cursor_row, 1);
  menu.MoveByKeys(kInputLeft);
  EXPECT_EQ(menu.cursor_row, 0);
}

TEST_F(SelectMenuTest, CursorBarIsTwoOutlinesWhoseColoursFollowTheTickPhase) {
  SelectMenu menu;
  Lay(menu, 2, nullptr);  // 8 width units: a bar 64 pixels wide
  struct Case {
    uint32_t colour;
    uint32_t tick;
    uint8_t outer, inner;
  };
  // Colour 244 animates in four phases of four ticks: ticks 0 and 3 look the same, 4, 8 and 12
  // each start a new phase, and 16 is back at the first. Colours 241 and 242 give both outlines
  // the same flat colour.
  const Case cases[] = {{244, 0, 244, 246}, {244, 3, 244, 246},  {244, 4, 246, 247},
                        {244, 8, 247, 242}, {244, 12, 246, 247}, {244, 16, 244, 246},
                        {241, 8, 241, 241}, {242, 0, 242, 242}};
  for (const Case& c : cases) {
    Clear();
    menu.tick = c.tick;
    menu.DrawCursorBar(view(), 108, 116, c.colour);
    int wrong = 0;
    // The scan covers one pixel more than the 64 x 20 bar on each side, so drawing outside it is
    // noticed too.
    for (int r = -1; r <= 20; ++r) {
      for (int col = -1; col <= 64; ++col) {
        uint8_t expected = kPaper;
        const bool in = r >= 0 && r < 20 && col >= 0 && col < 64;
        const bool edge_col = col == 0 || col == 63;
        const bool second_col = col == 1 || col == 62;
        if (!in) {
          expected = kPaper;
        } else if (r == 0 || r == 19 || edge_col) {
          expected = c.outer;
        } else if (r == 1 || r == 18 || second_col) {
          expected = c.inner;
        }
        // The counter is only reached on a mismatch, so each case reports its first wrong pixel
        // instead of up to a thousand.
        if (at(108 + col, 116 + r) != expected && wrong++ == 0) {
          ADD_FAILURE() << "colour " << c.colour << " tick " << c.tick << " row " << r << " column "
                        << col << ": " << int{at(108 + col, 116 + r)};
        }
      }
    }
  }
}

TEST_F(SelectMenuTest, BlinkPhaseFlipsEveryElevenSteps) {
  SelectMenu menu;
  std::vector<int> phases;
  for (int step = 0; step < 23; ++step) {
    menu.BlinkStep();
    phases.push_back(menu.blink_phase);
  }
  // The phase starts at 1, the eleventh call turns it to 0 and the twenty-second turns it back.
  const std::vector<int> expected = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0,
                                     0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1};
  EXPECT_EQ(phases, expected);
  SetMenuTick(9);
  menu.ResetBlink();
  EXPECT_EQ(menu.blink_counter, 0);
  EXPECT_EQ(menu.blink_phase, 1);
  EXPECT_EQ(GetMenuTick(), 0u);
  SetMenuTick(9);
  // The count lives outside the menu object, so merely constructing another menu resets what
  // SetMenuTick stored.
  const ScrollMenu another;
  EXPECT_EQ(GetMenuTick(), 0u) << "every menu starts the count afresh";
}

TEST_F(SelectMenuTest, ConfirmAnswersTheItemOrRefusesAndCancelWins) {
  const std::vector<PackedText> texts = {"A", "B", "C", PackedText()};
  // Sized exactly to the three items, so a read past them is caught.
  const std::vector<int32_t> enabled = {1, 0, 1};
  struct Case {
    const char* what;
    int row;
    uint16_t keys;
    int result;
    uint8_t bar;  // outer colour of the cursor bar afterwards
  };
  // Row 3 holds the empty text and has no entry in the enabled array, so the refusal must come
  // before that array is read.
  const Case cases[] = {
      {"enabled item", 2, kInputConfirm, 2, 241},
      {"disabled item", 1, kInputConfirm, kMenuRefused, 242},
      {"past the last item", 3, kInputConfirm, kMenuRefused, 242},
      {"cancel", 0, kInputCancel, kMenuCancelled, 244},
      {"confirm and cancel together", 0, kInputCancel | kInputConfirm, kMenuCancelled, 244},
      {"nothing", 0, 0, kMenuGoOn, 244},
  };
  for (const Case& c : cases) {
    Clear();
    SelectMenu menu;
    Lay(menu, 4, texts.data(), enabled.data());
    menu.cursor_row = c.row;
    // The pointer at (0, 0) is outside the item area, so it leaves the cursor on the row set
    // above.
    EXPECT_EQ(menu.OnInput(view(), c.keys, 0, 0), c.result) << c.what;
    // This is the top-left corner of the bar, which lies on the outer outline; row 2 gives y =
    // 156.
    EXPECT_EQ(at(108, 116 + 20 * c.row), c.bar) << c.what;
    // A frame without keys. The menu is new for each case, so its tick is still in the first
    // phase, where the outer colour is 244.
    menu.OnInput(view(), 0, 0, 0);
    EXPECT_EQ(at(108, 116 + 20 * c.row), 244) << c.what << ": the next frame animates the bar";
  }
}

TEST_F(SelectMenuTest, ConfirmAfterTheOwnerShrankTheListIsRefused) {
  std::vector<PackedText> texts = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"};
  std::vector<int32_t> enabled(10, 1);
  ScrollMenu menu;
  Lay(menu, 4, texts.data(), enabled.data(), 10);
  // Scroll 6 plus row 3 selects item 9, the last of the ten.
  menu.scroll_top = 6;
  menu.cursor_row = 3;
  // The owner keeps three items, in arrays of exactly that size.
  texts.resize(3);
  enabled.resize(3);
  menu.texts = texts.data();
  menu.enabled = enabled.data();
  menu.item_count = 3;
  // Item 9 is gone. The scroll is first brought back to 0, but row 3 then means item 3, still past
  // the three left, so the answer is a refusal rather than a neighbouring item.
  EXPECT_EQ(menu.OnInput(view(), kInputConfirm, 0, 0), kMenuRefused);
  EXPECT_EQ(menu.scroll_top, 0);
  menu.cursor_row = 2;
  EXPECT_EQ(menu.OnInput(view(), kInputConfirm, 0, 0), 2);
}

TEST_F(SelectMenuTest, OnlyPointerMotionSelectsARow) {
  const std::vector<PackedText> texts = {"A", "B", "C", "D", PackedText()};
  SelectMenu menu;
  Lay(menu, 4, texts.data());
  // Item rows start at y + 16 = 116; the item area spans x 108 .. 171.
  menu.OnInput(view(), 0, 120, 116 + 20 * 2 + 5);
  // y is 161, and (161 - 116) / 20 gives row 2.
  EXPECT_EQ(menu.cursor_row, 2);
  menu.OnInput(view(), kInputUp, 120, 116 + 20 * 2 + 5);
  EXPECT_EQ(menu.cursor_row, 1) << "a resting pointer does not take the cursor back";
  struct Case {
    int px, py, row;
  };
  // The first two cases are opposite corners of the item area. The next four lie one pixel outside
  // each side and must leave the preset row 1 alone. The last two hit the first pixel line of rows
  // 1 and 2.
  const Case cases[] = {{108, 116, 0}, {171, 195, 3}, {107, 150, 1}, {172, 150, 1},
                        {120, 115, 1}, {120, 196, 1}, {130, 136, 1}, {140, 156, 2}};
  for (const Case& c : cases) {
    menu.cursor_row = 1;
    // -1 differs from every x in the table, so each case counts as motion even if the pointer
    // position were repeated.
    menu.pointer_now_x = -1;  // the pointer moved
    menu.OnInput(view(), 0, c.px, c.py);
    EXPECT_EQ(menu.cursor_row, c.row) << c.px << ", " << c.py;
  }
}

int CallbackCalls = 0;
int32_t CallbackUser = 0;
int32_t CallbackSelection = 0;
// Starts at -1 so that the expected 0 can only have come from a call.
int32_t CallbackThird = -1;
int RecordChange(int32_t user, int32_t selection, int32_t third) {
  ++CallbackCalls;
  CallbackUser = user;
  CallbackSelection = selection;
  CallbackThird = third;
  return 0;
}

TEST_F(SelectMenuTest, AChangedSelectionCallsTheCallbackAndLeavesTheDrawingToTheLoop) {
  // The record outlives a test, so the count is cleared before use.
  CallbackCalls = 0;
  const std::vector<PackedText> texts = {"A", "B", "C", PackedText()};
  SelectMenu menu;
  Lay(menu, 3, texts.data());
  menu.user_value = 7;
  menu.change_callback = RecordChange;
  menu.OnInput(view(), 0, 0, 0);
  EXPECT_EQ(CallbackCalls, 0);
  EXPECT_EQ(at(100, 100), PatternRowValue(0)) << "drawn without a change";

  Clear();
  // Down changes the selection from 0 to 1. The callback gets the menu's user value and the new
  // selection, and the frame is not drawn.
  menu.OnInput(view(), kInputDown, 0, 0);
  EXPECT_EQ(CallbackCalls, 1);
  EXPECT_EQ(CallbackUser, 7);
  EXPECT_EQ(CallbackSelection, 1);
  EXPECT_EQ(CallbackThird, 0);
  EXPECT_EQ(menu.scene_dirty, 1);
  EXPECT_EQ(at(100, 100), kPaper) << "not drawn";
  // Nothing here clears scene_dirty, so the menu goes on skipping its drawing even though this
  // frame changes nothing.
  menu.OnInput(view(), 0, 0, 0);
  EXPECT_EQ(at(100, 100), kPaper) << "not drawn while the scene is dirty";
}

TEST_F(SelectMenuTest, ItemsAreDrawnInTheirColoursAndStopAtANullText) {
  // The empty text at index 3 ends the list although five rows are visible, so "E" must not
  // appear.
  const std::vector<PackedText> texts = {"A", "B", "C", PackedText(), "E"};
  const std::vector<int32_t> enabled = {1, 0, 1, 1, 1};
  SelectMenu menu;
  Lay(menu, 5, texts.data(), enabled.data());
  menu.DrawBody(view());
  // The glyph of row i inks column 1 at the pen (x + 16, y + 18 + 20 i).
  EXPECT_EQ(at(117, 118), GradientColour(245, 0));
  EXPECT_EQ(at(117, 138), 241);
  EXPECT_EQ(at(117, 158), GradientColour(245, 0));
  EXPECT_EQ(at(117, 198), PatternRowValue(18)) << "the list ended before E";
  // The disabled item was drawn in 241, so the renderer must be back at its normal colour after
  // the body.
  EXPECT_EQ(menu.text_renderer.Colour(), 245u);

  // With this setting row 1 is drawn like an enabled item, though its enabled entry is still 0.
  menu.SetDisabledColour(1);
  menu.DrawBody(view());
  EXPECT_EQ(at(117, 138), GradientColour(245, 0));
}

TEST_F(SelectMenuTest, ScrollMarksShowWhereMoreItemsAreInTheTickPhase) {
  // Each icon's 256 bytes are filled with its own number, so one pixel of a mark tells which icon
  // was drawn.
  for (int icon = 0; icon < 256; ++icon) std::fill_n(IconSheet + icon * 256, 256, icon);
  std::vector<PackedText> texts(12, "X");
  texts.push_back(PackedText());
  ScrollMenu menu;
  Lay(menu, 4, texts.data(), nullptr, 12);
  const int mark_x = 100 + 8 * 8 - 8;
  const int down_y = 100 + 4 * menu.height_units + 8;
  struct Case {
    int top;
    uint32_t tick;
    int up, down;  // icon shown, or -1
  };
  // With 12 items in 4 rows the scroll runs from 0 to 8: only the down mark shows at 0, both at 4,
  // only the up mark at 8. The icon advances every four ticks: tick 5 gives 44 + 1 below and 60 +
  // 1 above, and tick 15 gives 60 + 3.
  const Case cases[] = {{0, 0, -1, 44}, {4, 5, 61, 45}, {8, 15, 63, -1}};
  for (const Case& c : cases) {
    Clear();
    menu.scroll_top = c.top;
    menu.tick = c.tick;
    menu.DrawBody(view());
    // Where no mark belongs, the frame pattern must show instead.
    EXPECT_EQ(at(mark_x + 8, 100 + 8), c.up < 0 ? PatternRowValue(8) : c.up) << c.top;
    EXPECT_EQ(at(mark_x + 8, down_y + 8), c.down < 0 ? PatternRowValue(36) : c.down) << c.top;
  }
}

TEST_F(SelectMenuTest, ScrollListPagesByScreensThenPutsTheCursorAtTheEnd) {
  std::vector<PackedText> texts(20, "X");
  ScrollMenu menu;
  Lay(menu, 8, texts.data(), nullptr, 20);
  struct Step {
    uint16_t key;
    int top, row;
  };
  // The highest scroll is 20 - 8 = 12, so the second Right stops at 12 rather than 16. Paging
  // keeps the cursor row; only when the scroll cannot move does Right send the cursor to row 7, or
  // Left to row 0. Each step continues from the one before.
  const Step steps[] = {{kInputRight, 8, 0},  {kInputRight, 12, 0}, {kInputRight, 12, 7},
                        {kInputRight, 12, 7}, {kInputLeft, 4, 7},   {kInputLeft, 0, 7},
                        {kInputLeft, 0, 0},   {kInputUp, 0, 0},     {kInputDown, 0, 1}};
  for (const Step& s : steps) {
    menu.MoveByKeys(s.key);
    EXPECT_EQ(menu.scroll_top, s.top) << "key " << s.key;
    EXPECT_EQ(menu.cursor_row, s.row) << "key " << s.key;
  }
  // Row 7 at scroll 11 is item 18. Down scrolls to reach item 19, and the next Down has nowhere
  // left to go.
  menu.cursor_row = 7;
  menu.scroll_top = 11;
  menu.MoveByKeys(kInputDown);
  EXPECT_EQ(menu.scroll_top, 12) << "the last row scrolls";
  menu.MoveByKeys(kInputDown);
  EXPECT_EQ(menu.scroll_top, 12);
  EXPECT_EQ(menu.cursor_row, 7);
  menu.cursor_row = 0;
  menu.MoveByKeys(kInputUp);
  EXPECT_EQ(menu.scroll_top, 11) << "the first row scrolls back";
}

TEST_F(SelectMenuTest, ShortScrollListsMoveTheCursorWithinTheirItems) {
  std::vector<PackedText> texts(3, "X");
  ScrollMenu menu;
  Lay(menu, 8, texts.data(), nullptr, 3);
  // All three items fit in the eight rows, so there is nothing to page and the cursor goes to the
  // last item, not the last visible row.
  menu.MoveByKeys(kInputRight);
  EXPECT_EQ(menu.cursor_row, 2);
  menu.MoveByKeys(kInputDown);
  EXPECT_EQ(menu.cursor_row, 2);
  // The last item's index would be -1 here; the cursor must stay at 0.
  menu.item_count = 0;
  menu.MoveByKeys(kInputRight);
  EXPECT_EQ(menu.cursor_row, 0) << "an empty list";
  menu.item_count = 3;
  menu.scroll_top = 5;
  // Three items in eight rows allow no scroll but 0, and OnInput corrects it even without a key.
  menu.OnInput(view(), 0, 0, 0);
  EXPECT_EQ(menu.scroll_top, 0) << "a scroll past the items is taken back";
}

TEST_F(SelectMenuTest, HitTestsNameThePointerShapeAroundTheItems) {
  std::vector<PackedText> texts(10, "X");
  SelectMenu plain;
  ScrollMenu scroll;
  Lay(plain, 4, texts.data());
  Lay(scroll, 4, texts.data(), nullptr, 10);
  // Items: x 108 .. 171, y 116 .. 195; height units 22, so "below" starts after y 116 + 88 - 9.
  struct Case {
    int px, py, plain, scroll;
  };
  // The plain menu answers 8 over the items and 9 elsewhere. The scrolling one names the side: 10
  // above, 11 below, 12 left, 13 right. It answers 10 above even though it stands at the top of
  // its list.
  const Case cases[] = {{108, 116, 8, 8},  {171, 195, 8, 8},  {140, 115, 9, 10},
                        {140, 196, 9, 11}, {107, 150, 9, 12}, {172, 150, 9, 13},
                        {60, 120, 9, 12},  {140, 30, 9, 10},  {140, 470, 9, 11}};
  for (const Case& c : cases) {
    EXPECT_EQ(plain.HitTest(c.px, c.py), c.plain) << c.px << ", " << c.py;
    EXPECT_EQ(scroll.HitTest(c.px, c.py), c.scroll) << c.px << ", " << c.py;
  }
}

TEST_F(SelectMenuTest, SetupAndGetSetupRoundTrip) {
  const std::vector<PackedText> texts = {"A", PackedText()};
  const int32_t enabled[1] = {1};
  // x and y are deliberately not multiples of 4; they come back rounded down, 57 as 56 and 31 as
  // 28.
  const MenuDesc desc{.x = 57,
                      .y = 31,
                      .rows = 6,
                      .columns = 8,
                      .item_count = 5,
                      .page_count = 2,
                      .cursor_row = 3,
                      .user_value = 9,
                      .scroll_top = 1,
                      .texts = texts.data(),
                      .enabled = enabled,
                      .frame_style = 1,
                      .redraw_always = 1};
  SelectMenu menu;
  menu.Setup(desc);
  // The width is the 8 columns plus 2, and the height is 5 units a row plus 2: 5 * 6 + 2 = 32.
  EXPECT_EQ(menu.width_units, 10);
  EXPECT_EQ(menu.height_units, 32);
  MenuDesc back;
  menu.GetSetup(&back);
  EXPECT_EQ(back.x, 56);
  EXPECT_EQ(back.y, 28);
  EXPECT_EQ(back.columns, 8);
  EXPECT_EQ(back.rows, 6);
  EXPECT_EQ(back.item_count, 5);
  EXPECT_EQ(back.page_count, 2);
  EXPECT_EQ(back.cursor_row, 3);
  EXPECT_EQ(back.user_value, 9);
  EXPECT_EQ(back.scroll_top, 1);
  // The menu hands back the same pointers, so it refers to the caller's arrays, which must outlive
  // its use of them.
  EXPECT_EQ(back.texts, texts.data());
  EXPECT_EQ(back.enabled, enabled);
  EXPECT_EQ(back.frame_style, 1);
  EXPECT_EQ(back.redraw_always, 1);
}

}  // namespace
}  // namespace zr3
