// The row spans every raster primitive of the effect scenes is built from: the play view they
// clip to, fills, remaps through a BlendTable row, the coarse remap that reads one pixel in four,
// and the 4 x 4 ordered-dither masks.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/color_tables.h"
#include "engine/pixel_view.h"

namespace zr3::raster {

// The play view of the 640 x 480 back buffer: columns 32 to 607, rows 16 to 367.
constexpr int kViewLeft = 32;
constexpr int kViewTop = 16;
constexpr int kViewRight = 607;   // last column
constexpr int kViewBottom = 367;  // last row

// A 4 x 4 mask indexed by (x & 3) + 4 * (y & 3) in screen coordinates.
using DitherMask = std::array<uint8_t, 16>;
constexpr DitherMask kD1 = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr DitherMask kD2 = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0};
constexpr DitherMask kD4 = {1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0};
constexpr DitherMask kD6 = {1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1, 0, 0, 1, 0, 1};
constexpr DitherMask kD8 = {1, 0, 1, 0, 0, 1, 0, 1, 1, 0, 1, 0, 0, 1, 0, 1};

inline bool MaskSet(const DitherMask& mask, int x, int y) {
  return mask[static_cast<size_t>((x & 3) + 4 * (y & 3))] != 0;
}

inline const uint8_t* RemapRow(int row) {
  return BlendTable.data() + static_cast<size_t>(row & 255) * 256;
}

// Truncation toward zero, held within +-2^30 so that sums with screen coordinates cannot
// overflow whatever the radii.
inline int32_t Trunc(double v) {
  constexpr double kLimit = 1 << 30;
  if (!(v > -kLimit)) return v != v ? 0 : -(1 << 30);
  return v < kLimit ? static_cast<int32_t>(v) : (1 << 30);
}

// Half width trunc(sqrt(radicand) * scale), 0 for a negative radicand.
inline int32_t HalfWidth(double radicand, double scale = 1.0) {
  if (!(radicand >= 0)) return 0;
  return Trunc(std::sqrt(radicand) * scale);
}

// A view of the buffer that only hands out columns and rows of the play view that the buffer
// also holds, so that no primitive writes outside either whatever its arguments.
class Target {
 public:
  explicit Target(PixelView view)
      : view_(view),
        left_(kViewLeft),
        right_(view.pixels == nullptr ? 0 : std::min(kViewRight + 1, view.width)),
        top_(kViewTop),
        bottom_(view.pixels == nullptr ? 0 : std::min(kViewBottom + 1, view.height)) {}

  bool HasRow(int y) const { return y >= top_ && y < bottom_; }
  int Top() const { return top_; }
  int Bottom() const { return bottom_; }  // exclusive

  // Columns [x0, x1) of row y, cut to the view; fn(pixel, x) for each.
  template <typename Fn>
  void Span(int y, int x0, int x1, Fn fn) const {
    if (!HasRow(y)) return;
    x0 = std::max(x0, left_);
    x1 = std::min(x1, right_);
    uint8_t* row = view_.Row(y);
    for (int x = x0; x < x1; ++x) fn(row[x], x);
  }

  void Fill(int y, int x0, int x1, uint8_t colour) const {
    x0 = std::max(x0, left_);
    x1 = std::min(x1, right_);
    if (HasRow(y) && x0 < x1) std::memset(view_.Row(y) + x0, colour, static_cast<size_t>(x1 - x0));
  }
  void Remap(int y, int x0, int x1, int row) const {
    const uint8_t* map = RemapRow(row);
    Span(y, x0, x1, [map](uint8_t& p, int) { p = map[p]; });
  }
  // Colour where the mask is set, the rest left alone.
  void Dither(int y, int x0, int x1, const DitherMask& mask, uint8_t colour) const {
    Span(y, x0, x1, [&](uint8_t& p, int x) {
      if (MaskSet(mask, x, y)) p = colour;
    });
  }
  // on where the mask is set, off elsewhere.
  void Dither2(int y, int x0, int x1, const DitherMask& mask, uint8_t on, uint8_t off) const {
    Span(y, x0, x1, [&](uint8_t& p, int x) { p = MaskSet(mask, x, y) ? on : off; });
  }
  // The coarse remap of the glow discs: spans of more than 4 pixels are remapped pixel by pixel
  // up to the next multiple of 4 (1 to 4 pixels), then in groups of four that all take the
  // remapped value of their first pixel, then the last end & 3 pixels one by one.
  void RemapCoarse(int y, int x0, int x1, int row) const {
    x0 = std::max(x0, left_);
    x1 = std::min(x1, right_);
    if (!HasRow(y) || x1 <= x0) return;
    if (x1 - x0 <= 4) {
      Remap(y, x0, x1, row);
      return;
    }
    const uint8_t* map = RemapRow(row);
    uint8_t* line = view_.Row(y);
    const int groups = x0 + 4 - (x0 & 3);
    const int tail = x1 & ~3;
    Remap(y, x0, groups, row);
    for (int x = groups; x < tail; x += 4) {
      const uint8_t v = map[line[x]];
      line[x] = line[x + 1] = line[x + 2] = line[x + 3] = v;
    }
    Remap(y, tail, x1, row);
  }
  // Row y for writing columns Left() to Right() - 1; null outside the view.
  uint8_t* Line(int y) const { return HasRow(y) ? view_.Row(y) : nullptr; }
  int Left() const { return left_; }
  int Right() const { return right_; }  // exclusive

 private:
  PixelView view_;
  int left_, right_, top_, bottom_;
};

// The light bands of the pillar and the light rings, from the outermost left end in.
inline void LightBands(const Target& t, int32_t y, const int32_t (&l)[8], const int32_t (&r)[8]) {
  t.Dither(y, l[7], l[6], kD1, 22);
  t.Dither(y, l[6], l[5], kD2, 22);
  t.Dither(y, l[5], l[4], kD6, 22);
  t.Fill(y, l[4], l[3], 22);
  t.Dither2(y, l[3], l[2], kD8, 22, 21);
  t.Fill(y, l[2], l[1], 21);
  t.Dither2(y, l[1], l[0], kD8, 21, 17);
  t.Fill(y, l[0], r[0], 17);
  t.Dither2(y, r[0], r[1], kD8, 21, 17);
  t.Fill(y, r[1], r[2], 21);
  t.Dither2(y, r[2], r[3], kD8, 22, 21);
  t.Fill(y, r[3], r[4], 22);
  t.Dither(y, r[4], r[5], kD6, 22);
  t.Dither(y, r[5], r[6], kD2, 22);
  t.Dither(y, r[6], r[7], kD1, 22);
}

}  // namespace zr3::raster
