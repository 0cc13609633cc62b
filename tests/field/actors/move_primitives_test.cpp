/*
 * Runs one actor, the walker, through the single-frame moves of field actors and checks what a
 * frame leaves in its fields: steps, walks to a fine position, arcs, curves, steps held to a box,
 * and wandering. A test sets the fields, calls the move once per frame and reads the fields back.
 * The fields change meaning with the move: the counter is a wait, a rise or fall, or a curve slot,
 * and the speed is a step size or a number of frames. The WalkTo moves, arcs and curves report
 * their end by raising the arrivals field.
 */
#include "field/actors/move_primitives.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/random.h"
#include "field/actors/leader_follower.h"
#include "rules/curve_paths.h"
#include "state/game_state.h"
#include "tests/support/field_actors.h"

namespace zr3 {
namespace {

using GS = GameState;

constexpr uint32_t kWalker = 2;
constexpr int32_t kHome = 40 * 16;  // fine x and y of the walker's start cell (40, 40)

class MovePrimitivesTest : public ActorsTest {
 protected:
  void SetUp() override {
    ActorsTest::SetUp();
    SpendDiagnosticBox();
    // With -1 no actor is the follower, so the idle count does not hold back the walker's
    // animation. The idle test names a follower itself.
    CurrentState.SetI32(GS::kFollower, -1);
    IdleCounter = 0;
    Place(kWalker, {40, 40}, 0, 0, 2);
    SetActorField(kWalker, GS::kActorPattern, 3);
    SetActorField(kWalker, GS::kActorAnimPeriod, 4);
  }

