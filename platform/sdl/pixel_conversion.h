// The 8-bit to 32-bit conversion of the shown page for the window's texture.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace platform::sdl {

// Writes width x height pixels of in (8-bit palette indices) to out as 32-bit 0xAARRGGBB values
// (alpha opaque) through the 256-entry palette. Pitches are in bytes; out is written only within
// width * 4 bytes of each row.
void ConvertIndexedPixels(const uint8_t* in, int in_pitch, const PaletteEntry* palette,
                          uint8_t* out, int out_pitch, int width, int height);

// The same through a table of 256 pixels on any processor; ConvertIndexedPixels uses vector
// byte lookups where the processor has them.
void ConvertIndexedPixelsByTable(const uint8_t* in, int in_pitch, const PaletteEntry* palette,
                                 uint8_t* out, int out_pitch, int width, int height);

}  // namespace platform::sdl
