// The 8-to-32-bit conversion of the windowed backend, in every path this processor runs: every
// width from 1 to 640, including those that are not a multiple of the vector block or of the
// table path's eight-pixel step, converts exactly as the palette says and writes nothing past a
// row's pixels.
#include "platform/sdl/pixel_conversion.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace platform::sdl {
namespace {

class PixelConversion : public ::testing::TestWithParam<ConversionPath> {
 protected:
  void SetUp() override {
    if (!ConversionPathRuns(GetParam())) GTEST_SKIP() << "this processor lacks the path";
  }
};

TEST_P(PixelConversion, EveryWidthConvertsThroughThePaletteAndStaysInItsRows) {
  std::mt19937 rng(38);
  std::vector<PaletteEntry> palette(256);
  for (PaletteEntry& e : palette) {
    e = {static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()),
         static_cast<uint8_t>(rng())};
  }
  constexpr int kHeight = 3;
  constexpr uint8_t kUntouched = 0xA5;
  for (int width = 1; width <= 640; ++width) {
    const int in_pitch = width + 5;
    const int out_pitch = width * 4 + 12;
    std::vector<uint8_t> in(static_cast<size_t>(in_pitch) * kHeight);
    for (uint8_t& v : in) v = static_cast<uint8_t>(rng());
    in[0] = 0;  // the first and last entries
    in[1 % width] = 255;
    std::vector<uint8_t> out(static_cast<size_t>(out_pitch) * kHeight, kUntouched);
    ConvertIndexedPixelsWith(GetParam(), in.data(), in_pitch, palette.data(), out.data(), out_pitch,
                             width, kHeight);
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

INSTANTIATE_TEST_SUITE_P(, PixelConversion,
                         ::testing::Values(ConversionPath::ByteLookups, ConversionPath::Table),
                         [](const auto& info) {
                           return info.param == ConversionPath::Table ? "Table" : "ByteLookups";
                         });

// The program's own entry takes one of the paths above; it converts the same way.
TEST(PixelConversionEntry, ConvertsAsTheTablePath) {
  std::mt19937 rng(6);
  std::vector<PaletteEntry> palette(256);
  for (PaletteEntry& e : palette) {
    e = {static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()), 0};
  }
  constexpr int kWidth = 130;
  std::vector<uint8_t> in(kWidth * 2);
  for (uint8_t& v : in) v = static_cast<uint8_t>(rng());
  std::vector<uint8_t> chosen(kWidth * 4 * 2);
  std::vector<uint8_t> table(chosen.size());
  ConvertIndexedPixels(in.data(), kWidth, palette.data(), chosen.data(), kWidth * 4, kWidth, 2);
  ConvertIndexedPixelsWith(ConversionPath::Table, in.data(), kWidth, palette.data(), table.data(),
                           kWidth * 4, kWidth, 2);
  EXPECT_EQ(chosen, table);
}

}  // namespace
}  // namespace platform::sdl
