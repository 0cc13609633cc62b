/*
 * Runs the engine's waits and its message pump on the headless backend, where time is virtual and
 * input comes from a script of timed events. Each test loads a script, makes a call that moves the
 * clock on until its events fall due, and then checks where the clock stood when the call returned
 * or threw. Since a quit throws out of a wait, the quit at 100000 ms in many scripts ends a wait
 * that would otherwise hang the test.
 */
#include "engine/shell.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/control_code.h"
#include "engine/game_mode.h"
#include "engine/input.h"
#include "engine/timers.h"
#include "platform/backend.h"
#include "platform/display.h"
#include "platform/events.h"
#include "platform/headless/headless.h"
#include "platform/input.h"
#include "tests/support/engine_globals.h"
#include "tests/support/headless_backend.h"

namespace zr3 {
namespace {

using platform::EventType;
using platform::Key;
using platform::MouseButton;
using platform::headless::InjectEvent;
using platform::headless::VirtualNow;

// Starts a fresh headless backend with the display open and the given input script.
void StartWithScript(const std::string& script) {
  // Tests call this several times in one body. Stopping first sets the clock back to 0, so the
  // times in each script count from its own start.
  platform::StopBackend();
  ASSERT_TRUE(StartHeadless());
  ASSERT_TRUE(platform::OpenDisplay());
  std::string error;
  ASSERT_TRUE(platform::headless::LoadInputScript(script, &error)) << error;
}

// The code a call throws, or -1 when it returns.
int ThrownCode(const std::function<void()>& call) {
  // Only ControlCode is caught; another exception goes through to the test framework and fails the
  // test.
  try {
    call();
  } catch (const ControlCode& c) {
    return c.code;
  }
  return -1;
}

class ShellTest : public ::testing::Test {
  SavedEngineGlobals saved_engine_globals_;

