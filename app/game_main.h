// The program's own entry after the options: start-up in its fixed order, the title menu, and
// the orderly shut-down.
#pragma once

#include <string>

namespace zr3 {

// Brings up every facility in order, then runs the title menu. False, with a line on stderr
// naming what failed, when a required step fails (work areas, content tables, display, the
// message window, the start-up resources); true when the title menu ended.
bool GameMain(const std::string& command_line);

// Installs the hooks and registrations through which the lower layers call up into the higher
// ones: sound, field, cut-scenes, battle, effects.
void InstallGameHooks();

// GameMain inside a handler for the thrown control codes (a quit unwinds to here), then the
// shut-down and the log's end line. The exit status: 1 when start-up failed, else 0.
int RunGame(const std::string& command_line);

}  // namespace zr3
