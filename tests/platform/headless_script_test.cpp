// Headless input scripts: parsing, errors that name the line, and when each event takes effect.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/events.h"
#include "platform/headless/headless.h"
#include "platform/input.h"
#include "tests/support/headless_backend.h"
#include "tests/support/temp_dir.h"

namespace {

using platform::Event;
using platform::EventType;
using platform::Key;

// Feeds small text scripts to the headless input backend and checks which ones are refused and,
// for the rest, when each line changes input state and when it arrives as an event. Most tests
// start the backend first, since script times count from the clock's start, then load a script.
// They go on either to move the virtual clock and read keys or joystick directly, or to drain the
// events with PollUntilQuit, which stamps each one with the time elapsed. The last test hands the
// script over as a file in the backend options instead.
struct Received {
  uint32_t at;  // virtual ms since the clock start
  Event event;
};

// Polls until the quit event (bounded, so a missing quit fails instead of hanging).
std::vector<Received> PollUntilQuit(uint32_t start_ms) {
  // Nothing in this loop moves the clock, so the times the tests expect depend on PollEvent
  // letting virtual time pass while no event is due.
  std::vector<Received> received;
  Event event;
  for (int polls = 0; polls < 10000; ++polls) {
    if (!platform::PollEvent(&event)) continue;
    // Unsigned subtraction keeps the elapsed time right across the wrap: from a start of
    // 0xFFFFFFF8, a clock reading of 7 gives 15.
    received.push_back({platform::headless::VirtualNow() - start_ms, event});
    // The quit is stored before the loop ends, so the sizes the tests check include it.
    if (event.type == EventType::Quit) break;
  }
  return received;
}

TEST(InputScript, MalformedLinesAreRefusedNamingTheLine) {
  struct Case {
    std::string script;
    const char* error;
  };
  const Case cases[] = {
      {"x key-down up", "line 1: expected a time"},
      {"-5 quit", "line 1: expected a time"},
      {"# first\n\n10 quit\n5 quit", "line 4: time 5 is earlier"},
      {"5", "line 1: missing verb"},
      {"5 jump", "line 1: unknown verb \"jump\""},
      {"5 key-down", "line 1: key-down takes 1 argument"},
      {"5 key-tap up down", "line 1: key-tap takes 1 argument"},
      {"1 quit\n5 key-up UP", "line 2: unknown key \"UP\""},
      {std::string("5 key-down up\0x", 15), "line 1: unknown key"},  // not "up"
      {"5 move 3", "line 1: move takes 2 argument"},
      {"5 move 3 y", "line 1: move needs two integer"},
      {"5 mouse-down middle", "line 1: mouse button must be left or right"},
      {"5 joy-axes 0 65536", "line 1: joy-axes needs two integers"},
      {"5 joy-button 0 down", "line 1: joystick button must be 1 to 4"},
      {"5 joy-button 1 pressed", "line 1: joystick button state must be down or up"},
      {"5 quit now", "line 1: quit takes 0 argument"},
      {"99999999999 quit", "line 1: expected a time"},
  };
  for (const Case& c : cases) {
    // Fresh for each case, so a message left by an earlier script can't satisfy the check.
    std::string error;
    EXPECT_FALSE(platform::headless::LoadInputScript(c.script, &error)) << c.script;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.script << " gave: " << error;
  }
}

TEST(InputScript, EventsTakeEffectWhenTheClockReachesTheirTime) {
  // Eight below the wrap: the lines at 5 and 7 fall before it, those at 9, 12 and 15 after it,
  // where the raw clock reads 1, 4 and 7.
  const uint32_t start = 0xFFFFFFF8u;  // the events cross the 2^32 wrap
  ASSERT_TRUE(StartHeadlessAt(start));
  platform::SleepMs(3);  // times count from the clock start, not from the load
  ASSERT_TRUE(
      platform::headless::LoadInputScript("# a comment, then a blank line\n"
                                          "\n"
                                          "5 key-down up\n"
                                          "7 move 700 -3  # clamped to the screen\n"
                                          "9\tmouse-down right\r\n"
                                          "12 key-up up\n"
                                          "12 lose-display\n"
                                          "15 regain-display\n",
                                          nullptr));

  platform::headless::AdvanceClock(1);  // to 4
  EXPECT_FALSE(platform::KeyIsDown(Key::Up));
  platform::headless::AdvanceClock(1);  // to 5: state changes before the event is taken
  EXPECT_TRUE(platform::KeyIsDown(Key::Up));

  // Reading the key state took nothing from the queue, so the key-down at 5 is still the first
  // event here.
  const std::vector<Received> got = PollUntilQuit(start);
  // Eight script lines give five events, because the two comment or blank lines and lose-display
  // produce none; the quit makes six.
  ASSERT_EQ(got.size(), 6u);
  EXPECT_EQ(got[0].event.type, EventType::KeyDown);
  EXPECT_EQ(got[0].event.key, Key::Up);
  EXPECT_EQ(got[0].at, 5u);
  EXPECT_EQ(got[1].event.type, EventType::MouseMove);
  EXPECT_EQ(got[1].at, 7u);
  // The move to 700, -3 is held to the last column and the first row.
  EXPECT_EQ(got[1].event.x, 639);
  EXPECT_EQ(got[1].event.y, 0);
  EXPECT_EQ(got[2].event.type, EventType::MouseDown);
  EXPECT_EQ(got[2].event.button, platform::MouseButton::Right);
  EXPECT_EQ(got[2].event.x, 639);  // a button event carries the pointer position
  EXPECT_EQ(got[2].at, 9u);
  EXPECT_EQ(got[3].event.type, EventType::KeyUp);
  EXPECT_EQ(got[3].at, 12u);
  EXPECT_EQ(got[4].event.type, EventType::Paint);
  EXPECT_EQ(got[4].at, 15u);
  EXPECT_EQ(got[5].event.type, EventType::Quit);  // posted after the last line
  EXPECT_EQ(got[5].at, 15u);
  EXPECT_FALSE(platform::KeyIsDown(Key::Up));
  EXPECT_EQ(platform::PointerPosition().x, 639);
}

TEST(InputScript, KeyTapReleasesOneMillisecondLaterBeforeLaterLines) {
  ASSERT_TRUE(StartHeadless());
  ASSERT_TRUE(
      platform::headless::LoadInputScript("3 key-tap space\n3 key-down 1\n4 key-up 1", nullptr));
  const std::vector<Received> got = PollUntilQuit(0);
  ASSERT_EQ(got.size(), 5u);
  EXPECT_EQ(got[4].event.type, EventType::Quit);
  // A tap at 3 queues its release for 4. The key-down also at 3 therefore comes before that
  // release, while the release comes before the script's own line at 4.
  const std::vector<std::pair<EventType, Key>> expected = {
      {EventType::KeyDown, Key::Space},
      {EventType::KeyDown, Key::Digit1},
      {EventType::KeyUp, Key::Space},
      {EventType::KeyUp, Key::Digit1},
  };
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(got[i].event.type, expected[i].first) << i;
    EXPECT_EQ(got[i].event.key, expected[i].second) << i;
  }
  EXPECT_EQ(got[2].at, 4u);
}

