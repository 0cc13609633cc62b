#include "platform/sdl/pixel_conversion.h"

#include <array>
#include <cstddef>

namespace platform::sdl {

void ConvertIndexedPixels(const uint8_t* in, int in_pitch, const PaletteEntry* palette,
                          uint8_t* out, int out_pitch, int width, int height) {
  std::array<uint32_t, 256> colours;
  for (size_t i = 0; i < colours.size(); ++i) {
    colours[i] = 0xFF000000u | uint32_t{palette[i].red} << 16 | uint32_t{palette[i].green} << 8 |
                 palette[i].blue;
  }
  for (int y = 0; y < height; ++y) {
    const uint8_t* from = in + static_cast<size_t>(y) * in_pitch;
    auto* to = reinterpret_cast<uint32_t*>(out + static_cast<size_t>(y) * out_pitch);
    for (int x = 0; x < width; ++x) to[x] = colours[from[x]];
  }
}

}  // namespace platform::sdl
