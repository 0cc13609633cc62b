/*
 * Draws small text grids into the field map, asks the route search for the first step from a start
 * cell to a goal and compares the direction with an expected one. One maze is checked from every
 * cell against a separate flood written here, while hand-made grids pin the choices that distance
 * alone leaves open, such as ties and diagonals. Every query first prepares the route window
 * around its goal, because the search sees the map through that window. The last tests cover the
 * window's position and contents and the plain direction functions, which need no map.
 */
#include "field/actors/route_search.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "field/actors/actors.h"
#include "tests/support/field_grid.h"

namespace zr3 {
namespace {

using RouteSearchTest = FieldGridTest;

// Where the grids of these tests lie in the field map.
constexpr GridCell kGridAt = {100, 60};

// The test's own flood: for a two-cell-wide walker, a grid cell is walkable when it and the cell
// to its right are ground; straight steps only. Gives each walkable cell's distance in steps
// from the goal (the goal 0 whatever lies there), -1 when it cannot be reached.
class GridDistances {
 public:
  // The flood runs once, here, and the distances are read afterwards. The queue hands out cells in
  // order of distance, so the first visit to a cell is already its shortest. Rows must be as wide
  // as the first one, and the goal must lie inside the grid, since its cell is written without a
  // check.
  GridDistances(const std::vector<std::string>& grid, GridCell goal)
      : grid_(grid), dist_(grid.size(), std::vector<int>(grid[0].size(), -1)) {
    std::deque<GridCell> open = {goal};
    dist_[goal.y][goal.x] = 0;
    while (!open.empty()) {
      const GridCell c = open.front();
      open.pop_front();
      for (const GridCell step :
           {GridCell{-1, 0}, GridCell{1, 0}, GridCell{0, -1}, GridCell{0, 1}}) {
        const GridCell n = {c.x + step.x, c.y + step.y};
        // Walkable has to come first: its bounds checks are what keep the index into dist_ inside
        // the grid.
        if (!Walkable(n) || dist_[n.y][n.x] >= 0) continue;
        dist_[n.y][n.x] = dist_[c.y][c.x] + 1;
        open.push_back(n);
      }
    }
  }

  // A cell in the last column is not walkable, because its right neighbour lies outside the grid
  // and so is not ground.
  bool Walkable(GridCell c) const { return Ground(c) && Ground({c.x + 1, c.y}); }
  int Distance(GridCell c) const { return dist_[c.y][c.x]; }

  // Two by two walkable cells would let a flood cut corners diagonally; the grids avoid them so
  // that straight distances are the whole story.
  bool HasWalkableSquare() const {
    for (int y = 0; y + 1 < static_cast<int>(grid_.size()); ++y) {
      for (int x = 0; x + 1 < static_cast<int>(grid_[y].size()); ++x) {
        if (Walkable({x, y}) && Walkable({x + 1, y}) && Walkable({x, y + 1}) &&
            Walkable({x + 1, y + 1})) {
          return true;
        }
      }
    }
    return false;
  }

 private:
  bool Ground(GridCell c) const {
    if (c.y < 0 || c.y >= static_cast<int>(grid_.size())) return false;
    if (c.x < 0 || c.x >= static_cast<int>(grid_[c.y].size())) return false;
    return grid_[c.y][c.x] != '#' && grid_[c.y][c.x] != '3';
  }

