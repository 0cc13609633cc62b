// The states that a hit or a death forces on a participant: collapsing (with the revival that
// an equipped item gives), sliding back after a knockback, the hop of a knock-up, and vanishing.
#pragma once

#include "state/battle_char.h"

namespace zr3 {

void StepDying(BattleChar& actor);      // 10
void StepMoveAlong(BattleChar& actor);  // 11
void StepState12(BattleChar& actor);    // 12
void StepVanish(BattleChar& actor);     // 15

}  // namespace zr3
