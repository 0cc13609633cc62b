// The walk of a participant toward its goal, once a frame while it is walking: the goal (its
// target's cell, a cell, or a place inside its side's zone), one route search a frame for all,
// and the random step of a wanderer or of a walker that is stuck.
#pragma once

#include "battle/grid/battle_bodies.h"
#include "state/battle_char.h"

namespace zr3 {

// 0 nothing to do (at the goal, no goal, cannot act), 1 stepped, 2 waiting for the next frame's
// route search.
int ApproachPosition(BattleChar& actor);
// The cell clamped into the participant's zone by its tactics (not while its sides are swapped);
// a blocked result moves to the nearest free cell across the zone's axis.
FieldCell ClampToSideZone(const BattleChar& actor, FieldCell cell);
// A step straight on or turned by a quarter: 1 stepped, 2 blocked (and a short wait).
int WanderStep(BattleChar& actor);

}  // namespace zr3
