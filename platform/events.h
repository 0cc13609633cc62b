// The event queue that stands in for the window's messages.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

enum class Key : uint8_t {
  None,
  Up, Down, Left, Right,
  Numpad0, Numpad2, Numpad4, Numpad6, Numpad8, NumpadEnter,
  Space, Return, Escape, LeftShift, RightShift, Ctrl,
  F1, F2, F3, F10, PrintScreen, NumLock,
  Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
  Count
};

// Stable lower-case names ("up", "numpad2", "f10", "1", ...) used by input scripts.
const char* KeyName(Key key);
Key KeyFromName(std::string_view name);  // Key::None when unknown

enum class MouseButton : uint8_t { Left, Right };

enum class EventType : uint8_t {
  Quit,
  Paint,         // the shown page must be repainted (after a display loss, a restore)
  Activate,      // active: gained or lost focus
  KeyDown,
  KeyUp,
  MouseDown,
  MouseUp,
  MouseMove,     // x, y in 640x480 coordinates
  DeviceChange,  // code: what changed
  Notify,        // posted by other services (music back ends): code, param1, param2
};

struct Event {
  EventType type = EventType::Quit;
  Key key = Key::None;
  MouseButton button = MouseButton::Left;
  bool active = false;
  int x = 0;
  int y = 0;
  uint32_t code = 0;
  uint32_t param1 = 0;
  uint32_t param2 = 0;
};

// Takes the next event; false when the queue is empty (headless: an idle poll, 1 ms).
bool PollEvent(Event* event);
// Safe from any thread.
void PostEvent(const Event& event);

}  // namespace platform
