// Parsing of headless input scripts: one timed event per line (docs/input-script.md).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/events.h"

namespace platform::headless {

struct ScriptAction {
  enum class Kind : uint8_t {
    Input,
    Quit,
    JoystickAxes,
    JoystickButton,
    LoseDisplay,
    RegainDisplay
  };
  uint64_t time_ms = 0;  // from the clock start
  Kind kind = Kind::Input;
  Event event;  // Input: a key, pointer-move or mouse-button event
  int joy_x = 0;
  int joy_y = 0;
  int joy_button = 0;  // 1-based
  bool joy_down = false;
  bool tap_release = false;  // the key-up of a key-tap: the key stays down until it is read
};

struct InputScript {
  std::vector<ScriptAction> actions;  // in time order; ends with a quit
  bool uses_joystick = false;
};

constexpr int kJoystickButtons = 4;
constexpr int kJoystickAxisMax = 65535;

// nullopt with "line N: ..." in *error when a line is malformed.
std::optional<InputScript> ParseInputScript(std::string_view text, std::string* error);

}  // namespace platform::headless
