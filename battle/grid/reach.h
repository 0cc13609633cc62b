// Whether a participant can hit its target from where it stands: next to it, in front of it, in
// an open line, within two cells, and the distance between the two bodies' footprints.
#pragma once

#include <cstdint>

#include "state/battle_char.h"

namespace zr3 {

// A body's extent for distances, by size class (classes past the table: class 0's).
struct Footprint {
  int32_t width;
  int32_t height;
  int32_t x_offset;
  int32_t y_offset;
};
Footprint FootprintOf(uint32_t size_class);

// The facing (0 left, 1 up, 2 right, 3 down) in which one cell's shift makes the body overlap
// its target's; -1 for none, for a cell target, or a target that cannot be chosen or collide.
int FindAdjacentTargetDir(const BattleChar& actor);
// The same test for the facing direction alone.
bool IsTargetInFront(const BattleChar& actor);
// Turned toward the target, the first body met along open cells is not on the actor's side.
// The facing is put back.
bool IsTargetInLine(const BattleChar& actor, const BattleChar& target);
// Turned toward the target (it stays turned), the target is the body met within two open cells.
bool IsTargetWithin2(const BattleChar& actor, const BattleChar& target);
// (direction << 8) | distance between the footprints: the cells between them along the axis that
// needs more, the direction along it from a (a's facing when they overlap).
uint32_t MeasureToTarget(const BattleChar& a, const BattleChar& b);

}  // namespace zr3
