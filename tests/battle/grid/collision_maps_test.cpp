#include "battle/grid/collision_maps.h"

#include <gtest/gtest.h>

#include "field/map/map_blocks.h"
#include "tests/support/battle_field.h"

namespace zr3 {
namespace {

using CollisionMapsTest = BattleFieldTest;

TEST_F(CollisionMapsTest, TheCollisionMapIsTheGroundAttributeUnderTheFieldFromTheMapsOrigin) {
  // The field map starts at world cell (160, 138); the battle field at world (200, 168).
  CurrentState.SetI32(GameState::kOriginX, 160);
  CurrentState.SetI32(GameState::kOriginY, 138);
  BattleOriginX = 200;
  BattleOriginY = 168;
  SetMapCell(0, 40, 30, 0x3123);            // field (0, 0): attribute 3
  SetMapCell(0, 40 + 36, 30 + 22, 0xF000);  // the last cell
  SetMapCell(0, 40 + 5, 30 + 7, 0x0FFF);    // a chip without attribute
  SetMapCell(0, 39, 30, 0x1000);            // left of the field: not read
  BuildBattleCollisionMaps();
  EXPECT_EQ(CollisionMap[0], 3);
  EXPECT_EQ(CollisionMap[kFieldCells - 1], 15);
  EXPECT_EQ(CollisionMap[7 * kFieldColumns + 5], 0);
  EXPECT_EQ(CollisionMap[kFieldCells], 0);
  // A class-5 body (x .. x + 2) cannot stand where it would cover (0, 0).
  EXPECT_EQ(PassMap[5][0], 1);
  EXPECT_EQ(PassMap[5][1], 0);
  EXPECT_EQ(PassMap[4][1], 1);  // x - 1 .. x + 1 covers it from x 1
  EXPECT_EQ(PassMap[4][2], 0);
}

TEST_F(CollisionMapsTest, AFieldReachingPastTheLoadedMapReadsOpenThere) {
  BattleOriginX = kFieldMapWidth - 10;
  BattleOriginY = 0;
  SetMapCell(0, kFieldMapWidth - 1, 0, 0x1000);
  BuildBattleCollisionMaps();
  EXPECT_EQ(CollisionMap[9], 1);
  EXPECT_EQ(CollisionMap[10], 0);
  EXPECT_EQ(CollisionMap[36], 0);
}

TEST_F(CollisionMapsTest, EveryClassHasItsBodyAndClassesPastTheTableTakeClassZeros) {
  const BodySpan spans[10] = {{0, 1}, {0, 1},  {0, 0}, {1, 1},  {-1, 1},
                              {0, 2}, {-1, 1}, {0, 2}, {-1, 2}, {-2, 3}};
  for (uint32_t c = 0; c < 10; ++c) {
    EXPECT_EQ(BodySpanOf(c).first, spans[c].first) << c;
    EXPECT_EQ(BodySpanOf(c).last, spans[c].last) << c;
    EXPECT_EQ(BodyShapeMask(c) & 0xFF00, 0) << c;
  }
  for (uint32_t c = 10; c < 16; ++c) {
    EXPECT_EQ(BodyShapeMask(c), BodyShapeMask(0)) << c;
    EXPECT_EQ(&PassMapOf(c), &PassMap[0]) << c;
  }
}

TEST_F(CollisionMapsTest, OccupantsBlockTheAnchorsThatWouldOverlapThem) {
  DrawBattleField(OpenBattleField());
  BattleChar& mover = Place(0, BattleChar::kPartySide, {1, 1}, 9);  // x - 2 .. x + 3
  Place(6, BattleChar::kEnemySide, {20, 10}, 8);                    // x - 1 .. x + 2: 19-22
  Place(7, BattleChar::kEnemySide, {1, 15}, 2);                     // columns -2 .. 3 clipped
  Place(8, BattleChar::kEnemySide, {30, 12}, 2);
  SetActorField(8, GameState::kActorFlags, kBodyIgnoresCollisions);
  LoadWorkMap(9);
  MarkOccupiedCells(mover);
  for (int x = 0; x < kFieldColumns; ++x) {
    const uint16_t pass = PassMap[9][static_cast<size_t>(10 * kFieldColumns + x)];
    EXPECT_EQ(WorkCell(10 * kFieldColumns + x), x >= 16 && x <= 24 ? 1 : pass) << x;
    EXPECT_EQ(WorkCell(15 * kFieldColumns + x),
              x <= 3 ? 1 : PassMap[9][static_cast<size_t>(15 * kFieldColumns + x)])
        << x;
    EXPECT_EQ(WorkCell(12 * kFieldColumns + x), PassMap[9][static_cast<size_t>(12 * 37 + x)]);
  }
  // Nothing is marked on the rows above and below.
  EXPECT_EQ(WorkCell(9 * kFieldColumns + 20), 0);
  EXPECT_EQ(WorkCell(11 * kFieldColumns + 20), 0);
}

}  // namespace
}  // namespace zr3
