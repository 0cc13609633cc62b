// Builders of map data in its stored forms, for fixtures and the sample data set: chip sets,
// pattern tables, map blocks (with a helper that draws cells from an ASCII grid) and the world
// block table. Put the stored entries into archives with WriteArchives (archive_writer.h).
//
//   tools::ChipSetData chips;
//   chips.SetColour(16, 40, 160, 40);                  // grass green
//   chips.SetChip(1, tools::PlainChip(16 + 0));        // chip 1: grass ... (pixel values as drawn)
//   tools::MapBlockData block;
//   tools::DrawAscii(block, 0, 0, {"#####", "#...#", "#####"},
//                    {{'#', tools::Cell(2, 1)}, {'.', tools::Cell(1)}});
//   tools::WorldTableData world;
//   world.At(3, 4) = {.block = 0x0100, .chips = 0x0200, .patterns = 0x0201, .map = 0x3000};
//   content.world_block_table = world.Raw();        // tools::StartUpContent
//   tools::WriteArchives(dir, {{0x0100, block.Stored()}, {0x0200, chips.Stored()}, ...});
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace zr3::tools {

using Bytes = std::vector<uint8_t>;

// A map cell: a chip 0..2047 (or a pattern cell, PatternCell) with its attribute 0..15 (0 free
// ground; 3 a low obstacle a diagonal step may pass; others block).
constexpr uint16_t Cell(uint16_t chip, uint16_t attribute = 0) {
  return static_cast<uint16_t>((chip & 0x0FFF) | attribute << 12);
}
constexpr uint16_t PatternCell(uint16_t pattern) {
  return static_cast<uint16_t>(2048 + pattern);
}

// 16 x 16 pixels, rows top to bottom; 16 is transparent, 11/12 darken and 13/14 lighten.
using ChipPixels = std::array<uint8_t, 256>;
ChipPixels PlainChip(uint8_t pixel);
// A chip from 16 rows of 16 characters, each character's pixel from the legend.
ChipPixels ChipFromAscii(const std::vector<std::string>& rows,
                         const std::map<char, uint8_t>& legend);

// A chip set entry: colours for palette entries 16..95, then 2048 chips (all 0 to begin with).
// Chip pixels are stored as given; the loader turns 124..127 into the shade codes 14, 13, 11, 12.
struct ChipSetData {
  std::array<uint8_t, 320> colours{};  // {red, green, blue, reserved} for entries 16..95
  Bytes chips = Bytes(2048 * 256, 0);

  void SetColour(int entry, uint8_t red, uint8_t green, uint8_t blue);
  void SetChip(int n, const ChipPixels& pixels);
  Bytes Stored() const;  // colours, then the chips as one compressed stream
};

// A pattern: up to 14 layers drawn as one composite chip, optionally animated.
struct PatternData {
  std::array<uint16_t, 14> layers{};  // 0 bottom .. 13 top: a chip, a PatternCell, or 0
  uint8_t flags = 0;                  // 0x01 split, 0x02 animated, 0x04 flat
  uint8_t period = 0;                 // animated: 4 x period frames per step (8 bits)
  std::array<uint16_t, 8> frames{};   // animated: the chip or pattern cell of each frame
};
constexpr uint8_t kPatternSplit = 0x01;
constexpr uint8_t kPatternAnimated = 0x02;
constexpr uint8_t kPatternFlat = 0x04;

struct PatternTableData {
  std::vector<PatternData> patterns = std::vector<PatternData>(1024);

  Bytes Raw() const;     // 1024 records of 48 bytes
  Bytes Stored() const;  // one compressed stream
};

// A map block of 160 x 138 cells (all 0 to begin with).
constexpr int kBlockWidth = 160;
constexpr int kBlockHeight = 138;
struct MapBlockData {
  std::vector<uint16_t> cells = std::vector<uint16_t>(kBlockWidth * kBlockHeight, 0);

  uint16_t& At(int x, int y) { return cells.at(size_t(y) * kBlockWidth + x); }
  void Fill(uint16_t cell);
  Bytes Raw() const;     // 44,160 bytes of little-endian cells
  Bytes Stored() const;  // one compressed stream
};

// Draws rows of characters into the block from cell (x, y): each character is one cell, given
// by the legend; a space leaves the cell as it is. Throws std::invalid_argument for a character
// outside the legend or a grid that does not fit.
void DrawAscii(MapBlockData& block, int x, int y, const std::vector<std::string>& rows,
               const std::map<char, uint16_t>& legend);

// The world block table: 48 x 48 records, all empty (no block, nothing to walk into) at first.
constexpr int kWorldBlocks = 48;
struct WorldBlockRecord {
  uint16_t block = 0xFFFF;      // map block id; 65535 none
  uint16_t chips = 0;           // chip set entry
  uint16_t patterns = 0xFFFF;   // pattern table entry; 65535: nothing to walk into
  uint16_t map = 0;             // map number (its script block)
  uint16_t entrance = 0;        // entrance taken when walking in from another map
  uint16_t world_position = 0;  // column << 8 | row on the world map picture
};
struct WorldTableData {
  std::vector<WorldBlockRecord> records =
      std::vector<WorldBlockRecord>(kWorldBlocks * kWorldBlocks);

  WorldBlockRecord& At(int bx, int by) { return records.at(size_t(by) * kWorldBlocks + bx); }
  // The table's bytes (StartUpContent::world_block_table; start-up stores it compressed).
  Bytes Raw() const;
};

}  // namespace zr3::tools
