// Screenshots of what the display shows.
#pragma once

namespace zr3 {

// Writes the shown picture to a bitmap file (the Print Screen key).
void SaveScreenshot();

}  // namespace zr3
