/*
 * Draws 8-bit pictures pixel by pixel into a view, with effects that choose, shift or mix the
 * source pixels. The picture blitters first pass through Prepare, which trims the source
 * rectangle, and then test each destination pixel before writing. EachPixel holds that loop for
 * the effects that handle every pixel alike, while the keyed dither and the wave run their own
 * because their column or source position depends on the row's contents or shift.
 */
#include "cutscene/pictures/demo_blitters.h"

#include <algorithm>
#include <cmath>

namespace zr3 {

namespace {

// Holds each value from 1 to 16 once, so level k turns on k pixels of every 4 x 4 block: level 0
// none, level 16 all.
constexpr int kThresholds[4][4] = {
    {12, 4, 9, 1},
    {6, 16, 8, 14},
    {10, 2, 11, 3},
    {7, 13, 5, 15},
};
constexpr int kScreenRight = 640;
constexpr int kScreenBottom = 480;
constexpr double kWaveDegree = 3.14 / 180;  // the wave's own constant, not pi
constexpr double kWaveAmplitude = 10;
constexpr size_t kLookupEntries = 32 * 32 * 32;

// The source rectangle inside source; false when nothing is left to draw.
bool Prepare(PixelView source, platform::Rect& src, int x, int y) {
  if (src.Empty() || x > kScreenRight || y > kScreenBottom) return false;
  // Only src is trimmed. The trimmed corner is still drawn at (x, y), and dither rows and columns
  // count from it.
  src.left = std::max(src.left, 0);
  src.top = std::max(src.top, 0);
  src.right = std::min(src.right, source.width);
  src.bottom = std::min(src.bottom, source.height);
  return !src.Empty();
}

bool Inside(PixelView view, int x, int y) {
  return x >= 0 && y >= 0 && x < view.width && y < view.height;
}

// Calls put(dest pixel, source pixel, row, column) for each pixel of src that lands in dest; row
// and column count from src's corner.
template <typename Put>
void EachPixel(PixelView dest, int x, int y, PixelView source, platform::Rect src, Put put) {
  if (!Prepare(source, src, x, y)) return;
  for (int r = 0; r < src.Height(); ++r) {
    const int dy = y + r;
    if (dy < 0 || dy >= dest.height) continue;
    const uint8_t* from = source.Row(src.top + r) + src.left;
    uint8_t* to = dest.Row(dy);
    for (int c = 0; c < src.Width(); ++c) {
      if (Inside(dest, x + c, dy)) put(to[x + c], from[c], r, c);
    }
  }
}

}  // namespace

int DitherThreshold(int row, int column) {
  return kThresholds[row & 3][column & 3];
}

void DitherOver(PixelView dest, int x, int y, PixelView source, platform::Rect src, int level,
                std::optional<uint8_t> key) {
  if (!Prepare(source, src, x, y)) return;
  for (int r = 0; r < src.Height(); ++r) {
    const int dy = y + r;
    const uint8_t* from = source.Row(src.top + r) + src.left;
    int column = 0;  // with a key, key pixels do not count
    for (int c = 0; c < src.Width(); ++c) {
      if (key && from[c] == *key) continue;
      const bool on = DitherOn(level, r, key ? column : c);
      // Counted even when the pixel falls outside dest, so the pattern does not slide as a picture
      // leaves the screen. For row 0 holding key, A, B, C at level 4, the columns are 0, 1 and 2
      // with thresholds 12, 4 and 9, so only B is drawn.
      ++column;
      if (on && Inside(dest, x + c, dy)) dest.Row(dy)[x + c] = from[c];
    }
  }
}

void DitherTowardWhite(PixelView dest, int x, int y, PixelView source, platform::Rect src,
                       int level, uint8_t white) {
  EachPixel(dest, x, y, source, src, [&](uint8_t& to, uint8_t from, int r, int c) {
    to = DitherOn(level, r, c) ? from : white;
  });
}

void WaveCopy(PixelView dest, int x, int y, PixelView source, platform::Rect src, int phase) {
  if (!Prepare(source, src, x, y)) return;
  for (int r = 0; r < src.Height(); ++r) {
    const int dy = y + r;
    if (dy < 0 || dy >= dest.height) continue;
    // r + y is the destination row, so the wave stays tied to the screen when the picture moves.
    // The cast drops the fraction: a sum of 30 gives 4.99 and shifts by 4.
    const int shift = static_cast<int>(std::sin((r + phase + y) * kWaveDegree) * kWaveAmplitude);
    // Left without src.left, because the shift may reach source pixels on either side of src.
    const uint8_t* from = source.Row(src.top + r);
    for (int c = 0; c < src.Width(); ++c) {
      const int sx = src.left + c + shift;
      if (sx >= 0 && sx < source.width && Inside(dest, x + c, dy)) dest.Row(dy)[x + c] = from[sx];
    }
  }
}

void PlainCopy(PixelView dest, int x, int y, PixelView source, platform::Rect src) {
  EachPixel(dest, x, y, source, src, [](uint8_t& to, uint8_t from, int, int) { to = from; });
}

void TranslucentBlend(PixelView dest, int x, int y, PixelView source, platform::Rect src, int level,
                      std::span<const DemoRgb, 256> palette, std::span<const uint8_t> lookup) {
  if (lookup.size() < kLookupEntries) return;
  EachPixel(dest, x, y, source, src, [&](uint8_t& to, uint8_t from, int, int) {
    const DemoRgb& d = palette[to];
    const DemoRgb& s = palette[from];
    int mix[3];
    for (int i = 0; i < 3; ++i)
      mix[i] = std::clamp((d[i] * (kDitherLevels - level) + s[i] * level) / 128, 0, 31);
    to = lookup[mix[0] + 32 * mix[1] + 1024 * mix[2]];
  });
}

void DitherFill(PixelView dest, platform::Rect area, int level, uint8_t colour) {
  for (int r = 0; r < area.Height(); ++r) {
    for (int c = 0; c < area.Width(); ++c) {
      // The pattern counts from the area's own corner even when that lies outside dest.
      if (DitherOn(level, r, c) && Inside(dest, area.left + c, area.top + r))
        dest.Row(area.top + r)[area.left + c] = colour;
    }
  }
}

}  // namespace zr3
