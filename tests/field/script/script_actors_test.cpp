/*
 * Assembles one or a few script instructions, runs them, and compares the actor records, camera
 * fields and map planes left in CurrentState with worked-out numbers. State carries over from one
 * run to the next within a test, so repeated runs act as successive frames and many checks start
 * from where the previous one left the walker or camera. Opcodes that yield a value are run inside
 * an expression that stores it in a scratch variable, which is then read back. The last fixture
 * needs no script: it calls the blocking camera scroll directly on a headless backend and counts
 * the frames it drew.
 */
#include "field/script/script_actors.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/display.h"
#include "engine/frame_step.h"
#include "engine/settings.h"
#include "engine/work_areas.h"
#include "field/map/map_blocks.h"
#include "platform/backend.h"
#include "rules/curve_paths.h"
#include "state/game_state.h"
#include "tests/support/engine_globals.h"
#include "tests/support/field_actors.h"
#include "tests/support/headless_backend.h"
#include "tests/support/saved_globals.h"
#include "tests/support/script_run.h"
#include "tools/script_assembler.h"

namespace zr3 {
namespace {

using GS = GameState;
using tools::Arg;
using tools::Expr;
using tools::ExprOp;
using tools::ScriptAssembler;

constexpr uint32_t kWalker = 2;
constexpr uint32_t kOther = 3;
constexpr uint16_t kOut = 0x2CC;  // a scratch variable in an unused region
constexpr uint8_t kSelf = 255;    // the actor selector of CurrentObject

// Field characters run by scripts on the lone block at the field map's upper left; the walker
// is CurrentObject and stands on cell (40, 40) at speed 2.
class ScriptActorsTest : public ActorsTest {
  // Run leaves ScriptBase pointing into block_, which dies with the fixture, so the earlier base
  // has to come back. Being declared before block_, this member is destroyed after it.
  SavedGlobal<std::span<const uint8_t>> saved_script_base_{ScriptBase};

 protected:
  // The base fixture goes first because everything below writes into the field state it prepares.
  // The tests rely on these values: the walker at fine position (640, 640), speed 2 and animation
  // period 4.
  void SetUp() override {
    ActorsTest::SetUp();
    SpendDiagnosticBox();
    // -1 means that no actor is the follower; 0 would name actor 0.
    CurrentState.SetI32(GS::kFollower, -1);
    Place(kWalker, {40, 40}, 0, 0, 2);
    SetActorField(kWalker, GS::kActorAnimPeriod, 4);
    SetCurrentObject(kWalker);
  }

  // The block is kept in a member, not a local, because ScriptBase still refers to it after this
  // returns. The order matters: build the new block, point ScriptBase at it, then run from offset
  // 0.
  void Run(const ScriptAssembler& as) {
    const std::vector<uint8_t> bytes = as.Finish();
    block_ = std::make_unique<ScriptBlock>(bytes);
    SetScriptBase(block_->Span());
    RunScriptAt(0);
  }
  // One instruction (one frame of a walking opcode).
  void Op(const char* name, std::vector<Arg> args) {
    ScriptAssembler as;
    as.Op(name, std::move(args));
    as.End();
    Run(as);
  }
  // The value the instruction leaves.
  int32_t ValueOf(const char* name, std::vector<Arg> args) {
    ScriptAssembler as;
    as.Op(
        "Expr",
        {Expr().Ref32(kOut).Call(ScriptAssembler::Encode(name, std::move(args))).Op(ExprOp::Set)});
    as.End();
    Run(as);
    return CurrentState.I32(kOut);
  }
  // Frames of one instruction until the walker's arrival counter grows; -1 past the limit.
  int FramesToArrive(const char* name, const std::vector<Arg>& args, int limit = 200) {
    for (int frame = 1; frame <= limit; ++frame) {
      Op(name, args);
      if (W(GS::kActorArrivals) > 0) return frame;
    }
    return -1;
  }

  static int32_t W(size_t field) { return ActorField(kWalker, field); }
  static void SetW(size_t field, int64_t v) { SetActorField(kWalker, field, v); }

