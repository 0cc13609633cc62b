#include "field/actors/route_search.h"

#include <algorithm>
#include <cstdlib>

#include "engine/input.h"
#include "engine/ui/debug_mess.h"
#include "engine/ui/sjis.h"
#include "engine/work_areas.h"
#include "field/actors/actors.h"
#include "field/map/map_blocks.h"
#include "state/little_endian.h"

namespace zr3 {

std::array<uint16_t, kRouteWindowCells> RouteWindow{};

namespace {

const SjisLiteral kOverflowText("ルート検索オーバー");

// The window's origin lies this far up and left of the goal, inside the field map.
constexpr int64_t kGoalOffsetX = 36;
constexpr int64_t kGoalOffsetY = 22;
// What a cell outside the used window reads as: blocked, neither free nor a low obstacle. The
// right half of a walker in the last column lies there.
constexpr uint16_t kOutsideCell = 1;
constexpr uint16_t kLowObstacle = 3;

struct RouteCell {
  int64_t x = 0;
  int64_t y = 0;
  bool operator==(const RouteCell&) const = default;
};

// The flood's cells waiting to be expanded, oldest first.
class RouteQueue {
 public:
  bool Full() const { return count_ == kRouteQueueSize; }
  bool Empty() const { return count_ == 0; }
  void Push(RouteCell c) {
    cells_[write_] = c;
    write_ = (write_ + 1) % kRouteQueueSize;
    ++count_;
  }
  RouteCell Pop() {
    const RouteCell c = cells_[read_];
    read_ = (read_ + 1) % kRouteQueueSize;
    --count_;
    return c;
  }

