/*
 * Builds sprite chips and tile patterns in memory and lays them out as bytes for StreamEntry. A
 * bank or pattern is filled first and stored afterwards, since storing copies its present state.
 * Indices outside a bank, its colours or the 8 x 8 grid throw std::invalid_argument.
 */
#include "tools/sprite_builder.h"

#include <stdexcept>

#include "tools/archive_writer.h"
#include "tools/start_up_archive.h"

namespace zr3::tools {

namespace {

constexpr size_t kUnitBytes = 4096;
constexpr size_t kChipBytes = 256;

}  // namespace

SpriteBankData::SpriteBankData(int units, bool with_colours)
    : chips(size_t(units) * kUnitBytes, 16) {
  if (with_colours) colours.emplace().fill(0);
}

void SpriteBankData::SetChip(int k, const ChipPixels& pixels) {
  if (k < 0 || size_t(k) * kChipBytes >= chips.size()) {
    throw std::invalid_argument("no such chip in the bank");
  }
  std::copy(pixels.begin(), pixels.end(), chips.begin() + size_t(k) * kChipBytes);
}

void SpriteBankData::SetColour(int k, uint8_t red, uint8_t green, uint8_t blue) {
  // A colour takes four bytes, of which three are written: k = 2 sets bytes 8 to 10 and leaves 11
  // as it was.
  if (!colours || k < 0 || k >= 16) throw std::invalid_argument("no such bank colour");
  (*colours)[4 * k] = red;
  (*colours)[4 * k + 1] = green;
  (*colours)[4 * k + 2] = blue;
}

Bytes SpriteBankData::Stored() const {
  Bytes content;
  if (colours) content.assign(colours->begin(), colours->end());
  content.insert(content.end(), chips.begin(), chips.end());
  return StreamEntry(content);
}

void SpritePatternData::Set(int column, int row, uint16_t tile) {
  if (column < 0 || column >= 8 || row < 0 || row >= 8) {
    throw std::invalid_argument("a pattern is 8 x 8 tiles");
  }
  tiles[size_t(row) * 8 + column] = tile;
}

void SpritePatternData::Fill(int columns, int rows, uint16_t first_tile) {
  // Centres the columns, an odd width leaving the spare empty column on the right, and rests the
  // rows on the bottom edge: 4 x 2 gives left 2, top 6.
  const int left = 3 - (columns - 1) / 2;
  const int top = 8 - rows;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      Set(left + c, top + r, static_cast<uint16_t>(first_tile + r * columns + c));
    }
  }
}

Bytes SpritePatternsRaw(const std::vector<SpritePatternData>& patterns) {
  Bytes content(patterns.size() * 128);
  for (size_t k = 0; k < patterns.size(); ++k) {
    for (int column = 0; column < 8; ++column) {
      for (int from_bottom = 0; from_bottom < 8; ++from_bottom) {
        // Stored column by column from the bottom up, while tiles runs row by row from the top:
        // column 1, row 7 goes to j = 8, byte 16 of its pattern.
        const size_t j = size_t(column) * 8 + from_bottom;
        PutU16(content, k * 128 + 2 * j, patterns[k].tiles[size_t(7 - from_bottom) * 8 + column]);
      }
    }
  }
  return content;
}

Bytes SpritePatternsStored(const std::vector<SpritePatternData>& patterns) {
  return StreamEntry(SpritePatternsRaw(patterns));
}

}  // namespace zr3::tools
