// Input: a headless input script. A script that parses holds only events the backend can
// deliver: in time order, ending with a quit, keys that have names, joystick values in range;
// a refused one says which line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/headless/input_script.h"

namespace {

using platform::headless::ScriptAction;

bool Deliverable(const ScriptAction& action) {
  switch (action.kind) {
    case ScriptAction::Kind::Input:
      if (action.event.type == platform::EventType::KeyDown ||
          action.event.type == platform::EventType::KeyUp) {
        const platform::Key key = action.event.key;
        return key != platform::Key::None && platform::KeyFromName(platform::KeyName(key)) == key;
      }
      return true;
    case ScriptAction::Kind::JoystickAxes:
      return action.joy_x >= 0 && action.joy_x <= platform::headless::kJoystickAxisMax &&
             action.joy_y >= 0 && action.joy_y <= platform::headless::kJoystickAxisMax;
    case ScriptAction::Kind::JoystickButton:
      return action.joy_button >= 1 && action.joy_button <= platform::headless::kJoystickButtons;
    default:
      return true;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const auto script = platform::headless::ParseInputScript(text, &error);
  if (!script) {
    if (error.rfind("line ", 0) != 0) std::abort();
    return 0;
  }
  if (script->actions.empty() || script->actions.back().kind != ScriptAction::Kind::Quit) {
    std::abort();
  }
  uint64_t time = 0;
  for (const ScriptAction& action : script->actions) {
    if (action.time_ms < time || !Deliverable(action)) std::abort();
    time = action.time_ms;
  }
  return 0;
}
