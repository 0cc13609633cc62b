// The raster primitives of the effect scenes: polygons and lines, filled and remapped ellipses
// and rings, the white band, the pillar of light and the dithered halos, tile sheets and the
// whole-view fill. They share the conventions of remap_primitives.h: the play view is columns
// 32 to 607 and rows 16 to 367, "end exclusive" means the bound itself is not touched, and the
// dither masks follow absolute screen coordinates.
#pragma once

#include <cstdint>
#include <span>

#include "effects/raster/remap_primitives.h"
#include "engine/pixel_view.h"

namespace zr3 {

// Convex polygon of n edges; points holds n + 1 points, the last repeating the first. Each row
// from max(minY, 16) up to min(maxY, 367) takes the first two different crossings of the edges
// and fills the span between them, both ends included; value 11 to 14 remaps through that
// BlendTable row, any other value is a colour.
void FillPolygon(PixelView dst, std::span<const FxPoint> points, int n, int value);
// RotatePoints through SinTable and CosTable.
void RotateScenePoints(std::span<FxPoint> points, int n, int32_t a, int32_t cx, int32_t cy);
// A line clipped to the view end by end, one pass each (left, top, right, bottom), then drawn
// from its upper end; nothing when both ends lie beyond the same side of the view.
void DrawClippedLine(PixelView dst, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t colour);

// RemapDisc's twin.
void RemapEllipse(PixelView dst, int32_t cx, int32_t cy, int32_t rx, int32_t ry, int row);
// Rows up to min(ry, 368 - cy), so row 367 can be filled; half width sqrt(ry^2 - dy^2) * (rx / ry).
void FillEllipse(PixelView dst, int32_t cx, int32_t cy, int32_t rx, int32_t ry, uint8_t colour);
// The rows dy <= 0 (upper != 0) or dy >= 1 of RemapEllipse.
void RemapHalfEllipse(PixelView dst, int32_t cx, int32_t cy, int32_t rx, int32_t ry, int row,
                      int upper);
// The band between two circles (inner below 0 counts as 0) filled with the colour.
void FillRing(PixelView dst, int32_t outer, int32_t inner, int32_t cx, int32_t cy, uint8_t colour);
// The rays' ring of both effect routines: rows dy from max(-outer, 16 - cy) up to
// min(outer, 367 - cy), end exclusive; columns [cx - wo, cx - wi) and [cx + wi, cx + wo), each end
// held to 32..607, get the colour, with wo = trunc(sqrt(outer^2 - dy^2)) and wi likewise (0 where
// the radicand is negative; a negative inner radius is not raised to 0 as in FillRing).
void FillRingHeld(PixelView dst, int32_t outer, int32_t inner, int32_t cx, int32_t cy,
                  uint8_t colour);
// FillRing with both circles stretched 1.2 times in width.
void FillRingWide(PixelView dst, int32_t outer, int32_t inner, int32_t cx, int32_t cy,
                  uint8_t colour);
// FillRing stretched twice in width and remapped through BlendTable row 13.
void RemapRingFlat(PixelView dst, int32_t outer, int32_t inner, int32_t cx, int32_t cy);
// A white band across the view around row c with half height h, edged by whitened rows.
void RemapBands(PixelView dst, int32_t c, int32_t h);
// A vertical pillar of light around column cx from row top up to row bottom.
void DrawLightPillar(PixelView dst, int32_t cx, int32_t top, int32_t bottom, int32_t r);
// A dithered rim around a disc of radius r, denser outward (rim) or thinner outward (halo).
void DrawDitherRim(PixelView dst, int32_t cx, int32_t cy, int32_t r, double stretch,
                   uint8_t colour);
void DrawDitherHalo(PixelView dst, int32_t cx, int32_t cy, int32_t r, double stretch,
                    uint8_t colour);

// Copies rows x cols chips of the Chip area, from chip first on a sheet 16 chips wide, into dst
// (rows cols x 16 bytes apart); false, with nothing copied, when a chip or dst is too small.
bool CopyTileSheet(std::span<uint8_t> dst, int32_t first, int32_t cols, int32_t rows);
// Locks the surface, sets its 576 x 352 play view to the colour, unlocks.
void FillViewColour(int surface, uint8_t colour);

}  // namespace zr3
