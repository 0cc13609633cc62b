// The rows of a ray: a triangle of points relative to the rays' centre, cut into one span a row
// between the two places where the row crosses its edges. Both effect routines' rays use it.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "effects/raster/raster_spans.h"
#include "effects/raster/remap_primitives.h"

namespace zr3::raster {

// The crossing of row y with the edge a-b, when there is one.
inline bool RayCrossing(FxPoint a, FxPoint b, int32_t y, int32_t& x) {
  const int32_t rise = b.y - a.y;
  x = (y - a.y) * rise == 0 ? a.x : a.x + Trunc(static_cast<double>(b.x - a.x) / rise * (y - a.y));
  return x >= std::min(a.x, b.x) && x <= std::max(a.x, b.x) && y >= std::min(a.y, b.y) &&
         y <= std::max(a.y, b.y);
}

// For each row of the triangle (box: its bounding box) inside the play view, fn(row, x0, x1)
// with the screen columns x0 up to x1 (end exclusive) between its two crossings, cut to columns
// 32 to 607. The edges are searched (0,1), (1,2), (2,0), skipping level ones; a second crossing
// equal to the first is dropped, and a row without two crossings has no span.
template <typename Fn>
void ForEachRaySpan(const std::array<FxPoint, 3>& p, const PointBounds& box, int32_t cx, int32_t cy,
                    Fn fn) {
  const int32_t last = std::min(kViewBottom - cy, box.max_y);
  for (int32_t y = std::max(kViewTop - cy, box.min_y); y <= last; ++y) {
    int32_t found[2] = {0, 0};
    int count = 0;
    for (size_t e = 0; e < 3 && count < 2; ++e) {
      const FxPoint a = p[e], b = p[(e + 1) % 3];
      int32_t x = 0;
      if (a.y == b.y || !RayCrossing(a, b, y, x)) continue;
      if (count == 1 && x == found[0]) continue;
      found[count++] = x;
    }
    if (count < 2) continue;
    const int32_t left =
        std::max(std::min(found[0], found[1]), std::max(kViewLeft - cx, box.min_x));
    const int32_t right =
        std::min(std::max(found[0], found[1]), std::min(kViewRight - cx, box.max_x));
    fn(cy + y, cx + left, cx + right);
  }
}

}  // namespace zr3::raster
