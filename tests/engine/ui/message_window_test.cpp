/*
 * Types messages into a MsgWnd one Render call at a time and checks the canvas, the caret, the
 * status bits and the returned text pointer after the calls. The pointer goes back in with the
 * next call, so it and the window's status together carry a message from glyph to glyph and
 * through its waits. Timed waits are tested by moving the virtual clock to the millisecond before
 * they end. The opening and closing animations are read from the presented frames instead, and the
 * last test reads the memory lines in the debug log.
 */
#include "engine/ui/message_window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/frame_step.h"
#include "engine/hooks.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/memblock.h"
#include "engine/ui/window_list.h"
#include "state/game_state.h"
#include "tests/support/canvas.h"
#include "tests/support/log_traces.h"
#include "tests/support/memory_trace.h"
#include "tests/support/saved_globals.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_fixture.h"

namespace zr3 {
namespace {

using platform::headless::AdvanceClock;
using platform::headless::Presents;
using platform::headless::VirtualNow;

constexpr uint8_t kPaper = Canvas::kPaper;
constexpr uint8_t kFirstMark = 150;  // icon 112 + k is filled with 150 + k

// Five one-letter lines.
constexpr char kFiveLines[] =
    "A\x01"
    "B\x01"
    "C\x01"
    "D\x01"
    "E";

// The empty box at screen row y (style 0 frame patterns show their row).
uint8_t BoxBackground(int y) {
  // The 24 is the top of the box and the 12 its upper border; below that the fill repeats every
  // four rows. For y = 98 the pattern row is 16 + 62 % 4 = 18. Rows above 36 would give a negative
  // remainder, so y has to lie inside the border.
  return PatternRowValue(16 + (y - 24 - 12) % 4);
}

const uint8_t* Bytes(const char* text) {
  return reinterpret_cast<const uint8_t*>(text);
}

const uint8_t* ItemName(uint32_t id) {
  return Bytes(id == 7 ? "IT" : "??");
}

// Works on a window and a canvas of its own. The canvas keeps its pixels between calls, which lets
// a test see whether the old page is still there. Key pages are the default; tests of timed pages
// switch them off.
class MsgWndTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    ASSERT_TRUE(InitTestFonts());
    ASSERT_TRUE(window.Create());
    // Each icon is 256 bytes of a single value, so one pixel anywhere inside the mark tells which
    // phase was drawn.
    for (int k = 0; k < 8; ++k) std::memset(IconSheet + (112 + k) * 256, kFirstMark + k, 256);
    SetKeyMode(true);
  }
  void TearDown() override {
    window.Destroy();
    UiTest::TearDown();
  }
  static void SetKeyMode(bool keys) {
    CurrentState.SetU32(GameState::kSystemFlags, keys ? SystemFlag::kMessageKeys : 0);
  }
  const uint8_t* Render(const uint8_t* text, uint16_t keys = 0, bool fast = false) {
    return window.Render(canvas.view(), text, keys, fast);
  }
  // Calls Render until the end or a stop; the number of calls.
  int RenderToStop(const uint8_t** text, uint16_t keys = 0) {
    // Gives up after 99 calls and returns -1, so a text that never stops fails its test instead of
    // hanging it. The call that meets the stop is counted too.
    for (int calls = 1; calls < 100; ++calls) {
      *text = Render(*text, keys);
      if (window.status & (MsgWnd::kEnd | MsgWnd::kStopped)) return calls;
    }
    return -1;
  }
  // Moves by the difference to the current time, so t must not lie in the past.
  static void AdvanceTo(uint32_t t) { AdvanceClock(t - VirtualNow()); }
  // Glyph ink at the start of text line n (lines 20 pixels apart from the text origin).
  bool InkOnLine(int n, int column = 0) const { return canvas.Ink(120 + 8 * column, 38 + 20 * n); }

  MsgWnd window;
  Canvas canvas;
};

