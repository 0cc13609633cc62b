// Test access to the SDL backend's window (tests read what it shows and resize it).
#pragma once

struct SDL_Window;

namespace platform::sdl {

// The open window, or null while no SDL display is open.
SDL_Window* CurrentWindow();

}  // namespace platform::sdl