  std::unique_ptr<ScriptBlock> block_;
};

TEST_F(ScriptActorsTest, JumpSetUpPicksTheSpeedAndDivisorOfTheClosestRise) {
  struct Case {
    uint16_t a, h;
    int32_t speed, arc;
  };
  // The arc value packs half of a, rounded down, times 100, plus the divisor. The speeds fit a
  // rise that adds speed / divisor each frame while the speed drops by one. For {16, 100}: 8
  // frames, divisor 1, 16 + 15 + ... + 9 = 100. For {10, 7}: 5 frames, divisor 4, and 9, 8, 7, 6,
  // 5 give 2 + 2 + 1 + 1 + 1 = 7. With a = 3 there is one frame, so the speed is the whole rise.
  const Case cases[] = {
      {0, 0, 8, 1},
      {20, 40, 13, 1002},
      {16, 100, 16, 801},
      {10, 7, 9, 504},
      {2, 1, 8, 105},
      {3, 100, 100, 101},
      {65535, 65535, 512, 3276702},
      // The highest rises: one frame needs the speed 65535, a few frames thousands.
      {2, 65535, 65535, 101},
      {40, 65535, 13118, 2004},
      {2000, 65534, 512, 100002},
      {0, 5, 8, 1},  // no frames to rise in: the first speed stands, the search ends
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "a " << c.a << ", h " << c.h);
    Op("JumpSetup", {c.a, c.h});
    EXPECT_EQ(W(GS::kActorCounter), c.speed);
    EXPECT_EQ(W(GS::kActorArc), c.arc);
  }
}

TEST_F(ScriptActorsTest, AttributesSpritesAndFlags) {
  Place(kOther, {10, 10}, 0x0F);
  // Setting a pattern also turns the actor: the direction is twice the pattern's low two bits, so
  // 0x37 has 3 there and gives 6.
  Op("ActorPattern", {kOther, 0x37});
  EXPECT_EQ(ActorField(kOther, GS::kActorPattern), 0x37);
  EXPECT_EQ(ActorField(kOther, GS::kActorDirection), 6);
  Op("ActorFlagsOr", {kOther, 0x30});
  EXPECT_EQ(ActorField(kOther, GS::kActorFlags), 0x3F);
  Op("ActorFlagsAnd", {kOther, 0x21});
  EXPECT_EQ(ActorField(kOther, GS::kActorFlags), 0x21);
  // 0x21 shares bit 0x20 with the first mask and no bit with 0x82.
  EXPECT_EQ(ValueOf("ActorFlagsTest", {kOther, 0x20}), 1);
  EXPECT_EQ(ValueOf("ActorFlagsTest", {kOther, 0x82}), 0);
  // Set replaces all the flags where Or and And combine: 0x84, then 0x84 | 0x01 = 0x85, then 0x85
  // & 0x0F = 0x05. The Object opcodes take no actor operand and work on CurrentObject, the same
  // record that selector 255 names.
  Op("ActorFlagsSet", {kSelf, 0x84});
  EXPECT_EQ(W(GS::kActorFlags), 0x84);
  Op("ObjectFlagsOr", {0x01});
  Op("ObjectFlagsAnd", {0x0F});
  EXPECT_EQ(W(GS::kActorFlags), 0x05);
  Op("ObjectFlagsSet", {0x40});
  EXPECT_EQ(W(GS::kActorFlags), 0x40);

  // An odd direction cannot come from a pattern, whose low bits double to an even number, so a 5
  // that survives shows the sprite opcodes did not derive one.
  SetW(GS::kActorDirection, 5);
  Op("ActorSprite", {kSelf, 0x1234, 0x0C});
  EXPECT_EQ(W(GS::kActorSpriteBase), 0x1234);
  EXPECT_EQ(W(GS::kActorPattern), 0x0C);
  EXPECT_EQ(W(GS::kActorDirection), 5) << "the sprite opcodes keep the direction";
  // Values with the top bit set must read back as positive numbers, not sign-extended ones.
  Op("ActorSpriteBank", {kOther, 0xFFFF, 0xFF, 0x8001});
  EXPECT_EQ(ActorField(kOther, GS::kActorSpriteBase), 0xFFFF);
  EXPECT_EQ(ActorField(kOther, GS::kActorPattern), 0xFF);
  EXPECT_EQ(ActorField(kOther, GS::kActorTileBank), 0x8001);
  Op("ObjectSpriteBank", {7, 1, 9});
  EXPECT_EQ(W(GS::kActorTileBank), 9);
  Op("ObjectSprite", {8, 2});
  EXPECT_EQ(W(GS::kActorSpriteBase), 8);
  // Unlike the sprite opcodes just above, this one does derive the direction: 0x41 has 1 in its
  // low bits, giving 2.
  Op("ObjectPattern", {0x41});
  EXPECT_EQ(W(GS::kActorPattern), 0x41);
  EXPECT_EQ(W(GS::kActorDirection), 2);
}

TEST_F(ScriptActorsTest, FollowerAndPerActorClears) {
  // Naming a follower also writes that actor's flags, not just the follower field. The operand 255
  // is stored as -1, meaning none, so here it does not select CurrentObject.
  Op("SetFollower", {kOther});
  EXPECT_EQ(CurrentState.I32(GS::kFollower), 3);
  EXPECT_EQ(ActorField(kOther, GS::kActorFlags), 0x21);
  Op("SetFollower", {255});
  EXPECT_EQ(CurrentState.I32(GS::kFollower), -1);

  // Eight records are in use: the last is cleared, the ninth kept.
  for (uint32_t k : {0u, 7u, 8u}) {
    SetActorField(k, GS::kActorArrivals, 5);
    SetActorField(k, GS::kActorWander, 6);
    SetActorField(k, GS::kActorArc, 7);
  }
  Op("ClearArrivals", {});
  Op("ClearWander", {});
  Op("ClearArc", {});
  for (uint32_t k : {0u, 7u}) {
    EXPECT_EQ(ActorField(k, GS::kActorArrivals), 0);
    EXPECT_EQ(ActorField(k, GS::kActorWander), 0);
    EXPECT_EQ(ActorField(k, GS::kActorArc), 0);
  }
  EXPECT_EQ(ActorField(8, GS::kActorArrivals), 5);
  EXPECT_EQ(ActorField(8, GS::kActorWander), 6);
  EXPECT_EQ(ActorField(8, GS::kActorArc), 7);
}

TEST_F(ScriptActorsTest, PlacementFacingAndPositionQueries) {
  // The block is preset because operand 255 keeps it, and the counter is made nonzero so that its
  // reset can be seen.
  SetActorField(kOther, GS::kActorBlockX, 3);
  SetActorField(kOther, GS::kActorCounter, 9);
  // Operands are the actor, block x and y, cell within the block, height and pattern. A block is
  // 160 by 138 cells and a cell is 16 fine units, so block (3, 2) with its last cell (159, 137) is
  // cell (639, 413), fine (10224, 6608). Height 4 becomes fine 64.
  Op("PlaceActor", {kOther, 255, 2, 159, 137, 4, 0x13});
  EXPECT_EQ(ActorField(kOther, GS::kActorBlockX), 3) << "255 keeps the block";
  EXPECT_EQ(ActorField(kOther, GS::kActorBlockY), 2);
  EXPECT_EQ(CellOf(kOther), (GridCell{3 * 160 + 159, 2 * 138 + 137}));
  EXPECT_EQ(FineOf(kOther), (GridCell{(3 * 160 + 159) * 16, (2 * 138 + 137) * 16}));
  EXPECT_EQ(ActorField(kOther, GS::kActorZ), 4);
  EXPECT_EQ(ActorField(kOther, GS::kActorFineZ), 64);
  EXPECT_EQ(ActorField(kOther, GS::kActorCounter), 0);
  EXPECT_EQ(ActorField(kOther, GS::kActorPattern), 0x13);
  EXPECT_EQ(ActorField(kOther, GS::kActorDirection), 6);

  // The Actor queries use the block stored in the actor's record, here (3, 2), with the operand as
  // the cell inside it.
  EXPECT_EQ(ValueOf("ActorFineX", {kOther, 10}), (3 * 160 + 10) * 16);
  EXPECT_EQ(ValueOf("ActorFineY", {kOther, 0}), 2 * 138 * 16);
  // For the Block queries 255 means the field map's block instead. Making it (5, 6) keeps it apart
  // from the actor's (3, 2), so a mix-up of the two would change the result.
  CurrentState.SetI32(GS::kBlockX, 5);
  CurrentState.SetI32(GS::kBlockY, 6);
  EXPECT_EQ(ValueOf("BlockFineX", {255, 1}), (5 * 160 + 1) * 16);
  EXPECT_EQ(ValueOf("BlockFineY", {255, 137}), (6 * 138 + 137) * 16);
  EXPECT_EQ(ValueOf("BlockFineX", {0, 0}), 0);
  EXPECT_EQ(ValueOf("BlockFineY", {1, 2}), (138 + 2) * 16);

  // Distance: the larger of the fine differences.
  Place(kOther, {43, 40});
  // Five units past the cell edge: 693 - 640 = 53. A distance taken from whole cells would give
  // 48.
  SetActorField(kOther, GS::kActorFineX, 43 * 16 + 5);
  EXPECT_EQ(ValueOf("ActorDistance", {kSelf, kOther}), 53);
  EXPECT_EQ(ValueOf("ActorDistance", {kOther, kOther}), 0);

  // Turning toward another character sets the direction and the sprite's facing.
  Op("ActorFace", {kSelf, kOther});
  EXPECT_EQ(W(GS::kActorDirection), 4);
  EXPECT_EQ(W(GS::kActorPattern) & 3, 2);
  Place(kOther, {40, 30});
  Op("ObjectFace", {kOther});
  EXPECT_EQ(W(GS::kActorDirection), 2);
  EXPECT_EQ(W(GS::kActorPattern) & 3, 1) << "the walk cycle in place shows the new facing";
}

TEST_F(ScriptActorsTest, OnScreenEdges) {
  CurrentState.SetI32(GS::kCameraX, 10);
  CurrentState.SetI32(GS::kCameraY, 20);
  struct Case {
    int x, y, on;
  };
  // With the camera at cell (10, 20), columns 11 to 45 and rows 21 to 41 count as on screen. Each
  // edge is tried on both sides: the camera's own column and row are already out, as are column 46
  // and row 42.
  const Case cases[] = {{11, 21, 1}, {45, 41, 1}, {10, 30, 0}, {46, 30, 0},
                        {20, 20, 0}, {20, 42, 0}, {45, 21, 1}};
  for (const Case& c : cases) {
    Place(kOther, {c.x, c.y});
    EXPECT_EQ(ValueOf("ActorOnScreen", {kOther}), c.on) << c.x << ", " << c.y;
  }
}

TEST_F(ScriptActorsTest, WalksCountOneArrivalAndPutTheSpeedBack) {
  // Speed index 2 moves 4 fine units a frame: two cells take 8 frames.
  EXPECT_EQ(FramesToArrive("WalkTo", {2, 255, 255, 42, 40}), 8);
  EXPECT_EQ(FineOf(kWalker), (GridCell{42 * 16, 40 * 16}));
  EXPECT_EQ(W(GS::kActorSpeed), 2);
  EXPECT_EQ(W(GS::kActorAnimPeriod), 4);

  // The arrival count must be cleared before each walk, as FramesToArrive stops at any count above
  // 0. Speed 0 differs from the opcode's own 4, so finding 0 afterwards shows that the walk only
  // borrowed the speed.
  SetW(GS::kActorArrivals, 0);
  SetW(GS::kActorSpeed, 0);
  EXPECT_EQ(FramesToArrive("WalkToX", {4, 0, 41}), 1) << "speed 4: a cell a frame";
  EXPECT_EQ(W(GS::kActorSpeed), 0);
  EXPECT_EQ(W(GS::kActorAnimPeriod), 4);
  SetW(GS::kActorArrivals, 0);
  // Speed index 3 moves 8 fine units a frame, so two rows take 32 / 8 = 4 frames. The walk starts
  // from column 41, where the previous one ended.
  EXPECT_EQ(FramesToArrive("WalkToY", {3, 0, 42}), 4);
  EXPECT_EQ(FineOf(kWalker), (GridCell{41 * 16, 42 * 16}));

  SetW(GS::kActorArrivals, 0);
  SetW(GS::kActorDirection, 6);
  EXPECT_EQ(FramesToArrive("WalkToKeepFacing", {4, 255, 255, 43, 42}), 2);
  EXPECT_EQ(W(GS::kActorDirection), 6) << "walked sideways, facing down";

  // Each of these walks follows one axis only: first x from 43 to 45, then, with the other actor
  // moved up, y from 42 to 40. The walker ends on the other actor's own cell.
  Place(kOther, {45, 42}, ActorFlag::kGhost);
  SetW(GS::kActorArrivals, 0);
  EXPECT_EQ(FramesToArrive("WalkToActorX", {kOther, 4}), 2);
  Place(kOther, {45, 40}, ActorFlag::kGhost);
  SetW(GS::kActorArrivals, 0);
  EXPECT_EQ(FramesToArrive("WalkToActorY", {kOther, 4}), 2);
  EXPECT_EQ(FineOf(kWalker), (GridCell{45 * 16, 40 * 16}));
}

TEST_F(ScriptActorsTest, AWalkThatNeverLandsEndsAtTheFrameCap) {
  Place(kOther, {50, 40});
  SetActorField(kOther, GS::kActorFineX, 50 * 16 + 5);  // speed 2 steps pass it
  // The goal is 805 - 640 = 165 fine units away, not a multiple of the step of 4, so the position
  // can't equal it. The loop stops one frame short of the cap to show that nothing is counted
  // early; the next frame ends the walk as an arrival.
  for (uint32_t frame = 1; frame < kWalkFrameCap; ++frame) Op("WalkToActorX", {kOther, 2});
  EXPECT_EQ(W(GS::kActorArrivals), 0);
  Op("WalkToActorX", {kOther, 2});
  EXPECT_EQ(W(GS::kActorArrivals), 1);
}

TEST_F(ScriptActorsTest, StepsInADirectionAndTowardAnother) {
  // The operands are speed, then direction: 8 units to the right is half a cell. This opcode
  // leaves the arrival count alone and puts the walker's speed back to 2.
  Op("StepDirection", {3, 4});
  EXPECT_EQ(FineOf(kWalker), (GridCell{40 * 16 + 8, 40 * 16}));
  EXPECT_EQ(W(GS::kActorArrivals), 0);
  EXPECT_EQ(W(GS::kActorSpeed), 2);
  // The second half step brings the walker to 656, a cell edge, so the counting variant adds one.
  // The 4 units down that follow end between cells and add nothing.
  Op("StepDirectionCount", {3, 4});
  EXPECT_EQ(FineOf(kWalker), (GridCell{41 * 16, 40 * 16}));
  EXPECT_EQ(W(GS::kActorArrivals), 1) << "on a cell";
  Op("StepDirectionCount", {2, 6});
  EXPECT_EQ(W(GS::kActorArrivals), 1) << "between cells";

  // The last step left the walker off the grid, so it is put back on a cell before the next opcode
  // is tried.
  Place(kWalker, {40, 40}, 0, 0, 2);
  SetW(GS::kActorArrivals, 0);
  Place(kOther, {40, 44});
  Op("StepToward", {kOther, 4});
  EXPECT_EQ(FineOf(kWalker), (GridCell{40 * 16, 41 * 16}));
  EXPECT_EQ(W(GS::kActorArrivals), 0);
}

TEST_F(ScriptActorsTest, CurveAndMoveCommands) {
  // Starts the spline slots afresh, so that slot 0 can be expected below. CurvePath stores the
  // slot number in the actor's counter field.
  ResetSplineWorks();
  SetW(GS::kActorArc, 55);
  Op("CurvePath", {10, 0, 20, 10});
  EXPECT_EQ(W(GS::kActorCounter), 0) << "the first slot";
  EXPECT_EQ(W(GS::kActorArc), 0);
  double x = -1;
  double y = -1;
  // The curve runs from the walker's own fine position, (640, 640), at parameter 0 to the cell in
  // the last two operands, (20, 10), at parameter 1: 20 * 16 = 320 and 10 * 16 = 160.
  EvalSpline(0, 0, &x, &y);
  EXPECT_DOUBLE_EQ(x, 640);
  EXPECT_DOUBLE_EQ(y, 640);
  EvalSpline(0, 1, &x, &y);
  EXPECT_DOUBLE_EQ(x, 320);
  EXPECT_DOUBLE_EQ(y, 160);
  // The speed field holds the frames of the move, the arc field the frames gone (which the
  // script advances): at the last frame, the end point.
  SetW(GS::kActorArc, 2);
  Op("MoveCommand", {3});
  EXPECT_EQ(FineOf(kWalker), (GridCell{320, 160}));
  EXPECT_EQ(W(GS::kActorArrivals), 1);
}

// The wander opcode's value is whether the step left the walker on a cell: a walk of a quarter
// cell (speed 2) does not, a walk of a whole cell (speed 4) and a pause do, and a running
// counter gives 0. The walker's animation period comes back each time.
TEST_F(ScriptActorsTest, TheWanderValueSaysWhetherTheWalkerStandsOnACell) {
  struct Case {
    int32_t countdown, counter;
    uint8_t speed;
    int32_t value;
    GridCell fine;
  };
  const Case cases[] = {
      {2, 0, 2, 0, {40 * 16 + 4, 40 * 16}},
      {2, 0, 4, 1, {41 * 16, 40 * 16}},
      {1, 0, 2, 1, {40 * 16, 40 * 16}},  // a new pause
      {2, 3, 4, 0, {40 * 16, 40 * 16}},  // the counter counts down first
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "countdown " << c.countdown << ", counter " << c.counter
                                    << ", speed " << int{c.speed});
    Place(kWalker, {40, 40}, 0, 0, 2);
    // Direction 4 makes any step go right, so the distance walked shows up in x alone.
    SetW(GS::kActorDirection, 4);
    SetW(GS::kActorWander, c.countdown);
    SetW(GS::kActorCounter, c.counter);
    // A period that SetUp does not use, so finding 9 again shows this frame's own value was kept.
    SetW(GS::kActorAnimPeriod, 9);
    EXPECT_EQ(ValueOf("Wander", {0, 0, 100, 100, 0, c.speed}), c.value);
    EXPECT_EQ(FineOf(kWalker), c.fine);
    EXPECT_EQ(W(GS::kActorAnimPeriod), 9);
  }
}

