/*
 * Keeps the members and layout cells of each formation in one array, indexed by item id minus 210.
 * LoadFormationTable passes the schema to the table loader; AcceptFormations then builds a
 * complete new array and installs it in one assignment. Both lookups go through FormationOf and
 * return references into that static array, so a later load changes what a held reference shows.
 */
#include "rules/formation_table.h"

#include <string>

namespace zr3 {

namespace {

struct Formation {
  FormationRow members;
  FormationRow cells;
};
using Rows = std::array<Formation, kFormationCount>;

// Fills the rows before loading and also answers lookups for items outside the range, so both
// cases read the same.
const FormationRow kNobody = {kFormationNobody, kFormationNobody, kFormationNobody,
                              kFormationNobody, kFormationNobody, kFormationNobody};
const FormationRow kSpotOnly = {};

Rows& FormationRows() {
  static Rows rows = [] {
    Rows none;
    none.fill({kNobody, kSpotOnly});
    return none;
  }();
  return rows;
}

// Used as column indexes, so the order must match kFormationColumns.
enum Column { kItem, kMembers, kCells };
constexpr TableColumn kFormationColumns[] = {
    {.name = "item",
     .type = ColumnType::Int,
     .min = kFirstFormationItem,
     .max = kFirstFormationItem + kFormationCount - 1},
    {.name = "members",
     .type = ColumnType::Int,
     .min = 0,
     .max = kFormationNobody,
     .count = kFormationPositions},
    {.name = "cells",
     .type = ColumnType::Int,
     .min = 0,
     .max = kFormationLayoutCells - 1,
     .count = kFormationPositions},
};

// The schema asks for every formation exactly once.
bool AcceptFormations(const ContentTable& table, std::string* /*error*/) {
  // Holds no values until the loop fills it. The keyed schema, with equal minimum and maximum row
  // counts, makes the loop reach every entry; loosening it would call for a fill first.
  Rows rows;
  for (const TableRow& row : table.rows()) {
    Formation& formation = rows[static_cast<size_t>(row.Int(kItem) - kFirstFormationItem)];
    for (size_t k = 0; k < formation.members.size(); ++k) {
      formation.members[k] = static_cast<int32_t>(row.Int(kMembers, k));
      formation.cells[k] = static_cast<int32_t>(row.Int(kCells, k));
    }
  }
  FormationRows() = rows;
  return true;
}

}  // namespace

constexpr TableSchema kFormationTableSchema{.file = "formations.txt",
                                            .columns = kFormationColumns,
                                            .min_rows = kFormationCount,
                                            .max_rows = kFormationCount,
                                            .keyed = true,
                                            .accept = AcceptFormations};

bool LoadFormationTable() {
  return LoadContentTable(kFormationTableSchema);
}

namespace {

// Item 210 gives index 0 and 231 gives 21, the last; 232 gives 22 and so null.
const Formation* FormationOf(int32_t item) {
  const int32_t k = item - kFirstFormationItem;
  if (k < 0 || k >= kFormationCount) return nullptr;
  return &FormationRows()[static_cast<size_t>(k)];
}

}  // namespace

const FormationRow& FormationMembers(int32_t item) {
  const Formation* formation = FormationOf(item);
  return formation != nullptr ? formation->members : kNobody;
}

const FormationRow& FormationSlotCells(int32_t item) {
  const Formation* formation = FormationOf(item);
  return formation != nullptr ? formation->cells : kSpotOnly;
}

}  // namespace zr3
