/*
 * Checks the route floods against a second, simpler breadth-first search written here. A table of
 * cases gives a field, a body, its goal and the bodies in its way; PlaceCase sets them up for the
 * game's code while ModelFlood gets the same data directly. The game's floods leave their results
 * in the work cells or the move area map, which are then compared cell by cell with the model. The
 * later tests pin down single rules by hand: radius, field edges, ties between equal routes and
 * the ring of waiting cells.
 */
#include "battle/grid/route_floods.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "battle/grid/collision_maps.h"
#include "field/actors/route_search.h"
#include "tests/support/battle_field.h"

namespace zr3 {
namespace {

using RouteFloodsTest = BattleFieldTest;

// The cells each size class covers on its row, relative to its anchor.
const std::vector<int> kBodyCells[10] = {
    {0, 1},    {0, 1},     {0},       {1},           {-1, 0, 1},
    {0, 1, 2}, {-1, 0, 1}, {0, 1, 2}, {-1, 0, 1, 2}, {-2, -1, 0, 1, 2, 3}};

// A body standing in the way. Its anchor and size class together decide which cells it blocks,
// through kBodyCells.
struct Occupant {
  FieldCell at;
  uint32_t size_class;
};

// The test's own flood over a drawn field: where a body of the class may anchor (inside columns
// 0-35 with no wall under it, overlapping no occupant, inside the disc of the radius), and a
// breadth-first search from the start that tries the directions first, first + 2, ... in turn.
class ModelFlood {
 public:
  ModelFlood(const std::vector<std::string>& rows, uint32_t size_class,
             const std::vector<Occupant>& occupants, FieldCell start, uint32_t first,
             int radius = -1)
      : rows_(rows), cls_(size_class), occupants_(occupants), start_(start), radius_(radius) {
    // A distance of -1 marks a cell as not reached and doubles as the visited test, so both arrays
    // must be filled before the search begins.
    dist_.assign(kFieldCells, -1);
    back_.assign(kFieldCells, -1);
    std::deque<FieldCell> open = {start};
    dist_[Index(start)] = 0;
    while (!open.empty()) {
      const FieldCell c = open.front();
      open.pop_front();
      for (int i = 0; i < 4; ++i) {
        // Adding 2 and masking with 7 goes round the four directions: first = 6 tries 6, 0, 2, 4.
        // The order decides which of several equally short routes ends up in the tree.
        const int d = (static_cast<int>(first) + 2 * i) & 7;
        const FieldCell n = {c.x + kDx[d / 2], c.y + kDy[d / 2]};
        // The bounds are tested before Open, which uses the row as an index without checking it.
        if (n.x < 0 || n.x > 35 || n.y < 0 || n.y > 21 || !Open(n)) continue;
        // Visited cells are skipped, except the start, which may be entered once more from a
        // neighbour. Its distance then changes from 0 to 2, and start_again_ prevents a second
        // re-entry that would keep the queue going.
        if (dist_[Index(n)] >= 0 && n != start) continue;
        if (n == start && start_again_) continue;
        if (n == start) start_again_ = true;
        dist_[Index(n)] = dist_[Index(c)] + 1;
        // Flipping bit 4 turns a direction round (0 and 4, 2 and 6), so the stored value points
        // back to the cell the search came from.
        back_[Index(n)] = d ^ 4;
        open.push_back(n);
      }
    }
  }

  // Tells whether the body may be anchored here. It tests each cell the body would cover, so a
  // wide body is refused near a side or wall even where the anchor cell itself is free.
  bool Open(FieldCell a) const {
    for (int off : kBodyCells[cls_]) {
      const int x = a.x + off;
      if (x < 0 || x > 35 || rows_[a.y][x] == '#') return false;
      for (const Occupant& o : occupants_) {
        // Size classes cover cells on one row only, so an occupant on another row cannot overlap.
        if (o.at.y != a.y) continue;
        for (int other : kBodyCells[o.size_class]) {
          if (o.at.x + other == x) return false;
        }
      }
    }
    // A negative radius means no limit.
    if (radius_ < 0) return true;
    const int dy = a.y - start_.y;
    if (dy < -radius_ || dy > radius_) return false;
    // h becomes the largest whole number whose square fits into radius² - dy². For radius 3 and dy
    // 1 that is 8, so h is 2.
    int h = 0;
    while ((h + 1) * (h + 1) <= radius_ * radius_ - dy * dy) ++h;
    // The disc reaches one column further to the right than to the left: with h = 2 the anchor may
    // lie from 2 cells left to 3 cells right of the start.
    return a.x >= start_.x - h && a.x <= start_.x + h + 1;
  }

