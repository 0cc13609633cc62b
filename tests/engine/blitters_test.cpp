#include "engine/blitters.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/color_tables.h"
#include "engine/display.h"
#include "engine/work_areas.h"
#include "platform/backend.h"
#include "platform/display.h"
#include "tests/support/headless_backend.h"

namespace zr3 {
namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kPitch = 704;  // wider than the picture, as on every real surface
constexpr uint8_t kBackground = 30;
constexpr uint8_t kPadding = 0xEE;

using Tile = std::array<uint8_t, 256>;

// An 8-bit buffer with a pitch wider than its width; the padding must never change.
struct Canvas {
  std::vector<uint8_t> bytes;
  Canvas() : bytes(size_t{kPitch} * kHeight, kPadding) {
    for (int y = 0; y < kHeight; ++y) std::memset(Row(y), kBackground, kWidth);
  }
  PixelView View() { return PixelView{bytes.data(), kWidth, kHeight, kPitch}; }
  uint8_t* Row(int y) { return bytes.data() + y * kPitch; }
  uint8_t& At(int x, int y) { return bytes[y * kPitch + x]; }
  // Writes a tile's pixels the way the expected result reads them.
  void Put(int x, int y, const Tile& tile, const std::function<uint8_t(uint8_t, uint8_t)>& f) {
    for (int r = 0; r < 16; ++r) {
      for (int c = 0; c < 16; ++c) At(x + c, y + r) = f(tile[r * 16 + c], At(x + c, y + r));
    }
  }
};

// Reports the first few differing pixels (x, y) so a failure says where.
::testing::AssertionResult SameCanvas(const Canvas& expected, const Canvas& actual) {
  std::string diffs;
  int count = 0;
  for (size_t i = 0; i < expected.bytes.size(); ++i) {
    if (expected.bytes[i] == actual.bytes[i]) continue;
    if (count++ < 8) {
      diffs += " (" + std::to_string(i % kPitch) + "," + std::to_string(i / kPitch) +
               "): " + std::to_string(expected.bytes[i]) + " expected, " +
               std::to_string(actual.bytes[i]) + " drawn;";
    }
  }
  if (count == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << count << " pixels differ:" << diffs;
}

Tile FilledTile(const std::function<uint8_t(int row, int col)>& f) {
  Tile t{};
  for (int r = 0; r < 16; ++r) {
    for (int c = 0; c < 16; ++c) t[r * 16 + c] = f(r, c);
  }
  return t;
}

// Recognisable tables: remap row k maps v to v + k + 100, the blend table s, d to s + 2d.
void FillTables() {
  for (int k = 0; k < 32; ++k) {
    for (int v = 0; v < 256; ++v) RemapTables[k][v] = static_cast<uint8_t>(v + k + 100);
  }
  for (int s = 0; s < 256; ++s) {
    for (int d = 0; d < 256; ++d) BlendTable[s * 256 + d] = static_cast<uint8_t>(s + 2 * d);
  }
}

using Blitter = void (*)(int, int, int, const uint8_t*, const PixelView&, const uint8_t*, int);

TEST(TileBlitters, EachModeTreatsEachKindOfPixelAsItsBlitterSays) {
  FillTables();
  // The tile cycles through: transparent, plain, a translucent shade, a shade code, a white
  // shade, and the first translucent value.
  const uint8_t values[6] = {16, 50, 100, 12, 120, 96};
  const Tile tile = FilledTile([&](int r, int c) { return values[(r * 16 + c) % 6]; });
  struct Case {
    const char* name;
    Blitter blit;
    int mode;
    std::array<uint8_t, 6> expected;  // over a background of 30
  };
  const Case cases[] = {
      {"opaque normal", BlitTileOpaque, 255, {16, 50, 100, 12, 120, 96}},
      {"opaque recolour 3", BlitTileOpaque, 3, {119, 153, 203, 115, 223, 199}},
      {"opaque shadow 35", BlitTileOpaque, 35, {133, 133, 133, 133, 133, 133}},
      {"opaque translucent 64", BlitTileOpaque, 64, {16, 50, 134, 12, 154, 130}},
      {"opaque translucent 88", BlitTileOpaque, 88, {16, 50, 158, 12, 30, 154}},
      {"opaque translucent 100", BlitTileOpaque, 100, {16, 50, 130, 12, 150, 30}},
      {"remap normal", BlitTileRemap, 255, {30, 50, 100, 12, 120, 96}},
      {"remap recolour 3", BlitTileRemap, 3, {30, 153, 203, 115, 223, 199}},
      {"remap shadow 35", BlitTileRemap, 35, {30, 133, 133, 133, 133, 133}},
      {"remap translucent 64", BlitTileRemap, 64, {30, 50, 134, 12, 154, 130}},
      {"masked normal", BlitTileMasked, 255, {30, 110, 160, 72, 180, 156}},
      {"masked recolour 3", BlitTileMasked, 3, {30, 153, 203, 115, 223, 199}},
      {"masked shadow 35", BlitTileMasked, 35, {30, 133, 133, 133, 133, 133}},
      {"masked translucent 64", BlitTileMasked, 64, {30, 50, 134, 12, 154, 130}},
  };
  for (const Case& c : cases) {
    Canvas actual;
    c.blit(100, 100, c.mode, tile.data(), actual.View(), nullptr, 1);
    Canvas expected;
    expected.Put(100, 100, tile, [&](uint8_t p, uint8_t) {
      for (int i = 0; i < 6; ++i) {
        if (values[i] == p) return c.expected[i];
      }
      return uint8_t{0};
    });
    EXPECT_TRUE(SameCanvas(expected, actual)) << c.name;
  }
}

// Translucent pixels are 96..127 exactly: a pixel just outside is written as it is, one at either
// end shades the background through the first or last remap row its base gives.
TEST(TileBlitters, TranslucentRangeIsNinetySixToOneHundredTwentySeven) {
  FillTables();  // remap row k maps the background 30 to 130 + k
  struct Case {
    int mode;
    uint8_t pixel;
    uint8_t expected;
  };
  const Case cases[] = {
      {64, 95, 95},  {64, 96, 130},   {64, 127, 161},  {64, 128, 128},  // base 96: rows 0..31
      {88, 95, 95},  {88, 96, 154},   {88, 103, 161},  {88, 128, 128},  // base 72: rows 24..31
      {100, 95, 95}, {100, 100, 130}, {100, 127, 157}, {100, 128, 128},
  };
  for (Blitter blit : {BlitTileOpaque, BlitTileRemap, BlitTileMasked}) {
    for (const Case& c : cases) {
      const Tile tile = FilledTile([&](int, int) { return c.pixel; });
      Canvas actual;
      blit(100, 100, c.mode, tile.data(), actual.View(), nullptr, 1);
      Canvas expected;
      expected.Put(100, 100, tile, [&](uint8_t, uint8_t) { return c.expected; });
      EXPECT_TRUE(SameCanvas(expected, actual)) << "mode " << c.mode << " pixel " << +c.pixel;
    }
  }
}

TEST(TileBlitters, ClipToThePlayViewOnlyWhenAsked) {
  const Tile tile = FilledTile([](int r, int c) { return static_cast<uint8_t>(17 + r * 16 + c); });
  struct Case {
    int x, y, clip;
    int left, top, right, bottom;  // screen box expected to be drawn (empty: nothing)
  };
  const Case cases[] = {
      {24, 10, 1, 32, 16, 40, 26},  // columns 32..39 from source columns 8..15
      {600, 360, 1, 600, 360, 608, 368},
      {24, 10, 0, 24, 10, 40, 26},  // no clip: the whole tile where it is
      {300, 200, 1, 300, 200, 316, 216},
      {608, 100, 1, 0, 0, 0, 0},
      {100, 368, 1, 0, 0, 0, 0},
      {16, 0, 1, 0, 0, 0, 0},
      {-2147483647 - 1, 2147483647, 1, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    Canvas actual;
    BlitTileOpaque(c.x, c.y, 255, tile.data(), actual.View(), nullptr, c.clip);
    Canvas expected;
    for (int y = c.top; y < c.bottom; ++y) {
      for (int x = c.left; x < c.right; ++x) expected.At(x, y) = tile[(y - c.y) * 16 + x - c.x];
    }
    EXPECT_TRUE(SameCanvas(expected, actual)) << "tile at " << c.x << ", " << c.y;
  }
}

TEST(TileBlitters, DitherCountsFromTheFirstVisiblePixelAndOnlyInTranslucentModes) {
  FillTables();
  const Tile tile = FilledTile([](int, int) { return uint8_t{50}; });
  std::array<uint8_t, 64> pattern{};
  pattern[0 * 8 + 0] = 1;
  pattern[1 * 8 + 2] = 1;

  Canvas translucent;
  BlitTileRemap(24, 10, 64, tile.data(), translucent.View(), pattern.data(), 1);
  Canvas expected;
  for (auto [x, y] : {std::pair{32, 16}, {34, 17}, {32, 24}, {34, 25}}) expected.At(x, y) = 50;
  EXPECT_TRUE(SameCanvas(expected, translucent));

  Canvas normal;
  BlitTileRemap(24, 10, 255, tile.data(), normal.View(), pattern.data(), 1);
  Canvas all;
  for (int y = 16; y < 26; ++y) {
    for (int x = 32; x < 40; ++x) all.At(x, y) = 50;
  }
  EXPECT_TRUE(SameCanvas(all, normal));
}

TEST(BlitGlyph16, CopiesOpaqueIntoTheLockedSurfaceAndIgnoresCellsOffTheScreen) {
  ASSERT_TRUE(StartHeadless());
  ASSERT_TRUE(InitDraw());
  std::array<uint8_t, 256> block{};
  for (int i = 0; i < 256; ++i) block[i] = static_cast<uint8_t>(i);

  LockSurface(1);
  ASSERT_NE(LockedBits, nullptr);
  BlitGlyph16(39, 29, block.data());  // the bottom-right cell
  BlitGlyph16(40, 0, block.data());
  BlitGlyph16(0, 30, block.data());
  BlitGlyph16(-1, 0, block.data());
  int changed = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      const uint8_t v = LockedBits[y * LockedPitch + x];
      if (x >= 624 && y >= 464) {
        EXPECT_EQ(v, (y - 464) * 16 + x - 624);
      } else if (v != 0) {
        ++changed;
      }
    }
  }
  UnlockSurface();
  EXPECT_EQ(changed, 0);
  ReleaseDraw();
  platform::StopBackend();
}

// The tile store and its attributes, with a few tiles in bank 100.
class SpriteGrid : public ::testing::Test {
 protected:
  static constexpr int kBank = 100;
  void SetUp() override {
    ASSERT_TRUE(AllocWorkAreas());
    FillTables();
    cells_.fill(kEmptyCell);
  }
  void TearDown() override { FreeWorkAreas(); }

