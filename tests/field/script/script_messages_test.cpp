/*
 * Assembles short scripts, runs them under timed key presses on a virtual clock, and checks what
 * the text, speaker and menu opcodes leave behind in the windows, the game state, the clock and
 * the presented frames. Keys are queued with Script before the run, because the run itself blocks
 * in the opcode's own loop until they arrive. Many scripts end with a store to kTrail: it happens
 * only if the opcode before it consumed exactly its inline operands, so it checks the operand size
 * as well as the flow. The windows and CurrentState are globals shared by the cases of a loop, so
 * loops reset what their next case checks.
 */
#include "field/script/script_messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/frame_step.h"
#include "engine/loaders.h"
#include "engine/mouse.h"
#include "engine/ui/message_loops.h"
#include "engine/ui/message_window.h"
#include "engine/ui/pointer.h"
#include "rules/character_names.h"
#include "tests/support/camp_fixture.h"
#include "tests/support/saved_globals.h"
#include "tests/support/script_run.h"
#include "tools/script_assembler.h"

namespace zr3 {
namespace {

using platform::headless::VirtualNow;
using tools::Expr;
using tools::ExprOp;
using tools::Label;
using tools::ScriptAssembler;

constexpr uint16_t kOut = 0x2CC;  // scratch variables in an unused region
constexpr uint16_t kTrail = 0x2D0;
// Byte variable v is byte v of the event flags; the system field at offset v is another byte.
constexpr uint8_t kChoiceVariable = 0x84;
constexpr size_t kChoiceByte = GameState::kEventFlags + kChoiceVariable;

// Paints the whole scene in colour 5, the value ExpectCornerAt looks for just outside a window's
// frame. The rows are stepped by LockedPitch, which need not be 640, and the loop draws nothing if
// the lock gave no pixels.
void FlatScene() {
  LockSurface(1);
  for (int y = 0; y < 480 && LockedBits != nullptr; ++y)
    std::memset(LockedBits + y * LockedPitch, 5, 640);
  UnlockSurface();
}

// Appends "kTrail := 1": the script went on to here.
void MarkGoneOn(ScriptAssembler& as) {
  // The store leaves 1 however often it runs, so a loop over cases must set kTrail back to 0
  // before each run; SetUp does it only once per test.
  as.Op("Expr", {Expr().Ref32(kTrail).Imm(1).Op(ExprOp::Set)});
}

// Reads from the second byte of the line buffer up to the first zero. The speaker tests fill the
// buffer with zeros before the run, so that text from an earlier case cannot pass for a new name.
std::string LineText() {
  return {reinterpret_cast<const char*>(MessageWindow.line_buffer.data() + 1)};
}

// Saves ScriptBase for the length of a test, since the run helpers point it at memory that belongs
// to the fixture or at the map's buffer.
class ScriptMessageTest : public CampTest {
  SavedGlobal<std::span<const uint8_t>> saved_script_base_{ScriptBase};

 protected:
  void SetUp() override {
    CampTest::SetUp();
    ASSERT_TRUE(MessageWindow.Create());
    RenderCallback = FlatScene;
    // This writes the whole flag word, so kMessageKeys is the only system flag set when a test
    // starts.
    CurrentState.SetU32(GameState::kSystemFlags, SystemFlag::kMessageKeys);
    CurrentState.SetU32(kTrail, 0);
  }
  void TearDown() override {
    // The scene callback goes first, and the windows are closed while MessageWindow still exists;
    // the base fixture is taken down last, in the reverse order of SetUp.
    RenderCallback = NullHandler;
    CloseAllWindows();
    MessageWindow.Destroy();
    CampTest::TearDown();
  }

