// The attack animations: rows of up to ten steps, each a pose and whether the step hits, read at
// start-up from the content tables tables/attack_poses.txt and tables/monster_poses.txt
// (docs/tables.md). A party member plays the row of its member index, an enemy or a member drawn
// like a monster the row that its monster id names.
#pragma once

#include <array>
#include <cstdint>

#include "engine/content_table.h"
#include "state/battle_char.h"

namespace zr3 {

constexpr size_t kAttackPoseSteps = 10;
constexpr int32_t kAttackPoseRows = 256;
constexpr uint8_t kPoseRowEnd = 0xFF;
constexpr uint8_t kPoseHits = 0x80;
constexpr uint8_t kPoseHitsHard = 0x40;  // with kPoseHits
constexpr uint8_t kPoseBits = 0x3F;

using AttackPoseRow = std::array<uint8_t, kAttackPoseSteps>;

// A row of the table; a row the file leaves out ends at once.
const AttackPoseRow& AttackPoseSteps(int32_t row);
// The row that a monster's attacks play; 0 for a monster the file leaves out.
int32_t MonsterPoseRow(int32_t monster);
// Step k of the participant's own row; the end of the row past its tenth step.
uint8_t AttackPoseStep(const BattleChar& actor, uint32_t k);

extern const TableSchema kAttackPoseTableSchema;
extern const TableSchema kMonsterPoseTableSchema;
bool LoadAttackPoseTables();

}  // namespace zr3
