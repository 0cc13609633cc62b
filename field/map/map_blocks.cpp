/*
 * Turns the camera's cell into a window of 2 x 2 world blocks and finds when the leader walks out
 * of the map. TrackMapBlocks asks UpdateMapBlocks whether the window moved and, if so, loads the
 * four blocks. CheckBlockEntry relies on the scroll limits that UpdateMapBlocks left in
 * CurrentState, so an update must come first. Cell and table access tolerates work areas that are
 * still null.
 */
#include "field/map/map_blocks.h"

#include "engine/input.h"
#include "engine/timers.h"
#include "engine/work_areas.h"
#include "field/map/map_chips.h"
#include "field/map/map_entry.h"
#include "field/map/map_loaders.h"
#include "state/game_state.h"
#include "state/little_endian.h"

namespace zr3 {

MapChange PendingMapChange;

namespace {

using GS = GameState;

constexpr size_t kWorldRecordBytes = 12;
constexpr size_t kFieldMapCells = size_t{kFieldMapWidth} * kFieldMapHeight;

// The view is 36 x 22 cells: the camera's right and bottom limits keep it inside the blocks.
constexpr int32_t kViewWidth = 36;
constexpr int32_t kViewHeight = 22;
// The leader stands this far right of and below the camera cell's limits at an edge.
constexpr int32_t kRightEdgeReach = 34;
constexpr int32_t kBottomEdgeReach = 21;
constexpr int32_t kTopEdgeReach = 2;

// Gives the address of a cell's low byte, or null. Cells take two bytes in rows of 320, so (5, 2)
// lies at byte 2 * (2 * 320 + 5) = 1290.
uint8_t* CellAt(int plane, int x, int y) {
  if (plane < 0 || plane >= kMapPlaneCount || MapPlanes[plane] == nullptr) return nullptr;
  if (x < 0 || x >= kFieldMapWidth || y < 0 || y >= kFieldMapHeight) return nullptr;
  return MapPlanes[plane] + 2 * (size_t(y) * kFieldMapWidth + x);
}

// Blocks of one map that scroll into each other: the same pattern table, chip set and map
// number as the map now shown.
bool JoinsCurrentMap(int32_t bx, int32_t by) {
  const WorldBlock r = GetWorldBlock(bx, by);
  return r.patterns == CurrentState.U32(GS::kMapPatterns) &&
         r.chips == CurrentState.U32(GS::kMapChips) && r.map == CurrentState.U32(GS::kMapNumber);
}

// A neighbour that joins the current map widens the range by one block on its side. For bx 2, x is
// 320: the right limit is 320 + 160 - 36 = 444 alone and 604 with a joining block. The grid tests
// come first because GetWorldBlock reports a fault for a block outside the grid.
void SetScrollLimits(int32_t bx, int32_t by) {
  const int32_t x = bx * kBlockWidth;
  const int32_t y = by * kBlockHeight;
  const bool left = bx > 0 && JoinsCurrentMap(bx - 1, by);
  const bool right = bx < kWorldBlocks - 1 && JoinsCurrentMap(bx + 1, by);
  const bool up = by > 0 && JoinsCurrentMap(bx, by - 1);
  const bool down = by < kWorldBlocks - 1 && JoinsCurrentMap(bx, by + 1);
  CurrentState.SetI32(GS::kScrollLeft, left ? x - kBlockWidth : x);
  CurrentState.SetI32(GS::kScrollRight, x + (right ? kBlockWidth : 0) + kBlockWidth - kViewWidth);
  CurrentState.SetI32(GS::kScrollTop, up ? y - kBlockHeight : y);
  CurrentState.SetI32(GS::kScrollBottom,
                      y + (down ? kBlockHeight : 0) + kBlockHeight - kViewHeight);
}

// One way off the map: when it applies, the neighbour block (dx, dy) away and the direction
// the leader then faces.
struct EdgeExit {
  bool applies;
  int32_t dx;
  int32_t dy;
  uint32_t direction;
};

}  // namespace

uint16_t MapCell(int plane, int x, int y) {
  const uint8_t* cell = CellAt(plane, x, y);
  return cell != nullptr ? LoadLe16(cell) : 0;
}

void SetMapCell(int plane, int x, int y, uint16_t value) {
  if (uint8_t* cell = CellAt(plane, x, y)) StoreLe16(cell, value);
}

void CheckMapBlock(std::span<uint8_t> block) {
  bool outside = false;
  // A trailing odd byte is left alone, and an empty block passes untouched.
  for (size_t at = 0; at + 1 < block.size(); at += 2) {
    const uint16_t cell = LoadLe16(&block[at]);
    if ((cell & kCellChipMask) < kFirstScratchChip) continue;
    // Only the top four bits survive: 0x5C00 becomes 0x5000.
    StoreLe16(&block[at], cell & ~kCellChipMask);
    outside = true;
  }
  if (outside) ReportMapFault(MapFault::CellOutside);
}

void BuildMapAttributes() {
  const uint8_t* cells = MapPlanes[0];
  if (cells == nullptr || AttributePlane == nullptr) return;
  for (size_t i = 0; i < kFieldMapCells; ++i) {
    // This is a copy: SetMapCell does not update it, so a later change to plane 0 shows here only
    // after another build.
    StoreLe16(AttributePlane + 2 * i, LoadLe16(cells + 2 * i) >> kCellAttributeShift);
  }
}

WorldBlock GetWorldBlock(int32_t bx, int32_t by) {
  if (bx < 0 || bx >= kWorldBlocks || by < 0 || by >= kWorldBlocks) {
    ReportMapFault(MapFault::WorldOutside);
    return {};
  }
  if (MapTable == nullptr) return {};
  // Records run row by row: block (3, 1) starts at byte (48 + 3) * 12 = 612.
  const uint8_t* r = MapTable + (size_t(by) * kWorldBlocks + bx) * kWorldRecordBytes;
  return {LoadLe16(r),     LoadLe16(r + 2), LoadLe16(r + 4),
          LoadLe16(r + 6), LoadLe16(r + 8), LoadLe16(r + 10)};
}

bool UpdateMapBlocks(bool force) {
  const int32_t bx = CurrentState.I32(GS::kCameraX) / kBlockWidth;
  const int32_t by = CurrentState.I32(GS::kCameraY) / kBlockHeight;
  // The limits also depend on the current map's patterns, chips and number, which can change while
  // the block stays the same; force covers that case.
  if (!force && bx == CurrentState.I32(GS::kBlockX) && by == CurrentState.I32(GS::kBlockY)) {
    return false;
  }
  CurrentState.SetI32(GS::kBlockX, bx);
  CurrentState.SetI32(GS::kBlockY, by);
  CurrentState.SetI32(GS::kOriginX, bx * kBlockWidth);
  CurrentState.SetI32(GS::kOriginY, by * kBlockHeight);
  SetScrollLimits(bx, by);
  return true;
}

void TrackMapBlocks() {
  if (!UpdateMapBlocks(false)) return;
  const int32_t bx = CurrentState.I32(GS::kBlockX);
  const int32_t by = CurrentState.I32(GS::kBlockY);
  for (int q = 0; q < 4; ++q) {
    // The quadrants go left to right, then down: 3 is (bx + 1, by + 1). A neighbour past the grid
    // yields the empty block id.
    const uint16_t id = GetWorldBlock(bx + q % 2, by + q / 2).block;
    CurrentState.SetU32(GS::kQuadrantBlocks + 4 * q, id);
    LoadMap(id, q);
  }
  RunMapStartScript();
  StartFrameWait(0);
}

bool CheckBlockEntry() {
  const size_t leader = GS::Actor(0);
  const int32_t x = CurrentState.I32(leader + GS::kActorX);
  const int32_t y = CurrentState.I32(leader + GS::kActorY);
  // Fine positions count 16 to a cell, so a leader at x 10 must have fine x 160; between cells no
  // exit is taken. The 64-bit product cannot overflow.
  if (int64_t{CurrentState.I32(leader + GS::kActorFineX)} != int64_t{x} * 16 ||
      int64_t{CurrentState.I32(leader + GS::kActorFineY)} != int64_t{y} * 16) {
    return false;
  }
  const int32_t bx = x / kBlockWidth;
  const int32_t by = y / kBlockHeight;
  const int64_t left = CurrentState.I32(GS::kScrollLeft);
  const int64_t right = CurrentState.I32(GS::kScrollRight);
  const int64_t top = CurrentState.I32(GS::kScrollTop);
  const int64_t bottom = CurrentState.I32(GS::kScrollBottom);
  // The block tests keep the step within the grid along its own axis. With a right limit of 444,
  // the exit starts at column 444 + 34 = 478, one before the map's last column.
  const EdgeExit exits[] = {
      {bx >= 1 && x <= left && (InputRaw & kInputLeft), -1, 0, 0},
      {bx < kWorldBlocks - 1 && x >= right + kRightEdgeReach && (InputRaw & kInputRight), 1, 0, 4},
      {by >= 1 && y <= top + kTopEdgeReach && (InputRaw & kInputUp), 0, -1, 2},
      {by < kWorldBlocks - 1 && y >= bottom + kBottomEdgeReach && (InputRaw & kInputDown), 0, 1, 6},
  };
  for (const EdgeExit& exit : exits) {
    if (!exit.applies) continue;
    const WorldBlock beyond = GetWorldBlock(bx + exit.dx, by + exit.dy);
    // Only the first exit that applies counts, in the order left, right, up, down; if it is
    // closed, the others are not tried.
    if (beyond.patterns == kNoWalkIn) return false;
    // PendingMapChange keeps its old value on every false return, so it is meaningful only after
    // true.
    PendingMapChange = {beyond.map, beyond.entrance};
    CurrentState.SetU32(leader + GS::kActorDirection, exit.direction);
    return true;
  }
  return false;
}

}  // namespace zr3
