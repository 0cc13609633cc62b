// The software blitters: 16x16 tiles in four drawing modes, the 8x8 sprite grid, its scaled
// variant, and the opaque 16x16 block copy. Every routine draws into an 8-bit buffer given by
// a PixelView; the clip rectangle, not the view's size, bounds what they draw.
#pragma once

#include <cstdint>

#include "engine/pixel_view.h"

namespace zr3 {

// Drawing modes of the tile blitters: 255 normal, 0..31 recolour through RemapTables[mode],
// 32..63 shadow through RemapTables[mode - 32], anything else translucent.
constexpr int kModeNormal = 255;
constexpr int kModeShadowFirst = 32;
constexpr int kModeTranslucent = 64;
// Scaled drawer only: mode | kModeSilhouette paints every pixel in colour mode & 0xFF.
constexpr int kModeSilhouette = 0x8000;

constexpr uint8_t kTransparent = 16;
constexpr int kTileSize = 16;
constexpr int kTileBytes = 256;
constexpr uint16_t kEmptyCell = 0x7FF;
constexpr int kSpriteCells = 64;  // 8x8 grid, bottom row first, each row right to left

// ChipAttributes values that choose the blitter.
constexpr uint8_t kChipOpaque = 0x02;
constexpr uint8_t kChipTransparent = 0x20;

// The fixed clip rectangle of the play view (it does not follow GameView).
constexpr int kClipLeft = 32;
constexpr int kClipTop = 16;
constexpr int kClipRight = 608;
constexpr int kClipBottom = 368;

// One tile with its top-left corner at (x, y). dither is an 8x8 pattern or null (used by the
// translucent modes only); clip non-zero restricts drawing to the clip rectangle.
void BlitTileOpaque(int x, int y, int mode, const uint8_t* tile, const PixelView& view,
                    const uint8_t* dither, int clip);
void BlitTileRemap(int x, int y, int mode, const uint8_t* tile, const PixelView& view,
                   const uint8_t* dither, int clip);
void BlitTileMasked(int x, int y, int mode, const uint8_t* tile, const PixelView& view,
                    const uint8_t* dither, int clip);

// A sprite cell grid of 64 cells (tile = bank + cell of the Chip work area, blitter chosen by
// ChipAttributes). The grid covers columns x - 48 .. x + 79 and rows y - 112 .. y + 15.
// ditherIndex is -1 for none, else a pattern of DitherPatterns.
void DrawSpriteTiles(int x, int y, int bank, const uint16_t* cells, int mode, const PixelView& view,
                     int ditherIndex);

// The grid scaled by mulX / divX and mulY / divY with (x, y) its top-left corner. Pixel 16 is
// always transparent; modes: 255 plain, 0..31 dithered, 32..63 recoloured, kModeSilhouette.
void DrawSpriteTilesScaled(int x, int y, int divX, int divY, int mulX, int mulY, int bank,
                           const uint16_t* cells, int mode, const PixelView& view);

// The visible part of one scaled tile, as the per-pixel loops see it.
struct ScaledTile {
  const uint8_t* tile;  // the 16x16 source tile
  uint8_t* dst;         // the first visible destination pixel
  int pitch;
  int width;               // visible columns
  int height;              // visible rows
  const uint8_t* columns;  // source column of each visible column
  int skip_y;              // rows cut above the visible part
  int full_height;         // unclipped height of the scaled tile (H)
  int screen_x;            // screen position of the first visible pixel
  int screen_y;
};
void BlitTileScaled(const ScaledTile& t);
void BlitTileScaledB(const ScaledTile& t, const uint8_t* pattern);
void BlitTileScaledC(const ScaledTile& t, const uint8_t* remap_row);
void BlitTileScaledD(const ScaledTile& t, uint8_t colour);

// Whole tiles in the table modes are drawn with vector instructions where the processor has them
// (engine/tile_vectors.h), else with portable loops; both draw the same pixels. Tests and the
// benchmark choose a path to compare them; choosing Vector where it does not run keeps the
// portable loops.
enum class TilePath { Vector, Portable };
bool TilePathRuns(TilePath path);
void UseTilePath(TilePath path);

// Copies 256 bytes (16 rows of 16) opaque to pixel (16 cx, 16 cy) of the locked surface.
void BlitGlyph16(int cx, int cy, const uint8_t* block);

}  // namespace zr3
