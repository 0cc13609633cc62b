/*
 * Turns the text of an input script into a list of timed actions in one pass. ParseInputScript
 * cuts the text into lines, drops what follows a '#', splits the rest into words and reads the
 * time, then ParseVerb checks the remaining words and appends actions to the script. The first
 * problem text that comes back ends the parse, so a caller gets a whole script or none. After the
 * last line the actions are sorted by time and a closing quit is added.
 */
#include "platform/headless/input_script.h"

#include <algorithm>
#include <charconv>

namespace platform::headless {
namespace {

// The words are views into the line, so they are valid only while the script text lives. A blank
// line gives no words, and '\r' counts as a separator so that CRLF text leaves none on the last
// word.
std::vector<std::string_view> SplitWords(std::string_view line) {
  std::vector<std::string_view> words;
  size_t pos = 0;
  while (pos < line.size()) {
    const size_t start = line.find_first_not_of(" \t\r", pos);
    if (start == std::string_view::npos) break;
    // A word that runs to the end of the line gives npos, the largest size_t, which min turns into
    // the line's length.
    const size_t end = std::min(line.find_first_of(" \t\r", start), line.size());
    words.push_back(line.substr(start, end - start));
    pos = end;
  }
  return words;
}

// The whole word must be the number: "12ms" parses as 12 but stops short of the end and is
// refused. A value too large for T fails through ec, and so does a minus sign when T is unsigned.
template <typename T>
bool ParseNumber(std::string_view word, T* value) {
  const char* end = word.data() + word.size();
  auto [ptr, ec] = std::from_chars(word.data(), end, *value);
  return ec == std::errc() && ptr == end;
}

// Parses the words after the time into actions; returns an error text or an empty string.
std::string ParseVerb(const std::vector<std::string_view>& words, uint64_t time,
                      InputScript* script) {
  const std::string_view verb = words[1];
  // The caller has checked that there are at least two words, so this cannot wrap below zero.
  const size_t args = words.size() - 2;
  auto want = [&](size_t n) {
    return args == n ? std::string()
                     : std::string(verb) + " takes " + std::to_string(n) + " argument(s)";
  };
  ScriptAction action;
  action.time_ms = time;

  if (verb == "key-down" || verb == "key-up" || verb == "key-tap") {
    // The count is checked before words[2] is touched; each verb below keeps this order.
    if (std::string e = want(1); !e.empty()) return e;
    const Key key = KeyFromName(words[2]);
    if (key == Key::None) return "unknown key \"" + std::string(words[2]) + "\"";
    action.event.key = key;
    action.event.type = verb == "key-up" ? EventType::KeyUp : EventType::KeyDown;
    script->actions.push_back(action);
    if (verb == "key-tap") {
      // A tap at 100 becomes a press at 100 and a release at 101. The time was read as 32 bits and
      // widened, so adding 1 cannot wrap.
      action.time_ms = time + 1;
      action.event.type = EventType::KeyUp;
      action.tap_release = true;
      script->actions.push_back(action);
    }
  } else if (verb == "move") {
    if (std::string e = want(2); !e.empty()) return e;
    action.event.type = EventType::MouseMove;
    if (!ParseNumber(words[2], &action.event.x) || !ParseNumber(words[3], &action.event.y)) {
      return "move needs two integer coordinates";
    }
    script->actions.push_back(action);
  } else if (verb == "mouse-down" || verb == "mouse-up") {
    if (std::string e = want(1); !e.empty()) return e;
    if (words[2] != "left" && words[2] != "right") return "mouse button must be left or right";
    action.event.type = verb == "mouse-down" ? EventType::MouseDown : EventType::MouseUp;
    action.event.button = words[2] == "left" ? MouseButton::Left : MouseButton::Right;
    script->actions.push_back(action);
  } else if (verb == "joy-axes") {
    if (std::string e = want(2); !e.empty()) return e;
    action.kind = ScriptAction::Kind::JoystickAxes;
    // Both words are parsed before the ranges are tested, and 0 and kJoystickAxisMax themselves
    // are accepted.
    if (!ParseNumber(words[2], &action.joy_x) || !ParseNumber(words[3], &action.joy_y) ||
        action.joy_x < 0 || action.joy_x > kJoystickAxisMax || action.joy_y < 0 ||
        action.joy_y > kJoystickAxisMax) {
      return "joy-axes needs two integers from 0 to 65535";
    }
    script->uses_joystick = true;
    script->actions.push_back(action);
  } else if (verb == "joy-button") {
    if (std::string e = want(2); !e.empty()) return e;
    action.kind = ScriptAction::Kind::JoystickButton;
    // Buttons count from 1, so 0 is refused and kJoystickButtons is the last valid number.
    if (!ParseNumber(words[2], &action.joy_button) || action.joy_button < 1 ||
        action.joy_button > kJoystickButtons) {
      return "joystick button must be 1 to " + std::to_string(kJoystickButtons);
    }
    if (words[3] != "down" && words[3] != "up") return "joystick button state must be down or up";
    action.joy_down = words[3] == "down";
    script->uses_joystick = true;
    script->actions.push_back(action);
  } else if (verb == "lose-display" || verb == "regain-display" || verb == "quit") {
    if (std::string e = want(0); !e.empty()) return e;
    action.kind = verb == "quit"           ? ScriptAction::Kind::Quit
                  : verb == "lose-display" ? ScriptAction::Kind::LoseDisplay
                                           : ScriptAction::Kind::RegainDisplay;
    action.event.type = EventType::Quit;
    script->actions.push_back(action);
  } else {
    return "unknown verb \"" + std::string(verb) + "\"";
  }
  return {};
}

}  // namespace

std::optional<InputScript> ParseInputScript(std::string_view text, std::string* error) {
  InputScript script;
  uint64_t last_time = 0;
  int line_number = 0;
  size_t pos = 0;
  // With <=, text that ends in a newline gets one more, empty line, which is skipped. The last
  // line sets pos to size + 1, which ends the loop; empty text gives a script with just a quit at
  // time 0.
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++line_number;
    // Without a '#', find returns npos and substr keeps the whole line.
    line = line.substr(0, line.find('#'));
    const std::vector<std::string_view> words = SplitWords(line);
    if (words.empty()) continue;

    std::string problem;
    uint32_t time = 0;
    if (!ParseNumber(words[0], &time)) {
      problem = "expected a time in milliseconds, found \"" + std::string(words[0]) + "\"";
    } else if (time < last_time) {
      // Equal times are accepted, so several lines can act in the same millisecond, in the order
      // written.
      problem = "time " + std::to_string(time) + " is earlier than the line before";
    } else if (words.size() < 2) {
      problem = "missing verb";
    } else {
      problem = ParseVerb(words, time, &script);
    }
    if (!problem.empty()) {
      if (error != nullptr) *error = "line " + std::to_string(line_number) + ": " + problem;
      return std::nullopt;
    }
    // This is the line's own time, not that of a tap's release, so a line at 100 may still follow
    // a tap at 100.
    last_time = time;
  }
  // A tap's release, 1 ms after its press, goes before later lines of that same time.
  std::stable_sort(
      script.actions.begin(), script.actions.end(),
      [](const ScriptAction& a, const ScriptAction& b) { return a.time_ms < b.time_ms; });
  // Sorting comes first because the latest action may be a tap's release: a lone key-tap at 500
  // puts the closing quit at 501.
  const uint64_t end_time = script.actions.empty() ? 0 : script.actions.back().time_ms;
  ScriptAction quit;
  quit.time_ms = end_time;
  quit.kind = ScriptAction::Kind::Quit;
  script.actions.push_back(quit);
  return script;
}

}  // namespace platform::headless
