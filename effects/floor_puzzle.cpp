/*
 * Reads the floor puzzle's zones and switches from two content tables into global arrays. Each
 * table's schema names an accept function, which builds a complete local array from the parsed
 * rows and assigns it to the global only at the end. A rejected table therefore leaves the earlier
 * contents in place, and an absent one leaves the start values: zone outlines filled with zeros,
 * and switches of size 0.
 */
#include "effects/floor_puzzle.h"

#include <string>

namespace zr3 {

namespace {

constexpr std::array<FloorZone, kFloorZones> kEmptyZones = {{
    {13, 76, 8, 8, {}},
    {50, 72, 15, 8, {}},
    {89, 40, 12, 8, {}},
}};

// ---- floor_zones.txt: one row per grid row of a zone, width values long

enum ZoneColumn { kZone, kRow, kValues };
// The entries must stand in the order of ZoneColumn, because rows are read by those numbers. The
// values column takes 8 to 15 numbers, the narrowest and widest zone; AcceptZones then checks the
// exact width.
constexpr TableColumn kZoneColumns[] = {
    {.name = "zone", .type = ColumnType::Int, .min = 0, .max = kFloorZones - 1},
    {.name = "row", .type = ColumnType::Int, .min = 0, .max = 7},
    {.name = "values", .type = ColumnType::Int, .min = 0, .max = 255, .count = 8, .max_count = 15},
};

bool AcceptZones(const ContentTable& table, std::string* error) {
  // Starting from the empty zones supplies position and size, which the file does not carry, and
  // leaves 0 in rows the file omits.
  std::array<FloorZone, kFloorZones> zones = kEmptyZones;
  std::array<std::array<bool, 8>, kFloorZones> given{};
  for (const TableRow& row : table.rows()) {
    const auto z = static_cast<size_t>(row.Int(kZone));
    const auto r = static_cast<size_t>(row.Int(kRow));
    FloorZone& zone = zones[z];
    const auto width = static_cast<size_t>(zone.width);
    // A row is identified by zone and row together, so repeats are tracked here per pair.
    if (given[z][r]) {
      *error = table.Error(
          row, "zone " + std::to_string(z) + " row " + std::to_string(r) + " is given twice");
      return false;
    }
    if (row.Count(kValues) != width) {
      *error = table.Error(
          row, "zone " + std::to_string(z) + " needs " + std::to_string(width) + " values a row");
      return false;
    }
    given[z][r] = true;
    for (size_t k = 0; k < width; ++k) {
      // Rows are packed by the zone's own width, not by 15: in zone 1, 15 wide, row 2 column 3 is
      // value 2 * 15 + 3 = 33.
      zone.values[r * width + k] = static_cast<uint8_t>(row.Int(kValues, k));
    }
  }
  FloorZones = zones;
  return true;
}

// ---- floor_switches.txt: switch k (1..34) sets event flag k

enum SwitchColumn { kSwitch, kX, kY, kWidth, kHeight, kSourceX, kSourceY };
constexpr TableColumn kSwitchColumns[] = {
    {.name = "switch", .type = ColumnType::Int, .min = 1, .max = kFloorSwitches},
    {.name = "x", .type = ColumnType::Int, .min = 0, .max = 255},
    {.name = "y", .type = ColumnType::Int, .min = 0, .max = 255},
    {.name = "width", .type = ColumnType::Int, .min = 0, .max = 255},
    {.name = "height", .type = ColumnType::Int, .min = 0, .max = 255},
    {.name = "source_x", .type = ColumnType::Int, .min = 0, .max = 255},
    {.name = "source_y", .type = ColumnType::Int, .min = 0, .max = 255},
};

bool AcceptSwitches(const ContentTable& table, std::string* /*error*/) {
  std::array<FloorSwitch, kFloorSwitches> switches{};
  for (const TableRow& row : table.rows()) {
    const auto byte = [&row](SwitchColumn c) { return static_cast<uint8_t>(row.Int(c)); };
    // Switch numbers in the file start at 1 and array indices at 0, so switch 34 fills entry 33.
    // The column limits of 0 to 255 keep the byte casts from losing anything.
    switches[static_cast<size_t>(row.Int(kSwitch) - 1)] = {
        byte(kX), byte(kY), byte(kWidth), byte(kHeight), byte(kSourceX), byte(kSourceY)};
  }
  FloorSwitches = switches;
  return true;
}

}  // namespace

std::array<FloorZone, kFloorZones> FloorZones = kEmptyZones;
std::array<FloorSwitch, kFloorSwitches> FloorSwitches{};

constexpr TableSchema kFloorZoneTableSchema{.file = "floor_zones.txt",
                                            .columns = kZoneColumns,
                                            .max_rows = kFloorZones * 8,
                                            .accept = AcceptZones,
                                            .optional = true};
constexpr TableSchema kFloorSwitchTableSchema{.file = "floor_switches.txt",
                                              .columns = kSwitchColumns,
                                              .max_rows = kFloorSwitches,
                                              .keyed = true,
                                              .accept = AcceptSwitches,
                                              .optional = true};

bool LoadFloorPuzzleTables() {
  // A damaged zone table ends the load before the switch table is read.
  return LoadContentTable(kFloorZoneTableSchema) && LoadContentTable(kFloorSwitchTableSchema);
}

}  // namespace zr3