// Its events come a millisecond apart, but the key reads as held until the game has read it
// once: a program that polls every few milliseconds still sees the tap, and only once.
TEST(InputScript, ATappedKeyReadsAsHeldUntilItsFirstRead) {
  ASSERT_TRUE(StartHeadless());
  ASSERT_TRUE(platform::headless::LoadInputScript("3 key-tap space\n3 key-tap return\n"
                                                  "50 key-down up\n51 key-up up\n",
                                                  nullptr));
  platform::SleepMs(20);  // both taps' key-up events have passed
  EXPECT_TRUE(platform::KeyIsDown(Key::Space)) << "not read yet";
  EXPECT_FALSE(platform::KeyIsDown(Key::Space)) << "released by its first read";
  EXPECT_TRUE(platform::KeyIsDown(Key::Return));
  EXPECT_FALSE(platform::KeyIsDown(Key::Return));
  // This one sleep passes both 50 and 51, so the press and release of the up key go by without a
  // read between them. Unlike a tap, that leaves nothing held.
  platform::SleepMs(40);
  EXPECT_FALSE(platform::KeyIsDown(Key::Up)) << "a plain key-up releases at once";
}

TEST(InputScript, AnEmptyScriptStillEndsWithQuit) {
  ASSERT_TRUE(StartHeadlessAt(50));
  ASSERT_TRUE(platform::headless::LoadInputScript("# nothing\n", nullptr));
  const std::vector<Received> got = PollUntilQuit(50);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].event.type, EventType::Quit);
}

