/*
 * Turns the finished battle's records into experience, levels, loot and defeat counts, and carries
 * the outcome into the map state. The work is split in pairs: one function changes the records and
 * returns what happened, and another calls it once and shows the result in a box. Experience has
 * to be given before levels are raised, because the level check reads the new total.
 * MergeBattleResults comes last, since it copies the party's fields out of BattleChars.
 */
#include "battle/flow/battle_results.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "battle/actors/battle_counters.h"
#include "battle/actors/participants.h"
#include "battle/flow/battle_messages.h"
#include "engine/random.h"
#include "engine/ui/message_window.h"
#include "engine/ui/sjis.h"
#include "rules/character_names.h"
#include "rules/equipment.h"
#include "rules/experience.h"
#include "rules/growth_curves.h"
#include "rules/item_table.h"
#include "rules/items.h"
#include "rules/magic_table.h"
#include "rules/move_tables.h"
#include "sound/sound_effects.h"
#include "state/game_state.h"

namespace zr3 {

namespace {

using BC = BattleChar;
using GS = GameState;

const SjisLiteral kExpHeader("            %c戦闘で得た経験値%c%c");
// The game's formatter printed the stray "%(" as "(".
const SjisLiteral kExpLine("%-14s%5dp／%5dp(あと%4dp)%c");
const SjisLiteral kLevelHeader("  %cレベルがあがった%c%c");
const SjisLiteral kLevelLine("%-14s  Lv%2d%c");
const SjisLiteral kMovesHeader("　　　　 %c必殺技を覚えた%c%c");
const SjisLiteral kMovesLine("%-14s  %-12s%c");
const SjisLiteral kLootHeader("    %c戦利品%c%c");
const SjisLiteral kRLine("%s    %4dＲ%c");
const SjisLiteral kItemLine("%s%c");

// Control characters of the message text, passed to the %c places of the formats above.
constexpr int kHeading = 0x14;
constexpr int kHeadingEnd = 0x15;
constexpr int kLineBreak = 1;
constexpr int kLevelUpSound = 45;
constexpr int kItemSound = 17;

// The growth curves' order of the eight stats in the record.
constexpr size_t kGrowthFields[kGrowthStats] = {BC::kMaxHp,      BC::kMaxMp,       BC::kAttack,
                                                BC::kDefence,    BC::kLuck,        BC::kSpeed,
                                                BC::kMagicPower, BC::kMagicDefence};

// A line longer than 255 bytes is cut. The arguments must match the format exactly, which is why
// callers cast unsigned values to int for %d.
template <typename... Args>
void Append(std::string& out, const SjisLiteral& format, Args... args) {
  char line[256];
  std::snprintf(line, sizeof line, format.c_str(), args...);
  out += line;
}

void AppendHeader(std::string& out, const SjisLiteral& format) {
  Append(out, format, kHeading, kHeadingEnd, kLineBreak);
}

// Neither HP nor the dead flag is looked at, so a fallen member whose slot is still occupied takes
// a share too.
bool IsParty(size_t slot) {
  return IsOccupied(BattleChars[slot]);
}

// A level read from a record, kept inside the experience table.
int32_t LevelOf(const BattleChar& c) {
  return std::min<int32_t>(c.U16(BC::kLevel), kMaxLevel);
}

int32_t CharacterOf(const BattleChar& c) {
  return c.U16(BC::kNameIndex);
}

uint32_t OccupiedPartySlots() {
  uint32_t n = 0;
  for (size_t s = 0; s < kPartyBattleSlots; ++s) n += IsParty(s) ? 1 : 0;
  return n;
}

// A test for life here would leave out the very enemies the rewards come from.
bool IsCountedEnemy(size_t slot) {
  return IsOccupied(BattleChars[slot]);
}

}  // namespace

// Splits one enemy's experience among the members, rounding up, and then divides it by the level
// difference plus one if the member is above the enemy. 100 points for 3 members give 34 each; a
// member of level 12 against an enemy of level 10 gets 34 / 3 = 11. At an equal or lower level the
// full 34 stay. A member above the enemy gets at least 1, even from an enemy worth 0.
uint32_t ExperienceShare(uint32_t enemy_exp, uint32_t members, int32_t member_level,
                         int32_t enemy_level) {
  if (members == 0) return 0;
  uint32_t e = enemy_exp / members + (enemy_exp % members != 0 ? 1 : 0);
  const int32_t d = member_level - enemy_level;
  if (d > 0) e = std::max<uint32_t>(e / static_cast<uint32_t>(d + 1), 1);
  return e;
}

std::array<uint32_t, kPartyBattleSlots> AwardExperience() {
  std::array<uint32_t, kPartyBattleSlots> gains{};
  const uint32_t n = OccupiedPartySlots();
  for (size_t s = 0; s < kPartyBattleSlots; ++s) {
    if (!IsParty(s)) continue;
    BattleChar& member = BattleChars[s];
    for (size_t e = kFirstEnemySlot; e <= kLastEnemySlot; ++e) {
      if (!IsCountedEnemy(e)) continue;
      const BattleChar& enemy = BattleChars[e];
      // The share is worked out for each enemy separately, so the rounding and the level
      // difference apply enemy by enemy, not to the total.
      gains[s] +=
          ExperienceShare(enemy.U32(BC::kExp), n, member.U16(BC::kLevel), enemy.U16(BC::kLevel));
    }
    const uint32_t next = ExpTable[static_cast<size_t>(LevelOf(member))];
    // The sum is made in 64 bits so that it cannot wrap before the limit is applied.
    uint32_t exp = static_cast<uint32_t>(
        std::min<uint64_t>(uint64_t{member.U32(BC::kExp)} + gains[s], kExpLimit));
    // The returned gain is not cut with it: at 90 points with 100 needed, a gain of 34 stores 100
    // and is still shown as 34.
    exp = std::min(exp, next);  // experience beyond the next level is lost
    member.SetU32(BC::kExp, exp);
  }
  return gains;
}

void DistributeExperience() {
  const std::array<uint32_t, kPartyBattleSlots> gains = AwardExperience();
  std::string text;
  AppendHeader(text, kExpHeader);
  int rows = 1;
  for (size_t s = 0; s < kPartyBattleSlots; ++s) {
    if (!IsParty(s)) continue;
    const BattleChar& m = BattleChars[s];
    const uint32_t exp = m.U32(BC::kExp);
    // AwardExperience has capped the total at this table entry, so the unsigned difference cannot
    // wrap. The level is still the old one, and 0 means that the threshold is reached.
    const uint32_t rest = ExpTable[static_cast<size_t>(LevelOf(m))] - exp;
    Append(text, kExpLine, GetCharacterName(CharacterOf(m)), static_cast<int>(gains[s]),
           static_cast<int>(exp), static_cast<int>(rest), kLineBreak);
    ++rows;
  }
  ShowBattleResultBox(148, 134, 39, rows, text.c_str());
}

// Takes the stats from the growth curves for the level already in the record; the old values are
// replaced, not added to.
void ApplyLevelStats(BattleChar& member) {
  const int32_t level = LevelOf(member);
  const int32_t character = CharacterOf(member);
  for (int32_t k = 0; k < kGrowthStats; ++k) {
    const GrowthCurve* curve = GetGrowthCurve(character, k);
    if (curve == nullptr) continue;  // a character without curves keeps its stats
    uint32_t v = (*curve)[static_cast<size_t>(level)];
    if (level < kMaxLevel) {
      const uint32_t next = (*curve)[static_cast<size_t>(level) + 1];
      // The random part keeps the value below that of the next level: with 20 now and 25 next, it
      // adds Random(4). A step of 0 or 1 leaves no room, and the test also keeps the unsigned
      // argument from wrapping.
      if (next >= v + 2) v += Random(next - v - 1);
    }
    const size_t field = kGrowthFields[k];
    if (field == BC::kMaxHp || field == BC::kMaxMp) {
      member.SetU32(field, v);
    } else {
      member.SetU16(field, static_cast<uint16_t>(v));
    }
  }
  // A level-up refills HP and MP, but a member at 0 HP stays fallen.
  if (member.U32(BC::kHp) != 0) {
    member.SetU32(BC::kHp, member.U32(BC::kMaxHp));
    member.SetU32(BC::kMp, member.U32(BC::kMaxMp));
  }
}

// Raises each member by one level at most, which is enough because AwardExperience stops the total
// at the next threshold. At the top level the table is not consulted.
std::array<bool, kPartyBattleSlots> RaiseLevels() {
  std::array<bool, kPartyBattleSlots> rose{};
  for (size_t s = 0; s < kPartyBattleSlots; ++s) {
    if (!IsParty(s)) continue;
    BattleChar& m = BattleChars[s];
    const int32_t level = m.U16(BC::kLevel);
    if (level >= kMaxLevel) continue;
    if (m.U32(BC::kExp) < ExpTable[static_cast<size_t>(level)]) continue;
    m.SetU16(BC::kLevel, static_cast<uint16_t>(level + 1));
    // The new level must be in the record first, as ApplyLevelStats reads it from there.
    ApplyLevelStats(m);
    rose[s] = true;
  }
  return rose;
}

void ApplyLevelUps() {
  const std::array<bool, kPartyBattleSlots> rose = RaiseLevels();
  std::string levels;
  AppendHeader(levels, kLevelHeader);
  int count = 0;
  for (size_t s = 0; s < kPartyBattleSlots; ++s) {
    if (!rose[s]) continue;
    if (count == 0) PlaySE(kLevelUpSound, true, false, 0);
    const BattleChar& m = BattleChars[s];
    Append(levels, kLevelLine, GetCharacterName(CharacterOf(m)), m.U16(BC::kLevel), kLineBreak);
    ++count;
  }
  // Without a level-up neither box is shown, and no moves are looked for.
  if (count == 0) return;
  PlaySE(kLevelUpSound, false, false, 0);
  ShowBattleResultBox(224, 134, 20, count + 1, levels.c_str());

  std::string moves;
  AppendHeader(moves, kMovesHeader);
  int lines = 0;
  for (size_t s = 0; s < kPartyBattleSlots; ++s) {
    if (!rose[s]) continue;
    const BattleChar& m = BattleChars[s];
    for (int32_t move : LevelMoves(CharacterOf(m))) {
      // A 0 is an empty entry. A move is announced only at exactly its own level, and since levels
      // rise one at a time none is passed over.
      if (move == 0 || GetMagicData(move).level != m.U16(BC::kLevel)) continue;
      Append(moves, kMovesLine, GetCharacterName(CharacterOf(m)), GetMagicName(move), kLineBreak);
      ++lines;
    }
  }
  if (lines == 0) return;
  PlaySE(kLevelUpSound, false, false, 0);
  ShowBattleResultBox(176, 134, 32, lines + 1, moves.c_str());
}

namespace {
int32_t LootR() {
  uint32_t r = 0;
  for (size_t e = kFirstEnemySlot; e <= kLastEnemySlot; ++e) {
    if (IsCountedEnemy(e)) r += BattleChars[e].U32(BC::kRewardR);
  }
  // Capped so that the conversion to a signed amount cannot turn negative.
  return static_cast<int32_t>(std::min<uint32_t>(r, INT32_MAX));
}
}  // namespace

bool TakeBattleLoot() {
  AddR(LootR());
  int32_t chance = DropChance;
  // The doubled chance may pass 100: 30 becomes 60, and 60 becomes 120.
  if (IsEquippedByParty(kItemDoublingDrops)) chance *= 2;
  // The item is added only when the roll succeeds. If AddItem then returns false, the result is
  // the same as no drop.
  return Random(100) < chance && AddItem(DropItem, 1);
}

void GiveBattleLoot() {
  // Worked out for the text only: TakeBattleLoot adds the same sum itself, so it must not be added
  // again here.
  const int32_t r = LootR();
  const bool item = TakeBattleLoot();
  std::string text;
  AppendHeader(text, kLootHeader);
  Append(text, kRLine, RName.c_str(), r, kLineBreak);
  if (item) {
    Append(text, kItemLine, GetItemName(DropItem), kLineBreak);
    PlaySE(kItemSound, false, false, 0);
  }
  ShowBattleResultBox(248, 134, 14, item ? 3 : 2, text.c_str());
}

void CountDefeatedMonsters() {
  for (size_t e = kFirstEnemySlot; e <= kLastEnemySlot; ++e) {
    if (!IsCountedEnemy(e)) continue;
    const uint16_t id = BattleChars[e].U16(BC::kCharId);
    // The counts are one byte for each id from 0 to 255.
    if (id > 255) continue;
    const size_t at = GS::kMonsterDefeatCounts + id;
    const uint8_t b = CurrentState.U8(at);
    // The low seven bits are the count, and the top bit is kept as it is: 0x85 counts as 5 and,
    // below the limit, becomes 0x86.
    if ((b & 0x7F) < kDefeatCountLimit) CurrentState.SetU8(at, static_cast<uint8_t>(b + 1));
  }
}

namespace {

// Copies the bytes from first up to but not including end, at the same offsets in both states.
void CopyRange(GameState& to, const GameState& from, size_t first, size_t end) {
  std::copy(from.Bytes() + first, from.Bytes() + end, to.Bytes() + first);
}

constexpr size_t kMemberFields32[] = {BC::kHp, BC::kMaxHp, BC::kMp, BC::kMaxMp, BC::kExp};
constexpr size_t kMemberFields16[] = {BC::kLevel, BC::kAttack,     BC::kDefence,     BC::kLuck,
                                      BC::kSpeed, BC::kMagicPower, BC::kMagicDefence};

// A member's fields after the battle into its record of the state. Kept out of line: inlined
// into the merge, GCC's bounds analysis takes the battle record's size for the game state's.
[[gnu::noinline]] void StoreMemberFields(GameState& to, size_t record, const BattleChar& from) {
  for (size_t f : kMemberFields32) to.SetU32(record + f, from.U32(f));
  for (size_t f : kMemberFields16) to.SetU16(record + f, from.U16(f));
  // Every status except poison ends with the battle.
  to.SetU32(record + BC::kStatus, from.U32(BC::kStatus) & BattleStatus::kPoison);
}

}  // namespace

// Starts from the snapshot and adds only the chosen parts of the battle, so whatever else changed
// in CurrentState is dropped. A new value that should outlast a battle must be copied here.
void MergeBattleResults() {
  StagingState = RamSnapshot;
  for (size_t s = 0; s < kPartyBattleSlots; ++s) {
    // Slot s of the party and BattleChars[s] are the same member, while the record written is
    // chosen by the member number in the slot.
    const int32_t m = CurrentState.I32(GS::PartySlot(s));
    if (m < 0 || m >= static_cast<int32_t>(GS::kMemberCount)) continue;
    StoreMemberFields(StagingState, GS::Member(static_cast<size_t>(m)), BattleChars[s]);
  }
  CopyRange(StagingState, CurrentState, GS::kInventoryIds, GS::kRawInput);
  CopyRange(StagingState, CurrentState, GS::kEquipSlots, GS::kFormationCells);
  CopyRange(StagingState, CurrentState, GS::kR, GS::kR + 4);
  CopyRange(StagingState, CurrentState, GS::kLifetimeR, GS::kLifetimeR + 4);
  CopyRange(StagingState, CurrentState, GS::kMonsterDefeatCounts, GS::kSize);
  // The result is built aside because CurrentState is still being read as a source until here.
  CurrentState = StagingState;
}

}  // namespace zr3
