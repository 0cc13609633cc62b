// When a participant leaves the fight: the death check that starts the collapse or the vanish.
#pragma once

#include "state/battle_char.h"

namespace zr3 {

// True when the participant is out of the battle. A participant whose HP has just reached 0
// finishes its step, stops acting and starts dying (false this time); one already dying gives
// false until its dying state marks it dead.
bool CheckActorDeath(BattleChar& who);

}  // namespace zr3
