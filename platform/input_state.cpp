#include "platform/input_state.h"

#include <algorithm>
#include <array>
#include <atomic>

#include "platform/display.h"
#include "platform/input.h"

namespace platform {
namespace {

// Atomic because a backend may deliver input from another thread than the one reading it.
std::array<std::atomic<bool>, static_cast<size_t>(Key::Count)> key_down{};
std::atomic<int> pointer_x{0};
std::atomic<int> pointer_y{0};

bool ValidKey(Key key) {
  return key != Key::None && key < Key::Count;
}

}  // namespace

namespace detail {

void SetKeyState(Key key, bool down) {
  if (ValidKey(key)) key_down[static_cast<size_t>(key)] = down;
}

void SetPointerState(Point point) {
  pointer_x = std::clamp(point.x, 0, kScreenWidth - 1);
  pointer_y = std::clamp(point.y, 0, kScreenHeight - 1);
}

void ApplyInputEvent(const Event& event) {
  switch (event.type) {
    case EventType::KeyDown:
      SetKeyState(event.key, true);
      break;
    case EventType::KeyUp:
      SetKeyState(event.key, false);
      break;
    case EventType::MouseMove:
      SetPointerState({event.x, event.y});
      break;
    default:
      break;
  }
}

}  // namespace detail

bool KeyIsDown(Key key) {
  return ValidKey(key) && key_down[static_cast<size_t>(key)];
}

void ReleaseKey(Key key) {
  detail::SetKeyState(key, false);
}

Point PointerPosition() {
  return {pointer_x, pointer_y};
}

}  // namespace platform
