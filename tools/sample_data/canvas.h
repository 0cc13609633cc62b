// A small 8-bit drawing surface for the sample data's pictures, sheets and icons, with the 5 x 7
// letter shapes of the mini font and Japanese text from the glyph service.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "tools/map_builder.h"

namespace zr3::sample {

struct Point {
  double x;
  double y;
};

class Canvas {
 public:
  Canvas(int width, int height, uint8_t fill);

  int Width() const { return width_; }
  int Height() const { return height_; }
  const std::vector<uint8_t>& Pixels() const { return pixels_; }

  // Writes outside the canvas are dropped; reads outside give the fill value 0.
  void Set(int x, int y, uint8_t value);
  uint8_t Get(int x, int y) const;

  void FillRect(int x, int y, int width, int height, uint8_t value);
  void FrameRect(int x, int y, int width, int height, uint8_t value);  // one pixel wide
  void Disc(int cx, int cy, int radius, uint8_t value);
  // Pixels whose centre lies inside the polygon (even-odd rule).
  void FillPolygon(const std::vector<Point>& points, uint8_t value);
  // Every pixel of value `around` that touches (in eight directions) a pixel of value `inside`
  // becomes `value`.
  void Outline(uint8_t inside, uint8_t around, uint8_t value);
  // Copies src with its top-left at (x, y); pixels of value key are skipped when key >= 0.
  void Paste(const Canvas& src, int x, int y, int key = -1);

 private:
  int width_;
  int height_;
  std::vector<uint8_t> pixels_;
};

// The 5 x 7 shape of an ASCII character 0x20..0x5F (lower case is drawn as upper case): seven
// rows, bit 4 the leftmost column. Other characters are blank.
const uint8_t* LetterRows(char c);

// ASCII text in the 5 x 7 letters, each cell 6 x 8 pixels times scale; returns the width drawn.
int DrawLetters(Canvas& canvas, int x, int y, std::string_view ascii, uint8_t ink, int scale);
int LettersWidth(std::string_view ascii, int scale);

// UTF-8 text drawn with the game's Gothic face at a cell height (1..32) times scale, ink rows
// chosen by `ink(row within the text's height)`, with a one-pixel outline of `outline`. Draws
// nothing (and returns 0) when the face is not installed; else the width drawn.
int DrawJapanese(Canvas& canvas, int x, int y, std::string_view utf8, int height, int scale,
                 uint8_t (*ink)(int row, int rows), uint8_t outline);
int JapaneseWidth(std::string_view utf8, int height, int scale);

// A deterministic hash of two coordinates and a seed, 0..65535.
uint32_t Hash2(int x, int y, uint32_t seed);

// The 16 x 16 chip of the canvas whose top-left pixel is (x0, y0).
tools::ChipPixels ChipOf(const Canvas& c, int x0 = 0, int y0 = 0);

}  // namespace zr3::sample
