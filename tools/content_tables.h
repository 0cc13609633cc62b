// Writers of the content table files (docs/tables.md) and the item and equipment tables of the
// sample data set, which tests install as their fixture:
//
//   std::vector<tools::ItemRow> items = tools::SampleItems();
//   items.push_back({.id = 7, .name = "安い石", .flags = tools::kSellable, .price = 1});
//   tools::WriteItemTables(data_dir, items);   // tables/items.txt, tables/equip_categories.txt
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zr3::tools {

// One row of tables/items.txt; the name in UTF-8.
struct ItemRow {
  int32_t id = 0;
  std::string name;
  int32_t flags = 0;
  int32_t price = 0;
  int32_t target = 0;
  int32_t category = 0;
  std::array<int32_t, 6> stats{};  // attack, defence, luck, speed, magic, magic defence
  std::array<int32_t, 2> extra{};
};

constexpr int32_t kUsableInBattle = 0x01;
constexpr int32_t kStackable = 0x02;
constexpr int32_t kDiscardable = 0x04;
constexpr int32_t kSellable = 0x08;

// Row m: the categories that member m's four equipment slots accept.
using EquipCategories = std::vector<std::array<int32_t, 4>>;

// The sample items, made up for this project. Ids the tests rely on:
//   0 the empty item; 1 木の剣 (category 0, attack 3); 2 鉄の剣 (category 0); 20 樫の杖 (1);
//   140 旅人の服 (8, defence 2); 141 革のよろい (8); 160 革の盾 (9); 170, 171 accessories (11);
//   180, 181 gems (10); 210, 211 formations (15); 240 (16); 300 やくそう, 301 どくけし,
//   302 せいすい (12, stackable, price 10, 8, 30); 320 けむりだま (13, stackable);
//   398, 399 the collection containers (14); 428 冒険の手帳 (14); 429 世界地図 (20);
//   430 古い鍵 (19); 450, 451 (17); 475, 476 (18); 489 the gem grid's name for a gem not owned.
const std::vector<ItemRow>& SampleItems();
// The accepted categories of members 0..20 as the program defines them.
const EquipCategories& StandardEquipCategories();

// One row of tables/magic.txt; the name in UTF-8.
struct MagicRow {
  int32_t id = 0;
  std::string name;
  int32_t flags = 0;  // 0x80 usable from the camp menu, 0x40 a battle move, 0x04 aimed
  int32_t category = 0;
  int32_t range = 0;
  int32_t target = 0;  // 0 opponent, 1 ally, 2 cell, 3 none
  int32_t cast_time = 0;
  int32_t mp_cost = 0;
  int32_t level = 0;
  int32_t anim = 0;
  int32_t power = 0;
};

// One row of tables/member_moves.txt and of tables/gem_moves.txt.
struct MemberMoveRow {
  int32_t member = 0;
  std::array<int32_t, 8> own{};
  std::array<int32_t, 8> level{};
};
struct GemMoveRow {
  int32_t gem = 180;
  std::array<int32_t, 6> moves{};
};

// The sample magic, made up for this project. Ids the tests rely on: 0 (level 1); 1 炎の矢 (a
// battle move, 3 MP); 31 いやし (heal, camp and battle, target 1, 4 MP, level 1, power 30); 32
// いやしの風 (heal, 8 MP, level 5, power 80); 38 きよめ (poison cure, 2 MP, level 3).
const std::vector<MagicRow>& SampleMagic();
// Members 0-2 learn moves by level; the others have own moves too. Gems 180 and 181 hold moves.
const std::vector<MemberMoveRow>& SampleMemberMoves();
const std::vector<GemMoveRow>& SampleGemMoves();
// The names of characters 0..21 in UTF-8 (index = character id).
const std::vector<std::string>& SampleCharacterNames();

// A quoted table text: the UTF-8 name with " and \ escaped.
std::string QuotedText(const std::string& utf8);
std::string ItemTableText(std::span<const ItemRow> rows);
std::string EquipCategoryTableText(const EquipCategories& rows);

std::string MagicTableText(std::span<const MagicRow> rows);
std::string MemberMoveTableText(std::span<const MemberMoveRow> rows);
std::string GemMoveTableText(std::span<const GemMoveRow> rows);
std::string CharacterNameTableText(std::span<const std::string> names);

// Writes tables/items.txt and tables/equip_categories.txt under directory (a host path ending
// in '/'), creating the folder. False when a file cannot be written.
bool WriteItemTables(const std::string& directory, std::span<const ItemRow> items = SampleItems(),
                     const EquipCategories& categories = StandardEquipCategories());

// One row of tables/effect_sprites.txt (key: the animation number 0..53) or
// tables/track_banners.txt (key: the track 0..129): the archive entries of a sprite set's chips
// and patterns.
struct SpriteSetRow {
  int32_t key = 0;
  int32_t chips = 0;
  int32_t patterns = 0;
};

// The sample sets: none yet (no animation has effect sprites, no track a banner).
const std::vector<SpriteSetRow>& SampleEffectSprites();
const std::vector<SpriteSetRow>& SampleTrackBanners();

std::string EffectSpriteTableText(std::span<const SpriteSetRow> rows);
std::string TrackBannerTableText(std::span<const SpriteSetRow> rows);

// Writes tables/effect_sprites.txt and tables/track_banners.txt under directory.
bool WriteSpriteTables(const std::string& directory,
                       std::span<const SpriteSetRow> effects = SampleEffectSprites(),
                       std::span<const SpriteSetRow> banners = SampleTrackBanners());

// Writes tables/magic.txt, tables/member_moves.txt, tables/gem_moves.txt and
// tables/character_names.txt under directory (a host path ending in '/') from the sample rows.
// False when a file cannot be written.
bool WriteMagicTables(const std::string& directory);

// One row of tables/growth_curves.txt: a curve's values at levels 0..50.
struct GrowthCurveRow {
  int32_t curve = 0;
  std::array<int32_t, 51> values{};
};
// One row of tables/growth_rows.txt: the curves of a character's maximum HP, maximum MP and six
// stats.
struct GrowthRow {
  int32_t id = 0;
  std::array<int32_t, 8> curves{};
};
// One row of tables/formations.txt: the members in a formation's six positions (21 nobody) and
// the layout cell of each character of the formation walk.
struct FormationTableRow {
  int32_t item = 210;
  std::array<int32_t, 6> members{};
  std::array<int32_t, 6> cells{};
};

// The sample curves, made up for this project: curve c is 0 at level 0, then base + step x
// (level - 1) with bases 20, 20, 4, 4, 3, 4, 3, 3 and steps 10, 4, 2, 2, 1, 2, 1, 1. The bases
// are a new game's members at level 1, so a level-up never lowers a value. Every character uses
// curves 0..7 in order.
const std::vector<GrowthCurveRow>& SampleGrowthCurves();
const std::vector<GrowthRow>& SampleGrowthRows();
// Formation 210 places members 0, 1, 2; 211 members 0 and 1; formation 212 + k member
// 3 + k mod 18 with member 0 (k = 0..19). The walk takes cells 0, 1, 4, 5, 9, 10 in 210,
// 0, 6, 2, 3, 11, 12 in 211 and 0, 1 + k mod 12, 4, 5, 7, 8 in 212 + k.
const std::vector<FormationTableRow>& SampleFormations();

std::string GrowthCurveTableText(std::span<const GrowthCurveRow> rows);
std::string GrowthRowTableText(std::span<const GrowthRow> rows);
std::string FormationTableText(std::span<const FormationTableRow> rows);

// Writes tables/growth_curves.txt, tables/growth_rows.txt and tables/formations.txt under
// directory from the sample rows.
bool WritePartyTables(const std::string& directory);

// Writes every content table with the sample rows.
bool WriteSampleTables(const std::string& directory);

}  // namespace zr3::tools
