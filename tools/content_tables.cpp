/*
 * Holds the sample rows of the content tables and turns rows into the text files under the tables
 * folder. Rows pass from a sample function to a text function, which starts with a fixed head and
 * adds one line per row, and a write function stores the result. The values of a line must come in
 * the order of the head's columns line, so a row struct, its text function and its head change
 * together. Ids tie the tables to each other: member and gem moves name magic rows, and the sample
 * gems 180 and 181 and formations 210 and 211 are also items.
 */
#include "tools/content_tables.h"

#include <cstdio>
#include <filesystem>

#include "tools/archive_writer.h"
#include "tools/attack_pose_tables.h"
#include "tools/floor_puzzle_tables.h"

namespace zr3::tools {
namespace {

// 0x04 | 0x08 = 0x0C, which is how the flags of a sample weapon or armour appear in the file.
constexpr int32_t kShopItem = kDiscardable | kSellable;
constexpr int32_t kConsumable = kUsableInBattle | kStackable | kDiscardable | kSellable;
// One bit of the range 0x10..0x80 that the table head describes as not usable from the camp menu.
constexpr int32_t kNotFromCamp = 0x10;

// Each head goes out verbatim before the rows. In its columns line a star gives the length of a
// run: stats*6 and extra*2 must agree with the array sizes in ItemRow, or the lines no longer fit
// their columns.
constexpr char kItemTableHead[] =
    "# The item table: one row per item id 0..499; an id left out reads as item 0.\n"
    "# flags: 0x01 usable in battle, 0x02 stackable, 0x04 may be discarded, 0x08 may be sold,\n"
    "#        0x10..0x80 not usable from the camp menu\n"
    "# target: 0 none, 1 one party member, 2 the battle's target cursor on the enemies\n"
    "# category: 0-7 weapons, 8 and 9 armour, 10 gems, 11 accessories, 12 and 13 consumables,\n"
    "#           14, 19 and 20 key items, 15 formations, 16, 17 and 18 collections, 25 nothing\n"
    "# stats: attack, defence, luck, speed, magic, magic defence bonuses when worn\n"
    "columns id name flags price target category stats*6 extra*2\n";

constexpr char kEquipTableHead[] =
    "# The item category that each of a member's four equipment slots accepts; 25: none.\n"
    "columns member categories*4\n";

constexpr char kEffectSpriteHead[] =
    "# The effect sprite sets by animation number 0..53: the archive entries of the chips and\n"
    "# of the patterns. An animation without a row (or with 0xFFFF) has no sprites.\n"
    "columns anim chips patterns\n";

constexpr char kTrackBannerHead[] =
    "# The track banners by music track 0..129: the archive entries of the banner's chips and\n"
    "# patterns. A track without a row (or with 0) has no banner.\n"
    "columns track chips patterns\n";

constexpr char kMagicTableHead[] =
    "# The magic table: one row per magic id 0..199; an id left out reads as magic 0.\n"
    "# flags: 0x80 usable from the camp menu, 0x40 a member's battle move, 0x04 aimed\n"
    "# category: the skill group 0-5 (list colour 16 + category)\n"
    "# target: 0 one opponent, 1 one ally, 2 a cell, 3 no choice\n"
    "columns id name flags category range target cast_time mp_cost level anim power\n";

constexpr char kMemberMoveTableHead[] =
    "# Per member 0..20: its eight own moves and the eight moves it learns by level (0: none).\n"
    "columns member own*8 level*8\n";

constexpr char kGemMoveTableHead[] =
    "# Per gem 180..203: the six moves it gives members 0, 1 and 2 (0: none).\n"
    "columns gem moves*6\n";

constexpr char kCharacterNameTableHead[] =
    "# The characters' names by character id 0..21.\n"
    "columns id name\n";

// Levels 0 to 50 inclusive make 51 values, the size of GrowthCurveRow::values.
constexpr char kGrowthCurveTableHead[] =
    "# The growth curves: a curve's values at levels 0..50.\n"
    "columns curve values*51\n";

constexpr char kGrowthRowTableHead[] =
    "# Per character id 0..20 the curves of its maximum HP, maximum MP, attack, defence, luck,\n"
    "# speed, magic and magic defence.\n"
    "columns id curves*8\n";

constexpr char kFormationTableHead[] =
    "# Per formation item 210..231 the member in each of its six positions (21: nobody), and the\n"
    "# layout cell 0..12 that the k-th character of the formation walk takes.\n"
    "columns item members*6 cells*6\n";

constexpr int32_t kCampMagic = 0x80;
constexpr int32_t kBattleMagic = 0x40;
constexpr int32_t kAimed = 0x04;
constexpr int32_t kAtOpponents = 0x20;

// Takes 64 bits so that the int32_t fields and the size_t indexes, cast by their callers, go
// through the same function.
std::string Number(int64_t value) {
  return std::to_string(value);
}

// Pads to two digits but never cuts: 0x0C stays 0x0C and 65535 becomes 0xFFFF. A negative value
// prints as its unsigned 32-bit form, so the longest text is ten characters and fits the buffer.
std::string Hex(int32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(value));
  return text;
}

// The tables folder under directory, created when missing.
std::filesystem::path TablesFolder(const std::string& directory) {
  const std::filesystem::path folder = std::filesystem::path(directory) / "tables";
  // This overload reports through ec instead of throwing. The value is not examined, so the result
  // of a write function comes from its file writes alone.
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  return folder;
}

// Serves both sprite tables, which differ only in their head. The key is written in decimal and
// the two archive entries in hexadecimal.
std::string SpriteSetTableText(const char* head, std::span<const SpriteSetRow> rows) {
  std::string text = head;
  for (const SpriteSetRow& row : rows) {
    text += Number(row.key) + " " + Hex(row.chips) + " " + Hex(row.patterns) + "\n";
  }
  return text;
}

}  // namespace

