// The 8-bit to 32-bit conversion of the shown page for the window's texture.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace platform::sdl {

// Writes width x height pixels of in (8-bit palette indices) to out as 32-bit 0xAARRGGBB values
// (alpha opaque) through the 256-entry palette. Pitches are in bytes.
void ConvertIndexedPixels(const uint8_t* in, int in_pitch, const PaletteEntry* palette,
                          uint8_t* out, int out_pitch, int width, int height);

}  // namespace platform::sdl
