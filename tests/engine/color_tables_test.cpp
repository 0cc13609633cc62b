#include "engine/color_tables.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "engine/palette.h"
#include "tests/support/palette_values.h"
#include "tests/support/saved_globals.h"

namespace zr3 {
namespace {

void SetBase(int i, Rgb3 c) {
  BasePalette[i] = {static_cast<uint8_t>(c.r), static_cast<uint8_t>(c.g), static_cast<uint8_t>(c.b),
                    0};
}

void FillBase(Rgb3 c) {
  for (int i = 0; i < 256; ++i) SetBase(i, c);
}

// The palette and the tables the tests build, put back as they were.
class ColorTables : public testing::Test {
  SavedGlobal<Palette> saved_base_{BasePalette};
  SavedGlobal<std::array<uint8_t, 256 * 256>> saved_blend_{BlendTable};
  SavedGlobal<std::array<std::array<uint8_t, 256>, 32>> saved_remap_{RemapTables};
  SavedGlobal<std::array<uint32_t, 256>> saved_luma_{LumaTable};

 protected:
  void SetUp() override { RemapTables = {}; }  // as at start-up: no row built
};

// Black, with greys 200 at 20 and (duplicate) 40, 100 at 30, white at 60, and 150 at the
// reserved entry 100.
void GreyFixture() {
  FillBase({0, 0, 0});
  SetBase(20, {200, 200, 200});
  SetBase(40, {200, 200, 200});
  SetBase(30, {100, 100, 100});
  SetBase(60, {255, 255, 255});
  SetBase(100, {150, 150, 150});
}

// What the fixture's remap row toward black at level k holds: 17 (the first black entry) in
// every black column, and these values in the others; columns 0..16 and 208..255 stay 0.
std::array<uint8_t, 256> ExpectedDarkRow(int k) {
  constexpr uint8_t kCol20[8] = {20, 20, 20, 30, 30, 30, 17, 17};
  constexpr uint8_t kCol30[8] = {30, 30, 30, 30, 17, 17, 17, 17};
  constexpr uint8_t kCol60[8] = {60, 20, 20, 20, 30, 30, 30, 17};
  constexpr uint8_t kCol100[8] = {20, 30, 30, 30, 30, 30, 17, 17};
  std::array<uint8_t, 256> row{};
  for (int i = 17; i <= 207; ++i) row[i] = 17;
  row[20] = row[40] = kCol20[k];
  row[30] = kCol30[k];
  row[60] = kCol60[k];
  row[100] = kCol100[k];
  return row;
}

TEST_F(ColorTables, RemapRowsTakeTheFirstNearestColourSkippingReservedEntries) {
  GreyFixture();
  BuildColorTables();
  for (int k = 0; k < 8; ++k) {
    const std::array<uint8_t, 256> expected = ExpectedDarkRow(k);
    for (int i = 0; i < 256; ++i)
      ASSERT_EQ(RemapTables[k][i], expected[i]) << "row " << k << " col " << i;
  }
  // Rows 8..15 belong to the tint tables; every row leaves columns 0..16 and 208..255 at 0.
  for (int row = 0; row < 32; ++row) {
    for (int i : {0, 16, 208, 255}) EXPECT_EQ(RemapTables[row][i], 0) << row;
  }
  EXPECT_EQ(RemapTables[8][20], 0);
  // Level 0 of any colour finds each colour itself, a duplicate the lower index.
  EXPECT_EQ(RemapTables[16][20], 20);
  EXPECT_EQ(RemapTables[16][40], 20);
  EXPECT_EQ(RemapTables[24][60], 60);
  // White at 7/8: 200 + 55 * 7 / 8 = 248 is nearest to white.
  EXPECT_EQ(RemapTables[31][20], 60);

  // With the reserved entries as candidates, 150 is found exactly; ties keep the lower index.
  std::array<uint8_t, 256> row{};
  BuildBlendRemapRow(row, Rgb(0, 0, 0), 2, true);
  EXPECT_EQ(row[20], 100);
  EXPECT_EQ(row[100], 30);  // 150 - 150 * 2 / 8 = 113
  BuildBlendRemapRow(row, Rgb(0, 0, 0), 0, true);
  EXPECT_EQ(row[100], 100);
  BuildBlendRemapRow(row, Rgb(0, 0, 0), 3, true);
  EXPECT_EQ(row[20], 30);  // 125: 30 and 100 are equally near
}

TEST_F(ColorTables, BlendTableShadingRowsAndFixedEntries) {
  GreyFixture();
  ResetBlendTable();
  for (int r = 0; r < 256; ++r) {
    for (int c = 0; c < 256; ++c) {
      ASSERT_EQ(BlendTable[r * 256 + c], r == 16 ? c : r) << r << "," << c;
    }
  }
  BuildColorTables();
  // Rows 0..10 and 15 are the identity, rows from 16 on keep the neutral fill.
  for (int r : {0, 5, 10, 15, 16}) {
    for (int c = 0; c < 256; ++c) ASSERT_EQ(BlendTable[r * 256 + c], c) << r << "," << c;
  }
  EXPECT_EQ(BlendTable[17 * 256 + 3], 17);
  EXPECT_EQ(BlendTable[255 * 256 + 20], 255);

  // Over 20: row 11 darkens 6/8 (50 -> 17), row 12 5/8 (75 -> 30), row 13 lightens 4/8
  // (227 -> 20), row 14 6/8 (241 -> 60).
  EXPECT_EQ(BlendTable[11 * 256 + 20], 17);
  EXPECT_EQ(BlendTable[12 * 256 + 20], 30);
  EXPECT_EQ(BlendTable[13 * 256 + 20], 20);
  EXPECT_EQ(BlendTable[14 * 256 + 20], 60);
  EXPECT_EQ(BlendTable[12 * 256 + 60], 30);  // 255 - 159 = 96
  // Outside 17..207 the shading rows stay the identity.
  EXPECT_EQ(BlendTable[11 * 256 + 5], 5);
  EXPECT_EQ(BlendTable[14 * 256 + 230], 230);

  const int columns[5] = {11, 12, 13, 14, 16};
  const uint8_t fixed[4][5] = {
      {47, 47, 12, 14, 11},
      {47, 11, 16, 14, 12},
      {11, 16, 14, 17, 13},
      {11, 13, 17, 17, 14},
  };
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 5; ++c) {
      EXPECT_EQ(BlendTable[(11 + r) * 256 + columns[c]], fixed[r][c])
          << 11 + r << "," << columns[c];
    }
  }
}

