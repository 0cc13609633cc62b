// A 640 x 480 back buffer for the raster tests: a wider pitch and a margin row above and below,
// so that a write outside the screen shows; a background that differs from pixel to pixel (or
// only from row to row, for the coarse remaps); remap rows 11 to 14 that are easy to predict;
// and a comparison against an expected picture that names the first pixels that differ.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/color_tables.h"
#include "engine/pixel_view.h"

namespace zr3::test {

constexpr int kPitch = 700;
constexpr uint8_t kMargin = 0xEE;

// Row r of the blend table (11 to 14) maps p to p + 10 r (mod 256): remapped twice shows.
inline uint8_t Remapped(int row, uint8_t p) {
  return static_cast<uint8_t>(p + 10 * row);
}
inline void SetRemapRows() {
  for (int row = 11; row <= 14; ++row) {
    for (int p = 0; p < 256; ++p)
      BlendTable[row * 256 + p] = Remapped(row, static_cast<uint8_t>(p));
  }
}

inline uint8_t Background(int x, int y) {
  return static_cast<uint8_t>((x * 7 + y * 3) % 97 + 30);
}
inline uint8_t RowBackground(int /*x*/, int y) {
  return static_cast<uint8_t>(y % 97 + 30);
}

struct Screen {
  std::vector<uint8_t> bytes = std::vector<uint8_t>(kPitch * 482, kMargin);

  explicit Screen(uint8_t (*background)(int, int) = Background) {
    SetRemapRows();
    for (int y = 0; y < 480; ++y) {
      for (int x = 0; x < 640; ++x) At(x, y) = background(x, y);
    }
  }
  PixelView View() { return PixelView{bytes.data() + kPitch, 640, 480, kPitch}; }
  uint8_t& At(int x, int y) { return bytes[static_cast<size_t>(kPitch * (y + 1) + x)]; }
};

// The screen as it should be: expected(x, y, before) for every pixel of the 640 x 480 screen,
// the margins untouched.
inline ::testing::AssertionResult Matches(Screen& drawn, uint8_t (*background)(int, int),
                                          const std::function<int(int, int, int)>& expected) {
  Screen want(background);
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x)
      want.At(x, y) = static_cast<uint8_t>(expected(x, y, want.At(x, y)));
  }
  int wrong = 0;
  ::testing::AssertionResult result = ::testing::AssertionFailure();
  for (size_t i = 0; i < drawn.bytes.size(); ++i) {
    if (drawn.bytes[i] == want.bytes[i]) continue;
    const int y = static_cast<int>(i / kPitch) - 1;
    const int x = static_cast<int>(i % kPitch);
    if (++wrong <= 8) {
      result << " (" << x << ", " << y << ") is " << int{drawn.bytes[i]} << " not "
             << int{want.bytes[i]} << ";";
    }
  }
  if (wrong == 0) return ::testing::AssertionSuccess();
  return result << " " << wrong << " pixels differ";
}

inline bool InView(int x, int y) {
  return x >= 32 && x <= 607 && y >= 16 && y <= 367;
}

// The 4 x 4 dither masks, written out as rows of the screen.
inline bool Dither(int ones, int x, int y) {
  static const char* const kRows[9][4] = {{},
                                          {"1000", "0000", "0000", "0000"},
                                          {"1000", "0000", "0010", "0000"},
                                          {},
                                          {"1010", "0000", "1010", "0000"},
                                          {},
                                          {"1000", "0101", "0010", "0101"},
                                          {},
                                          {"1010", "0101", "1010", "0101"}};
  return kRows[ones][y & 3][x & 3] == '1';
}

}  // namespace zr3::test
