#include "engine/blitters.h"

#include <algorithm>
#include <cstring>

#include "engine/color_tables.h"
#include "engine/display.h"
#include "engine/work_areas.h"

namespace zr3 {

namespace {

// The part of a 16x16 tile that is drawn: source offset, destination corner and size.
struct TileSpan {
  int src_x = 0;
  int src_y = 0;
  int dst_x = 0;
  int dst_y = 0;
  int width = 0;
  int height = 0;
};

TileSpan ClipTile(int x, int y, bool clip) {
  if (!clip) return TileSpan{0, 0, x, y, kTileSize, kTileSize};
  // In 64 bits so that far-away tiles cannot overflow.
  const int64_t left = std::max<int64_t>(x, kClipLeft);
  const int64_t top = std::max<int64_t>(y, kClipTop);
  const int64_t right = std::min<int64_t>(int64_t{x} + kTileSize, kClipRight);
  const int64_t bottom = std::min<int64_t>(int64_t{y} + kTileSize, kClipBottom);
  if (right <= left || bottom <= top) return TileSpan{};
  return TileSpan{static_cast<int>(left - x),     static_cast<int>(top - y),
                  static_cast<int>(left),         static_cast<int>(top),
                  static_cast<int>(right - left), static_cast<int>(bottom - top)};
}

// Calls op(p, b) for each pixel of the span, p the tile pixel and b the destination byte.
// With a dither pattern, only positions whose pattern byte is non-zero are visited, counted
// from the first visible row and column.
template <class PixelOp>
void WalkTile(const TileSpan& s, const uint8_t* tile, uint8_t* dst, int pitch,
              const uint8_t* dither, PixelOp op) {
  if (s.width <= 0 || s.height <= 0 || tile == nullptr || dst == nullptr) return;
  for (int row = 0; row < s.height; ++row) {
    const uint8_t* src = tile + (s.src_y + row) * kTileSize + s.src_x;
    uint8_t* out = dst + static_cast<ptrdiff_t>(s.dst_y + row) * pitch + s.dst_x;
    const uint8_t* pattern_row = dither ? dither + (row & 7) * 8 : nullptr;
    for (int col = 0; col < s.width; ++col) {
      if (pattern_row && pattern_row[col & 7] == 0) continue;
      op(src[col], out[col]);
    }
  }
}

// The plain opaque tile: whole rows at once.
void CopyRows(const TileSpan& s, const uint8_t* tile, uint8_t* dst, int pitch) {
  if (s.width <= 0 || s.height <= 0 || tile == nullptr || dst == nullptr) return;
  for (int row = 0; row < s.height; ++row) {
    std::memcpy(dst + static_cast<ptrdiff_t>(s.dst_y + row) * pitch + s.dst_x,
                tile + (s.src_y + row) * kTileSize + s.src_x, s.width);
  }
}

enum class TileKind { Opaque, Remap, Masked };

// The translucent modes: a pixel in 96..127 shades the background through a remap row, any
// other pixel is written as it is.
struct Translucent {
  int base;
  explicit Translucent(int mode) : base(mode == 64 ? 96 : mode == 88 ? 72 : mode) {}
  void operator()(uint8_t p, uint8_t& b) const {
    if (p < 96 || p > 127) {
      b = p;
      return;
    }
    // A pixel naming no remap row (mode 88 with 104..127, or an unusual base) leaves the
    // background as it was.
    const int row = p - base;
    if (row >= 0 && row < static_cast<int>(RemapTables.size())) b = RemapTables[row][b];
  }
};

void BlitTile(TileKind kind, int x, int y, int mode, const uint8_t* tile, uint8_t* dst,
              const uint8_t* dither, int pitch, int clip) {
  const TileSpan span = ClipTile(x, y, clip != 0);
  const bool skip16 = kind != TileKind::Opaque;
  auto walk = [&](const uint8_t* pattern, auto op) {
    WalkTile(span, tile, dst, pitch, pattern, [&](uint8_t p, uint8_t& b) {
      if (!(skip16 && p == kTransparent)) op(p, b);
    });
  };
  if (mode == kModeNormal && kind == TileKind::Opaque) {
    CopyRows(span, tile, dst, pitch);
  } else if (mode == kModeNormal) {
    if (kind == TileKind::Masked) {
      walk(nullptr, [](uint8_t p, uint8_t& b) { b = BlendTable[p * 256 + b]; });
    } else {
      walk(nullptr, [](uint8_t p, uint8_t& b) { b = p; });
    }
  } else if (mode >= 0 && mode < kModeShadowFirst) {
    const auto& row = RemapTables[mode];
    walk(nullptr, [&row](uint8_t p, uint8_t& b) { b = row[p]; });
  } else if (mode >= kModeShadowFirst && mode < kModeTranslucent) {
    const auto& row = RemapTables[mode - kModeShadowFirst];
    walk(nullptr, [&row](uint8_t, uint8_t& b) { b = row[b]; });
  } else {
    walk(dither, Translucent(mode));
  }
}

}  // namespace

void BlitTileOpaque(int x, int y, int mode, const uint8_t* tile, uint8_t* dst,
                    const uint8_t* dither, int pitch, int clip) {
  BlitTile(TileKind::Opaque, x, y, mode, tile, dst, dither, pitch, clip);
}

void BlitTileRemap(int x, int y, int mode, const uint8_t* tile, uint8_t* dst, const uint8_t* dither,
                   int pitch, int clip) {
  BlitTile(TileKind::Remap, x, y, mode, tile, dst, dither, pitch, clip);
}

void BlitTileMasked(int x, int y, int mode, const uint8_t* tile, uint8_t* dst,
                    const uint8_t* dither, int pitch, int clip) {
  BlitTile(TileKind::Masked, x, y, mode, tile, dst, dither, pitch, clip);
}

void DrawSpriteTiles(int x, int y, int bank, const uint16_t* cells, int mode, uint8_t* dst,
                     int pitch, int ditherIndex) {
  const uint8_t* chips = Chip;
  const uint8_t* attributes = OvlChipWork;  // ChipAttributes: one byte per chip
  if (cells == nullptr || chips == nullptr || attributes == nullptr) return;
  // Patterns past the last one use the last one (it draws everything).
  const uint8_t* dither = nullptr;
  if (ditherIndex >= 0) {
    dither = DitherPatterns[std::min<size_t>(ditherIndex, DitherPatterns.size() - 1)].data();
  }
  for (int r = 0; r < 8; ++r) {
    const int64_t top = int64_t{y} - 16 * r;
    if (top < 0 || top > kClipBottom - 1) continue;
    for (int j = 0; j < 8; ++j) {
      const uint16_t cell = cells[r * 8 + j];
      const int64_t left = int64_t{x} + 64 - 16 * j;
      if (cell == kEmptyCell || left < 16 || left > kClipRight - 1) continue;
      const int64_t tile = int64_t{bank} + cell;
      if (tile < 0 || tile >= static_cast<int64_t>(kChipCount)) continue;
      const uint8_t* pixels = chips + tile * kTileBytes;
      const int tx = static_cast<int>(left);
      const int ty = static_cast<int>(top);
      switch (attributes[tile]) {
        case kChipOpaque:
          BlitTileOpaque(tx, ty, mode, pixels, dst, dither, pitch, 1);
          break;
        case kChipTransparent:
          BlitTileRemap(tx, ty, mode, pixels, dst, dither, pitch, 1);
          break;
        default:
          BlitTileMasked(tx, ty, mode, pixels, dst, dither, pitch, 1);
          break;
      }
    }
  }
}

namespace {

// ceiling(v * mul / div) as the drawer computes it: (v * mul + div - 1) / div.
int64_t ScaledEdge(int v, int mul, int div) {
  return (int64_t{v} * mul + div - 1) / div;
}

template <class PixelOp>
void WalkScaled(const ScaledTile& t, PixelOp op) {
  for (int v = 0; v < t.height; ++v) {
    const int src_row = (t.skip_y + v) * kTileSize / t.full_height;
    const uint8_t* src = t.tile + src_row * kTileSize;
    uint8_t* out = t.dst + static_cast<ptrdiff_t>(v) * t.pitch;
    for (int u = 0; u < t.width; ++u) {
      const uint8_t p = src[t.columns[u]];
      if (p != kTransparent) op(p, out[u], u, v);
    }
  }
}

}  // namespace

void BlitTileScaled(const ScaledTile& t) {
  WalkScaled(t, [](uint8_t p, uint8_t& b, int, int) { b = p; });
}

void BlitTileScaledB(const ScaledTile& t, const uint8_t* pattern) {
  const int row_shift = (t.screen_y & 2) ? 4 : 0;
  const int column_shift = (t.screen_x & 2) ? 2 : 0;
  WalkScaled(t, [&](uint8_t p, uint8_t& b, int u, int v) {
    const int row = row_shift + ((t.skip_y + v) & 3);
    const int col = column_shift + (u & 3);
    if (pattern[row * 8 + col] != 0) b = p;
  });
}

void BlitTileScaledC(const ScaledTile& t, const uint8_t* remap_row) {
  WalkScaled(t, [remap_row](uint8_t p, uint8_t& b, int, int) { b = remap_row[p]; });
}

void BlitTileScaledD(const ScaledTile& t, uint8_t colour) {
  WalkScaled(t, [colour](uint8_t, uint8_t& b, int, int) { b = colour; });
}

namespace {

// Draws one scaled tile whose unclipped box is [left, right) x [top, bottom) on screen, in the
// loop that mode chooses.
void DrawScaledTile(const uint8_t* tile, int64_t left, int64_t right, int64_t top, int64_t bottom,
                    int mode, uint8_t* dst, int pitch) {
  const int64_t full_w = right - left;
  const int64_t full_h = bottom - top;
  if (full_w <= 0 || full_h <= 0) return;
  const int64_t skip_x = left < kClipLeft ? kClipLeft - left : 0;
  const int64_t skip_y = top < kClipTop ? kClipTop - top : 0;
  const int64_t vis_right = std::min<int64_t>(right, kClipRight);
  const int64_t vis_bottom = std::min<int64_t>(bottom, kClipBottom);
  const int64_t width = vis_right - (left + skip_x);
  const int64_t height = vis_bottom - (top + skip_y);
  if (width <= 0 || height <= 0) return;

  uint8_t columns[kClipRight - kClipLeft];
  for (int64_t u = 0; u < width; ++u) {
    columns[u] = static_cast<uint8_t>((skip_x + u) * kTileSize / full_w);
  }
  ScaledTile t;
  t.tile = tile;
  t.screen_x = static_cast<int>(left + skip_x);
  t.screen_y = static_cast<int>(top + skip_y);
  t.dst = dst + static_cast<ptrdiff_t>(t.screen_y) * pitch + t.screen_x;
  t.pitch = pitch;
  t.width = static_cast<int>(width);
  t.height = static_cast<int>(height);
  t.columns = columns;
  t.skip_y = static_cast<int>(skip_y);
  t.full_height = static_cast<int>(full_h);

  if (mode == kModeNormal) {
    BlitTileScaled(t);
  } else if (mode >= 0 && mode < kModeShadowFirst) {
    // Nine patterns exist: higher dither modes use the last, which draws everything.
    const size_t n = std::min<size_t>(mode, DitherPatterns.size() - 1);
    BlitTileScaledB(t, DitherPatterns[n].data());
  } else if (mode >= kModeShadowFirst && mode < kModeTranslucent) {
    BlitTileScaledC(t, RemapTables[mode - kModeShadowFirst].data());
  } else if (mode & kModeSilhouette) {
    BlitTileScaledD(t, static_cast<uint8_t>(mode & 0xFF));
  }
}

}  // namespace

void DrawSpriteTilesScaled(int x, int y, int divX, int divY, int mulX, int mulY, int bank,
                           const uint16_t* cells, int mode, uint8_t* dst, int pitch) {
  const uint8_t* chips = Chip;
  if (cells == nullptr || chips == nullptr || dst == nullptr) return;
  if (divX <= 0 || divY <= 0) return;  // a caller error: nothing sensible to draw
  for (int r = 0; r < 8; ++r) {
    const int64_t top = int64_t{y} + ScaledEdge(112 - 16 * r, mulY, divY);
    const int64_t bottom = int64_t{y} + ScaledEdge(128 - 16 * r, mulY, divY);
    if (top >= kClipBottom || bottom <= kClipTop) continue;
    for (int j = 0; j < 8; ++j) {
      const uint16_t cell = cells[r * 8 + j];
      const int64_t left = int64_t{x} + ScaledEdge(112 - 16 * j, mulX, divX);
      const int64_t right = int64_t{x} + ScaledEdge(128 - 16 * j, mulX, divX);
      if (cell == kEmptyCell || left > kClipRight || right < kClipLeft) continue;
      const int64_t tile = int64_t{bank} + cell;
      if (tile < 0 || tile >= static_cast<int64_t>(kChipCount)) continue;
      DrawScaledTile(chips + tile * kTileBytes, left, right, top, bottom, mode, dst, pitch);
    }
  }
}

void BlitGlyph16(int cx, int cy, const uint8_t* block) {
  uint8_t* bits = LockedBits;
  if (bits == nullptr || block == nullptr) return;
  // A cell outside the screen would write outside the locked surface.
  if (cx < 0 || cy < 0 || cx >= static_cast<int>(ScreenWidth) / kTileSize ||
      cy >= static_cast<int>(ScreenHeight) / kTileSize) {
    return;
  }
  for (int row = 0; row < kTileSize; ++row) {
    uint8_t* out =
        bits + static_cast<ptrdiff_t>(cy * kTileSize + row) * LockedPitch + cx * kTileSize;
    std::memcpy(out, block + row * kTileSize, kTileSize);
  }
}

}  // namespace zr3
