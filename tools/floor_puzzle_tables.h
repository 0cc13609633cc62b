// The floor-switch puzzle's tables (tables/floor_zones.txt, tables/floor_switches.txt) as text,
// and the sample rows of the puzzle room that the sample data set puts in block (17, 41).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zr3::tools {

// One grid row of a zone: as many values as the zone is wide (8, 15 or 12).
struct FloorZoneRow {
  int32_t zone = 0;
  int32_t row = 0;
  std::vector<int32_t> values;
};
// Switch 1..34 (the event flag it sets) and its six bytes.
struct FloorSwitchRow {
  int32_t number = 1;
  int32_t x = 0, y = 0, width = 0, height = 0, source_x = 0, source_y = 0;
};

// Zone 0 (cells 13..28 x 76..91 of the block) in four quarters of 4 x 4 values: 1 upper left,
// 2 upper right, 3 lower left, 1 lower right; zones 1 and 2 are left out (all 0).
const std::vector<FloorZoneRow>& SampleFloorZones();
// Switch 1 is the bridge plate: cells 30..33 x 80..81 (the plate, then the channel at 32..33);
// switch 2 the door plate: cells 38..39 x 75..76 (the door, then the plate below it). Each
// takes its open cells from the patch block at (source x + width, source y); its closed ones lie
// at (source x, source y).
const std::vector<FloorSwitchRow>& SampleFloorSwitches();

std::string FloorZoneTableText(std::span<const FloorZoneRow> rows);
std::string FloorSwitchTableText(std::span<const FloorSwitchRow> rows);

// Writes both tables with the sample rows under directory's tables folder.
bool WriteFloorPuzzleTables(const std::string& directory);

}  // namespace zr3::tools