 protected:
  void TearDown() override { platform::StopBackend(); }
};

// The quit at 40 ms falls well before the timers started here run out, so the upper time limit
// shows that a wait stops soon after the quit instead of running to its end.
TEST_F(ShellTest, QuitInTheMiddleOfAnyWaitThrowsQuitProgram) {
  struct Case {
    const char* name;
    void (*start)(uint16_t);  // null for waits without a timer
    void (*wait)();
  };
  const Case cases[] = {
      {"WaitTimerC", StartTimerC, WaitTimerC},
      {"WaitTimerD", [](uint16_t) { StartTimerD(3); }, WaitTimerD},
      {"WaitFrame", StartFrameWait, WaitFrame},
      {"WaitBSkippable", StartWaitB, [] { WaitBSkippable(); }},
      {"WaitTimerCPresent", StartTimerC, WaitTimerCPresent},
      {"WaitTimerCOrKey", StartTimerC, [] { WaitTimerCOrKey(); }},
      {"FrameTimeLeft", StartFrameWait,
       [] {
         // The loop does not pump messages itself, so the throw has to come out of FrameTimeLeft.
         while (FrameTimeLeft() > 0) {
         }
       }},
      {"WaitMouseClick", nullptr, WaitMouseClick},
      {"WaitConfirmPumping", nullptr, WaitConfirmPumping},
      {"WaitConfirm", nullptr, [] { WaitConfirm(false); }},
  };
  for (const Case& c : cases) {
    StartWithScript("40 quit\n");
    if (c.start != nullptr) c.start(20);  // 320 ms or more
    EXPECT_EQ(ThrownCode(c.wait), kQuitProgram) << c.name;
    EXPECT_GE(VirtualNow(), 40u) << c.name;
    EXPECT_LT(VirtualNow(), 320u) << c.name;
  }
}

TEST_F(ShellTest, PumpStaysInsideWhileTheDisplayIsLost) {
  StartWithScript("20 lose-display\n300 regain-display\n100000 quit\n");
  SetGameMode(3);
  // At 25 ms the loss scripted for 20 ms has happened and the return at 300 ms still lies ahead,
  // so the single pump below has to last some 275 ms.
  platform::headless::AdvanceClock(25);
  ASSERT_TRUE(platform::IsLost(platform::kShownSurface));
  PumpMessages();
  EXPECT_GE(VirtualNow(), 300u);
  EXPECT_FALSE(platform::IsLost(platform::kShownSurface));

  // A click while the display is away is kept, and taken once the display is back.
  StartWithScript(
      "10 lose-display\n50 mouse-down left\n60 mouse-up left\n300 regain-display\n"
      "100000 quit\n");
  SetGameMode(3);
  WaitMouseClick();
  EXPECT_GE(VirtualNow(), 300u);
  EXPECT_EQ(MouseButtons[0], 0u);

  // A quit still ends a pump that waits for the display.
  StartWithScript("10 lose-display\n100 quit\n");
  // The display is lost from 10 ms on and the script never brings it back, which leaves the quit
  // at 100 ms as the way out.
  platform::headless::AdvanceClock(15);
  EXPECT_EQ(ThrownCode(PumpMessages), kQuitProgram);
}

// Once the shut-down has begun a quit no longer throws: the waits of the release steps run out.
TEST_F(ShellTest, AfterTheShutDownHasBegunQuitsAreDropped) {
  StartWithScript("40 quit\n50 quit\n");
  ShutDownBegun = true;
  // 20 units of 16 ms are 320 ms, so both quits fall inside the wait and neither may cut it short.
  StartTimerC(20);
  EXPECT_EQ(ThrownCode(WaitTimerC), -1);
  EXPECT_GE(VirtualNow(), 320u);
  // Quits are dropped for as long as this flag is set.
  ShutDownBegun = false;
}

TEST_F(ShellTest, WaitMouseClickWaitsForAFreshClick) {
  StartWithScript("50 mouse-down left\n60 mouse-up left\n100000 quit\n");
  // Were this old latch to count, the wait would return before 50 ms.
  MouseButtons[0] = 1;  // an earlier click does not count
  WaitMouseClick();
  EXPECT_GE(VirtualNow(), 50u);
  // Returning before 60 ms shows that the press ends the wait, not the release.
  EXPECT_LT(VirtualNow(), 60u);
  EXPECT_EQ(MouseButtons[0], 0u);
  // The wait takes the click by clearing word 0; word 1 follows the left button, which is still
  // down.
  EXPECT_EQ(MouseButtons[1], 1u);
}

TEST_F(ShellTest, EventsSetTheMouseButtonWords) {
  StartWithScript("100000 quit\n");
  struct Step {
    EventType type;
    MouseButton button;
    uint32_t latch, left, right;
  };
  // The steps build on each other: word 0, set by the first press, stays 1 through the releases
  // because no wait takes it, while words 1 and 2 follow the two buttons.
  const Step steps[] = {
      {EventType::MouseDown, MouseButton::Left, 1, 1, 0},
      {EventType::MouseUp, MouseButton::Left, 1, 0, 0},
      {EventType::MouseDown, MouseButton::Right, 1, 0, 1},
      {EventType::MouseUp, MouseButton::Right, 1, 0, 0},
  };
  for (const Step& s : steps) {
    InjectEvent({.type = s.type, .button = s.button});
    PumpMessages();
    EXPECT_EQ(MouseButtons[0], s.latch);
    EXPECT_EQ(MouseButtons[1], s.left);
    EXPECT_EQ(MouseButtons[2], s.right);
  }
}

TEST_F(ShellTest, NumLockReleasesHeldArrowKeys) {
  StartWithScript("100000 quit\n");
  InjectEvent({.type = EventType::KeyDown, .key = Key::Up});
  InjectEvent({.type = EventType::KeyDown, .key = Key::Numpad4});
  // Space is the control: releasing every key would pass the two checks above it and fail this
  // one.
  InjectEvent({.type = EventType::KeyDown, .key = Key::Space});
  InjectEvent({.type = EventType::KeyDown, .key = Key::NumLock});
  PumpMessages();
  EXPECT_FALSE(platform::KeyIsDown(Key::Up));
  EXPECT_FALSE(platform::KeyIsDown(Key::Numpad4));
  EXPECT_TRUE(platform::KeyIsDown(Key::Space));
}

TEST_F(ShellTest, WaitConfirmPumpingShowsFramesUntilConfirmOrCancel) {
  StartWithScript("30 key-down up\n100 key-down escape\n100000 quit\n");
  // Drops earlier records, so that only the frames of the wait are counted.
  platform::headless::ClearRecords();
  WaitConfirmPumping();
  // The up key at 30 ms does not end the wait; escape at 100 ms does.
  EXPECT_GE(VirtualNow(), 100u);
  EXPECT_LT(VirtualNow(), 120u);
  EXPECT_EQ(InputEdge & kInputCancel, kInputCancel);
  // 100 ms hold six full periods of 16 ms.
  EXPECT_GE(platform::headless::Presents().size(), 6u);  // a frame every 16 ms
}

}  // namespace
}  // namespace zr3
