/*
 * Keeps the current keys and pointer position in atomics that input delivery writes and the game
 * polls. Reading a key also changes state: KeyIsDown marks the press as seen and completes a
 * release that ReleaseKeyOnceSeen has put off.
 */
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
// A tapped key stays down until the game has seen it once.
std::array<std::atomic<bool>, static_cast<size_t>(Key::Count)> seen_down{};
std::array<std::atomic<bool>, static_cast<size_t>(Key::Count)> release_when_seen{};
std::atomic<int> pointer_x{0};
std::atomic<int> pointer_y{0};

// Guards every use of a key as an array index.
bool ValidKey(Key key) {
  return key != Key::None && key < Key::Count;
}

}  // namespace

namespace detail {

void SetKeyState(Key key, bool down) {
  if (!ValidKey(key)) return;
  const size_t k = static_cast<size_t>(key);
  // A new press starts unseen, and either direction cancels a release still waiting from an
  // earlier tap.
  if (down) seen_down[k] = false;
  release_when_seen[k] = false;
  key_down[k] = down;
}

void ReleaseKeyOnceSeen(Key key) {
  if (!ValidKey(key)) return;
  const size_t k = static_cast<size_t>(key);
  // A key that is up or already read needs no delay.
  if (!key_down[k] || seen_down[k]) {
    SetKeyState(key, false);
  } else {
    release_when_seen[k] = true;
  }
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

// After a press and ReleaseKeyOnceSeen with no read between, the first call returns true and the
// next false.
bool KeyIsDown(Key key) {
  if (!ValidKey(key)) return false;
  const size_t k = static_cast<size_t>(key);
  if (!key_down[k]) return false;
  seen_down[k] = true;
  // The exchange takes the waiting release, so it is carried out once.
  if (release_when_seen[k].exchange(false)) key_down[k] = false;
  return true;
}

void ReleaseKey(Key key) {
  detail::SetKeyState(key, false);
}

Point PointerPosition() {
  return {pointer_x, pointer_y};
}

}  // namespace platform