  std::vector<std::string> grid_;
  std::vector<std::vector<int>> dist_;
};

uint32_t Route(GridCell start, GridCell goal) {
  PrepareRouteWindow(goal.x, goal.y);
  return FindRoute(start.x, start.y, goal.x, goal.y);
}

// Corridors with a loop, dead ends and a part that cannot be reached; G the goal.
const std::vector<std::string> kMaze = {
    "####################", "#..................#", "#..######..######..#", "#..######..######..#",
    "#..#........G..#####", "#..#..############.#", "#.....#............#", "####################",
};

TEST_F(RouteSearchTest, EveryFirstStepStartsAShortestRoute) {
  FillField(kWall);
  const auto at = DrawField(kGridAt.x, kGridAt.y, kMaze);
  const GridCell goal_in_grid = {at.at('G').x - kGridAt.x, at.at('G').y - kGridAt.y};
  const GridDistances flood(kMaze, goal_in_grid);
  ASSERT_FALSE(flood.HasWalkableSquare());
  int reached = 0;
  int unreachable = 0;
  for (int y = 0; y < static_cast<int>(kMaze.size()); ++y) {
    for (int x = 0; x < static_cast<int>(kMaze[y].size()); ++x) {
      const GridCell s = {x, y};
      if (s == goal_in_grid) continue;
      const uint32_t d = Route({kGridAt.x + x, kGridAt.y + y}, at.at('G'));
      if (!flood.Walkable(s) || flood.Distance(s) < 0) {
        EXPECT_EQ(d, kNoDirection) << "from " << s;
        // Starts inside walls must also give no direction, but the count takes in just the
        // walkable cells that are cut off: columns 7 to 17 of the maze's row 6, eleven in all.
        unreachable += flood.Walkable(s) ? 1 : 0;
        continue;
      }
      ++reached;
      // Stops here on anything but a real direction, before the value is turned into a step.
      ASSERT_LT(d, 8u) << "from " << s;
      const DirVector v = GetDirVector(d);
      const GridCell n = {x + v.dx, y + v.dy};
      // The start is at least one step from the goal, so the expected value is 0 or more. A step
      // into a wall reads -1 and a step away from the goal reads one more, and both fail.
      EXPECT_EQ(flood.Distance(n), flood.Distance(s) - 1) << "from " << s << " toward " << d;
    }
  }
  EXPECT_GT(reached, 30);
  EXPECT_GT(unreachable, 5);
}

// Directions run clockwise in eighths: 0 left, 2 up, 4 right, 6 down, with the odd numbers as the
// diagonals between them. An expected 8 means that no step is possible.
struct RouteCase {
  const char* name;
  std::vector<std::string> grid;  // S the start, G the goal, W a goal inside a wall
  uint32_t direction;
};

TEST_F(RouteSearchTest, FirstStepsOfSmallGrids) {
  const RouteCase cases[] = {
      {"next to a goal inside a wall", {"######", "#S...#", "#W####", "######"}, 6},
      {"a diagonal past low obstacles", {"######", "#3S.##", "#G33##", "######"}, 7},
      {"a diagonal past a wall corner", {"######", "##S.##", "#G33##", "######"}, 8},
      {"a diagonal past a low obstacle into a wall", {"######", "#3S.##", "#G3###", "######"}, 8},
      {"a walker whose right half is walled", {"#####", "#G.S#", "#####"}, 8},
      {"a walker whose right half is a low obstacle", {"######", "#G.S3#", "######"}, 8},
      {"no diagonal where a straight step was taken",
       {"#######", "#..S..#", "#.G...#", "#######"},
       0},
      {"the goal reached back from a neighbour", {"#######", "#.G...#", "#######"}, 0},
      {"of two equal routes, the one whose first cell was queued first",
       {"#########", "#S......#", "#..###..#", "#..###..#", "#.....G.#", "#########"},
       6},
      {"of two equal routes, the one clockwise after the blocked way up",
       {"##########", "#...S....#", "#..####..#", "#..####..#", "#...G....#", "##########"},
       4},
  };
  for (const RouteCase& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases are drawn at the same place, so the walls must be restored or a larger earlier
    // grid would stay open around a smaller one.
    FillField(kWall);
    const auto at = DrawField(kGridAt.x, kGridAt.y, c.grid, {{'W', kWall}});
    const GridCell goal = at.count('G') != 0 ? at.at('G') : at.at('W');
    // A grid without an S starts on the goal itself, which gives the direction back from a
    // neighbour and not 8.
    const GridCell start = at.count('S') != 0 ? at.at('S') : goal;
    EXPECT_EQ(Route(start, goal), c.direction);
  }
}

// The window is 72 cells wide. For a goal in column 3 it is held at column 0 and ends at 71, so a
// walker at 70 just fits with its right half. For a goal in column 316 it is held at 248, which is
// 320 - 72, so 247 is outside.
TEST_F(RouteSearchTest, TheWindowKeepsInsideTheFieldMapAtItsCorners) {
  FillField(kWall);
  DrawField(0, 1, {std::string(80, '.')});
  EXPECT_EQ(Route({70, 1}, {3, 1}), 0u);
  EXPECT_EQ(Route({71, 1}, {3, 1}), kNoDirection) << "the right half lies past the window";
  EXPECT_EQ(Route({72, 1}, {3, 1}), kNoDirection) << "the start lies past the window";

  DrawField(200, 274, {std::string(120, '.')});
  EXPECT_EQ(Route({248, 274}, {316, 274}), 4u);
  EXPECT_EQ(Route({247, 274}, {316, 274}), kNoDirection);
  // Away from the corner the window starts 36 cells left of the goal.
  EXPECT_EQ(Route({215, 274}, {250, 274}), 4u);
  EXPECT_EQ(Route({213, 274}, {250, 274}), kNoDirection);
}

TEST_F(RouteSearchTest, TheWindowIsACopyOfTheAttributePlaneAroundTheGoal) {
  // For a goal in the map's last corner the window starts at (248, 232). The 9 just left of that
  // cell would turn up in the first entry if the window started one column too early.
  SetMapCell(0, 248, 232, tools::Cell(1, 5));
  SetMapCell(0, 319, 275, tools::Cell(1, 7));
  SetMapCell(0, 247, 232, tools::Cell(1, 9));
  SetMapCell(0, 100 - 36, 80 - 22, tools::Cell(1, 2));
  BuildMapAttributes();
  PrepareRouteWindow(319, 275);
  EXPECT_EQ(RouteWindow[0], 5);
  // Window rows are 320 entries apart although 72 of them are used, so the last cell, row 43 and
  // column 71, is at 43 * 320 + 71.
  EXPECT_EQ(RouteWindow[43 * 320 + 71], 7);
  PrepareRouteWindow(100, 80);
  EXPECT_EQ(RouteWindow[0], 2);
  ClearRouteWindow();
  for (int y = 0; y < 44; ++y) {
    for (int x = 0; x < 72; ++x) ASSERT_EQ(RouteWindow[y * 320 + x], 0) << x << ", " << y;
  }
}

TEST(RouteDirections, EightWayAndFourWayDirections) {
  struct Case {
    int32_t dx;
    int32_t dy;
    uint32_t eight;
    uint32_t four;
  };
  // Pairs of neighbouring offsets bracket the turn from straight to diagonal: (23, 10) is still
  // right, (22, 10) already down-right. With four ways an exact diagonal goes to the vertical, so
  // (3, 3) gives 6 and (4, 3) gives 4.
  const Case cases[] = {
      {0, 0, 8, 8},     {-1, 0, 0, 0},    {0, -1, 2, 2},  {23, 10, 4, 4}, {22, 10, 5, 4},
      {10, 22, 5, 6},   {10, 23, 6, 6},   {-5, -5, 1, 2}, {5, -5, 3, 2},  {-5, 5, 7, 6},
      {-23, -10, 0, 0}, {-10, -23, 2, 2}, {3, 3, 5, 6},   {4, 3, 5, 4},   {-4, 3, 7, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DirectionToward8(7, 9, 7 + c.dx, 9 + c.dy), c.eight) << c.dx << ", " << c.dy;
    EXPECT_EQ(DirectionToward4(7, 9, 7 + c.dx, 9 + c.dy), c.four) << c.dx << ", " << c.dy;
  }
  // The distance between these two columns does not fit in 32 signed bits, and the answer must
  // still be right and not wrap round to left.
  EXPECT_EQ(DirectionToward8(INT32_MIN, 0, INT32_MAX, 0), 4u);
}

}  // namespace
}  // namespace zr3