  static int32_t Field(size_t field) { return ActorField(kWalker, field); }
  static void Set(size_t field, int64_t value) { SetActorField(kWalker, field, value); }
  // The GridCell holds fine units here, not cells: the start cell (40, 40) reads as (640, 640).
  static GridCell Fine() { return FineOf(kWalker); }
  static uint16_t Mask() { return GetActorCollisionMask(kWalker); }
};

TEST_F(MovePrimitivesTest, AStepWaitsOutItsCounterThenWalks) {
  // A counter above zero is a wait: the frame lowers it to 1 and drops the step to the right.
  Set(GS::kActorCounter, 2);
  ActorStep(kWalker, Mask(), 4);
  EXPECT_EQ(Field(GS::kActorCounter), 1);
  EXPECT_EQ(Fine(), (GridCell{kHome, kHome}));

  Set(GS::kActorCounter, 0);
  ActorStep(kWalker, Mask(), 8);
  EXPECT_EQ(Fine(), (GridCell{kHome, kHome})) << "no direction on a cell: nothing";
  EXPECT_EQ(Field(GS::kActorPattern), 3);

  ActorStep(kWalker, Mask(), 4);
  EXPECT_EQ(Fine(), (GridCell{kHome + 4, kHome}));
  EXPECT_EQ(Field(GS::kActorPattern), 2 | 4) << "facing right, phase 1";
  // At 644 the walker is between cells, so direction 6 is not taken up. It goes on right to 648
  // and the direction field keeps 4.
  ActorStep(kWalker, Mask(), 6);
  EXPECT_EQ(Fine(), (GridCell{kHome + 8, kHome})) << "between cells the step goes on";
  EXPECT_EQ(Field(GS::kActorDirection), 4);

  // A fall comes before a step that is under way. The height drops by the size of the counter, 40
  // - 3 = 37, while x stays at 648, between two cells.
  Set(GS::kActorCounter, -3);
  Set(GS::kActorFineZ, 40);
  ActorStep(kWalker, Mask(), 4);
  EXPECT_EQ(Field(GS::kActorFineZ), 37) << "a negative counter falls";
  EXPECT_EQ(Fine(), (GridCell{kHome + 8, kHome}));
}

TEST_F(MovePrimitivesTest, ABlockedStepSlidesUnlessTheFlagForbidsIt) {
  // The walker covers cells 40 and 41, so a wall on 42 stops a step right. The wall is one cell
  // high, which leaves room to slip past it: the step goes up instead and the direction field
  // changes to 2 with it.
  SetMapCell(0, 42, 40, kWall);
  BuildMapAttributes();
  ActorStep(kWalker, Mask(), 4);
  EXPECT_EQ(Fine(), (GridCell{kHome, kHome - 4})) << "round the wall's corner, upward";
  EXPECT_EQ(Field(GS::kActorDirection), 2);

  // Placing the walker again undoes the slide while the wall stays, so the flag is the difference:
  // no movement, and the direction remains 4.
  Place(kWalker, {40, 40}, ActorFlag::kNoSliding, 0, 2);
  ActorStep(kWalker, Mask(), 4);
  EXPECT_EQ(Fine(), (GridCell{kHome, kHome}));
  EXPECT_EQ(Field(GS::kActorDirection), 4);
}

TEST_F(MovePrimitivesTest, KeepingTheFacingWalksBackwards) {
  Set(GS::kActorDirection, 6);
  ActorStepKeepFacing(kWalker, Mask(), 4);
  EXPECT_EQ(Fine(), (GridCell{kHome + 4, kHome}));
  EXPECT_EQ(Field(GS::kActorDirection), 6);
  EXPECT_EQ(Field(GS::kActorPattern), 3 | 4) << "still facing down, phase 1";
  // Direction 0 asks for left, but at 644 the step right is finished first. The direction field
  // says down, so the way of the step under way cannot come from that field.
  ActorStepKeepFacing(kWalker, Mask(), 0);
  EXPECT_EQ(Fine(), (GridCell{kHome + 8, kHome})) << "between cells: the step under way";
  EXPECT_EQ(Field(GS::kActorDirection), 6);

  Place(kWalker, {40, 40}, 0, 0, 2);
  Set(GS::kActorDirection, 6);
  std::vector<int32_t> xs;
  for (int frame = 0; frame < 8; ++frame) {
    // A distance of 32 at 4 a frame takes eight frames. The walk passes the cell at 624 on its
    // way, and the facing has to survive the new step chosen there.
    WalkToFineKeepFacing(kWalker, kHome - 32, kHome);
    xs.push_back(Field(GS::kActorFineX));
    ASSERT_EQ(Field(GS::kActorDirection), 6);
    ASSERT_EQ(Field(GS::kActorFineY), kHome) << "never toward the facing";
  }
  EXPECT_EQ(xs, (std::vector<int32_t>{636, 632, 628, 624, 620, 616, 612, 608}));
  EXPECT_EQ(Field(GS::kActorArrivals), 1);
  EXPECT_EQ(Field(GS::kActorPattern) & 3, 3) << "facing down all the way";
}

TEST_F(MovePrimitivesTest, WalkingToAFinePositionCountsEachFrameAtTheGoal) {
  const GridCell goal{kHome + 16, kHome + 32};
  std::vector<GridCell> trace;
  for (int frame = 0; frame < 8; ++frame) {
    // The goal is 16 across and 32 down. Four frames move both axes by 4, four more move y alone,
    // and the eighth is the first to end on the goal.
    WalkToFine(kWalker, goal.x, goal.y);
    trace.push_back(Fine());
    EXPECT_EQ(Field(GS::kActorArrivals), frame == 7 ? 1 : 0) << frame;
  }
  // Diagonally down-right to the goal's column, then straight down.
  const std::vector<GridCell> expected = {
      {644, 644}, {648, 648}, {652, 652}, {656, 656},
      {656, 660}, {656, 664}, {656, 668}, {656, 672},
  };
  EXPECT_EQ(trace, expected);
  // One more call at the goal moves nothing but raises the count again, so arrivals go on growing
  // for as long as the walk is asked for.
  WalkToFine(kWalker, goal.x, goal.y);
  EXPECT_EQ(Field(GS::kActorArrivals), 2) << "standing at the goal counts again";

  Place(kWalker, {40, 40}, 0, 0, 2);
  // The first half left the count at 2. It is cleared so that StepToward, which reaches the same
  // goal in eight frames, can be seen to leave it at 0.
  Set(GS::kActorArrivals, 0);
  for (int frame = 0; frame < 8; ++frame) StepToward(kWalker, goal.x, goal.y);
  EXPECT_EQ(Fine(), goal);
  EXPECT_EQ(Field(GS::kActorArrivals), 0) << "StepToward counts no arrival";
}

TEST_F(MovePrimitivesTest, AnUnreachableFineXIsWalkedAcrossForever) {
  std::vector<int32_t> xs;
  for (int frame = 0; frame < 20; ++frame) {
    // The goal, 641, lies between the stops of a step of 4. The walker passes it, turns back at
    // the next cell, 656, passes it again and turns at 640, a loop of eight frames.
    WalkToFineX(kWalker, kHome + 1);
    xs.push_back(Field(GS::kActorFineX));
  }
  EXPECT_EQ(Field(GS::kActorArrivals), 0);
  const std::vector<int32_t> expected = {644, 648, 652, 656, 652, 648, 644, 640, 644, 648,
                                         652, 656, 652, 648, 644, 640, 644, 648, 652, 656};
  EXPECT_EQ(xs, expected);

  Place(kWalker, {40, 40}, 0, 0, 0);  // speed 0: a sixteenth a frame reaches any goal
  WalkToFineX(kWalker, kHome + 1);
  EXPECT_EQ(Field(GS::kActorFineX), kHome + 1);
  EXPECT_EQ(Field(GS::kActorArrivals), 1);

  // Speed 4 moves 16 units, a whole cell, so a single frame covers 640 to 624.
  Place(kWalker, {40, 40}, 0, 0, 4);
  Set(GS::kActorArrivals, 0);
  WalkToFineY(kWalker, kHome - 16);
  EXPECT_EQ(Fine(), (GridCell{kHome, kHome - 16})) << "along y alone";
  EXPECT_EQ(Field(GS::kActorArrivals), 1);
  WalkToFineX(kWalker, kHome);
  EXPECT_EQ(Field(GS::kActorArrivals), 2) << "an x already at its goal counts";
}

TEST_F(MovePrimitivesTest, TheIdleCommandAnimatesUnlessForbidden) {
  struct Case {
    uint32_t flags;
    uint32_t direction;
    bool follower;
    uint32_t idle;
    bool animates;
  };
  const Case cases[] = {
      {0, 4, false, 0, true},    {ActorFlag::kNoIdleWalk, 4, false, 0, false},
      {0, 8, false, 0, false},   {0, 4, true, 3600, true},
      {0, 4, true, 3601, false},  // the follower's idle poses
      {0, 4, false, 5000, true},
  };
  for (const Case& c : cases) {
    Place(kWalker, {40, 40}, c.flags, 0, 2);
    Set(GS::kActorDirection, c.direction);
    Set(GS::kActorPattern, 3);
    // With no countdown left, a running walk cycle changes the pattern in its first frame, so a
    // pattern still at 3 means that nothing was animated.
    Set(GS::kActorAnimCountdown, 0);
    // The alternative is actor 1, so the walker is then not the follower and even an idle count of
    // 5000 does not hold it. As the follower it stops animating above 3600, where the idle poses
    // take over its pattern.
    CurrentState.SetI32(GS::kFollower, c.follower ? kWalker : 1);
    IdleCounter = c.idle;
    RunMoveCommand(kWalker, kMoveIdle);
    EXPECT_EQ(Field(GS::kActorPattern) != 3, c.animates) << c.flags << " " << c.direction;
  }
  // Comparing the whole state also catches a change to another actor or to a shared value.
  const GameState before = CurrentState;
  for (uint32_t kind : {1u, 4u, 99u}) RunMoveCommand(kWalker, kind);
  EXPECT_TRUE(CurrentState == before) << "other kinds do nothing";
}

TEST_F(MovePrimitivesTest, AnArcRisesTurnsAndLandsOnItsCell) {
  // Fine (645, 649) lies in cell (40, 40), while the cell fields are set to 99. Landing works the
  // cell out again: 645 / 16 and 649 / 16 are both 40.
  Set(GS::kActorFineX, kHome + 5);
  Set(GS::kActorFineY, kHome + 9);
  Set(GS::kActorX, 99);
  Set(GS::kActorY, 99);
  // A rising frame takes 100 off, so 302 ends as 2 and the divisor is still there for the fall.
  Set(GS::kActorArc, 302);  // three rising frames, speed divisor 2
  Set(GS::kActorCounter, 8);
  struct Frame {
    int32_t height;
    int32_t counter;
    int32_t arc;
  };
  std::vector<Frame> trace;
  for (int frame = 0; frame < 6; ++frame) {
    // The height changes by the counter over the divisor, rounded down: 8, 7 and 6 rise by 4, 3
    // and 3 to a height of 10. The last rise turns 6 into -6, and 6, 7 and 8 then fall by 3, 3 and
    // 4 to 0, where the counter is cleared and the arrival counted.
    RunMoveCommand(kWalker, kMoveArc);
    trace.push_back({Field(GS::kActorFineZ), Field(GS::kActorCounter), Field(GS::kActorArc)});
  }
  const std::vector<Frame> expected = {{4, 7, 202}, {7, 6, 102}, {10, -6, 2},
                                       {7, -7, 2},  {4, -8, 2},  {0, 0, 2}};
  ASSERT_EQ(trace.size(), expected.size());
  for (size_t i = 0; i < trace.size(); ++i) {
    EXPECT_EQ(trace[i].height, expected[i].height) << "frame " << i;
    EXPECT_EQ(trace[i].counter, expected[i].counter) << "frame " << i;
    EXPECT_EQ(trace[i].arc, expected[i].arc) << "frame " << i;
  }
  EXPECT_EQ(Field(GS::kActorArrivals), 1);
  EXPECT_EQ(CellOf(kWalker), (GridCell{40, 40})) << "snapped to the fine position";
}

TEST_F(MovePrimitivesTest, AnArcWithoutSpeedWaitsOutItsRiseAndFalls) {
  Set(GS::kActorFineZ, 16);
  // With a counter of 0 the two rising frames add no height and the walker stays at 16. A zero has
  // no sign to turn, so the last of them sets -1 to begin the fall.
  Set(GS::kActorArc, 203);
  ArcStep(kWalker);
  EXPECT_EQ(Field(GS::kActorArc), 103);
  EXPECT_EQ(Field(GS::kActorCounter), 0);
  EXPECT_EQ(Field(GS::kActorFineZ), 16);
  ArcStep(kWalker);
  EXPECT_EQ(Field(GS::kActorArc), 3);
  EXPECT_EQ(Field(GS::kActorCounter), -1) << "it starts to fall";
  EXPECT_EQ(Field(GS::kActorArrivals), 0);
}

// A curve through three evenly spaced points on a line is that line: fine position
// (640 + 320 t, 640 + 160 t).
int32_t StartLineCurve() {
  const double xs[] = {640, 800, 960};
  const double ys[] = {640, 720, 800};
  // The slot belongs to the caller until a curve move reaches its end, which frees it. A test that
  // runs its curve to the end has nothing to release.
  const int32_t slot = AllocSplineWork();
  SetSplinePoints(slot, xs, ys, 3);
  return slot;
}

TEST_F(MovePrimitivesTest, ACurveMoveFollowsItsSlotAndEndsAtTheLastPoint) {
  const int32_t slot = StartLineCurve();
  // A curve move puts other things into the fields: the counter names the slot, the speed is the
  // length in frames and the arc field counts the frames gone.
  Set(GS::kActorCounter, slot);
  Set(GS::kActorSpeed, 8);  // frames of the move
  for (int32_t elapsed = 0; elapsed < 8; ++elapsed) {
    // The test sets the elapsed frames itself, so a call places the walker at t = elapsed / 8.
    // Frame 3 gives 640 + 120 and 640 + 60, which is (760, 700).
    Set(GS::kActorArc, elapsed);
    RunMoveCommand(kWalker, kMoveCurve);
    EXPECT_EQ(Fine(), (GridCell{640 + 40 * elapsed, 640 + 20 * elapsed})) << elapsed;
    EXPECT_EQ(CellOf(kWalker), (GridCell{(640 + 40 * elapsed) / 16, (640 + 20 * elapsed) / 16}));
    ASSERT_EQ(Field(GS::kActorArrivals), 0);
  }
  Set(GS::kActorArc, 12);  // past the end: held at the frame count
  RunMoveCommand(kWalker, kMoveCurve);
  EXPECT_EQ(Field(GS::kActorArc), 8);
  EXPECT_EQ(Fine(), (GridCell{960, 800}));
  EXPECT_EQ(Field(GS::kActorArrivals), 1);
  // The end also resets the borrowed fields. A slot number left in the counter could be taken for
  // a wait, and a frame count left in the speed for a step size.
  EXPECT_EQ(Field(GS::kActorCounter), 0);
  EXPECT_EQ(Field(GS::kActorSpeed), 1);
  EXPECT_EQ(CurrentState.U8(GS::Spline(static_cast<size_t>(slot))), 0) << "the slot is freed";
}

TEST_F(MovePrimitivesTest, ACurvePositionIsTruncatedAndAMoveOfNoFramesEndsAtOnce) {
  const int32_t slot = StartLineCurve();
  Set(GS::kActorCounter, slot);
  Set(GS::kActorSpeed, 3);
  // One frame of three is t = 1/3, which puts x at 746.67. Rounding to the nearest would give 747,
  // so x shows that the fraction is cut off.
  Set(GS::kActorArc, 1);
  RunMoveCommand(kWalker, kMoveCurve);
  EXPECT_EQ(Fine(), (GridCell{746, 693})) << "640 + 106.67, 640 + 53.33";

  // A length of zero has no fraction to work out, so the move goes straight to the last point. The
  // slot is still held, because the call above did not end the move.
  Set(GS::kActorSpeed, 0);
  Set(GS::kActorArc, 0);
  RunMoveCommand(kWalker, kMoveCurve);
  EXPECT_EQ(Fine(), (GridCell{960, 800}));
  EXPECT_EQ(Field(GS::kActorArrivals), 1);

  // The slot of a failed allocation: the actor stays and the move still ends.
  Place(kWalker, {40, 40}, 0, 0, 4);
  Set(GS::kActorArrivals, 0);
  Set(GS::kActorCounter, -1);
  // Four frames gone of a length of 4 make this the last call, so the arrival is counted although
  // there is no curve to read.
  Set(GS::kActorArc, 4);
  RunMoveCommand(kWalker, kMoveCurve);
  EXPECT_EQ(Fine(), (GridCell{kHome, kHome}));
  EXPECT_EQ(Field(GS::kActorArrivals), 1);
}

TEST_F(MovePrimitivesTest, ATryMoveInsideItsBoxTakesTheStepAtTheAreaSpeed) {
  Set(GS::kActorDirection, 4);
  // The first four numbers are the box's left, top, right and bottom cells and the last is the
  // speed of the step. Speed 3 moves 8 units, where the walker's own 2 would move 4.
  EXPECT_TRUE(ActorTryMove(kWalker, {30, 30, 50, 50, 0, 3}));
  EXPECT_EQ(Fine(), (GridCell{kHome + 8, kHome}));
  EXPECT_EQ(Field(GS::kActorSpeed), 2) << "the actor's own speed is back";

  // Blocked but free to slide: the slid step counts.
  Place(kWalker, {40, 40}, 0, 0, 2);
  SetMapCell(0, 42, 40, kWall);
  BuildMapAttributes();
  Set(GS::kActorDirection, 4);
  EXPECT_TRUE(ActorTryMove(kWalker, {30, 30, 50, 50, 0, 2}));
  EXPECT_EQ(Fine(), (GridCell{kHome, kHome - 4}));
}

TEST_F(MovePrimitivesTest, ARefusedTryMovePutsTheActorBack) {
  struct Case {
    const char* what;
    uint32_t flags;
    uint32_t direction;
    MoveArea area;
  };
  // The wall stands above the walker, so it concerns the case that goes up. The others go right,
  // down or nowhere.
  SetMapCell(0, 40, 39, kWall);
  BuildMapAttributes();
  const Case cases[] = {
      {"leaving the box", 0, 4, {38, 38, 40, 42, 0, 2}},
      {"leaving the box downward", 0, 6, {38, 38, 42, 40, 0, 1}},
      {"into a wall without sliding", ActorFlag::kNoSliding, 2, {30, 30, 50, 50, 0, 2}},
      {"no direction", 0, 8, {30, 30, 50, 50, 0, 2}},
  };
  for (const Case& c : cases) {
    // The walker's own speed is 1, so in the cases with an area speed of 2 a speed that was not
    // put back would show in the comparison.
    Place(kWalker, {40, 40}, c.flags, 0, 1);
    Set(GS::kActorDirection, c.direction);
    // A height of 2 cells, 32 in fine units, makes a refusal that loses the height show up as
    // well.
    Set(GS::kActorZ, 2);
    Set(GS::kActorFineZ, 32);
    const GameState before = CurrentState;
    EXPECT_FALSE(ActorTryMove(kWalker, c.area)) << c.what;
    // Only the slide bits of the attempted step remain.
    CurrentState.SetU32(GS::Actor(kWalker) + GS::kActorSlideBits,
                        before.U32(GS::Actor(kWalker) + GS::kActorSlideBits));
    EXPECT_TRUE(CurrentState == before) << c.what;
  }
}

// Both edges of the box are inside it: a step onto its last column or its last row is taken.
TEST_F(MovePrimitivesTest, ATryMoveOntoTheBoxsLastColumnOrRowIsTaken) {
  struct Case {
    const char* what;
    GridCell from;
    uint32_t direction;
    GridCell to;
  };
  const MoveArea area{38, 38, 42, 42, 0, 2};
  const Case cases[] = {
      {"onto the last column", {41, 40}, 4, {42, 40}},
      {"onto the last row", {40, 41}, 6, {40, 42}},
      {"onto the first column", {39, 40}, 0, {38, 40}},
      {"onto the first row", {40, 39}, 2, {40, 38}},
  };
  for (const Case& c : cases) {
    Place(kWalker, c.from, 0, 0, 2);
    Set(GS::kActorDirection, c.direction);
    // A cell takes four frames at 4 a frame. The loop stops as soon as the walker stands on the
    // target, since one more try in the same direction would leave the box and be refused. The
    // cell alone is not enough to stop on, as it can be the target while the fine position is
    // still on its way.
    for (int frame = 0; frame < 16 && !(CellOf(kWalker) == c.to && ActorOnCell(kWalker)); ++frame) {
      ASSERT_TRUE(ActorTryMove(kWalker, area)) << c.what << ", frame " << frame;
    }
    EXPECT_EQ(CellOf(kWalker), c.to) << c.what;
  }
}

// The box is in cells of the block the step ends in: a box that runs past the block's right edge
// ends at that edge, and the actor is put back on its cell instead of left between cells.
TEST_F(MovePrimitivesTest, ATryMoveOverItsBlocksEdgeIsRefused) {
  SetLimits(0, 280, 0, 116);
  FillField(kGround);
  // Column 159 is the last of its block, so the step right is refused although the box runs on to
  // column 170.
  Place(kWalker, {159, 10}, 0, 0, 2);
  Set(GS::kActorDirection, 4);
  const MoveArea area{150, 0, 170, 20, 0, 1};
  EXPECT_FALSE(ActorTryMove(kWalker, area));
  EXPECT_EQ(CellOf(kWalker), (GridCell{159, 10}));
  EXPECT_EQ(Fine(), (GridCell{159 * 16, 10 * 16}));
  EXPECT_EQ(Field(GS::kActorBlockX), 0);
  EXPECT_EQ(Field(GS::kActorSpeed), 2);
  // Twenty more tries show that a refusal leaves nothing behind: even one leftover unit a frame
  // would add up here.
  for (int frame = 0; frame < 20; ++frame) ActorTryMove(kWalker, area);
  EXPECT_EQ(Fine(), (GridCell{159 * 16, 10 * 16})) << "held at the edge, never between cells";

  // Inside the block the same box lets it walk up to the block's last column.
  Place(kWalker, {158, 10}, 0, 0, 2);
  Set(GS::kActorDirection, 4);
  for (int frame = 0; frame < 16; ++frame) ActorTryMove(kWalker, area);
  EXPECT_EQ(Fine(), (GridCell{159 * 16, 10 * 16}));
}

TEST_F(MovePrimitivesTest, AWandererWithAZeroCountdownPausesAtOnce) {
  const MoveArea area{30, 30, 50, 50, 0, 2};
  RandomState = 777;
  // The pause is a countdown of 178 to 209. Drawing it here foretells the draw inside
  // FieldWanderStep, provided that the seed is set again before the call.
  const uint32_t pause = 178 + Random(32);
  RandomState = 777;
  EXPECT_TRUE(FieldWanderStep(kWalker, area));
  EXPECT_EQ(Field(GS::kActorWander), static_cast<int32_t>(pause));
  EXPECT_EQ(Field(GS::kActorAnimPeriod), 14);
  EXPECT_EQ(Fine(), (GridCell{kHome, kHome}));
}

// The countdown byte on a cell: 1 to 127 left walk, 128 turns, 129 to 209 pause with the walk
// cycle running, 210 and above (and 0) start a new pause.
TEST_F(MovePrimitivesTest, AWanderersCountdownChoosesBetweenWalkingAndPausing) {
  enum What { kWalks, kPausesAnimated, kPausesAnew };
  struct Case {
    uint32_t countdown;
    What what;
  };
  const Case cases[] = {{2, kWalks},
                        {128 - 1, kWalks},
                        {129, kPausesAnimated},
                        {210, kPausesAnimated},
                        {211, kPausesAnew},
                        {255, kPausesAnew},
                        {0x1D2, kPausesAnimated}};  // only the low byte counts
  const MoveArea area{30, 30, 50, 50, 0, 2};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.countdown);
    Place(kWalker, {40, 40}, 0, 0, 2);
    Set(GS::kActorDirection, 4);
    Set(GS::kActorPattern, 3);
    Set(GS::kActorAnimCountdown, 0);
    Set(GS::kActorWander, c.countdown);
    RandomState = 31337;
    const uint32_t pause = 178 + Random(32);
    RandomState = 31337;
    // A walking frame of 4 units ends between cells, so the call returns false. A pause leaves the
    // walker on its cell and returns true.
    EXPECT_EQ(FieldWanderStep(kWalker, area), c.what != kWalks) << "on a cell";
    // The table holds the countdown before the call, and the call stores one less. 210 becomes 209
    // and goes on pausing, while 211 would become 210 and draws a new pause instead. 0x1D2 has the
    // low byte 210 and therefore also leaves 209.
    const auto left = static_cast<int32_t>((c.countdown - 1) & 0xFF);
    switch (c.what) {
      case kWalks:
        EXPECT_EQ(Fine(), (GridCell{kHome + 4, kHome}));
        EXPECT_EQ(Field(GS::kActorWander), left);
        EXPECT_EQ(Field(GS::kActorAnimPeriod), 4) << "the period of the area's speed";
        break;
      case kPausesAnimated:
        EXPECT_EQ(Fine(), (GridCell{kHome, kHome}));
        EXPECT_EQ(Field(GS::kActorWander), left);
        EXPECT_EQ(Field(GS::kActorAnimPeriod), 14);
        EXPECT_EQ(Field(GS::kActorPattern), 2 | 4) << "the walk cycle runs on";
        break;
      case kPausesAnew:
        EXPECT_EQ(Fine(), (GridCell{kHome, kHome}));
        EXPECT_EQ(Field(GS::kActorWander), static_cast<int32_t>(pause));
        EXPECT_EQ(Field(GS::kActorAnimPeriod), 14);
        EXPECT_EQ(Field(GS::kActorPattern), 3) << "still";
        break;
    }
  }
}

