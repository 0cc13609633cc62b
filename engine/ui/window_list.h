// The list of open windows drawn each frame.
#pragma once

namespace zr3 {

// Draws every open window into the back buffer, in list order.
void DrawWindows();

}  // namespace zr3