TEST_F(ColorTables, LightTablesAppendColoursAndSearchTheReservedEntriesToo) {
  GreyFixture();
  ResetBlendTable();
  BuildLightTables();
  // Darkened half-way: 30 -> 50 and 60 -> 128 are new; lightened: 20 -> 227 and 30 -> 177.
  EXPECT_EQ(Of(BasePalette[128]), (Rgb3{50, 50, 50}));
  EXPECT_EQ(Of(BasePalette[129]), (Rgb3{128, 128, 128}));
  EXPECT_EQ(Of(BasePalette[130]), (Rgb3{227, 227, 227}));
  EXPECT_EQ(Of(BasePalette[131]), (Rgb3{177, 177, 177}));
  EXPECT_EQ(Of(BasePalette[132]), (Rgb3{0, 0, 0}));
  EXPECT_EQ(RemapTables[2][20], 100);  // 150, the reserved entry
  EXPECT_EQ(RemapTables[4][60], 129);  // 128, an appended colour
  EXPECT_EQ(RemapTables[28][20], 130);
  for (int c = 0; c < 256; ++c) ASSERT_EQ(BlendTable[11 * 256 + c], c) << c;
  EXPECT_EQ(LumaTable[129], 128u);
}

TEST_F(ColorTables, LumaWeighsRedFiftyNineGreenElevenBlueThirty) {
  FillBase({0, 0, 0});
  const struct {
    Rgb3 colour;
    uint32_t luma;
  } cases[] = {
      {{255, 255, 255}, 255}, {{200, 100, 50}, 144}, {{255, 0, 0}, 150},
      {{0, 255, 0}, 28},      {{0, 0, 255}, 76},     {{1, 1, 1}, 1},
  };
  for (size_t k = 0; k < std::size(cases); ++k) SetBase(static_cast<int>(k), cases[k].colour);
  BuildLumaTable();
  for (size_t k = 0; k < std::size(cases); ++k) EXPECT_EQ(LumaTable[k], cases[k].luma) << k;
  EXPECT_EQ(LumaTable[200], 0u);
}

TEST_F(ColorTables, AddBlendColoursAppendsOnlyColoursWithNoNearCandidate) {
  // Source 20 darkened half-way is (50, 50, 50). Entry 21 differs by (6, 6, d): the two close
  // components weigh the distance to 60 %, so d = 10 gives 103 (near) and d = 14 gives 160.
  const struct {
    int blue21;
    int count;
    Rgb3 first_appended;
  } cases[] = {
      {60, 1, {28, 28, 30}},  // only 21's own darkening (28, 28, 30) is new
      {64, 2, {50, 50, 50}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.blue21);
    FillBase({0, 0, 0});
    SetBase(20, {100, 100, 100});
    SetBase(21, {56, 56, c.blue21});
    EXPECT_EQ(AddBlendColours(Rgb(0, 0, 0), 0, 4), c.count);
    EXPECT_EQ(Of(BasePalette[128]), c.first_appended);
    EXPECT_EQ(Of(BasePalette[128 + c.count]), (Rgb3{0, 0, 0}));
  }

  // Never at or beyond 208, whatever the count.
  FillBase({0, 0, 0});
  SetBase(20, {200, 0, 0});
  SetBase(21, {0, 200, 0});
  SetBase(22, {0, 0, 200});
  SetBase(208, {1, 2, 3});
  EXPECT_EQ(AddBlendColours(Rgb(0, 0, 0), 78, 4), 80);
  EXPECT_EQ(Of(BasePalette[206]), (Rgb3{100, 0, 0}));
  EXPECT_EQ(Of(BasePalette[207]), (Rgb3{0, 100, 0}));
  EXPECT_EQ(Of(BasePalette[208]), (Rgb3{1, 2, 3}));
}

