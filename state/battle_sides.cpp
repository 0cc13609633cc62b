/*
 * Turns the side bits of a participant's id word into ally and opponent masks, which InSideMask
 * tests against another participant's id word.
 */
#include "state/battle_sides.h"

namespace zr3 {

namespace {

struct SideMasks {
  uint32_t ally;
  uint32_t ally_swapped;
  uint32_t opponent;
  uint32_t opponent_swapped;
};

constexpr SideMasks kParty = {0x10, 0x20, 0x20, 0x10};
constexpr SideMasks kEnemy = {0x20, 0x10, 0x10, 0x20};
// While swapped, this side still helps itself but has opponent mask 0, which matches nobody.
constexpr SideMasks kThird = {0x40, 0x40, 0x20, 0};
constexpr SideMasks kNoSide = {0, 0, 0, 0};

// The first side bit found decides, party before enemy before third.
const SideMasks& MasksOf(const BattleChar& actor) {
  const uint16_t id = actor.U16(BattleChar::kIdWord);
  if ((id & BattleChar::kPartySide) != 0) return kParty;
  if ((id & BattleChar::kEnemySide) != 0) return kEnemy;
  if ((id & BattleChar::kThirdSide) != 0) return kThird;
  return kNoSide;
}

bool Swapped(const BattleChar& actor) {
  return (actor.U32(BattleChar::kStatus) & kSidesSwapped) != 0;
}

}  // namespace

uint32_t GetAllyMask(const BattleChar& actor) {
  const SideMasks& m = MasksOf(actor);
  return Swapped(actor) ? m.ally_swapped : m.ally;
}

uint32_t GetOpponentMask(const BattleChar& actor) {
  const SideMasks& m = MasksOf(actor);
  return Swapped(actor) ? m.opponent_swapped : m.opponent;
}

bool InSideMask(const BattleChar& actor, uint32_t mask) {
  // 0x70 keeps the slot and absent bits from counting as a match.
  return (actor.U16(BattleChar::kIdWord) & mask & 0x70) != 0;
}

}  // namespace zr3