TEST_F(MovePrimitivesTest, AWandererBlockedByAWallPausesThenTurnsElsewhere) {
  const MoveArea area{30, 30, 50, 50, 0, 2};
  // The wall is as high as the box and sliding is forbidden, so the step right cannot succeed. The
  // refusal replaces the rest of the walk, a countdown of 6, with a new pause.
  for (int y = 30; y <= 50; ++y) SetMapCell(0, 42, y, kWall);
  BuildMapAttributes();
  Place(kWalker, {40, 40}, ActorFlag::kNoSliding, 0, 2);
  Set(GS::kActorDirection, 4);
  Set(GS::kActorWander, 6);  // in a walk of a few steps
  RandomState = 4242;
  const uint32_t pause = 178 + Random(32);
  RandomState = 4242;
  EXPECT_TRUE(FieldWanderStep(kWalker, area)) << "refused, it still stands on its cell";
  EXPECT_EQ(Fine(), (GridCell{kHome, kHome}));
  ASSERT_EQ(Field(GS::kActorWander), static_cast<int32_t>(pause));

  int frames = 0;
  // The pause runs down to 128 and the call after that turns. From 178 this makes 50 paused frames
  // and from 209 it makes 81, the two bounds checked below.
  while (Field(GS::kActorDirection) == 4 && frames < 100) {
    EXPECT_TRUE(FieldWanderStep(kWalker, area));
    ++frames;
  }
  const int paused = frames - 1;  // the last frame chose the new direction
  // The loop waits for a changed direction, so an exact count also shows that the first turn chose
  // another way. Drawing right again would have made it longer.
  EXPECT_EQ(paused, static_cast<int>(pause) - 128);
  EXPECT_GE(paused, 50);
  EXPECT_LE(paused, 81);
  EXPECT_EQ(Fine(), (GridCell{kHome, kHome}));
  const int32_t d = Field(GS::kActorDirection);
  EXPECT_TRUE(d == 0 || d == 2 || d == 6) << d;
  // The turning frame stores the length of the new walk, 4 to 11, and takes no step yet, which is
  // why the walker is still at its start.
  EXPECT_GE(Field(GS::kActorWander), 4);
  EXPECT_LE(Field(GS::kActorWander), 11);
}