TEST_F(ColorTables, ShadeColoursOfADuplicatePalette) {
  FillBase({9, 9, 9});
  for (int i = 17; i <= 95; ++i) SetBase(i, {160, 160, 160});
  AddShadeColours();
  // One darker, one lighter and one much darker grey; the rest of 128..207 black.
  EXPECT_EQ(Of(BasePalette[128]), (Rgb3{80, 80, 80}));
  EXPECT_EQ(Of(BasePalette[129]), (Rgb3{207, 207, 207}));
  EXPECT_EQ(Of(BasePalette[130]), (Rgb3{40, 40, 40}));
  for (int i = 131; i <= 207; ++i) ASSERT_EQ(Of(BasePalette[i]), (Rgb3{0, 0, 0})) << i;
  const int greys[8] = {176, 185, 195, 205, 215, 225, 235, 245};  // 176 + 79 k / 8
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ(Of(BasePalette[112 + k]), (Rgb3{128 + 10 * k, 255, 128 + 10 * k})) << k;
    EXPECT_EQ(Of(BasePalette[120 + k]), (Rgb3{greys[k], greys[k], greys[k]})) << k;
  }
  EXPECT_EQ(Of(BasePalette[96]), (Rgb3{9, 9, 9}));
  EXPECT_EQ(Of(BasePalette[208]), (Rgb3{9, 9, 9}));
}

TEST_F(ColorTables, TintTablesFillTheReservedColoursAndTheirRows) {
  GreyFixture();
  SetBase(17, {100, 40, 0});
  BuildTintTables(Rgb(200, 0, 60));
  EXPECT_EQ(Of(BasePalette[96]), (Rgb3{150, 20, 30}));     // half-way from entry 17
  EXPECT_EQ(Of(BasePalette[106]), (Rgb3{200, 100, 130}));  // from entry 40
  EXPECT_EQ(Of(BasePalette[97]), (Rgb3{100, 0, 30}));      // from black entry 19
  EXPECT_EQ(Of(WorkPalette[106]), Of(BasePalette[106]));
  EXPECT_EQ(WorkPalette[106].flags, kEntryReserved | kEntryNoCollapse);
  // Level 0 of row 8 maps each colour to itself; the reserved entries are candidates.
  EXPECT_EQ(RemapTables[8][106], 106);
  EXPECT_EQ(RemapTables[8][60], 60);
}

TEST_F(ColorTables, RemapPixelIndicesForEveryValueInBothModes) {
  for (bool opaque16 : {false, true}) {
    std::array<uint8_t, 256> pixels;
    for (int v = 0; v < 256; ++v) pixels[v] = static_cast<uint8_t>(v);
    RemapPixelIndices(pixels.data(), 256, opaque16);
    for (int v = 0; v < 256; ++v) {
      int expected = v;  // 0..15 and 64..127
      if (v == 16) expected = opaque16 ? 208 : 16;
      if (v >= 17 && v <= 59) expected = v + 192;
      if (v >= 60 && v <= 63) expected = std::array{14, 13, 11, 12}[v - 60];
      if (v >= 128) expected = v - 112;
      ASSERT_EQ(pixels[v], expected) << v << " opaque16 " << opaque16;
    }
  }
  uint8_t one = 17;
  RemapPixelIndices(&one, 0, false);
  RemapPixelIndices(&one, -5, false);
  EXPECT_EQ(one, 17);
}

TEST_F(ColorTables, DitherPatternsGrowByEightPositions) {
  const char* rows[9][4] = {
      {"#...#...", "........", "..#...#.", "........"},
      {"#.#.#.#.", "........", "#.#.#.#.", "........"},
      {"#.#.#.#.", ".#...#..", "#.#.#.#.", "...#...#"},
      {"#.#.#.#.", ".#.#.#.#", "#.#.#.#.", ".#.#.#.#"},
      {"#.#.#.#.", "##.###.#", "#.#.#.#.", ".###.###"},
      {"#.#.#.#.", "########", "#.#.#.#.", "########"},
      {"###.###.", "########", "#.###.##", "########"},
      {"########", "########", "########", "########"},
      {"########", "########", "########", "########"},
  };
  for (int n = 0; n < 9; ++n) {
    int drawn = 0;
    for (int y = 0; y < 8; ++y) {
      std::string row;
      for (int x = 0; x < 8; ++x) {
        row += DitherPatterns[n][y * 8 + x] ? '#' : '.';
        drawn += DitherPatterns[n][y * 8 + x];
      }
      EXPECT_EQ(row, rows[n][y % 4]) << "pattern " << n << " row " << y;
    }
    EXPECT_EQ(drawn, std::min(8 * (n + 1), 64)) << n;
  }
}

}  // namespace
}  // namespace zr3