TEST_F(MsgWndTest, CreatePlacesTheBoxAndEveryRenderOpensItOverTheScene) {
  EXPECT_EQ(window.frame_x, 96);
  EXPECT_EQ(window.frame_y, 24);
  EXPECT_EQ(window.text_x, 120);
  EXPECT_EQ(window.text_y, 38);
  // SetPos takes the text origin; the frame lies 24 pixels to the left of it and 14 above, so
  // (200, 100) puts the frame at (176, 86).
  window.SetPos(200, 100);
  EXPECT_EQ(window.frame_x, 176);
  EXPECT_EQ(window.frame_y, 86);
  window.SetPos(120, 38);

  Render(Bytes(""));
  // The frame is blended over the paper; the clean image holds exactly that box.
  EXPECT_EQ(canvas.at(96, 24), PatternRowValue(0));
  // The box is 448 x 104 pixels. Its last pixel is tested together with the neighbours just
  // outside, which must still be paper.
  EXPECT_EQ(canvas.at(96 + 447, 24 + 103), PatternRowValue(43));
  EXPECT_EQ(canvas.at(96 + 448, 24), kPaper);
  EXPECT_EQ(canvas.at(95, 24), kPaper);
  EXPECT_EQ(window.CleanImage()[0], PatternRowValue(0));
  EXPECT_EQ(window.CleanImage()[103 * 448 + 447], PatternRowValue(43));
  EXPECT_EQ(window.status & 0xFF, MsgWnd::kOpen);
  EXPECT_LT(window.GetStatus(), 0) << "the end code was reached";

  // Drawing puts the composed image back at the frame position.
  Canvas other;
  window.Draw(other.view());
  EXPECT_EQ(other.at(96, 24), PatternRowValue(0));
  EXPECT_EQ(other.at(95, 24), kPaper);
}

TEST_F(MsgWndTest, EachCallDrawsOneGlyphAndControlCodesTakeNoCallOfTheirOwn) {
  Hooks.item_name = ItemName;
  // Per call: 'v' a visible glyph, 'g' a blank glyph, '.' nothing drawn.
  struct Case {
    const char* text;
    const char* calls;
  };
  // An inserted name or amount is drawn whole in one call, which is why the two codes 6 and 9 give
  // two visible calls. "%s" is typed as two ordinary characters.
  const Case cases[] = {
      {"AB", "vv."},
      {"A B", "vgv."},
      {"A\x81\x40"
       "B",
       "vgv."},
      {"\x0B\x15\x05"
       "A\x01"
       "B",
       "vv."},
      {"", "."},
      {"\x06\x09", "vv."},
      {"%s", "vv."},
  };
  for (const Case& c : cases) {
    window.ClearStatus();
    std::string seen;
    const uint8_t* p = Bytes(c.text);
    do {
      p = Render(p);
      // The visible bit is tested first; a call with only the glyph bit drew a blank. The limit of
      // ten calls ends the loop for a text that never reaches its end code.
      seen += (window.status & MsgWnd::kVisible)      ? 'v'
              : (window.status & MsgWnd::kGlyphDrawn) ? 'g'
                                                      : '.';
    } while (window.GetStatus() >= 0 && seen.size() < 10);
    EXPECT_EQ(seen, c.calls) << c.text;
    EXPECT_EQ(p, Bytes(c.text) + std::strlen(c.text) + 1) << "behind the end code";
  }
}

TEST_F(MsgWndTest, FastOrCancelTypesUpToTheEndOrTheNextWaitInOneCall) {
  for (const bool fast : {true, false}) {
    window.ClearStatus();
    const uint8_t* text = Bytes(
        "AB\x01"
        "CD\x02"
        "EF");
    // Each pass uses one of the two means alone, either the fast argument without a key or the
    // cancel key without fast. The pointer stays on the wait code at offset 5 until the page is
    // turned.
    const uint8_t* p = Render(text, fast ? 0 : kInputCancel, fast);
    EXPECT_EQ(p, text + 5) << "stopped at the page wait";
    EXPECT_TRUE(InkOnLine(0, 1));
    EXPECT_TRUE(InkOnLine(1, 1));
    EXPECT_NE(window.status & MsgWnd::kStopped, 0);
    // Held on, the next call turns the page, and the one after types to the end.
    p = Render(p, fast ? kInputConfirm : kInputCancel, fast);
    EXPECT_EQ(p, text + 6);
    // A turn by key sets the visible bit along with the pending clear. A timed turn sets the
    // pending clear alone, as the test of the automatic pages shows.
    EXPECT_EQ(window.status & (MsgWnd::kClearPending | MsgWnd::kVisible),
              MsgWnd::kClearPending | MsgWnd::kVisible);
    EXPECT_TRUE(InkOnLine(1, 1)) << "the old page stays until the new one draws";
    Render(p, fast ? 0 : kInputCancel, fast);
    EXPECT_LT(window.GetStatus(), 0);
    EXPECT_TRUE(InkOnLine(0, 1));
    EXPECT_FALSE(InkOnLine(1, 1));
  }
}

