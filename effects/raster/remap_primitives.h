// The primitives that remap or fill pixels of the locked back buffer inside the play view
// (columns 32 to 607, rows 16 to 367): discs, rectangles, vertical lines; and the points helpers
// the rays and scenes share. "Remapping through row r" writes BlendTable row r's entry for the
// pixel. Nothing is ever written outside the play view or the buffer.
#pragma once

#include <cstdint>
#include <span>

#include "effects/raster/fx_tables.h"
#include "engine/pixel_view.h"

namespace zr3 {

struct FxPoint {
  int16_t x = 0;
  int16_t y = 0;
};

struct PointBounds {
  int32_t min_x = 0, max_x = 0, min_y = 0, max_y = 0;
};

// Rows dy from max(-ry, 16 - cy) up to min(ry, 367 - cy), end exclusive; half width
// trunc(sqrt(ry^2 - dy^2) * rx / ry); columns from max(cx - h, 32) up to min(cx + h, 607), end
// exclusive, remapped through the row.
void RemapDisc(PixelView dst, int32_t cx, int32_t cy, int32_t rx, int32_t ry, int row);
// The same rows and half widths, filled with the colour.
void FillDisc(PixelView dst, int32_t cx, int32_t cy, int32_t rx, int32_t ry, uint8_t colour);

// Bounding box of the first n points; with n below 1, the first point's coordinates.
PointBounds PointsBounds(std::span<const FxPoint> points, int n);

// Rotates the points about (cx, cy) by angle a (256 steps a turn) through the given tables, in
// 16-bit coordinates with 32-bit products and arithmetic shifts.
void RotatePointsBy(std::span<FxPoint> points, int n, int32_t a, int32_t cx, int32_t cy,
                    const FxTable& cos, const FxTable& sin);
// Through FxCos and FxSin.
void RotatePoints(std::span<FxPoint> points, int n, int32_t a, int32_t cx, int32_t cy);

// The inclusive rectangle, clamped to the view, remapped through the row.
void RemapRect(PixelView dst, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int row);
// Only when 32 <= x <= 607: rows max(y1, 16) to min(y2, 367), inclusive, get the colour.
void DrawVLine(PixelView dst, int32_t x, int32_t y1, int32_t y2, uint8_t colour);

}  // namespace zr3
