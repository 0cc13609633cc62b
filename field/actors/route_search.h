// The field route search: a breadth-first flood from the goal over a window of the attribute
// plane that marks each reached cell with the step leading back toward the goal, stopping at the
// walker's cell; and the two direction functions the battle shares.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace zr3 {

// The window: 44 rows of 72 used cells, at a row stride of 320 cells. A cell holds an attribute
// (0-15) or kRouteMark + the direction of the step toward the goal.
constexpr int kRouteWindowWidth = 72;
constexpr int kRouteWindowHeight = 44;
constexpr int kRouteWindowStride = 320;
constexpr size_t kRouteWindowCells = size_t{kRouteWindowStride} * kRouteWindowHeight;
constexpr uint16_t kRouteMark = 0x8000;
extern std::array<uint16_t, kRouteWindowCells> RouteWindow;
// At most this many cells wait in the flood at once.
constexpr size_t kRouteQueueSize = 128;

// Copies the attribute plane's cells of the window around goal (gx, gy) into RouteWindow.
void PrepareRouteWindow(int32_t gx, int32_t gy);
// Zeroes the used cells: every cell free.
void ClearRouteWindow();
// The direction (0-7) of the first step from (sx, sy) toward (gx, gy), all in field-map cells,
// or 8 when none is found. The window must have been prepared for the same goal. The walker is
// two cells wide: a cell is walkable when it and the cell to its right are free.
uint32_t FindRoute(int32_t sx, int32_t sy, int32_t gx, int32_t gy);

// The eight-way direction from (x0, y0) toward (x1, y1): straight when one distance exceeds
// 2.2 times the other; 8 for equal points.
uint32_t DirectionToward8(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
// The straight direction along the larger distance (vertical on ties); 8 for equal points.
uint32_t DirectionToward4(int32_t x0, int32_t y0, int32_t x1, int32_t y1);

}  // namespace zr3
