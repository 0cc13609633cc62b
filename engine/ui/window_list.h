// The list of open windows drawn each frame.
#pragma once

#include <cstdint>

namespace zr3 {

class WindowObject;

// Draws every open window into the back buffer, in list order.
void DrawWindows();
// Puts the window on top of the list (closing it first when it is listed) with its auto-close
// flag; a full list leaves it out.
void OpenWindow(WindowObject* window, uint8_t autoClose);
// Closes every listed window whose auto-close flag is set.
void CloseAutoWindows();

}  // namespace zr3