  // -1 unreached. The start counts as reached again from a neighbour, at that distance.
  int Distance(FieldCell c) const { return dist_[Index(c)]; }
  // Direction from the cell back towards the start, or -1 where the search never came.
  int Back(FieldCell c) const { return back_[Index(c)]; }
  bool StartReachedAgain() const { return start_again_; }

  // The first step of the route the tree gives from the start to the goal; 8 unreached.
  uint32_t FirstStep(FieldCell goal) const {
    // The start has to be ruled out by itself, because it carries a distance although no step
    // leads there.
    if (dist_[Index(goal)] < 0 || goal == start_) return 8;
    FieldCell c = goal;
    int step = 8;
    // Walks backwards from the goal. Each turn overwrites step with the forward direction into the
    // current cell, so the value left when the loop stops is the step that leaves the start.
    while (c != start_) {
      const int b = back_[Index(c)];
      step = b ^ 4;
      c = {c.x + kDx[b / 2], c.y + kDy[b / 2]};
    }
    return static_cast<uint32_t>(step);
  }

  // The stride is the full row of the grid, which is wider than the 36 columns the search enters,
  // so these indexes also fit WorkCell and MoveAreaMap.
  static size_t Index(FieldCell c) { return static_cast<size_t>(c.y * kFieldColumns + c.x); }

