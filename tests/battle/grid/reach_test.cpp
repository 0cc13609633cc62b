/*
 * Checks the helpers that tell how far a target lies and whether it can be reached. The tests draw
 * a field, place bodies of chosen size classes in slots, call a helper and compare its answer with
 * a value worked out by hand. Slot 0 is the body that asks and slot 6 its target; other slots
 * serve as bodies in between. Some helpers read the target from the asking body's own record,
 * others take it as an argument, and several tests also check that probing leaves position or
 * facing as required.
 */
#include "battle/grid/reach.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/battle_field.h"

namespace zr3 {
namespace {

using GS = GameState;
using ReachTest = BattleFieldTest;

TEST_F(ReachTest, MeasureToTargetCountsTheCellsBetweenTheFootprints) {
  struct Case {
    const char* name;
    uint32_t class_a;
    FieldCell a;
    uint32_t facing_a;
    uint32_t class_b;
    FieldCell b;
    uint32_t direction;
    uint32_t distance;
  };
  // The distance runs between the facing edges of the bodies, not between their anchors. A class 9
  // body at x 2 covers x 0 to 5, so from x 8 the distance is 8 - 5 = 3.
  const Case cases[] = {
      {"one free cell between", 2, {5, 5}, 0, 2, {7, 5}, 4, 2},
      {"side by side", 2, {5, 5}, 0, 2, {6, 5}, 4, 1},
      {"same cell: a's facing", 2, {5, 5}, 6, 2, {5, 5}, 6, 0},
      {"three rows below", 0, {5, 5}, 0, 0, {5, 8}, 6, 3},
      {"two-cell body's width taken off", 0, {5, 5}, 0, 0, {7, 5}, 4, 1},
      {"b to the left: b's width", 2, {8, 5}, 4, 9, {2, 5}, 0, 3},
      {"rows win over overlapping columns", 6, {10, 10}, 0, 2, {10, 4}, 2, 6},
      {"columns win a larger gap, rows added", 2, {0, 0}, 2, 2, {10, 2}, 4, 12},
      {"a tall body above", 7, {10, 10}, 0, 2, {10, 13}, 6, 2},
      {"a tall body below: b's height", 8, {10, 12}, 0, 2, {10, 10}, 2, 2},
      {"class 15 measures as class 0", 15, {3, 3}, 0, 2, {6, 3}, 4, 2},
      {"offset body to the right", 3, {3, 3}, 0, 2, {6, 3}, 4, 2},
  };
  for (const Case& c : cases) {
    BattleChar& a = Place(0, BattleChar::kPartySide, c.a, c.class_a, c.facing_a);
    BattleChar& b = Place(6, BattleChar::kEnemySide, c.b, c.class_b, 0);
    // Direction and distance come back packed in one number, the direction above the low eight
    // bits: direction 4 at distance 2 is 0x0402.
    EXPECT_EQ(MeasureToTarget(a, b), c.direction << 8 | c.distance) << c.name;
  }
}

TEST_F(ReachTest, AdjacentTargetDirectionIsTheFirstShiftThatOverlaps) {
  DrawBattleField(OpenBattleField());
  BattleChar& a = Place(0, BattleChar::kPartySide, {5, 5});
  a.SetU16(BattleChar::kTarget, 6);
  struct Case {
    FieldCell at;
    uint32_t size_class;
    int expected;
  };
  // The answer is an index 0 to 3 for left, up, right and down, which is half the facing value,
  // and -1 when a single shift along one axis meets nothing.
  const Case cases[] = {
      {{4, 5}, 2, 0},  {{5, 4}, 2, 1}, {{6, 5}, 2, 2}, {{5, 6}, 2, 3}, {{6, 6}, 2, -1},  // diagonal
      {{7, 5}, 2, -1},  // two cells away
      {{8, 5}, 9, 2},   // a wide body reaching to x 6
      {{3, 5}, 0, 0},   // a two-cell body covering x 4
  };
  for (const Case& c : cases) {
    Place(6, BattleChar::kEnemySide, c.at, c.size_class);
    EXPECT_EQ(FindAdjacentTargetDir(a), c.expected) << c.at.x << "," << c.at.y;
    // If the helper shifts the body to probe for an overlap, it has to put it back, whether a
    // direction was found or not.
    EXPECT_EQ(BodyCell(0), (FieldCell{5, 5}));
  }
}

TEST_F(ReachTest, NoAdjacentTargetWithoutATouchableParticipantTarget) {
  DrawBattleField(OpenBattleField());
  BattleChar& a = Place(0, BattleChar::kPartySide, {5, 5}, 2, 4);
  BattleChar& t = Place(6, BattleChar::kEnemySide, {6, 5});
  a.SetU16(BattleChar::kTarget, 6);
  EXPECT_EQ(FindAdjacentTargetDir(a), 2);
  EXPECT_TRUE(IsTargetInFront(a));
  // Facing decides only IsTargetInFront. The target is still adjacent on the right, but a body
  // facing left does not have it in front.
  SetActorField(0, GS::kActorDirection, 0);
  EXPECT_FALSE(IsTargetInFront(a));
  SetActorField(0, GS::kActorDirection, 4);
  // With tactics bit 0x40 the target is a cell and not a participant, so the number 6 in the
  // target field must not be read as a slot.
  a.SetU8(BattleChar::kTactics, 0x40);
  EXPECT_EQ(FindAdjacentTargetDir(a), -1);
  a.SetU8(BattleChar::kTactics, 0);
  t.SetU16(BattleChar::kBattleFlags, 0x0020);
  EXPECT_EQ(FindAdjacentTargetDir(a), -1);
  EXPECT_FALSE(IsTargetInFront(a));
  t.SetU16(BattleChar::kBattleFlags, 0);
  // Either attribute alone makes the target untouchable, so they are set one at a time.
  for (const uint32_t attribute : {kBodyFree, kBodyIgnoresCollisions}) {
    SetActorField(6, GS::kActorFlags, attribute);
    EXPECT_EQ(FindAdjacentTargetDir(a), -1);
  }
  SetActorField(6, GS::kActorFlags, 0);
  a.SetU16(BattleChar::kTarget, 0xFFFF);
  EXPECT_EQ(FindAdjacentTargetDir(a), -1);
}

TEST_F(ReachTest, InLineTheFirstBodyMetDecides) {
  std::vector<std::string> rows = OpenBattleField();
  // Rows come first: this wall stands at x 8, y 9. It plays no part until the bodies are moved to
  // column 8 below.
  rows[9][8] = '#';
  DrawBattleField(rows);
  BattleChar& a = Place(0, BattleChar::kPartySide, {5, 5}, 2, 2);
  BattleChar& t = Place(6, BattleChar::kEnemySide, {12, 5});
  EXPECT_TRUE(IsTargetInLine(a, t));
  EXPECT_EQ(ActorField(0, GS::kActorDirection), 2);  // the facing is put back
  EXPECT_EQ(BodyCell(0), (FieldCell{5, 5}));
  Place(1, BattleChar::kPartySide, {8, 5});
  EXPECT_FALSE(IsTargetInLine(a, t));  // an ally stands between
  Place(1, BattleChar::kEnemySide, {8, 5});
  EXPECT_TRUE(IsTargetInLine(a, t));  // another opponent is met first
  Place(1, BattleChar::kThirdSide, {8, 5});
  EXPECT_TRUE(IsTargetInLine(a, t));  // a third side shares no side bit
  // A wall between them ends the walk.
  MoveBody(0, {8, 7});
  // The walk now goes down column 8 from y 7 and meets the wall at y 9 before y 12. The third
  // side's body at y 5 lies behind it.
  MoveBody(6, {8, 12});
  EXPECT_FALSE(IsTargetInLine(a, t));
  MoveBody(6, {8, 8});
  EXPECT_TRUE(IsTargetInLine(a, t));
}

TEST_F(ReachTest, WithinTwoOpenCellsTheTargetMustBeTheBodyMet) {
  std::vector<std::string> rows = OpenBattleField();
  rows[5][9] = '#';
  DrawBattleField(rows);
  BattleChar& a = Place(0, BattleChar::kPartySide, {5, 5}, 2, 2);
  BattleChar& t = Place(6, BattleChar::kEnemySide, {7, 5});
  EXPECT_TRUE(IsTargetWithin2(a, t));
  // The body started out facing up (2). Unlike IsTargetInLine, this helper leaves it facing the
  // target.
  EXPECT_EQ(ActorField(0, GS::kActorDirection), 4);  // it stays turned
  MoveBody(6, {6, 5});
  EXPECT_TRUE(IsTargetWithin2(a, t));
  MoveBody(6, {5, 3});
  EXPECT_TRUE(IsTargetWithin2(a, t));
  MoveBody(6, {8, 5});
  EXPECT_FALSE(IsTargetWithin2(a, t));  // three cells
  BattleChar& other = Place(7, BattleChar::kEnemySide, {6, 5});
  MoveBody(6, {7, 5});
  EXPECT_FALSE(IsTargetWithin2(a, t));  // another body in between
  (void)other;
  BattleChars[7].SetU16(BattleChar::kIdWord, 7 | BattleChar::kAbsent);
  MoveBody(0, {8, 5});
  // The distance is two cells again, which passed earlier, so the wall between them is what makes
  // the answer false.
  MoveBody(6, {10, 5});
  EXPECT_FALSE(IsTargetWithin2(a, t));  // the wall at x 9
  EXPECT_EQ(BodyCell(0), (FieldCell{8, 5}));
}

}  // namespace
}  // namespace zr3