// Built on the first call and kept until the program ends, so the spans that default arguments
// take from it stay valid. Fields left out are zero: item 1 has no category and is therefore a
// weapon of category 0, and its stats {3} mean attack 3 and nothing else. To alter the rows, copy
// the vector first.
const std::vector<ItemRow>& SampleItems() {
  static const std::vector<ItemRow> items = {
      {.id = 0, .name = "----------------", .category = 25},
      {.id = 1, .name = "木の剣", .flags = kShopItem, .price = 50, .stats = {3}},
      {.id = 2, .name = "鉄の剣", .flags = kShopItem, .price = 300, .stats = {8}},
      {.id = 20,
       .name = "樫の杖",
       .flags = kShopItem,
       .price = 80,
       .category = 1,
       .stats = {2, 0, 0, 0, 3, 0}},
      {.id = 40,
       .name = "革のむち",
       .flags = kShopItem,
       .price = 120,
       .category = 5,
       .stats = {4, 0, 0, 1, 0, 0}},
      {.id = 140,
       .name = "旅人の服",
       .flags = kShopItem,
       .price = 40,
       .category = 8,
       .stats = {0, 2}},
      {.id = 141,
       .name = "革のよろい",
       .flags = kShopItem,
       .price = 200,
       .category = 8,
       .stats = {0, 5, 0, -1, 0, 0}},
      {.id = 160,
       .name = "革の盾",
       .flags = kShopItem,
       .price = 90,
       .category = 9,
       .stats = {0, 3}},
      {.id = 170,
       .name = "守りの指輪",
       .flags = kShopItem,
       .price = 500,
       .category = 11,
       .stats = {0, 1, 0, 0, 0, 3}},
      {.id = 171,
       .name = "はやての靴",
       .flags = kShopItem,
       .price = 800,
       .category = 11,
       .stats = {0, 0, 1, 4, 0, 0}},
      {.id = 180, .name = "赤い宝石", .category = 10, .stats = {2}},
      {.id = 181, .name = "青い宝石", .category = 10, .stats = {0, 0, 0, 0, 2, 1}},
      {.id = 210, .name = "横一列の陣", .category = 15},
      {.id = 211, .name = "三角の陣", .category = 15},
      {.id = 240, .name = "旅の紋章", .category = 16},
      {.id = 300,
       .name = "やくそう",
       .flags = kConsumable,
       .price = 10,
       .target = 1,
       .category = 12},
      {.id = 301,
       .name = "どくけし",
       .flags = kConsumable,
       .price = 8,
       .target = 1,
       .category = 12},
      {.id = 302,
       .name = "せいすい",
       .flags = kConsumable,
       .price = 30,
       .target = 1,
       .category = 12},
      {.id = 320,
       .name = "けむりだま",
       .flags = kConsumable | kNotFromCamp,
       .price = 20,
       .category = 13},
      {.id = 398, .name = "星のかけら入れ", .category = 14},
      {.id = 399, .name = "古文書の束", .category = 14},
      {.id = 428, .name = "冒険の手帳", .category = 14},
      {.id = 429, .name = "世界地図", .category = 20},
      {.id = 430, .name = "古い鍵", .category = 19},
      {.id = 450, .name = "星のかけら・赤", .category = 17},
      {.id = 451, .name = "星のかけら・青", .category = 17},
      {.id = 475, .name = "古文書・一", .category = 18},
      {.id = 476, .name = "古文書・二", .category = 18},
      {.id = 489, .name = "？？？？", .category = 25},
  };
  return items;
}

