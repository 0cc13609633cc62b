// The field map drawn from rows of characters, each character one cell, with the attribute
// plane rebuilt. Letters stand on ground and report where they were drawn, so a grid can place
// characters, starts and goals. FieldGridTest brings the work areas up with the planes cleared.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/work_areas.h"
#include "field/map/map_blocks.h"
#include "tests/support/saved_globals.h"
#include "tools/map_builder.h"

namespace zr3 {

struct GridCell {
  int x = 0;
  int y = 0;
  bool operator==(const GridCell&) const = default;
  friend std::ostream& operator<<(std::ostream& out, GridCell c) {
    return out << "(" << c.x << ", " << c.y << ")";
  }
};

constexpr uint16_t kGround = tools::Cell(1);
constexpr uint16_t kWall = tools::Cell(1, 1);
constexpr uint16_t kLowObstacle = tools::Cell(1, 3);

// Every plane of the field map cleared (the work areas must be up).
inline void ClearFieldPlanes() {
  for (int plane = 0; plane < kMapPlaneCount; ++plane) {
    std::memset(MapPlanes[plane], 0, kMapPlaneBytes);
  }
}

// Draws rows from field cell (x, y): '.' ground, '#' a wall (attribute 1), '3' a low obstacle
// (attribute 3), a letter ground, any character of the legend its cell. Gives each letter's last
// cell.
inline std::map<char, GridCell> DrawField(int x, int y, const std::vector<std::string>& rows,
                                          const std::map<char, uint16_t>& legend = {}) {
  std::map<char, GridCell> letters;
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    for (int c = 0; c < static_cast<int>(rows[r].size()); ++c) {
      const char ch = rows[r][c];
      uint16_t cell = kGround;
      if (ch == '#') cell = kWall;
      if (ch == '3') cell = kLowObstacle;
      if (std::isalpha(static_cast<unsigned char>(ch))) letters[ch] = {x + c, y + r};
      if (const auto it = legend.find(ch); it != legend.end()) cell = it->second;
      SetMapCell(0, x + c, y + r, cell);
    }
  }
  BuildMapAttributes();
  return letters;
}

// Fills the whole main layer with one cell.
inline void FillField(uint16_t cell) {
  for (int y = 0; y < kFieldMapHeight; ++y) {
    for (int x = 0; x < kFieldMapWidth; ++x) SetMapCell(0, x, y, cell);
  }
  BuildMapAttributes();
}

class FieldGridTest : public ::testing::Test {
  SavedGlobal<MoveBoxRecord> saved_move_box_{MoveBox};

 protected:
  void SetUp() override {
    ASSERT_TRUE(AllocWorkAreas());
    ClearFieldPlanes();
  }
  void TearDown() override { FreeWorkAreas(); }
};

}  // namespace zr3