 private:
  // Indexed by direction / 2: 0 is left, 2 up, 4 right and 6 down, with y growing downwards.
  static constexpr int kDx[4] = {-1, 0, 1, 0};
  static constexpr int kDy[4] = {0, -1, 0, 1};
  std::vector<std::string> rows_;
  uint32_t cls_;
  std::vector<Occupant> occupants_;
  FieldCell start_;
  int radius_;
  std::vector<int> dist_;
  std::vector<int> back_;
  bool start_again_ = false;
};

// A serpentine: walls down every fourth column with a gap at alternating ends.
std::vector<std::string> MazeField() {
  std::vector<std::string> rows = OpenBattleField();
  for (int x = 3; x < kFieldColumns; x += 4) {
    // The wall at x 3 opens at row 20, the one at x 7 at row 1, the one at x 11 at row 20 again,
    // so a route has to cross nearly the full height between walls.
    const int gap = (x / 4) % 2 == 0 ? 20 : 1;
    for (int y = 0; y < kFieldRows; ++y) {
      if (y != gap) rows[y][x] = '#';
    }
  }
  return rows;
}

// Scattered single walls from a fixed sequence.
std::vector<std::string> ScatteredField() {
  std::vector<std::string> rows = OpenBattleField();
  uint32_t s = 7;
  for (int n = 0; n < 150; ++n) {
    // Unsigned arithmetic wraps, so the sequence and the field are the same in each call. That
    // matters because a case draws its field once for the game and again for the model.
    s = s * 1103515245u + 12345u;
    // A cell may be hit more than once, so 150 is the upper limit of the walls and not their
    // number.
    rows[(s >> 8) % kFieldRows][(s >> 16) % kFieldColumns] = '#';
  }
  return rows;
}

// The field is kept as a function rather than as drawn rows, so the game's set-up and the model
// each build their own copy.
struct FloodCase {
  const char* name;
  std::vector<std::string> (*field)();
  uint32_t size_class;
  FieldCell start;
  FieldCell goal;
  std::vector<Occupant> occupants;
};

const std::vector<FloodCase>& FloodCases() {
  static const std::vector<FloodCase> cases = {
      {"open, narrow body", OpenBattleField, 2, {18, 11}, {2, 3}, {}},
      {"open, widest body", OpenBattleField, 9, {10, 4}, {30, 20}, {{{20, 10}, 9}}},
      {"maze, two cells", MazeField, 0, {0, 0}, {33, 21}, {{{4, 5}, 2}, {{9, 10}, 3}}},
      {"maze, three cells", MazeField, 5, {0, 21}, {32, 0}, {}},
      {"scattered, occupants",
       ScatteredField,
       8,
       {17, 12},
       {3, 19},
       {{{17, 11}, 2}, {{15, 12}, 0}, {{22, 12}, 6}, {{10, 5}, 9}}},
      {"scattered, one cell right", ScatteredField, 3, {30, 2}, {4, 18}, {{{29, 2}, 7}}},
  };
  return cases;
}

void PlaceCase(const FloodCase& c) {
  // The slots are emptied first; otherwise occupants of a longer earlier case would stay on the
  // field and block cells the model knows nothing about.
  BattleFieldTest::ClearSlots();
  BattleFieldTest::DrawBattleField(c.field());
  BattleFieldTest::Place(0, BattleChar::kPartySide, c.start, c.size_class);
  for (size_t i = 0; i < c.occupants.size(); ++i) {
    BattleFieldTest::Place(6 + i, BattleChar::kEnemySide, c.occupants[i].at,
                           c.occupants[i].size_class);
  }
}

TEST_F(RouteFloodsTest, FloodRouteFromMarksTheModelsTreeWithOccupantsBlocked) {
  for (const FloodCase& c : FloodCases()) {
    SCOPED_TRACE(c.name);
    PlaceCase(c);
    RouteContext ctx;
    InitRouteSearch(ctx, BattleChars[0], c.goal.x, c.goal.y);
    const uint32_t first = DirectionToward4(c.start.x, c.start.y, c.goal.x, c.goal.y);
    EXPECT_EQ(ctx.dir, first);
    // Blocking the other bodies is a step of its own between the set-up and the flood. The model
    // is given the same occupants, so leaving this out would let the two trees differ.
    MarkOccupiedCells(BattleChars[0]);
    FloodRouteFrom(ctx);
    const ModelFlood model(c.field(), c.size_class, c.occupants, c.start, first);
    for (int y = 0; y < 22; ++y) {
      for (int x = 0; x < 36; ++x) {
        const FieldCell cell{x, y};
        const uint16_t v = WorkCell(static_cast<int32_t>(ModelFlood::Index(cell)));
        if (cell == c.start) {
          EXPECT_EQ(v, kWorkStart);
        } else if (model.Distance(cell) >= 0) {
          // A reached cell holds the top bit and the direction back. The cell right of the start,
          // entered by a step right (4), points left (0) and so holds 0x8000.
          EXPECT_EQ(v, 0x8000 | model.Back(cell)) << x << "," << y;
        } else {
          // For an unreached cell only the top bit is checked, as the cell may hold 0 when open or
          // another value when blocked.
          EXPECT_EQ(v & 0x8000, 0) << x << "," << y;
        }
      }
    }
  }
}

TEST_F(RouteFloodsTest, StepTowardsTakesTheFirstStepOfTheModelsRoute) {
  for (const FloodCase& c : FloodCases()) {
    SCOPED_TRACE(c.name);
    PlaceCase(c);
    int reachable = 0;
    // Every fifth cell as the goal, so that every first direction and many route shapes occur.
    for (size_t i = 0; i < kFieldCells; i += 5) {
      const FieldCell goal{static_cast<int32_t>(i % kFieldColumns),
                           static_cast<int32_t>(i / kFieldColumns)};
      const uint32_t first = DirectionToward4(c.start.x, c.start.y, goal.x, goal.y);
      // The model is built anew for each goal, because the goal sets the direction tried first and
      // with it the choice among equal routes.
      const ModelFlood model(c.field(), c.size_class, c.occupants, c.start, first);
      const bool reached = goal.x <= 35 && goal.y <= 21 && model.Distance(goal) >= 0;
      reachable += reached ? 1 : 0;
      EXPECT_EQ(StepTowards(BattleChars[0], goal.x, goal.y), reached ? model.FirstStep(goal) : 8u)
          << goal.x << "," << goal.y;
    }
    // Guards the comparison itself: if nearly all goals were unreachable, both sides would agree
    // on 8 and the test would prove little.
    EXPECT_GT(reachable, 20);
  }
}

TEST_F(RouteFloodsTest, FloodDistanceGivesPathLengthsAndTheStartTwo) {
  for (const FloodCase& c : FloodCases()) {
    SCOPED_TRACE(c.name);
    PlaceCase(c);
    ComputeDistanceMap(BattleChars[0]);
    // The distance flood leaves the other bodies out.
    const ModelFlood model(c.field(), c.size_class, {}, c.start, 0);
    ASSERT_TRUE(model.StartReachedAgain());
    // The start is entered again from a neighbour at distance 1, so it ends with 1 + 1 = 2 instead
    // of 0.
    EXPECT_EQ(WorkCell(static_cast<int32_t>(ModelFlood::Index(c.start))), 0x8002);
    for (int y = 0; y < 22; ++y) {
      for (int x = 0; x < 36; ++x) {
        const FieldCell cell{x, y};
        const int d = model.Distance(cell);
        const uint16_t v = WorkCell(static_cast<int32_t>(ModelFlood::Index(cell)));
        if (d >= 0) {
          EXPECT_EQ(v, 0x8000 + d) << x << "," << y;
        } else {
          EXPECT_EQ(v & 0x8000, 0) << x << "," << y;
        }
      }
    }
  }
}

TEST_F(RouteFloodsTest, MoveAreaClearsEachReachedCellAndTheNextWithinTheRadius) {
  for (const int radius : {-1, 0, 3, 7}) {
    for (const FloodCase& c : FloodCases()) {
      SCOPED_TRACE(std::string(c.name) + " radius " + std::to_string(radius));
      PlaceCase(c);
      ComputeMoveArea(BattleChars[0], radius);
      const ModelFlood model(c.field(), c.size_class, c.occupants, c.start, 0, radius);
      // 0x0101 is the value of a cell outside the move area; reached cells are cleared to 0.
      std::vector<uint16_t> expected(kGridCells, 0x0101);
      for (size_t i = 0; i < kFieldCells; ++i) {
        const FieldCell cell{static_cast<int32_t>(i % kFieldColumns),
                             static_cast<int32_t>(i / kFieldColumns)};
        if (cell.x > 35 || cell.y > 21) continue;
        // The model gives its start a distance from the outset, so the start has to be asked about
        // separately. With radius 0 it is reached only by way of the cell to its right; if the
        // body cannot stand there, nothing is cleared.
        const bool reached =
            cell == c.start ? model.StartReachedAgain() : model.Distance(cell) >= 0;
        // The following cell is cleared too. From column 35 that is column 36, still on the same
        // row, so the clearing never spills into the next one.
        if (reached) expected[i] = expected[i + 1] = 0;
      }
      for (size_t i = 0; i < kGridCells; ++i) ASSERT_EQ(MoveAreaMap[i], expected[i]) << i;
    }
  }
}

TEST_F(RouteFloodsTest, RadiusThreeKeepsSevenToFourteenOpenInTheCentreRow) {
  DrawBattleField(OpenBattleField());
  Place(0, BattleChar::kPartySide, {10, 10});
  RouteContext ctx;
  InitRouteSearch(ctx, BattleChars[0], 10, 10);
  // In the centre row h is 3, which opens 10 - 3 = 7 to 10 + 3 + 1 = 14, eight cells.
  LimitRouteToRadius(ctx, 3);
  for (int x = 0; x < kFieldColumns; ++x) {
    EXPECT_EQ(WorkCell(10 * kFieldColumns + x), x >= 7 && x <= 14 ? 0 : 1) << x;
  }
  // Rows 7 and 13 (h = 0) keep the centre and the cell right of it; rows 6 and 14 close.
  for (int x = 0; x < kFieldColumns; ++x) {
    EXPECT_EQ(WorkCell(7 * kFieldColumns + x), x == 10 || x == 11 ? 0 : 1) << x;
    EXPECT_EQ(WorkCell(6 * kFieldColumns + x), 1) << x;
    EXPECT_EQ(WorkCell(14 * kFieldColumns + x), 1) << x;
  }
}

TEST_F(RouteFloodsTest, GoalsAtTheStartElsewhereWalledOrOutsideTheFieldGiveNoStep) {
  std::vector<std::string> rows = OpenBattleField();
  rows[4] = std::string(kFieldColumns, '#');  // rows 0-3 cut off from the rest
  DrawBattleField(rows);
  Place(0, BattleChar::kPartySide, {5, 10});
  // 8 is the answer for no step, distinct from the directions 0, 2, 4 and 6.
  EXPECT_EQ(StepTowards(BattleChars[0], 5, 10), 8u);
  EXPECT_EQ(StepTowards(BattleChars[0], 5, 2), 8u);
  EXPECT_EQ(StepTowards(BattleChars[0], 40, 10), 8u);
  EXPECT_EQ(StepTowards(BattleChars[0], -3, -3), 8u);
  // A body outside the field floods nothing and finds no step.
  MoveBody(0, {50, 30});
  EXPECT_EQ(StepTowards(BattleChars[0], 5, 10), 8u);
  ComputeDistanceMap(BattleChars[0]);
  ComputeMoveArea(BattleChars[0], -1);
  for (size_t i = 0; i < kGridCells; ++i) ASSERT_EQ(MoveAreaMap[i], 0x0101);
}

TEST_F(RouteFloodsTest, AFloodFromTheLastColumnOrRowReachesOnlyTheFloodsCells) {
  DrawBattleField(OpenBattleField());
  // From this corner the neighbours are column 35 of row 22 and column 36 of row 21. The flood
  // enters neither, so it ends where it began.
  Place(0, BattleChar::kPartySide, {36, 22});
  ComputeDistanceMap(BattleChars[0]);
  EXPECT_EQ(WorkCell(22 * kFieldColumns + 35), 0);  // row 22: never entered
  EXPECT_EQ(WorkCell(21 * kFieldColumns + 36), 1);  // column 36: blocked in the pass map
  EXPECT_EQ(WorkCell(21 * kFieldColumns + 35), 0);  // unreachable from the corner
  MoveBody(0, {36, 5});
  ComputeDistanceMap(BattleChars[0]);
  // Column 35 can be entered from column 36, so the flood spreads from here, with this cell as its
  // first step and the one above as its second.
  EXPECT_EQ(WorkCell(5 * kFieldColumns + 35), 0x8001);
  EXPECT_EQ(WorkCell(4 * kFieldColumns + 35), 0x8002);
  EXPECT_EQ(WorkCell(4 * kFieldColumns + 36), 1);
  EXPECT_EQ(WorkCell(5 * kFieldColumns + 36), 1);  // the start lies outside the floods' cells
}

TEST_F(RouteFloodsTest, BetweenCellsTheStepInProgressGoesOn) {
  DrawBattleField(OpenBattleField());
  Place(0, BattleChar::kPartySide, {5, 10}, 2, 6);
  // Four units off the cell's position, the body is in the middle of a step. The answer is then
  // its facing, 6, although the goal lies above it.
  SetActorField(0, GameState::kActorFineY, ActorField(0, GameState::kActorFineY) + 4);
  EXPECT_EQ(StepTowards(BattleChars[0], 5, 2), 6u);
}

// Without walls both goals are 3 + 5 = 8 steps away over many equally short routes. The direction
// tried first settles which one is taken, and it follows the longer of the two deltas.
TEST_F(RouteFloodsTest, EqualRoutesFollowTheDirectionTowardTheGoalFirst) {
  DrawBattleField(OpenBattleField());
  Place(0, BattleChar::kPartySide, {10, 10});
  // Right 3, down 5: the vertical delta is larger, so the route steps down first.
  EXPECT_EQ(StepTowards(BattleChars[0], 13, 15), 6u);
  // Right 5, down 3: right first.
  EXPECT_EQ(StepTowards(BattleChars[0], 15, 13), 4u);
}

TEST_F(RouteFloodsTest, WidestBodyNeverAnchorsNearTheSides) {
  DrawBattleField(OpenBattleField());
  for (int x = 0; x < kFieldColumns; ++x) {
    // Class 9 covers from 2 cells left to 3 cells right of its anchor, so anchors 2 to 32 keep it
    // inside columns 0 to 35.
    EXPECT_EQ(PassMap[9][static_cast<size_t>(5 * kFieldColumns + x)], x >= 2 && x <= 32 ? 0 : 1)
        << x;
    // Class 3 covers just the cell right of its anchor, so column 0 is allowed and 34 is the last
    // one.
    EXPECT_EQ(PassMap[3][static_cast<size_t>(5 * kFieldColumns + x)], x <= 34 ? 0 : 1) << x;
  }
}

TEST(RouteRing, KeepsTheWaitingCellsInOrderAndRefusesTheOneTooMany) {
  RouteRing ring;
  for (int32_t i = 0; i < 100; ++i) ASSERT_TRUE(ring.Push(i));
  for (int32_t i = 0; i < 60; ++i) ASSERT_EQ(ring.Pop(), i);
  // 40 cells are still waiting here, and 88 more make 128, which fills the ring. More cells have
  // passed through than it holds, so its positions have to wrap round.
  for (int32_t i = 100; i < 188; ++i) ASSERT_TRUE(ring.Push(i));
  EXPECT_FALSE(ring.Push(999));
  // The refused cell must neither overwrite a waiting one nor appear at the end.
  for (int32_t i = 60; i < 188; ++i) ASSERT_EQ(ring.Pop(), i);
  EXPECT_TRUE(ring.Empty());
}

}  // namespace
}  // namespace zr3