const EquipCategories& StandardEquipCategories() {
  static const EquipCategories categories = [] {
    constexpr std::array<int32_t, 4> kSword = {0, 8, 9, 11};
    // All 21 members start with the sword row, and the lines below replace the exceptions. Members
    // 0, 4, 5, 6, 12, 15, 17, 18, 19 and 20 keep it.
    EquipCategories rows(21, kSword);
    // 25 in the third slot means that this member takes nothing there, while the default row
    // accepts category 9.
    rows[1] = {1, 8, 25, 11};
    rows[2] = {5, 8, 25, 11};
    // These two members have only the fourth slot open, for accessories of category 11.
    rows[3] = rows[14] = {25, 25, 25, 11};
    rows[7] = rows[8] = {7, 8, 25, 11};
    rows[9] = {2, 8, 25, 11};
    rows[10] = {4, 8, 25, 11};
    rows[11] = rows[16] = {3, 8, 25, 11};
    rows[13] = {6, 8, 9, 11};
    return rows;
  }();
  return categories;
}

// Fields left out are zero, which for category and target is a real choice: group 0 and one
// opponent. Row 3 has target 3, no choice, and carries no kAimed. Rows 43 and 104 to 106 have no
// flags, so they are neither camp magic nor a member's battle move, though they do have a power.
const std::vector<MagicRow>& SampleMagic() {
  static const std::vector<MagicRow> magic = {
      {.id = 0, .name = "----", .level = 1},
      {.id = 1,
       .name = "炎の矢",
       .flags = kBattleMagic | kAimed,
       .range = 6,
       .cast_time = 20,
       .mp_cost = 3,
       .level = 1,
       .anim = 1,
       .power = 20},
      {.id = 2,
       .name = "氷の刃",
       .flags = kBattleMagic | kAimed,
       .range = 6,
       .cast_time = 20,
       .mp_cost = 4,
       .level = 3,
       .anim = 2,
       .power = 26},
      {.id = 3,
       .name = "いかずち",
       .flags = kBattleMagic,
       .range = 8,
       .target = 3,
       .cast_time = 40,
       .mp_cost = 9,
       .level = 8,
       .anim = 3,
       .power = 40},
      {.id = 26,
       .name = "回し蹴り",
       .flags = kBattleMagic | kAimed,
       .category = 2,
       .range = 1,
       .cast_time = 8,
       .mp_cost = 0,
       .level = 2,
       .anim = 4,
       .power = 15},
      {.id = 31,
       .name = "いやし",
       .flags = kCampMagic | kBattleMagic,
       .category = 1,
       .range = 4,
       .target = 1,
       .cast_time = 16,
       .mp_cost = 4,
       .level = 1,
       .anim = 5,
       .power = 30},
      {.id = 32,
       .name = "いやしの風",
       .flags = kCampMagic | kBattleMagic,
       .category = 1,
       .range = 4,
       .target = 1,
       .cast_time = 24,
       .mp_cost = 8,
       .level = 5,
       .anim = 5,
       .power = 80},
      {.id = 34,
       .name = "大いなるいやし",
       .flags = kCampMagic | kBattleMagic,
       .category = 1,
       .range = 4,
       .target = 1,
       .cast_time = 32,
       .mp_cost = 16,
       .level = 12,
       .anim = 5,
       .power = 200},
      {.id = 38,
       .name = "きよめ",
       .flags = kCampMagic | kBattleMagic,
       .category = 1,
       .range = 4,
       .target = 1,
       .cast_time = 16,
       .mp_cost = 2,
       .level = 3,
       .anim = 6},
      {.id = 43, .name = "めぐみ", .category = 1, .target = 1, .power = 50},
      {.id = 104, .name = "魔力の水", .category = 1, .target = 1, .power = 20},
      {.id = 105, .name = "魔力の泉", .category = 1, .target = 1, .power = 60},
      {.id = 106, .name = "魔力の海", .category = 1, .target = 1, .power = 200},
      // The sample battle's bat strikes twice with this (tools/sample_data/battle_sample.cpp).
      {.id = 196,
       .name = "二連撃",
       .flags = kBattleMagic | kAtOpponents,
       .range = 6,
       .cast_time = 8,
       .level = 1},
  };
  return magic;
}

