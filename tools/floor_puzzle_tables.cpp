/*
 * Formats rows of numbers as text tables, one line a row under a comment and a "columns" line, and
 * writes the sample room's two tables to disk. The sample rows are built once, on first use, and
 * handed out by reference for the rest of the program.
 */
#include "tools/floor_puzzle_tables.h"

#include <filesystem>

#include "tools/archive_writer.h"

namespace zr3::tools {

const std::vector<FloorZoneRow>& SampleFloorZones() {
  static const std::vector<FloorZoneRow> rows = [] {
    std::vector<FloorZoneRow> made;
    for (int32_t r = 0; r < 8; ++r) {
      FloorZoneRow row{.zone = 0, .row = r, .values = {}};
      // The halves of r and k pick the quarter: row 0 becomes 1 1 1 1 2 2 2 2 and row 4 becomes 3
      // 3 3 3 1 1 1 1.
      for (int32_t k = 0; k < 8; ++k)
        row.values.push_back(r < 4 ? (k < 4 ? 1 : 2) : (k < 4 ? 3 : 1));
      made.push_back(row);
    }
    return made;
  }();
  return rows;
}

const std::vector<FloorSwitchRow>& SampleFloorSwitches() {
  static const std::vector<FloorSwitchRow> rows = {
      {.number = 1, .x = 30, .y = 80, .width = 4, .height = 2, .source_x = 0, .source_y = 0},
      {.number = 2, .x = 38, .y = 75, .width = 2, .height = 2, .source_x = 0, .source_y = 4},
  };
  return rows;
}

std::string FloorZoneTableText(std::span<const FloorZoneRow> rows) {
  std::string text =
      "# The floor zones: zone 0 at cell (13, 76), 8 values a row; zone 1 at (50, 72), 15;\n"
      "# zone 2 at (89, 40), 12; 8 rows each, a value for 2 x 2 cells.\n"
      "columns zone row values*8..15\n";
  for (const FloorZoneRow& row : rows) {
    text += std::to_string(row.zone) + " " + std::to_string(row.row);
    for (const int32_t v : row.values) text += " " + std::to_string(v);
    text += "\n";
  }
  return text;
}

std::string FloorSwitchTableText(std::span<const FloorSwitchRow> rows) {
  std::string text =
      "# The floor switches of block (17, 41): switch k sets event flag k.\n"
      "columns switch x y width height source_x source_y\n";
  for (const FloorSwitchRow& r : rows) {
    // source_y stays out of this list so that the line ends without a trailing space: switch 1
    // gives "1 30 80 4 2 0 0".
    for (const int32_t v : {r.number, r.x, r.y, r.width, r.height, r.source_x}) {
      text += std::to_string(v) + " ";
    }
    text += std::to_string(r.source_y) + "\n";
  }
  return text;
}

bool WriteFloorPuzzleTables(const std::string& directory) {
  const std::filesystem::path folder = std::filesystem::path(directory) / "tables";
  // The switches are written only once the zones have succeeded, so a false result can still leave
  // a new zone table behind.
  return WriteFileText(folder / "floor_zones.txt", FloorZoneTableText(SampleFloorZones())) &&
         WriteFileText(folder / "floor_switches.txt", FloorSwitchTableText(SampleFloorSwitches()));
}

}  // namespace zr3::tools
