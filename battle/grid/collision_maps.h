// The battle field's walls and the passability of each body width: the collision map read from
// the map's ground plane once a battle, one pass map per size class, and the working map in
// which the route floods write (Map plane 3) with the other bodies marked in it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "battle/actors/participants.h"
#include "battle/grid/battle_bodies.h"
#include "state/battle_char.h"

namespace zr3 {

// The grids keep one cell after the field's last, which the move area's two-cell clearing and the
// collision map's clearing reach.
constexpr size_t kGridCells = kFieldCells + 1;
using BattleGrid = std::array<uint16_t, kGridCells>;

// Per cell the ground plane's attribute (bits 12-15): 0 open, else a wall.
extern BattleGrid CollisionMap;
// For class c, 1 where a body anchored on the cell would cover a wall or leave columns 0-35.
extern std::array<BattleGrid, kSizeClasses> PassMap;
// 0 where a member may move with its move command, 0x0101 elsewhere.
extern BattleGrid MoveAreaMap;

// The body of a size class on its row: low byte bit k is the cell x + 4 - k; the high byte (the
// row above) is 0 for every class. Classes past the table take class 0's body.
uint16_t BodyShapeMask(uint32_t size_class);
// The first and last cell the body covers, relative to its anchor.
struct BodySpan {
  int32_t first = 0;
  int32_t last = 0;
};
BodySpan BodySpanOf(uint32_t size_class);
// The pass map of a size class (classes past the table: class 0's).
const BattleGrid& PassMapOf(uint32_t size_class);

// The working map: 0 free, 1 blocked, 0x8000 | back direction reached, 0x8008 the start, or
// 0x8000 + n reached at distance n. Outside the grid, or while the Map area is not allocated, a
// cell reads as blocked and takes no writes.
constexpr uint16_t kWorkBlocked = 1;
constexpr uint16_t kWorkReached = 0x8000;
constexpr uint16_t kWorkStart = 0x8008;
uint16_t WorkCell(int32_t index);
void SetWorkCell(int32_t index, uint16_t value);
// Working map := the pass map of the size class.
void LoadWorkMap(uint32_t size_class);

// Reads the collision map from the ground plane under the battle field and builds the pass maps.
void BuildBattleCollisionMaps();
// Blocks in the working map, for a mover of the mover's class, every anchor cell at which its
// body would overlap another occupied, colliding body.
void MarkOccupiedCells(const BattleChar& mover);

}  // namespace zr3
