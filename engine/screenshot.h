// Screenshots: what the display shows, as an uncompressed 8-bit bitmap file in the folder "BMP"
// of the player's own directory, beside the saves and the debug log.
#pragma once

#include <cstdint>
#include <string>

#include "platform/system.h"

namespace zr3 {

// Screenshots taken in this run; part of each file name, so that two in one minute differ.
extern uint32_t ScreenshotCounter;

// "BMP\ZR3_month-day-hour-minute-counter.BMP", each number two digits at least.
std::string ScreenshotName(const platform::LocalTime& now, uint32_t counter);

// Writes the shown picture with the palette on the screen (the Print Screen key), named by the
// local time.
void SaveScreenshot();
// The same at a given time. False when no file was written: reported on stderr and in the log,
// and no file, not even a short one, is left behind. The counter advances either way.
bool SaveScreenshotAt(const platform::LocalTime& now);

}  // namespace zr3
