#include "engine/blitters.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "engine/color_tables.h"
#include "engine/display.h"
#include "engine/tile_vectors.h"
#include "engine/work_areas.h"

namespace zr3 {

namespace {

TilePath chosen_path = TilePath::Vector;

bool UseVectors() {
  return chosen_path == TilePath::Vector && HasTileVectors();
}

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

// Whole tiles (every tile of an unclipped layer, and every sprite tile inside the play view)
// are drawn a row at a time without a jump that depends on a pixel where that can be helped, so
// scattered transparent pixels cost no mispredictions: a plain copy moves 16-byte rows; a keyed
// row selects with masks of all-ones or all-zero bytes, which the compiler does 16 bytes at a
// time; a dithered row does the same in 8-pixel words; the table modes look up every pixel,
// transparent ones too, and then choose; a translucent row is a keyed row whose few shades are
// looked up afterwards. Tiles cut by the clip keep the per-pixel walk above.
constexpr int kRow = kTileSize;

void CopyWholeTile(const uint8_t* tile, uint8_t* out, int pitch) {
  for (int row = 0; row < kTileSize; ++row, tile += kRow, out += pitch) {
    std::memcpy(out, tile, kRow);
  }
}

// A row drawn as the tile has it, except that transparent pixels keep the background.
void KeyedRow(const uint8_t* tile, uint8_t* out) {
  uint8_t src[kRow];
  uint8_t dst[kRow];
  std::memcpy(src, tile, kRow);
  std::memcpy(dst, out, kRow);
  for (int i = 0; i < kRow; ++i) {
    const auto keep = static_cast<uint8_t>(-(src[i] == kTransparent));  // all ones: background
    dst[i] = static_cast<uint8_t>((src[i] & ~keep) | (dst[i] & keep));
  }
  std::memcpy(out, dst, kRow);
}

// pixel(p, b) for each pixel; a transparent pixel keeps the background when skip16.
template <bool skip16, class PixelOp>
void LookupWholeTile(const uint8_t* tile, uint8_t* out, int pitch, PixelOp pixel) {
  for (int row = 0; row < kTileSize; ++row, tile += kRow, out += pitch) {
    for (int i = 0; i < kRow; ++i) {
      const uint8_t p = tile[i];
      const uint8_t b = out[i];
      const uint8_t drawn = pixel(p, b);
      out[i] = skip16 && p == kTransparent ? b : drawn;
    }
  }
}

template <class PixelOp>
void LookupWholeTile(bool skip16, const uint8_t* tile, uint8_t* out, int pitch, PixelOp pixel) {
  if (skip16) {
    LookupWholeTile<true>(tile, out, pitch, pixel);
  } else {
    LookupWholeTile<false>(tile, out, pitch, pixel);
  }
}

// Eight pixels as one word, the first pixel in the lowest byte.
uint64_t LoadPixels(const uint8_t* p) {
  uint64_t word = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&word, p, sizeof word);
  } else {
    for (int i = 0; i < 8; ++i) word |= uint64_t{p[i]} << (8 * i);
  }
  return word;
}

void StorePixels(uint8_t* p, uint64_t word) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(p, &word, sizeof word);
  } else {
    for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(word >> (8 * i));
  }
}

constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Fu;
constexpr uint64_t kHigh = 0x8080808080808080u;

// 0x80 in each byte of v that is zero, 0 in the others; no carry crosses a byte.
uint64_t ZeroBytes(uint64_t v) {
  return ~(((v & kLow7) + kLow7) | v | kLow7);
}

// 0xFF in each byte whose top bit is set, 0 in the others.
uint64_t WholeBytes(uint64_t top_bits) {
  return (top_bits >> 7) * 0xFF;
}

// The dithered row in whole words: the background stays where the pattern byte is zero, and at
// transparent pixels when skip16. The pattern repeats every 8 columns, one word.
template <bool skip16>
void DitheredRow(const uint8_t* tile, uint8_t* out, const uint8_t* pattern_row) {
  const uint64_t dithered_away = WholeBytes(ZeroBytes(LoadPixels(pattern_row)));
  for (int half = 0; half < kRow; half += 8) {
    const uint64_t src = LoadPixels(tile + half);
    const uint64_t dst = LoadPixels(out + half);
    uint64_t keep = dithered_away;
    if constexpr (skip16) keep |= WholeBytes(ZeroBytes(src ^ 0x1010101010101010u));
    StorePixels(out + half, (src & ~keep) | (dst & keep));
  }
}

// 0x80 in each byte holding a shade (96..127: top bits 011).
uint64_t Shades(uint64_t pixels) {
  return ZeroBytes((pixels & 0xE0E0E0E0E0E0E0E0u) ^ 0x6060606060606060u);
}

template <bool skip16, bool dithered>
void TranslucentWholeTile(const uint8_t* tile, uint8_t* out, int pitch, const uint8_t* dither,
                          const Translucent& shade) {
  for (int row = 0; row < kTileSize; ++row, tile += kRow, out += pitch) {
    const uint8_t* pattern_row = dithered ? dither + (row & 7) * 8 : nullptr;
    const uint64_t drawn = dithered ? ~ZeroBytes(LoadPixels(pattern_row)) & kHigh : kHigh;
    const uint64_t shades[2] = {Shades(LoadPixels(tile)) & drawn,
                                Shades(LoadPixels(tile + 8)) & drawn};
    uint8_t background[kRow];
    if ((shades[0] | shades[1]) != 0) std::memcpy(background, out, kRow);
    if constexpr (dithered) {
      DitheredRow<skip16>(tile, out, pattern_row);
    } else if constexpr (skip16) {
      KeyedRow(tile, out);
    } else {
      std::memcpy(out, tile, kRow);
    }
    for (int half = 0; half < 2; ++half) {
      for (uint64_t bits = shades[half]; bits != 0; bits &= bits - 1) {
        const int i = half * 8 + std::countr_zero(bits) / 8;
        out[i] = background[i];
        shade(tile[i], out[i]);
      }
    }
  }
}

