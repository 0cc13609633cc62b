/*
 * Draws discs, rectangles and vertical lines one row at a time, either in a solid colour or
 * through a BlendTable row, and offers bounding and rotation helpers for 16-bit points. Each
 * drawing routine wraps the buffer in a Target, limits its rows to the play view and passes
 * half-open spans on. The two discs share one row generator and differ only in how they write a
 * row and treat its right end.
 */
#include "effects/raster/remap_primitives.h"

#include <algorithm>

#include "effects/raster/raster_spans.h"

namespace zr3 {

using namespace raster;

namespace {

// The disc's rows and half widths; fn(y, h) for each.
template <typename Fn>
void DiscRows(int32_t cy, int32_t rx, int32_t ry, Fn fn) {
  // Keeping dy within -ry to ry - 1 keeps the root's argument from going negative, and for ry of 0
  // or less the loop is empty, so the division by ry is not reached. With rx = 20, ry = 10 and dy
  // = 6 the half width is 8 * 20 / 10 = 16.
  const int32_t first = std::max(-ry, kViewTop - cy);
  const int32_t end = std::min(ry, kViewBottom - cy);
  const double rr = static_cast<double>(ry) * ry;
  for (int32_t dy = first; dy < end; ++dy) {
    const double root = std::sqrt(rr - static_cast<double>(dy) * dy);
    fn(cy + dy, Trunc(root * rx / ry));
  }
}

}  // namespace

void RemapDisc(PixelView dst, int32_t cx, int32_t cy, int32_t rx, int32_t ry, int row) {
  const Target t(dst);
  DiscRows(cy, rx, ry, [&](int32_t y, int32_t h) {
    // The limit 607 is an exclusive end here, so column 607 stays untouched; FillDisc leaves the
    // cut to Target and can reach it.
    t.Remap(y, std::max(cx - h, kViewLeft), std::min(cx + h, kViewRight), row);
  });
}

void FillDisc(PixelView dst, int32_t cx, int32_t cy, int32_t rx, int32_t ry, uint8_t colour) {
  const Target t(dst);
  DiscRows(cy, rx, ry, [&](int32_t y, int32_t h) { t.Fill(y, cx - h, cx + h, colour); });
}

PointBounds PointsBounds(std::span<const FxPoint> points, int n) {
  if (points.empty()) return {};
  PointBounds b{points[0].x, points[0].x, points[0].y, points[0].y};
  const size_t count = std::min(points.size(), static_cast<size_t>(std::max(n, 0)));
  for (size_t i = 1; i < count; ++i) {
    b.min_x = std::min<int32_t>(b.min_x, points[i].x);
    b.max_x = std::max<int32_t>(b.max_x, points[i].x);
    b.min_y = std::min<int32_t>(b.min_y, points[i].y);
    b.max_y = std::max<int32_t>(b.max_y, points[i].y);
  }
  return b;
}

void RotatePointsBy(std::span<FxPoint> points, int n, int32_t a, int32_t cx, int32_t cy,
                    const FxTable& cos, const FxTable& sin) {
  const int32_t c = cos[static_cast<size_t>(a & 255)];
  const int32_t s = sin[static_cast<size_t>(a & 255)];
  const size_t count = std::min(points.size(), static_cast<size_t>(std::max(n, 0)));
  for (size_t i = 0; i < count; ++i) {
    // Both offsets are taken before either coordinate is written, since y needs the unrotated x.
    // The shift by 8 makes a table value of 256 a factor of one.
    const int32_t dx = static_cast<int16_t>(points[i].x - cx);
    const int32_t dy = static_cast<int16_t>(points[i].y - cy);
    points[i].x = static_cast<int16_t>(cx + ((dx * c - dy * s) >> 8));
    points[i].y = static_cast<int16_t>(cy + ((dx * s + dy * c) >> 8));
  }
}

void RotatePoints(std::span<FxPoint> points, int n, int32_t a, int32_t cx, int32_t cy) {
  RotatePointsBy(points, n, a, cx, cy, FxCos, FxSin);
}

void RemapRect(PixelView dst, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int row) {
  const Target t(dst);
  for (int32_t y = std::max(y1, kViewTop); y <= std::min(y2, kViewBottom); ++y) {
    // The + 1 turns the inclusive right column into the exclusive end Remap expects.
    t.Remap(y, std::max(x1, kViewLeft), std::min(x2, kViewRight) + 1, row);
  }
}

void DrawVLine(PixelView dst, int32_t x, int32_t y1, int32_t y2, uint8_t colour) {
  if (x < kViewLeft || x > kViewRight) return;
  const Target t(dst);
  for (int32_t y = std::max(y1, kViewTop); y <= std::min(y2, kViewBottom); ++y) {
    t.Fill(y, x, x + 1, colour);
  }
}

}  // namespace zr3
