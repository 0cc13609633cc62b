// The battle's route search: breadth-first floods over the working map from a participant's cell
// (first step toward a goal, the move command's reachable cells, path distances), through a ring
// of 128 waiting cells.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "battle/grid/battle_bodies.h"
#include "state/battle_char.h"

namespace zr3 {

// What a flood starts from: the cell, the direction tried first at every cell and the class.
struct RouteContext {
  int32_t x = 0;
  int32_t y = 0;
  uint32_t dir = 0;
  uint32_t size_class = 0;
};

// The flood's cells waiting to be expanded, oldest first. A cell offered while all 128 places
// wait is refused (it stays marked as reached, so the flood still ends), and the run's
// diagnostic box says so.
class RouteRing {
 public:
  static constexpr size_t kSize = 128;
  bool Empty() const { return count_ == 0; }
  // False when the ring was full.
  bool Push(int32_t index);
  int32_t Pop();

 private:
  std::array<int32_t, kSize> cells_{};
  size_t count_ = 0;
  size_t read_ = 0;
};

// Context from the participant's cell and class, the first direction toward the goal, and the
// working map := the class's pass map.
void InitRouteSearch(RouteContext& ctx, const BattleChar& actor, int32_t gx, int32_t gy);

// Marks the start 0x8008 and every reached cell 0x8000 | the direction back.
void FloodRouteFrom(const RouteContext& ctx);
// The same without marking the start; MoveAreaMap := 0 at every reached cell and the next one,
// 0x0101 elsewhere.
void FloodRoute(const RouteContext& ctx);
// Marks every reached cell 0x8000 + its path distance (the start, reached again, gets 2).
void FloodDistance(const RouteContext& ctx);

// The first direction (0, 2, 4, 6) of a shortest route to the goal, the facing while the body
// is between cells, 8 when the goal cannot be reached.
uint32_t StepTowards(const BattleChar& actor, int32_t gx, int32_t gy);

// The cells the participant may move to, within a radius (-1 for none), into MoveAreaMap.
void ComputeMoveArea(const BattleChar& actor, int32_t radius);
// Blocks the working map's cells outside a disc of radius r about the context's cell.
void LimitRouteToRadius(const RouteContext& ctx, int32_t r);
// Path distances from the participant's cell, the other bodies not counted.
void ComputeDistanceMap(const BattleChar& actor);

}  // namespace zr3