TEST(InputScript, AJoystickAppearsOnlyWhenTheScriptUsesOne) {
  ASSERT_TRUE(StartHeadless());
  ASSERT_TRUE(platform::headless::LoadInputScript("2 key-down up", nullptr));
  EXPECT_EQ(platform::JoystickCount(), 0);
  platform::JoystickState state;
  EXPECT_FALSE(platform::ReadJoystick(0, &state));

  // A second load on the running backend brings the joystick in at once, before the clock reaches
  // its first line at 2.
  ASSERT_TRUE(platform::headless::LoadInputScript(
      "2 joy-axes 0 65535\n3 joy-button 2 down\n4 joy-button 3 down\n5 joy-button 2 up", nullptr));
  ASSERT_EQ(platform::JoystickCount(), 1);
  platform::JoystickCaps caps;
  ASSERT_TRUE(platform::JoystickCapabilities(0, &caps));
  EXPECT_EQ(caps.x_max - caps.x_min, 65535);
  EXPECT_EQ(caps.y_max - caps.y_min, 65535);
  EXPECT_FALSE(platform::ReadJoystick(1, &state));
  ASSERT_TRUE(platform::ReadJoystick(0, &state));
  // Half of the 65535 range, rounded down.
  EXPECT_EQ(state.x, 32767);  // centred until the script moves it
  EXPECT_EQ(state.y, 32767);

  // The clock reaches 4, so the axes line at 2 and the presses at 3 and 4 have all taken effect.
  platform::headless::AdvanceClock(4);
  ASSERT_TRUE(platform::ReadJoystick(0, &state));
  EXPECT_EQ(state.x, 0);
  EXPECT_EQ(state.y, 65535);
  // Button n sets bit n - 1: button 2 gives 0b010 and button 3 gives 0b100.
  EXPECT_EQ(state.buttons, 0b110u);
  // At 5 button 2 is released, which clears its bit alone and leaves button 3 held.
  platform::headless::AdvanceClock(1);
  ASSERT_TRUE(platform::ReadJoystick(0, &state));
  EXPECT_EQ(state.buttons, 0b100u);
}

class InputScriptFile : public TempDirTest {};

TEST_F(InputScriptFile, StartingTheBackendLoadsTheScriptOrReportsWhyNot) {
  platform::BackendOptions options;
  options.headless = true;
  std::string error;

  options.input_script = At("missing.txt");
  EXPECT_FALSE(platform::StartBackend(options, &error));
  EXPECT_NE(error.find("missing.txt"), std::string::npos) << error;

  WriteText("bad.txt", "1 key-down up\n2 key-down nokey\n");
  options.input_script = At("bad.txt");
  // One bad line refuses the whole start, although the line before it is valid, and the message
  // carries both the file and the line.
  EXPECT_FALSE(platform::StartBackend(options, &error));
  EXPECT_NE(error.find("bad.txt"), std::string::npos) << error;
  EXPECT_NE(error.find("line 2"), std::string::npos) << error;

  WriteText("good.txt", "1 key-down escape\n");
  options.input_script = At("good.txt");
  // The two refused starts must leave the backend able to start in the same process.
  ASSERT_TRUE(platform::StartBackend(options, &error)) << error;
  const std::vector<Received> got = PollUntilQuit(0);
  // The escape key-down and the quit that follows the last line.
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].event.key, Key::Escape);
}

}  // namespace
