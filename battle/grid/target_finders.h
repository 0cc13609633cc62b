// Choosing whom to fight: the finders that rank the candidates of a side by path distance, HP or
// chance, the validity of a participant's target, and the three ways a participant chooses one.
#pragma once

#include <cstdint>

#include "state/battle_char.h"

namespace zr3 {

// Candidates: occupied, neither dying nor dead nor unchoosable, HP left, on a side of the mask,
// not self. Each gives a slot, or -1 when there is none.
// The least path distance in the working map as ComputeDistanceMap left it (reached cells only;
// bodies that ignore collisions are skipped); the first found wins ties.
int FindNearestTargetByPath(const BattleChar& self, uint32_t side_mask);
int FindWeakestTarget(const BattleChar& self, uint32_t side_mask);
int FindStrongestTarget(const BattleChar& self, uint32_t side_mask);
// Random (count) among the candidates; nothing is drawn when there are none.
int FindRandomTarget(const BattleChar& self, uint32_t side_mask);

// The participant's target is an opponent still in the fight that may be hit.
bool IsTargetValid(const BattleChar& actor);
// The opponent nearest by path becomes the target; false when there is none.
bool ChooseTargetByPath(BattleChar& actor);
// The opponent nearest in cells (ties: the lower slot) becomes the target.
void ChooseNearestTarget(BattleChar& actor);
// An opponent drawn at random becomes the target.
void ChooseRandomTarget(BattleChar& actor);

}  // namespace zr3
