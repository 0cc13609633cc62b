// The states of attacking in the styles of the attack kinds: pursuing the target until it is in
// reach, the melee row, the ranged row, the charge and the dash, and the invulnerable charge
// that ends in a strike at a random opponent.
#pragma once

#include "state/battle_char.h"

namespace zr3 {

void StepPursue(BattleChar& actor);       // 20
void StepMeleeAttack(BattleChar& actor);  // 21
void StepState22(BattleChar& actor);      // ranged attack
void StepState23(BattleChar& actor);      // charging up for a dash
void StepJumpAttack(BattleChar& actor);   // 24 dash
void StepState25(BattleChar& actor);      // invulnerable charge, then a random strike

}  // namespace zr3