TEST_F(ScriptActorsTest, RouteTestsNearFarAndWalledOff) {
  // The room covers columns 36 to 45 and rows 36 to 40. The pocket at columns 43 and 44 of row 39
  // is wide enough for a two-cell footprint but has no opening, so only the walls around it rule
  // it out.
  DrawField(36, 36, {"##########", "#........#", "#.....####", "#.....#..#", "##########"});
  Place(kWalker, {38, 38});
  EXPECT_EQ(ValueOf("RouteTest", {kSelf, 0, 0, 38, 38}), 1) << "its own cell";
  EXPECT_EQ(ValueOf("RouteTest", {kSelf, 0, 0, 40, 37}), 1);
  EXPECT_EQ(ValueOf("RouteTest", {kSelf, 0, 0, 43, 39}), 0) << "walled off";
  EXPECT_EQ(ValueOf("RouteTest", {kSelf, 0, 0, 38 + 36, 38}), 0) << "36 cells away";
  EXPECT_EQ(ValueOf("RouteTest", {kSelf, 0, 0, 38, 38 + 22}), 0) << "22 rows away";
  // With open ground everywhere, distance is the one limit left: 35 columns and 21 rows are still
  // tried, while 36 or 22 are refused.
  FillField(kGround);
  EXPECT_EQ(ValueOf("RouteTest", {kSelf, 0, 0, 38 + 35, 38 + 21}), 1) << "the farthest tried";
  EXPECT_EQ(ValueOf("RouteTestAt", {kSelf, Expr().Imm(60).End(), Expr().Imm(50).End()}), 1);

  // A character placed in the field map's right-hand block finds its way too.
  SetActorField(kOther, GS::kActorBlockX, 1);
  Place(kOther, {170, 40});
  // Cell (15, 44) of block 1 is cell (175, 44), five columns and four rows from the actor at (170,
  // 40).
  EXPECT_EQ(ValueOf("RouteTest", {kOther, 1, 0, 15, 44}), 1);
}

