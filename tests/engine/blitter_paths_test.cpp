// The tile blitters against a pixel-by-pixel model of their modes, over random tiles, tables,
// positions, clips, modes and dither patterns: whole tiles take the row-at-a-time paths, clipped
// ones the per-pixel walk, and both must draw what the model draws and nothing else.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

#include "engine/blitters.h"
#include "engine/color_tables.h"

namespace zr3 {
namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kPitch = 704;  // wider than the picture; the padding must never change

using Blitter = void (*)(int, int, int, const uint8_t*, const PixelView&, const uint8_t*, int);
enum class Kind { Opaque, Remap, Masked };

struct Tiling {
  Kind kind;
  int mode;
  int x;
  int y;
  int clip;
  const uint8_t* dither;
  int pitch = kPitch;
};

// What one pixel becomes, from the modes as documented in blitters.h: 255 normal, 0..31
// recolour, 32..63 shadow, anything else translucent (shades 96..127 through a remap row, other
// pixels as they are, dithered-away positions untouched).
uint8_t ModelPixel(const Tiling& t, uint8_t p, uint8_t b, bool dithered_away) {
  if (t.kind != Kind::Opaque && p == kTransparent) return b;
  if (t.mode == kModeNormal) return t.kind == Kind::Masked ? BlendTable[p * 256 + b] : p;
  if (t.mode >= 0 && t.mode < 32) return RemapTables[t.mode][p];
  if (t.mode >= 32 && t.mode < 64) return RemapTables[t.mode - 32][b];
  if (dithered_away) return b;
  if (p < 96 || p > 127) return p;
  const int base = t.mode == 64 ? 96 : t.mode == 88 ? 72 : t.mode;
  const int row = p - base;
  return row >= 0 && row < 32 ? RemapTables[row][b] : b;
}

// The model drawn over a copy of the canvas; the dither pattern counts from the first visible
// row and column.
std::vector<uint8_t> Model(const Tiling& t, const uint8_t* tile, std::vector<uint8_t> canvas) {
  const bool clip = t.clip != 0;
  const int left = clip ? std::max(t.x, kClipLeft) : t.x;
  const int top = clip ? std::max(t.y, kClipTop) : t.y;
  for (int r = 0; r < kTileSize; ++r) {
    for (int c = 0; c < kTileSize; ++c) {
      const int x = t.x + c;
      const int y = t.y + r;
      if (clip && (x < kClipLeft || x >= kClipRight || y < kClipTop || y >= kClipBottom)) continue;
      const bool translucent = t.mode != kModeNormal && (t.mode < 0 || t.mode >= 64);
      const bool away = translucent && t.dither != nullptr &&
                        t.dither[((y - top) & 7) * 8 + ((x - left) & 7)] == 0;
      uint8_t& b = canvas[static_cast<size_t>(y) * t.pitch + x];
      b = ModelPixel(t, tile[r * kTileSize + c], b, away);
    }
  }
  return canvas;
}

uint8_t RandomPixel(std::mt19937& rng) {
  switch (rng() % 4) {
    case 0:
      return kTransparent;
    case 1:
      return static_cast<uint8_t>(96 + rng() % 32);  // a shade
    default:
      return static_cast<uint8_t>(rng());
  }
}

// Half the tiles also get whole rows of shades (a few pixels transparent), as sprites have: four
// rows dense with shades are drawn otherwise than scattered shades, and a tile may hold both.
void AddRowsOfShades(std::array<uint8_t, kTileBytes>& tile, std::mt19937& rng) {
  for (int row = 0; row < kTileSize; ++row) {
    if (rng() % 3 != 0) continue;
    for (int col = 0; col < kTileSize; ++col) {
      tile[row * kTileSize + col] =
          rng() % 8 == 0 ? kTransparent : static_cast<uint8_t>(96 + rng() % 32);
    }
  }
}

// Both ways of drawing whole tiles (vector instructions where this processor has them, and the
// portable loops) are checked against the model.
class TileBlitterPaths : public ::testing::TestWithParam<TilePath> {
 protected:
  void SetUp() override {
    if (!TilePathRuns(GetParam())) GTEST_SKIP() << "this processor lacks the vector path";
    UseTilePath(GetParam());
  }
  void TearDown() override { UseTilePath(TilePath::Vector); }
};

TEST_P(TileBlitterPaths, EveryPositionClipModeAndKindDrawsWhatThePixelModelDraws) {
  std::mt19937 rng(38);
  for (auto& row : RemapTables) {
    for (uint8_t& v : row) v = static_cast<uint8_t>(rng());
  }
  for (uint8_t& v : BlendTable) v = static_cast<uint8_t>(rng());
  const int modes[] = {255, 0,  7,   31,  32,  45,  63,  64, 65,  70,
                       88,  96, 100, 127, 200, 254, 256, -1, 1000};
  const Blitter blitters[] = {BlitTileOpaque, BlitTileRemap, BlitTileMasked};
  std::vector<uint8_t> canvas(static_cast<size_t>(kPitch) * kHeight);
  for (uint8_t& v : canvas) v = static_cast<uint8_t>(rng());

  for (int n = 0; n < 3000; ++n) {
    std::array<uint8_t, kTileBytes> tile;
    for (uint8_t& p : tile) p = RandomPixel(rng);
    if (n % 2 == 1) AddRowsOfShades(tile, rng);
    Tiling t{};
    t.kind = static_cast<Kind>(rng() % 3);
    t.mode = modes[rng() % std::size(modes)];
    t.clip = static_cast<int>(rng() % 2);
    // Unclipped tiles stay on the canvas; clipped ones may straddle or miss the play view.
    t.x = t.clip ? static_cast<int>(rng() % (kWidth + 32)) - 16
                 : static_cast<int>(rng() % (kWidth - kTileSize + 1));
    t.y = t.clip ? static_cast<int>(rng() % (kClipBottom + 32)) - 16
                 : static_cast<int>(rng() % (kHeight - kTileSize + 1));
    const int pattern = static_cast<int>(rng() % (DitherPatterns.size() + 1)) - 1;
    t.dither = pattern < 0 ? nullptr : DitherPatterns[pattern].data();

    const std::vector<uint8_t> expected = Model(t, tile.data(), canvas);
    blitters[static_cast<int>(t.kind)](t.x, t.y, t.mode, tile.data(),
                                       PixelView{canvas.data(), kWidth, kHeight, kPitch}, t.dither,
                                       t.clip);
    ASSERT_TRUE(canvas == expected)
        << "case " << n << ": kind " << static_cast<int>(t.kind) << ", mode " << t.mode << ", at "
        << t.x << "," << t.y << ", clip " << t.clip << ", dither " << pattern;
  }

  // A whole tile of shades, every one of them to be looked up where the mode names its row: the
  // most a tile can hold, in each mode and kind, with and without a dither pattern.
  std::array<uint8_t, kTileBytes> shades;
  for (int i = 0; i < kTileBytes; ++i) shades[i] = static_cast<uint8_t>(96 + i % 32);
  for (const int mode : modes) {
    for (int kind = 0; kind < 3; ++kind) {
      for (const uint8_t* dither :
           {static_cast<const uint8_t*>(nullptr), DitherPatterns[2].data()}) {
        const Tiling t{static_cast<Kind>(kind), mode, 48, 32, 0, dither};
        const std::vector<uint8_t> expected = Model(t, shades.data(), canvas);
        blitters[kind](t.x, t.y, mode, shades.data(),
                       PixelView{canvas.data(), kWidth, kHeight, kPitch}, dither, 0);
        ASSERT_TRUE(canvas == expected)
            << "shades only: kind " << kind << ", mode " << mode << (dither ? ", dithered" : "");
      }
    }
  }
}

// A pitch of 4368 keeps every offset within a tile (15 * 4368 + 15 = 65535) under 16 bits; one more
// does not. Both draw what the model draws.
TEST_P(TileBlitterPaths, PitchesPastSixteenBitOffsetsWithinATileDrawAlike) {
  std::mt19937 rng(4368);
  std::array<uint8_t, kTileBytes> tile;
  for (uint8_t& p : tile) p = RandomPixel(rng);
  for (const int pitch : {4368, 4369}) {
    std::vector<uint8_t> canvas(static_cast<size_t>(pitch) * kTileSize);
    for (uint8_t& v : canvas) v = static_cast<uint8_t>(rng());
    for (const int mode : {kModeTranslucent, 70}) {
      for (const uint8_t* dither :
           {static_cast<const uint8_t*>(nullptr), DitherPatterns[5].data()}) {
        const Tiling t{Kind::Remap, mode, pitch - kTileSize, 0, 0, dither, pitch};
        const std::vector<uint8_t> expected = Model(t, tile.data(), canvas);
        BlitTileRemap(t.x, t.y, mode, tile.data(),
                      PixelView{canvas.data(), pitch, kTileSize, pitch}, dither, 0);
        ASSERT_TRUE(canvas == expected) << "pitch " << pitch << ", mode " << mode;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(, TileBlitterPaths,
                         ::testing::Values(TilePath::Vector, TilePath::Portable),
                         [](const auto& info) {
                           return info.param == TilePath::Vector ? "Vector" : "Portable";
                         });

}  // namespace
}  // namespace zr3
