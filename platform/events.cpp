/*
 * Converts between keys and their script names through one table, so a name from KeyName leads
 * KeyFromName back to the same key.
 */
#include "platform/events.h"

#include <cstddef>

namespace platform {
namespace {

// Indexed by Key; hyphens join words, digits stay attached ("numpad2").
constexpr const char* kKeyNames[] = {
    "none",
    "up",
    "down",
    "left",
    "right",
    "numpad0",
    "numpad2",
    "numpad4",
    "numpad6",
    "numpad8",
    "numpad-enter",
    "space",
    "return",
    "escape",
    "left-shift",
    "right-shift",
    "ctrl",
    "f1",
    "f2",
    "f3",
    "f10",
    "print-screen",
    "num-lock",
    "1",
    "2",
    "3",
    "4",
    "5",
    "6",
    "7",
    "8",
    "9",
};
// Catches a key added without a name, but not names in the wrong order.
static_assert(sizeof(kKeyNames) / sizeof(kKeyNames[0]) == static_cast<size_t>(Key::Count));

}  // namespace

const char* KeyName(Key key) {
  const auto index = static_cast<size_t>(key);
  return index < static_cast<size_t>(Key::Count) ? kKeyNames[index] : "";
}

Key KeyFromName(std::string_view name) {
  // Skips "none", which reaches Key::None below just as an unknown name does.
  for (size_t i = 1; i < static_cast<size_t>(Key::Count); ++i) {
    if (name == kKeyNames[i]) return static_cast<Key>(i);
  }
  return Key::None;
}

}  // namespace platform
