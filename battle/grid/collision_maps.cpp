/*
 * Works out where a body of each width can stand on the battle field and gives access to the
 * working map that the floods mark. BuildBattleCollisionMaps has to run first: it reads the ground
 * into CollisionMap and derives one pass map per size class from it. A search then copies its
 * class's pass map with LoadWorkMap and may add the other bodies with MarkOccupiedCells, in that
 * order, because the copy overwrites the whole grid. There is a single working map, so loading it
 * discards the previous search's results.
 */
#include "battle/grid/collision_maps.h"

#include <cstdio>

#include "engine/work_areas.h"
#include "field/map/map_blocks.h"
#include "state/battle_actors.h"
#include "state/battle_state.h"
#include "state/game_state.h"
#include "state/little_endian.h"

namespace zr3 {

BattleGrid CollisionMap{};
std::array<BattleGrid, kSizeClasses> PassMap{};
BattleGrid MoveAreaMap{};

namespace {

using GS = GameState;

// Bit k is the cell x + 4 - k: 0x18 (bits 3 and 4) covers x and x + 1, and 0x7E (bits 1 to 6)
// covers x - 2 to x + 3.
constexpr uint16_t kShapeMasks[kSizeClasses] = {0x18, 0x18, 0x10, 0x08, 0x38,
                                                0x1C, 0x38, 0x1C, 0x3C, 0x7E};

uint32_t TableClass(uint32_t size_class) {
  return size_class < kSizeClasses ? size_class : 0;
}

// The ground cell's attribute at an absolute map cell; a cell outside the loaded field map reads
// as open ground, and says so once.
uint16_t GroundAttribute(int64_t x, int64_t y) {
  const int64_t fx = x - CurrentState.I32(GS::kOriginX);
  const int64_t fy = y - CurrentState.I32(GS::kOriginY);
  if (MapPlanes[0] != nullptr && fx >= 0 && fx < kFieldMapWidth && fy >= 0 &&
      fy < kFieldMapHeight) {
    // Plane cells are 16-bit words; the shift leaves bits 12-15, so 0x3045 gives 3.
    return LoadLe16(MapPlanes[0] + 2 * (fy * kFieldMapWidth + fx)) >> 12;
  }
  static bool said = false;
  if (!said) {
    said = true;
    std::fprintf(stderr, "zr3: the battle field at (%d, %d) lies outside the field map\n",
                 BattleOriginX, BattleOriginY);
  }
  return 0;
}

// 1 when the body of the class anchored at index would cover a wall or leave columns 0-35 or
// the grid.
uint16_t Blocked(uint32_t size_class, int32_t index) {
  const uint16_t mask = kShapeMasks[size_class];
  const int32_t x = index % kFieldColumns;
  for (int32_t row = 0; row < 2; ++row) {
    for (int32_t k = 0; k < 8; ++k) {
      if ((mask & (1u << (8 * row + k))) == 0) continue;
      const int32_t cx = x + 4 - k;
      const int32_t cell = index - row * kFieldColumns + 4 - k;
      // The column is tested apart from the index, since a cell past the end of a row still has a
      // valid index in a neighbouring row. A class 0 body at column 35 also covers column 36, so
      // it is blocked there.
      if (cx < 0 || cx > 35 || cell < 0 || cell >= static_cast<int32_t>(kFieldCells)) return 1;
      if (CollisionMap[static_cast<size_t>(cell)] != 0) return 1;
    }
  }
  return 0;
}

}  // namespace

uint16_t BodyShapeMask(uint32_t size_class) {
  return kShapeMasks[TableClass(size_class)];
}

BodySpan BodySpanOf(uint32_t size_class) {
  const uint16_t mask = BodyShapeMask(size_class);
  // The span starts inside out so that the first bit found sets both ends; 0x38 gives -1 to 1.
  BodySpan span{4, -4};
  for (int32_t k = 0; k < 8; ++k) {
    if ((mask & (1u << k)) == 0) continue;
    if (4 - k < span.first) span.first = 4 - k;
    if (4 - k > span.last) span.last = 4 - k;
  }
  return span;
}

const BattleGrid& PassMapOf(uint32_t size_class) {
  return PassMap[TableClass(size_class)];
}

// While the plane is missing, each cell reads as blocked, so a flood spreads nowhere.
uint16_t WorkCell(int32_t index) {
  uint8_t* plane = MapPlanes[3];
  if (plane == nullptr || index < 0 || index >= static_cast<int32_t>(kGridCells)) {
    return kWorkBlocked;
  }
  return LoadLe16(plane + 2 * static_cast<size_t>(index));
}

void SetWorkCell(int32_t index, uint16_t value) {
  uint8_t* plane = MapPlanes[3];
  if (plane == nullptr || index < 0 || index >= static_cast<int32_t>(kGridCells)) return;
  StoreLe16(plane + 2 * static_cast<size_t>(index), value);
}

void LoadWorkMap(uint32_t size_class) {
  uint8_t* plane = MapPlanes[3];
  if (plane == nullptr) return;
  const BattleGrid& pass = PassMapOf(size_class);
  for (size_t i = 0; i < kGridCells; ++i) StoreLe16(plane + 2 * i, pass[i]);
}

void BuildBattleCollisionMaps() {
  for (int32_t y = 0; y < kFieldRows; ++y) {
    for (int32_t x = 0; x < kFieldColumns; ++x) {
      CollisionMap[static_cast<size_t>(y * kFieldColumns + x)] =
          GroundAttribute(int64_t{BattleOriginX} + x, int64_t{BattleOriginY} + y);
    }
  }
  // The spare cell is open here but blocked in the pass maps, so no body can be anchored on it.
  CollisionMap[kFieldCells] = 0;
  // Needs the finished CollisionMap, because a wide body looks at cells beside its anchor.
  for (uint32_t c = 0; c < kSizeClasses; ++c) {
    for (size_t i = 0; i < kGridCells; ++i) {
      PassMap[c][i] = i < kFieldCells ? Blocked(c, static_cast<int32_t>(i)) : 1;
    }
  }
}

void MarkOccupiedCells(const BattleChar& mover) {
  const uint32_t mover_body = BodyRecord(mover);
  const BodySpan a = BodySpanOf(BodySizeClass(mover_body));
  for (const BattleChar& other : BattleChars) {
    if (&other == &mover || !Occupied(other)) continue;
    const uint32_t body = BodyRecord(other);
    if (body == kNoBody || body == mover_body) continue;
    if ((BodyAttributes(body) & (kBodyIgnoresCollisions | kBodyFree)) != 0) continue;
    const BodySpan b = BodySpanOf(BodySizeClass(body));
    const FieldCell at = BodyCell(body);
    // The range holds each anchor at which the two spans share a cell. A class 0 mover (0 to 1)
    // and a class 9 body (-2 to 3) at column 10 give 7 to 13: at 7 the mover covers 7 and 8, and
    // the other body begins at 8.
    for (int32_t x = at.x + b.first - a.last; x <= at.x + b.last - a.first; ++x) {
      const int32_t index = FieldIndexOf({x, at.y});
      if (index >= 0) SetWorkCell(index, kWorkBlocked);
    }
  }
}

}  // namespace zr3
