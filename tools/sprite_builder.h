// Builders of sprite data in its stored forms, for fixtures and the sample data set: chip-bank
// entries (units of 16 chips, with or without 16 colours) and pattern entries (8 x 8 grids of
// tiles, four patterns a slot).
//
//   tools::SpriteBankData bank(64);                   // a party member's 64 units
//   bank.SetChip(0, tools::PlainChip(20));            // tile 0 of the bank
//   tools::SpritePatternData walk;
//   walk.Fill(2, 3, 0);                               // a 2 x 3 figure of tiles 0..5
//   entries[0x2002] = bank.Stored();                   // member 0's chips
//   entries[0x2014] = tools::SpritePatternsStored(std::vector(128, walk));
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "tools/map_builder.h"

namespace zr3::tools {

// Chips of a sprite set: units x 16 chips, all transparent at first. Pixel values are those of
// the file: sets loaded with their colours use 96..111 for them; other sets are converted at
// load (16 stays transparent, 17..59 and 128..255 move, 60..63 become the shade codes).
struct SpriteBankData {
  explicit SpriteBankData(int units, bool with_colours = false);

  void SetChip(int k, const ChipPixels& pixels);
  void SetColour(int k, uint8_t red, uint8_t green, uint8_t blue);  // k 0..15: entry 96 + k
  Bytes Stored() const;  // [16 colour records], the chips: one compressed stream

  Bytes chips;
  std::optional<std::array<uint8_t, 64>> colours;
};

// One sprite pattern: an 8 x 8 grid of tiles (a tile is a chip of the set's bank), drawn with
// its bottom centre at the sprite's foot; empty tiles (2047) at first.
constexpr uint16_t kEmptyTile = 0x7FF;
struct SpritePatternData {
  SpritePatternData() { tiles.fill(kEmptyTile); }

  // Tile at column 0 (left) .. 7 and row 0 (top) .. 7.
  void Set(int column, int row, uint16_t tile);
  // A figure of columns x rows tiles, first_tile onward row by row from its top left, standing
  // on the bottom row with its left column at 3 - (columns - 1) / 2: a figure two tiles wide
  // covers the character's own two cells (columns 3 and 4).
  void Fill(int columns, int rows, uint16_t first_tile);

  std::array<uint16_t, 64> tiles{};  // [row * 8 + column], row 0 at the top
};

// A pattern entry: the patterns in order (four to a slot), each as the loader reads it: its
// tiles column by column from the left, each column bottom up. Raw: before compression.
Bytes SpritePatternsRaw(const std::vector<SpritePatternData>& patterns);
Bytes SpritePatternsStored(const std::vector<SpritePatternData>& patterns);

}  // namespace zr3::tools
