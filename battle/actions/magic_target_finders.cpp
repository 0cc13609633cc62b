/*
 * Finds the slot at which an automatic decision aims a magic. Both finders scan the battle slots,
 * filter them through MayTake and a side test, measure the distance, and draw at random among
 * those in range. The opponent search adds two rules: a party caster leaves out enemies known to
 * withstand the magic's family, and a nearby opponent may stop the search altogether. Results are
 * slot numbers, or the negative codes that the caller must test for.
 */
#include "battle/actions/magic_target_finders.h"

#include <cstddef>
#include <vector>

#include "battle/actions/actor_parts.h"
#include "battle/actors/participants.h"
#include "battle/combat/damage.h"
#include "battle/grid/reach.h"
#include "battle/magic/effect_steps.h"
#include "battle/magic/magic_targets.h"
#include "engine/random.h"
#include "rules/magic_table.h"
#include "state/battle_actors.h"
#include "state/battle_sides.h"
#include "state/game_state.h"

namespace zr3 {

namespace {

constexpr int32_t kCastsAtOnce = 0x02;  // magic flag: no closeness rule
// Guards the table of defeat counts: DefeatsOf gives 0 for an id from here on, so nothing counts
// as known about it.
constexpr uint32_t kMonsterIds = 256;
constexpr uint32_t kKnowsImmunity = 10;  // defeats
constexpr uint32_t kKnowsResistance = 30;
constexpr int32_t kWeakAffinity = 40;  // percent
constexpr uint32_t kTooClose = 3;      // cells

// Occupied, not the caster, alive, choosable and without the status the magic would set.
bool MayTake(const BattleChar& caster, const BattleChar& c, uint32_t status_bit) {
  // The caster is recognised by address, so it must be passed as the record inside BattleChars; a
  // copy would not be left out.
  return &c != &caster && IsOccupied(c) && c.U32(BattleChar::kHp) > 0 &&
         (c.U16(BattleChar::kBattleFlags) & BattleFlag::kUntargetable) == 0 &&
         (c.U32(BattleChar::kStatus) & status_bit) == 0;
}

// Bits 0-6 of the kind's byte; bit 7 is a flag of its own.
uint32_t DefeatsOf(const BattleChar& enemy) {
  const uint32_t id = enemy.U16(BattleChar::kCharId);
  return id < kMonsterIds ? CurrentState.U8(GameState::kMonsterDefeatCounts + id) & 0x7Fu : 0;
}

// What a party caster has learnt of an enemy from its kind's defeats rules it out.
bool KnownToWithstand(const BattleChar& enemy, int32_t family) {
  const uint32_t defeats = DefeatsOf(enemy);
  const uint32_t element_bit = ElementMaskOf(static_cast<uint32_t>(family));
  const uint32_t mask = enemy.U32(BattleChar::kElementMask);
  // With element bit 0x04, bit 2 of the mask rules the enemy out from 10 defeats on. Bit 18 does
  // so only from 30, and only with an affinity below 40.
  if (defeats >= kKnowsImmunity &&
      ((enemy.U32(BattleChar::kStatus) & BattleStatus::kReflect) != 0 ||
       (mask & element_bit & 0xFF) != 0 ||
       (enemy.U16(BattleChar::kBattleFlags) & BattleFlag::kImmune) != 0)) {
    return true;
  }
  return defeats >= kKnowsResistance &&
         ElementAffinity(enemy.U8(BattleChar::kElementClass), static_cast<uint32_t>(family)) <
             kWeakAffinity &&
         ((mask >> 16) & element_bit) != 0;
}

uint32_t DistanceTo(const BattleChar& caster, const BattleChar& c) {
  // Only the low byte of the measurement is used as the distance.
  return MeasureToTarget(caster, c) & 0xFF;
}

bool InRange(uint32_t distance, const MagicRecord& record) {
  // The limit itself is out of reach: range 5 takes distances 0 to 4, and a range of 0 or less
  // takes nothing.
  return static_cast<int64_t>(distance) < record.range;
}

int32_t DrawAmong(const std::vector<int32_t>& slots) {
  if (slots.empty()) return kNoMagicTargetFound;
  return slots[Random(static_cast<uint32_t>(slots.size()))];
}

}  // namespace

int32_t FindMagicTarget(const BattleChar& caster, int32_t magic) {
  const MagicRecord& record = GetMagicData(magic);
  const uint32_t status_bit = GetMagicStatusBit(magic);
  const int32_t family = MagicFamily(magic);
  const uint32_t own_side = GetAllyMask(caster);
  const bool party_caster = (caster.U16(BattleChar::kIdWord) & BattleChar::kPartySide) != 0;
  std::vector<int32_t> counted;
  for (size_t s = 0; s < kBattleSlots; ++s) {
    const BattleChar& c = BattleChars[s];
    if (!MayTake(caster, c, status_bit) || InSideMask(c, own_side)) continue;
    if (party_caster && IsEnemy(c) && KnownToWithstand(c, family)) continue;
    const uint32_t distance = DistanceTo(caster, c);
    // Each opponent closer than 3 cells has a 40 percent chance to end the whole search, even when
    // others were already counted; with two of them that makes 64 percent. The test comes before
    // the range test, so it holds for magic of any range.
    if ((record.flags & kCastsAtOnce) == 0 && distance < kTooClose && Random(10) < 4) {
      return kMagicTargetTooClose;
    }
    if (InRange(distance, record)) counted.push_back(static_cast<int32_t>(s));
  }
  return DrawAmong(counted);
}

int32_t FindMagicTarget2(const BattleChar& caster, int32_t magic) {
  const MagicRecord& record = GetMagicData(magic);
  const uint32_t status_bit = GetMagicStatusBit(magic);
  const uint32_t allies = GetAllyMask(caster);
  std::vector<int32_t> counted;
  for (size_t s = 0; s < kBattleSlots; ++s) {
    const BattleChar& c = BattleChars[s];
    // MayTake leaves the caster out, so this never picks the caster itself. Neither closeness nor
    // defeats play a part here.
    if (!MayTake(caster, c, status_bit) || !InSideMask(c, allies)) continue;
    if (InRange(DistanceTo(caster, c), record)) counted.push_back(static_cast<int32_t>(s));
  }
  return DrawAmong(counted);
}

}  // namespace zr3