// Block bytes 255 name the field map's block, here (1, 1), whose cells start at (160, 138); not
// the walker's own, which here is the block to its right.
TEST_F(ScriptActorsTest, RouteBlockBytes255NameTheFieldMapsBlock) {
  FillField(kGround);
  CurrentState.SetI32(GS::kBlockX, 1);
  CurrentState.SetI32(GS::kBlockY, 1);
  CurrentState.SetI32(GS::kOriginX, 160);
  CurrentState.SetI32(GS::kOriginY, 138);
  Place(kWalker, {2 * 160 + 5, 138 + 38});
  SetW(GS::kActorBlockX, 2);
  SetW(GS::kActorBlockY, 1);
  // The goal is cell (160 + 150, 138 + 45) = (310, 183), and the walker stands at (325, 176). Were
  // 255 read as the walker's block 2, the goal would be column 470, 145 columns away and far past
  // the search range.
  EXPECT_EQ(ValueOf("RouteTest", {kSelf, 255, 255, 150, 45}), 1) << "15 cells to its left";
  EXPECT_EQ(ValueOf("RouteTest", {kSelf, 1, 255, 150, 45}), 1);
  SetW(GS::kActorArrivals, 0);
  // A cell operand may run past the block's 160 columns: 160 + 165 = 325 is the walker's own
  // column. Standing on the goal already, it gets its arrival at once.
  Op("RouteStep", {kSelf, 255, 255, 160 + 5, 38});  // cell 165 of block 1: its own cell
  EXPECT_EQ(W(GS::kActorArrivals), 1);
}

