// The sprite loaders: chip banks (units of 16 chips at chip (unit + 224) x 16, their classes in
// ChipAttributes) and character pattern slots (512 bytes, four patterns each) for the party,
// the shadows, the magic and effect sets, the map's extra set and the lists of the map entry
// and the battle set-up. The sets the game cannot go on without end the process when they
// cannot be read.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/content_table.h"
#include "field/view/display_list.h"

namespace zr3 {

// Fixed places of the sprite sets: chip-bank units and pattern slots.
constexpr int kPartyBankUnits = 64;  // party slot p: units 64p.., patterns 32p..
constexpr int kPartyPatternSlots = 32;
constexpr int kShadowBank = 640;
constexpr int kShadowPatternSlot = 352;
constexpr int kMagicBankA = 656;
constexpr int kMagicPatternSlotA = 384;
constexpr int kMagicBankB = 688;
constexpr int kMagicPatternSlotB = 416;
constexpr int kEffectBank = 720;
constexpr int kEffectPatternSlot = 448;
constexpr int kEffect2Bank = 608;
constexpr int kEffect2PatternSlot = 336;
constexpr int kBannerBank = 730;
constexpr int kBannerPatternSlot = 449;

// Entry 65535 (or -1) in a sprite table: no set.
constexpr int32_t kNoSprites = 0xFFFF;

// A chip entry of count units (with palette: 16 colour records {red, green, blue, not read}
// for BasePalette 96..111 first) into chip-bank unit slot; its chips are classed. Id -1 or
// 65535 loads nothing (true). False when the entry cannot be read or the units lie outside
// the banks.
bool LoadChipBank(int32_t id, int slot, int count, bool withPalette);

// A sprite set: the archive entries of its chips and of its patterns.
struct SpriteEntries {
  int32_t chips = kNoSprites;
  int32_t patterns = kNoSprites;
};

// Where a sprite set goes and how its chips are read.
struct SpritePlace {
  int bank;              // first chip-bank unit
  int units;             // units of chips
  int pattern_slot;      // first pattern slot
  int pattern_slots;     // slots of patterns
  bool colours = false;  // 16 colour records precede the chips
  bool convert = false;  // pixel values converted to the game's layout, 16 kept transparent
  const char* failure_trace = nullptr;  // logged before the process ends
};
// A set the game cannot go on without: chips, then patterns. When either cannot be read the
// process ends (EndProcessHook); false if the hook returns.
bool LoadRequiredSprites(int32_t chips, int32_t patterns, const SpritePlace& place);

// Each member in a party slot: its chips and patterns into that slot's places.
void LoadPartySprites();
// Member m's sprites into party slot p.
void LoadCharSprite(int32_t m, int p);
void LoadShadow();
// The two common magic sets of every battle, with their colours.
void LoadNormalMagic();
// The effect set of a magic's animation (its colours too; a palette upload follows) and the
// second effect set.
void LoadEffectSprite(int32_t magic);
void LoadEffectSprite2(int32_t magic);
// Extra sprite set 0..8 of the map (GameState +0x110).
void LoadExtraSprite(int32_t set);

// The map's or the battle's lists of 6-byte records {u16 slot, u16 count, u16 entry id}, ended
// by slot 65535, at these offsets in ScriptBase (set by the map entry and the battle set-up).
// Records that cannot be loaded are skipped.
extern uint16_t ChipSetListOffset;
extern uint16_t ChipBankListOffset;
void LoadChipSetList();   // pattern entries into pattern slots
void LoadChipBankList();  // chip entries into chip-bank units

// Content tables of sprite sets by a key 0..max_key: the columns key, chips and patterns, and
// each row's set into sets[key] (the rows' keys lie inside sets).
constexpr std::array<TableColumn, 3> SpriteSetColumns(const char* key, int64_t max_key) {
  return {{{.name = key, .type = ColumnType::Int, .min = 0, .max = max_key},
           {.name = "chips", .type = ColumnType::Int, .min = 0, .max = 0xFFFF},
           {.name = "patterns", .type = ColumnType::Int, .min = 0, .max = 0xFFFF}}};
}
void ReadSpriteSets(const ContentTable& table, std::span<SpriteEntries> sets);

// The effect sprite sets by animation number (0..53): chip and pattern entries, read at
// start-up from tables/effect_sprites.txt; an animation without a row has no set.
constexpr int kEffectAnimations = 54;
extern const TableSchema kEffectSpriteTableSchema;
bool LoadEffectSpriteTable();

// What ends the process when a set it needs cannot be loaded (after the bad-entry screen and a
// line on stderr naming the entry). Tests replace it; when it returns, the loader stops.
extern void (*EndProcessHook)(int status);
constexpr int kSpriteLoadFailed = 1;

}  // namespace zr3
