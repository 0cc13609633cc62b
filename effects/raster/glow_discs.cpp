/*
 * Paints nested ellipses row by row: WalkRows works out the clipped left and right ends of each
 * ellipse in a row, and the callback paints the spans between them. The two discs share DrawDisc
 * and differ only in remap rows and core colour, while the rings hand their eight pairs of ends to
 * LightBands.
 */
#include "effects/raster/glow_discs.h"

#include <algorithm>

#include "effects/raster/raster_spans.h"

namespace zr3 {

using namespace raster;

namespace {

// The row walk of all three: fn(y, left ends, right ends) with the ends of `count` ellipses of
// squared radii q (innermost first).
template <size_t N, typename Fn>
void WalkRows(int32_t cx, int32_t cy, int32_t e, const double (&q)[N], double s, Fn fn) {
  // Six times e is enough for the widest ring: at e = r its radius is sqrt(6) * r, about 2.45r.
  const int32_t extent = Trunc(e * 6.0);
  const int32_t end = std::min(extent, kViewBottom + 1 - cy);
  for (int32_t dy = std::max(-extent, kViewTop - cy); dy < end; ++dy) {
    int32_t l[N], r[N];
    for (size_t k = 0; k < N; ++k) {
      const int32_t h = HalfWidth(q[k] - static_cast<double>(dy) * dy, s);
      // Each end is clamped on one side only, so an ellipse wholly left or right of the view
      // arrives as l beyond r.
      l[k] = std::max(cx - h, kViewLeft);
      r[k] = std::min(cx + h, kViewRight);
    }
    fn(cy + dy, l, r);
  }
}

void DrawDisc(PixelView dst, int32_t cx, int32_t cy, int32_t e, double s, int outer_row,
              int inner_row, uint8_t core) {
  const Target t(dst);
  const double q = static_cast<double>(e) * e;
  // The factors apply to squares: e = 100 gives radii of 100, about 102.5 and about 104.9.
  const double radii[3] = {q, 1.05 * q, 1.1 * q};
  WalkRows(cx, cy, e, radii, s, [&](int32_t y, const int32_t(&l)[3], const int32_t(&r)[3]) {
    t.RemapCoarse(y, l[2], l[1], outer_row);
    t.RemapCoarse(y, l[1], l[0], inner_row);
    t.Fill(y, l[0], r[0], core);
    t.RemapCoarse(y, r[0], r[1], inner_row);
    t.RemapCoarse(y, r[1], r[2], outer_row);
  });
}

}  // namespace

void DrawGlowDisc(PixelView dst, int32_t cx, int32_t cy, int32_t e, int32_t /*r*/, double s) {
  DrawDisc(dst, cx, cy, e, s, 13, 14, 255);
}

void DrawDarkDisc(PixelView dst, int32_t cx, int32_t cy, int32_t e, int32_t /*r*/, double s) {
  DrawDisc(dst, cx, cy, e, s, 12, 11, 0);
}

void DrawLightRings(PixelView dst, int32_t cx, int32_t cy, int32_t e, int32_t r, double s) {
  static constexpr double kScale[8] = {1, 1.2, 1.3, 1.4, 1.5, 2, 4, 6};
  const Target t(dst);
  double radii[8];
  for (int k = 0; k < 8; ++k) radii[k] = static_cast<double>(r) * r * kScale[k];
  WalkRows(cx, cy, e, radii, s, [&](int32_t y, const int32_t(&l)[8], const int32_t(&rt)[8]) {
    LightBands(t, y, l, rt);
  });
}

}  // namespace zr3
