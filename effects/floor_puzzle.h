// The floor-switch puzzle of one map, which lies in map block (17, 41): its floor zones and
// switches, read at start-up from the content tables tables/floor_zones.txt and
// tables/floor_switches.txt (docs/tables.md). A data set without them has an empty puzzle: every
// zone value is 0 and no switch covers a cell.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/content_table.h"

namespace zr3 {

// A zone is a grid of width x height values, each covering 2 x 2 cells from (x0, y0) of the
// leader's block; a switch is a width x height patch of the patch plane at
// (source x + width, source y) copied to (x, y).
struct FloorZone {
  int32_t x0, y0, width, height;
  std::array<uint8_t, 15 * 8> values;  // row by row, width values a row
};
struct FloorSwitch {
  uint8_t x, y, width, height, source_x, source_y;
};
constexpr size_t kFloorZones = 3;
constexpr size_t kFloorSwitches = 34;
extern std::array<FloorZone, kFloorZones> FloorZones;
// Switch k sets event flag k + 1.
extern std::array<FloorSwitch, kFloorSwitches> FloorSwitches;

extern const TableSchema kFloorZoneTableSchema;
extern const TableSchema kFloorSwitchTableSchema;
// Both tables; false (and one line on stderr) when one is damaged.
bool LoadFloorPuzzleTables();

}  // namespace zr3