 private:
  std::array<RouteCell, kRouteQueueSize> cells_{};
  size_t count_ = 0;
  size_t write_ = 0;
  size_t read_ = 0;
};

RouteCell WindowOrigin(int32_t gx, int32_t gy) {
  return {std::clamp<int64_t>(gx - kGoalOffsetX, 0, kFieldMapWidth - kRouteWindowWidth),
          std::clamp<int64_t>(gy - kGoalOffsetY, 0, kFieldMapHeight - kRouteWindowHeight)};
}

bool Inside(int64_t x, int64_t y) {
  return x >= 0 && x < kRouteWindowWidth && y >= 0 && y < kRouteWindowHeight;
}

uint16_t& WindowCell(int64_t x, int64_t y) {
  return RouteWindow[static_cast<size_t>(y * kRouteWindowStride + x)];
}

uint16_t At(int64_t x, int64_t y) {
  return Inside(x, y) ? WindowCell(x, y) : kOutsideCell;
}

bool Marked(uint16_t v) {
  return (v & kRouteMark) != 0;
}

// A cell the flood may enter: inside, unmarked, free, with a free right half.
bool Enterable(RouteCell n) {
  if (!Inside(n.x, n.y) || At(n.x, n.y) != 0) return false;
  const uint16_t right = At(n.x + 1, n.y);
  return right == 0 || Marked(right);
}

// A corner a diagonal step cuts: free, a low obstacle, or already reached.
bool Passable(int64_t x, int64_t y) {
  const uint16_t v = At(x, y);
  return v == 0 || v == kLowObstacle || Marked(v);
}

bool CornersPassable(RouteCell c, RouteCell n) {
  return Passable(c.x, n.y) && Passable(c.x + 1, n.y) && Passable(n.x, c.y) &&
         Passable(n.x + 1, c.y);
}

// Marks n with the step back to the cell it was reached from, and queues it while there is room.
void Reach(RouteCell n, uint32_t direction, RouteQueue& queue) {
  if (queue.Full()) {
    DebugMess(kOverflowText);
  } else {
    queue.Push(n);
  }
  WindowCell(n.x, n.y) = static_cast<uint16_t>(kRouteMark + (direction ^ 4));
}

RouteCell Neighbour(RouteCell c, uint32_t direction) {
  const DirVector v = GetDirVector(direction);
  return {c.x + v.dx, c.y + v.dy};
}

// The straight neighbours, clockwise from the one toward the start; true when one was reached.
bool ExpandStraight(RouteCell c, RouteCell s, RouteQueue& queue) {
  const int64_t dx = s.x - c.x;
  const int64_t dy = s.y - c.y;
  uint32_t first = 0;
  if (std::abs(dx) > std::abs(dy)) {
    first = dx > 0 ? 4 : 0;
  } else if (dy != 0) {
    first = dy > 0 ? 6 : 2;
  }
  bool reached = false;
  for (uint32_t i = 0; i < 4; ++i) {
    const uint32_t direction = (first + 2 * i) & 7;
    const RouteCell n = Neighbour(c, direction);
    if (!Enterable(n)) continue;
    Reach(n, direction, queue);
    reached = true;
  }
  return reached;
}

// The diagonal neighbours, clockwise from the one nearest the direction of the start.
void ExpandDiagonal(RouteCell c, RouteCell s, RouteQueue& queue) {
  const uint32_t toward = DirectionToward8(static_cast<int32_t>(c.x), static_cast<int32_t>(c.y),
                                           static_cast<int32_t>(s.x), static_cast<int32_t>(s.y));
  if (toward == kNoDirection) return;
  for (uint32_t i = 0; i < 4; ++i) {
    const uint32_t direction = ((toward | 1) + 2 * i) & 7;
    const RouteCell n = Neighbour(c, direction);
    if (Enterable(n) && CornersPassable(c, n)) Reach(n, direction, queue);
  }
}

}  // namespace

void PrepareRouteWindow(int32_t gx, int32_t gy) {
  const RouteCell origin = WindowOrigin(gx, gy);
  for (int64_t y = 0; y < kRouteWindowHeight; ++y) {
    for (int64_t x = 0; x < kRouteWindowWidth; ++x) {
      const int64_t index = (origin.y + y) * kFieldMapWidth + origin.x + x;
      WindowCell(x, y) = AttributePlane != nullptr ? LoadLe16(AttributePlane + 2 * index) : 0;
    }
  }
}

void ClearRouteWindow() {
  for (int64_t y = 0; y < kRouteWindowHeight; ++y) {
    for (int64_t x = 0; x < kRouteWindowWidth; ++x) WindowCell(x, y) = 0;
  }
}

uint32_t FindRoute(int32_t sx, int32_t sy, int32_t gx, int32_t gy) {
  const RouteCell origin = WindowOrigin(gx, gy);
  const RouteCell s{sx - origin.x, sy - origin.y};
  if (!Inside(s.x, s.y)) return kNoDirection;
  RouteQueue queue;
  // The goal itself is never tested, so a walker can be led up to a blocked goal.
  RouteCell c{gx - origin.x, gy - origin.y};
  for (;;) {
    if (!ExpandStraight(c, s, queue)) ExpandDiagonal(c, s, queue);
    if (queue.Empty()) break;
    c = queue.Pop();
    if (c == s) break;
  }
  const uint16_t v = At(s.x, s.y);
  return Marked(v) ? v & 7u : kNoDirection;
}

uint32_t DirectionToward8(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  const int64_t dx = int64_t{x1} - x0;
  const int64_t dy = int64_t{y1} - y0;
  const int64_t adx = std::abs(dx);
  const int64_t ady = std::abs(dy);
  if (adx * 10 > ady * 22) return dx > 0 ? 4 : 0;
  if (adx * 22 < ady * 10) return dy > 0 ? 6 : 2;
  uint16_t bits = 0;
  if (dx < 0) bits |= kInputLeft;
  if (dx > 0) bits |= kInputRight;
  if (dy < 0) bits |= kInputUp;
  if (dy > 0) bits |= kInputDown;
  return DirMaskToIndex(bits);
}

uint32_t DirectionToward4(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  const int64_t dx = int64_t{x1} - x0;
  const int64_t dy = int64_t{y1} - y0;
  if (std::abs(dx) <= std::abs(dy)) {
    if (dy == 0) return kNoDirection;
    return dy > 0 ? 6 : 2;
  }
  return dx > 0 ? 4 : 0;
}

}  // namespace zr3
