// The attack pose tables (tables/attack_poses.txt, tables/monster_poses.txt) as text, and the
// sample rows made up for this project.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zr3::tools {

// Up to ten steps: 0xFF ends the row, 0x80 marks a hit, 0x40 with it a strong one, the low six
// bits the pose.
struct AttackPoseRowText {
  int32_t row = 0;
  std::vector<int32_t> steps;
};
struct MonsterPoseRowText {
  int32_t monster = 0;
  int32_t row = 0;
};

// Rows 0-23 for the members: step back, swing (a hit), strong swing on the last members' rows;
// rows 24 and 25 for monsters: a lunge with one hit, two hits of which the second is strong.
// Monster k plays row 24 + k mod 2.
const std::vector<AttackPoseRowText>& SampleAttackPoses();
const std::vector<MonsterPoseRowText>& SampleMonsterPoses();

std::string AttackPoseTableText(std::span<const AttackPoseRowText> rows);
std::string MonsterPoseTableText(std::span<const MonsterPoseRowText> rows);

// Writes both tables under directory's tables folder.
bool WriteAttackPoseTables(const std::string& directory);

}  // namespace zr3::tools