TEST_F(ScriptActorsTest, RouteStepsWalkAroundAWallAndCountTheArrival) {
  // Columns 39 and 40 are walled in rows 38 and 39, and row 40 is solid, so the only way from (37,
  // 39) to (41, 39) leads through row 37.
  DrawField(36, 36, {"##########", "#........#", "#..##....#", "#..##....#", "##########"});
  Place(kWalker, {37, 39}, 0, 0, 4);
  int on_goal = -1;
  int frames = 0;
  // The bound on frames turns a route that does not finish into a failed check instead of an
  // endless loop.
  while (W(GS::kActorArrivals) == 0 && frames < 50) {
    Op("RouteStep", {kSelf, 0, 0, 41, 39});
    ++frames;
    const GridCell at = CellOf(kWalker);
    // The walker covers its own column and the next, so it would overlap the wall whenever its
    // right cell reaches column 39 while its left one is not yet past 40, in either wall row.
    EXPECT_FALSE(at.x + 1 >= 39 && at.x <= 40 && at.y >= 38 && at.y <= 39) << at;
    // Keeps only the first frame that lands on the goal. RouteStep counts an arrival when it
    // starts a frame on the goal, so the loop runs one frame longer.
    if (on_goal < 0 && FineOf(kWalker) == (GridCell{41 * 16, 39 * 16})) on_goal = frames;
  }
  EXPECT_EQ(CellOf(kWalker), (GridCell{41, 39}));
  EXPECT_EQ(W(GS::kActorArrivals), 1);
  EXPECT_EQ(frames, on_goal + 1) << "the frame after it stands on the goal counts it";
  EXPECT_EQ(W(GS::kActorAnimPeriod), 14);

  // No route: the character stays.
  Place(kWalker, {37, 38}, 0, 0, 4);
  Op("RouteStepAt", {kSelf, Expr().Imm(60).End(), Expr().Imm(60).End()});
  EXPECT_EQ(FineOf(kWalker), (GridCell{37 * 16, 38 * 16}));
  // Without a footprint the route goes through walls.
  Place(kWalker, {37, 38}, ActorFlag::kNoFootprint, 0, 4);
  // The goal lies beyond the solid row 40. The cell stepped onto is open, so what this shows is
  // that a route through the wall was found; with a footprint there would be none and no step.
  Op("RouteStep", {kSelf, 0, 0, 37, 44});
  EXPECT_EQ(FineOf(kWalker), (GridCell{37 * 16, 39 * 16}));
}

