/*
 * Checks the map and sprite builders by drawing into small known places, then comparing cells,
 * tiles and serialised bytes at offsets worked out by hand, and by expecting std::invalid_argument
 * for input that does not fit.
 */
#include "tools/map_builder.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "tools/sprite_builder.h"

namespace zr3::tools {
namespace {

TEST(MapBuilder, AsciiGridsDrawCellsByTheirLegend) {
  MapBlockData block;
  block.Fill(Cell(9));
  const std::map<char, uint16_t> legend = {{'#', Cell(2, 1)}, {'.', Cell(1)}};
  // The 3 x 2 grid ends exactly in the block's last column, 159, and last row, 137, so it also
  // proves that the edges are usable.
  DrawAscii(block, 157, 136, {"#.#", ". #"}, legend);
  EXPECT_EQ(block.At(157, 136), Cell(2, 1));
  EXPECT_EQ(block.At(158, 136), Cell(1));
  EXPECT_EQ(block.At(159, 137), Cell(2, 1));
  EXPECT_EQ(block.At(158, 137), Cell(9)) << "a space leaves the cell";
  EXPECT_EQ(block.At(156, 136), Cell(9));
  // Three refusals: a character the legend lacks, a row reaching column 160, and a second row at
  // 138.
  EXPECT_THROW(DrawAscii(block, 0, 0, {"#x"}, legend), std::invalid_argument);
  EXPECT_THROW(DrawAscii(block, 158, 0, {"###"}, legend), std::invalid_argument);
  EXPECT_THROW(DrawAscii(block, 0, 137, {"#", "#"}, legend), std::invalid_argument);
  const Bytes raw = block.Raw();
  // 160 x 138 cells of two bytes, low byte first; Cell(2, 1) is stored as 0x1002.
  ASSERT_EQ(raw.size(), 44160u);
  EXPECT_EQ(raw[2 * (136 * 160 + 157)], 2);
  EXPECT_EQ(raw[2 * (136 * 160 + 157) + 1], 0x10);
}

TEST(MapBuilder, WorldRecordsAreSixWordsByRowsOfFortyEightBlocks) {
  WorldTableData world;
  world.At(47, 1) = {.block = 0x0102,
                     .chips = 3,
                     .patterns = 4,
                     .map = 5,
                     .entrance = 6,
                     .world_position = 0x0708};
  const Bytes raw = world.Raw();
  ASSERT_EQ(raw.size(), 48u * 48 * 12);
  // Records run row by row, so column 47 of row 1 is record 95, at byte 1140.
  const size_t at = (48 + 47) * 12;
  EXPECT_EQ(Bytes(raw.begin() + at, raw.begin() + at + 12),
            (Bytes{0x02, 0x01, 3, 0, 4, 0, 5, 0, 6, 0, 0x08, 0x07}));
  EXPECT_EQ(Bytes(raw.begin(), raw.begin() + 12),
            (Bytes{0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0}))
      << "an empty block with nothing to walk into";
}

TEST(MapBuilder, FiguresStandOnTheBottomRowOverTheCharactersTwoCells) {
  SpritePatternData figure;
  // Two tiles wide and three high, numbered along the rows from 10: columns 3 and 4, rows 5 to 7
  // of a grid 8 tiles wide.
  figure.Fill(2, 3, 10);
  EXPECT_EQ(figure.tiles[5 * 8 + 3], 10);  // top left of the figure
  EXPECT_EQ(figure.tiles[5 * 8 + 4], 11);
  EXPECT_EQ(figure.tiles[7 * 8 + 4], 15);  // bottom right
  EXPECT_EQ(figure.tiles[4 * 8 + 3], kEmptyTile);
  EXPECT_EQ(figure.tiles[7 * 8 + 2], kEmptyTile);
  EXPECT_THROW(figure.Set(8, 0, 1), std::invalid_argument);
}

}  // namespace
}  // namespace zr3::tools