  void SetTile(int cell, const Tile& tile, uint8_t attribute) {
    std::memcpy(Chip + (kBank + cell) * kChipBytes, tile.data(), tile.size());
    OvlChipWork[kBank + cell] = attribute;
  }
  // Tiles 1..4, odd ones with transparent pixels; every fifth cell empty.
  void FillGrid() {
    for (int cell = 1; cell <= 4; ++cell) {
      const bool holes = cell % 2 == 1;
      SetTile(cell, FilledTile([&](int r, int c) {
                return holes && (r + c) % 3 == 0 ? uint8_t{16}
                                                 : static_cast<uint8_t>(20 + cell * 30 + r + c);
              }),
              holes ? kChipTransparent : kChipOpaque);
    }
    for (int i = 0; i < 64; ++i) cells_[i] = i % 5 == 4 ? kEmptyCell : uint16_t(1 + i % 4);
  }
  std::array<uint16_t, 64> cells_{};
};

// Left half transparent, right half 50: shows which blitter drew it.
const Tile kHalfTile = FilledTile([](int, int c) { return uint8_t(c < 8 ? 16 : 50); });

TEST_F(SpriteGrid, PlacesTheBottomRowFirstRightToLeftAndPicksTheBlitterByAttribute) {
  SetTile(1, kHalfTile, kChipOpaque);
  SetTile(2, kHalfTile, kChipTransparent);
  SetTile(3, kHalfTile, 0x08);  // shade codes: masked
  cells_[0] = 1;                // bottom row, rightmost
  cells_[7] = 2;                // bottom row, leftmost
  cells_[56] = 3;               // top row, rightmost
  Canvas actual;
  DrawSpriteTiles(200, 300, kBank, cells_.data(), 255, actual.View(), -1);

  Canvas expected;
  expected.Put(264, 300, kHalfTile, [](uint8_t p, uint8_t) { return p; });
  expected.Put(152, 300, kHalfTile, [](uint8_t p, uint8_t b) { return p == 16 ? b : p; });
  expected.Put(264, 188, kHalfTile,
               [](uint8_t p, uint8_t b) { return p == 16 ? b : uint8_t(p + 2 * b); });
  EXPECT_TRUE(SameCanvas(expected, actual));
}

TEST_F(SpriteGrid, SkipsARowWhoseTopEdgeIsBelowThePlayViewButDrawsTheRowsAbove) {
  SetTile(1, kHalfTile, kChipOpaque);
  cells_[0] = 1;  // row 0, top edge 370: skipped whole
  cells_[8] = 1;  // row 1, top edge 354: clipped at 368
  Canvas actual;
  DrawSpriteTiles(200, 370, kBank, cells_.data(), 255, actual.View(), -1);
  Canvas expected;
  for (int y = 354; y < 368; ++y) {
    for (int x = 264; x < 280; ++x) expected.At(x, y) = kHalfTile[x - 264];
  }
  EXPECT_TRUE(SameCanvas(expected, actual));
}

// The dither patterns by their drawn positions ("#"), rows 0..3; rows 4..7 repeat them.
struct DitherRows {
  const char* rows[4];
  bool On(int row, int col) const { return rows[row & 3][col & 7] == '#'; }
};
constexpr DitherRows kPattern0 = {{"#...#...", "........", "..#...#.", "........"}};
constexpr DitherRows kPattern6 = {{"###.###.", "########", "#.###.##", "########"}};
constexpr DitherRows kEveryPosition = {{"########", "########", "########", "########"}};

TEST_F(SpriteGrid, ADitherIndexPastTheLastPatternUsesTheLast) {
  SetTile(1, kHalfTile, kChipTransparent);
  cells_[0] = 1;  // the tile at (264, 300): its right half is 50, written as it is in mode 64
  struct Case {
    int index;
    DitherRows pattern;
  };
  const Case cases[] = {{0, kPattern0},      {6, kPattern6},      {7, kEveryPosition},
                        {8, kEveryPosition}, {9, kEveryPosition}, {20, kEveryPosition}};
  for (const Case& c : cases) {
    Canvas actual;
    DrawSpriteTiles(200, 300, kBank, cells_.data(), 64, actual.View(), c.index);
    Canvas expected;
    for (int r = 0; r < 16; ++r) {
      for (int col = 8; col < 16; ++col) {
        if (c.pattern.On(r, col)) expected.At(264 + col, 300 + r) = 50;
      }
    }
    EXPECT_TRUE(SameCanvas(expected, actual)) << "dither index " << c.index;
  }
}

TEST_F(SpriteGrid, ScaledDrawerAtScaleOneDrawsWhatTheGridDrawerDraws) {
  FillGrid();
  struct Case {
    int x, y, scale;
  };
  const Case cases[] = {{100, 50, 1}, {-40, -100, 1}, {560, 300, 3}, {0, 250, 2}, {200, 200, 5}};
  for (const Case& c : cases) {
    Canvas grid;
    DrawSpriteTiles(c.x + 48, c.y + 112, kBank, cells_.data(), 255, grid.View(), -1);
    Canvas scaled;
    DrawSpriteTilesScaled(c.x, c.y, c.scale, c.scale, c.scale, c.scale, kBank, cells_.data(), 255,
                          scaled.View());
    EXPECT_TRUE(SameCanvas(grid, scaled)) << "grid at " << c.x << ", " << c.y;
  }
}

TEST_F(SpriteGrid, ScaledGridCoversItsScaledSizeClippedToThePlayView) {
  SetTile(1, FilledTile([](int, int) { return uint8_t{77}; }), kChipOpaque);
  cells_.fill(1);
  struct Case {
    int x, y, mul_x, div_x, mul_y, div_y;
    int left, top, right, bottom;
  };
  const Case cases[] = {
      {100, 50, 2, 1, 2, 1, 100, 50, 356, 306},     {100, 50, 3, 2, 1, 2, 100, 50, 292, 114},
      {0, 0, 3, 2, 3, 2, 32, 16, 192, 192},         {500, 300, 2, 1, 2, 1, 500, 300, 608, 368},
      {100, 100, 1, 16, 1, 16, 100, 100, 108, 108},
  };
  for (const Case& c : cases) {
    Canvas actual;
    DrawSpriteTilesScaled(c.x, c.y, c.div_x, c.div_y, c.mul_x, c.mul_y, kBank, cells_.data(), 255,
                          actual.View());
    Canvas expected;
    for (int y = c.top; y < c.bottom; ++y) {
      for (int x = c.left; x < c.right; ++x) expected.At(x, y) = 77;
    }
    EXPECT_TRUE(SameCanvas(expected, actual))
        << c.mul_x << "/" << c.div_x << " by " << c.mul_y << "/" << c.div_y;
  }
}

TEST_F(SpriteGrid, ScaledTilePixelsComeFromTheScaledSourceColumnAndRow) {
  const Tile tile = FilledTile([](int r, int c) { return static_cast<uint8_t>(17 + 14 * r + c); });
  SetTile(1, tile, kChipOpaque);
  cells_[0] = 1;  // the tile whose box starts at 112 * scale from the corner
  {
    Canvas actual;  // doubled: every source pixel covers 2 x 2
    DrawSpriteTilesScaled(-100, -100, 1, 1, 2, 2, kBank, cells_.data(), 255, actual.View());
    for (int v = 0; v < 32; ++v) {
      for (int u = 0; u < 32; ++u) {
        ASSERT_EQ(actual.At(124 + u, 124 + v), tile[(v / 2) * 16 + u / 2]) << u << ", " << v;
      }
    }
  }
  {
    Canvas actual;  // halved: every second source pixel
    DrawSpriteTilesScaled(100, 100, 2, 2, 1, 1, kBank, cells_.data(), 255, actual.View());
    for (int v = 0; v < 8; ++v) {
      for (int u = 0; u < 8; ++u) {
        ASSERT_EQ(actual.At(156 + u, 156 + v), tile[(2 * v) * 16 + 2 * u]) << u << ", " << v;
      }
    }
  }
}

TEST_F(SpriteGrid, ScaledModesPaintRecolourSilhouetteOrNothing) {
  const Tile tile = FilledTile([](int r, int c) { return uint8_t((r + c) % 2 ? 16 : 40); });
  SetTile(1, tile, kChipOpaque);  // the scaled drawer ignores the attribute
  cells_[0] = 1;
  struct Case {
    const char* name;
    int mode;
    int div;
    uint8_t expected;  // at the tile's non-16 pixels; 16 keeps the background
  };
  const Case cases[] = {
      {"plain", 255, 1, 40},
      {"recolour 35", 35, 1, 143},
      {"silhouette 47", kModeSilhouette | 47, 1, 47},
      {"dither 20 uses the last pattern", 20, 1, 40},
      {"no such mode", 100, 1, kBackground},
      {"zero divisor", 255, 0, kBackground},
  };
  for (const Case& c : cases) {
    Canvas actual;
    DrawSpriteTilesScaled(0, 0, c.div, c.div, 1, 1, kBank, cells_.data(), c.mode, actual.View());
    Canvas expected;
    expected.Put(112, 112, tile, [&](uint8_t p, uint8_t b) { return p == 16 ? b : c.expected; });
    EXPECT_TRUE(SameCanvas(expected, actual)) << c.name;
  }
}

// Dither modes past the last pattern draw through the last, which draws every position; a
// solid tile shows every position the pattern skips.
TEST_F(SpriteGrid, ScaledDitherModesPastTheLastPatternDrawEveryPixel) {
  SetTile(1, FilledTile([](int, int) { return uint8_t{60}; }), kChipOpaque);
  cells_[0] = 1;
  struct Case {
    int mode;
    DitherRows pattern;
  };
  const Case cases[] = {{6, kPattern6},      {7, kEveryPosition},  {8, kEveryPosition},
                        {9, kEveryPosition}, {20, kEveryPosition}, {31, kEveryPosition}};
  for (const Case& c : cases) {
    Canvas actual;  // the tile's corner (100, 100) has bit 1 clear in both axes: no shift
    DrawSpriteTilesScaled(-12, -12, 1, 1, 1, 1, kBank, cells_.data(), c.mode, actual.View());
    Canvas expected;
    for (int v = 0; v < 16; ++v) {
      for (int u = 0; u < 16; ++u) {
        if (c.pattern.On(v & 3, u & 3)) expected.At(100 + u, 100 + v) = 60;
      }
    }
    EXPECT_TRUE(SameCanvas(expected, actual)) << "mode " << c.mode;
  }
}

TEST_F(SpriteGrid, ScaledDitherShiftsThePatternByTheScreenPositionOfTheFirstVisiblePixel) {
  SetTile(1, FilledTile([](int, int) { return uint8_t{60}; }), kChipOpaque);
  cells_[0] = 1;
  // Pattern 0 draws row 0 columns 0 and 4 and row 2 columns 2 and 6 of each 8 x 8 block.
  struct Case {
    int x, y;                          // the tile's corner is (x + 112, y + 112)
    std::function<bool(int, int)> on;  // drawn at visible offset (u, v)
  };
  const Case cases[] = {
      {-12, -12,
       [](int u, int v) { return (v % 4 == 0 && u % 4 == 0) || (v % 4 == 2 && u % 4 == 2); }},
      {-10, -12,
       [](int u, int v) { return (v % 4 == 0 && u % 4 == 2) || (v % 4 == 2 && u % 4 == 0); }},
      // Cut at the top by 2 rows: the pattern row counts the cut rows.
      {-12, -98,
       [](int u, int v) { return (v % 4 == 2 && u % 4 == 0) || (v % 4 == 0 && u % 4 == 2); }},
  };
  for (const Case& c : cases) {
    Canvas actual;
    DrawSpriteTilesScaled(c.x, c.y, 1, 1, 1, 1, kBank, cells_.data(), 0, actual.View());
    const int left = c.x + 112;
    const int top = std::max(c.y + 112, 16);
    const int bottom = c.y + 128;
    for (int y = top; y < bottom; ++y) {
      for (int x = left; x < left + 16; ++x) {
        const uint8_t want = c.on(x - left, y - top) ? 60 : kBackground;
        ASSERT_EQ(actual.At(x, y), want)
            << "corner " << c.x << ", " << c.y << " at " << x << ", " << y;
      }
    }
  }
}

}  // namespace
}  // namespace zr3
