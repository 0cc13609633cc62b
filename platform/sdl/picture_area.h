// Where the 640x480 picture lies in a window of any size, and pointer positions between the two.
#pragma once

#include "platform/types.h"

namespace platform::sdl {

// The largest area of the output that keeps the 4:3 aspect, centred; the rest is black border.
Rect PictureArea(int output_width, int output_height);

// A window position as a screen pixel, clamped to 640x480 (positions on the border clamp to the
// nearest edge of the picture).
Point WindowToScreen(Point window, Rect area);

// The first window position that maps back to the screen pixel (clamped to the screen first), so
// that WindowToScreen(ScreenToWindow(p)) == p whenever the picture is at least 640x480.
Point ScreenToWindow(Point screen, Rect area);

}  // namespace platform::sdl
