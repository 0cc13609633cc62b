/*
 * Pins down how field characters are tested against the map and each other, moved, slid along
 * walls, dropped, animated and counted. Many tests set up records in CurrentState, some on a drawn
 * grid, make a call and read the fields back. Movement has layers: SetActorDirection stores a
 * direction and returns its vector, TryMoveActor accepts or refuses the step, and
 * TryMoveActorSliding looks for a way round after a refusal. Positions exist twice, as cells and
 * as fine units, sixteen to a cell. Cases in a loop share the same records, so each has to reset
 * what the one before left behind.
 */
#include "field/actors/actors.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/camera.h"
#include "engine/input.h"
#include "engine/ui/debug_mess.h"
#include "state/game_state.h"
#include "tests/support/field_actors.h"

namespace zr3 {
namespace {

using GS = GameState;

constexpr uint32_t kMover = 0;
constexpr uint32_t kOther = 1;

GridCell Offset(GridCell c, int dx, int dy) {
  return {c.x + dx, c.y + dy};
}

// Directions run clockwise from 0, left, with the diagonals on odd numbers; 8 stands for none and
// has a zero vector. There are only four facings, and a diagonal takes its vertical part: up-left
// and up-right both give facing 1.
TEST(ActorTables, DirectionsFacingsSpeedsAndFootprints) {
  const DirVector vectors[] = {{-1, 0}, {-1, -1}, {0, -1}, {1, -1},
                               {1, 0},  {1, 1},   {0, 1},  {-1, 1}};
  const uint32_t facings[] = {0, 1, 1, 1, 2, 3, 3, 3};
  for (uint32_t d = 0; d < 8; ++d) {
    EXPECT_EQ(GetDirVector(d), vectors[d]) << d;
    EXPECT_EQ(FacingOfDirection(d), facings[d]) << d;
  }
  EXPECT_EQ(GetDirVector(8), DirVector{});
  const uint16_t masks[] = {4, 1, 8, 2};
  for (uint32_t f = 0; f < 4; ++f) EXPECT_EQ(FacingToDirMask(f), masks[f]);
  const int32_t periods[] = {14, 8, 4, 4, 4};
  const int32_t steps[] = {1, 2, 4, 8, 16};
  for (uint32_t s = 0; s < 5; ++s) {
    EXPECT_EQ(AnimPeriodBySpeed(s), periods[s]);
    EXPECT_EQ(SpeedStep(s), steps[s]);
  }
}

// Input bits 1 up, 2 down, 4 left, 8 right; opposite keys cancel each other.
TEST(ActorTables, TheDirectionOfEachSetOfInputBits) {
  // Indexed by the input bits. Bits 7 are up, down and left: the vertical pair cancels and 0,
  // left, remains. The sets 3, 12 and 15 cancel completely and give 8.
  const uint8_t directions[16] = {8, 2, 6, 8, 0, 1, 7, 0, 4, 3, 5, 4, 8, 2, 6, 8};
  for (uint16_t bits = 0; bits < 16; ++bits) {
    EXPECT_EQ(DirMaskToIndex(bits), directions[bits]) << bits;
  }
  EXPECT_EQ(DirMaskToIndex(0x20 | 9), 3) << "only the direction bits count";
}

TEST_F(ActorsTest, FootprintsBySizeClassAndNoneWithoutOne) {
  // Bit b of a mask covers column x + 4 - b, where x is the character's cell. So 0x18 covers x and
  // x + 1, 0x10 only the first, 0x08 only the second, and 0x7e the six columns from x - 2 to x +
  // 3.
  const uint16_t masks[] = {0x18, 0x18, 0x10, 0x08, 0x38, 0x1c, 0x38, 0x1c, 0x3c, 0x7e};
  for (uint32_t c = 0; c < 10; ++c) {
    Place(kMover, {10, 10}, 0, c | 0x50);  // the high bits are the marker's variant
    EXPECT_EQ(GetActorCollisionMask(kMover), masks[c]) << c;
  }
  Place(kMover, {10, 10}, ActorFlag::kNoFootprint, 9);
  EXPECT_EQ(GetActorCollisionMask(kMover), 0);
  Place(kMover, {10, 10}, 0, 10);
  EXPECT_EQ(GetActorCollisionMask(kMover), 0) << "a size class past the table has no footprint";
}

TEST_F(ActorsTest, SetActorDirectionKeepsThreeBitsAndIndexesPastTheProbeAreIgnored) {
  EXPECT_EQ(SetActorDirection(kMover, 12), (DirVector{1, 0}));
  EXPECT_EQ(ActorField(kMover, GS::kActorDirection), 4);
  // Copied after the direction change, so that only the two writes below are judged. Both must
  // leave the state as it was.
  const GameState before = CurrentState;
  SetActorField(kProbeActorIndex + 1, GS::kActorX, 7);
  SetActorField(kMover, GS::kActorSize, 7);
  EXPECT_TRUE(CurrentState == before);
  EXPECT_EQ(ActorField(kProbeActorIndex + 1, GS::kActorFlags), 0);
}

TEST_F(ActorsTest, SlideBitsFollowTheLastStep) {
  struct Case {
    uint32_t direction;
    uint32_t before;
    uint32_t after;
  };
  // Bits 0x44 remember the last sideways move and 0x11 the last vertical one. Bit d is used when
  // direction d is refused: a step right sets bit 2, so a refused step up then tries right first.
  // A diagonal updates both pairs.
  const Case cases[] = {
      {0, 0xFF, 0xBB},  // left clears up and down
      {4, 0x00, 0x44},  // right sets them
      {2, 0xFF, 0xEE},  // up clears left and right
      {6, 0x00, 0x11},  // down sets them
      {1, 0xFF, 0xAA},  // up-left: left, then up
      {3, 0x00, 0x44},  // up-right: up, then right
      {5, 0x00, 0x55},  // down-right: right, then down
      {7, 0x44, 0x11},  // down-left: down, then left
  };
  for (const Case& c : cases) {
    SetActorField(kMover, GS::kActorSlideBits, c.before);
    UpdateSubCellBits(SetActorDirection(kMover, c.direction), kMover);
    EXPECT_EQ(ActorField(kMover, GS::kActorSlideBits), static_cast<int32_t>(c.after))
        << "direction " << c.direction;
  }
  SetActorField(kMover, GS::kActorSlideBits, 0x0F);
  UpdateSubCellBits({0, 0}, kMover);
  EXPECT_EQ(ActorField(kMover, GS::kActorSlideBits), 0x0F) << "no step, no change";
}

TEST_F(ActorsTest, FootprintsOverlapOnlyOnTheSameRowAndSharedColumns) {
  struct Case {
    int dx;  // mover x - other x
    int dy;
    uint32_t mover_class;
    uint32_t other_class;
    uint32_t other_flags;
    // True when the footprints share no cell. ActorsOverlap returns this very value, so true from
    // it means no contact.
    bool apart;
  };
  // With dx -5 the six-wide mover at 15 covers columns 13 to 18 and the other at 20 covers 18 to
  // 23, so they meet in 18. One cell further left the mover ends at 17 and is clear.
  const Case cases[] = {
      {0, 0, 0, 0, 0, false},
      {1, 0, 0, 0, 0, false},  // columns x + 1 and x meet
      {-1, 0, 0, 0, 0, false},
      {2, 0, 0, 0, 0, true},
      {-2, 0, 0, 0, 0, true},
      {1, 0, 3, 2, 0, true},  // right half only against left half only, side by side
      {-1, 0, 3, 2, 0, false},
      {-5, 0, 9, 9, 0, false},  // six wide: the outer columns meet
      {-6, 0, 9, 9, 0, true},
      {5, 0, 9, 9, 0, false},
      {6, 0, 9, 9, 0, true},
      {8, 0, 9, 9, 0, true},
      {0, 1, 9, 9, 0, true},   // one row below
      {0, -1, 9, 9, 0, true},  // one row above
      {0, 2, 9, 9, 0, true},
      {0, 0, 0, 0, ActorFlag::kNoFootprint, true},
  };
  for (const Case& c : cases) {
    Place(kOther, {20, 20}, c.other_flags, c.other_class);
    Place(kMover, {20 + c.dx, 20 + c.dy}, 0, c.mover_class);
    EXPECT_EQ(ActorsOverlap(kMover, GetActorCollisionMask(kMover), kOther), c.apart)
        << "dx " << c.dx << " dy " << c.dy << " classes " << c.mover_class << "/" << c.other_class;
  }
}

TEST_F(ActorsTest, TheFirstCharacterInTheWayInArrayOrder) {
  Place(kMover, {10, 10});
  EXPECT_EQ(FindCollidingActor(kMover, 0x18), kNoActor) << "never the mover itself";
  Place(2, {11, 10});
  Place(3, {10, 10});
  // Records 2 and 3 both touch the mover, so the lower index wins. The lines below rule them out
  // one at a time, and each expectation depends on the flags left by the lines before it.
  EXPECT_EQ(FindCollidingActor(kMover, 0x18), 2);
  SetActorField(2, GS::kActorFlags, ActorFlag::kGhost);
  EXPECT_EQ(FindCollidingActor(kMover, 0x18), 3);
  SetActorField(3, GS::kActorFlags, ActorFlag::kDisabled);
  EXPECT_EQ(FindCollidingActor(kMover, 0x18), kNoActor);
  SetActorField(3, GS::kActorFlags, 0);
  SetActorField(kMover, GS::kActorFlags, ActorFlag::kGhost);
  EXPECT_EQ(FindCollidingActor(kMover, 0x18), kNoActor) << "a ghost meets nobody";
  SetActorField(kMover, GS::kActorFlags, 0);
  CurrentState.SetU32(GS::kActorCount, 3);
  EXPECT_EQ(FindCollidingActor(kMover, 0x18), kNoActor) << "actor 3 is not in use";
}

TEST_F(ActorsTest, TheActorCountIsClampedToTheRecordArray) {
  // A count beyond the array must not make the search run into the probe actor, which is placed on
  // the mover's own cell to show it. Record 127 is the last one that can be met.
  CurrentState.SetU32(GS::kActorCount, 200);
  Place(kMover, {10, 10});
  Place(kProbeActorIndex, {10, 10});
  EXPECT_EQ(FindCollidingActor(kMover, 0x18), kNoActor) << "the probe actor is no record in use";
  Place(127, {10, 10});
  EXPECT_EQ(FindCollidingActor(kMover, 0x18), 127);
  EXPECT_EQ(ActorsInUse(), 128u);
}

// One step of a two-cell-wide character at speed 4 from a cell. Grids: 'A' the mover's left
// cell, 'B' another character's.
struct MoveCase {
  const char* name;
  std::vector<std::string> grid;
  uint32_t direction;
  MoveResult result;
  int dx;  // the mover's cell afterwards, from A
  int dy;
  uint32_t mover_flags = 0;
  uint32_t other_flags = 0;
};

TEST_F(ActorsTest, OneStepFromACell) {
  // A diagonal also looks at the cells it cuts past. With '#' above the start cell a step up-right
  // is refused although both destination cells are free. A low obstacle, '3', in the same place
  // lets the step through and stops it only in the destination.
  const MoveCase cases[] = {
      {"a free step", {"....", "A...", "...."}, 4, kMoved, 1, 0},
      {"a wall under the right half", {"A.#"}, 4, kBlockedByMap, 0, 0},
      {"a character ahead", {"A.B."}, 4, kBlockedByActor, 0, 0},
      {"a ghost walks through", {"A.B."}, 4, kMoved, 1, 0, ActorFlag::kGhost},
      {"through a ghost", {"A.B."}, 4, kMoved, 1, 0, 0, ActorFlag::kGhost},
      {"through a disabled character", {"A.B."}, 4, kMoved, 1, 0, 0, ActorFlag::kDisabled},
      {"through one without footprint", {"A.B."}, 4, kMoved, 1, 0, 0, ActorFlag::kNoFootprint},
      {"without footprint through walls", {"A.#"}, 4, kMoved, 1, 0, ActorFlag::kNoFootprint},
      {"a character a row below", {"A...", "..B."}, 4, kMoved, 1, 0},
      {"a character a row above", {"..B.", "A..."}, 4, kMoved, 1, 0},
      {"a wall left of the destination row", {"#...", ".A.."}, 2, kMoved, 0, -1},
      {"up into a wall", {".#..", "A..."}, 2, kBlockedByMap, 0, 0},
      {"up into a low obstacle", {".3..", "A..."}, 2, kBlockedByMap, 0, 0},
      {"a diagonal past a low obstacle", {"3...", "A..."}, 3, kMoved, 1, -1},
      {"a diagonal past a wall", {"#...", "A..."}, 3, kBlockedByMap, 0, 0},
      {"a diagonal past a low obstacle beside", {"....", "A.3."}, 3, kMoved, 1, -1},
      {"a diagonal past a wall beside", {"....", "A.#."}, 3, kBlockedByMap, 0, 0},
      {"a diagonal into a low obstacle", {"..3.", "A..."}, 3, kBlockedByMap, 0, 0},
      {"a character at the cut corner", {"B...", ".A.."}, 3, kBlockedByActor, 0, 0},
      {"a character past the destination", {"...B", "A..."}, 3, kMoved, 1, -1},
      {"down-left past a low obstacle", {".A..", "..3."}, 7, kMoved, -1, 1},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.name);
    FillField(kGround);
    const auto at = DrawField(20, 20, c.grid);
    Place(kMover, at.at('A'), c.mover_flags);
    if (at.count('B') != 0) Place(kOther, at.at('B'), c.other_flags);
    EXPECT_EQ(Step(kMover, c.direction), c.result);
    const GridCell end = Offset(at.at('A'), c.dx, c.dy);
    EXPECT_EQ(CellOf(kMover), end);
    // At speed 4 one step is sixteen fine units, a whole cell, so the two positions agree again
    // after a move; a refusal changes neither.
    EXPECT_EQ(FineOf(kMover), (GridCell{end.x * 16, end.y * 16}));
    // A later grid without a 'B' does not place this character again, so it has to be taken out of
    // the way here.
    SetActorField(kOther, GS::kActorFlags, ActorFlag::kDisabled);
  }
}

TEST_F(ActorsTest, StepsBetweenCellsAreNeverTested) {
  DrawField(20, 20, {"A.#"});
  // The cell is already the destination while fine x is still 328, and the wall at 22 lies under
  // the right half. The step goes through all the same, because the map is tested only when a step
  // starts on a cell boundary: 328 + 4 = 332.
  Place(kMover, {21, 20});
  SetActorField(kMover, GS::kActorFineX, 20 * 16 + 8);  // halfway into cell 21
  SetActorField(kMover, GS::kActorSpeed, 2);
  EXPECT_EQ(Step(kMover, 4), kMoved);
  EXPECT_EQ(FineOf(kMover), (GridCell{20 * 16 + 12, 20 * 16}));
  EXPECT_EQ(CellOf(kMover), (GridCell{21, 20}));
}

TEST_F(ActorsTest, ASpeedCrossesACellInSixteenOverItsStepFrames) {
  const int frames[] = {16, 8, 4, 2, 1};
  for (uint32_t speed = 0; speed < 5; ++speed) {
    Place(kMover, {20, 20}, 0, 0, speed);
    int n = 0;
    // A step is 1 << speed units, so speed 1 needs 16 / 2 = 8 frames for a cell. The limit of 20
    // ends the loop should the fine position never reach a boundary.
    do {
      ASSERT_EQ(Step(kMover, 6), kMoved);
      ++n;
      EXPECT_EQ(CellOf(kMover), (GridCell{20, 21})) << "the cell is the destination at once";
    } while (ActorField(kMover, GS::kActorFineY) % 16 != 0 && n < 20);
    EXPECT_EQ(n, frames[speed]) << "speed " << speed;
    EXPECT_EQ(FineOf(kMover), (GridCell{320, 21 * 16}));
  }
}

TEST_F(ActorsTest, TheBlockFieldsFollowACellStep) {
  SetLimits(0, 284, 0, 254);  // a 2 x 2 map
  // A block is 160 by 138 cells. The step down-right leaves the last cell of block (0, 0) for
  // (160, 138), the first cell of block (1, 1), and the step up-left returns.
  Place(kMover, {159, 137});
  ASSERT_EQ(Step(kMover, 5), kMoved);
  EXPECT_EQ(ActorField(kMover, GS::kActorBlockX), 1);
  EXPECT_EQ(ActorField(kMover, GS::kActorBlockY), 1);
  ASSERT_EQ(Step(kMover, 1), kMoved);
  EXPECT_EQ(ActorField(kMover, GS::kActorBlockX), 0);
  EXPECT_EQ(ActorField(kMover, GS::kActorBlockY), 0);
}

// Steps at the edges of the camera's reach, the movement box and the field map.
TEST_F(ActorsTest, EdgesOfTheCameraTheScrollLimitsAndTheFieldMap) {
  struct Case {
    const char* name;
    int32_t limits[4];  // left, right, top, bottom
    // Cell at which the field map begins; the other cells here are absolute. With origin x 160, a
    // step from 160 to 159 leaves the field map and gives its own result instead of kBlockedByMap.
    GridCell origin;
    GridCell start;
    uint32_t direction;
    MoveResult result;
    uint32_t size_class = 0;
  };
  // The box reaches from left to right + 34 and from top + 2 to bottom + 21, so limits 124 and 116
  // allow cells up to 158 and 137. The two camera reach pairs use 300 and 260, which move those
  // edges to 334 and 281, so that the box is not what refuses cells 319 and 276.
  const Case cases[] = {
      {"left limit", {0, 124, 0, 116}, {0, 0}, {0, 10}, 0, kBlockedByMap},
      {"right limit reached", {0, 124, 0, 116}, {0, 0}, {157, 10}, 4, kMoved},
      {"past the right limit", {0, 124, 0, 116}, {0, 0}, {158, 10}, 4, kBlockedByMap},
      {"top limit reached", {0, 124, 0, 116}, {0, 0}, {10, 3}, 2, kMoved},
      {"past the top limit", {0, 124, 0, 116}, {0, 0}, {10, 2}, 2, kBlockedByMap},
      {"bottom limit reached", {0, 124, 0, 116}, {0, 0}, {10, 136}, 6, kMoved},
      {"past the bottom limit", {0, 124, 0, 116}, {0, 0}, {10, 137}, 6, kBlockedByMap},
      {"camera reach in x", {0, 300, 0, 254}, {0, 0}, {317, 10}, 4, kMoved},
      {"past the camera's reach in x", {0, 300, 0, 254}, {0, 0}, {318, 10}, 4, kBlockedByMap},
      {"camera reach in y", {0, 284, 0, 260}, {0, 0}, {10, 274}, 6, kMoved},
      {"past the camera's reach in y", {0, 284, 0, 260}, {0, 0}, {10, 275}, 6, kBlockedByMap},
      {"left of the field map", {0, 284, 0, 116}, {160, 0}, {160, 10}, 0, kOutsideFieldMap},
      {"above the field map", {0, 284, 0, 116}, {0, 138}, {10, 138}, 2, kOutsideFieldMap},
      {"a wide footprint inside the plane", {0, 284, 0, 254}, {0, 0}, {315, 275}, 4, kMoved, 9},
      {"a wide footprint past the plane's last cell",
       {0, 284, 0, 254},
       {0, 0},
       {316, 275},
       4,
       kBlockedByMap,
       9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CurrentState.SetI32(GS::kOriginX, c.origin.x);
    CurrentState.SetI32(GS::kOriginY, c.origin.y);
    SetLimits(c.limits[0], c.limits[1], c.limits[2], c.limits[3]);
    Place(kMover, c.start, 0, c.size_class);
    EXPECT_EQ(Step(kMover, c.direction), c.result);
    if (c.result != kMoved) {
      EXPECT_EQ(CellOf(kMover), c.start);
    }
  }
}

TEST_F(ActorsTest, LinkedCharactersAreCarriedUntestedAndNotOnARefusal) {
  DrawField(20, 20, {"A..#"});
  Place(kMover, {20, 20});
  Place(2, {40, 40});
  Place(3, {50, 50});
  SetActorField(kMover, GS::kActorNextLinked, 2);
  SetActorField(2, GS::kActorNextLinked, 3);
  SetActorField(3, GS::kActorNextLinked, -1);
  SetActorField(3, GS::kActorFineZ, 5);
  // The links run 0, 2, 3, and -1 ends the chain. The mover's own sixteen units are added to the
  // fine x of both followers.
  ASSERT_EQ(Step(kMover, 4), kMoved);
  EXPECT_EQ(FineOf(2), (GridCell{41 * 16, 40 * 16}));
  EXPECT_EQ(FineOf(3), (GridCell{51 * 16, 50 * 16}));
  EXPECT_EQ(CellOf(3), (GridCell{50, 50})) << "only fine positions are carried";
  EXPECT_EQ(ActorField(3, GS::kActorFineZ), 5);
  ASSERT_EQ(Step(kMover, 4), kBlockedByMap);
  EXPECT_EQ(FineOf(2), (GridCell{41 * 16, 40 * 16}));

  SetActorField(kMover, GS::kActorFineZ, 20);
  // The arguments are the mover's earlier position, and the chain is shifted by the present
  // position minus that one. Height 20 - 16 = 4 takes record 3 from 5 to 9.
  MoveActorChain(kMover, 21 * 16, 20 * 16, 16);
  EXPECT_EQ(ActorField(2, GS::kActorFineZ), 4);
  EXPECT_EQ(ActorField(3, GS::kActorFineZ), 9);

  // A chain that loops back ends after one pass over the record array.
  SetActorField(3, GS::kActorNextLinked, 2);
  MoveActorChain(kMover, 21 * 16 - 1, 20 * 16, 20);
  // Records 2 and 3 now form a ring and can be shifted more than once in a call, so only the
  // direction of the change is checked.
  EXPECT_GT(ActorField(2, GS::kActorFineX), 41 * 16);
}

// A refused step of a two-cell-wide character, then the slide. Grids: 'A' the mover's left
// cell, 'a' the same on a drift cell, 'd' a drift cell.
struct SlideCase {
  const char* name;
  std::vector<std::string> grid;
  uint32_t direction;
  uint32_t bits;
  // With strict set, a plain wall ends the attempt unless kAutoSlide is on. Going round a low
  // obstacle and moving off a drift cell are still allowed.
  bool strict;
  bool auto_slide;
  bool moved;
  uint32_t direction_after;
  int dx;
  int dy;
  uint32_t bits_after;
};

TEST_F(ActorsTest, ARefusedStepSlides) {
  const std::vector<std::string> wall_above = {"######", "..A...", "......"};
  // For a refused step up, bit 0x04 chooses the side tried first: right when set, left when clear.
  // If that side is refused too, the bit flips and the other side is tried. So "second side" ends
  // with 0x04, and the shut-in cases end flipped although nothing moved.
  const SlideCase cases[] = {
      {"after moving right, right first", wall_above, 2, 0x04, false, false, true, 4, 1, 0, 0x04},
      {"after moving left, left first", wall_above, 2, 0x00, false, false, true, 0, -1, 0, 0x00},
      {"strict gives up", wall_above, 2, 0x04, true, false, false, 2, 0, 0, 0x04},
      {"strict slides when sliding is on", wall_above, 2, 0x04, true, true, true, 4, 1, 0, 0x04},
      {"round a low obstacle",
       {"......", "..3...", "..A..."},
       2,
       0,
       true,
       false,
       true,
       3,
       1,
       -1,
       0},
      {"shut in", {"######", "#A.#..", "######"}, 2, 0, false, false, false, 2, 0, 0, 0x04},
      {"shut in, other side first",
       {"######", "#A.#..", "######"},
       2,
       0x04,
       false,
       false,
       false,
       2,
       0,
       0,
       0x00},
      {"second side", {"######", ".#A...", "......"}, 2, 0x00, false, false, true, 4, 1, 0, 0x04},
      {"drift under the right half",
       {"######", "..Ad..", "......"},
       2,
       0,
       true,
       false,
       true,
       4,
       1,
       0,
       0},
      {"drift under the left half",
       {"######", "..a...", "......"},
       2,
       0,
       true,
       false,
       true,
       0,
       -1,
       0,
       0},
      {"drift under both halves",
       {"######", "..ad..", "......"},
       2,
       0,
       false,
       false,
       false,
       2,
       0,
       0,
       0},
      {"drift ahead, moving against it",
       {"......", ".#Ad..", "......"},
       0,
       0,
       false,
       false,
       true,
       2,
       0,
       -1,
       0},
      {"a diagonal ignores drift", {"....#.", "..ad.."}, 3, 0, true, false, true, 4, 1, 0, 0},
  };
  // On a refused step up, drift under one half moves the character toward that half, right for
  // 'Ad' and left for 'a' alone, and leaves the slide bits as they were. Drift under both halves
  // holds it in place even without strict.
  const std::map<char, uint16_t> drift = {{'a', 3040}, {'d', 3040}};
  for (const SlideCase& c : cases) {
    SCOPED_TRACE(c.name);
    FillField(kGround);
    const auto at = DrawField(20, 20, c.grid, drift);
    const GridCell start = at.count('A') != 0 ? at.at('A') : at.at('a');
    Place(kMover, start);
    // Writes the whole flag word, so kAutoSlide from an earlier case does not carry over.
    CurrentState.SetU32(GS::kSystemFlags, c.auto_slide ? SystemFlag::kAutoSlide : 0);
    SetActorField(kMover, GS::kActorSlideBits, c.bits);
    // The vector stays that of the refused direction. The slide starts from it and stores the
    // direction it took in the record; if nothing moves, the record ends with the original
    // direction.
    const DirVector v = SetActorDirection(kMover, c.direction);
    ASSERT_NE(TryMoveActor(v, kMover, 0x18), kMoved) << "the first step is refused";
    EXPECT_EQ(TryMoveActorSliding(v, kMover, 0x18, c.strict), c.moved);
    EXPECT_EQ(ActorField(kMover, GS::kActorDirection), static_cast<int32_t>(c.direction_after));
    EXPECT_EQ(CellOf(kMover), Offset(start, c.dx, c.dy));
    EXPECT_EQ(ActorField(kMover, GS::kActorSlideBits), static_cast<int32_t>(c.bits_after));
  }
}

TEST_F(ActorsTest, HoldingUpAgainstAWallSlidesTowardTheLastSideway) {
  DrawField(20, 20, {"######", "......", "......"});
  for (uint32_t side : {4u, 0u}) {
    Place(kMover, {22, 21});
    // A step right goes from 22 to 23 and sets bits 0x44. The step up leaves those bits alone and
    // is refused, and the slide goes on to 24. UpdateSubCellBits has to run before the attempt, or
    // the slide would read an older side.
    for (uint32_t d : {side, 2u}) {
      const DirVector v = SetActorDirection(kMover, d);
      UpdateSubCellBits(v, kMover);
      if (TryMoveActor(v, kMover, 0x18) != kMoved) TryMoveActorSliding(v, kMover, 0x18, false);
    }
    EXPECT_EQ(CellOf(kMover).x, side == 4 ? 24 : 20) << "after a step " << side;
  }
}

TEST_F(ActorsTest, DoorsOpenIntoThreeRowsAndRebuildTheAttributes) {
  struct Case {
    uint16_t left;
    uint16_t right;
    bool opens;
    uint16_t open;
    uint16_t above;
    uint16_t top;
  };
  // Both door pairs change by the same distances: the door row by -6, the row above by -8 and the
  // top row by -10, as in 3018 to 3012, 3010 and 3008. A wrong right half or a swapped pair is
  // refused.
  const Case cases[] = {
      {3018, 3019, true, 3012, 3010, 3008},
      {3034, 3035, true, 3028, 3026, 3024},
      {3018, 3020, false, 0, 0, 0},
      {3019, 3018, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.left);
    const uint16_t row_above = tools::Cell(7, 2);
    DrawField(30, 10, {"........", "........"});
    SetMapCell(0, 30, 10, row_above);
    SetMapCell(0, 31, 10, row_above);
    SetMapCell(0, 30, 11, row_above);
    SetMapCell(0, 31, 11, row_above);
    SetMapCell(0, 30, 12, tools::Cell(c.left, 1));
    SetMapCell(0, 31, 12, tools::Cell(c.right, 1));
    // Puts the closed door's 1 into the attribute plane first; otherwise the 0 expected after
    // opening would not show a rebuild.
    BuildMapAttributes();
    EXPECT_EQ(OpenDoorTiles(12 * 320 + 30), c.opens);
    if (!c.opens) {
      EXPECT_EQ(MapCell(0, 30, 12), tools::Cell(c.left, 1));
      EXPECT_EQ(MapCell(4, 30, 12), 1);
      continue;
    }
    for (int i = 0; i < 2; ++i) {
      // The door row is written without a second value, which brings its attribute to 0, while the
      // two rows above keep their 2.
      EXPECT_EQ(MapCell(0, 30 + i, 12), c.open + i);
      EXPECT_EQ(MapCell(0, 30 + i, 11), tools::Cell(c.above + i, 2));
      EXPECT_EQ(MapCell(0, 30 + i, 10), tools::Cell(c.top + i, 2));
      EXPECT_EQ(MapCell(4, 30 + i, 12), 0) << "the attribute plane was rebuilt";
    }
  }
}

TEST_F(ActorsTest, ADoorNeedsTwoRowsAboveItAndItsPairInsideTheFieldMap) {
  // Indexes count row by row, 320 cells to a row, so the right half of a pair at 639 is the first
  // cell of the next row.
  const auto door_at = [](int64_t index) {
    SetMapCell(0, static_cast<int>(index % 320), static_cast<int>(index / 320), 3018);
    SetMapCell(0, static_cast<int>((index + 1) % 320), static_cast<int>((index + 1) / 320), 3019);
  };
  // Cell 639 is in row 1 and has a single row above it. Cell 640 starts row 2, so rows 1 and 0 can
  // take the upper parts. Cell 88319 is the last of 320 by 276.
  door_at(639);
  EXPECT_FALSE(OpenDoorTiles(639));
  door_at(640);
  EXPECT_TRUE(OpenDoorTiles(640));
  EXPECT_EQ(MapCell(0, 0, 0), 3008);
  SetMapCell(0, 319, 275, 3018);
  EXPECT_FALSE(OpenDoorTiles(88319)) << "the pair's right cell is past the field map";
  EXPECT_FALSE(OpenDoorTiles(-1));
  EXPECT_FALSE(OpenDoorTiles(int64_t{1} << 40));
}

TEST_F(ActorsTest, TheWalkCycle) {
  struct Case {
    uint32_t direction;
    uint32_t word;
    int32_t countdown;
    uint32_t word_after;
    int32_t countdown_after;
  };
  // The low two bits of the word are the facing, the next two the phase and the eight above them
  // the pose. 0x125 is facing 1, phase 1, pose 0x12; turning right and advancing gives facing 2
  // and phase 2, 0x12A. Without a direction the low bits are not cleared first, so 0x005 and phase
  // 2 combine to 0x00D.
  const Case cases[] = {
      {4, 0x125, 3, 0x126, 2},   // facing right, phase and pose kept while counting down
      {4, 0x125, 0, 0x12A, 8},   // the next phase, the countdown reloaded
      {6, 0x10D, 0, 0x103, 8},   // phase 3 wraps to 0
      {0, 0x1234, 1, 0x234, 0},  // bits past the pose are dropped
      {8, 0x005, 0, 0x00D, 8},   // no direction: the new phase joins the old
      {8, 0x005, 2, 0x005, 1},
  };
  for (const Case& c : cases) {
    SetActorField(kMover, GS::kActorPattern, c.word);
    SetActorField(kMover, GS::kActorAnimCountdown, c.countdown);
    // The phase advances on a call that finds the countdown at 0, so with period 8 it changes on
    // every ninth call.
    SetActorField(kMover, GS::kActorAnimPeriod, 8);
    SetActorField(kMover, GS::kActorDirection, c.direction);
    StepActorAnim(kMover);
    EXPECT_EQ(ActorField(kMover, GS::kActorPattern), static_cast<int32_t>(c.word_after))
        << std::hex << c.word << " direction " << c.direction;
    EXPECT_EQ(ActorField(kMover, GS::kActorAnimCountdown), c.countdown_after);
  }
  SetActorField(kMover, GS::kActorDirection, 4);
  StepActorAnimDir(kMover, 2);
  EXPECT_EQ(ActorField(kMover, GS::kActorPattern) & 3, 1) << "the direction given, not its own";

  SetActorField(kMover, GS::kActorPattern, 0x1237);
  // Takes a facing, not a direction. Phase and pose stay, and the bits past the pose are dropped
  // here too.
  SetActorFacing(kMover, 2);
  EXPECT_EQ(ActorField(kMover, GS::kActorPattern), 0x236);

  SetActorField(kMover, GS::kActorAnimCountdown, 10);
  // A countdown above the new period is cut down to it, 10 to 4, so a faster walk shows at once; a
  // smaller one, such as 2, is left to run out.
  SetActorAnimPeriod(kMover, 4);
  EXPECT_EQ(ActorField(kMover, GS::kActorAnimPeriod), 4);
  EXPECT_EQ(ActorField(kMover, GS::kActorAnimCountdown), 4);
  SetActorField(kMover, GS::kActorAnimCountdown, 2);
  SetActorAnimPeriod(kMover, 14);
  EXPECT_EQ(ActorField(kMover, GS::kActorAnimCountdown), 2);
}

TEST_F(ActorsTest, AMemberRecordStepsTheWalkCycleOfItsCharacter) {
  BattleChar member;
  member.SetI32(BattleChar::kActorLink, 5);
  SetActorField(5, GS::kActorDirection, 4);
  StepUnitAnim(member);
  // 0x6 is phase 1 with facing 2, the facing for direction 4. The links 128 and -1 below name no
  // record and must leave the whole state unchanged.
  EXPECT_EQ(ActorField(5, GS::kActorPattern), 0x6);
  const GameState before = CurrentState;
  member.SetI32(BattleChar::kActorLink, 128);
  StepUnitAnim(member);
  member.SetI32(BattleChar::kActorLink, -1);
  StepUnitAnim(member);
  EXPECT_TRUE(CurrentState == before);
}

TEST_F(ActorsTest, TheCounterStopsCountingAtMinus127) {
  // Only the low byte, read as signed, decides whether to count, but the whole value is
  // decremented. 0x100 has low byte 0 and becomes 0xFF; 0x181 has low byte 0x81, which is -127,
  // and stays.
  const int32_t cases[][2] = {{5, 4},       {0, -1},       {-126, -127},   {-127, -127},
                              {-128, -128}, {0x100, 0xFF}, {0x181, 0x181}, {-0x17F, -0x17F}};
  for (const auto& c : cases) {
    SetActorField(kMover, GS::kActorCounter, c[0]);
    CountDownActorTimer(kMover);
    EXPECT_EQ(ActorField(kMover, GS::kActorCounter), c[1]) << c[0];
  }
}

TEST_F(ActorsTest, AFallSpeedsUpUntilTheCharacterLands) {
  SpendDiagnosticBox();
  struct Case {
    int32_t counter;
    int32_t height;
    bool falling;
    int32_t counter_after;
    int32_t height_after;
  };
  // The counter is the speed of the fall and is added to the height: 32 - 4 = 28, and the next
  // step is 5. A result of 0 or less lands the character, with height 0 and counter 1. At -127 the
  // speed no longer grows.
  const Case cases[] = {
      {-4, 32, true, -5, 28}, {-4, 5, true, -5, 1},        {-4, 4, false, 1, 0},
      {-4, 3, false, 1, 0},   {-127, 200, true, -127, 73}, {-127, 127, false, 1, 0},
      {-1, 256, false, 1, 0},  // only the low byte of the height counts
  };
  for (const Case& c : cases) {
    SetActorField(kMover, GS::kActorCounter, c.counter);
    SetActorField(kMover, GS::kActorFineZ, c.height);
    EXPECT_EQ(VerticalStep(kMover), c.falling) << c.counter << " at " << c.height;
    EXPECT_EQ(ActorField(kMover, GS::kActorCounter), c.counter_after);
    EXPECT_EQ(ActorField(kMover, GS::kActorFineZ), c.height_after);
  }
}

TEST(ActorGeometry, DistancesAndTheFourWayDirectionTo) {
  EXPECT_EQ(DistChebyshev(1, 2, 4, -2), 4);
  EXPECT_EQ(DistManhattan(1, 2, 4, -2), 7);
  EXPECT_EQ(DistMinAxis(1, 2, 4, -2), 3);
  // The distance here is 4294967295, which fits neither the int32_t difference nor an int32_t
  // result, so the sum has to be formed in 64 bits.
  EXPECT_EQ(DistManhattan(INT32_MIN, 0, INT32_MAX, 0), int64_t{UINT32_MAX});
  struct Case {
    int32_t dx;
    int32_t dy;
    uint32_t direction;
  };
  // Sideways wins when |dx| is at least twice |dy|: (4, 2) gives right, while (3, 2) gives down
  // because 3 is less than 4. Equal points fall through to 0, left.
  const Case cases[] = {{0, 0, 0}, {4, 2, 4},  {3, 2, 6},  {-4, -2, 0}, {-3, -2, 2},
                        {0, 1, 6}, {0, -1, 2}, {-4, 2, 0}, {1, 0, 4}};
  for (const Case& c : cases) {
    EXPECT_EQ(DirectionTo(10, 10, 10 + c.dx, 10 + c.dy), c.direction) << c.dx << ", " << c.dy;
  }
}

TEST_F(ActorsTest, FacingAnotherCharacterByFinePositions) {
  Place(kMover, {10, 10});
  Place(kOther, {10, 10});
  SetActorField(kOther, GS::kActorDirection, 5);
  FaceActorToward(kMover, kOther);
  EXPECT_EQ(ActorField(kMover, GS::kActorDirection), 5) << "equal positions copy the direction";
  // The cells stay equal while the fine offset becomes (3, -2), which gives up; with (4, -2) the
  // sideways part is twice the vertical one and gives right.
  SetActorField(kOther, GS::kActorFineX, 10 * 16 + 3);
  SetActorField(kOther, GS::kActorFineY, 10 * 16 - 2);
  FaceActorToward(kMover, kOther);
  EXPECT_EQ(ActorField(kMover, GS::kActorDirection), 2);
  SetActorField(kOther, GS::kActorFineX, 10 * 16 + 4);
  FaceActorToward(kMover, kOther);
  EXPECT_EQ(ActorField(kMover, GS::kActorDirection), 4);
}

TEST_F(ActorsTest, PartyCountsSkipEmptySlotsAndAbsentMembers) {
  // A slot holds a member number, or -1 when empty. CountPartyMembers counts the other four, 30
  // included, without looking at the member records.
  const int32_t slots[] = {0, -1, 5, 7, -1, 30};
  for (size_t i = 0; i < 6; ++i) CurrentState.SetI32(GS::PartySlot(i), slots[i]);
  CurrentState.SetU16(GS::Member(5), BattleChar::kAbsent | 0x0100);
  CurrentState.SetU16(GS::Member(7), 0x0300);
  CurrentState.SetU16(GS::Member(0), 0x0100);
  EXPECT_EQ(CountPartyMembers(), 4);
  EXPECT_EQ(CountActiveMembers(0), 2) << "member 5 is absent, 30 is no member";
  // A member counts only if its word has all the bits asked for: 0x0300 matches member 7 but not
  // member 0, which has just 0x0100. Asking for 0 leaves only the checks for absent and invalid
  // members.
  EXPECT_EQ(CountActiveMembers(0x0100), 2);
  EXPECT_EQ(CountActiveMembers(0x0300), 1);
  EXPECT_EQ(CountActiveMembers(0x0400), 0);
}

}  // namespace
}  // namespace zr3
