// Writes the seed corpora of the file readers' targets with the fixture builders: <dir>/save_file/,
// riff/, map_data/, sprites/, archive_tables/ and content_schemas/. Their output is kept in
// fuzz/corpus/; run it again when a format changes:
//   build-test/fuzz/zr3_fuzz_reader_seeds fuzz/corpus
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/riff.h"
#include "state/game_state.h"
#include "tests/support/ima_adpcm.h"
#include "tools/archive_writer.h"
#include "tools/content_tables.h"
#include "tools/map_builder.h"
#include "tools/sprite_builder.h"
#include "tools/start_up_archive.h"

namespace {

namespace fs = std::filesystem;
using zr3::tools::Bytes;
using zr3::tools::PutU16;
using zr3::tools::PutU32;

// Starts true and is only ever and-ed with new results, so one failure anywhere in the run sticks
// until main turns it into the exit code.
bool ok = true;

// Writes <dir>/<target>/<name>: the header bytes, then the body.
void Seed(const fs::path& dir, const char* target, const char* name, const Bytes& header,
          const Bytes& body = {}) {
  // This overload throws when the directory can't be made, so such a failure ends the run instead
  // of clearing ok.
  fs::create_directories(dir / target);
  Bytes input = header;
  input.insert(input.end(), body.begin(), body.end());
  // The write stands left of the &&, so later seeds are still written after one has failed.
  ok = zr3::tools::WriteFileBytes((dir / target / name).string(), input) && ok;
}

// Packs each word low byte first whatever the host's byte order: 0x012C becomes 2C 01.
Bytes Le16s(std::initializer_list<uint16_t> words) {
  Bytes out;
  for (uint16_t w : words) {
    out.push_back(static_cast<uint8_t>(w));
    out.push_back(static_cast<uint8_t>(w >> 8));
  }
  return out;
}

// Frames of 16-bit stereo: a short ramp.
Bytes Samples(size_t frames) {
  // Two samples a frame and two bytes a sample, so 64 frames give 256 bytes. Read as signed
  // 16-bit, the ramp turns negative at sample 99, where 99 * 331 = 32769.
  Bytes out;
  for (size_t i = 0; i < frames * 2; ++i) {
    const auto s = static_cast<uint16_t>(i * 331);
    out.push_back(static_cast<uint8_t>(s));
    out.push_back(static_cast<uint8_t>(s >> 8));
  }
  return out;
}

void SaveSeeds(const fs::path& dir) {
  // Form 1: an image of zeros but for an empty party after member 0 and no follower.
  Bytes image(0x140, 0);
  PutU32(image, zr3::GameState::kFollower, 0xFFFFFFFF);
  // Member 0 keeps its zero. Slots that would end past the 0x140 bytes are skipped, since the put
  // must stay inside the image; the target pads the rest with zeros.
  for (size_t i = 1; i < zr3::GameState::kPartySlotCount; ++i) {
    if (zr3::GameState::PartySlot(i) + 4 <= image.size()) {
      PutU32(image, zr3::GameState::PartySlot(i), 0xFFFFFFFF);
    }
  }
  Seed(dir, "save_file", "image_party", {1}, image);
  // With no body the target's padding supplies the whole image, so every field is zero.
  Seed(dir, "save_file", "image_zeros", {1});
  Seed(dir, "save_file", "raw_short", {0}, Bytes(64, 0x5A));
}

void RiffSeeds(const fs::path& dir) {
  const Bytes pcm = platform::MakeWavImage({}, Samples(64));
  const Bytes mono8 =
      platform::MakeWavImage({.channels = 1, .bits = 8, .rate = 22050}, Bytes(48, 0x80));
  // 4068 values, and i * 977 passes 32767 at i = 34 (33218, stored as -32318), so the signal is a
  // steep sawtooth with large jumps for the encoder.
  std::vector<int16_t> noise(2 * 1017 * 2);
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<int16_t>(i * 977);
  const Bytes adpcm = ima::WavImage(ima::Encode(noise, 2, 2048), 2, 44100, 2048);
  // The header byte is the target's reader number, taken modulo 5. Readers 0 to 4 each get a seed,
  // and the effect reader gets both an 8-bit mono and a PCM one.
  Seed(dir, "riff", "walk_pcm", {0}, pcm);
  Seed(dir, "riff", "effect_mono8", {1}, mono8);
  Seed(dir, "riff", "effect_pcm", {1}, pcm);
  Seed(dir, "riff", "disc_track", {2}, pcm);
  Seed(dir, "riff", "adpcm_music", {3}, adpcm);
  Seed(dir, "riff", "wave_music", {4}, pcm);
}

// A map script block: the header, two entrances, two placements and one event area.
Bytes ScriptBlock() {
  // The entrance table starts right behind the last header field, the word at 0x20. With 16-word
  // entrances and 9-word placements the tables begin at 34, 98 and 134, and the block ends at 152.
  constexpr uint16_t kEntrances = 0x22;
  constexpr uint16_t kPlacements = kEntrances + 2 * 16 * 2;
  constexpr uint16_t kAreas = kPlacements + 2 * 9 * 2;
  Bytes block(kAreas + 9 * 2, 0);
  PutU16(block, 0x10, kPlacements);
  PutU16(block, 0x12, 2);
  PutU16(block, 0x18, kAreas);
  PutU16(block, 0x1A, 1);
  // Placements and areas have a count beside their offset, but no count is stored for entrances;
  // the target asks for up to 256 and relies on the block's end to limit them.
  PutU16(block, 0x20, kEntrances);
  for (int e = 0; e < 2; ++e) {
    // Fills six of the record's 16 words; the others stay zero from the block's construction. The
    // stride of 32 bytes must match the 16 words used for kPlacements.
    const Bytes words = Le16s({0, 0, uint16_t(10 + e), 12, 0, 2});
    std::copy(words.begin(), words.end(), block.begin() + kEntrances + 32 * e);
  }
  for (int p = 0; p < 2; ++p) {
    // Seven of nine words are set, at a stride of 18 bytes. The copy has no bounds check, so a
    // longer list would run into the next record.
    const Bytes words = Le16s({0, 0, uint16_t(20 + p), 30, 0, 4, 0x8000});
    std::copy(words.begin(), words.end(), block.begin() + kPlacements + 18 * p);
  }
  const Bytes area = Le16s({0, 0, 5, 6, 255, 0, 2, 1, 0});
  std::copy(area.begin(), area.end(), block.begin() + kAreas);
  return block;
}

void MapSeeds(const fs::path& dir) {
  using namespace zr3::tools;
  // Parameter 1 enters at entrance 1, which the two-record table covers.
  Seed(dir, "map_data", "script_block", {0, 1}, ScriptBlock());
  MapBlockData block;
  DrawAscii(block, 2, 2, {"####", "#..#", "#pp#", "####"},
            {{'#', Cell(2, 1)}, {'.', Cell(1)}, {'p', PatternCell(3)}});
  block.At(159, 137) = Cell(2047, 15);
  Seed(dir, "map_data", "block", {1, 0}, block.Stored());
  ChipSetData chips;
  chips.SetColour(16, 40, 160, 40);
  chips.SetChip(1, PlainChip(16));
  chips.SetChip(2, PlainChip(127));
  Seed(dir, "map_data", "chip_set", {2, 0}, chips.Stored());
  PatternTableData patterns;
  patterns.patterns[0].layers = {1, 2};
  // A layer here refers to pattern 0 instead of a chip, as does one frame of pattern 2, so the
  // load meets nested patterns before the target checks that the kept layers and frames are chips.
  patterns.patterns[1] = {.layers = {PatternCell(0), 2}, .flags = kPatternSplit};
  patterns.patterns[2] = {.layers = {1},
                          .flags = kPatternAnimated,
                          .period = 2,
                          .frames = {1, 2, PatternCell(0), 1, 2, 1, 2, 1}};
  patterns.patterns[1023] = {.layers = {2047}, .flags = kPatternFlat};
  Seed(dir, "map_data", "pattern_table", {3, 0}, patterns.Stored());
  WorldTableData world;
  // These ids equal the target's kBlockEntry, kChipEntry and kPatternEntry, so the whole map load
  // asks for the entries the target itself uses.
  world.At(0, 0) = {.block = 0x0100, .chips = 0x0200, .patterns = 0x0201, .map = 1};
  world.At(1, 0) = {.block = 0x0100, .chips = 0x0200, .patterns = 0x0201, .map = 1};
  world.At(47, 47) = {.block = 0x0101, .chips = 0x0200, .patterns = 0xFFFF, .map = 2};
  // Parameter 51 decodes to block (51 % 50 - 1, 51 / 50 - 1) = (0, 0), the first block filled
  // above, with another filled block beside it.
  Seed(dir, "map_data", "world_table", {4, 51}, StreamEntry(world.Raw()));
  Seed(dir, "map_data", "world_picture", {5, 0}, PictureEntry(PlainPicture(820, 576, 20)));
  Seed(dir, "map_data", "scroll_picture", {6, 30}, PictureEntry(PlainPicture(64, 300, 40)));
  Seed(dir, "map_data", "frame_picture", {7, 2}, PictureEntry(PlainPicture(16, 8, 3)));
}

void SpriteSeeds(const fs::path& dir) {
  using namespace zr3::tools;
  SpriteBankData bank(2);
  bank.SetChip(0, PlainChip(20));
  bank.SetChip(31, PlainChip(60));
  SpriteBankData coloured(1, true);
  coloured.SetColour(0, 200, 10, 10);
  coloured.SetChip(3, PlainChip(96));
  SpritePatternData walk;
  walk.Fill(2, 3, 0);
  // Header: reader, a (u16), b (u16), count.
  Seed(dir, "sprites", "bank", {0, 0x80, 0x02, 0, 0, 2}, bank.Stored());
  // The u16 fields are low byte first, so D0 02 is a = 0x02D0, the chip slot also used in the
  // lists seed. The count of 1 matches the bank's size.
  Seed(dir, "sprites", "bank_colours", {3, 0xD0, 0x02, 0, 0, 1}, coloured.Stored());
  Seed(dir, "sprites", "required_converted", {9, 0xD0, 0x02, 0, 0, 2}, bank.Stored());
  Seed(dir, "sprites", "patterns", {1, 0x80, 0x02, 0x60, 0x01, 1},
       SpritePatternsStored(std::vector(4, walk)));
  // Lists at offsets 0 (patterns) and 8 (chips): {slot, count, id}, ended by slot 65535.
  Seed(dir, "sprites", "lists", {2, 0, 0, 8, 0, 0},
       Le16s({0x160, 1, 0x0300, 0xFFFF, 0, 0x2D0, 1, 0x0300, 0xFFFF}));
}

// A table of u16 offsets, then zero-terminated texts.
Bytes TextTable(const std::vector<std::string>& texts) {
  // Reserves the offset words first, so the texts land behind them and each offset counts from the
  // table's start.
  Bytes table(2 * texts.size());
  for (size_t k = 0; k < texts.size(); ++k) {
    // The size before the append is where text k will begin, so this must come before the insert.
    // {"Fire", "Ice"} gets offsets 4 and 9 in 13 bytes. The table must stay under 65536 bytes for
    // the cast to keep the offset.
    PutU16(table, 2 * k, static_cast<uint16_t>(table.size()));
    table.insert(table.end(), texts[k].begin(), texts[k].end());
    table.push_back(0);
  }
  return table;
}

void TableSeeds(const fs::path& dir) {
  using namespace zr3::tools;
  Seed(dir, "archive_tables", "places", {0, 0},
       StreamEntry(PlaceTable({{"Harbour", 3, 4}, {"A name far longer than sixteen", 47, 47}})));
  Seed(dir, "archive_tables", "item_texts", {1, 0}, StreamEntry(TextTable({"", "Herb", "Sword"})));
  Seed(dir, "archive_tables", "magic_texts", {2, 0}, StreamEntry(TextTable({"Fire", "Ice"})));
  Seed(dir, "archive_tables", "monster_texts", {3, 0}, StreamEntry(TextTable({"Slime"})));
  Bytes loops(36, 0);
  PutU32(loops, 12, 3);
  PutU32(loops, 16, 1);
  PutU32(loops, 20, 1500);
  PutU32(loops, 28, 0xFFFFFFFF);
  Seed(dir, "archive_tables", "loop_table", {4, 0}, StreamEntry(loops));
  // Offsets of the two shops: the first follows these 4 bytes and is 7 bytes long, so the second
  // starts at 11. Changing the first shop's length means changing the 11.
  Bytes shops = Le16s({4, 11});
  // The third byte equals the number of u16 values after it: here 2, for 0x012C and 0x012D.
  const Bytes first = {0, 10, 2, 0x2C, 0x01, 0x2D, 0x01};
  const Bytes second = {1, 5, 1, 0x01, 0x00};
  shops.insert(shops.end(), first.begin(), first.end());
  shops.insert(shops.end(), second.begin(), second.end());
  Seed(dir, "archive_tables", "shops", {5, 0}, StreamEntry(shops));
  MarkerSet markers{};
  // Two coordinates share a word, one in each byte: 3 and 4 give 0x0304.
  markers[0] = 3 << 8 | 4;
  markers[23] = 47 << 8 | 47;
  Seed(dir, "archive_tables", "markers", {6, 1}, StreamEntry(MarkerSetTable({{}, markers})));
  Seed(dir, "archive_tables", "key_item_texts", {7, 0},
       StreamEntry(TextTable({"Old key", "World map"})));
}

void ContentSeeds(const fs::path& dir) {
  // In the order of the target's schemas.
  const char* const files[] = {"items.txt",          "equip_categories.txt", "magic.txt",
                               "member_moves.txt",   "gem_moves.txt",        "growth_curves.txt",
                               "growth_rows.txt",    "formations.txt",       "character_names.txt",
                               "effect_sprites.txt", "track_banners.txt",    "floor_zones.txt",
                               "floor_switches.txt"};
  const fs::path tables = fs::temp_directory_path() / "zr3_fuzz_reader_seeds";
  fs::create_directories(tables);
  ok = zr3::tools::WriteSampleTables(tables.string() + "/") && ok;
  for (size_t k = 0; k < std::size(files); ++k) {
    std::ifstream in(tables / "tables" / files[k], std::ios::binary);
    const Bytes text{std::istreambuf_iterator<char>(in), {}};
    // A table that is missing or empty reads as no text and fails the run, though a seed holding
    // just the index byte is still written.
    ok = !text.empty() && ok;
    // The index k becomes the schema number, so the order of files decides which schema parses
    // each text.
    Seed(dir, "content_schemas", files[k], {static_cast<uint8_t>(k)}, text);
  }
  fs::remove_all(tables);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus dir>\n", argv[0]);
    return 2;
  }
  const fs::path dir = argv[1];
  SaveSeeds(dir);
  RiffSeeds(dir);
  MapSeeds(dir);
  SpriteSeeds(dir);
  TableSeeds(dir);
  ContentSeeds(dir);
  if (!ok) std::fprintf(stderr, "could not write the seeds into %s\n", dir.string().c_str());
  // Exit code 1 means a seed or sample table failed, and 2 above means wrong arguments.
  return ok ? 0 : 1;
}