TEST_F(ScriptActorsTest, CameraStepsByTheirSpeedAndReportArrival) {
  // Camera goals are cells relative to the origin, so cell (2, 2) is fine (162 * 16, 32). The
  // speed here is plain fine units per step, unlike the walk opcodes' speed index.
  CurrentState.SetI32(GS::kOriginX, 160);
  CurrentState.SetI32(GS::kOriginY, 0);
  CurrentState.SetI32(GS::kCameraFineX, 160 * 16);
  CurrentState.SetI32(GS::kCameraFineY, 40);
  // Toward cell (2, 2): x 32 fine units away, y 8 back.
  EXPECT_EQ(ValueOf("CameraStep", {2, 2, 8}), 0);
  EXPECT_EQ(CurrentState.I32(GS::kCameraFineX), 160 * 16 + 8);
  EXPECT_EQ(CurrentState.I32(GS::kCameraFineY), 32);
  EXPECT_EQ(CurrentState.I32(GS::kCameraX), 160);
  EXPECT_EQ(CurrentState.I32(GS::kCameraY), 2);
  // x needs 32 / 8 = 4 steps. y reached its goal in the first and must hold there; arrival is
  // reported only when both axes match.
  EXPECT_EQ(ValueOf("CameraStep", {2, 2, 8}), 0);
  EXPECT_EQ(ValueOf("CameraStep", {2, 2, 8}), 0);
  EXPECT_EQ(ValueOf("CameraStep", {2, 2, 8}), 1);
  EXPECT_EQ(CurrentState.I32(GS::kCameraX), 162);

  // Speed 3 from 0 toward 32 passes 30 and 33 and does not arrive, until the frame cap.
  CurrentState.SetI32(GS::kOriginX, 0);
  CurrentState.SetI32(GS::kCameraFineX, 0);
  CurrentState.SetI32(GS::kCameraFineY, 32);
  for (int i = 0; i < 10; ++i) ValueOf("CameraStep", {2, 2, 3});
  EXPECT_EQ(CurrentState.I32(GS::kCameraFineX), 30);
  EXPECT_EQ(ValueOf("CameraStep", {2, 2, 3}), 0);
  EXPECT_EQ(CurrentState.I32(GS::kCameraFineX), 33);
  // Eleven calls have been made toward this goal, so the loop covers calls 12 up to one below the
  // cap. The count must have started again after the earlier arrival, or the cap would come four
  // calls sooner. The capped call puts the camera on the goal itself.
  for (uint32_t i = 12; i < kWalkFrameCap; ++i) EXPECT_EQ(ValueOf("CameraStep", {2, 2, 3}), 0);
  EXPECT_EQ(ValueOf("CameraStep", {2, 2, 3}), 1);
  EXPECT_EQ(CurrentState.I32(GS::kCameraFineX), 32);

  // Cells follow the fine position on their own opcode.
  CurrentState.SetI32(GS::kCameraFineX, 100);
  CurrentState.SetI32(GS::kCameraFineY, 47);
  // Division by 16 rounds down: 100 gives cell 6 and 47 gives cell 2.
  Op("CameraSnap", {});
  EXPECT_EQ(CurrentState.I32(GS::kCameraX), 6);
  EXPECT_EQ(CurrentState.I32(GS::kCameraY), 2);
}

TEST_F(ScriptActorsTest, CameraToLeaderStaysInsideTheScrollLimits) {
  SetLimits(2, 100, 3, 90);
  Place(0, {40, 40});
  // The view's goal is the leader's fine position minus (272, 176). Starting one step of 16 off,
  // to the left in x and below in y, one call has to correct both directions and report arrival.
  CurrentState.SetI32(GS::kCameraFineX, 640 - 272 - 16);
  CurrentState.SetI32(GS::kCameraFineY, 640 - 176 + 16);
  EXPECT_EQ(ValueOf("CameraToLeader", {16}), 1);
  EXPECT_EQ(CurrentState.I32(GS::kCameraFineX), 640 - 272);
  EXPECT_EQ(CurrentState.I32(GS::kCameraFineY), 640 - 176);

  Place(0, {3, 4});  // the view would start left of and above the limits
  // 48 - 272 and 64 - 176 are both negative, so the goal becomes the lower limits, cells 2 and 3,
  // or fine 32 and 48. The camera again starts one step away.
  CurrentState.SetI32(GS::kCameraFineX, 32 + 16);
  CurrentState.SetI32(GS::kCameraFineY, 48 + 16);
  EXPECT_EQ(ValueOf("CameraToLeader", {16}), 1);
  EXPECT_EQ(CurrentState.I32(GS::kCameraFineX), 32);
  EXPECT_EQ(CurrentState.I32(GS::kCameraFineY), 48);
}

