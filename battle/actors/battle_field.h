// The battle field cut out of the map, and the zones that keep each side's units on its own
// part of it.
#pragma once

#include <array>
#include <cstdint>

namespace zr3 {

// 37 x 23 map cells; route search and knockback use columns 0-35 and rows 0-21 only.
constexpr int32_t kBattleFieldWidth = 37;
constexpr int32_t kBattleFieldHeight = 23;
constexpr int32_t kRouteColumns = 36;
constexpr int32_t kRouteRows = 22;

// The absolute map cell of the field's top-left corner.
struct BattleCell {
  int32_t x = 0;
  int32_t y = 0;
};
extern BattleCell BattleOrigin;

// A side's zone: three limits on one axis of field-relative cells. Limit 0 is the field edge,
// 1 keeps a unit out of the opponents' third, 2 keeps it in its own rear third.
struct BattleZone {
  bool vertical = false;     // the limits apply to y, else to x
  bool upper_bound = false;  // the side's cells lie at or below the limit, else at or above
  std::array<int32_t, 3> limits{};

  bool Holds(int32_t x, int32_t y, int limit) const;
};
extern BattleZone PartyZone;
extern BattleZone EnemyZone;

// The zones by the party's direction at the battle start (BattleDirection); a direction
// without a facing (8 or 9) counts as its low three bits, as the party's sprites face.
void SetBattleZones(uint32_t direction);

}  // namespace zr3
