// Builder of RLE animation streams for fixtures and the sample data: the header (a free word,
// width, height, 256 colours as blue, green, red, 0) and the records (u32 length, code), and an
// encoder that codes one picture as the change from the picture before it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace zr3::tools {

struct RgbColor {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
};

std::vector<uint8_t> BuildRleStream(int width, int height, const std::array<RgbColor, 256>& colors,
                                    const std::vector<std::vector<uint8_t>>& records,
                                    uint16_t first_word = 0);

// The code that turns previous into next (two pictures of the same size, row after row):
// unchanged pixels are skipped, repeats become runs, the rest literals (values 252 to 255 as
// runs of one). Copies are never written.
std::vector<uint8_t> EncodeRleRecord(const std::vector<uint8_t>& previous,
                                     const std::vector<uint8_t>& next);

}  // namespace zr3::tools
