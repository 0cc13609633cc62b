/*
 * Holds made-up attack animation rows and writes them as two text tables. The sample functions
 * build their rows once and return references that stay valid for the rest of the program, the
 * text functions turn rows into lines of decimal numbers, and WriteAttackPoseTables joins the two.
 */
#include "tools/attack_pose_tables.h"

#include <cstdint>
#include <filesystem>

#include "tools/archive_writer.h"

namespace zr3::tools {

const std::vector<AttackPoseRowText>& SampleAttackPoses() {
  static const std::vector<AttackPoseRowText> rows = [] {
    std::vector<AttackPoseRowText> made;
    for (int32_t m = 0; m < 24; ++m) {
      // 0x87 is pose 7 with the hit bit 0x80; 0xC7 adds 0x40 for a strong hit, used by rows 20 to
      // 23.
      const int32_t swing = m < 20 ? 0x87 : 0xC7;
      made.push_back({.row = m, .steps = {5, 6, swing, 6, 0xFF}});
    }
    made.push_back({.row = 24, .steps = {1, 2, 0x83, 2, 0xFF}});
    made.push_back({.row = 25, .steps = {1, 0x82, 1, 0xC3, 2, 0xFF}});
    return made;
  }();
  return rows;
}

const std::vector<MonsterPoseRowText>& SampleMonsterPoses() {
  static const std::vector<MonsterPoseRowText> rows = [] {
    std::vector<MonsterPoseRowText> made;
    // Rows 24 and 25 must exist in the attack table; monster 5, for example, gets 24 + 1 = 25.
    for (int32_t k = 0; k < 256; ++k) made.push_back({.monster = k, .row = 24 + k % 2});
    return made;
  }();
  return rows;
}

std::string AttackPoseTableText(std::span<const AttackPoseRowText> rows) {
  std::string text = "# The attack animations: up to ten steps, 0xFF ends, 0x80 hits, 0x40 hard\n";
  text += "columns row steps*1..10\n";
  for (const AttackPoseRowText& row : rows) {
    text += std::to_string(row.row);
    // Steps are printed in decimal though the heading names them in hex: row 0 becomes "0 5 6 135
    // 6 255".
    for (const int32_t step : row.steps) text += " " + std::to_string(step);
    text += "\n";
  }
  return text;
}

std::string MonsterPoseTableText(std::span<const MonsterPoseRowText> rows) {
  std::string text = "# The attack animation row of each monster\ncolumns monster row\n";
  for (const MonsterPoseRowText& row : rows) {
    text += std::to_string(row.monster) + " " + std::to_string(row.row) + "\n";
  }
  return text;
}

bool WriteAttackPoseTables(const std::string& directory) {
  const std::filesystem::path folder = std::filesystem::path(directory) / "tables";
  // The second table is not attempted when the first one fails.
  return WriteFileText(folder / "attack_poses.txt", AttackPoseTableText(SampleAttackPoses())) &&
         WriteFileText(folder / "monster_poses.txt", MonsterPoseTableText(SampleMonsterPoses()));
}

}  // namespace zr3::tools
