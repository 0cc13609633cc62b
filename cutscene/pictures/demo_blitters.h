// The software blitters of cut-scene objects: screen-door dithers by a 4 x 4 threshold matrix,
// the wave, the translucent blend through a colour lookup table, the plain copy and the dithered
// rectangle fill. Each draws the source rectangle src of source at (x, y) of dest; dither rows
// and columns count from the rectangle's top-left corner. Nothing is read outside source nor
// written outside dest, and an empty rectangle, x > 640 or y > 480 draws nothing.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "engine/pixel_view.h"
#include "platform/types.h"

namespace zr3 {

using DemoRgb = std::array<uint8_t, 3>;
constexpr int kDitherLevels = 16;

// The threshold of row r and column c (each mod 4): at level k the pixel is on when k >= it.
int DitherThreshold(int row, int column);
inline bool DitherOn(int level, int row, int column) {
  return level >= DitherThreshold(row, column);
}

// Source pixels whose position is on at level are written; with key, pixels equal to it are
// skipped and the matrix column counts only the pixels that are not.
void DitherOver(PixelView dest, int x, int y, PixelView source, platform::Rect src, int level,
                std::optional<uint8_t> key);
// Every pixel is written: the source pixel where its position is on at level, white elsewhere.
void DitherTowardWhite(PixelView dest, int x, int y, PixelView source, platform::Rect src,
                       int level, uint8_t white);
// Each source row s is shifted by trunc(sin((s - src.top + phase + y) * 3.14 / 180) * 10)
// columns; what the shift would take from outside source is left as it is.
void WaveCopy(PixelView dest, int x, int y, PixelView source, platform::Rect src, int phase);
// Every pixel, as it is.
void PlainCopy(PixelView dest, int x, int y, PixelView source, platform::Rect src);
// Each pixel becomes lookup's entry for the mix of the destination's and the source's colours
// (in palette) at weights 16 - level and level, each component a 5-bit value.
void TranslucentBlend(PixelView dest, int x, int y, PixelView source, platform::Rect src, int level,
                      std::span<const DemoRgb, 256> palette, std::span<const uint8_t> lookup);
// The on positions of area (counted from its corner) at level become colour.
void DitherFill(PixelView dest, platform::Rect area, int level, uint8_t colour);

}  // namespace zr3
