/*
 * Checks how keys, mouse and joystick become one word of input bits, and how that word is filtered
 * for repeats. Events are injected into a headless backend, or scripted on its virtual clock, and
 * ReadInput then combines the devices according to the mode it is given. Several results depend on
 * earlier reads, such as the latched mouse walk and PointerInUse, so the reads between events are
 * part of the tests even where their result is ignored.
 */
#include "engine/input.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/mouse.h"
#include "engine/settings.h"
#include "engine/shell.h"
#include "engine/ui/select_menu.h"
#include "platform/backend.h"
#include "platform/display.h"
#include "platform/events.h"
#include "platform/headless/headless.h"
#include "platform/input.h"
#include "state/game_state.h"
#include "tests/support/engine_globals.h"
#include "tests/support/headless_backend.h"
#include "tests/support/saved_globals.h"
#include "tests/support/temp_dir.h"

namespace zr3 {
namespace {

using platform::EventType;
using platform::Key;
using platform::MouseButton;
using platform::headless::InjectEvent;

class InputTest : public ::testing::Test {
  // Members are destroyed in reverse order after TearDown, so the directories are put back last,
  // after the game state and the engine's globals.
  SavedDirectories saved_directories_;
  SavedEngineGlobals saved_engine_globals_;
  SavedGlobal<GameState> saved_state_{CurrentState};

 protected:
  void SetUp() override {
    CurrentState.SetI32(GameState::kCameraFineX, 0);  // the leader anchors count from (0, 0)
    CurrentState.SetI32(GameState::kCameraFineY, 0);
    ASSERT_TRUE(StartHeadless());
  }
  void TearDown() override { platform::StopBackend(); }

