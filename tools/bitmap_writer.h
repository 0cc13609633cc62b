// Builder of 8-bit Windows bitmap files and of 'Z' images (the byte 'Z', the unpacked and the
// packed size, then the bitmap file in the block compression) for fixtures and the sample data.
// The options give the variants common tools write.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/types.h"

namespace zr3::tools {

struct BitmapOptions {
  bool top_down = false;      // a negative height, rows top row first
  uint32_t colours_used = 0;  // the header's count; 0 writes a full table of 256 entries
  uint32_t info_bytes = 40;   // 108 and 124 are the longer headers of later tools
  uint16_t bits = 8;          // only the header's field: the pixels stay 8-bit
  uint32_t compression = 0;
};

// pixels: width x height, top row first; colours: the table (at most 256 entries are written).
std::vector<uint8_t> BuildBitmap8(int width, int height, std::span<const uint8_t> pixels,
                                  std::span<const platform::PaletteEntry> colours,
                                  const BitmapOptions& options = {});

std::vector<uint8_t> BuildZImage(std::span<const uint8_t> bitmap_file);

}  // namespace zr3::tools
