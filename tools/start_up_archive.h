// Builder of archive 9's start-up entries (the pictures, sheets, tables and the music loop table
// that start-up loads) in their stored forms: every entry a compressed stream, pictures a palette
// stream followed by a picture stream. MinimalStartUpContent is the least content start-up
// accepts; tests change a field, or an entry's stored bytes, to build other and damaged forms.
//
//   tools::StartUpContent content = tools::MinimalStartUpContent();
//   content.frames[0] = MyTitlePicture();
//   tools::WriteStartUpData(data_dir, content);   // ZR3_DT09.DAT and empty archives 0..6
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "engine/loaders.h"

namespace zr3::tools {

using Bytes = std::vector<uint8_t>;

// A picture as stored: its 256 colours as {red, green, blue, flags} and {u32 width, u32 height,
// pixels row by row}. Pixel values are those of the file, before the loaders convert them.
struct PictureData {
  std::array<uint8_t, 1024> palette{};
  uint32_t width = 0;
  uint32_t height = 0;
  Bytes pixels;  // width x height

  void SetColour(int index, uint8_t red, uint8_t green, uint8_t blue);
  // The picture stream's content: the size header and the pixels.
  Bytes Stored() const;
};

// A width x height picture of one pixel value, with a palette of distinct colours (entry i is
// (i, 255 - i, i / 2)).
PictureData PlainPicture(uint32_t width, uint32_t height, uint8_t pixel);

// Stored forms of an entry: one stream, or a palette stream followed by a picture stream.
Bytes StreamEntry(std::span<const uint8_t> content);
Bytes PictureEntry(const PictureData& picture);

// The stored size of the world block table: 48 x 48 records of six u16.
constexpr size_t kWorldBlockTableBytes = 48 * 48 * 12;

struct StartUpContent {
  std::array<PictureData, 4> frames;  // frame pictures 0 (the title) .. 3
  PictureData menu;                   // the menu picture (party panel backgrounds)
  Bytes pointer_sheet;                // kMouseSheetBytes: shapes 0..39 in four phases of 32 x 36
  Bytes icon_sheet;                   // kIconSheetBytes; icons 0..8 of each group of 16 are skins
  Bytes mini_font;                    // kMiniFontBytes: glyphs 0x20..0x5F of 8 x 8, 16 transparent
  Bytes town_names;                   // place table: {u16 name offset, u16 column, u16 row}
  Bytes item_texts;                   // u16 text offsets, then zero-terminated texts
  Bytes magic_texts;
  Bytes monster_texts;
  Bytes bgm_loop_time;            // 12 bytes a track
  Bytes world_block_table;        // kWorldBlockTableBytes
  std::map<int32_t, Bytes> more;  // further entries by id, already in their stored form
};

// Every start-up entry present and valid: plain pictures of a few pixels, sheets of the right
// size that are all transparent, text tables of one empty text, one loop record, a world of
// empty blocks.
StartUpContent MinimalStartUpContent();

// The stored entries of archive 9 by index (entry id & 0xFFF); indexes without content are
// empty entries.
std::vector<Bytes> StartUpEntries(const StartUpContent& content);

// Writes ZR3_DT09.DAT into directory (a host path ending in '/'), and an empty archive for each
// of the data archives 0..6 (which start-up also indexes) that the directory does not hold yet.
// False when a file cannot be written.
bool WriteStartUpData(const std::string& directory, const StartUpContent& content);
bool WriteStartUpData(const std::string& directory, const std::vector<Bytes>& entries);

// The place table: 6-byte records {u16 name offset from the table's start, u16 column, u16 row},
// a record of zeros, then the names with their zero bytes.
struct Place {
  std::string name;  // CP932
  uint16_t column = 0;
  uint16_t row = 0;
};
Bytes PlaceTable(const std::vector<Place>& places);

// The world map's marker sets: u16 byte offsets from the table's start, one per set, then each
// set's 24 u16 cells, one per gem (column << 8 | row of the map grid; 0 no marker).
using MarkerSet = std::array<uint16_t, 24>;
Bytes MarkerSetTable(const std::vector<MarkerSet>& sets);

// The shop table: a u16 offset per shop number from the table's start, then each shop's record
// {u8 type, u8 parameter, u8 item count, the u16 item ids}. The count byte is the number of
// ids given, cut to the byte.
struct ShopRow {
  uint8_t type = 0;
  uint8_t parameter = 0;
  std::vector<uint16_t> items;
};
Bytes ShopTable(const std::vector<ShopRow>& shops);

// A table of u16 byte offsets from the table's start, one per text, followed by the texts with
// their zero bytes (the layout of the item, magic and monster texts).
Bytes OffsetTextTable(const std::vector<std::string>& texts);

}  // namespace zr3::tools