  // Runs the block from the map's script buffer, as the map's own scripts run.
  uint32_t RunInMapBuffer(const ScriptAssembler& as, uint16_t start = 0) {
    const std::vector<uint8_t> bytes = as.Finish();
    const std::span<uint8_t> buffer = MapScriptBuffer();
    // Nothing checks the length here: the assembled block must fit into the map's script buffer.
    std::copy(bytes.begin(), bytes.end(), buffer.begin());
    // The base covers only the bytes just copied. What lies behind them in the buffer, from an
    // earlier case or a test's filler, is outside the script.
    SetScriptBase(buffer.first(bytes.size()));
    return RunScriptAt(start);
  }
  // Runs the block from a heap buffer of its own size, so that the sanitizers see any read past it.
  uint32_t Run(const std::vector<uint8_t>& bytes) {
    // The block lives in the fixture because ScriptBase still points into it after the run
    // returns. Assigning a new one frees the block of the previous run, so SetScriptBase has to
    // follow before anything reads the script.
    block_ = std::make_unique<ScriptBlock>(bytes);
    SetScriptBase(block_->Span());
    return RunScriptAt(0);
  }
  uint32_t Run(const ScriptAssembler& as) { return Run(as.Finish()); }

  std::unique_ptr<ScriptBlock> block_;
};

TEST_F(ScriptMessageTest, AMessageRunsToItsEndAndTheScriptGoesOnBehindIt) {
  // The page code needs a key, the end of the text does not: one press at 1500 ms is enough for
  // the whole run.
  ASSERT_TRUE(Script(Press(1500, "return")));
  ScriptAssembler as;
  as.Op("Message", {tools::Text{"AB{page}C"}});
  MarkGoneOn(as);
  as.End();
  EXPECT_EQ(Run(as), 0u);
  EXPECT_EQ(CurrentState.U32(kTrail), 1u);
  EXPECT_GE(VirtualNow(), 1500u) << "the page waited for the key";
  EXPECT_TRUE(IsWindowOpen(&MessageWindow)) << "the window stays open";
}

TEST_F(ScriptMessageTest, ATextWithoutItsEndInTheBlockShowsNothingAndEndsTheRun) {
  // Opcodes 15, 21 and 111 each get a text with no closing zero. The second ends in the lead byte
  // 0x88 with its trail byte missing, and the last has no text byte at all.
  for (const std::vector<uint8_t>& bytes :
       {std::vector<uint8_t>{15, 'A', 'B'}, std::vector<uint8_t>{21, 'A', 0x88},
        std::vector<uint8_t>{111, 'A'}, std::vector<uint8_t>{15}}) {
    EXPECT_EQ(Run(bytes), 0u);
    EXPECT_FALSE(IsWindowOpen(&MessageWindow));
  }
}

TEST_F(ScriptMessageTest, ClosingOpcodesCloseTheWindowWithResultOne) {
  struct Case {
    const char* opcode;
    uint32_t result;
    bool open;
    uint32_t key_at;  // 0: no key wait
  };
  // The two closing opcodes give the run the result 1, while WaitKey leaves it at 0 and the window
  // open. In all three the script still goes on to the store in kTrail.
  const Case cases[] = {
      {"CloseMessage", 1, false, 0},
      {"CloseMessageKey", 1, false, 2000},
      {"WaitKey", 0, true, 2000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.opcode);
    const uint32_t start = VirtualNow();
    // Where no key wait is expected, the press is put at 90000 ms. An opcode that waited after all
    // would then run far past the 2000 ms limit checked below instead of being let through by an
    // early key.
    ASSERT_TRUE(Script(Press(c.key_at == 0 ? 90000 : c.key_at, "return")));
    ScriptAssembler as;
    as.Op("Message", {tools::Text{"A"}});
    as.Op(c.opcode);
    MarkGoneOn(as);
    as.End();
    CurrentState.SetU32(kTrail, 0);
    EXPECT_EQ(Run(as), c.result);
    EXPECT_EQ(CurrentState.U32(kTrail), 1u);
    EXPECT_EQ(IsWindowOpen(&MessageWindow), c.open);
    if (c.key_at != 0) {
      EXPECT_GE(VirtualNow() - start, c.key_at);
    } else {
      EXPECT_LT(VirtualNow() - start, 2000u);
    }
    // Closing the message also sets TalkCooldown to 10; this is checked only for the opcodes that
    // close it.
    if (!c.open) {
      EXPECT_EQ(TalkCooldown, 10u);
    }
    // WaitKey leaves its window open, so the window and its status are cleared here for the next
    // case.
    CloseAllWindows();
    MessageWindow.ClearStatus();
    Settle();
  }
}

TEST_F(ScriptMessageTest, ClearMessageChimes) {
  ScriptAssembler as;
  as.Op("Message", {tools::Text{"A"}});
  as.Op("ClearMessage");
  as.End();
  Run(as);
  ASSERT_FALSE(Sounds().empty());
  // Only the last sound is compared, so sounds made by the message before it do not matter.
  EXPECT_EQ(Sounds().back(), 0);
}

// The speaker list of the map's block: speakers 0 to 5 share its first text, speaker n from 6
// on is text n + 1.
TEST_F(ScriptMessageTest, MapSpeakersComeFromTheMapBlocksList) {
  struct Case {
    uint8_t n;
    const char* name;
  };
  const Case cases[] = {{0, "N0"}, {3, "N0"}, {5, "N0"}, {6, "N7"}, {7, "N8"}, {9, "N10"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "speaker " << int{c.n});
    ScriptAssembler as;
    const Label names = as.NewLabel();
    as.Put(tools::MapScriptHeader{.speaker_names = names});
    as.Zeros(32);  // entrance record 0
    // The script starts behind the header and the entrance record, so the start offset is taken
    // from the size written so far.
    const auto start = static_cast<uint16_t>(as.Size());
    as.Op("MapSpeaker", {c.n});
    MarkGoneOn(as);
    as.End();
    as.Bind(names);
    // Eleven texts, N0 to N10, are just enough for the highest case: speaker 9 takes text 10, the
    // last one.
    for (int i = 0; i <= 10; ++i) as.TextData("N" + std::to_string(i));
    CurrentState.SetU32(kTrail, 0);
    MessageWindow.line_buffer.fill(0);
    RunInMapBuffer(as, start);
    EXPECT_EQ(LineText().substr(0, std::strlen(c.name)), c.name);
    // The length tells N1 from N10, which the prefix check alone would not: for N10 it must be 3 +
    // 1 = 4 bytes.
    EXPECT_EQ(LineText().size(), std::strlen(c.name) + 1) << "the name and the colour code";
    EXPECT_EQ(CurrentState.U32(kTrail), 1u);
    CloseAllWindows();
    MessageWindow.ClearStatus();
  }
}

TEST_F(ScriptMessageTest, AMapSpeakerPastTheListsEndShowsNothing) {
  ScriptAssembler as;
  const Label names = as.NewLabel();
  as.Put(tools::MapScriptHeader{.speaker_names = names});
  as.Zeros(32);
  as.Op("MapSpeaker", {200});
  MarkGoneOn(as);
  as.End();
  as.Bind(names);
  as.TextData("N0");
  // The filler must go in before the run copies the script over its start. It has no zero byte, so
  // a search for name 200 that left the script would run into text instead of a convenient end.
  std::fill(MapScriptBuffer().begin(), MapScriptBuffer().end(), uint8_t{'x'});
  // The start 0x40 must match the offset of MapSpeaker behind the header and the 32 zero bytes; it
  // has to change if either changes size.
  RunInMapBuffer(as, 0x40);
  EXPECT_FALSE(IsWindowOpen(&MessageWindow));
  EXPECT_EQ(CurrentState.U32(kTrail), 1u);
}

TEST_F(ScriptMessageTest, CharacterSpeakersComeFromTheNameTableAndStopAtItsEnd) {
  for (int n : {0, 21, 22, 255}) {
    SCOPED_TRACE(n);
    ScriptAssembler as;
    as.Op("CharSpeaker", {n});
    MarkGoneOn(as);
    as.End();
    CurrentState.SetU32(kTrail, 0);
    MessageWindow.line_buffer.fill(0);
    Run(as);
    EXPECT_EQ(CurrentState.U32(kTrail), 1u);
    // An index at or past kCharacterCount opens no window, yet the opcode still consumes its
    // operand and the script goes on.
    EXPECT_EQ(IsWindowOpen(&MessageWindow), n < kCharacterCount);
    if (n < kCharacterCount) {
      EXPECT_EQ(LineText(), std::string(GetCharacterName(n)) + "\x15");
    }
    CloseAllWindows();
    MessageWindow.ClearStatus();
  }
}

TEST_F(ScriptMessageTest, AMessageLineShowsAtOnceAndTheScriptGoesOnAfterItsEnd) {
  ScriptAssembler as;
  as.Op("MessageLine", {tools::Text{"Hello"}});
  MarkGoneOn(as);
  as.End();
  const uint32_t start = VirtualNow();
  Run(as);
  EXPECT_EQ(LineText(), "Hello\x15");
  EXPECT_EQ(CurrentState.U32(kTrail), 1u);
  EXPECT_LT(VirtualNow() - start, 1000u) << "no key wait";
}

TEST_F(ScriptMessageTest, MessagePosPlacesTheTextInUnitsOfSixteen) {
  struct Case {
    uint8_t x, y;
    int text_x, text_y;
  };
  // A coordinate gives 32 + 16 * x or 16 + 16 * y: x = 3 gives 80, and y = 27 gives 448. The value
  // 255 selects the default place instead, 120 across or 38 down, for that axis alone, as the two
  // mixed cases show.
  const Case cases[] = {
      {0, 0, 32, 16}, {255, 255, 120, 38}, {3, 255, 80, 38}, {255, 2, 120, 48}, {35, 27, 592, 448},
  };
  for (const Case& c : cases) {
    // The status starts with two bits set so that the check for 0 below proves that MessagePos
    // cleared them.
    MessageWindow.status = MsgWnd::kOpen | MsgWnd::kFirstLineUsed;
    ScriptAssembler as;
    as.Op("MessagePos", {c.x, c.y});
    as.End();
    Run(as);
    EXPECT_EQ(MessageWindow.text_x, c.text_x);
    EXPECT_EQ(MessageWindow.text_y, c.text_y);
    EXPECT_EQ(MessageWindow.status, 0);
  }
}

TEST_F(ScriptMessageTest, TheCaptionRunsUntilAKeyAndTheScriptGoesOnAfterIt) {
  // The first key shows the lines at once, the second ends the caption.
  ASSERT_TRUE(Script(Presses(Press(1500, "return"), Press(6000, "return"))));
  ScriptAssembler as;
  as.Op("Caption", {tools::Text{"AB{x01}CD"}});
  MarkGoneOn(as);
  as.End();
  Run(as);
  EXPECT_EQ(CurrentState.U32(kTrail), 1u);
  EXPECT_GE(VirtualNow(), 6000u);
}

// The yes/no question: d = 0 starts on yes; cancel is no. Its value is stored through an
// expression.
TEST_F(ScriptMessageTest, YesNoLeavesOneForYesAndZeroForNoOrCancel) {
  struct Case {
    uint8_t d;
    ScriptLines keys;
    int32_t value;
  };
  // With d = 1 the cursor starts on no, so return alone gives 0 and one step up reaches yes.
  // Escape gives 0 even with the cursor on yes.
  const Case cases[] = {
      {0, Press(300, "return"), 1},
      {1, Press(300, "return"), 0},
      {1, Presses(Press(300, "up"), Press(600, "return")), 1},
      {0, Press(300, "escape"), 0},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(Script(c.keys));
    // The question moves the pointer while it is open; an odd position and shape are set first so
    // that the checks below can see them restored.
    SetMousePos(200, 300);
    SetCursorShape(3);
    ScriptAssembler as;
    as.Op("Expr",
          {Expr().Ref32(kOut).Call(ScriptAssembler::Encode("YesNo", {c.d})).Op(ExprOp::Set)});
    as.End();
    // 7 is neither answer, so a store that never happened would show.
    CurrentState.SetU32(kOut, 7);
    EXPECT_EQ(Run(as), 0u);
    EXPECT_EQ(CurrentState.I32(kOut), c.value);
    EXPECT_EQ(YesNoWindow.x, 64);
    EXPECT_EQ(YesNoWindow.y, 140);
    EXPECT_FALSE(IsWindowOpen(&YesNoWindow));
    EXPECT_EQ(GetMousePos().x, 200);
    EXPECT_EQ(GetMousePos().y, 300);
    EXPECT_EQ(GetCursorShape(), 3) << "the pointer is put back";
    Settle();
  }
}

TEST_F(ScriptMessageTest, ChoiceSetsTheByteVariableToTheChosenRowPlusOneOrZero) {
  struct Case {
    uint8_t cursor;
    ScriptLines keys;
    uint8_t value;
  };
  const Case cases[] = {
      {0, Press(300, "return"), 1},
      {0, Presses(Press(300, "down"), Press(600, "return")), 2},
      {1, Press(300, "return"), 2},
      {0, Press(300, "escape"), 0},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(Script(c.keys));
    ScriptAssembler as;
    as.Op("Choice", {kChoiceVariable, 10, 2, c.cursor, tools::Choices{{"First", "Second"}}});
    MarkGoneOn(as);
    as.End();
    // 99 cannot be a result of a two-row menu, and 77 marks the system byte at the same offset,
    // which a write without the kEventFlags base would hit. Both are set again in each case.
    CurrentState.SetU8(kChoiceByte, 99);
    CurrentState.SetU8(kChoiceVariable, 77);
    CurrentState.SetU32(kTrail, 0);
    // The run's result is 1 for a cancelled menu too; only the byte variable tells a choice from a
    // cancel.
    EXPECT_EQ(Run(as), 1u);
    EXPECT_EQ(CurrentState.U8(kChoiceByte), c.value);
    EXPECT_EQ(CurrentState.U8(kChoiceVariable), 77) << "the system field of that offset is kept";
    EXPECT_EQ(CurrentState.U32(kTrail), 1u);
    EXPECT_FALSE(IsWindowOpen(&ChoiceMenu));
    EXPECT_EQ(ChoiceMenu.visible_rows, 2);
    EXPECT_STREQ(reinterpret_cast<const char*>(ChoiceMenu.texts[1].bytes), "Second");
    EXPECT_EQ(ChoiceMenu.texts[2].bytes, nullptr) << "the list ends after the last text";
    Settle();
  }
}

// x = 32 + 8 * ((68 - (w - 2)) / 2), the division truncating towards zero.
TEST_F(ScriptMessageTest, ChoiceMenusAreCentredOnSixtyEightColumns) {
  struct Case {
    uint8_t w;
    int x;
  };
  // Width 3 gives (68 - 1) / 2 = 33 and x = 32 + 264 = 296. At width 71 the term is -1 / 2 = 0, so
  // x stays 32 as for 70; rounding down would give 24, which only width 72 reaches with -2 / 2 =
  // -1.
  const Case cases[] = {{2, 304}, {3, 296}, {10, 272}, {70, 32}, {71, 32}, {72, 24}};
  for (const Case& c : cases) {
    for (const char* opcode : {"Choice", "ChoiceList"}) {
      SCOPED_TRACE(testing::Message() << opcode << " w " << int{c.w});
      ASSERT_TRUE(Script(Press(300, "escape")));
      ScriptAssembler as;
      as.Op(opcode, {kChoiceVariable, c.w, 1, 0, tools::Choices{{"A"}}});
      as.End();
      Run(as);
      SelectMenu& menu = std::string(opcode) == "Choice" ? ChoiceMenu : ChoiceListMenu;
      EXPECT_EQ(menu.x, c.x);
      EXPECT_EQ(menu.y, 32);
      Settle();
    }
  }
}

TEST_F(ScriptMessageTest, ChoiceTextsBeginWithAnyByteAndEndAtOneOrZero) {
  // One step down and return pick the second text, so the stored value is 2.
  ASSERT_TRUE(Script(Presses(Press(300, "down"), Press(600, "return"))));
  // Texts "\x01A" and "\x00B": the first byte of each is text; then 0x01 and 0x00 separate.
  std::vector<uint8_t> bytes = {59, kChoiceVariable, 10, 4, 0, 0x01, 'A', 0x01, 0x00, 'B', 0x00};
  const std::vector<uint8_t> tail =
      ScriptAssembler::Encode("Expr", {Expr().Ref32(kTrail).Imm(1).Op(ExprOp::Set)});
  bytes.insert(bytes.end(), tail.begin(), tail.end());
  // The zero ends the script after the store to kTrail. The count operand above is 4 but the list
  // holds two texts, so the closing zero after B must end the list, or the store would be read as
  // more text.
  bytes.push_back(0);
  EXPECT_EQ(Run(bytes), 1u);
  EXPECT_EQ(CurrentState.U32(kTrail), 1u);
  EXPECT_EQ(CurrentState.U8(kChoiceByte), 2);
  // The literal is in two parts because a hex escape takes every hex digit that follows: written
  // as one, it would be the single byte 0x1A.
  EXPECT_STREQ(reinterpret_cast<const char*>(ChoiceMenu.texts[0].bytes),
               "\x01"
               "A");
  // The second text starts with a zero byte, so a string comparison would see it as empty; only
  // that first byte is checked.
  EXPECT_EQ(ChoiceMenu.texts[1].bytes[0], 0);
  EXPECT_EQ(ChoiceMenu.texts[2].bytes, nullptr);
}

// Texts keep 99 bytes (a two-byte character that would pass them is dropped whole); the menu of
// opcode 59 keeps 8 texts and that of 133 31; the list is passed over to its end all the same.
TEST_F(ScriptMessageTest, ChoiceListsAreCutToTheirRoomAndPassedOverWhole) {
  const std::string long_text(120, 'a');
  const std::string exact(99, 'b');
  // The assembler writes this last character as two bytes: 98 + 2 = 100 passes the limit of 99, so
  // 98 bytes are kept rather than half a character.
  const std::string split = std::string(98, 'c') + "\xe3\x81\x82";  // a two-byte character last
  struct Case {
    const char* opcode;
    int texts;
    int kept;
  };
  for (const Case& c : {Case{"Choice", 10, 8}, Case{"ChoiceList", 40, 31}}) {
    SCOPED_TRACE(c.opcode);
    std::vector<std::string> texts = {long_text, exact, split};
    // The filler texts carry their own index, t3, t4 and so on, so the last one kept can be named:
    // t7 for Choice and t30 for ChoiceList.
    while (static_cast<int>(texts.size()) < c.texts)
      texts.push_back("t" + std::to_string(texts.size()));
    ASSERT_TRUE(Script(Press(300, "escape")));
    ScriptAssembler as;
    as.Op(c.opcode, {kChoiceVariable, 10, c.texts, 0, tools::Choices{texts}});
    MarkGoneOn(as);
    as.End();
    CurrentState.SetU32(kTrail, 0);
    EXPECT_EQ(Run(as), 1u);
    EXPECT_EQ(CurrentState.U32(kTrail), 1u) << "the script goes on after the whole list";
    SelectMenu& menu = std::string(c.opcode) == "Choice" ? ChoiceMenu : ChoiceListMenu;
    const auto text = [&](int i) {
      return std::string(reinterpret_cast<const char*>(menu.texts[i].bytes));
    };
    EXPECT_EQ(text(0), long_text.substr(0, 99));
    EXPECT_EQ(text(1), exact);
    EXPECT_EQ(text(2), std::string(98, 'c'));
    EXPECT_EQ(text(c.kept - 1), "t" + std::to_string(c.kept - 1));
    EXPECT_EQ(menu.texts[c.kept].bytes, nullptr);
    Settle();
  }
}

// The scrolling list shows at most 8 rows; a count past the texts given is cut to them.
TEST_F(ScriptMessageTest, ChoiceListScrollsOverItsCountOfTexts) {
  struct Case {
    int count;
    int texts;
    int downs;
    int rows;
    int items;
    uint8_t value;
  };
  // The value is the row reached plus one: 9 steps down in 12 texts give 10, and 20 steps stop at
  // the last row and give 12 without wrapping. In the last case the count of 20 is cut to the 5
  // texts given, and so are the rows.
  const Case cases[] = {
      {3, 3, 2, 3, 3, 3},      {8, 8, 7, 8, 8, 8},  {12, 12, 9, 8, 12, 10},
      {12, 12, 20, 8, 12, 12}, {20, 5, 0, 5, 5, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "count " << c.count << ", " << c.downs << " downs");
    ScriptLines keys;
    for (int i = 0; i < c.downs; ++i) {
      const ScriptLines press = Press(300 + 150 * i, "down");
      keys.insert(keys.end(), press.begin(), press.end());
    }
    // The steps are 150 ms apart and return comes later than the last of them: with 2 downs they
    // fall at 300 and 450 ms and return at 900.
    const ScriptLines confirm = Press(300 + 150 * c.downs + 300, "return");
    keys.insert(keys.end(), confirm.begin(), confirm.end());
    ASSERT_TRUE(Script(keys));
    std::vector<std::string> texts;
    for (int i = 0; i < c.texts; ++i) texts.push_back("Item" + std::to_string(i));
    ScriptAssembler as;
    // The operand after the count is 5 here, yet the case with no steps down gives 1: for this
    // opcode it does not set the starting row.
    as.Op("ChoiceList", {kChoiceVariable, 12, c.count, 5, tools::Choices{texts}});
    as.End();
    EXPECT_EQ(Run(as), 1u);
    EXPECT_EQ(ChoiceListMenu.visible_rows, c.rows);
    EXPECT_EQ(ChoiceListMenu.item_count, c.items);
    EXPECT_EQ(CurrentState.U8(kChoiceByte), c.value);
    EXPECT_FALSE(IsWindowOpen(&ChoiceListMenu));
    Settle();
  }
}

// The last presented frame around a window's top-left corner: the frame pattern's first row
// from the corner on, the scene to its left and above.
void ExpectCornerAt(int x, int y, bool exact_pattern) {
  // A failed assertion leaves only this helper, not the test that called it.
  ASSERT_FALSE(platform::headless::Presents().empty());
  const std::vector<uint8_t>& frame = platform::headless::Presents().back().pixels;
  // A presented frame is 640 bytes per row, one byte per pixel. The checks read one pixel left of
  // and above the corner, so x and y must be at least 1.
  const auto at = [&](int px, int py) { return frame[static_cast<size_t>(py) * 640 + px]; };
  if (exact_pattern) {
    EXPECT_EQ(at(x, y), PatternRowValue(0));
  } else {
    // Without the exact pattern it is enough that the corner differs from the scene's colour 5.
    EXPECT_NE(at(x, y), 5);
  }
  EXPECT_EQ(at(x - 1, y), 5);
  EXPECT_EQ(at(x, y - 1), 5);
}

TEST_F(ScriptMessageTest, TheChoiceMenuIsPresentedAtItsPlace) {
  // Width 40 gives 32 + 8 * ((68 - 38) / 2) = 152, by the same rule as the centring test.
  for (const auto& [w, x] : {std::pair{10, 272}, std::pair{40, 152}}) {
    SCOPED_TRACE(w);
    ASSERT_TRUE(Script(Press(300, "escape")));
    ScriptAssembler as;
    as.Op("Choice", {kChoiceVariable, w, 2, 0, tools::Choices{{"A", "B"}}});
    as.End();
    // Older frames are dropped so that the last one recorded comes from this run.
    platform::headless::ClearRecords();
    Run(as);
    ExpectCornerAt(x - 8, 32, true);  // a window's frame begins 8 pixels left of its x
    Settle();
  }
}

// The box's frame lies 24 pixels left of and 14 above the text origin.
TEST_F(ScriptMessageTest, TheMessageBoxOpensAtThePlaceMessagePosGave) {
  ScriptAssembler as;
  // Place 1, 2 puts the text origin at 32 + 16 = 48 across and 16 + 32 = 48 down, so the frame's
  // corner is expected at 24, 34.
  as.Op("MessagePos", {1, 2});
  as.Op("MessageLine", {tools::Text{"A"}});
  as.End();
  platform::headless::ClearRecords();
  Run(as);
  EXPECT_EQ(MessageWindow.frame_x, 48 - 24);
  EXPECT_EQ(MessageWindow.frame_y, 48 - 14);
  ExpectCornerAt(48 - 24, 48 - 14, false);
}

}  // namespace
}  // namespace zr3
