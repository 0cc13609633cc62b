// Combination magic: two party members casting basic element magics of different elements at
// the same target join into one stronger magic.
#pragma once

#include <cstdint>

#include "state/battle_char.h"

namespace zr3 {

// The combination of two basic element magics (1, 5, 9, 13, 17, 21); 0 for none.
int32_t ComboMagicOf(int32_t first, int32_t second);

// Looks for a partner among party slots 0-5 casting at the same target; when one is found both
// start the combination (state 36). True when they did.
bool TryComboMagic(BattleChar& actor);

// State 36: the pair's aura and wait; whichever reaches the end first casts for both.
void StepComboCasting(BattleChar& actor);

}  // namespace zr3
