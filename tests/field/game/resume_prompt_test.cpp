/*
 * Answers the resume question with scripted key presses and checks the result, the window's
 * position and that no window stays open.
 */
#include "field/game/resume_prompt.h"

#include <gtest/gtest.h>

#include "engine/ui/window_list.h"
#include "field/menus/choice_windows.h"
#include "tests/support/ui_fixture.h"

namespace zr3 {
namespace {

class ResumePromptTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    ASSERT_TRUE(InitTestFonts());
    SetupYesNoWindow();
  }
  void TearDown() override {
    CloseAllWindows();
    UiTest::TearDown();
  }
};

TEST_F(ResumePromptTest, TheResumePromptAsksYesFirstWithoutCancelAndClosesEveryWindow) {
  // Escape comes first and must not answer; the return 200 later takes the choice already
  // selected, yes.
  ASSERT_TRUE(Script(Presses(Press(200, "escape"), Press(400, "return"))));
  EXPECT_TRUE(AskResume());
  EXPECT_EQ(YesNoWindow.x, 456);
  EXPECT_EQ(YesNoWindow.y, 280);
  for (WindowObject* window : OpenWindowList) EXPECT_EQ(window, nullptr);
  platform::headless::AdvanceClock(100);

  // One step down selects no.
  ASSERT_TRUE(Script(Presses(Press(200, "down"), Press(400, "return"))));
  EXPECT_FALSE(AskResume());
}

}  // namespace
}  // namespace zr3
