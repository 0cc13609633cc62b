// SDL's events and scancodes in our own terms.
#pragma once

#include <SDL.h>

#include "platform/events.h"
#include "platform/types.h"

namespace platform::sdl {

Key KeyFromScancode(SDL_Scancode scancode);

// The event for an SDL event, or false when it has no counterpart (key repeats, unmapped keys,
// other mouse buttons). Mouse positions are mapped through the picture area of the window.
// Focus gained or lost is an activation; a shown, restored, maximised or exposed window wants
// a repaint; an audio device or joystick that arrives or leaves is a device change (0x8000
// arrived, 0x8004 gone).
bool TranslateEvent(const SDL_Event& sdl_event, Rect window_area, Event* event);

}  // namespace platform::sdl
