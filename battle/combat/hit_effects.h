// The on-hit codes of weapons and monster moves (196-210), and the knockback and knock-up of a
// hit participant.
#pragma once

#include <cstdint>

#include "state/battle_char.h"

namespace zr3 {

// Applies the code of a landed hit; true when the attacker should now cast its move at the
// target.
bool ApplyHitEffect(BattleChar& attacker, BattleChar& target, int32_t code, int32_t power);

// Throws the participant up to two free cells in the direction, turned back with the hurt pose;
// false (nothing changed) when it cannot be knocked, true otherwise, also when it stayed put.
bool KnockBack(BattleChar& who, uint32_t direction);
// Starts the hop of a knock-up in the direction (the caller enters the hop state); false
// (nothing changed) when it cannot be knocked.
bool KnockUp(BattleChar& who, uint32_t direction);

}  // namespace zr3
