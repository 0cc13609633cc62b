// The states of casting and using items: the support cast with a preparation, the summoned
// participant's cast, the approach to cast, the casting wait, the approach to use an item and
// the cast at once.
#pragma once

#include "state/battle_char.h"

namespace zr3 {

void StepState28(BattleChar& actor);       // support cast with a preparation
void StepState29(BattleChar& actor);       // summoned participant's cast
void StepPrepareMagic(BattleChar& actor);  // 30 approaching to cast
void StepCasting(BattleChar& actor);       // 31 casting wait
void StepUseItem(BattleChar& actor);       // 34 approaching to use an item
void StepCastMagic(BattleChar& actor);     // 35 casting at once

}  // namespace zr3
