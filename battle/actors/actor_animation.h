// The battle's animation and tint passes over the participants' bodies, once a frame: the walk
// and casting cycles by state, the lying pose, and the hit flash or status tint of every part.
#pragma once

#include "state/battle_char.h"

namespace zr3 {

// One animation step of the participant's body by its state and status.
void AnimateBattleActor(BattleChar& actor);
// Counts every participant's flash down and tints its body's parts with the flash or its status.
void TintStatusSprites();
// Back to the walk set: frame := frame mod 16.
void ResetSpriteFrame(BattleChar& actor);

}  // namespace zr3
