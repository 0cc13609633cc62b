/*
 * Checks the window of two by two map blocks around the camera: which blocks count as the same
 * map, how far the camera may scroll, when blocks are loaded and when walking off an edge leads to
 * another map. Tests describe the world in world_ and copy it to MapTable with PutWorld, or use
 * Install when block contents are needed too. UpdateMapBlocks then turns the camera position into
 * a block, an origin and scroll limits in CurrentState. TrackMapBlocks also loads cells and runs
 * the start script, and CheckBlockEntry records a map change in PendingMapChange.
 */
#include "field/map/map_blocks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/input.h"
#include "engine/work_areas.h"
#include "state/game_state.h"
#include "state/little_endian.h"
#include "tests/support/map_fixture.h"

namespace zr3 {
namespace {

using GS = GameState;
using tools::Cell;

constexpr uint16_t kChips = 0x0200;
constexpr uint16_t kPatterns = 0x0201;
constexpr uint16_t kMap = 0x3000;

class MapBlocksTest : public MapDataTest {
 protected:
  void SetUp() override {
    MapDataTest::SetUp();
    // These three numbers identify the map now shown. Home copies them, so a block made by it
    // joins the current map unless a test changes one of them.
    CurrentState.SetU32(GS::kMapChips, kChips);
    CurrentState.SetU32(GS::kMapPatterns, kPatterns);
    CurrentState.SetU32(GS::kMapNumber, kMap);
  }

