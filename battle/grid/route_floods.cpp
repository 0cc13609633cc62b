/*
 * Finds routes over the battle field by flooding outward from a participant's cell through the
 * open cells of the working map. Callers first load the pass map, then mark bodies or limit the
 * radius if wanted, and flood last; the flood writes its marks into the same map. One loop serves
 * three uses: back directions for StepTowards, the reachable cells in MoveAreaMap, and distances.
 * RouteRing hands cells out in the order they were reached, so nearer cells spread first and
 * routes are the shortest in steps.
 */
#include "battle/grid/route_floods.h"

#include "battle/grid/collision_maps.h"
#include "engine/ui/debug_mess.h"
#include "engine/ui/sjis.h"
#include "field/actors/actors.h"
#include "field/actors/route_search.h"
#include "state/game_state.h"

namespace zr3 {

namespace {

const SjisLiteral kOverflowText("戦闘ルート検索オーバー");

// The floods' cells: columns 0-35, rows 0-21.
constexpr int32_t kRouteColumns = 36;
constexpr int32_t kRouteRows = 22;
constexpr int32_t kMaxRadius = 64;

// How a flood marks what it reaches.
enum class FloodKind { kBackDirection, kMoveArea, kDistance };

// The neighbour of cell (x, y) at index in direction, or -1 outside the floods' cells.
int32_t StepIndex(int32_t index, int32_t x, int32_t y, uint32_t direction) {
  const DirVector v = GetDirVector(direction);
  const int32_t nx = x + v.dx;
  const int32_t ny = y + v.dy;
  if (nx < 0 || nx >= kRouteColumns || ny < 0 || ny >= kRouteRows) return -1;
  return index + v.dy * kFieldColumns + v.dx;
}

void Flood(const RouteContext& ctx, FloodKind kind) {
  const int32_t start = FieldIndexOf({ctx.x, ctx.y});
  if (start < 0) return;  // a body outside the field has no route
  // Marking the start keeps the flood from entering it again. In the other floods a neighbour may
  // enter it like any open cell, which also opens it in the move area.
  if (kind == FloodKind::kBackDirection) SetWorkCell(start, kWorkStart);
  RouteRing ring;
  int32_t cell = start;
  for (;;) {
    const uint16_t here = WorkCell(cell);
    // An unmarked start counts as distance 0, so its neighbours get 0x8001.
    const uint16_t distance = (here & kWorkReached) != 0 ? here & 0x7FFF : 0;
    const int32_t x = cell % kFieldColumns;
    const int32_t y = cell / kFieldColumns;
    for (uint32_t i = 0; i < 4; ++i) {
      // Straight directions only, beginning with the one toward the goal. The first to reach a
      // cell marks it, so this order decides between routes of equal length.
      const uint32_t direction = (ctx.dir + 2 * i) & 7;
      const int32_t next = StepIndex(cell, x, y, direction);
      if (next < 0 || WorkCell(next) != 0) continue;
      // With a full ring the neighbour is still marked below, but nothing spreads from it.
      if (!ring.Push(next)) DebugMess(kOverflowText);
      if (kind == FloodKind::kDistance) {
        SetWorkCell(next, static_cast<uint16_t>(kWorkReached + distance + 1));
      } else {
        // Flipping bit 2 reverses a direction: a cell entered going right (4) stores 0, left, the
        // way back.
        SetWorkCell(next, static_cast<uint16_t>(kWorkReached | (direction ^ 4)));
      }
      if (kind == FloodKind::kMoveArea) {
        MoveAreaMap[static_cast<size_t>(next)] = 0;
        // Flood columns end at 35, so the cell to the right is still in the same row.
        MoveAreaMap[static_cast<size_t>(next) + 1] = 0;
      }
    }
    if (ring.Empty()) break;
    cell = ring.Pop();
  }
}

RouteContext ContextOf(const BattleChar& actor) {
  const uint32_t body = BodyRecord(actor);
  const FieldCell c = BodyCell(body);
  return {c.x, c.y, 0, BodySizeClass(body)};
}

// The integer square root: the largest h with h x h <= n.
int32_t IntSqrt(int32_t n) {
  int32_t h = 0;
  while ((h + 1) * (h + 1) <= n) ++h;
  return h;
}

}  // namespace

bool RouteRing::Push(int32_t index) {
  if (count_ == kSize) return false;
  cells_[(read_ + count_) % kSize] = index;
  ++count_;
  return true;
}

// Does not test for an empty ring; the caller has to ask Empty first.
int32_t RouteRing::Pop() {
  const int32_t index = cells_[read_];
  read_ = (read_ + 1) % kSize;
  --count_;
  return index;
}

void InitRouteSearch(RouteContext& ctx, const BattleChar& actor, int32_t gx, int32_t gy) {
  ctx = ContextOf(actor);
  ctx.dir = DirectionToward4(ctx.x, ctx.y, gx, gy);
  LoadWorkMap(ctx.size_class);
}

void FloodRouteFrom(const RouteContext& ctx) {
  Flood(ctx, FloodKind::kBackDirection);
}

void FloodRoute(const RouteContext& ctx) {
  MoveAreaMap.fill(0x0101);
  Flood(ctx, FloodKind::kMoveArea);
}

void FloodDistance(const RouteContext& ctx) {
  Flood(ctx, FloodKind::kDistance);
}

// Between cells it returns the current facing, so a walk under way is not turned. kNoDirection
// means that the goal is the start, lies outside the field or was not reached, which includes a
// goal cell blocked by another body.
uint32_t StepTowards(const BattleChar& actor, int32_t gx, int32_t gy) {
  const uint32_t body = BodyRecord(actor);
  if (!ActorOnCell(body))
    return static_cast<uint32_t>(ActorField(body, GameState::kActorDirection));
  RouteContext ctx;
  InitRouteSearch(ctx, actor, gx, gy);
  MarkOccupiedCells(actor);
  FloodRouteFrom(ctx);
  int32_t cell = FieldIndexOf({gx, gy});
  const int32_t start = FieldIndexOf({ctx.x, ctx.y});
  if (cell < 0 || start < 0 || (WorkCell(cell) & kWorkReached) == 0) return kNoDirection;
  // The back directions lead to the start; no route is longer than the grid.
  uint32_t back = kNoDirection;
  for (size_t steps = 0; cell != start && steps < kFieldCells; ++steps) {
    // Followed from the goal, the last back direction read belongs to the cell next to the start.
    // From (5, 5) to (7, 5) both cells store 0, left, and the reverse, 4, is the first step. The
    // start's own mark is never decoded, because the loop ends on its index.
    back = WorkCell(cell) & 7u;
    const DirVector v = GetDirVector(back);
    cell += v.dy * kFieldColumns + v.dx;
  }
  return cell == start && back != kNoDirection ? back ^ 4 : kNoDirection;
}

void ComputeMoveArea(const BattleChar& actor, int32_t radius) {
  RouteContext ctx = ContextOf(actor);
  LoadWorkMap(ctx.size_class);
  MarkOccupiedCells(actor);
  // A negative radius sets no limit. The disc has to be cut before the flood, which sees only what
  // the working map holds.
  if (radius >= 0) LimitRouteToRadius(ctx, radius);
  FloodRoute(ctx);
}

void LimitRouteToRadius(const RouteContext& ctx, int32_t r) {
  // Past this the disc covers the whole field; the bound keeps r x r small.
  if (r > kMaxRadius) r = kMaxRadius;
  for (int32_t y = 0; y < kFieldRows; ++y) {
    const int32_t dy = y - ctx.y;
    const bool row_open = dy >= -r && dy <= r;
    const int32_t h = row_open ? IntSqrt(r * r - dy * dy) : 0;
    for (int32_t x = 0; x < kFieldColumns; ++x) {
      // Only closes cells, so walls and marked bodies stay. The disc reaches one column further to
      // the right: with r = 5 and dy = 3, h is 4 and the columns from x - 4 to x + 5 stay.
      if (!row_open || x < ctx.x - h || x > ctx.x + h + 1) {
        SetWorkCell(y * kFieldColumns + x, kWorkBlocked);
      }
    }
  }
}

// Other bodies are not marked, so the distances lead through participants and around walls only.
// They stay in the working map until it is next loaded.
void ComputeDistanceMap(const BattleChar& actor) {
  const RouteContext ctx = ContextOf(actor);
  LoadWorkMap(ctx.size_class);
  FloodDistance(ctx);
}

}  // namespace zr3