TEST_F(MovePrimitivesTest, AWanderWalksItsStepsInsideTheBoxThenPauses) {
  // The box reaches 10 cells from the start on all sides. The largest countdown, 11, makes 10
  // steps, so the box cannot cut the walk short.
  const MoveArea area{30, 30, 50, 50, 8, 4};  // all eight directions, a cell a frame
  // A countdown of 128 makes this call the turning one, so the test need not sit through a pause
  // first.
  Set(GS::kActorWander, 128);
  RandomState = 99;
  EXPECT_TRUE(FieldWanderStep(kWalker, area));
  const int32_t steps = Field(GS::kActorWander);
  ASSERT_GE(steps, 4);
  ASSERT_LE(steps, 11);
  // A step of a whole cell ends on a cell, so the call returns true even while walking. A
  // countdown of 4 gives three steps, and the call after them uses up the last count and starts
  // the pause.
  for (int32_t k = 1; k < steps; ++k) {
    EXPECT_TRUE(FieldWanderStep(kWalker, area)) << k;
    EXPECT_EQ(Field(GS::kActorWander), steps - k);
  }
  const GridCell end = CellOf(kWalker);
  EXPECT_LE(DistChebyshev(end.x, end.y, 40, 40), steps - 1);
  EXPECT_NE(end, (GridCell{40, 40}));
  FieldWanderStep(kWalker, area);
  EXPECT_GE(Field(GS::kActorWander), 178) << "a new pause";
  EXPECT_EQ(CellOf(kWalker), end);
}

TEST_F(MovePrimitivesTest, AWandererWaitsOutItsCounter) {
  const MoveArea area{30, 30, 50, 50, 0, 1};
  Set(GS::kActorCounter, 2);
  Set(GS::kActorWander, 5);
  // The wait comes before the wandering: the call returns false although the walker stands on a
  // cell, and the countdown of 5 is not used up. The period is set all the same, 8 for an area
  // speed of 1 against 4 for a speed of 2.
  EXPECT_FALSE(FieldWanderStep(kWalker, area));
  EXPECT_EQ(Field(GS::kActorCounter), 1);
  EXPECT_EQ(Field(GS::kActorAnimPeriod), 8) << "the period of the area's speed";
  EXPECT_EQ(Field(GS::kActorWander), 5);
}

}  // namespace
}  // namespace zr3
