/*
 * Turns plain picture, sheet and table data into archive 9's entries and writes them to disk. The
 * table builders lay out raw bytes, which StreamEntry and PictureEntry compress; StartUpEntries
 * collects the results by id and spreads them into a vector by index, which WriteStartUpData packs
 * and saves. The tables share one scheme: the fixed part is reserved first, and each offset is the
 * buffer's size just before its text or record is appended.
 */
#include "tools/start_up_archive.h"

#include <filesystem>
#include <stdexcept>

#include "engine/archive.h"
#include "tools/archive_writer.h"
#include "tools/map_builder.h"
#include "tools/stream_encoder.h"

namespace zr3::tools {

namespace {

void PutText(Bytes& out, const std::string& text) {
  out.insert(out.end(), text.begin(), text.end());
  out.push_back(0);
}

uint16_t Offset16(size_t offset) {
  if (offset > 0xFFFF) throw std::invalid_argument("table larger than u16 offsets reach");
  return static_cast<uint16_t>(offset);
}

}  // namespace

// at() throws std::out_of_range for an index outside 0..255, and the colour's fourth byte keeps
// its value.
void PictureData::SetColour(int index, uint8_t red, uint8_t green, uint8_t blue) {
  palette.at(4 * index) = red;
  palette.at(4 * index + 1) = green;
  palette.at(4 * index + 2) = blue;
}

Bytes PictureData::Stored() const {
  Bytes out(8);
  PutU32(out, 0, width);
  PutU32(out, 4, height);
  out.insert(out.end(), pixels.begin(), pixels.end());
  return out;
}

PictureData PlainPicture(uint32_t width, uint32_t height, uint8_t pixel) {
  PictureData picture;
  for (int i = 0; i < 256; ++i) {
    picture.SetColour(i, static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i),
                      static_cast<uint8_t>(i / 2));
  }
  picture.width = width;
  picture.height = height;
  picture.pixels.assign(size_t{width} * height, pixel);
  return picture;
}

// Alternating brings in both block kinds once content passes 16384 bytes: 27648 bytes become a
// byte-token block of 16384 input bytes and a bit-flag block of 11264.
Bytes StreamEntry(std::span<const uint8_t> content) {
  return Compress(content, BlockKind::Alternating);
}

// The streams are compressed apart, so no match in the second reaches into the first, and the
// first one's closing 0 byte marks where the second starts.
Bytes PictureEntry(const PictureData& picture) {
  Bytes entry = StreamEntry(picture.palette);
  const Bytes stream = StreamEntry(picture.Stored());
  entry.insert(entry.end(), stream.begin(), stream.end());
  return entry;
}

Bytes PlaceTable(const std::vector<Place>& places) {
  // One record more than there are places: the zeros left in it close the list. With two places
  // the first name starts at 18.
  Bytes out(6 * (places.size() + 1), 0);
  for (size_t i = 0; i < places.size(); ++i) {
    PutU16(out, 6 * i, Offset16(out.size()));
    PutU16(out, 6 * i + 2, places[i].column);
    PutU16(out, 6 * i + 4, places[i].row);
    PutText(out, places[i].name);
  }
  return out;
}

Bytes ShopTable(const std::vector<ShopRow>& shops) {
  Bytes out(2 * shops.size(), 0);
  for (size_t i = 0; i < shops.size(); ++i) {
    PutU16(out, 2 * i, Offset16(out.size()));
    out.push_back(shops[i].type);
    out.push_back(shops[i].parameter);
    // 260 items store a count of 4 although all 260 ids follow; later shops' offsets still hold,
    // being taken from the real size.
    out.push_back(static_cast<uint8_t>(shops[i].items.size()));
    for (uint16_t id : shops[i].items) {
      out.push_back(static_cast<uint8_t>(id));
      out.push_back(static_cast<uint8_t>(id >> 8));
    }
  }
  return out;
}