// The numbers are ids of SampleMagic rows, and a move removed there has to go here too. The arrays
// are filled from the front and the rest stays 0, meaning no move. Members 5 to 20 have no row.
const std::vector<MemberMoveRow>& SampleMemberMoves() {
  static const std::vector<MemberMoveRow> rows = {
      {.member = 0, .level = {26}},
      {.member = 1, .level = {31, 38}},
      {.member = 2, .level = {26}},
      {.member = 3, .own = {1, 31}, .level = {2}},
      {.member = 4, .own = {31, 32, 38}, .level = {34}},
  };
  return rows;
}

// Both keys are also gems in SampleItems, and the moves are ids of SampleMagic rows. The last
// three places of each row stay 0.
const std::vector<GemMoveRow>& SampleGemMoves() {
  static const std::vector<GemMoveRow> rows = {
      {.gem = 180, .moves = {1, 2, 3}},
      {.gem = 181, .moves = {31, 38, 32}},
  };
  return rows;
}

// The position in the list is the character id, so a name inserted in the middle would shift every
// later character. The 22 names cover ids 0 to 21.
const std::vector<std::string>& SampleCharacterNames() {
  static const std::vector<std::string> names = {
      "アルト", "リナ",   "ガルド", "ポポ",   "セラ",   "ドーガ", "ミオ", "カイ",
      "ルゥ",   "バルト", "エマ",   "ジン",   "ノア",   "ティオ", "ピピ", "レオン",
      "サラ",   "グレン", "ユナ",   "ボルド", "フィー", "ゼノ",
  };
  return names;
}