TEST_F(MsgWndTest, FiveLinesWaitForAKeyAtTheFourthNewLineAndTheFifthOpensAFreshPage) {
  const uint8_t* text = Bytes(kFiveLines);
  const uint8_t* p = text;
  // The new line after D, at offset 7, would need a fifth line. It therefore acts as a page wait,
  // and the pointer stays on it until a key arrives.
  EXPECT_EQ(RenderToStop(&p), 5) << "four glyphs, then the wait";
  EXPECT_EQ(p, text + 7) << "back on the fourth new line";
  for (int n = 0; n < 4; ++n) EXPECT_TRUE(InkOnLine(n)) << n;
  EXPECT_EQ(canvas.at(504, 98), kFirstMark) << "the wait mark on the last line";
  // No key: the call stays at the wait; a key turns the page.
  p = Render(p);
  EXPECT_EQ(p, text + 7);
  p = Render(p, kInputConfirm);
  EXPECT_EQ(p, text + 8);
  EXPECT_EQ(window.caret_y, 0);
  p = Render(p);
  EXPECT_TRUE(InkOnLine(0));
  for (int n = 1; n < 4; ++n) EXPECT_FALSE(InkOnLine(n)) << n;
  EXPECT_EQ(canvas.at(504, 98), BoxBackground(98)) << "mark cleared";
}

TEST_F(MsgWndTest, AutoPagesWaitOneHundredEightyTicksWhateverTheKeys) {
  SetKeyMode(false);
  const uint8_t* text = Bytes(kFiveLines);
  const uint8_t* p = text;
  for (int i = 0; i < 4; ++i) p = Render(p);
  const uint32_t start = VirtualNow();
  p = Render(p, kInputConfirm);
  EXPECT_EQ(p, text + 7);
  EXPECT_EQ(canvas.at(504, 98), BoxBackground(98)) << "no mark";
  // Reading the clock costs a millisecond, so the wait is stamped one after start. The next call
  // reads start + 2880, which is 2879 elapsed and too early; the call after it sees 2880 and turns
  // the page.
  AdvanceTo(start + 180 * 16 - 1);
  p = Render(p, kInputConfirm | kInputCancel);
  EXPECT_EQ(p, text + 7) << "still waiting one millisecond before the end";
  EXPECT_EQ(VirtualNow(), start + 180 * 16);
  p = Render(p);
  EXPECT_EQ(p, text + 8);
  EXPECT_EQ(window.status & (MsgWnd::kClearPending | MsgWnd::kVisible | MsgWnd::kTimedWait),
            MsgWnd::kClearPending)
      << "a timed turn is not a visible one";
  Render(p);
  EXPECT_TRUE(InkOnLine(0));
  EXPECT_FALSE(InkOnLine(3));
}

TEST_F(MsgWndTest, CodeThirteenThenAPageWaitWaitsSixtyTicksInBothModesWithoutAMark) {
  for (const bool keys : {true, false}) {
    SetKeyMode(keys);
    window.ClearStatus();
    // Code 13 is consumed and the pointer rests on the page wait at offset 2. The wait is then 60
    // x 16 = 960 ms, and the confirm key given one millisecond early must not shorten it, even
    // with key pages on.
    const uint8_t* text = Bytes(
        "A\x0D\x02"
        "B");
    const uint8_t* p = Render(text);
    const uint32_t start = VirtualNow();
    p = Render(p);
    EXPECT_EQ(p, text + 2);
    EXPECT_NE(window.status & MsgWnd::kStopped, 0);
    AdvanceTo(start + 60 * 16 - 1);
    p = Render(p, kInputConfirm);
    EXPECT_EQ(p, text + 2) << "keys " << keys;
    EXPECT_EQ(canvas.at(504, 38), BoxBackground(38)) << "no mark";
    p = Render(p, kInputConfirm);
    EXPECT_EQ(p, text + 3) << "keys " << keys;
    Render(p);
    EXPECT_TRUE(InkOnLine(0));
  }
}