void BlitWhole(TileKind kind, int mode, const uint8_t* tile, uint8_t* out, const uint8_t* dither,
               int pitch) {
  const bool skip16 = kind != TileKind::Opaque;
  if (mode == kModeNormal && kind == TileKind::Opaque) {
    CopyWholeTile(tile, out, pitch);
  } else if (mode == kModeNormal && kind == TileKind::Masked && UseVectors()) {
    BlendTileVectors(tile, out, pitch);
  } else if (mode == kModeNormal && kind == TileKind::Masked) {
    LookupWholeTile(skip16, tile, out, pitch,
                    [](uint8_t p, uint8_t b) { return BlendTable[p * 256 + b]; });
  } else if (mode == kModeNormal) {
    for (int row = 0; row < kTileSize; ++row) {
      KeyedRow(tile + row * kRow, out + static_cast<ptrdiff_t>(row) * pitch);
    }
  } else if (mode >= 0 && mode < kModeShadowFirst) {
    const auto& row = RemapTables[mode];
    if (UseVectors()) {
      LookupTileVectors(tile, out, pitch, row.data(), false, skip16);
    } else {
      LookupWholeTile(skip16, tile, out, pitch, [&row](uint8_t p, uint8_t) { return row[p]; });
    }
  } else if (mode >= kModeShadowFirst && mode < kModeTranslucent) {
    const auto& row = RemapTables[mode - kModeShadowFirst];
    if (UseVectors()) {
      LookupTileVectors(tile, out, pitch, row.data(), true, skip16);
    } else {
      LookupWholeTile(skip16, tile, out, pitch, [&row](uint8_t, uint8_t b) { return row[b]; });
    }
  } else if (UseVectors() && pitch >= 0 && pitch <= kTranslucentVectorPitchMax) {
    TranslucentTileVectors(tile, out, pitch, dither, Translucent(mode).base, skip16);
  } else {
    const Translucent shade(mode);
    const bool dithered = dither != nullptr;
    if (skip16 && dithered) TranslucentWholeTile<true, true>(tile, out, pitch, dither, shade);
    if (skip16 && !dithered) TranslucentWholeTile<true, false>(tile, out, pitch, dither, shade);
    if (!skip16 && dithered) TranslucentWholeTile<false, true>(tile, out, pitch, dither, shade);
    if (!skip16 && !dithered) TranslucentWholeTile<false, false>(tile, out, pitch, dither, shade);
  }
}

void BlitTile(TileKind kind, int x, int y, int mode, const uint8_t* tile, const PixelView& view,
              const uint8_t* dither, int clip) {
  uint8_t* const dst = view.pixels;
  const int pitch = view.pitch;
  const TileSpan span = ClipTile(x, y, clip != 0);
  if (span.width == kTileSize && span.height == kTileSize && tile != nullptr && dst != nullptr) {
    uint8_t* out = dst + static_cast<ptrdiff_t>(span.dst_y) * pitch + span.dst_x;
    BlitWhole(kind, mode, tile, out, dither, pitch);
    return;
  }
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

bool TilePathRuns(TilePath path) {
  return path == TilePath::Portable || HasTileVectors();
}

void UseTilePath(TilePath path) {
  chosen_path = path;
}

void BlitTileOpaque(int x, int y, int mode, const uint8_t* tile, const PixelView& view,
                    const uint8_t* dither, int clip) {
  BlitTile(TileKind::Opaque, x, y, mode, tile, view, dither, clip);
}

void BlitTileRemap(int x, int y, int mode, const uint8_t* tile, const PixelView& view,
                   const uint8_t* dither, int clip) {
  BlitTile(TileKind::Remap, x, y, mode, tile, view, dither, clip);
}

void BlitTileMasked(int x, int y, int mode, const uint8_t* tile, const PixelView& view,
                    const uint8_t* dither, int clip) {
  BlitTile(TileKind::Masked, x, y, mode, tile, view, dither, clip);
}

void DrawSpriteTiles(int x, int y, int bank, const uint16_t* cells, int mode, const PixelView& view,
                     int ditherIndex) {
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
          BlitTileOpaque(tx, ty, mode, pixels, view, dither, 1);
          break;
        case kChipTransparent:
          BlitTileRemap(tx, ty, mode, pixels, view, dither, 1);
          break;
        default:
          BlitTileMasked(tx, ty, mode, pixels, view, dither, 1);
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
                    int mode, const PixelView& view) {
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
  t.dst = view.Row(t.screen_y) + t.screen_x;
  t.pitch = view.pitch;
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
                           const uint16_t* cells, int mode, const PixelView& view) {
  const uint8_t* chips = Chip;
  if (cells == nullptr || chips == nullptr || view.pixels == nullptr) return;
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
      DrawScaledTile(chips + tile * kTileBytes, left, right, top, bottom, mode, view);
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
