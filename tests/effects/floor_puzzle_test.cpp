// The floor-switch puzzle's tables: read into the zones and switches, refused when damaged with
// the file and line named, and an empty puzzle when a data set leaves them out.
#include "effects/floor_puzzle.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/system.h"
#include "tests/support/saved_globals.h"
#include "tests/support/temp_dir.h"

namespace zr3 {
namespace {

// The header lets a row carry 8 to 15 values because the zones differ in width: 8 for zone 0, 15
// for zone 1 and 12 for zone 2. Each row here fills its zone's width exactly.
constexpr char kZones[] =
    "columns zone row values*8..15\n"
    "0 0  9 0 0 0 0 0 0 1\n"
    "1 7  1 2 3 4 5 6 7 8 9 10 11 12 13 14 255\n"
    "2 3  0 0 0 0 0 0 0 0 0 0 0 4\n";
// Switch 34 comes before switch 1, so rows need not be in order. These are also the lowest and
// highest numbers accepted, and the six fields of each row all differ, so two swapped columns
// would show.
constexpr char kSwitches[] =
    "columns switch x y width height source_x source_y\n"
    "34 255 254 253 252 251 250\n"
    "1  30 20 2 1 10 5\n";

// Installing a table writes to globals that outlive a test, so the members take hold of both
// before a test body runs.
class FloorPuzzleTableTest : public TempDirTest {
 protected:
  SavedGlobal<decltype(FloorZones)> saved_zones_{FloorZones};
  SavedGlobal<decltype(FloorSwitches)> saved_switches_{FloorSwitches};
};

TEST_F(FloorPuzzleTableTest, RowsFillTheirZonesAndSwitchesByNumber) {
  std::string error;
  ASSERT_TRUE(InstallContentTable(kFloorZoneTableSchema, kZones, &error)) << error;
  ASSERT_TRUE(InstallContentTable(kFloorSwitchTableSchema, kSwitches, &error)) << error;
  // Places and sizes stay the zones' own.
  EXPECT_EQ(FloorZones[1].x0, 50);
  EXPECT_EQ(FloorZones[1].y0, 72);
  EXPECT_EQ(FloorZones[2].width, 12);
  EXPECT_EQ(FloorZones[0].values[0], 9);
  EXPECT_EQ(FloorZones[0].values[7], 1);
  EXPECT_EQ(FloorZones[0].values[8], 0) << "a row left out holds 0s";
  // Values lie row by row at the zone's own width: row 7 of zone 1 starts at 7 * 15 = 105 and ends
  // at 119.
  EXPECT_EQ(FloorZones[1].values[7 * 15], 1);
  EXPECT_EQ(FloorZones[1].values[7 * 15 + 14], 255);
  EXPECT_EQ(FloorZones[2].values[3 * 12 + 11], 4);
  // Switch numbers start at 1 and array indexes at 0, so switch 34 is entry 33.
  const FloorSwitch& first = FloorSwitches[0];
  const FloorSwitch& last = FloorSwitches[33];
  EXPECT_EQ(
      (std::array{first.x, first.y, first.width, first.height, first.source_x, first.source_y}),
      (std::array<uint8_t, 6>{30, 20, 2, 1, 10, 5}));
  EXPECT_EQ((std::array{last.x, last.y, last.width, last.height, last.source_x, last.source_y}),
            (std::array<uint8_t, 6>{255, 254, 253, 252, 251, 250}));
  EXPECT_EQ(FloorSwitches[1].height, 0) << "a switch left out covers nothing";
}

TEST_F(FloorPuzzleTableTest, ADamagedRowIsNamedAndChangesNothing) {
  std::string error;
  // Good tables go in first, so that a refused one has something to spoil: the 9 and the 255
  // checked after each case come from here.
  ASSERT_TRUE(InstallContentTable(kFloorZoneTableSchema, kZones, &error)) << error;
  ASSERT_TRUE(InstallContentTable(kFloorSwitchTableSchema, kSwitches, &error)) << error;
  struct Case {
    const TableSchema* schema;
    const char* row;
    const char* error;
  };
  const Case cases[] = {
      {&kFloorZoneTableSchema, "1 0  0 0 0 0 0 0 0 0", "line 2: zone 1 needs 15 values a row"},
      {&kFloorZoneTableSchema, "2 0  0 0 0 0 0 0 0 0 0 0 0 0 0", "line 2: zone 2 needs 12"},
      {&kFloorZoneTableSchema, "0 8  0 0 0 0 0 0 0 0", "line 2: row"},
      {&kFloorZoneTableSchema, "3 0  0 0 0 0 0 0 0 0", "line 2: zone"},
      {&kFloorZoneTableSchema, "0 0  0 0 0 0 0 0 0 256", "line 2: values"},
      {&kFloorZoneTableSchema, "0 1  0 0 0 0 0 0 0 0\n0 1  1 1 1 1 1 1 1 1",
       "line 3: zone 0 row 1 is given twice"},
      {&kFloorSwitchTableSchema, "0 1 1 1 1 1 1", "line 2: switch"},
      {&kFloorSwitchTableSchema, "35 1 1 1 1 1 1", "line 2: switch"},
      {&kFloorSwitchTableSchema, "1 1 1 1 1 1 256", "line 2: source_y"},
      {&kFloorSwitchTableSchema, "1 1 1 1 1 1 1\n1 2 2 2 2 2 2", "line 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    const std::string head = c.schema == &kFloorZoneTableSchema
                                 ? "columns zone row values*8..15\n"
                                 : "columns switch x y width height source_x source_y\n";
    EXPECT_FALSE(InstallContentTable(*c.schema, head + c.row + "\n", &error));
    EXPECT_TRUE(error.starts_with(std::string("tables/") + c.schema->file)) << error;
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    EXPECT_EQ(FloorZones[0].values[0], 9);
    EXPECT_EQ(FloorSwitches[33].x, 255);
  }
}

// Start-up with the files left out installs an empty puzzle; a damaged file stops it with one
// line that names the file.
TEST_F(FloorPuzzleTableTest, MissingTablesMakeAnEmptyPuzzleAndADamagedOneStopsStartUp) {
  std::string error;
  ASSERT_TRUE(InstallContentTable(kFloorZoneTableSchema, kZones, &error)) << error;
  ASSERT_TRUE(InstallContentTable(kFloorSwitchTableSchema, kSwitches, &error)) << error;
  // The directory has no tables folder yet, so the load finds neither file and must clear the
  // values installed above.
  platform::SetProgramDirectory(dir_);
  EXPECT_TRUE(LoadFloorPuzzleTables());
  for (const FloorZone& zone : FloorZones) {
    for (uint8_t v : zone.values) ASSERT_EQ(v, 0);
  }
  for (const FloorSwitch& s : FloorSwitches) EXPECT_EQ(s.height, 0);
  EXPECT_EQ(FloorZones[2].x0, 89);

  std::filesystem::create_directories(dir_ + "/tables");
  std::ofstream(dir_ + "/tables/floor_switches.txt") << kSwitches << "2 1 1 1\n";
  testing::internal::CaptureStderr();
  EXPECT_FALSE(LoadFloorPuzzleTables());
  // Searching backwards from position 0 can match only at the very start, so this checks the
  // prefix.
  EXPECT_EQ(
      testing::internal::GetCapturedStderr().rfind("zr3: tables/floor_switches.txt line 4", 0), 0u);
}

}  // namespace
}  // namespace zr3
