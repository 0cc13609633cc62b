/*
 * Rasterises the shapes of the effect scenes by reducing each one to horizontal spans that a
 * Target clips and then fills, remaps or dithers. Curved shapes go through row generators that
 * compute half widths from squared radii and pass them to a callback, while polygons search their
 * edges for two crossings a row. Lines are the exception: they are clipped by their ends and
 * plotted pixel by pixel against the buffer's own size. Tile copying works on plain memory, and
 * the whole-view fill is the one routine that locks a surface itself; the others draw into the
 * view they are given.
 */
#include "effects/raster/scene_primitives.h"

#include <algorithm>
#include <cstring>

#include "effects/raster/raster_spans.h"
#include "engine/display.h"
#include "engine/work_areas.h"

namespace zr3 {

using namespace raster;

namespace {

// Because of this range FillPolygon cannot draw 11 to 14 as plain colours; 12 remaps, 15 fills.
bool IsRemapRow(int value) {
  return value >= 11 && value <= 14;
}

// The first two different crossings of row y with the polygon's edges, if there are two.
bool PolygonCrossings(std::span<const FxPoint> points, int n, int32_t y, int32_t& a, int32_t& b) {
  // Reads points[i + 1], so the caller must supply n + 1 points. On a false return a may already
  // hold a lone crossing, so the outputs count only when the result is true.
  bool have_first = false;
  for (int i = 0; i < n; ++i) {
    const FxPoint p = points[static_cast<size_t>(i)];
    const FxPoint q = points[static_cast<size_t>(i) + 1];
    // A level edge has no single crossing and would divide by zero below; its neighbours supply
    // the row's ends.
    if (p.y == q.y) continue;
    const double x =
        y == p.y ? p.x : p.x + static_cast<double>(q.x - p.x) / (q.y - p.y) * (y - p.y);
    if (x < std::min(p.x, q.x) || x > std::max(p.x, q.x)) continue;
    if (y < std::min(p.y, q.y) || y > std::max(p.y, q.y)) continue;
    const int32_t crossing = Trunc(x);
    // Where a row passes through a vertex, both edges meeting there give the same column. Dropping
    // the repeat lets a later edge supply the other end of the span. The comparison is on
    // truncated columns, so crossings that fall in one column also count as equal.
    if (!have_first) {
      a = crossing;
      have_first = true;
    } else if (crossing != a) {
      b = crossing;
      return true;
    }
  }
  return false;
}

struct Line {
  int32_t x0, y0, x1, y1;
};

// Moves (x, y), an end of the line, onto each border it lies beyond, in the order left, top,
// right, bottom, along the line through the line's first end.
void ClipEnd(Line& l, int32_t& x, int32_t& y) {
  // In 64 bits, held within +-2^30: an end that a clip throws far off cannot overflow the next.
  const auto along = [](int64_t from, int64_t distance, int64_t rise, int64_t run) {
    // A level or upright line keeps its other coordinate, and the zero run is caught before the
    // division.
    if (distance == 0 || rise == 0 || run == 0) return static_cast<int32_t>(from);
    const double term =
        static_cast<double>(rise) / static_cast<double>(run) * static_cast<double>(distance);
    return static_cast<int32_t>(std::clamp<int64_t>(from + Trunc(term), -(1 << 30), 1 << 30));
  };
  // x and y refer to members of l itself, so in each step the other coordinate must be computed
  // before the clipped one is overwritten. For the line (0, 100) to (64, 164) the left border
  // gives y = 100 + 64 / 64 * 32 = 132, and only then does x become 32.
  if (x < kViewLeft) {
    y = along(l.y0, int64_t{kViewLeft} - l.x0, int64_t{l.y1} - l.y0, int64_t{l.x1} - l.x0);
    x = kViewLeft;
  }
  if (y < kViewTop) {
    x = along(l.x0, int64_t{kViewTop} - l.y0, int64_t{l.x1} - l.x0, int64_t{l.y1} - l.y0);
    y = kViewTop;
  }
  if (x > kViewRight) {
    y = along(l.y0, int64_t{kViewRight} - l.x0, int64_t{l.y1} - l.y0, int64_t{l.x1} - l.x0);
    x = kViewRight;
  }
  if (y > kViewBottom) {
    x = along(l.x0, int64_t{kViewBottom} - l.y0, int64_t{l.x1} - l.x0, int64_t{l.y1} - l.y0);
    y = kViewBottom;
  }
}

// One pass for each end, the first end first. A line through a corner region can keep an end
// outside the view after its pass; it is drawn where it then lies, on the frame around the view.
void ClipLine(Line& l) {
  ClipEnd(l, l.x0, l.y0);
  // This pass measures from the first end as the pass above left it, so swapping the two can
  // change the rounding.
  ClipEnd(l, l.x1, l.y1);
}

// Passes on the squared half width before any scaling, so that each caller applies rx and ry with
// its own order of operations.
template <typename Fn>
void EllipseRows(int32_t cy, int32_t ry, int32_t first, int32_t end, Fn fn) {
  const double rr = static_cast<double>(ry) * ry;
  for (int32_t dy = first; dy < end; ++dy) fn(cy + dy, rr - static_cast<double>(dy) * dy);
}

void RemapEllipseRows(const Target& t, int32_t cx, int32_t cy, int32_t rx, int32_t ry, int row,
                      int32_t first, int32_t end) {
  EllipseRows(cy, ry, first, end, [&](int32_t y, double radicand) {
    // The upper half visits dy = 0 even when ry is 0, so the division needs this guard; the row
    // then gets an empty span.
    const int32_t h = ry == 0 || radicand < 0 ? 0 : Trunc(std::sqrt(radicand) * rx / ry);
    t.Remap(y, std::max(cx - h, kViewLeft), std::min(cx + h, kViewRight), row);
  });
}

// The rows of a ring and the two half widths of each; fn(y, outer half, inner half).
template <typename Width, typename Fn>
void RingRows(int32_t outer, int32_t inner, int32_t cy, Width width, Fn fn) {
  // Without this a negative inner radius would square to a positive number and cut a hole. At 0
  // the inner half width is 0 on each row and the two spans meet at cx. The same happens in rows
  // beyond the inner circle: outer 5, inner 3, dy 4 gives half widths 3 and 0.
  inner = std::max(inner, 0);
  const int32_t end = std::min(outer, kViewBottom - cy);
  for (int32_t dy = std::max(-outer, kViewTop - cy); dy < end; ++dy) {
    const double d2 = static_cast<double>(dy) * dy;
    fn(cy + dy, width(outer, d2), width(inner, d2));
  }
}

int32_t RoundWidth(int32_t r, double d2) {
  return HalfWidth(static_cast<double>(r) * r - d2);
}

// sqrt(r^2 - dy^2) * (k * r) / r, 0 for r = 0.
template <int kTenths>
int32_t StretchedWidth(int32_t r, double d2) {
  // The guard avoids dividing by r. With kTenths = 12, r = 10 and dy = 6 the result is trunc(8 *
  // 12 / 10) = 9.
  if (r == 0) return 0;
  const double radicand = static_cast<double>(r) * r - d2;
  if (radicand < 0) return 0;
  return Trunc(std::sqrt(radicand) * (kTenths / 10.0 * r) / r);
}

// Two half-open spans, [left0, left1) and [right0, right1), one on each side of the hole.
struct RingSpans {
  int32_t left0, left1, right0, right1;
};
RingSpans RingEdges(int32_t cx, int32_t ho, int32_t hi) {
  // Each edge is limited on one side only, so a span partly or wholly off the view can come out
  // reversed; Target draws nothing for a start at or past its end.
  return {std::max(cx - ho, kViewLeft), std::max(cx - hi, kViewLeft), std::min(cx + hi, kViewRight),
          std::min(cx + ho, kViewRight)};
}

void DitherRings(PixelView dst, int32_t cx, int32_t cy, int32_t r, double stretch, uint8_t colour,
                 const DitherMask* const (&masks)[5]) {
  // Factors on the squared radius, not on the radius: the outermost edge lies at about 1.41 * r.
  // With r = 10, stretch 1 and dy = 0 the half widths are 10, 10, 11, 12, 13 and 14, so truncation
  // can leave a band empty.
  static constexpr double kScale[6] = {1, 1.2, 1.4, 1.6, 1.8, 2};
  const Target t(dst);
  const double rr = static_cast<double>(r) * r;
  // Rows run out to 2 * r, past the outermost edge; there the half widths are 0 and the bands are
  // empty. The + 1 lets row 367 be drawn.
  const int32_t end = std::min(2 * r, kViewBottom + 1 - cy);
  for (int32_t dy = std::max(-2 * r, kViewTop - cy); dy < end; ++dy) {
    int32_t l[6], rt[6];
    for (int k = 0; k < 6; ++k) {
      const int32_t h = HalfWidth(rr * kScale[k] - static_cast<double>(dy) * dy, stretch);
      l[k] = std::max(cx - h, kViewLeft);
      rt[k] = std::min(cx + h, kViewRight);
    }
    const int32_t y = cy + dy;
    for (int k = 0; k < 5; ++k) {
      // Edge k + 1 lies outside edge k, so it starts the band on the left and ends it on the
      // right. masks[0] belongs to the innermost band.
      t.Dither(y, l[k + 1], l[k], *masks[k], colour);
      t.Dither(y, rt[k], rt[k + 1], *masks[k], colour);
    }
  }
}

}  // namespace

void FillPolygon(PixelView dst, std::span<const FxPoint> points, int n, int value) {
  // The crossing search reads one point past the n-th, so a list without the closing point is
  // refused.
  if (n < 1 || points.size() < static_cast<size_t>(n) + 1) return;
  const Target t(dst);
  const PointBounds b = PointsBounds(points, n);
  const int32_t lowest = std::max(b.min_x, kViewLeft);
  const int32_t highest = std::min(b.max_x, kViewRight);
  // The lowest row is excluded, and so is row 367. A row that only touches a single tip has one
  // crossing and is skipped.
  for (int32_t y = std::max(b.min_y, kViewTop); y < std::min(b.max_y, kViewBottom); ++y) {
    int32_t a = 0, c = 0;
    if (!PolygonCrossings(points, n, y, a, c)) continue;
    const int32_t left = std::max(std::min(a, c), lowest);
    const int32_t right = std::min(std::max(a, c), highest);
    if (IsRemapRow(value)) {
      t.Remap(y, left, right + 1, value);
    } else {
      t.Fill(y, left, right + 1, static_cast<uint8_t>(value));
    }
  }
}

void RotateScenePoints(std::span<FxPoint> points, int n, int32_t a, int32_t cx, int32_t cy) {
  RotatePointsBy(points, n, a, cx, cy, CosTable, SinTable);
}

void DrawClippedLine(PixelView dst, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                     uint8_t colour) {
  // Without this test a line wholly beyond one side could have both ends moved onto that border
  // and be drawn along it.
  if ((y0 < kViewTop && y1 < kViewTop) || (y0 > kViewBottom && y1 > kViewBottom) ||
      (x0 < kViewLeft && x1 < kViewLeft) || (x0 > kViewRight && x1 > kViewRight)) {
    return;
  }
  Line l{x0, y0, x1, y1};
  ClipLine(l);
  // The rounding of a clip at a corner can throw an end far off; such a line would be drawn
  // outside the buffer, so it is not drawn at all.
  constexpr int32_t kFar = 1 << 16;
  for (int32_t v : {l.x0, l.y0, l.x1, l.y1}) {
    if (v < -kFar || v > kFar) return;
  }
  // Starting from the upper end makes dy zero or positive, so only x needs a step direction below.
  if (l.y1 < l.y0) l = Line{l.x1, l.y1, l.x0, l.y0};
  // Clipped ends can lie on the frame around the view: pixels are kept to the buffer only.
  const auto set = [&dst, colour](int32_t x, int32_t y) {
    if (x >= 0 && x < dst.width && y >= 0 && y < dst.height) dst.Row(y)[x] = colour;
  };
  const int32_t dx = l.x1 - l.x0;
  const int32_t dy = l.y1 - l.y0;
  const int32_t sx = dx < 0 ? -1 : 1;
  const bool x_major = std::abs(dx) >= dy;
  const int32_t d = std::max(std::abs(dx), dy);
  const int32_t e = std::min(std::abs(dx), dy);
  int32_t x = l.x0, y = l.y0;
  // The error is kept in quarters of a pixel scaled by d: the minor axis steps once its ideal
  // position is a quarter pixel or more ahead. With d = 4 and e = 1 the error starts at 0, so the
  // minor step comes on the first move, then runs -12, -8, -4, 0. After d moves both axes have
  // reached the end point; with d = 0 just the one pixel is set.
  int32_t error = 4 * e - d;
  set(x, y);
  for (int32_t i = 0; i < d; ++i) {
    if (error >= 0) {
      (x_major ? y : x) += x_major ? 1 : sx;
      error += 4 * e - 4 * d;
    } else {
      error += 4 * e;
    }
    (x_major ? x : y) += x_major ? sx : 1;
    set(x, y);
  }
}

void RemapEllipse(PixelView dst, int32_t cx, int32_t cy, int32_t rx, int32_t ry, int row) {
  RemapDisc(dst, cx, cy, rx, ry, row);
}

void FillEllipse(PixelView dst, int32_t cx, int32_t cy, int32_t rx, int32_t ry, uint8_t colour) {
  const Target t(dst);
  // The ratio is formed before any row is visited, so ry = 0 must be caught here. Dividing first
  // can also round differently from RemapDisc's root * rx / ry.
  const double ratio = ry == 0 ? 0.0 : static_cast<double>(rx) / ry;
  EllipseRows(cy, ry, std::max(-ry, kViewTop - cy), std::min(ry, kViewBottom + 1 - cy),
              [&](int32_t y, double radicand) {
                const int32_t h = ratio == 0.0 ? 0 : HalfWidth(radicand, ratio);
                t.Fill(y, std::max(cx - h, kViewLeft), std::min(cx + h, kViewRight), colour);
              });
}

void RemapHalfEllipse(PixelView dst, int32_t cx, int32_t cy, int32_t rx, int32_t ry, int row,
                      int upper) {
  const Target t(dst);
  // The centre row belongs to the upper half alone, so drawing both halves does not remap it
  // twice.
  if (upper != 0) {
    RemapEllipseRows(t, cx, cy, rx, ry, row, std::max(-ry, kViewTop - cy),
                     std::min(1, kViewBottom - cy));
  } else {
    RemapEllipseRows(t, cx, cy, rx, ry, row, std::max(1, kViewTop - cy),
                     std::min(ry, kViewBottom - cy));
  }
}

void FillRing(PixelView dst, int32_t outer, int32_t inner, int32_t cx, int32_t cy, uint8_t colour) {
  const Target t(dst);
  RingRows(outer, inner, cy, RoundWidth, [&](int32_t y, int32_t ho, int32_t hi) {
    const RingSpans s = RingEdges(cx, ho, hi);
    t.Fill(y, s.left0, s.left1, colour);
    t.Fill(y, s.right0, s.right1, colour);
  });
}

void FillRingHeld(PixelView dst, int32_t outer, int32_t inner, int32_t cx, int32_t cy,
                  uint8_t colour) {
  const Target t(dst);
  // In 64 bits, so that a ring grown for hours cannot overflow its squares.
  const auto width = [](int32_t r, int32_t dy) {
    // Squaring drops the sign, so an inner radius of -5 cuts the same hole as 5.
    return HalfWidth(static_cast<double>(int64_t{r} * r - int64_t{dy} * dy));
  };
  // Holding both ends to both limits collapses a span that lies wholly off one side to an empty
  // one.
  const auto held = [](int32_t x) { return std::clamp(x, kViewLeft, kViewRight); };
  const int32_t end = std::min(outer, kViewBottom - cy);
  for (int32_t dy = std::max(-outer, kViewTop - cy); dy < end; ++dy) {
    const int32_t wo = width(outer, dy), wi = width(inner, dy);
    t.Fill(cy + dy, held(cx - wo), held(cx - wi), colour);
    t.Fill(cy + dy, held(cx + wi), held(cx + wo), colour);
  }
}

void FillRingWide(PixelView dst, int32_t outer, int32_t inner, int32_t cx, int32_t cy,
                  uint8_t colour) {
  const Target t(dst);
  RingRows(outer, inner, cy, StretchedWidth<12>, [&](int32_t y, int32_t ho, int32_t hi) {
    const RingSpans s = RingEdges(cx, ho, hi);
    t.Fill(y, s.left0, s.left1, colour);
    t.Fill(y, s.right0, s.right1, colour);
  });
}

void RemapRingFlat(PixelView dst, int32_t outer, int32_t inner, int32_t cx, int32_t cy) {
  const Target t(dst);
  RingRows(outer, inner, cy, StretchedWidth<20>, [&](int32_t y, int32_t ho, int32_t hi) {
    const RingSpans s = RingEdges(cx, ho, hi);
    // Leaves the callback for this row only; RingRows goes on with the next.
    if (s.left0 > kViewRight && s.left1 > kViewRight) return;
    t.Remap(y, s.left0, s.left1, 13);
    t.Remap(y, s.right0, s.right1, 13);
  });
}

void RemapBands(PixelView dst, int32_t c, int32_t h) {
  const Target t(dst);
  // The four edges are truncated separately, so the borders need not mirror each other. With c =
  // 200 and h = 10 they are 189, 189, 210 and 211: rows 190 to 209 are filled, row 189 goes
  // through table row 14 and row 210 through row 13.
  const int32_t a = Trunc(c - 1.1 * h);
  const int32_t b = Trunc(c - 1.05 * h);
  const int32_t e = Trunc(c + 1.05 * h);
  const int32_t f = Trunc(c + 1.1 * h);
  for (int32_t y = std::max(a, kViewTop); y < std::min(f, kViewBottom); ++y) {
    if (y >= c - h && y < c + h) {
      t.Fill(y, kViewLeft, kViewRight, 255);
    } else if ((y >= b && y < c - h) || (y >= c + h && y < e)) {
      t.RemapCoarse(y, kViewLeft, kViewRight, 14);
    } else if ((y >= a && y < b) || (y >= e && y < f)) {
      t.RemapCoarse(y, kViewLeft, kViewRight, 13);
    }
  }
}

void DrawLightPillar(PixelView dst, int32_t cx, int32_t top, int32_t bottom, int32_t r) {
  // Factors on the squared radius, so the last two edges lie at 2 * r and about 2.45 * r. The
  // widths do not depend on the row and are worked out once for the whole pillar.
  static constexpr double kScale[8] = {1, 1.2, 1.3, 1.4, 1.5, 2, 4, 6};
  const Target t(dst);
  int32_t l[8], rt[8];
  for (int k = 0; k < 8; ++k) {
    const int32_t w = HalfWidth(static_cast<double>(r) * r * kScale[k]);
    l[k] = std::max(cx - w, kViewLeft);
    rt[k] = std::min(cx + w, kViewRight);
  }
  for (int32_t y = std::max(top, kViewTop); y < std::min(bottom, kViewBottom); ++y) {
    LightBands(t, y, l, rt);
  }
}

void DrawDitherRim(PixelView dst, int32_t cx, int32_t cy, int32_t r, double stretch,
                   uint8_t colour) {
  static constexpr const DitherMask* kMasks[5] = {&kD1, &kD2, &kD4, &kD6, &kD8};
  DitherRings(dst, cx, cy, r, stretch, colour, kMasks);
}

void DrawDitherHalo(PixelView dst, int32_t cx, int32_t cy, int32_t r, double stretch,
                    uint8_t colour) {
  // The rim's list reversed: the first mask goes to the innermost band, so the dots thin out going
  // outward.
  static constexpr const DitherMask* kMasks[5] = {&kD8, &kD6, &kD4, &kD2, &kD1};
  DitherRings(dst, cx, cy, r, stretch, colour, kMasks);
}

bool CopyTileSheet(std::span<uint8_t> dst, int32_t first, int32_t cols, int32_t rows) {
  if (Chip == nullptr || first < 0 || cols < 0 || rows < 0) return false;
  const size_t pitch = static_cast<size_t>(cols) * 16;
  if (dst.size() < pitch * 16 * static_cast<size_t>(rows)) return false;
  // The sum is one past the last chip of the bottom row: first = 5, cols = 3, rows = 2 gives 24,
  // with chips 21 to 23 read last. Testing rows first keeps rows - 1 from wrapping as an unsigned
  // value.
  if (rows > 0 && cols > 0 &&
      static_cast<size_t>(first) + 16 * static_cast<size_t>(rows - 1) + cols > kChipCount) {
    return false;
  }
  for (int32_t r = 0; r < rows; ++r) {
    for (int32_t c = 0; c < cols; ++c) {
      // The next row of the block starts 16 chips further on, whatever cols is, because the source
      // sheet is 16 chips wide.
      const uint8_t* chip = Chip + (static_cast<size_t>(first) + 16 * r + c) * kChipBytes;
      uint8_t* out = dst.data() + static_cast<size_t>(r) * 16 * pitch + static_cast<size_t>(c) * 16;
      for (int line = 0; line < 16; ++line) std::memcpy(out + line * pitch, chip + line * 16, 16);
    }
  }
  return true;
}

void FillViewColour(int surface, uint8_t colour) {
  LockSurface(surface);
  // The view is fetched after the lock and not used after the unlock; keep that order.
  const Target t(LockedView());
  for (int32_t y = kViewTop; y <= kViewBottom; ++y) t.Fill(y, kViewLeft, kViewRight + 1, colour);
  UnlockSurface();
}

}  // namespace zr3
