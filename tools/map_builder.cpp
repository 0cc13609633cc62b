/*
 * Builds map data in memory and lays it out as the bytes the archives hold. Raw() gives the plain
 * records and Stored() passes them through StreamEntry; a chip set keeps its colours uncompressed
 * ahead of the stream, and the world table has the raw form only. Bad sizes, indices and positions
 * throw instead of being clipped.
 */
#include "tools/map_builder.h"

#include <stdexcept>

#include "tools/archive_writer.h"
#include "tools/start_up_archive.h"

namespace zr3::tools {

namespace {

constexpr size_t kChipBytes = 256;
constexpr size_t kPatternRecordBytes = 48;

Bytes U16Bytes(const std::vector<uint16_t>& values) {
  Bytes out(values.size() * 2);
  for (size_t i = 0; i < values.size(); ++i) PutU16(out, 2 * i, values[i]);
  return out;
}

}  // namespace

ChipPixels PlainChip(uint8_t pixel) {
  ChipPixels chip;
  chip.fill(pixel);
  return chip;
}

ChipPixels ChipFromAscii(const std::vector<std::string>& rows,
                         const std::map<char, uint8_t>& legend) {
  if (rows.size() != 16) throw std::invalid_argument("a chip is 16 rows");
  ChipPixels chip{};
  for (size_t y = 0; y < 16; ++y) {
    if (rows[y].size() != 16) throw std::invalid_argument("a chip row is 16 characters");
    // A character missing from the legend throws std::out_of_range here, not the
    // std::invalid_argument of the size checks.
    for (size_t x = 0; x < 16; ++x) chip[y * 16 + x] = legend.at(rows[y][x]);
  }
  return chip;
}

void ChipSetData::SetColour(int entry, uint8_t red, uint8_t green, uint8_t blue) {
  if (entry < 16 || entry > 95) throw std::invalid_argument("chip set colours are 16..95");
  // Four bytes a colour, counted from entry 16: entry 17 starts at byte 4 and entry 95 at 316. The
  // fourth byte is left untouched.
  const size_t at = 4 * size_t(entry - 16);
  colours[at] = red;
  colours[at + 1] = green;
  colours[at + 2] = blue;
}

void ChipSetData::SetChip(int n, const ChipPixels& pixels) {
  if (n < 0 || n >= 2048) throw std::invalid_argument("chip set chips are 0..2047");
  std::copy(pixels.begin(), pixels.end(), chips.begin() + size_t(n) * kChipBytes);
}

Bytes ChipSetData::Stored() const {
  Bytes entry(colours.begin(), colours.end());
  const Bytes stream = StreamEntry(chips);
  entry.insert(entry.end(), stream.begin(), stream.end());
  return entry;
}

Bytes PatternTableData::Raw() const {
  Bytes out(patterns.size() * kPatternRecordBytes, 0);
  for (size_t p = 0; p < patterns.size(); ++p) {
    const PatternData& pattern = patterns[p];
    // Within a record the 14 layers fill bytes 0 to 27, 28 and 29 stay zero, flags and period take
    // 30 and 31, and the 8 frames run from 32 to 47.
    const size_t at = p * kPatternRecordBytes;
    for (size_t i = 0; i < pattern.layers.size(); ++i) PutU16(out, at + 2 * i, pattern.layers[i]);
    out[at + 30] = pattern.flags;
    out[at + 31] = pattern.period;
    for (size_t i = 0; i < pattern.frames.size(); ++i) {
      PutU16(out, at + 32 + 2 * i, pattern.frames[i]);
    }
  }
  return out;
}

Bytes PatternTableData::Stored() const {
  return StreamEntry(Raw());
}

void MapBlockData::Fill(uint16_t cell) {
  cells.assign(cells.size(), cell);
}

Bytes MapBlockData::Raw() const {
  return U16Bytes(cells);
}

Bytes MapBlockData::Stored() const {
  return StreamEntry(Raw());
}

void DrawAscii(MapBlockData& block, int x, int y, const std::vector<std::string>& rows,
               const std::map<char, uint16_t>& legend) {
  for (size_t r = 0; r < rows.size(); ++r) {
    for (size_t c = 0; c < rows[r].size(); ++c) {
      const char ch = rows[r][c];
      // Tested before the legend and the bounds, so a legend entry for the space has no effect and
      // spaces may hang over the block's edge.
      if (ch == ' ') continue;
      const auto cell = legend.find(ch);
      if (cell == legend.end()) {
        throw std::invalid_argument(std::string("no cell for '") + ch + "' in the legend");
      }
      // Summed in 64 bits so that a large x or y cannot overflow before the bounds check.
      const int64_t cx = int64_t{x} + static_cast<int64_t>(c);
      const int64_t cy = int64_t{y} + static_cast<int64_t>(r);
      // Checked cell by cell while drawing, so cells set before the throw keep their new values.
      if (cx < 0 || cx >= kBlockWidth || cy < 0 || cy >= kBlockHeight) {
        throw std::invalid_argument("the grid does not fit in the block");
      }
      block.At(static_cast<int>(cx), static_cast<int>(cy)) = cell->second;
    }
  }
}

Bytes WorldTableData::Raw() const {
  std::vector<uint16_t> values;
  values.reserve(records.size() * 6);
  for (const WorldBlockRecord& r : records) {
    // The order here is the stored layout, 12 bytes a record, row after row: the record at (3, 4)
    // is number 195 and starts at byte 2340.
    values.insert(values.end(),
                  {r.block, r.chips, r.patterns, r.map, r.entrance, r.world_position});
  }
  return U16Bytes(values);
}

}  // namespace zr3::tools
