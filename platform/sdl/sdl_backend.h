// Test access to the SDL backend: its window (tests read what it shows and resize it) and the
// wait for SDL's next event (tests count the waits instead of timing them).
#pragma once

#include <functional>

struct SDL_Window;

namespace platform::sdl {

// The open window, or null while no SDL display is open.
SDL_Window* CurrentWindow();

// Waits for SDL's next event for at most ms milliseconds, true when one came; SDL's own wait
// while none is set. An empty function puts SDL's own back.
using EventWait = std::function<bool(int ms)>;
void SetEventWait(EventWait wait);

}  // namespace platform::sdl