  // Unlike Button, this does not pump messages; the tests query the keys directly after it.
  static void Press(Key k) { InjectEvent({.type = EventType::KeyDown, .key = k}); }
  static void Release(Key k) { InjectEvent({.type = EventType::KeyUp, .key = k}); }
  static void MoveTo(int x, int y) { InjectEvent({.type = EventType::MouseMove, .x = x, .y = y}); }
  // Delivers the queued events, so the mouse-button words follow them.
  static void Button(MouseButton b, bool down) {
    InjectEvent({.type = down ? EventType::MouseDown : EventType::MouseUp, .button = b});
    PumpMessages();
  }
};

TEST_F(InputTest, KeyTableBitsAreOredAndHidePointer) {
  struct Case {
    std::vector<Key> held;
    uint16_t bits;
  };
  // Bits of different keys are ORed: 0x0A is right (8) with down (2), 0x09 right with up (1). Two
  // keys for the same direction therefore give its bit once.
  const Case cases[] = {
      {{Key::Up}, kInputUp},
      {{Key::Numpad8}, kInputUp},
      {{Key::Down}, kInputDown},
      {{Key::Numpad2}, kInputDown},  // the table's first entry, scanned last
      {{Key::Down, Key::Numpad2}, kInputDown},
      {{Key::Left}, kInputLeft},
      {{Key::Numpad4}, kInputLeft},
      {{Key::Right}, kInputRight},
      {{Key::Numpad6}, kInputRight},
      {{Key::Right, Key::Down}, 0x0A},
      {{Key::Numpad6, Key::Numpad8}, 0x09},
      {{Key::Space}, kInputConfirm},
      {{Key::Return}, kInputConfirm},
      {{Key::NumpadEnter}, kInputConfirm},
      {{Key::Escape}, kInputCancel},
      {{Key::Numpad0}, kInputCancel},
      {{Key::LeftShift}, kInputCancel},
      {{Key::RightShift}, kInputCancel},
      {{Key::Space, Key::Escape, Key::Left}, 0x64},
      {{Key::F1}, 0},
      {{}, 0},
  };
  for (const Case& c : cases) {
    // Set again for each case, so that a cleared flag can only come from this read.
    PointerInUse = 1;
    for (Key k : c.held) Press(k);
    EXPECT_EQ(ReadInput(kInputModeConfirm, nullptr, nullptr), c.bits) << c.held.size() << " keys";
    // Only a key of the table counts as the keyboard being used.
    EXPECT_EQ(PointerInUse, c.bits != 0 ? 0 : 1);
    // Keys left down would add their bits to the next case.
    for (Key k : c.held) Release(k);
  }
}

// The expected frames fit a counter that is 0 on the first held frame and grows by one a frame.
// The input passes at 0, then at even counts from a threshold on: 10 for directions, 30 for
// confirm. Both bits are held together here, so each needs a counter of its own.
TEST_F(InputTest, RepeatFilterPassesFirstFrameThenEverySecondAfterThreshold) {
  std::vector<int> direction_frames, confirm_frames;
  // The test's own counters, all 0, so nothing carries over from the shared ones that the
  // one-argument call uses.
  uint32_t counters[6] = {};
  for (int frame = 0; frame < 40; ++frame) {
    const uint16_t out = FilterInputRepeat(kInputRight | kInputConfirm, counters);
    if (out & kInputRight) direction_frames.push_back(frame);
    if (out & kInputConfirm) confirm_frames.push_back(frame);
    EXPECT_EQ(out & ~(kInputRight | kInputConfirm), 0);
  }
  EXPECT_EQ(direction_frames,
            (std::vector<int>{0, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30, 32, 34, 36, 38}));
  EXPECT_EQ(confirm_frames, (std::vector<int>{0, 30, 32, 34, 36, 38}));

  // Released, the next press passes at once.
  EXPECT_EQ(FilterInputRepeat(0, counters), 0);
  EXPECT_EQ(FilterInputRepeat(kInputRight, counters), kInputRight);
}

TEST_F(InputTest, AfterResetAHeldInputWaitsForItsThreshold) {
  // The reset starts the counters at 1 rather than 0, so a key still held from the previous screen
  // does not count as a new press.
  ResetInputRepeat();
  int first = -1;
  for (int frame = 0; frame < 20 && first < 0; ++frame) {
    if (FilterInputRepeat(kInputUp) & kInputUp) first = frame;
  }
  EXPECT_EQ(first, 9);  // counter 1 reaches 10 on the tenth frame
  // The reset also has to clear all three mouse-button words.
  MouseButtons[0] = MouseButtons[1] = MouseButtons[2] = 1;
  ResetInputRepeat();
  EXPECT_EQ(MouseButtons[0] + MouseButtons[1] + MouseButtons[2], 0u);
}

// The centre is (320, 192), and offsets of up to 15 on both axes give no direction. Beyond that a
// direction is purely horizontal when 10 * |dx| > 22 * |dy|, purely vertical when 10 * |dy| > 22 *
// |dx|, and otherwise diagonal, ties included.
TEST_F(InputTest, DirectionFromCentreBySector) {
  struct Case {
    int dx, dy;
    uint16_t bits;
  };
  const Case cases[] = {
      {0, 0, 0},
      {15, -15, 0},
      {-15, 15, 0},
      {16, 0, kInputRight},
      {-16, 0, kInputLeft},
      {0, 16, kInputDown},
      {0, -16, kInputUp},
      {100, 45, kInputRight},               // 10 * 100 > 22 * 45
      {100, 46, kInputRight | kInputDown},  // diagonal
      {45, 20, kInputRight},                // 10 * 45 > 22 * 20
      {44, 20, kInputRight | kInputDown},   // 10 * 44 == 22 * 20: diagonal
      {-44, -20, kInputLeft | kInputUp},
      {-45, -20, kInputLeft},
      {20, 44, kInputRight | kInputDown},  // 22 * 20 == 10 * 44: still diagonal
      {20, 45, kInputDown},                // 22 * 20 < 10 * 45
      {-20, -44, kInputLeft | kInputUp},
      {-20, -45, kInputUp},
      {-100, -100, kInputLeft | kInputUp},
      {100, -100, kInputRight | kInputUp},
      {-100, 100, kInputLeft | kInputDown},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MouseDirectionFromCentre({320 + c.dx, 192 + c.dy}), c.bits) << c.dx << ", " << c.dy;
  }
}

TEST_F(InputTest, DirectionFromActorSetsNearAndFar) {
  // Actor at fine (300, 200), camera at (100, 50): on screen at (200, 150), its anchor at
  // (248, 166).
  CurrentState.SetI32(GameState::kCameraFineX, 100);
  CurrentState.SetI32(GameState::kCameraFineY, 50);
  uint8_t actor[96] = {};
  // The position is stored low byte first: 300 is 0x012C, so 0x2C and then 0x01. The y value 200
  // fits in one byte, and the zeroed array supplies the rest.
  actor[0x3C] = 300 & 0xFF;
  actor[0x3D] = 300 >> 8;
  actor[0x40] = 200;
  struct Case {
    int dx, dy;
    uint16_t bits;
    uint8_t near_flag, far_flag;
  };
  // Near depends on the straight distance, with the limit between 55.2 and 56.6 pixels. Far
  // depends on each axis alone: more than 220 across or more than 170 down. Between the two, both
  // flags are 0.
  const Case cases[] = {
      {30, 30, kInputRight | kInputDown, 1, 0},  // 42 pixels away
      {45, 20, kInputRight, 1, 0},               // 10 * 45 > 22 * 20
      {44, 20, kInputRight | kInputDown, 1, 0},  // the tie on the x side is diagonal
      {-44, 20, kInputLeft | kInputDown, 1, 0},
      {20, -44, kInputRight | kInputUp, 1, 0},  // and on the y side
      {20, -45, kInputUp, 1, 0},
      {39, 39, kInputRight | kInputDown, 1, 0},  // 55.2
      {40, 40, kInputRight | kInputDown, 0, 0},  // 56.6
      {-60, 0, kInputLeft, 0, 0},
      {0, -60, kInputUp, 0, 0},
      {221, 0, kInputRight, 0, 1},
      {-220, 0, kInputLeft, 0, 0},
      {0, 171, kInputDown, 0, 1},
      {0, -170, kInputUp, 0, 0},
  };
  for (const Case& c : cases) {
    // 7 is neither flag value, so a flag that was not written shows up.
    MouseNear = MouseFar = 7;
    EXPECT_EQ(MouseDirectionFromActor(actor, {248 + c.dx, 166 + c.dy}), c.bits)
        << c.dx << ", " << c.dy;
    EXPECT_EQ(MouseNear, c.near_flag) << c.dx << ", " << c.dy;
    EXPECT_EQ(MouseFar, c.far_flag) << c.dx << ", " << c.dy;
  }
  // On the actor: no direction, flags untouched.
  MouseNear = MouseFar = 7;
  EXPECT_EQ(MouseDirectionFromActor(actor, {248 + 15, 166 - 15}), 0);
  EXPECT_EQ(MouseNear, 7);
}

TEST_F(InputTest, MouseBitsByMode) {
  uint8_t actor[96] = {};  // at (0, 0) with the camera at (0, 0): anchor (48, 16)
  // The pointer is at (58, 6), 10 pixels from the anchor on each axis and so within the 15 that
  // count as on the leader.
  MoveTo(48 + 10, 16 - 10);
  // Nothing held: no mouse bits in any mode.
  EXPECT_EQ(ReadInput(kInputModeField, actor, nullptr), 0);
  EXPECT_EQ(ReadInput(kInputModeConfirm, nullptr, nullptr), 0);

  Button(MouseButton::Left, true);
  EXPECT_EQ(ReadInput(kInputModeField, actor, nullptr), kInputConfirm);  // on the leader
  EXPECT_EQ(ReadInput(kInputModeConfirm, nullptr, nullptr), kInputConfirm);
  // From the centre the same pointer is at (-262, -186). 10 * 262 = 2620 is less than 22 * 186 =
  // 4092, so the direction is diagonal.
  EXPECT_EQ(ReadInput(kInputModeCentre, nullptr, nullptr), kInputLeft | kInputUp);
  // A mode number that has no rule of its own takes nothing from the left button.
  EXPECT_EQ(ReadInput(7, nullptr, nullptr), 0);
  MoveTo(400, 16);
  EXPECT_EQ(ReadInput(kInputModeField, actor, nullptr), kInputRight);

  // The right button adds cancel in every mode.
  Button(MouseButton::Right, true);
  Button(MouseButton::Left, false);
  Button(MouseButton::Left, false);
  for (uint32_t mode :
       {kInputModeField, kInputModeMenu, kInputModeCentre, kInputModeConfirm, uint32_t{7}}) {
    // Only cancel is compared, as other bits may be set too. The menu is null even in menu mode,
    // which must be accepted while the left button is up.
    EXPECT_EQ(ReadInput(mode, actor, nullptr) & kInputCancel, kInputCancel) << mode;
  }
}

TEST_F(InputTest, MenuHitTestMapsToBits) {
  // Answers every hit test with a chosen shape, so the mapping is tested without a real menu or
  // pointer position.
  struct FixedMenu : SelectMenu {
    int shape = 0;
    int HitTest(int, int) override { return shape; }
  } menu;
  // Each direction has two shapes, 22 apart: 10 and 32 for up, and so on to 13 and 35 for right.
  // Shape 8 confirms; shapes with no meaning, and -1, give no bits.
  const std::pair<int, uint16_t> cases[] = {
      {8, kInputConfirm}, {10, kInputUp},   {32, kInputUp},   {11, kInputDown},
      {33, kInputDown},   {12, kInputLeft}, {34, kInputLeft}, {13, kInputRight},
      {35, kInputRight},  {9, 0},           {14, 0},          {-1, 0},
  };
  Button(MouseButton::Left, true);
  for (auto [shape, bits] : cases) {
    menu.shape = shape;
    EXPECT_EQ(ReadInput(kInputModeMenu, nullptr, &menu), bits) << "shape " << shape;
  }
  Button(MouseButton::Left, false);
  menu.shape = 8;
  EXPECT_EQ(ReadInput(kInputModeMenu, nullptr, &menu), 0);  // only while the left button is held
}

TEST_F(InputTest, BothButtonsKeepTheWalkUntilOneButtonOrAKey) {
  uint8_t actor[96] = {};
  MoveTo(400, 16);  // right of the leader's anchor (48, 16)
  Button(MouseButton::Left, true);
  Button(MouseButton::Right, true);
  // The result is not needed, but this read has to see both buttons down together; that is what
  // starts the walk.
  ReadInput(kInputModeField, actor, nullptr);
  Button(MouseButton::Left, false);
  // With only the right button left, the direction continues and the button adds its cancel.
  EXPECT_EQ(ReadInput(kInputModeField, actor, nullptr), kInputRight | kInputCancel);
  Button(MouseButton::Right, false);
  // Both released: the party still walks toward the pointer.
  EXPECT_EQ(ReadInput(kInputModeField, actor, nullptr), kInputRight);
  EXPECT_EQ(MouseWalkLatch, 1);

  // The left button alone ends the walk (its own press still steers this frame).
  Button(MouseButton::Left, true);
  // This read sees the left button down alone, which clears the latch, so the next one finds no
  // walk.
  ReadInput(kInputModeField, actor, nullptr);
  Button(MouseButton::Left, false);
  EXPECT_EQ(ReadInput(kInputModeField, actor, nullptr), 0);

  // So does a key.
  Button(MouseButton::Left, true);
  Button(MouseButton::Right, true);
  // The latch is set again by a read with both buttons down; the read after both releases then
  // confirms the walk is running before the key arrives.
  ReadInput(kInputModeField, actor, nullptr);
  Button(MouseButton::Left, false);
  Button(MouseButton::Right, false);
  ReadInput(kInputModeField, actor, nullptr);
  Press(Key::Space);  // the key's own frame still walks
  EXPECT_EQ(ReadInput(kInputModeField, actor, nullptr), kInputRight | kInputConfirm);
  Release(Key::Space);
  EXPECT_EQ(ReadInput(kInputModeField, actor, nullptr), 0);
}

TEST_F(InputTest, PointerInUseFollowsTheDeviceUsedLast) {
  MoveTo(100, 100);
  // This read takes in the new pointer position, so that later reads can tell a still pointer from
  // a moved one.
  ReadInput(kInputModeConfirm, nullptr, nullptr);
  EXPECT_EQ(GetVirtualMousePos().x, 100);
  Press(Key::Up);
  ReadInput(kInputModeConfirm, nullptr, nullptr);
  EXPECT_EQ(PointerInUse, 0);
  Release(Key::Up);
  ReadInput(kInputModeConfirm, nullptr, nullptr);
  EXPECT_EQ(PointerInUse, 0);  // a still pointer does not take over
  // One pixel is enough to count as a move.
  MoveTo(101, 100);
  ReadInput(kInputModeConfirm, nullptr, nullptr);
  EXPECT_EQ(PointerInUse, 1);
  EXPECT_EQ(GetVirtualMousePos().x, 101);

  Press(Key::Up);
  ReadInput(kInputModeConfirm, nullptr, nullptr);
  Release(Key::Up);
  Button(MouseButton::Right, true);  // a held button takes over without a move
  ReadInput(kInputModeConfirm, nullptr, nullptr);
  EXPECT_EQ(PointerInUse, 1);
}

// The scripted offsets are multiples of 256: 16384 is 64 * 256 and 16640 is 65 * 256. On the
// negative side 16639 still gives -64, because the fraction is dropped, so both directions leave
// the dead zone at the same offset.
TEST_F(InputTest, JoystickDeadZoneAndButtons) {
  // The scripted joystick ranges over 0..65535 and starts at 32767; a quarter of the range
  // (vx = 64) is still inside the dead zone, 65 is not.
  std::string error;
  ASSERT_TRUE(
      platform::headless::LoadInputScript("0 joy-axes 32767 32767\n"
                                          "10 joy-axes 49151 32767\n"  // +16384: vx 64
                                          "20 joy-axes 49407 32767\n"  // +16640: vx 65
                                          "30 joy-axes 16128 32767\n"  // -16639: vx -64
                                          "40 joy-axes 16127 32767\n"  // -16640: vx -65
                                          "50 joy-axes 32767 16127\n"
                                          "60 joy-axes 32767 49407\n"
                                          "70 joy-axes 32767 32767\n"
                                          "70 joy-button 1 down\n"
                                          "80 joy-button 1 up\n"
                                          "80 joy-button 2 down\n"
                                          "100000 quit\n",
                                          &error))
      << error;
  Settings.Joystick = 1;
  // Moves the clock past the script's entry at 0 before the joystick is looked for.
  platform::headless::AdvanceClock(1);
  ASSERT_TRUE(InitJoyStick());
  JoystickAvailable = 1;
  const uint16_t expected[] = {0,        0,          kInputRight,   0,           kInputLeft,
                               kInputUp, kInputDown, kInputConfirm, kInputCancel};
  // Each time lies halfway between two script steps, so the expected values line up with the
  // entries one by one. The times must rise, because the unsigned difference below would wrap
  // otherwise.
  const uint32_t times[] = {5, 15, 25, 35, 45, 55, 65, 75, 85};
  for (size_t i = 0; i < std::size(times); ++i) {
    platform::headless::AdvanceClock(times[i] - platform::headless::VirtualNow());
    EXPECT_EQ(ReadJoyStick(), expected[i]) << "at " << times[i];
  }
  // Joystick bits hide the pointer; with the setting off the stick is not read.
  PointerInUse = 1;
  // Button 2 is still down from the script's step at 80.
  EXPECT_EQ(ReadInput(kInputModeConfirm, nullptr, nullptr), kInputCancel);
  EXPECT_EQ(PointerInUse, 0);
  Settings.Joystick = 0;
  EXPECT_EQ(ReadJoyStick(), 0);
}

TEST_F(InputTest, NoJoystickMeansNoJoystickInput) {
  namespace fs = std::filesystem;
  const TempDir temp_dir;
  const fs::path dir = temp_dir.path();
  // The log is read back from this directory, so it has to be current before the log is opened.
  fs::current_path(dir);
  LogEnabled = 1;
  OpenDebugLog();
  EXPECT_FALSE(InitJoyStick());
  CloseDebugLog();
  std::ifstream in(dir / "ZR3TXT.LOG", std::ios::binary);
  const std::string log(std::istreambuf_iterator<char>(in), {});
  // Three pieces, each followed by its zero byte.
  const std::string pieces = std::string("JoyStickNum = ") + '\0' + "0" + '\0' + "\n" + '\0';
  EXPECT_NE(log.find(pieces), std::string::npos);
  // Both switches are forced on, so the 0 below comes from the absent device and not from a
  // setting.
  Settings.Joystick = 1;
  JoystickAvailable = 1;
  EXPECT_EQ(ReadJoyStick(), 0);
}

// A direction does not end the wait; a left click confirms and a right click cancels, as keys do.
TEST_F(InputTest, WaitConfirmEndsOnConfirmOrCancelFromKeysOrButtons) {
  struct Case {
    const char* press;  // at 80 ms, after Up was held from 30 to 60 ms
    uint16_t bits;
  };
  const Case cases[] = {
      {"mouse-down left", kInputConfirm},
      {"mouse-down right", kInputCancel},
      {"key-down return", kInputConfirm},
      {"key-down escape", kInputCancel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.press);
    // A new backend starts the virtual clock and the keys afresh, so the script times of every
    // case count from the start.
    platform::StopBackend();
    ASSERT_TRUE(StartHeadless());
    ASSERT_TRUE(platform::OpenDisplay());
    std::string error;
    ASSERT_TRUE(platform::headless::LoadInputScript(
        std::string("30 key-down up\n60 key-up up\n80 ") + c.press + "\n100000 quit\n", &error))
        << error;
    // Up is down from 30 to 60 ms and must not end the wait; the press at 80 must.
    EXPECT_EQ(WaitConfirm(false), c.bits);
    EXPECT_EQ(InputRaw, c.bits);
    // A return before 80 would mean the direction ended the wait; the upper limit shows the press
    // is noticed within 40 ms.
    EXPECT_GE(platform::headless::VirtualNow(), 80u);
    EXPECT_LT(platform::headless::VirtualNow(), 120u);
    // The script presses without releasing, so whichever key or button the case used is let go
    // here. The button words belong to the engine and are not part of the backend restarted above.
    Release(Key::Return);
    Release(Key::Escape);
    for (uint32_t& b : MouseButtons) b = 0;
  }
}

// Space is in the key table and F10 is not, and both are held. IsKeyDown needs the table and
// DirectInputAvailable; IsVirtualKeyDown needs neither.
TEST_F(InputTest, KeyStateThroughTheKeyTableOnlyWithDirectInput) {
  Press(Key::Space);
  Press(Key::F10);
  DirectInputAvailable = 1;
  EXPECT_EQ(VirtualKeyToDik(Key::Space), Key::Space);
  EXPECT_EQ(VirtualKeyToDik(Key::NumpadEnter), Key::NumpadEnter);  // the table's last entry
  // A key outside the table has no counterpart, which is why IsKeyDown is false for F10 although
  // it is held.
  EXPECT_EQ(VirtualKeyToDik(Key::F10), Key::None);
  EXPECT_TRUE(IsKeyDown(Key::Space));
  EXPECT_FALSE(IsKeyDown(Key::F10)) << "not in the key table";
  EXPECT_FALSE(IsKeyDown(Key::Return)) << "not held";
  EXPECT_TRUE(IsVirtualKeyDown(Key::F10)) << "the keyboard's own state";
  // The keys stay held, so the change in the answer for Space comes from this flag alone.
  DirectInputAvailable = 0;
  EXPECT_FALSE(IsKeyDown(Key::Space)) << "no keyboard device";
  EXPECT_TRUE(IsVirtualKeyDown(Key::Space));
  EXPECT_FALSE(IsVirtualKeyDown(Key::Return));
  Release(Key::Space);
  Release(Key::F10);
}

TEST_F(InputTest, ReleaseArrowKeysForgetsOnlyDirectionKeys) {
  // All eight keys that give direction bits: the arrows and their numpad twins.
  const Key arrows[] = {Key::Up,      Key::Down,    Key::Left,    Key::Right,
                        Key::Numpad2, Key::Numpad4, Key::Numpad6, Key::Numpad8};
  for (Key k : arrows) Press(k);
  Press(Key::Space);
  // A numpad key too, but one that cancels, so it must survive the release.
  Press(Key::Numpad0);
  ReleaseArrowKeys();
  for (Key k : arrows) EXPECT_FALSE(platform::KeyIsDown(k)) << platform::KeyName(k);
  EXPECT_TRUE(platform::KeyIsDown(Key::Space));
  EXPECT_TRUE(platform::KeyIsDown(Key::Numpad0));
}

}  // namespace
}  // namespace zr3
