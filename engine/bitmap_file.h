// The reader of 8-bit Windows bitmap files as common tools write them: a 40-byte or longer
// information header, a full or short colour table, rows bottom-up or top-down, each padded to
// a multiple of 4 bytes. Other depths, compressed pixels and damaged headers are refused with a
// sentence that says why.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/types.h"

namespace zr3 {

constexpr size_t kBitmapHeaderBytes = 54;  // the file header and the 40-byte information header

struct Bitmap8 {
  int width = 0;       // the header's width
  int row_length = 0;  // the width raised to a multiple of 4: the bytes of a stored row
  int height = 0;
  // The colour table: red, green, blue (flags 0); entries beyond colour_count are black.
  std::array<platform::PaletteEntry, 256> colours{};
  int colour_count = 0;
  std::vector<uint8_t> pixels;  // row_length x height, top row first, padding included

  const uint8_t* Row(int y) const { return pixels.data() + static_cast<size_t>(y) * row_length; }
};

// Reads a whole bitmap file. nullopt with *why set (when given) for a file it cannot read.
std::optional<Bitmap8> ReadBitmap8(std::span<const uint8_t> file, std::string* why = nullptr);

}  // namespace zr3