TEST_F(MsgWndTest, SizeCodesGiveTheNewLineItsHeightAndColourCodesTheColour) {
  struct Case {
    const char* text;
    int32_t caret_y;
    uint32_t size, colour;
  };
  // A new line moves the caret by the height of the size set just before it: 20, 28, 36 or 16
  // pixels. A colour code c selects 224 + c, so 0x0F gives 239 and 0x1F gives 255, while the 21
  // set before each case gives 245.
  const Case cases[] = {{"\x0A\x01", 20, 0, 245}, {"\x0B\x01", 28, 1, 245},
                        {"\x0C\x01", 36, 2, 245}, {"\x0E\x01", 16, 3, 245},
                        {"\x0F", 0, 0, 239},      {"\x1F", 0, 0, 255}};
  for (const Case& c : cases) {
    window.ClearStatus();
    window.SetFontSize(0);
    window.text_renderer.SetColor(21);
    const uint8_t* p = Bytes(c.text);
    EXPECT_EQ(RenderToStop(&p), 1) << "codes take no call of their own";
    EXPECT_EQ(window.caret_y, c.caret_y) << int{c.text[0]};
    EXPECT_EQ(window.text_renderer.GetFontSize(), c.size) << int{c.text[0]};
    EXPECT_EQ(window.text_renderer.Colour(), c.colour) << int{c.text[0]};
  }
  window.SetFontSize(0);
}

TEST_F(MsgWndTest, HomeOnlySchedulesTheClearAndCodeFiveCarriesItOutWithoutDrawing) {
  // The first two calls type A and B. The third handles code 3, code 5 and the end together, so
  // the clear has to happen although no glyph follows that could trigger it.
  const uint8_t* p = Bytes("AB\x03\x05");
  p = Render(p);
  p = Render(p);
  Render(p);
  EXPECT_LT(window.GetStatus(), 0);
  EXPECT_FALSE(InkOnLine(0, 0));
  EXPECT_FALSE(InkOnLine(0, 1));
  EXPECT_EQ(window.status & (MsgWnd::kGlyphDrawn | MsgWnd::kVisible | MsgWnd::kClearPending), 0);
  EXPECT_EQ(window.caret_x, 0);
  EXPECT_EQ(window.caret_y, 0);

  // Under a first line the page starts on the second line, and the old page stays until then.
  window.ClearStatus();
  window.TypesetAll(canvas.view(), Bytes("NAME"));
  p = Bytes(
      "A\x01"
      "B\x03");
  RenderToStop(&p);
  EXPECT_EQ(window.caret_x, 0);
  EXPECT_EQ(window.caret_y, 20);
  EXPECT_NE(window.status & MsgWnd::kClearPending, 0);
  EXPECT_TRUE(InkOnLine(2)) << "B";
}

TEST_F(MsgWndTest, TheWaitMarkStepsThroughEightPhasesOfFourCalls) {
  const uint8_t* text = Bytes("A\x02");
  const uint8_t* p = Render(text);
  for (int call = 0; call < 40; ++call) {
    p = Render(p);
    // Calls 0 to 3 show 150, calls 4 to 7 show 151, and call 32 starts again at 150. After 40
    // calls the counter has wrapped once and stands at 8.
    EXPECT_EQ(canvas.at(512, 46), kFirstMark + call / 4 % 8) << call;
  }
  EXPECT_EQ(window.wait_counter, 40 % 32);
}

TEST_F(MsgWndTest, AFirstLineStaysThroughPageTurnsUntilCodeFourClearsTheWholeBox) {
  window.TypesetAll(canvas.view(), Bytes("NAME"));
  EXPECT_EQ(window.caret_y, 20);
  EXPECT_TRUE(InkOnLine(0));
  EXPECT_EQ(canvas.at(121, 38), GradientColour(244, 0)) << "the first line in 244";

  const uint8_t* p = Bytes(
      "A\x02"
      "B\x04"
      "C\x02"
      "D");
  // One call types A and the second stops at the page wait, with the name still on the line above.
  ASSERT_EQ(RenderToStop(&p), 2);
  EXPECT_TRUE(InkOnLine(1));
  p = Render(p, kInputConfirm);
  p = Render(p);
  EXPECT_TRUE(InkOnLine(1)) << "B starts on the second line";
  EXPECT_TRUE(InkOnLine(0)) << "the first line survives the page turn";
  p = Render(p);  // code 4, then C at the top
  EXPECT_TRUE(InkOnLine(0));
  EXPECT_FALSE(InkOnLine(1));
  // C replaced the N in the first cell. The empty second cell proves that code 4 removed the old
  // line rather than drawing over it.
  EXPECT_FALSE(canvas.Ink(128, 38)) << "the name's second letter is gone";
  p = Render(p);
  p = Render(p, kInputConfirm);
  Render(p);
  EXPECT_TRUE(InkOnLine(1)) << "later pages still start on the second line";
  EXPECT_TRUE(InkOnLine(0)) << "and keep the first line, now C";
}