TEST_F(ScriptActorsTest, CellAttributeUnderTheActor) {
  // The field map starts at block 1, so world column 160 is column 0 of the plane and the actor's
  // position must be shifted by the origin before the lookup.
  CurrentState.SetI32(GS::kOriginX, 160);
  CurrentState.SetI32(GS::kBlockX, 1);
  SetMapCell(0, 158, 5, tools::Cell(1, 2));
  SetMapCell(0, 159, 5, tools::Cell(1, 5));
  SetMapCell(0, 0, 136, tools::Cell(1, 4));
  struct Case {
    int block_x, x, y, attribute;
  };
  // Attributes of the two cells are combined with OR: 2 | 5 = 7. Any place that can't be looked up
  // gives 1; column 159 holds a 5, so its 1 does not come from the map. Row 137, the last of the
  // block, counts as outside too.
  const Case cases[] = {
      {1, 160 + 158, 5, 2 | 5},  // the cell and the one to its right
      {1, 160 + 159, 5, 1},      // column 159 is outside
      {1, 160, 136, 4},         {1, 160, 137, 1},
      {1, 159, 5, 1},           {0, 160 + 158, 5, 1},  // its block is not in the field map
      {3, 160 + 158, 5, 1},
  };
  for (const Case& c : cases) {
    Place(kOther, {c.x, c.y});
    SetActorField(kOther, GS::kActorBlockX, c.block_x);
    EXPECT_EQ(ValueOf("CellAttribute", {kOther}), c.attribute) << c.x << ", " << c.y;
  }
}

// The six cells a door writes at (c, r).
struct DoorCells {
  uint16_t low[2], middle[2], top[2];
};
DoorCells ReadDoor(int c, int r) {
  return {{MapCell(0, c, r), MapCell(0, c + 1, r)},
          {MapCell(0, c, r - 1), MapCell(0, c + 1, r - 1)},
          {MapCell(0, c, r - 2), MapCell(0, c + 1, r - 2)}};
}

TEST_F(ScriptActorsTest, DoorsOfEachKind) {
  struct Case {
    uint8_t kind;
    uint16_t base, flag;
  };
  // Each kind has a base tile whose six successors run from the top row down: base and base + 1 on
  // top, then + 2 and + 3, then + 4 and + 5 at the bottom. The flag is the attribute nibble of the
  // bottom row only. Kind 4 has base 0 and no flag.
  const Case cases[] = {
      {0, 3008, 0}, {1, 3014, 0x1000}, {2, 3024, 0}, {3, 3030, 0x1000}, {4, 0, 0}};
  CurrentState.SetI32(GS::kBlockX, 2);
  CurrentState.SetI32(GS::kBlockY, 3);
  CurrentState.SetI32(GS::kOriginX, 320);
  CurrentState.SetI32(GS::kOriginY, 3 * 138);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << int{c.kind});
    // Attribute 3 shows what the door keeps: the four upper cells change tile but still carry
    // 0x3000, while the bottom two take the door's own flag.
    FillField(tools::Cell(7, 3));  // attribute 3 everywhere
    // Block x 3 is the right-hand one of a field map starting at block 2, so column 10 becomes 160
    // + 10 = 170. Block y 255 takes the map's own row, leaving row 20.
    Op("Door", {3, 255, 10, 20, c.kind});
    const DoorCells d = ReadDoor(170, 20);
    EXPECT_EQ(d.low[0], (c.base + 4) | c.flag);
    EXPECT_EQ(d.low[1], (c.base + 5) | c.flag);
    EXPECT_EQ(d.middle[0], (c.base + 2) | 0x3000);
    EXPECT_EQ(d.middle[1], (c.base + 3) | 0x3000);
    EXPECT_EQ(d.top[0], c.base | 0x3000);
    EXPECT_EQ(d.top[1], (c.base + 1) | 0x3000);
    EXPECT_EQ(MapCell(4, 170, 20), c.flag >> 12) << "the attribute plane was rebuilt";
    EXPECT_EQ(MapCell(0, 172, 20), tools::Cell(7, 3));
    EXPECT_EQ(MapCell(0, 170, 21), tools::Cell(7, 3));
  }
}

TEST_F(ScriptActorsTest, DoorsOutsideTheFieldMapOrAtItsEdges) {
  FillField(kGround);
  ScriptAssembler as;
  as.Op("Door", {5, 0, 10, 20, 0});  // block x 5 is not in the field map
  as.Op("Expr", {Expr().Ref32(kOut).Imm(7).Op(ExprOp::Set)});
  as.End();
  Run(as);
  EXPECT_EQ(CurrentState.I32(kOut), 7) << "all five operand bytes were passed over";
  EXPECT_EQ(MapCell(0, 10, 20), kGround);
  EXPECT_EQ(MapCell(0, 11, 20), kGround);

  // Right column and top rows past the plane: only the cells inside are written.
  Op("Door", {1, 0, 159, 1, 0});
  EXPECT_EQ(MapCell(0, 319, 1), 3012);
  EXPECT_EQ(MapCell(0, 319, 0), 3010);
  EXPECT_EQ(MapCell(0, 0, 2), kGround) << "no wrap into the next row";
  EXPECT_EQ(MapCell(0, 0, 1), kGround);
  EXPECT_EQ(MapCell(0, 0, 0), kGround);
  // The bottom edge: 138 + 137 = 275 is the last row, where the bottom left tile is 3024 + 4. Two
  // rows up, the top right one is 3024 + 1.
  Op("Door", {0, 1, 10, 137, 2});
  EXPECT_EQ(MapCell(0, 10, 275), 3028);
  EXPECT_EQ(MapCell(0, 11, 273), 3025);
}

