// The side masks of a participant: which sides it helps and which it fights, the swapped columns
// applying while its sides are swapped (status 0x0008).
#pragma once

#include <cstdint>

#include "state/battle_char.h"

namespace zr3 {

constexpr uint32_t kSidesSwapped = 0x0008;  // status bit

uint32_t GetAllyMask(const BattleChar& actor);
uint32_t GetOpponentMask(const BattleChar& actor);
// A participant belongs to a mask when its id word shares a side bit with it.
bool InSideMask(const BattleChar& actor, uint32_t mask);

}  // namespace zr3