Bytes OffsetTextTable(const std::vector<std::string>& texts) {
  Bytes out(2 * texts.size(), 0);
  for (size_t i = 0; i < texts.size(); ++i) {
    // The texts "ab" and "c" get offsets 4 and 7: four bytes of offsets, then three for the first
    // text with its zero.
    PutU16(out, 2 * i, Offset16(out.size()));
    PutText(out, texts[i]);
  }
  return out;
}

Bytes MarkerSetTable(const std::vector<MarkerSet>& sets) {
  Bytes out(2 * sets.size(), 0);
  for (size_t i = 0; i < sets.size(); ++i) {
    PutU16(out, 2 * i, Offset16(out.size()));
    for (uint16_t cell : sets[i]) {
      out.push_back(static_cast<uint8_t>(cell));
      out.push_back(static_cast<uint8_t>(cell >> 8));
    }
  }
  return out;
}

StartUpContent MinimalStartUpContent() {
  StartUpContent content;
  for (PictureData& frame : content.frames) frame = PlainPicture(4, 2, 17);
  content.menu = PlainPicture(4, 2, 17);
  content.pointer_sheet.assign(kMouseSheetBytes, 16);
  content.icon_sheet.assign(kIconSheetBytes, 16);
  content.mini_font.assign(kMiniFontBytes, 16);
  content.town_names = PlaceTable({});
  content.item_texts = OffsetTextTable({""});
  content.magic_texts = OffsetTextTable({""});
  content.monster_texts = OffsetTextTable({""});
  content.bgm_loop_time.assign(12, 0);
  content.world_block_table = WorldTableData().Raw();
  return content;
}

std::vector<Bytes> StartUpEntries(const StartUpContent& content) {
  std::map<int32_t, Bytes> stored = {
      {kMenuPictureEntry, PictureEntry(content.menu)},
      {kMouseCursorEntry, StreamEntry(content.pointer_sheet)},
      {kIconSheetEntry, StreamEntry(content.icon_sheet)},
      {kMiniFontEntry, StreamEntry(content.mini_font)},
      {kTownNameEntry, StreamEntry(content.town_names)},
      {kItemMessageEntry, StreamEntry(content.item_texts)},
      {kMagicMessageEntry, StreamEntry(content.magic_texts)},
      {kMonsMessageEntry, StreamEntry(content.monster_texts)},
      {kBgmLoopTimeEntry, StreamEntry(content.bgm_loop_time)},
      {kWorldBlockTableEntry, StreamEntry(content.world_block_table)},
  };
  for (int k = 0; k < kFrameCount; ++k) stored[kFrameEntry + k] = PictureEntry(content.frames[k]);
  // Applied last, so an entry here replaces a built one of the same id, and its bytes go in
  // without compression.
  for (const auto& [id, bytes] : content.more) stored[id] = bytes;
  // The map is sorted by id, so its two ends bound all the others.
  if (ArchiveOf(stored.begin()->first) != 9 || ArchiveOf(stored.rbegin()->first) != 9) {
    throw std::invalid_argument("an entry id outside archive 9");
  }
  std::vector<Bytes> entries(EntryIndexOf(stored.rbegin()->first) + 1);
  for (const auto& [id, bytes] : stored) entries[EntryIndexOf(id)] = bytes;
  return entries;
}

bool WriteStartUpData(const std::string& directory, const std::vector<Bytes>& entries) {
  for (int number = 0; number <= 6; ++number) {
    const std::string path = directory + ArchiveFileName(number);
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) continue;
    if (!WriteFileBytes(path, BuildArchive({}))) return false;
  }
  // Archive 9 is replaced even when present, and is written only after the others succeeded.
  return WriteFileBytes(directory + ArchiveFileName(9), BuildArchive(entries));
}

bool WriteStartUpData(const std::string& directory, const StartUpContent& content) {
  // The entries are built before the first write, so a bad id throws with the disk untouched.
  return WriteStartUpData(directory, StartUpEntries(content));
}

}  // namespace zr3::tools
