// The diagnostic box shows once per run: each test here starts and ends with a run's first box
// still to come.
#include "engine/ui/debug_mess.h"

#include <gtest/gtest.h>

#include <thread>

#include "engine/control_code.h"
#include "engine/game_mode.h"
#include "engine/log.h"
#include "engine/ui/text_renderer.h"
#include "tests/support/engine_globals.h"
#include "tests/support/log_traces.h"
#include "tests/support/saved_globals.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_fixture.h"

namespace zr3 {
namespace {

using platform::headless::Presents;

class DebugMessTest : public UiTest {
  SavedEngineGlobals saved_engine_globals_;

 protected:
  void SetUp() override {
    detail::ForgetDebugMess();
    UiTest::SetUp();
    SetGameMode(1);
    // An arbitrary layer for the tests to find again once the box has closed.
    ResetControlLayer(0x10);
    // A flat 90 differs from the black of the message band, so pixels left alone can be told from
    // those drawn over.
    FillSurface(1, [](int, int) { return 90; });
  }
  void TearDown() override {
    UiTest::TearDown();
    detail::ForgetDebugMess();
  }
  // The message in the black top band, the rest of the screen as it was, and once the box runs,
  // its frame at (40, 240).
  static void ExpectMessageOver(const Page& page, bool with_box = true) {
    EXPECT_EQ(PageAt(page, 1, 0), GradientColour(245, 0)) << "the message's first glyph";
    EXPECT_EQ(PageAt(page, 0, 0), 0);
    // Rows 15 and 16 lie on either side of the band's lower edge, which makes the band 16 rows
    // high.
    EXPECT_EQ(PageAt(page, 639, 15), 0);
    EXPECT_EQ(PageAt(page, 639, 16), 90);
    EXPECT_EQ(PageAt(page, 40, 240), with_box ? PatternRowValue(0) : 90);
  }
};

TEST_F(DebugMessTest, TheBoxShowsTheMessageOnBothPagesUntilGoOnIsChosen) {
  // Down moves the cursor to the second row, which goes on. Return without it would take the first
  // row and end the program, as the cancel test below relies on.
  ASSERT_TRUE(Script(Presses(Press(300, "down"), Press(500, "return"))));
  DebugMess("AB");
  EXPECT_EQ(GetControlLayer(), 0x10u);
  ASSERT_FALSE(Presents().empty());
  // The first frame is shown before the box is drawn, so it holds the message alone.
  ExpectMessageOver(Presents()[0].pixels, false);
  ExpectMessageOver(SurfacePage(0));
  ExpectMessageOver(SurfacePage(1));
  EXPECT_EQ(DebugMessWindow.cursor_row, 1);
  EXPECT_EQ(DebugMessWindow.x, 48);
  EXPECT_EQ(DebugMessWindow.visible_rows, 2);

  // Only the first diagnostic of a run shows a box.
  platform::headless::ClearRecords();
  DebugMess("CD");
  EXPECT_TRUE(Presents().empty());
}

TEST_F(DebugMessTest, OnlyTheFirstBoxOfARunIsTraced) {
  const TempDir dir;
  const SavedGlobal<uint8_t> saved_log_enabled(LogEnabled);
  LogEnabled = 1;
  platform::SetUserDirectory(dir.path());
  OpenDebugLog();
  ASSERT_TRUE(Script(Presses(Press(300, "down"), Press(500, "return"))));
  DebugMess("AB");
  DebugMess("CD");
  CloseDebugLog();
  // Both calls run with the log open, yet only the one that showed the box leaves a trace.
  EXPECT_EQ(LogTraces(dir.path() + "ZR3TXT.LOG", {"DebugMess"}),
            (std::vector<std::string>{"DebugMess : \n"}));
}

TEST_F(DebugMessTest, CancelKeepsTheBoxAndQuitEndsTheProgramAtTheNextPump) {
  // Escape must leave the box open; return then takes the row on which the cursor starts, the one
  // that quits.
  ASSERT_TRUE(Script(Presses(Press(300, "escape"), Press(500, "return"))));
  // Stays -1 when nothing is thrown, which fails the check below.
  int code = -1;
  try {
    DebugMess("AB");
  } catch (const ControlCode& c) {
    code = c.code;
  }
  EXPECT_EQ(code, kQuitProgram);
  EXPECT_GT(platform::headless::VirtualNow(), 500u) << "the cancel did not end the box";
}

TEST_F(DebugMessTest, ABoxRaisedOnAnotherThreadIsShownByTheMainThreadsPump) {
  std::thread other([] { DebugMess("XY"); });
  // Returning from join shows that the call on the other thread does not wait for an answer; the
  // message is kept until the main thread pumps.
  other.join();
  EXPECT_TRUE(Presents().empty()) << "nothing is drawn from the other thread";
  EXPECT_EQ(GetControlLayer(), 0x10u);

  // The answers are scripted only now, because the box runs inside the pump that follows.
  ASSERT_TRUE(Script(Presses(Press(300, "down"), Press(500, "return"))));
  PumpMessages();
  ASSERT_FALSE(Presents().empty());
  ExpectMessageOver(SurfacePage(0));

  platform::headless::ClearRecords();
  // Neither another pump nor a new message may show anything: the waiting box has been used up,
  // and with it the run's only one.
  PumpMessages();
  DebugMess("again");
  EXPECT_TRUE(Presents().empty()) << "the box was this run's one";
}

}  // namespace
}  // namespace zr3
