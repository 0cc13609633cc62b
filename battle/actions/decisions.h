// The automatic decisions of enemies and of party members left to themselves: every few frames
// heal or revive an ally, aim a magic at an opponent, use another move or a self-cast skill,
// pull back when badly hurt, or go for the nearest opponent.
#pragma once

#include "state/battle_char.h"

namespace zr3 {

// Runs each frame of the actor update while the participant decides for itself.
void DecideAction(BattleChar& actor);

// Each is true when the participant now has a move, a target and a casting state.
bool ChooseHealMove(BattleChar& actor);
bool ChooseMagicMove(BattleChar& actor);
bool ChooseAnyMove(BattleChar& actor);

}  // namespace zr3
