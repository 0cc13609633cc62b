/*
 * Turns mouse, keyboard and joystick state into one word of direction, confirm and cancel bits.
 * ReadInput updates the button latches, merges mouse and key bits, and asks the joystick when both
 * gave nothing; it also switches the pointer on and off. The Poll functions store that word as
 * InputRaw and its filtered form as InputEdge. The filter counts calls, not time, so a second read
 * through the same counters in one frame makes repeats come sooner. InitJoyStick must find a
 * device before the joystick gives bits.
 */
#include "engine/input.h"

#include <cstdlib>

#include "engine/display.h"
#include "engine/log.h"
#include "engine/mouse.h"
#include "engine/settings.h"
#include "engine/shell.h"
#include "engine/timers.h"
#include "engine/ui/pointer.h"
#include "engine/ui/select_menu.h"
#include "platform/input.h"
#include "state/game_state.h"
#include "state/little_endian.h"

namespace zr3 {

namespace {

uint16_t input_raw = 0;
uint16_t input_edge = 0;
// Repeat counters for up, down, left, right, confirm, cancel; the second set is the minigames'.
uint32_t InputRepeat[6] = {};
uint32_t InputRepeat2[6] = {};

}  // namespace

// Const references to the two variables above: other files see every change, but cannot assign
// through them.
const uint16_t& InputRaw = input_raw;
const uint16_t& InputEdge = input_edge;
uint8_t MouseWalkLatch = 0;
uint8_t MouseChordLatch = 0;

namespace {

using platform::Key;

struct KeyBinding {
  Key key;
  uint16_t bit;
};

// Scanned from the last entry to the first; the bits of every held key are ORed.
constexpr KeyBinding kKeyTable[15] = {
    {Key::Numpad2, kInputDown},        {Key::Numpad4, kInputLeft},
    {Key::Numpad6, kInputRight},       {Key::Numpad8, kInputUp},
    {Key::Down, kInputDown},           {Key::Left, kInputLeft},
    {Key::Right, kInputRight},         {Key::Up, kInputUp},
    {Key::Space, kInputConfirm},       {Key::Return, kInputConfirm},
    {Key::Escape, kInputCancel},       {Key::Numpad0, kInputCancel},
    {Key::RightShift, kInputCancel},   {Key::LeftShift, kInputCancel},
    {Key::NumpadEnter, kInputConfirm},
};

// The repeat filter's inputs in counter order, with the frames a held input waits to repeat.
struct RepeatInput {
  uint16_t bit;
  uint32_t threshold;
};
constexpr RepeatInput kRepeatInputs[6] = {
    {kInputUp, 10},    {kInputDown, 10},    {kInputLeft, 10},
    {kInputRight, 10}, {kInputConfirm, 30}, {kInputCancel, 30},
};

// Offsets in an actor record.
constexpr size_t kActorFineX = 0x3C;
constexpr size_t kActorFineY = 0x40;

int32_t ReadI32(const uint8_t* p) {
  return static_cast<int32_t>(LoadLe32(p));
}

struct Joystick {
  int id = -1;
  int centre_x = 0;
  int centre_y = 0;
  int64_t range_x = 0;
  int64_t range_y = 0;
};
Joystick TheJoystick;

// The direction of (dx, dy) in eight sectors; 0 inside a 31 x 31 square around the origin.
uint16_t DirectionBits(int64_t dx, int64_t dy) {
  const int64_t ax = dx < 0 ? -dx : dx;
  const int64_t ay = dy < 0 ? -dy : dy;
  if (ax < 16 && ay < 16) return 0;
  // The sector borders lie at a slope of 2.2. An offset of (100, 40) compares 1000 with 880 and is
  // plain right; (100, 50) compares 1000 with 1100, fails the next test too, and becomes right and
  // down.
  if (10 * ax > 22 * ay) return dx <= 0 ? kInputLeft : kInputRight;
  if (22 * ax < 10 * ay) return dy > 0 ? kInputDown : kInputUp;
  return static_cast<uint16_t>((dx >= 0 ? kInputRight : kInputLeft) |
                               (dy >= 0 ? kInputDown : kInputUp));
}

// Two buttons are seldom released in the same frame, so the chord latch keeps the walk going while
// one is still down. Once both are up it clears, and the next press of a single button ends the
// walk.
void UpdateMouseLatches() {
  const bool left = MouseButtons[1] != 0;
  const bool right = MouseButtons[2] != 0;
  if (left && right) {
    MouseWalkLatch = 1;
    MouseChordLatch = 1;
  } else if (left || right) {
    if (!MouseChordLatch) MouseWalkLatch = 0;
  } else {
    MouseChordLatch = 0;
  }
}

uint16_t MenuHitBits(SelectMenu* window, platform::Point p) {
  if (window == nullptr) return 0;
  switch (window->HitTest(p.x, p.y)) {
    case 8:
      return kInputConfirm;
    case 10:
    case 32:
      return kInputUp;
    case 11:
    case 33:
      return kInputDown;
    case 12:
    case 34:
      return kInputLeft;
    case 13:
    case 35:
      return kInputRight;
    default:
      return 0;
  }
}

uint16_t MouseBits(uint32_t mode, const uint8_t* actor, SelectMenu* window, platform::Point p) {
  const bool left = MouseButtons[1] != 0;
  uint16_t bits = 0;
  switch (mode) {
    case kInputModeField:
      if ((left || MouseWalkLatch) && actor != nullptr && IsPointOnScreen(p)) {
        bits = MouseDirectionFromActor(actor, p);
        // A pointer on the actor has no direction and acts as confirm, also when the walk latch
        // alone brought us here.
        if (bits == 0) bits = kInputConfirm;
      }
      break;
    case kInputModeMenu:
      if (left) bits = MenuHitBits(window, p);
      break;
    case kInputModeCentre:
      if (left && IsPointOnScreen(p)) bits = MouseDirectionFromCentre(p);
      break;
    case kInputModeConfirm:
      if (left) bits = kInputConfirm;
      break;
    default:
      break;
  }
  // Added in every mode, so walking with both buttons held gives direction and cancel bits
  // together.
  if (MouseButtons[2]) bits |= kInputCancel;
  return bits;
}

// Returns the bits of every held key of the table; *any_down tells whether one was held.
uint16_t KeyboardBits(bool* any_down) {
  uint16_t bits = 0;
  *any_down = false;
  for (int i = 14; i >= 0; --i) {
    if (platform::KeyIsDown(kKeyTable[i].key)) {
      bits |= kKeyTable[i].bit;
      *any_down = true;
    }
  }
  return bits;
}

}  // namespace

// The keyboard service is always there; without it the same keys are read the same way.
bool InitInput() {
  return true;
}
void ReleaseInput() {}

uint16_t ReadInput(uint32_t mode, const uint8_t* actor, SelectMenu* window) {
  // Must come before MouseBits, which reads the walk latch for this same call.
  UpdateMouseLatches();

  const platform::Point p = GetMousePos();
  const bool moved = p.x != VirtualMousePos.x || p.y != VirtualMousePos.y;
  if ((!PointerInUse && moved) || MouseButtons[1] || MouseButtons[2]) {
    ShowMouseCursor();
    PointerInUse = 1;
  }

  uint16_t bits = MouseBits(mode, actor, window, p);
  bool key_down = false;
  bits |= KeyboardBits(&key_down);

  bool joystick_used = false;
  // The joystick counts only while mouse and keys are silent; a held key masks it completely.
  if (bits == 0) {
    bits = ReadJoyStick();
    joystick_used = bits != 0;
  }
  // Runs after the pointer was shown above, so a key wins over a mouse button in the same call.
  // The mouse's bits still stay in the result.
  if (key_down || joystick_used) {
    HideMouseCursor();
    PointerInUse = 0;
    MouseWalkLatch = 0;
  }

  VirtualMousePos = p;
  return bits;
}

// An input passes on its first call, then on even counts from its threshold. Up held down passes
// at counts 0, 10, 12, 14 and so on; confirm at 0, 30, 32. Letting go zeroes the counter, so the
// next press passes at once.
uint16_t FilterInputRepeat(uint16_t bits, std::span<uint32_t, 6> counters) {
  for (size_t i = 0; i < 6; ++i) {
    const RepeatInput& input = kRepeatInputs[i];
    if (!(bits & input.bit)) {
      counters[i] = 0;
      continue;
    }
    const uint32_t c = counters[i];
    const bool passes = c == 0 || (c >= input.threshold && c % 2 == 0);
    if (!passes) bits = static_cast<uint16_t>(bits & ~input.bit);
    counters[i] = c + 1;
  }
  return bits;
}

uint16_t FilterInputRepeat(uint16_t bits) {
  return FilterInputRepeat(bits, InputRepeat);
}

uint16_t PollInput(uint32_t mode, const uint8_t* actor, SelectMenu* window) {
  input_raw = ReadInput(mode, actor, window);
  input_edge = FilterInputRepeat(input_raw, InputRepeat);
  return input_edge;
}

uint16_t PollMinigameInput(uint32_t mode, const uint8_t* actor) {
  input_raw = ReadInput(mode, actor, nullptr);
  input_edge = FilterInputRepeat(input_raw, InputRepeat2);
  return input_edge;
}

// Advances the same counters as PollInput, so a key held while a menu opens or closes keeps its
// repeat count.
uint16_t ReadRepeatedInput(uint32_t mode, const uint8_t* actor, SelectMenu* window) {
  return FilterInputRepeat(ReadInput(mode, actor, window), InputRepeat);
}

void DropHeldInput() {
  // InputEdge keeps its value; only readers of InputRaw see the keys as released.
  input_raw = 0;
}

void SetFrameInput(uint16_t raw, uint16_t edge) {
  input_raw = raw;
  input_edge = edge;
}

void ResetInputRepeat() {
  // Starting at 1, not 0, makes a key that is still held count as already reported: confirm stays
  // blocked for 29 calls and passes on the 30th. A key that is up falls to 0 at the next
  // filtering.
  for (uint32_t& c : InputRepeat) c = 1;
  for (uint32_t& b : MouseButtons) b = 0;
}

void ResetInputRepeat2() {
  for (uint32_t& c : InputRepeat2) c = 1;
  for (uint32_t& b : MouseButtons) b = 0;
}

uint16_t WaitConfirm(bool animate) {
  for (;;) {
    StartFrameWait(0);
    if (animate) {
      UpdateCursorShape();
      DrawMouseCursor(1);
    }
    Present();
    // Pairs with the draw above, so that the pointer is on the picture just for Present.
    if (animate) RestoreMouseCursor(1);
    // The counters are not reset here, so a confirm held from before the wait can end it by
    // repeating. The returned word may hold direction bits too.
    if (PollInput(kInputModeConfirm, nullptr, nullptr) & (kInputConfirm | kInputCancel)) {
      return InputEdge;
    }
    WaitFrame();
  }
}

bool IsKeyDown(Key key) {
  return DirectInputAvailable && VirtualKeyToDik(key) != Key::None && platform::KeyIsDown(key);
}

Key VirtualKeyToDik(Key key) {
  for (const KeyBinding& binding : kKeyTable) {
    if (binding.key == key) return key;
  }
  return Key::None;
}

bool IsVirtualKeyDown(Key key) {
  if (DirectInputAvailable && VirtualKeyToDik(key) != Key::None) return IsKeyDown(key);
  return platform::KeyIsDown(key);
}

void ReleaseArrowKeys() {
  for (Key key : {Key::Up, Key::Right, Key::Left, Key::Down, Key::Numpad8, Key::Numpad6,
                  Key::Numpad4, Key::Numpad2}) {
    platform::ReleaseKey(key);
  }
}

// Takes the first device that answers and records its present position as the centre, so the stick
// should be at rest during this call. If its capabilities cannot be read the ranges stay 0, and
// just the buttons work.
bool InitJoyStick() {
  const int count = platform::JoystickCount();
  DebugPrint("JoyStickNum = ");
  DebugPrintInt(count);
  DebugPrint("\n");
  TheJoystick = Joystick{};
  for (int id = 0; id < count; ++id) {
    platform::JoystickState state;
    if (!platform::ReadJoystick(id, &state)) continue;
    TheJoystick.id = id;
    TheJoystick.centre_x = state.x;
    TheJoystick.centre_y = state.y;
    platform::JoystickCaps caps;
    if (platform::JoystickCapabilities(id, &caps)) {
      TheJoystick.range_x = static_cast<int64_t>(caps.x_max) - caps.x_min;
      TheJoystick.range_y = static_cast<int64_t>(caps.y_max) - caps.y_min;
    }
    return true;
  }
  return false;
}

uint16_t ReadJoyStick() {
  if (Settings.Joystick == 0 || !JoystickAvailable || TheJoystick.id < 0) return 0;
  platform::JoystickState state;
  if (!platform::ReadJoystick(TheJoystick.id, &state)) return 0;
  uint16_t bits = 0;
  // An axis whose range is 0 gives no direction.
  if (TheJoystick.range_x != 0) {
    // Scales the deflection so that the whole range is 256; a direction needs a little over a
    // quarter of it. With centre 32767 and range 65535, position 50000 gives 67, which is right.
    const int64_t vx =
        (static_cast<int64_t>(state.x) - TheJoystick.centre_x) * 256 / TheJoystick.range_x;
    if (vx < -64) bits |= kInputLeft;
    if (vx >= 65) bits |= kInputRight;
  }
  if (TheJoystick.range_y != 0) {
    const int64_t vy =
        (static_cast<int64_t>(state.y) - TheJoystick.centre_y) * 256 / TheJoystick.range_y;
    if (vy < -64) bits |= kInputUp;
    if (vy >= 65) bits |= kInputDown;
  }
  if (state.buttons & 1) bits |= kInputConfirm;
  if (state.buttons & 2) bits |= kInputCancel;
  return bits;
}

// The actor pointer must not be null, and at least 0x44 bytes must be readable behind it.
// Distances are taken from the point 48 right of and 16 below the actor's screen position.
uint16_t MouseDirectionFromActor(const uint8_t* actor, platform::Point p) {
  const int64_t screen_x = static_cast<int64_t>(ReadI32(actor + kActorFineX)) -
                           CurrentState.I32(GameState::kCameraFineX);
  const int64_t screen_y = static_cast<int64_t>(ReadI32(actor + kActorFineY)) -
                           CurrentState.I32(GameState::kCameraFineY);
  const int64_t dx = p.x - screen_x - 48;
  const int64_t dy = p.y - screen_y - 16;
  const int64_t ax = std::llabs(dx);
  const int64_t ay = std::llabs(dy);
  // Leaves before the two flags are written, so MouseNear and MouseFar keep their values from the
  // last call outside this square.
  if (ax < 16 && ay < 16) return 0;
  // Near means inside a circle of radius 56: (40, 39) gives 3121, below 3136, and is near, while
  // (40, 40) gives 3200 and is not.
  MouseNear = ax < 56 && ay < 56 && dx * dx + dy * dy < 56 * 56;
  MouseFar = ax > 220 || ay > 170;
  return DirectionBits(dx, dy);
}

uint8_t DirMaskToIndex(uint16_t bits) {
  // Indexed by the direction bits: up and left make 5, which gives 1. Opposite keys cancel out, so
  // up, down and left make 7, which gives 0, plain left.
  static constexpr uint8_t kDirections[16] = {8, 2, 6, 8, 0, 1, 7, 0, 4, 3, 5, 4, 8, 2, 6, 8};
  return kDirections[bits & 15];
}

uint16_t MouseDirectionFromCentre(platform::Point p) {
  return DirectionBits(static_cast<int64_t>(p.x) - 320, static_cast<int64_t>(p.y) - 192);
}

}  // namespace zr3
