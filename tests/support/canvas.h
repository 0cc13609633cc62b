// A 640 x 480 destination of 8-bit pixels whose rows are wider than the screen, allocated to its
// exact size: drawing past the last row is caught by the sanitizers, past column 639 by
// MarginUntouched.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/pixel_view.h"

namespace zr3 {

struct Canvas {
  static constexpr int kPitch = 700;
  static constexpr uint8_t kPaper = 7;  // a value no frame, icon or text colour uses
  std::vector<uint8_t> pixels = std::vector<uint8_t>(kPitch * 480, kPaper);

  uint8_t* bits() { return pixels.data(); }
  PixelView view() { return PixelView{pixels.data(), 640, 480, kPitch}; }
  uint8_t at(int x, int y) const { return pixels[y * kPitch + x]; }
  void Clear() { std::fill(pixels.begin(), pixels.end(), kPaper); }
  bool Blank() const {
    return std::all_of(pixels.begin(), pixels.end(), [](uint8_t p) { return p == kPaper; });
  }
  // Glyph ink (the text colours are 210 and above; frames and paper are far below) in the w x h
  // cell at (x, y).
  bool Ink(int x, int y, int w = 8, int h = 16) const {
    for (int r = y; r < y + h; ++r) {
      for (int c = x; c < x + w; ++c) {
        if (at(c, r) >= 200) return true;
      }
    }
    return false;
  }
  bool MarginUntouched() const {
    for (int y = 0; y < 480; ++y) {
      for (int x = 640; x < kPitch; ++x) {
        if (at(x, y) != kPaper) return false;
      }
    }
    return true;
  }
};

}  // namespace zr3
