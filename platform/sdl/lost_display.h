// The end of the program when the window system's connection goes away under it.
#pragma once

namespace platform::sdl {

// The status the program ends with when its display went away.
constexpr int kLostDisplayStatus = 1;

// From now on a connection to the X server that breaks ends the process at once, with one line
// on stderr naming the display: no exit handler runs, so nothing waits on the dead connection.
void EndOnLostDisplay();

}  // namespace platform::sdl
