/*
 * Unpacks sprite entries into a staging buffer and copies them into the chip banks and the
 * character pattern sheet. A set pairs a chip entry with a pattern entry; fixed sets sit in tables
 * here, and the effects' sets come from a content table. The loaders for party, shadow, magic and
 * effects choose a set and a place, and LoadRequiredSprites ends the process when either half
 * fails. The lists in the script block use the same two low-level loaders but carry on after a
 * failure. Both share one staging buffer, so each load must copy its data out before the next
 * starts.
 */
#include "field/actors/sprite_loaders.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>

#include "engine/archive.h"
#include "engine/color_tables.h"
#include "engine/log.h"
#include "engine/palette.h"
#include "engine/work_areas.h"
#include "field/map/map_chips.h"
#include "field/script/script.h"
#include "field/view/display_list.h"
#include "field/view/scroll_picture.h"
#include "rules/magic_table.h"
#include "state/game_state.h"
#include "state/little_endian.h"

namespace zr3 {

// Byte offsets into ScriptBase: this one starts the list of pattern entries, the next the list of
// chip entries.
uint16_t ChipSetListOffset = 0;
uint16_t ChipBankListOffset = 0;

namespace {

[[noreturn]] void ExitAtOnce(int status) {
  std::_Exit(status);
}

}  // namespace

// EndForMissingSprites calls this with kSpriteLoadFailed. The default leaves through std::_Exit,
// which runs no destructors or atexit handlers. A replacement may return; the loaders then return
// false and their callers stop loading.
void (*EndProcessHook)(int status) = ExitAtOnce;

namespace {

using GS = GameState;

// The sprite colours: 16 records before the chips, for BasePalette 96..111.
constexpr int kSpriteColours = 16;
constexpr int kFirstSpriteColour = 96;
constexpr size_t kSpriteColourBytes = kSpriteColours * 4;
// Entries are unpacked into the first 256 KB of BuffWork, the effects' scratch.
constexpr size_t kSpriteStagingBytes = 0x40000;
constexpr uint16_t kEmptyTile = 0x7FF;
constexpr size_t kListRecordBytes = 6;
constexpr uint16_t kListEnd = 0xFFFF;

// By member id; member 20 shares member 6's sprites and member 21 has none.
constexpr std::array<SpriteEntries, 22> kMemberSprites = [] {
  // Members 0 to 17 follow a formula: member 5 gets 0x2007 and 0x2019. Member 21 keeps the default
  // set.
  std::array<SpriteEntries, 22> m{};
  for (int32_t k = 0; k < 18; ++k) m[k] = {0x2002 + k, 0x2014 + k};
  m[18] = {0x20FF, 0x2100};
  m[19] = {0x2151, 0x2152};
  m[20] = {0x2008, 0x201A};
  return m;
}();

// By GameState +0x110.
constexpr SpriteEntries kExtraSprites[] = {
    {0x220E, 0x2213}, {0x220F, 0x2214}, {0x2217, 0x221C}, {0x2218, 0x221D}, {0x2219, 0x221E},
    {0x221A, 0x221F}, {0x221B, 0x2220}, {0x2221, 0x2226}, {0x2222, 0x2227},
};

constexpr SpriteEntries kShadowSprites = {0x2000, 0x2001};
constexpr SpriteEntries kMagicSpritesA = {0x4012, 0x401A};
constexpr SpriteEntries kMagicSpritesB = {0x4013, 0x401B};

std::array<SpriteEntries, kEffectAnimations>& EffectSprites() {
  static std::array<SpriteEntries, kEffectAnimations> sets{};
  return sets;
}

std::span<uint8_t> SpriteStaging() {
  return SubAreaBytes(BuffScratch, kSpriteStagingBytes);
}

// Comparing count with limit - first avoids a sum that could overflow. With first 30 and limit 32,
// a count of 2 fits and 4 does not.
bool Fits(int first, int count, int limit) {
  return first >= 0 && count >= 0 && first <= limit && count <= limit - first;
}

// Chips are classed after any conversion, so that the classes see the shade codes the chips
// are drawn with.
bool LoadBankChips(int32_t id, int slot, int count, bool colours, bool convert) {
  // An id that names no entry counts as success and leaves the bank as it was.
  if (id == -1 || id == kNoSprites) return true;
  const std::span<uint8_t> staging = SpriteStaging();
  const size_t header = colours ? kSpriteColourBytes : 0;
  // Fits comes first, so a negative count is refused before it is multiplied into an unsigned
  // size.
  if (!Fits(slot, count, kBankUnits) || ChipBanks == nullptr ||
      header + count * kBankUnitBytes > staging.size()) {
    ReportMapFault(MapFault::SpriteOutside);
    return false;
  }
  const size_t bytes = count * kBankUnitBytes;
  // An entry shorter than the units leaves the rest transparent.
  std::fill_n(staging.begin(), header, 0);
  std::fill_n(staging.begin() + header, bytes, kClearPixel);
  // ChipBanks is written only after this succeeds, so a failed read leaves the old chips and
  // colours in place.
  if (!LoadEntry(staging, id)) return false;
  if (colours) {
    TakeColourRecords(kFirstSpriteColour, kSpriteColours, staging.data());
    ResetWorkPalette();
  }
  uint8_t* chips = ChipBanks + slot * kBankUnitBytes;
  std::memcpy(chips, staging.data() + header, bytes);
  // Conversion works on the copy in ChipBanks, not on the staging bytes.
  if (convert) RemapPixelIndices(chips, static_cast<int>(bytes), false);
  ClassifyChips(FirstChipOfBank(slot), count * kChipsPerBankUnit);
  return true;
}

// A pattern entry of count slots (four patterns each) into the sheet from slot on.
bool LoadPatternSlots(int32_t id, int slot, int count) {
  const std::span<uint8_t> staging = SpriteStaging();
  const size_t bytes = count * kCharPatSlotBytes;
  // The byte count above is used only once Fits has accepted count, since a negative one would
  // wrap to a huge size.
  if (!Fits(slot, count, kCharPatSlots) || CharPat == nullptr || bytes > staging.size()) {
    ReportMapFault(MapFault::SpriteOutside);
    return false;
  }
  // An entry shorter than the slots leaves the rest empty tiles.
  for (size_t at = 0; at < bytes; at += 2) StoreLe16(&staging[at], kEmptyTile);
  if (!LoadEntry(staging, id)) return false;
  StoreCharPat(slot, count, staging.data());
  return true;
}

// A place outside the banks or the sheet ends up here too, not just an unreadable entry, because
// the low-level loaders return false for both.
void EndForMissingSprites(int32_t id, const char* failure_trace) {
  if (failure_trace != nullptr) DebugPrint(failure_trace);
  std::fprintf(stderr,
               "zr3: the sprites of data entry 0x%04X cannot be loaded; the game cannot go on\n",
               static_cast<unsigned>(id));
  EndProcessHook(kSpriteLoadFailed);
}

bool LoadRequiredSet(const SpriteEntries& set, const SpritePlace& place) {
  return LoadRequiredSprites(set.chips, set.patterns, place);
}

bool HasSprites(const SpriteEntries& set) {
  // Both halves are needed; a set with only chips or only patterns is treated as having no
  // sprites.
  return set.chips != kNoSprites && set.patterns != kNoSprites;
}

// False only when the member's sprites could not be read (and the process did not end).
bool LoadMemberSprites(int32_t m, int p) {
  // A bad member or place is reported but returns true, so LoadPartySprites goes on: an unknown
  // member 25 in slot 2 does not keep slot 3 from loading.
  if (m < 0 || m >= static_cast<int32_t>(kMemberSprites.size()) || p < 0 ||
      p >= static_cast<int>(GS::kPartySlotCount)) {
    ReportMapFault(MapFault::SpriteOutside);
    return true;
  }
  if (!HasSprites(kMemberSprites[m])) return true;
  // Each party slot owns its own run of bank units and pattern slots, found by multiplying by p,
  // so loading one slot leaves the others alone.
  return LoadRequiredSet(kMemberSprites[m], {.bank = kPartyBankUnits * p,
                                             .units = kPartyBankUnits,
                                             .pattern_slot = kPartyPatternSlots * p,
                                             .pattern_slots = kPartyPatternSlots});
}

// An animation number outside the table yields the default set, just like an animation for which
// the table has no row.
SpriteEntries EffectSet(int32_t magic) {
  const int anim = GetMagicAnim(magic);
  if (anim < 0 || anim >= kEffectAnimations) return {};
  return EffectSprites()[anim];
}

// Walks a list of {slot, count, entry} records in ScriptBase from offset to its end record,
// with one loading frame of the scrolling picture after each record.
template <class Load>
void WalkSpriteList(uint16_t offset, Load load) {
  const std::span<const uint8_t> block = ScriptBase;
  // Testing at against the size first keeps the subtraction from wrapping. In a block of 20 bytes,
  // a list at 12 reads one record and stops at 18, where only 2 bytes remain, even without an end
  // record.
  for (size_t at = offset; at <= block.size() && kListRecordBytes <= block.size() - at;
       at += kListRecordBytes) {
    const uint16_t slot = LoadLe16(&block[at]);
    if (slot == kListEnd) break;
    load(slot, LoadLe16(&block[at + 2]), LoadLe16(&block[at + 4]));
    UpdateScrollPictureWhileLoading();
  }
}

// The bound is the last valid index of the sets array, which ReadSpriteSets indexes with the first
// column.
constexpr auto kEffectColumns = SpriteSetColumns("anim", kEffectAnimations - 1);

bool AcceptEffectSprites(const ContentTable& table, std::string* /*error*/) {
  // Filling a fresh array and then assigning it whole means a reload keeps no set from the earlier
  // table.
  std::array<SpriteEntries, kEffectAnimations> sets{};
  ReadSpriteSets(table, sets);
  EffectSprites() = sets;
  return true;
}

}  // namespace

// Chips go in before patterns, so when the patterns fail the new chips are already in the bank.
// The failure trace is printed for the chips alone.
bool LoadRequiredSprites(int32_t chips, int32_t patterns, const SpritePlace& place) {
  if (!LoadBankChips(chips, place.bank, place.units, place.colours, place.convert)) {
    EndForMissingSprites(chips, place.failure_trace);
    return false;
  }
  if (!LoadPatternSlots(patterns, place.pattern_slot, place.pattern_slots)) {
    EndForMissingSprites(patterns, nullptr);
    return false;
  }
  return true;
}

// Column 0 is the index, column 1 the chips and column 2 the patterns. The index is used as it
// comes, so the table's columns must keep it below the size of sets; sets without a row stay
// unchanged.
void ReadSpriteSets(const ContentTable& table, std::span<SpriteEntries> sets) {
  for (const TableRow& row : table.rows()) {
    sets[row.Int(0)] = {static_cast<int32_t>(row.Int(1)), static_cast<int32_t>(row.Int(2))};
  }
}

const TableSchema kEffectSpriteTableSchema{.file = "effect_sprites.txt",
                                           .columns = kEffectColumns,
                                           .max_rows = kEffectAnimations,
                                           .keyed = true,
                                           .accept = AcceptEffectSprites};

bool LoadEffectSpriteTable() {
  return LoadContentTable(kEffectSpriteTableSchema);
}

// Unlike the required loads, a failure here is only returned and the process goes on.
bool LoadChipBank(int32_t id, int slot, int count, bool withPalette) {
  return LoadBankChips(id, slot, count, withPalette, false);
}

void LoadPartySprites() {
  ResetDispWork();
  for (size_t p = 0; p < GS::kPartySlotCount; ++p) {
    const int32_t m = CurrentState.I32(GS::PartySlot(p));
    // Slots holding -1 are skipped. The early return matters only when EndProcessHook came back
    // after a failure.
    if (m != -1 && !LoadMemberSprites(m, static_cast<int>(p))) return;
  }
}

// Takes the member from the caller and does not look at who holds slot p in CurrentState.
void LoadCharSprite(int32_t m, int p) {
  ResetDispWork();
  LoadMemberSprites(m, p);
}

void LoadShadow() {
  DebugPrint("Ld Shadow:\n");
  LoadRequiredSet(kShadowSprites, {.bank = kShadowBank,
                                   .units = 16,
                                   .pattern_slot = kShadowPatternSlot,
                                   .pattern_slots = 32,
                                   .convert = true});
}

// Both sets hand their colours to the same 16 palette entries from 96 on, so those of the second
// set remain. The second is not tried if the first failed.
void LoadNormalMagic() {
  DebugPrint("Ld Normal Magic:\n");
  if (!LoadRequiredSet(kMagicSpritesA, {.bank = kMagicBankA,
                                        .units = 32,
                                        .pattern_slot = kMagicPatternSlotA,
                                        .pattern_slots = 32,
                                        .colours = true,
                                        .failure_trace = "Load MagicErr : \n"})) {
    return;
  }
  LoadRequiredSet(kMagicSpritesB, {.bank = kMagicBankB,
                                   .units = 32,
                                   .pattern_slot = kMagicPatternSlotB,
                                   .pattern_slots = 32,
                                   .colours = true,
                                   .failure_trace = "Load MagicErr2 : \n"});
}

void LoadEffectSprite(int32_t magic) {
  ResetDispWork();
  const SpriteEntries set = EffectSet(magic);
  if (!HasSprites(set)) return;
  if (!LoadRequiredSet(set, {.bank = kEffectBank,
                             .units = 32,
                             .pattern_slot = kEffectPatternSlot,
                             .pattern_slots = 32,
                             .colours = true})) {
    return;
  }
  // Reached only when the set, with its colours, has loaded; the OR keeps the other system flags.
  CurrentState.SetU32(GS::kSystemFlags,
                      CurrentState.U32(GS::kSystemFlags) | SystemFlag::kPaletteChanged);
}

// Uses a bank and pattern slots named apart from those of LoadEffectSprite, takes 16 pattern slots
// instead of 32, and neither asks for colours nor raises the palette flag.
void LoadEffectSprite2(int32_t magic) {
  ResetDispWork();
  const SpriteEntries set = EffectSet(magic);
  if (!HasSprites(set)) return;
  LoadRequiredSet(set, {.bank = kEffect2Bank,
                        .units = 32,
                        .pattern_slot = kEffect2PatternSlot,
                        .pattern_slots = 16});
}

// Shares its bank and first pattern slot with LoadEffectSprite, so whichever loads later
// overwrites the start of the other's graphics. Valid sets are 0 to 8.
void LoadExtraSprite(int32_t set) {
  ResetDispWork();
  if (set < 0 || set >= static_cast<int32_t>(std::size(kExtraSprites))) {
    ReportMapFault(MapFault::SpriteOutside);
    return;
  }
  LoadRequiredSet(kExtraSprites[set], {.bank = kEffectBank,
                                       .units = 10,
                                       .pattern_slot = kEffectPatternSlot,
                                       .pattern_slots = 1,
                                       .convert = true});
}

// A record of 5, 2, 0x2300 loads entry 0x2300 into pattern slots 5 and 6. The result is dropped,
// so one bad record does not stop the rest.
void LoadChipSetList() {
  WalkSpriteList(ChipSetListOffset, [](uint16_t slot, uint16_t count, uint16_t id) {
    LoadPatternSlots(id, slot, count);
  });
}

// Here slot and count are in bank units, and the chips go in without colours or conversion.
void LoadChipBankList() {
  WalkSpriteList(ChipBankListOffset, [](uint16_t slot, uint16_t count, uint16_t id) {
    LoadChipBank(id, slot, count, false);
  });
}

}  // namespace zr3
