// SDL's events and scancodes in our own terms.
#pragma once

#include <SDL.h>

#include "platform/events.h"
#include "platform/types.h"

namespace platform::sdl {

Key KeyFromScancode(SDL_Scancode scancode);

// The event for an SDL event, or false when it has no counterpart (key repeats, unmapped keys,
// other mouse buttons). Mouse positions are mapped through the picture area of the window.
bool TranslateEvent(const SDL_Event& sdl_event, Rect window_area, Event* event);

}  // namespace platform::sdl