TEST_F(ScriptActorsTest, TilePatchesFromPlaneOne) {
  FillField(kGround);
  for (int y = 0; y < kFieldMapHeight; ++y) {
    for (int x = 0; x < kFieldMapWidth; ++x) {
      // Each source cell encodes its own position, row modulo 8 in bits 8 to 10 and column modulo
      // 256 below, so a copied cell tells where it came from. The 0x1000 gives attribute 1.
      SetMapCell(1, x, y, static_cast<uint16_t>(0x1000 | ((y % 8) << 8) | (x % 256)));
    }
  }
  CurrentState.SetI32(GS::kBlockX, 4);
  CurrentState.SetI32(GS::kBlockY, 4);
  // Operands are the source cell, size, target block, target cell and a final switch. Block 5 is
  // the right half of a map starting at block 4, so source (2, 3) lands at (170, 20) and (3, 4) at
  // (171, 21).
  Op("TilePatch", {2, 3, 2, 2, 5, 4, 10, 20, 0});
  EXPECT_EQ(MapCell(0, 170, 20), 0x1000 | (3 << 8) | 2);
  EXPECT_EQ(MapCell(0, 171, 21), 0x1000 | (4 << 8) | 3);
  EXPECT_EQ(MapCell(0, 172, 20), kGround);
  EXPECT_EQ(MapCell(0, 170, 22), kGround);
  EXPECT_EQ(MapCell(4, 171, 21), 1) << "the attribute plane was rebuilt";

  // A final operand of 1 copies the tiles but leaves the attribute plane as it was.
  Op("TilePatch", {0, 0, 1, 1, 4, 5, 0, 0, 1});
  EXPECT_EQ(MapCell(0, 0, 138), 0x1000);
  EXPECT_EQ(MapCell(4, 0, 138), 0) << "kept";

  // Blocks outside the field map change nothing.
  Op("TilePatch", {0, 0, 4, 4, 3, 4, 0, 0, 0});
  Op("TilePatch", {0, 0, 4, 4, 6, 4, 0, 0, 0});
  EXPECT_EQ(MapCell(0, 0, 0), kGround);

  // Patches past the plane's right and lower edges, and sources past plane 1's, are clipped.
  Op("TilePatch", {0, 0, 255, 255, 5, 5, 158, 136, 0});
  EXPECT_EQ(MapCell(0, 318, 274), 0x1000);
  EXPECT_EQ(MapCell(0, 319, 275), 0x1000 | (1 << 8) | 1);
  EXPECT_EQ(MapCell(0, 0, 275), kGround) << "no wrap into the next row";
  // Here the source runs out first: columns 255 to 319 are 65 cells and rows 250 to 275 are 26.
  // The last one written is (64, 25), from source (319, 275), where 275 % 8 = 3 and 319 % 256 =
  // 63.
  Op("TilePatch", {255, 250, 255, 255, 4, 4, 0, 0, 0});
  EXPECT_EQ(MapCell(0, 64, 25), 0x1000 | ((275 % 8) << 8) | 63) << "the last source cell";
  EXPECT_EQ(MapCell(0, 65, 0), kGround);
  EXPECT_EQ(MapCell(0, 0, 26), kGround);
}

TEST_F(ScriptActorsTest, LoadMapBlockRefusesQuadrantsPastTheLast) {
  FillField(kGround);
  ScriptAssembler as;
  as.Op("LoadMapBlock", {0xFFFF, 12});
  as.Op("LoadMapBlock", {0xFFFF, 255});
  as.Op("LoadMapBlock", {0xFFFF, 3});  // the empty block clears quadrant 3
  as.End();
  Run(as);
  EXPECT_EQ(MapCell(0, 0, 0), kGround);
  // Quadrant 3 is the lower right one and begins at (160, 138). Cell (159, 137), diagonally next
  // to it, must stay untouched.
  EXPECT_EQ(MapCell(0, 160, 138), 0);
  EXPECT_EQ(MapCell(0, 159, 137), kGround);
}

// The battle's camera scroll runs one drawn frame per step.
class ScrollCameraTest : public ::testing::Test {
  // Saved when the fixture is built and restored when it is destroyed, that is before SetUp and
  // after TearDown, so neither of them affects later tests.
  SavedEngineGlobals saved_engine_;
  SavedGlobal<GameState> saved_state_{CurrentState};

 protected:
  // Backend, work areas and drawing are brought up in this order and released in reverse. The
  // fresh GameState comes last, so the setup steps leave nothing in it.
  void SetUp() override {
    ASSERT_TRUE(StartHeadless());
    ASSERT_TRUE(AllocWorkAreas());
    ASSERT_TRUE(InitDraw());
    CurrentState = GameState();
  }
  void TearDown() override {
    ReleaseDraw();
    FreeWorkAreas();
    platform::StopBackend();
  }
  static uint32_t Frames() { return CurrentState.U32(GS::kFrameCount); }
};

TEST_F(ScrollCameraTest, StepsUntilTheGoalAndLandsAStepThatWouldPassIt) {
  CurrentState.SetI32(GS::kCameraFineX, 0);
  CurrentState.SetI32(GS::kCameraFineY, 32);
  uint32_t before = Frames();
  // x has 32 units to go and y 16, at 4 a step: the longer axis decides, giving 8 frames, and y
  // waits at its goal after 4.
  ScrollCameraTo(2, 1, 4);
  EXPECT_EQ(Frames() - before, 8u);
  EXPECT_EQ(CurrentState.I32(GS::kCameraFineX), 32);
  EXPECT_EQ(CurrentState.I32(GS::kCameraFineY), 16);
  EXPECT_EQ(CurrentState.I32(GS::kCameraX), 2);
  EXPECT_EQ(CurrentState.I32(GS::kCameraY), 1);

  before = Frames();
  ScrollCameraTo(0, 1, 3);  // 32 back in steps of 3: ten steps, then the last lands
  EXPECT_EQ(Frames() - before, 11u);
  EXPECT_EQ(CurrentState.I32(GS::kCameraFineX), 0);

  before = Frames();
  // A goal equal to the current position must return before drawing even one frame.
  ScrollCameraTo(0, 1, 5);
  EXPECT_EQ(Frames() - before, 0u) << "already there";
}

}  // namespace
}  // namespace zr3