TEST_F(MsgWndTest, TheFirstLineIsDrawnAsItIsAndCutToWholeCharacters) {
  window.TypesetAll(canvas.view(), Bytes("%s%d"));
  for (int column = 0; column < 4; ++column) EXPECT_TRUE(InkOnLine(0, column)) << column;

  struct Case {
    std::string text;
    size_t kept;
  };
  // The limit is 45 bytes. After 44 letters a two-byte character would end at 46, so it is dropped
  // whole; after 43 it fits exactly and the y is cut. A lead byte with nothing behind it is
  // dropped as well.
  const Case cases[] = {
      {std::string(46, 'x'), 45},
      {std::string(45, 'x'), 45},
      {std::string(44, 'x') + "\x88\x9F", 44},
      {std::string(43, 'x') + "\x88\x9F"
                              "y",
       45},
      {std::string(3, 'x') + "\x88", 3},
  };
  for (const Case& c : cases) {
    window.ClearStatus();
    const uint8_t* after = window.TypesetLine(canvas.view(), Bytes(c.text.c_str()));
    // Even when the line is cut, the pointer goes behind the end of the full source text, so the
    // caller finds the next line.
    EXPECT_EQ(after, Bytes(c.text.c_str()) + c.text.size() + 1);
    const std::vector<uint8_t> line(window.line_buffer.begin(),
                                    window.line_buffer.begin() + c.kept + 3);
    // The stored line is framed by colour code 0x14, which is 244, and 0x15, which goes back to
    // 245. The closing zero is added as a counted string, since a plain literal would end before
    // it.
    const std::string framed = "\x14" + c.text.substr(0, c.kept) + "\x15" + std::string(1, '\0');
    const std::vector<uint8_t> expected(framed.begin(), framed.end());
    EXPECT_EQ(line, expected) << c.text;
  }
}

TEST_F(MsgWndTest, InsertedNamesAndAmountsComeFromTheGameState) {
  Hooks.item_name = ItemName;
  CurrentState.SetU32(GameState::kLastItem, 7);
  CurrentState.SetU32(GameState::kLastGold, 123456);
  CurrentState.SetU32(GameState::kLastR, 42);
  // The amounts in at most five digits, the currency names full-width glyphs of 16 pixels.
  struct Case {
    const char* text;
    int caret_x;
  };
  // Widths in pixels: "IT" is 2 x 8 = 16. The gold amount has six digits but takes five cells, 40,
  // with or without its 16-pixel currency glyph. The other amount, 42, takes 16 plus its glyph.
  const Case cases[] = {{"\x06", 16}, {"\x07", 40 + 16}, {"\x08", 16 + 16}, {"\x09", 40}};
  for (const Case& c : cases) {
    window.ClearStatus();
    const uint8_t* p = Bytes(c.text);
    RenderToStop(&p);
    EXPECT_EQ(window.caret_x, c.caret_x) << int{c.text[0]};
  }
}

TEST_F(MsgWndTest, AnAmountRightAfterAPageTurnClearsTheOldPageFirst) {
  // Six letters reach column 5, while an amount covers columns 0 to 4 at most. Ink in column 5 can
  // therefore come only from the old page.
  const uint8_t* p = Bytes("AAAAAA\x02\x09");
  RenderToStop(&p);
  p = Render(p, kInputConfirm);
  EXPECT_TRUE(InkOnLine(0, 5));
  Render(p);
  EXPECT_TRUE(InkOnLine(0, 0)) << "the amount";
  EXPECT_FALSE(InkOnLine(0, 5)) << "the old page";
}

TEST_F(MsgWndTest, NothingIsDrawnOutsideTheScreenWhereverTheBoxOrTheCaretIs) {
  const std::string long_line(100, 'W');
  const std::string text = long_line +
                           "\x0C\x01"
                           "W\x01"
                           "W\x01"
                           "W\x02" +
                           long_line;
  // The positions run over the lower right edge, over the upper left edge, stay at the default and
  // lie wholly off the screen. The 100 letters are 800 pixels wide, and three lines of 36 pixels
  // take the caret below the 104-pixel box.
  for (const auto& [x, y] : {std::pair{600, 440}, {-200, -80}, {120, 38}, {700, 500}}) {
    window.ClearStatus();
    window.SetPos(x, y);
    window.TypesetAll(canvas.view(), Bytes(long_line.c_str()));
    const uint8_t* p = Bytes(text.c_str());
    RenderToStop(&p, kInputCancel);
    p = Render(p, kInputConfirm);
    RenderToStop(&p, kInputCancel);
    window.Present(canvas.view());
    EXPECT_TRUE(canvas.MarginUntouched()) << x << ", " << y;
  }
}

