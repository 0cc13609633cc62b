/*
 * Checks how a battle walker picks its next step toward a goal, and how a wanted cell is moved
 * into the zone its side must keep to. A test draws a wall map, places a body in a slot, sets bits
 * in its record, makes the call and then reads back cell, facing and wait. ApproachPosition
 * answers 0 when there is nothing to do, 1 when the body walks and 2 when it has to wait. The
 * calls share the globals RouteSearchToken, BattleDirection and RandomState, so their order within
 * a test matters.
 */
#include "battle/grid/approach.h"

#include <gtest/gtest.h>

#include <vector>

#include "battle/battle_main.h"
#include "engine/random.h"
#include "tests/support/battle_field.h"

namespace zr3 {
namespace {

using GS = GameState;

class ApproachTest : public BattleFieldTest {
 protected:
  void SetUp() override {
    BattleFieldTest::SetUp();
    // Tests change both globals, so each one starts again from direction 0 with the search token
    // ready to be taken.
    BattleDirection = 0;
    RouteSearchToken = 1;
  }
  // A walker in slot s at c, walking toward its target.
  static BattleChar& Walker(size_t s, uint16_t side, FieldCell c, uint16_t target) {
    // Size class 2 covers only its own column, so a wall blocks exactly the cell it is drawn on.
    // The body starts out facing direction 0.
    BattleChar& a = Place(s, side, c, 2, 0);
    a.SetU16(BattleChar::kTarget, target);
    // Bit 0x0002 marks a walking body. With that bit alone the side zone is ignored, so 0x0001 is
    // set as well.
    a.SetU16(BattleChar::kControl, 0x0003);
    return a;
  }
  // Packs a cell as column in the high byte and row in the low byte: {12, 5} gives 0x0C05. It is
  // read as a cell only with tactics bit 0x40; without that bit kTarget is a slot number.
  static uint16_t CellTarget(FieldCell c) { return static_cast<uint16_t>(c.x << 8 | c.y); }
};

TEST_F(ApproachTest, AtTheGoalNothingIsSearched) {
  DrawBattleField(OpenBattleField());
  BattleChar& a = Walker(0, BattleChar::kPartySide, {5, 5}, CellTarget({5, 5}));
  a.SetU8(BattleChar::kTactics, 0x40);
  // Comparing the state afterwards shows that no random number was drawn either.
  const uint32_t random = RandomState;
  EXPECT_EQ(ApproachPosition(a), 0);
  EXPECT_EQ(RouteSearchToken, 1);
  EXPECT_EQ(RandomState, random);
  EXPECT_EQ(BodyCell(0), (FieldCell{5, 5}));
}

TEST_F(ApproachTest, OneRouteSearchAFrameTheSecondWalkerWaits) {
  std::vector<std::string> rows = OpenBattleField();
  // The wall fills column 8 from row 0 to row 9, so row 10 is the first way through. From row 5
  // the only route leads down, while row 15 has a clear line to the right.
  for (int y = 0; y < 10; ++y) rows[y][8] = '#';
  DrawBattleField(rows);
  BattleChar& a = Walker(0, BattleChar::kPartySide, {7, 5}, CellTarget({12, 5}));
  BattleChar& b = Walker(1, BattleChar::kPartySide, {7, 15}, CellTarget({12, 15}));
  a.SetU8(BattleChar::kTactics, 0x40);
  b.SetU8(BattleChar::kTactics, 0x40);
  a.SetU8(BattleChar::kSpeedClass, 10);
  EXPECT_EQ(ApproachPosition(a), 1);
  EXPECT_EQ(ActorField(0, GS::kActorDirection), 6);  // round the wall, not into it
  EXPECT_EQ(BodyCell(0), (FieldCell{7, 6}));
  EXPECT_EQ(a.U16(BattleChar::kWait), 3);  // it left a whole cell
  EXPECT_EQ(RouteSearchToken, 0);
  // The first walker has used this frame's token, so the second must wait, though its way is open.
  EXPECT_EQ(ApproachPosition(b), 2);
  EXPECT_EQ(BodyCell(1), (FieldCell{7, 15}));
  RouteSearchToken = 1;  // the next frame
  EXPECT_EQ(ApproachPosition(b), 1);
  EXPECT_EQ(BodyCell(1), (FieldCell{8, 15}));
  // Between cells the step in progress goes on; it searches nothing, yet takes the token.
  RouteSearchToken = 1;
  EXPECT_EQ(ApproachPosition(a), 1);
  EXPECT_EQ(RouteSearchToken, 0);
  EXPECT_EQ(a.U16(BattleChar::kWait), 3);
  EXPECT_EQ(a.U8(BattleChar::kStepPhase), 1);
}

TEST_F(ApproachTest, TheTargetsOwnBodyDoesNotHideItsCell) {
  DrawBattleField(OpenBattleField());
  // Tactics bit 0x40 is not set, so 7 means the participant in slot 7, four cells straight below.
  BattleChar& a = Walker(0, BattleChar::kPartySide, {5, 5}, 7);
  Place(7, BattleChar::kEnemySide, {5, 9});
  // Gives the flags a known value, so that the last check can tell whether they come back
  // unchanged.
  SetActorField(7, GS::kActorFlags, 0x0001);
  EXPECT_EQ(ApproachPosition(a), 1);
  EXPECT_EQ(RouteSearchToken, 0);  // a route was found
  EXPECT_EQ(ActorField(0, GS::kActorDirection), 6);
  EXPECT_EQ(ActorField(7, GS::kActorFlags), 0x0001);
}

TEST_F(ApproachTest, AnUnreachableGoalIsWalkedStraightAndTheTokenStays) {
  std::vector<std::string> rows = OpenBattleField();
  // Row 3 is walled across the full width, which cuts the goal in row 1 off from row 8. The search
  // finds no route and so leaves the token for another walker.
  rows[3] = std::string(kFieldColumns, '#');
  DrawBattleField(rows);
  BattleChar& a = Walker(0, BattleChar::kPartySide, {5, 8}, CellTarget({9, 1}));
  a.SetU8(BattleChar::kTactics, 0x40);
  a.SetU32(BattleChar::kStatus, 0x0100);
  EXPECT_EQ(ApproachPosition(a), 1);
  EXPECT_EQ(RouteSearchToken, 1);
  EXPECT_EQ(ActorField(0, GS::kActorDirection), 2);  // |dx| 4 < 2 |dy| 14: up
  EXPECT_EQ(ActorField(0, GS::kActorSpeed), 1);      // quick
  EXPECT_EQ(BodyCell(0), (FieldCell{5, 7}));
}

TEST_F(ApproachTest, ABlockedStepBecomesARandomStep) {
  std::vector<std::string> rows = OpenBattleField();
  rows[3] = std::string(kFieldColumns, '#');
  DrawBattleField(rows);
  // The body stands right under the wall with its goal straight above, so the direct step up is
  // blocked from the start.
  BattleChar& a = Walker(0, BattleChar::kPartySide, {5, 4}, CellTarget({5, 1}));
  a.SetU8(BattleChar::kTactics, 0x40);
  // Looks ahead at the next draw and then puts the state back, so ApproachPosition draws the same
  // number. Draws 0 to 5 turn aside, 6 to 9 keep straight on into the wall.
  const uint32_t seed = RandomState;
  const uint16_t r = Random(10);
  RandomState = seed;
  const int expected = r < 6 ? 1 : 2;  // a turn to either side is free; straight on is the wall
  EXPECT_EQ(ApproachPosition(a), expected);
  if (expected == 2) {
    EXPECT_EQ(a.U16(BattleChar::kWait), 20);
  }
  // A sidestep stays in row 4 and so does a wait, so this holds for either draw.
  EXPECT_EQ(BodyCell(0).y, 4);
}

TEST_F(ApproachTest, NoTargetNoZoneAndCannotActDoNothing) {
  DrawBattleField(OpenBattleField());
  BattleChar& a = Walker(0, BattleChar::kPartySide, {5, 5}, 0xFFFF);
  EXPECT_EQ(ApproachPosition(a), 0);
  a.SetU8(BattleChar::kTactics, 0x08);  // keep out of the opponents' third: x >= 12
  EXPECT_EQ(ApproachPosition(a), 1);
  EXPECT_EQ(ActorField(0, GS::kActorDirection), 4);
  // Back onto a whole cell: between cells the step in progress would go on, and the next checks
  // would not be about starting one.
  MoveBody(0, {5, 5});
  a.SetU32(BattleChar::kStatus, 0x0004);
  EXPECT_EQ(ApproachPosition(a), 0);
  a.SetU32(BattleChar::kStatus, 0);
  a.SetU16(BattleChar::kControl, 0x0002);  // acting on commands: no zone
  EXPECT_EQ(ApproachPosition(a), 0);
}

TEST_F(ApproachTest, AWandererStepsAtRandom) {
  DrawBattleField(OpenBattleField());
  BattleChar& a = Walker(0, BattleChar::kPartySide, {10, 10}, 0xFFFF);
  // Without a target this bit alone makes the body walk; the test above gets 0 from the same
  // target value.
  a.SetU16(BattleChar::kBehaviour, 0x0010);
  for (int n = 0; n < 20; ++n) {
    MoveBody(0, {10, 10});
    // Turns are relative to the facing, so it is set anew each round: from 4, draws 0 to 2 give 6,
    // draws 3 to 5 give 2 and the rest keep 4.
    SetActorField(0, GS::kActorDirection, 4);
    const uint32_t seed = RandomState;
    const uint16_t r = Random(10);
    RandomState = seed;
    const int32_t expected = r < 3 ? 6 : r < 6 ? 2 : 4;
    EXPECT_EQ(ApproachPosition(a), 1);
    EXPECT_EQ(ActorField(0, GS::kActorDirection), expected) << r;
  }
}

TEST_F(ApproachTest, ABlockedWandererWaitsTwentyFrames) {
  std::vector<std::string> rows = OpenBattleField();
  // All four neighbours of (10, 10) are walls, so the result is the same whatever number is drawn
  // and the seed need not be known.
  rows[9][10] = rows[11][10] = rows[10][9] = rows[10][11] = '#';
  DrawBattleField(rows);
  BattleChar& a = Walker(0, BattleChar::kPartySide, {10, 10}, 0xFFFF);
  EXPECT_EQ(WanderStep(a), 2);
  EXPECT_EQ(a.U16(BattleChar::kWait), 20);
  EXPECT_EQ(BodyCell(0), (FieldCell{10, 10}));
}

TEST_F(ApproachTest, SideZonesClampByDirectionSideAndTactics) {
  DrawBattleField(OpenBattleField());
  struct Case {
    uint32_t battle_direction;
    uint16_t side;
    uint8_t tactics;
    uint32_t status;
    FieldCell in;
    FieldCell out;
  };
  // Directions 0 and 4 limit the column, 2 and 6 the row, and opposite directions swap the two
  // sides' limits. Under direction 0 the party keeps to x >= 12 with 0x08 and x >= 27 with 0x10,
  // the stronger bit winning when both are set; enemies keep to x <= 23 and x <= 8. An enemy with
  // 0x10 wanting column 30 therefore gets column 8.
  const Case cases[] = {
      {0, BattleChar::kPartySide, 0x00, 0, {3, 5}, {3, 5}},  // the field edge: no limit
      {0, BattleChar::kPartySide, 0x08, 0, {3, 5}, {12, 5}},
      {0, BattleChar::kPartySide, 0x10, 0, {3, 5}, {27, 5}},
      {0, BattleChar::kPartySide, 0x18, 0, {3, 5}, {27, 5}},
      {0, BattleChar::kPartySide, 0x08, 0, {20, 5}, {20, 5}},
      {0, BattleChar::kThirdSide, 0x08, 0, {3, 5}, {12, 5}},
      {0, BattleChar::kEnemySide, 0x08, 0, {30, 5}, {23, 5}},
      {0, BattleChar::kEnemySide, 0x10, 0, {30, 5}, {8, 5}},
      {0, BattleChar::kEnemySide, 0x08, 0x0008, {30, 5}, {30, 5}},  // swapped: not clamped
      {2, BattleChar::kPartySide, 0x08, 0, {5, 2}, {5, 8}},
      {2, BattleChar::kEnemySide, 0x10, 0, {5, 20}, {5, 5}},
      {4, BattleChar::kPartySide, 0x08, 0, {30, 5}, {23, 5}},
      {6, BattleChar::kPartySide, 0x10, 0, {5, 20}, {5, 5}},
      {6, BattleChar::kEnemySide, 0x08, 0, {5, 2}, {5, 8}},
  };
  for (const Case& c : cases) {
    BattleDirection = c.battle_direction;
    // The clamp works on the cell passed in, so the body can stay at (1, 1) in every case.
    BattleChar& a = Place(0, c.side, {1, 1});
    a.SetU8(BattleChar::kTactics, c.tactics);
    a.SetU32(BattleChar::kStatus, c.status);
    EXPECT_EQ(ClampToSideZone(a, c.in), c.out)
        << c.battle_direction << " " << c.side << " " << int{c.tactics};
  }
}

TEST_F(ApproachTest, ABlockedZoneCellMovesAcrossTheAxisBeforeThenAfterFromRowOne) {
  std::vector<std::string> rows = OpenBattleField();
  rows[5][12] = '#';
  rows[1][20] = rows[2][20] = '#';
  for (int y = 0; y < kFieldRows; ++y) rows[y][27] = '#';
  DrawBattleField(rows);
  BattleChar& a = Place(0, BattleChar::kPartySide, {1, 1});
  a.SetU8(BattleChar::kTactics, 0x08);
  // Column 3 is first raised to 12. That cell is a wall, so the row before it, 4, is tried first
  // and is free.
  EXPECT_EQ(ClampToSideZone(a, {3, 5}), (FieldCell{12, 4}));
  // Row 0 is never chosen: from row 1 the search goes down past the wall.
  a.SetU8(BattleChar::kTactics, 0x08);
  MoveBody(0, {1, 1});
  BattleDirection = 4;  // party x <= 23
  EXPECT_EQ(ClampToSideZone(a, {30, 1}), (FieldCell{23, 1}));
  BattleDirection = 0;
  // Column 20 already lies in the zone, but its cell is a wall. Row 0 is ruled out and row 2 is
  // walled, which leaves row 3.
  EXPECT_EQ(ClampToSideZone(a, {20, 1}), (FieldCell{20, 3}));
  // A column of walls: no free cell, the clamped cell stays.
  a.SetU8(BattleChar::kTactics, 0x10);
  EXPECT_EQ(ClampToSideZone(a, {3, 5}), (FieldCell{27, 5}));
}

// Across the axis the search takes rows 1 to 21 and columns 1 to 34 only: with the rest of the
// line walled, the clamped cell stays even where row 22 or column 35 would be free.
TEST_F(ApproachTest, TheSearchAcrossTheZonesAxisEndsAtRow21AndColumn34) {
  std::vector<std::string> rows = OpenBattleField();
  for (int y = 0; y <= 21; ++y) rows[y][12] = '#';
  for (int x = 0; x <= 34; ++x) rows[8][x] = '#';
  DrawBattleField(rows);
  BattleChar& a = Place(0, BattleChar::kPartySide, {1, 1});
  a.SetU8(BattleChar::kTactics, 0x08);
  BattleDirection = 0;  // party x >= 12
  EXPECT_EQ(ClampToSideZone(a, {3, 21}), (FieldCell{12, 21}));
  BattleDirection = 2;  // party y >= 8
  EXPECT_EQ(ClampToSideZone(a, {34, 3}), (FieldCell{34, 8}));
}
}  // namespace
}  // namespace zr3
