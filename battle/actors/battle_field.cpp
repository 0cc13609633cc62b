#include "battle/actors/battle_field.h"

#include <cstddef>

namespace zr3 {

BattleCell BattleOrigin;
BattleZone PartyZone;
BattleZone EnemyZone;

namespace {

// By facing d (0 left, 1 up, 2 right, 3 down): the zone of the side that faces that way.
constexpr BattleZone kZones[4] = {
    {false, false, {0, 12, 27}},
    {true, false, {0, 8, 17}},
    {false, true, {36, 23, 8}},
    {true, true, {22, 14, 5}},
};

}  // namespace

bool BattleZone::Holds(int32_t x, int32_t y, int limit) const {
  if (limit < 0 || static_cast<size_t>(limit) >= limits.size()) return true;
  const int32_t v = vertical ? y : x;
  const int32_t l = limits[static_cast<size_t>(limit)];
  return upper_bound ? v <= l : v >= l;
}

void SetBattleZones(uint32_t direction) {
  const uint32_t d = (direction & 7) / 2;
  PartyZone = kZones[d];
  EnemyZone = kZones[d ^ 2];
}

}  // namespace zr3
