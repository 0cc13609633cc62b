/*
 * Holds the attack animations as two lookup tables, pose rows and the row each monster plays, and
 * answers step by step what a participant shows next. Each loader's accept function fills a fresh
 * table and then replaces the stored one in a single assignment. AttackPoseStep joins the two: it
 * picks the row from the participant's id, directly or through the monster table, and reads one
 * step. Rows are filled with the end mark beforehand, so a gap or a short row ends the attack.
 */
#include "battle/actions/attack_poses.h"

#include <cstddef>
#include <string>

#include "battle/actions/actor_parts.h"

namespace zr3 {

namespace {

using PoseRows = std::array<AttackPoseRow, kAttackPoseRows>;
using MonsterRows = std::array<int32_t, 256>;

AttackPoseRow EndedRow() {
  AttackPoseRow row;
  row.fill(kPoseRowEnd);
  return row;
}

// Starts with nothing but ended rows, so a lookup made before the table is loaded ends at once.
PoseRows& Rows() {
  static PoseRows rows = [] {
    PoseRows none;
    none.fill(EndedRow());
    return none;
  }();
  return rows;
}

// Zeros to begin with, which is why a monster without an entry plays row 0.
MonsterRows& MonsterRowsOf() {
  static MonsterRows rows{};
  return rows;
}

enum PoseColumn { kRow, kSteps };
constexpr TableColumn kPoseColumns[] = {
    {.name = "row", .type = ColumnType::Int, .min = 0, .max = kAttackPoseRows - 1},
    {.name = "steps",
     .type = ColumnType::Int,
     .min = 0,
     .max = 0xFF,
     .count = 1,
     .max_count = kAttackPoseSteps},
};

// A row shorter than ten steps ends after its last.
bool AcceptPoseRows(const ContentTable& table, std::string* /*error*/) {
  PoseRows rows;
  rows.fill(EndedRow());
  for (const TableRow& row : table.rows()) {
    AttackPoseRow& steps = rows[static_cast<size_t>(row.Int(kRow))];
    // A row of three steps keeps the end mark in places 3 to 9. A full row of ten has no mark of
    // its own; AttackPoseStep supplies it for k = 10.
    for (size_t k = 0; k < row.Count(kSteps); ++k) {
      steps[k] = static_cast<uint8_t>(row.Int(kSteps, k));
    }
  }
  Rows() = rows;
  return true;
}

enum MonsterColumn { kMonster, kMonsterRow };
constexpr TableColumn kMonsterColumns[] = {
    {.name = "monster", .type = ColumnType::Int, .min = 0, .max = 255},
    {.name = "row", .type = ColumnType::Int, .min = 0, .max = kAttackPoseRows - 1},
};

bool AcceptMonsterRows(const ContentTable& table, std::string* /*error*/) {
  MonsterRows rows{};
  for (const TableRow& row : table.rows()) {
    rows[static_cast<size_t>(row.Int(kMonster))] = static_cast<int32_t>(row.Int(kMonsterRow));
  }
  MonsterRowsOf() = rows;
  return true;
}

}  // namespace

constexpr TableSchema kAttackPoseTableSchema{.file = "attack_poses.txt",
                                             .columns = kPoseColumns,
                                             .max_rows = kAttackPoseRows,
                                             .keyed = true,
                                             .accept = AcceptPoseRows};

constexpr TableSchema kMonsterPoseTableSchema{.file = "monster_poses.txt",
                                              .columns = kMonsterColumns,
                                              .max_rows = 256,
                                              .keyed = true,
                                              .accept = AcceptMonsterRows};

// The monster table is not tried when the pose table fails.
bool LoadAttackPoseTables() {
  return LoadContentTable(kAttackPoseTableSchema) && LoadContentTable(kMonsterPoseTableSchema);
}

// Gives a reference into the stored table, so a later load changes what it shows.
const AttackPoseRow& AttackPoseSteps(int32_t row) {
  static const AttackPoseRow kEnded = EndedRow();
  if (row < 0 || row >= kAttackPoseRows) return kEnded;
  return Rows()[static_cast<size_t>(row)];
}

int32_t MonsterPoseRow(int32_t monster) {
  if (monster < 0 || monster > 255) return 0;
  return MonsterRowsOf()[static_cast<size_t>(monster)];
}

uint8_t AttackPoseStep(const BattleChar& actor, uint32_t k) {
  if (k >= kAttackPoseSteps) return kPoseRowEnd;
  const int32_t id = actor.U16(BattleChar::kCharId);
  // A plain party member's id is the row itself; any other id goes through the monster table
  // first.
  const int32_t row = IsPlainPartyMember(actor) ? id : MonsterPoseRow(id);
  return AttackPoseSteps(row)[k];
}

}  // namespace zr3
