// The 8-bit to 32-bit conversion of the shown page for the window's texture.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace platform::sdl {

// Writes width x height pixels of in (8-bit palette indices) to out as 32-bit 0xAARRGGBB values
// (alpha opaque) through the 256-entry palette. Pitches are in bytes; out is written only within
// width * 4 bytes of each row. Takes the fastest path this processor runs.
void ConvertIndexedPixels(const uint8_t* in, int in_pitch, const PaletteEntry* palette,
                          uint8_t* out, int out_pitch, int width, int height);

// The ways of converting: vector byte lookups, 64 pixels at a time (x86-64 processors with
// AVX-512 VBMI), and a table of 256 pixels that any processor runs. Tests and the benchmark
// convert through each path this processor runs.
enum class ConversionPath { ByteLookups, Table };
bool ConversionPathRuns(ConversionPath path);
// As ConvertIndexedPixels, through path, which must run here.
void ConvertIndexedPixelsWith(ConversionPath path, const uint8_t* in, int in_pitch,
                              const PaletteEntry* palette, uint8_t* out, int out_pitch, int width,
                              int height);

}  // namespace platform::sdl