// Scene renderer of the animations: a plain back buffer.
void ClearScene() {
  ClearSurface(1);
}

TEST_F(MsgWndTest, TheOpeningGrowsFromTheCornerAndTheClosingShrinksDownward) {
  RenderCallback = ClearScene;
  window.OpenAnim();
  ASSERT_EQ(Presents().size(), 8u);
  for (int k = 1; k <= 8; ++k) {
    const Page& page = Presents()[k - 1].pixels;
    // The divisions are whole-number ones, so the box grows in tiles: step 1 is 80 x 32 pixels and
    // step 8 the full 448 x 104.
    const int w = 32 + 8 * (52 * k / 8);
    const int h = 24 + 4 * (20 * k / 8);
    EXPECT_EQ(PageAt(page, 96 + w - 1, 24), PatternRowValue(0)) << k;
    EXPECT_EQ(PageAt(page, 96 + w, 24), 0) << k;
    EXPECT_EQ(PageAt(page, 96, 24 + h - 1), PatternRowValue(43)) << k;
    EXPECT_EQ(PageAt(page, 96, 24 + h), 0) << k;
  }
  // One frame of timer B a step (each read of the virtual clock costs it a millisecond).
  for (size_t i = 1; i < 8; ++i) {
    EXPECT_GE(Presents()[i].time_ms - Presents()[i - 1].time_ms, 17u);
    EXPECT_LT(Presents()[i].time_ms - Presents()[i - 1].time_ms, 2 * 17u);
  }

  platform::headless::ClearRecords();
  window.CloseAnim();
  ASSERT_EQ(Presents().size(), 4u);
  for (int k = 0; k < 4; ++k) {
    const Page& page = Presents()[k].pixels;
    // The top moves down 5 pixels a step while the height loses 20, so the bottom edge rises by
    // 15. Step 3 covers rows 39 to 82.
    const int top = 24 + 5 * k;
    const int h = 104 - 20 * k;
    EXPECT_EQ(PageAt(page, 96, top), PatternRowValue(0)) << k;
    EXPECT_EQ(PageAt(page, 96, top - 1), 0) << k;
    EXPECT_EQ(PageAt(page, 96, top + h - 1), PatternRowValue(43)) << k;
    EXPECT_EQ(PageAt(page, 96, top + h), 0) << k;
  }

  // An open box does not animate.
  Render(Bytes(""));
  platform::headless::ClearRecords();
  window.OpenAnim();
  EXPECT_TRUE(Presents().empty());
  // The callback is a global that outlives this test, so the scene renderer is taken out again.
  RenderCallback = NullHandler;
}

class MsgWndTraceTest : public TempDirTest {
  SavedGlobal<uint8_t> saved_log_enabled_{LogEnabled};
};

// Each image's label, then its memory line; the images are freed once, after their labels.
TEST_F(MsgWndTraceTest, CreateAndDestroyTraceEachImageByItsLabel) {
  // The log is opened by a bare name, so the working directory decides where it lands; here that
  // is the test's own directory.
  std::filesystem::current_path(dir_);
  LogEnabled = 1;
  OpenDebugLog();
  // The running total is read before Create, so that the expected totals do not depend on what was
  // allocated earlier.
  const uint32_t base = MemTotal;
  MsgWnd box;
  ASSERT_TRUE(box.Create());
  box.Destroy();
  // A second Destroy must add no lines. The expected list has one release for each image of 448 x
  // 104 = 46592 bytes, and the total ends back at base.
  box.Destroy();
  CloseDebugLog();

  const std::vector<std::string> expected = {
      "MsgWnd       : ", MemoryTrace(true, base + 46592, 46592),
      "MsgWndClr    : ", MemoryTrace(true, base + 2 * 46592, 46592),
      "MsgWnd       : ", MemoryTrace(false, base + 46592, 46592),
      "MsgWndClr    : ", MemoryTrace(false, base, 46592),
  };
  EXPECT_EQ(LogTraces(At("ZR3TXT.LOG"), {"MsgWnd", "\x83\x81"}), expected);
}

}  // namespace
}  // namespace zr3