  // A block of the map now shown.
  tools::WorldBlockRecord Home(uint16_t block = 0x0100) const {
    return {.block = block, .chips = kChips, .patterns = kPatterns, .map = kMap};
  }
  // Writes the world table straight into MapTable.
  void PutWorld() {
    // Later edits of world_ do not reach MapTable by themselves; a test has to call this again
    // after changing a block.
    const tools::Bytes raw = world_.Raw();
    std::memcpy(MapTable, raw.data(), raw.size());
  }
  void SetCamera(int32_t x, int32_t y) {
    CurrentState.SetI32(GS::kCameraX, x);
    CurrentState.SetI32(GS::kCameraY, y);
  }
  std::vector<int32_t> Limits() const {
    return {CurrentState.I32(GS::kScrollLeft), CurrentState.I32(GS::kScrollRight),
            CurrentState.I32(GS::kScrollTop), CurrentState.I32(GS::kScrollBottom)};
  }
};

TEST_F(MapBlocksTest, AttributePlaneFollowsTheMainLayer) {
  SetMapCell(0, 0, 0, Cell(5, 1));
  // The plane is two blocks each way, 320 x 276 cells, so this is its last cell. The attribute is
  // the top four bits of a cell, here 15.
  SetMapCell(0, 319, 275, Cell(2047, 15));
  SetMapCell(0, 160, 138, tools::PatternCell(1023) | 3 << 12);
  SetMapCell(1, 1, 0, Cell(7, 9));    // another plane: not an attribute
  SetMapCell(0, 320, 0, Cell(1, 1));  // outside the plane: dropped
  BuildMapAttributes();
  EXPECT_EQ(MapCell(4, 0, 0), 1);
  EXPECT_EQ(MapCell(4, 319, 275), 15);
  EXPECT_EQ(MapCell(4, 160, 138), 3);
  EXPECT_EQ(MapCell(4, 1, 0), 0);
  // Reads outside the plane give 0, so the dropped write at x = 320 must not show up here either.
  EXPECT_EQ(MapCell(0, 320, 0), 0);
  EXPECT_EQ(MapCell(0, 0, 276), 0);
}

TEST_F(MapBlocksTest, CellsNamingChipsOutsideTheMapShowChipZeroAndKeepTheirAttribute) {
  // The low 12 bits name the chip and may go up to 3071. In 0x5C00 they are 0xC00 = 3072, one too
  // many, so they become 0 and the attribute 5 stays: 0x5000. In 0xF7FF they are 2047, so the cell
  // is left alone.
  const uint16_t cells[] = {3071, 3072, 0x5C00, 0x4FFF, 0xF7FF, 2048};
  const uint16_t expected[] = {3071, 0, 0x5000, 0x4000, 0xF7FF, 2048};
  std::vector<uint8_t> block(sizeof cells);
  for (size_t i = 0; i < std::size(cells); ++i) StoreLe16(&block[2 * i], cells[i]);
  CheckMapBlock(block);
  for (size_t i = 0; i < std::size(cells); ++i) {
    EXPECT_EQ(LoadLe16(&block[2 * i]), expected[i]) << "cell " << std::hex << cells[i];
  }
}

TEST_F(MapBlocksTest, WorldTableReadsOutsideTheGridAreEmptyBlocks) {
  world_.At(0, 0) = Home(0x0001);
  world_.At(47, 47) = {.block = 0x0002,
                       .chips = 1,
                       .patterns = 2,
                       .map = 3,
                       .entrance = 4,
                       .world_position = 0x0506};
  PutWorld();
  EXPECT_EQ(GetWorldBlock(0, 0).block, 0x0001);
  const WorldBlock last = GetWorldBlock(47, 47);
  EXPECT_EQ(last.block, 0x0002);
  EXPECT_EQ(last.chips, 1);
  EXPECT_EQ(last.patterns, 2);
  EXPECT_EQ(last.map, 3);
  EXPECT_EQ(last.entrance, 4);
  EXPECT_EQ(last.world_position, 0x0506);
  // Both coordinates need their own range check. A combined index would not do: in a row-by-row
  // table, column -1 or 48 can land on a block of a neighbouring row, and INT32_MAX could overflow
  // the multiplication.
  for (auto [bx, by] : {std::pair{-1, 0}, {48, 47}, {47, 48}, {0, -1}, {INT32_MAX, 0}}) {
    const WorldBlock r = GetWorldBlock(bx, by);
    EXPECT_EQ(r.block, kEmptyBlockId) << bx << ", " << by;
    EXPECT_EQ(r.patterns, kNoWalkIn) << bx << ", " << by;
  }
}

struct LimitsCase {
  const char* what;
  int bx, by;
  bool left, right, up, down;   // which neighbours belong to the map
  std::vector<int32_t> limits;  // min x, max x, min y, max y
};

TEST_F(MapBlocksTest, ScrollLimitsReachIntoNeighboursOfTheSameMap) {
  // Block (3, 2) covers x 480..639 and y 276..413. Alone, the limits run from its first cell to
  // 480 + 124 = 604 and 276 + 116 = 392, which is 36 and 22 cells short of its far edges. A joined
  // neighbour moves its side by a whole block: 480 - 160 = 320 on the left, 604 + 160 = 764 on the
  // right.
  const LimitsCase cases[] = {
      {"alone", 3, 2, false, false, false, false, {480, 604, 276, 392}},
      {"all four", 3, 2, true, true, true, true, {320, 764, 138, 530}},
      {"left and down", 3, 2, true, false, false, true, {320, 604, 276, 530}},
      {"top-left corner", 0, 0, false, true, false, true, {0, 284, 0, 254}},
      {"bottom-right corner", 47, 47, true, false, true, false, {7360, 7644, 6348, 6602}},
  };
  for (const LimitsCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Neighbours from the previous case would otherwise still join.
    world_ = {};
    world_.At(c.bx, c.by) = Home();
    if (c.left) world_.At(c.bx - 1, c.by) = Home();
    if (c.right) world_.At(c.bx + 1, c.by) = Home();
    if (c.up) world_.At(c.bx, c.by - 1) = Home();
    if (c.down) world_.At(c.bx, c.by + 1) = Home();
    PutWorld();
    // The last cell of the block still belongs to it, so the division has to round down: (3 * 160
    // + 159) / 160 is 3. The origin goes back to the block's first cell.
    SetCamera(c.bx * 160 + 159, c.by * 138 + 137);
    ASSERT_TRUE(UpdateMapBlocks(true));
    EXPECT_EQ(Limits(), c.limits);
    EXPECT_EQ(CurrentState.I32(GS::kBlockX), c.bx);
    EXPECT_EQ(CurrentState.I32(GS::kBlockY), c.by);
    EXPECT_EQ(CurrentState.I32(GS::kOriginX), c.bx * 160);
    EXPECT_EQ(CurrentState.I32(GS::kOriginY), c.by * 138);
  }
}

TEST_F(MapBlocksTest, NeighboursOfAnotherMapChipSetOrPatternTableDoNotJoin) {
  world_.At(3, 2) = Home();
  world_.At(2, 2) = Home();
  // Each of the three neighbours differs in a single field, so the limits stay those of a lone
  // block just when map, chips and patterns are all compared.
  world_.At(2, 2).map = kMap + 1;
  world_.At(4, 2) = Home();
  world_.At(4, 2).chips = kChips + 1;
  world_.At(3, 3) = Home();
  world_.At(3, 3).patterns = kPatterns + 1;
  PutWorld();
  SetCamera(3 * 160, 2 * 138);
  ASSERT_TRUE(UpdateMapBlocks(true));
  EXPECT_EQ(Limits(), (std::vector<int32_t>{480, 604, 276, 392}));
}

TEST_F(MapBlocksTest, TheWindowMovesOnlyWhenTheCameraEntersAnotherBlock) {
  world_.At(3, 2) = Home();
  world_.At(4, 2) = Home();
  PutWorld();
  SetCamera(3 * 160, 2 * 138);
  ASSERT_TRUE(UpdateMapBlocks(true));
  CurrentState.SetI32(GS::kScrollLeft, -5);  // marks a recomputation
  // The far corner of the same block: the largest move that must not count as entering another
  // one.
  SetCamera(3 * 160 + 159, 2 * 138 + 137);
  EXPECT_FALSE(UpdateMapBlocks(false));
  EXPECT_EQ(CurrentState.I32(GS::kScrollLeft), -5);
  EXPECT_TRUE(UpdateMapBlocks(true)) << "forced: recomputed in the same block";
  EXPECT_EQ(CurrentState.I32(GS::kScrollLeft), 480);
  SetCamera(4 * 160, 2 * 138);
  EXPECT_TRUE(UpdateMapBlocks(false));
  EXPECT_EQ(CurrentState.I32(GS::kBlockX), 4);
  // Seen from block 4, block 3 is now the left neighbour: the left limit stays at 480 and the
  // right one is 640 + 124 = 764.
  EXPECT_EQ(Limits(), (std::vector<int32_t>{480, 764, 276, 392}));
}

TEST_F(MapBlocksTest, TrackingLoadsTheFourBlocksOfTheNewWindowAndRunsTheStartScript) {
  // A map of 3 x 2 blocks at (45..47, 3..4); block (bx, by) is id 0x0100 + 8 bx + by with
  // cells of chip bx and attribute by.
  for (int bx = 45; bx <= 47; ++bx) {
    for (int by = 3; by <= 4; ++by) {
      const uint16_t id = static_cast<uint16_t>(0x0100 + 8 * (bx - 45) + by);
      world_.At(bx, by) = Home(id);
      tools::MapBlockData block;
      block.Fill(Cell(bx, by));
      entries_[id] = block.Stored();
    }
  }
  Install();
  SetCamera(45 * 160, 3 * 138);
  // Makes (45, 3) the current block, so the later move to column 46 is a change that
  // TrackMapBlocks notices.
  ASSERT_TRUE(UpdateMapBlocks(true));
  // Both values are ones the start script replaces, which shows whether it ran.
  CurrentState.SetU32(GS::kEntryReason, kAfterVictory);
  CurrentState.SetU32(GS::kRenderMode, 5);

  SetCamera(46 * 160 + 3, 3 * 138 + 137);  // still block row 3
  TrackMapBlocks();
  // The quadrants go left to right, then down: blocks (46, 3), (47, 3), (46, 4) and (47, 4), or
  // ids 0x10B, 0x113, 0x10C and 0x114.
  const uint32_t ids[] = {0x0100 + 8 + 3, 0x0100 + 16 + 3, 0x0100 + 8 + 4, 0x0100 + 16 + 4};
  for (int q = 0; q < 4; ++q) {
    EXPECT_EQ(CurrentState.U32(GS::kQuadrantBlocks + 4 * q), ids[q]) << "quadrant " << q;
    // The last cell of a quadrant is checked because it is right only if the whole block was
    // copied to the proper place.
    EXPECT_EQ(MapCell(0, q % 2 * 160 + 159, q / 2 * 138 + 137), Cell(46 + q % 2, 3 + q / 2));
  }
  EXPECT_EQ(MapCell(4, 0, 0), 3) << "attributes rebuilt";
  EXPECT_EQ(CurrentState.U32(GS::kEntryReason), kFreshEntry) << "the start script ran";
  EXPECT_EQ(CurrentState.U32(GS::kRenderMode), 0u);

  // At the world's right edge the blocks beyond read as empty.
  CurrentState.SetU32(GS::kEntryReason, kAfterVictory);
  SetCamera(47 * 160, 3 * 138);
  TrackMapBlocks();
  EXPECT_EQ(CurrentState.U32(GS::kQuadrantBlocks + 4), 0xFFFFu);
  // The cells of block (47, 3) were in this quadrant before; an empty block has to clear them
  // rather than leave them standing.
  EXPECT_EQ(MapCell(0, 160, 0), 0);
  EXPECT_EQ(MapCell(0, 0, 138), Cell(47, 4));
  EXPECT_EQ(CurrentState.U32(GS::kEntryReason), kFreshEntry);

  // Inside the same block nothing is loaded and no script runs.
  CurrentState.SetU32(GS::kEntryReason, kAfterVictory);
  SetCamera(47 * 160 + 100, 3 * 138 + 100);
  TrackMapBlocks();
  EXPECT_EQ(CurrentState.U32(GS::kEntryReason), kAfterVictory);
}

struct EntryCase {
  const char* what;
  int32_t x, y;     // leader cell
  int32_t fine_dx;  // added to the fine x
  uint16_t input;
  bool walks_in;
  uint32_t map, entrance, direction;
};

TEST_F(MapBlocksTest, WalkingOffAnEdgeEntersTheMapOfTheBlockBeyond) {
  // Home block (3, 2) alone: limits 480..604 x 276..392. Left, right, up and down lead to maps
  // 0x3101.., entrances 11..; the block beyond the top-left corner's left has nothing to enter.
  world_.At(3, 2) = Home();
  // In the order left, right, up, down, so index k gives map 0x3101 + k and entrance 11 + k.
  const std::pair<int, int> beyond[] = {{2, 2}, {4, 2}, {3, 1}, {3, 3}};
  for (int k = 0; k < 4; ++k) {
    world_.At(beyond[k].first, beyond[k].second) = {.block = 1,
                                                    .chips = 9,
                                                    .patterns = 9,
                                                    .map = static_cast<uint16_t>(0x3101 + k),
                                                    .entrance = static_cast<uint16_t>(11 + k)};
  }
  PutWorld();
  SetCamera(3 * 160, 2 * 138);
  ASSERT_TRUE(UpdateMapBlocks(true));
  // The leader triggers an edge at x = 480 on the left, 638 = 640 - 2 on the right, y = 278 = 276
  // + 2 at the top and 413 = 414 - 1 at the bottom. Each edge is paired with a position one cell
  // short of it. The right key must be held as well, and the leader must stand exactly on a cell.
  const EntryCase cases[] = {
      {"left edge", 480, 300, 0, kInputLeft, true, 0x3101, 11, 0},
      {"one cell inside the left edge", 481, 300, 0, kInputLeft, false, 0, 0, 0},
      {"left edge between two cells", 480, 300, 8, kInputLeft, false, 0, 0, 0},
      {"left edge holding right", 480, 300, 0, kInputRight, false, 0, 0, 0},
      {"right edge", 638, 300, 0, kInputRight, true, 0x3102, 12, 4},
      {"short of the right edge", 637, 300, 0, kInputRight, false, 0, 0, 0},
      {"top edge", 500, 278, 0, kInputUp, true, 0x3103, 13, 2},
      {"below the top edge", 500, 279, 0, kInputUp | kInputLeft, false, 0, 0, 0},
      {"bottom edge", 500, 413, 0, kInputDown, true, 0x3104, 14, 6},
      {"short of the bottom edge", 500, 412, 0, kInputDown, false, 0, 0, 0},
      {"left and up at the corner: left comes first", 480, 278, 0, kInputLeft | kInputUp, true,
       0x3101, 11, 0},
  };
  for (const EntryCase& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t leader = GS::Actor(0);
    CurrentState.SetI32(leader + GS::kActorX, c.x);
    CurrentState.SetI32(leader + GS::kActorY, c.y);
    // Fine positions count 16 to a cell, so an added 8 puts the leader halfway to the next one.
    CurrentState.SetI32(leader + GS::kActorFineX, c.x * 16 + c.fine_dx);
    CurrentState.SetI32(leader + GS::kActorFineY, c.y * 16);
    // Direction 7 is none of the four results 0, 2, 4 and 6, so an unwanted turn shows.
    CurrentState.SetU32(leader + GS::kActorDirection, 7);
    PendingMapChange = {};
    SetFrameInput(c.input, InputEdge);
    EXPECT_EQ(CheckBlockEntry(), c.walks_in);
    EXPECT_EQ(PendingMapChange.map, c.walks_in ? c.map : 0);
    EXPECT_EQ(PendingMapChange.entrance, c.walks_in ? c.entrance : 0);
    EXPECT_EQ(CurrentState.U32(leader + GS::kActorDirection), c.walks_in ? c.direction : 7);
  }

  // Nothing to walk into on the left: the corner gives nothing, although up would lead on.
  world_.At(2, 2).patterns = tools::WorldBlockRecord{}.patterns;
  PutWorld();
  CurrentState.SetI32(GS::Actor(0) + GS::kActorX, 480);
  CurrentState.SetI32(GS::Actor(0) + GS::kActorFineX, 480 * 16);
  CurrentState.SetI32(GS::Actor(0) + GS::kActorY, 278);
  CurrentState.SetI32(GS::Actor(0) + GS::kActorFineY, 278 * 16);
  SetFrameInput(kInputLeft | kInputUp, InputEdge);
  // Left is tried first, and its refusal ends the check even though up is held too. With up alone
  // the same position leads to map 0x3103.
  EXPECT_FALSE(CheckBlockEntry());
  SetFrameInput(kInputUp, InputEdge);
  EXPECT_TRUE(CheckBlockEntry());
  EXPECT_EQ(PendingMapChange.map, 0x3103u);
}

}  // namespace
}  // namespace zr3