std::string QuotedText(const std::string& utf8) {
  std::string quoted = "\"";
  // Going byte by byte works for UTF-8, because the bytes of a multi-byte character are all 0x80
  // or above and cannot equal a quote or a backslash. The name a"b comes out as "a\"b".
  for (char c : utf8) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

// Item 1 of the sample becomes: 1 "木の剣" 0x0C 50 0 0 3 0 0 0 0 0 0 0. After the price come target
// and category, then six stats and two extras.
std::string ItemTableText(std::span<const ItemRow> rows) {
  std::string text = kItemTableHead;
  for (const ItemRow& row : rows) {
    text += Number(row.id) + " " + QuotedText(row.name) + " " + Hex(row.flags) + " " +
            Number(row.price) + " " + Number(row.target) + " " + Number(row.category);
    for (int32_t stat : row.stats) text += " " + Number(stat);
    for (int32_t value : row.extra) text += " " + Number(value);
    text += "\n";
  }
  return text;
}

// The index in the vector is written as the member number, so a row cannot be left out without
// renumbering the members after it. Member 1 of the standard rows gives: 1 1 8 25 11.
std::string EquipCategoryTableText(const EquipCategories& rows) {
  std::string text = kEquipTableHead;
  for (size_t member = 0; member < rows.size(); ++member) {
    text += Number(static_cast<int64_t>(member));
    for (int32_t category : rows[member]) text += " " + Number(category);
    text += "\n";
  }
  return text;
}

// With no rows the table text is the head alone, and WriteSpriteTables still writes the file.
const std::vector<SpriteSetRow>& SampleEffectSprites() {
  static const std::vector<SpriteSetRow> rows;
  return rows;
}

const std::vector<SpriteSetRow>& SampleTrackBanners() {
  static const std::vector<SpriteSetRow> rows;
  return rows;
}

std::string EffectSpriteTableText(std::span<const SpriteSetRow> rows) {
  return SpriteSetTableText(kEffectSpriteHead, rows);
}

std::string TrackBannerTableText(std::span<const SpriteSetRow> rows) {
  return SpriteSetTableText(kTrackBannerHead, rows);
}

std::string MagicTableText(std::span<const MagicRow> rows) {
  std::string text = kMagicTableHead;
  for (const MagicRow& row : rows) {
    text += Number(row.id) + " " + QuotedText(row.name) + " " + Hex(row.flags);
    // The list follows the head from category to power, which is not a matter of taste: the values
    // carry no names in the file, so two swapped fields would be read as each other. A new field
    // needs a place both here and in the columns line.
    for (int32_t value : {row.category, row.range, row.target, row.cast_time, row.mp_cost,
                          row.level, row.anim, row.power}) {
      text += " " + Number(value);
    }
    text += "\n";
  }
  return text;
}

// Both runs are written in full, zeros included, since their position tells own moves from those
// learned by level. Sample member 3 gives: 3 1 31 0 0 0 0 0 0 2 0 0 0 0 0 0 0.
std::string MemberMoveTableText(std::span<const MemberMoveRow> rows) {
  std::string text = kMemberMoveTableHead;
  for (const MemberMoveRow& row : rows) {
    text += Number(row.member);
    for (int32_t move : row.own) text += " " + Number(move);
    for (int32_t move : row.level) text += " " + Number(move);
    text += "\n";
  }
  return text;
}

std::string GemMoveTableText(std::span<const GemMoveRow> rows) {
  std::string text = kGemMoveTableHead;
  for (const GemMoveRow& row : rows) {
    text += Number(row.gem);
    for (int32_t move : row.moves) text += " " + Number(move);
    text += "\n";
  }
  return text;
}

std::string CharacterNameTableText(std::span<const std::string> names) {
  std::string text = kCharacterNameTableHead;
  // The id comes from the position in the span, so callers pass the full list from character 0 on.
  for (size_t id = 0; id < names.size(); ++id) {
    text += Number(static_cast<int64_t>(id)) + " " + QuotedText(names[id]) + "\n";
  }
  return text;
}

// The && stops at the first failure: if the items cannot be written, the category file is not
// attempted and keeps whatever it held before.
bool WriteItemTables(const std::string& directory, std::span<const ItemRow> items,
                     const EquipCategories& categories) {
  const std::filesystem::path folder = TablesFolder(directory);
  return WriteFileText(folder / "items.txt", ItemTableText(items)) &&
         WriteFileText(folder / "equip_categories.txt", EquipCategoryTableText(categories));
}

bool WriteSpriteTables(const std::string& directory, std::span<const SpriteSetRow> effects,
                       std::span<const SpriteSetRow> banners) {
  const std::filesystem::path folder = TablesFolder(directory);
  return WriteFileText(folder / "effect_sprites.txt", EffectSpriteTableText(effects)) &&
         WriteFileText(folder / "track_banners.txt", TrackBannerTableText(banners));
}

// The first two calls rely on their default arguments, which are the sample and standard rows. A
// failure ends the chain, and the files written up to then stay in place.
bool WriteSampleTables(const std::string& directory) {
  return WriteItemTables(directory) && WriteSpriteTables(directory) &&
         WriteMagicTables(directory) && WritePartyTables(directory) &&
         WriteAttackPoseTables(directory) && WriteFloorPuzzleTables(directory);
}

const std::vector<GrowthCurveRow>& SampleGrowthCurves() {
  static const std::vector<GrowthCurveRow> rows = [] {
    constexpr int32_t kBase[] = {20, 20, 4, 4, 3, 4, 3, 3};
    constexpr int32_t kStep[] = {10, 4, 2, 2, 1, 2, 1, 1};
    std::vector<GrowthCurveRow> curves;
    for (int32_t c = 0; c < 8; ++c) {
      GrowthCurveRow row{.curve = c};
      // Starts at 1, so level 0 keeps the zero of the array's initialiser. Curve 0 runs from 20 at
      // level 1 to 20 + 10 x 49 = 510 at level 50, and curve 4 from 3 to 52.
      for (size_t level = 1; level < row.values.size(); ++level) {
        row.values[level] = kBase[c] + kStep[c] * static_cast<int32_t>(level - 1);
      }
      curves.push_back(row);
    }
    return curves;
  }();
  return rows;
}

const std::vector<GrowthRow>& SampleGrowthRows() {
  static const std::vector<GrowthRow> rows = [] {
    std::vector<GrowthRow> characters;
    // Stops at id 20, the last one in the table's range, although SampleCharacterNames also names
    // a character 21.
    for (int32_t id = 0; id < 21; ++id) characters.push_back({id, {0, 1, 2, 3, 4, 5, 6, 7}});
    return characters;
  }();
  return rows;
}

const std::vector<FormationTableRow>& SampleFormations() {
  static const std::vector<FormationTableRow> rows = [] {
    // In the member lists 21 marks an empty position; it must be written out, because a value left
    // out would be 0 and so place member 0 there.
    std::vector<FormationTableRow> formations = {
        {210, {0, 1, 2, 21, 21, 21}, {0, 1, 4, 5, 9, 10}},
        {211, {0, 1, 21, 21, 21, 21}, {0, 6, 2, 3, 11, 12}}};
    // Items 212 to 231 fill the rest of the table's range. The remainders keep the values within
    // bounds: the second member runs from 3 to 20 and starts again with 3 at k = 18, and the
    // second cell runs from 1 to 12 and starts again with 1 at k = 12.
    for (int32_t k = 0; k < 20; ++k)
      formations.push_back({212 + k, {0, 3 + k % 18, 21, 21, 21, 21}, {0, 1 + k % 12, 4, 5, 7, 8}});
    return formations;
  }();
  return rows;
}

namespace {

// Rows of a key and runs of numbers.
template <typename Row, typename... Runs>
std::string NumberRowsText(const char* head, std::span<const Row> rows, int32_t Row::*key,
                           Runs Row::*... runs) {
  // The caller picks the fields by pointers to members: one for the key, then one for each array,
  // in the order of the columns. This lets row types with different field names share the loop.
  std::string text = head;
  for (const Row& row : rows) {
    text += Number(row.*key);
    // Generic because the arrays differ in length, from 6 values in a formation to 51 in a curve.
    // The fold below calls it once per array, and the comma operator guarantees the order from
    // left to right.
    const auto append_run = [&text](const auto& values) {
      for (int32_t value : values) text += " " + Number(value);
    };
    (append_run(row.*runs), ...);
    text += "\n";
  }
  return text;
}

}  // namespace

std::string GrowthCurveTableText(std::span<const GrowthCurveRow> rows) {
  return NumberRowsText(kGrowthCurveTableHead, rows, &GrowthCurveRow::curve,
                        &GrowthCurveRow::values);
}

std::string GrowthRowTableText(std::span<const GrowthRow> rows) {
  return NumberRowsText(kGrowthRowTableHead, rows, &GrowthRow::id, &GrowthRow::curves);
}

// Members and cells have the same type, so the compiler would accept them swapped; their order
// here must follow the head. Formation 210 gives: 210 0 1 2 21 21 21 0 1 4 5 9 10.
std::string FormationTableText(std::span<const FormationTableRow> rows) {
  return NumberRowsText(kFormationTableHead, rows, &FormationTableRow::item,
                        &FormationTableRow::members, &FormationTableRow::cells);
}

// Takes no rows, unlike WriteItemTables: a test with growth or formation rows of its own has to
// build the text with the functions above and write the file itself.
bool WritePartyTables(const std::string& directory) {
  const std::filesystem::path folder = TablesFolder(directory);
  return WriteFileText(folder / "growth_curves.txt", GrowthCurveTableText(SampleGrowthCurves())) &&
         WriteFileText(folder / "growth_rows.txt", GrowthRowTableText(SampleGrowthRows())) &&
         WriteFileText(folder / "formations.txt", FormationTableText(SampleFormations()));
}

// The move files refer to ids in magic.txt, so writing them together from the sample rows keeps
// the set consistent. A failure skips the files after it.
bool WriteMagicTables(const std::string& directory) {
  const std::filesystem::path folder = TablesFolder(directory);
  return WriteFileText(folder / "magic.txt", MagicTableText(SampleMagic())) &&
         WriteFileText(folder / "member_moves.txt", MemberMoveTableText(SampleMemberMoves())) &&
         WriteFileText(folder / "gem_moves.txt", GemMoveTableText(SampleGemMoves())) &&
         WriteFileText(folder / "character_names.txt",
                       CharacterNameTableText(SampleCharacterNames()));
}

}  // namespace zr3::tools
