// The eight boss monsters that run their own frame routine instead of the ordinary actor update:
// their choice of moves, casting animation, attacks and death scene. A participant of kind 0xFF00
// is updated by UpdateSpecialActor, which picks the routine by its monster id.
#pragma once

#include <cstdint>

#include "state/battle_char.h"

namespace zr3 {

// The frame routine of the participant's monster id; UpdateBattleActor for any other id.
void UpdateSpecialActor(BattleChar& actor);

// Sets the frame of the participant's own record and of every record linked after it.
void SetSpriteChainValue(const BattleChar& actor, int32_t frame);

// Monster 112: a body whose HP is the sum of the five part actors in slots 6-10.
void UpdateBoss112(BattleChar& actor);

// Monsters 138 to 142: hovering bodies that cast from state 28 and die in a white flash.
void UpdateBoss138(BattleChar& actor);
void UpdateBoss139(BattleChar& actor);
void UpdateBoss140(BattleChar& actor);
void UpdateBoss141(BattleChar& actor);  // monster 142 runs the same routine
void ChooseBoss138Move(BattleChar& actor);
void ChooseBoss139Move(BattleChar& actor);
void ChooseBoss140Move(BattleChar& actor);
void Boss141Pursue(BattleChar& actor);  // state 20
void Boss141Attack(BattleChar& actor);  // state 21

// Monster 146: a walker with its own melee attack.
void UpdateBoss146(BattleChar& actor);
void Boss146Attack(BattleChar& actor);  // state 21

// Monster 109: the twin bosses in slots 6 and 7 with their attendants in slots 8 and 9.
void UpdateBoss109(BattleChar& actor);
void Boss109Attack(BattleChar& actor);
void Boss109Move(BattleChar& actor);   // state 28
void Boss109Flash(BattleChar& actor);  // state 10
// Places the tail's parts (with move) and steps their walk cycle (with animate).
void Boss109Animate(BattleChar& actor, bool move, bool animate);

}  // namespace zr3
