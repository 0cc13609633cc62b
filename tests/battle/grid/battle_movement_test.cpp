/*
 * Checks single steps of a battle body over a field with one wall in it. MoveActorStep takes the
 * next cell at once when it starts from a whole cell, then moves the fine position a little per
 * call; a refused step returns the reason and leaves the body where it was. ContinueStep carries a
 * walker on between cells and sets its wait, and FinishStep brings it the rest of the way. Since a
 * body between cells is not checked for obstacles, tests put it back on a whole cell before the
 * next check.
 */
#include "battle/grid/battle_movement.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/battle_field.h"

namespace zr3 {
namespace {

using GS = GameState;

class BattleMovementTest : public BattleFieldTest {
 protected:
  void SetUp() override {
    BattleFieldTest::SetUp();
    std::vector<std::string> rows = OpenBattleField();
    // Rows are indexed by y first, so the wall stands at column 12, row 10.
    rows[10][12] = '#';
    DrawBattleField(rows);
  }

  static FieldCell CellOf(uint32_t k) { return BodyCell(k); }
  // Reads any actor field, not only the fine position: direction, speed and block go through it
  // too.
  static int32_t Fine(uint32_t k, size_t field) { return ActorField(k, field); }
};

TEST_F(BattleMovementTest, AStepFromAWholeCellTakesTheNextCellAndCarriesTheParts) {
  BattleChar& a = Place(0, BattleChar::kPartySide, {5, 5});
  SetActorField(0, GS::kActorSpeed, 2);
  // The part is linked by its actor number and must shift by the same amount as the body: x from
  // 1000 to 1004, y unchanged.
  SetActorField(0, GS::kActorNextLinked, 20);  // a part of the body
  SetActorField(20, GS::kActorFineX, 1000);
  SetActorField(20, GS::kActorFineY, 2000);
  const int32_t fx = Fine(0, GS::kActorFineX);
  EXPECT_EQ(MoveActorStep(a, 4), kStepMoved);
  // The cell is already the new one although only 4 of the 16 fine units to it are covered.
  EXPECT_EQ(CellOf(0), (FieldCell{6, 5}));
  EXPECT_EQ(Fine(0, GS::kActorFineX), fx + 4);
  EXPECT_EQ(Fine(0, GS::kActorDirection), 4);
  EXPECT_EQ(Fine(0, GS::kActorBlockX), (kBattleOriginAt.x + 6) / 160);
  EXPECT_EQ(Fine(20, GS::kActorFineX), 1004);
  EXPECT_EQ(Fine(20, GS::kActorFineY), 2000);
  // Between cells it only moves on, whatever lies ahead.
  EXPECT_EQ(MoveActorStep(a, 4), kStepMoved);
  EXPECT_EQ(CellOf(0), (FieldCell{6, 5}));
  EXPECT_EQ(Fine(0, GS::kActorFineX), fx + 8);
}

TEST_F(BattleMovementTest, WallsAndTheFieldsEdgesStopAStepAndPutTheBodyBack) {
  // Directions are 0 left, 2 up, 4 right and 6 down. Size class 0 covers its own column and the
  // next, so from x 10 a step right puts its second half on the wall in column 12.
  struct Case {
    FieldCell at;
    uint32_t size_class;
    uint32_t direction;
    int expected;
  };
  const Case cases[] = {
      {{11, 10}, 2, 4, kStepBlockedByWall},  // the wall at (12, 10)
      {{13, 10}, 2, 0, kStepBlockedByWall},
      {{12, 9}, 2, 6, kStepBlockedByWall},
      {{10, 10}, 0, 4, kStepBlockedByWall},  // a two-cell body reaches it from x 11
      {{12, 11}, 2, 6, kStepMoved},
      {{35, 5}, 2, 4, kStepBlockedByWall},  // column 36: past the pass maps' columns
      {{34, 5}, 0, 4, kStepBlockedByWall},  // the right half would stand in column 36
      {{5, 21}, 2, 6, kStepOutsideField},   // row 22
      {{5, 0}, 2, 2, kStepOutsideField},    // row -1
      {{0, 5}, 2, 0, kStepOutsideField},    // column -1
      {{36, 21}, 2, 4, kStepOutsideField},  // column 37
  };
  for (const Case& c : cases) {
    BattleChar& a = Place(0, BattleChar::kPartySide, c.at, c.size_class);
    // Kept from before the call, because a refused step must restore the fine position as well as
    // the cell.
    const int32_t fx = Fine(0, GS::kActorFineX);
    const int32_t fy = Fine(0, GS::kActorFineY);
    EXPECT_EQ(MoveActorStep(a, c.direction), c.expected) << c.at.x << "," << c.at.y;
    if (c.expected != kStepMoved) {
      EXPECT_EQ(CellOf(0), c.at);
      EXPECT_EQ(Fine(0, GS::kActorFineX), fx);
      EXPECT_EQ(Fine(0, GS::kActorFineY), fy);
    }
    // Holds for refused steps too: a blocked body still turns to face the way it tried.
    EXPECT_EQ(Fine(0, GS::kActorDirection), static_cast<int32_t>(c.direction));
  }
}

TEST_F(BattleMovementTest, ABodyInTheWayIsTheTargetAThirdSideAnAllyOrAnOpponent) {
  // The four neighbours are an ally on the right, an enemy on the left, a third-side body above
  // and an enemy below, so each direction meets a different case. The third side is reported as a
  // wall.
  BattleChar& a = Place(0, BattleChar::kPartySide, {5, 5});
  Place(1, BattleChar::kPartySide, {6, 5});
  Place(7, BattleChar::kEnemySide, {4, 5});
  Place(8, BattleChar::kThirdSide, {5, 4});
  BattleChar& below = Place(6, BattleChar::kEnemySide, {5, 6});
  EXPECT_EQ(MoveActorStep(a, 4), kStepBlockedByAlly);
  EXPECT_EQ(MoveActorStep(a, 0), kStepBlockedByOpponent);
  EXPECT_EQ(MoveActorStep(a, 2), kStepBlockedByWall);
  EXPECT_EQ(MoveActorStep(a, 6), kStepBlockedByOpponent);
  // Being the target outranks being an opponent, so the same body now gives another answer.
  a.SetU16(BattleChar::kTarget, 7);
  EXPECT_EQ(MoveActorStep(a, 0), kStepBlockedByTarget);
  // With this bit the 7 stands for cell (0, 7), and the body in slot 7 is a plain opponent again.
  a.SetU8(BattleChar::kTactics, 0x40);  // a cell target names no participant
  EXPECT_EQ(MoveActorStep(a, 0), kStepBlockedByOpponent);
  // Swapped sides: the enemies are its allies, the party its opponents.
  a.SetU32(BattleChar::kStatus, 0x0008);
  EXPECT_EQ(MoveActorStep(a, 0), kStepBlockedByAlly);
  EXPECT_EQ(MoveActorStep(a, 4), kStepBlockedByOpponent);
  EXPECT_EQ(CellOf(0), (FieldCell{5, 5}));
  // Heights more than 48 apart pass; 48 still collide.
  SetActorField(6, GS::kActorFineZ, 48);
  // The swapped status is still set, which is why the enemy below counts as an ally here.
  EXPECT_EQ(MoveActorStep(a, 6), kStepBlockedByAlly);
  SetActorField(6, GS::kActorFineZ, 49);
  EXPECT_EQ(MoveActorStep(a, 6), kStepMoved);
  // A dying participant and a body that ignores collisions are no obstacle.
  SetActorField(6, GS::kActorFineZ, 0);
  // The last step succeeded and left the body between cells, where a further step is not checked.
  // Without this move back, the next call would succeed whatever the flags say.
  MoveBody(0, {5, 5});
  below.SetU16(BattleChar::kBattleFlags, 0x0040);
  EXPECT_EQ(MoveActorStep(a, 6), kStepMoved);
  // Nor is a dead one, or a body marked free.
  MoveBody(0, {5, 5});
  below.SetU16(BattleChar::kBattleFlags, 0x0080);
  EXPECT_EQ(MoveActorStep(a, 6), kStepMoved);
  MoveBody(0, {5, 5});
  // Clears the dead mark so that only the body's own flag can let the step through.
  below.SetU16(BattleChar::kBattleFlags, 0);
  SetActorField(6, GS::kActorFlags, kBodyFree);
  EXPECT_EQ(MoveActorStep(a, 6), kStepMoved);
  MoveBody(0, {5, 5});
  SetActorField(8, GS::kActorFlags, kBodyIgnoresCollisions);
  EXPECT_EQ(MoveActorStep(a, 2), kStepMoved);
  // Nor is anything to a body that ignores collisions itself.
  MoveBody(0, {5, 5});
  SetActorField(0, GS::kActorFlags, kBodyIgnoresCollisions);
  // The ally in (6, 5) still stands there unmarked, so only the mover's own flag explains the
  // result.
  EXPECT_EQ(MoveActorStep(a, 4), kStepMoved);
}

TEST_F(BattleMovementTest, DirectionEightDoesNothing) {
  BattleChar& a = Place(0, BattleChar::kPartySide, {5, 5}, 2, 6);
  // The answer is kStepMoved although nothing moves, so a caller cannot take that value as proof
  // of a changed position.
  EXPECT_EQ(TryMoveActorStep(a, 8), kStepMoved);
  EXPECT_EQ(CellOf(0), (FieldCell{5, 5}));
  EXPECT_EQ(Fine(0, GS::kActorDirection), 6);
}

TEST_F(BattleMovementTest, ContinueStepMovesAWalkerOnBetweenCellsAndSetsItsWait) {
  BattleChar& a = Place(0, BattleChar::kPartySide, {5, 5}, 2, 4);
  a.SetU8(BattleChar::kSpeedClass, 10);
  EXPECT_FALSE(ContinueStep(a));  // not walking
  a.SetU16(BattleChar::kControl, 0x0002);
  EXPECT_FALSE(ContinueStep(a));  // on a whole cell
  // The checks below need a body between cells, so the test stops here if the step fails.
  ASSERT_EQ(MoveActorStep(a, 4), kStepMoved);
  const int32_t fx = Fine(0, GS::kActorFineX);
  EXPECT_TRUE(ContinueStep(a));
  EXPECT_EQ(Fine(0, GS::kActorFineX), fx + 1);
  EXPECT_EQ(a.U16(BattleChar::kWait), 3);
  EXPECT_EQ(a.U8(BattleChar::kStepPhase), 1);
  // The body is still between cells and still walking, so each of these status bits must be what
  // stops it.
  for (const uint32_t status : {0x0002u, 0x0004u, 0x1000u, 0x2000u}) {
    a.SetU32(BattleChar::kStatus, status);
    EXPECT_FALSE(ContinueStep(a)) << status;
  }
}

TEST_F(BattleMovementTest, ASlowWalkerMovesOnlyOnOddTicks) {
  // Either the status bit or the behaviour bit makes a walker slow, and both must act alike.
  for (const bool by_status : {true, false}) {
    BattleChar& a = Place(0, BattleChar::kPartySide, {5, 5}, 2, 4);
    a.SetU16(BattleChar::kControl, 0x0002);
    a.SetU8(BattleChar::kSpeedClass, 10);
    if (by_status) {
      a.SetU32(BattleChar::kStatus, 0x0200);
    } else {
      a.SetU16(BattleChar::kBehaviour, 0x1000);
    }
    ASSERT_EQ(MoveActorStep(a, 4), kStepMoved);
    const int32_t fx = Fine(0, GS::kActorFineX);
    CurrentState.SetU32(GS::kFrameCount, 10);
    // On tick 10 the call answers true without moving; on tick 11 the body moves one fine unit.
    EXPECT_TRUE(ContinueStep(a));
    EXPECT_EQ(Fine(0, GS::kActorFineX), fx);
    CurrentState.SetU32(GS::kFrameCount, 11);
    EXPECT_TRUE(ContinueStep(a));
    EXPECT_EQ(Fine(0, GS::kActorFineX), fx + 1);
    // Twice the 3 that a walker of speed class 10 gets at normal pace.
    EXPECT_EQ(a.U16(BattleChar::kWait), 6);
    // Standing on a cell, the even tick still ends its frame.
    MoveBody(0, {5, 5});
    CurrentState.SetU32(GS::kFrameCount, 12);
    // True here keeps the caller from treating the walker as free to start a new step; on odd tick
    // 13 it is free.
    EXPECT_TRUE(ContinueStep(a));
    CurrentState.SetU32(GS::kFrameCount, 13);
    EXPECT_FALSE(ContinueStep(a));
  }
}

TEST_F(BattleMovementTest, FinishStepBringsAWalkerOntoTheNextCell) {
  BattleChar& a = Place(0, BattleChar::kPartySide, {5, 5}, 2, 6);
  a.SetU16(BattleChar::kControl, 0x0002);
  a.SetU8(BattleChar::kSpeedClass, 7);
  SetActorField(0, GS::kActorSpeed, 1);
  ASSERT_EQ(MoveActorStep(a, 6), kStepMoved);
  FinishStep(a);
  // A cell is 16 fine units, so this is exactly the start of row 6, with no remainder left to
  // walk.
  EXPECT_EQ(Fine(0, GS::kActorFineY), (kBattleOriginAt.y + 6) * 16);
  EXPECT_EQ(CellOf(0), (FieldCell{5, 6}));
  EXPECT_EQ(a.U16(BattleChar::kWait), 7);
  // The speed of 1 set above does not carry over into the next step.
  EXPECT_EQ(Fine(0, GS::kActorSpeed), 0);
}

}  // namespace
}  // namespace zr3
