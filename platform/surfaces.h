// The software surfaces and palette behind the display service; shared by both backends, which
// only decide how surface 0 reaches the player.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "platform/display.h"

namespace platform::detail {

// OpenDisplay creates surfaces 0-4 (640x480, cleared, key 16) before it calls the backend's
// OpenDisplay; CloseDisplay destroys every surface and clears the palette after the backend's.
void CreateFixedSurfaces();
void DestroyAllSurfaces();

// Pixels of surface 0 as the player sees them (read-only view; valid until the next change).
struct ShownPage {
  const uint8_t* bits;
  int pitch;
};
ShownPage ShownPixels();
const PaletteEntry* CurrentPalette();  // 256 entries

// true: the display went away and surfaces 0-4 are lost; false: it is back, and each lost
// surface can be restored (Restore) again.
void SetLost(bool lost);

}  // namespace platform::detail
