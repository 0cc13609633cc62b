// The 8-to-32-bit conversion of the windowed backend: every width, including those that are not
// a multiple of the vector block, converts exactly as the palette says and writes nothing past a
// row's pixels.
#include "platform/sdl/pixel_conversion.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace platform::sdl {
namespace {

using Convert = void (*)(const uint8_t*, int, const PaletteEntry*, uint8_t*, int, int, int);

TEST(PixelConversion, EveryWidthConvertsThroughThePaletteAndStaysInItsRows) {
  std::mt19937 rng(38);
  std::vector<PaletteEntry> palette(256);
  for (PaletteEntry& e : palette) {
    e = {static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()),
         static_cast<uint8_t>(rng())};
  }
  constexpr int kHeight = 3;
  constexpr uint8_t kUntouched = 0xA5;
  for (Convert convert : {ConvertIndexedPixels, ConvertIndexedPixelsByTable}) {
    for (int width : {1, 63, 64, 65, 127, 128, 200, 640}) {
      const int in_pitch = width + 5;
      const int out_pitch = width * 4 + 12;
      std::vector<uint8_t> in(static_cast<size_t>(in_pitch) * kHeight);
      for (uint8_t& v : in) v = static_cast<uint8_t>(rng());
      in[0] = 0;  // the first and last entries
      in[1 % width] = 255;
      std::vector<uint8_t> out(static_cast<size_t>(out_pitch) * kHeight, kUntouched);
      convert(in.data(), in_pitch, palette.data(), out.data(), out_pitch, width, kHeight);
      for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < width; ++x) {
          const PaletteEntry& e = palette[in[y * in_pitch + x]];
          uint32_t pixel = 0;
          std::memcpy(&pixel, &out[y * out_pitch + 4 * x], 4);
          ASSERT_EQ(pixel, 0xFF000000u | e.red << 16 | e.green << 8 | e.blue)
              << width << " wide, pixel " << x << "," << y;
        }
        for (int i = width * 4; i < out_pitch; ++i) {
          ASSERT_EQ(out[y * out_pitch + i], kUntouched) << width << " wide, row " << y;
        }
      }
    }
  }
}

}  // namespace
}  // namespace platform::sdl
