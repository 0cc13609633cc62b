/*
 * Keeps one row of six member numbers per formation item and fills the rows from a content table.
 * LoadFormationTable hands the schema to the table reader, whose accept callback builds a full set
 * and then replaces the stored one. Until a set has been accepted, a lookup gives a row of nobody.
 */
#include "field/formation_table.h"

#include <string>

namespace zr3 {

namespace {

using Rows = std::array<FormationRow, kFormationCount>;

const FormationRow kNobody = {kFormationNobody, kFormationNobody, kFormationNobody,
                              kFormationNobody, kFormationNobody, kFormationNobody};

// Local to the function, so the rows are filled with nobody at the first call, whether a load or a
// lookup comes first.
Rows& FormationRows() {
  static Rows rows = [] {
    Rows none;
    none.fill(kNobody);
    return none;
  }();
  return rows;
}

// Indexes into kFormationColumns; the two must keep the same order.
enum Column { kItem, kMembers };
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
};

// The schema asks for every formation exactly once.
bool AcceptFormations(const ContentTable& table, std::string* /*error*/) {
  // Starts uninitialised: 22 rows with different items fill it completely, item 210 at index 0 and
  // 231 at index 21. With a looser row count in the schema, unset rows would be stored.
  Rows rows;
  for (const TableRow& row : table.rows()) {
    FormationRow& members = rows[static_cast<size_t>(row.Int(kItem) - kFirstFormationItem)];
    for (size_t k = 0; k < members.size(); ++k) {
      members[k] = static_cast<int32_t>(row.Int(kMembers, k));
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

// The reference stays valid, but a later load changes the row behind it.
const FormationRow& FormationMembers(int32_t item) {
  const int32_t k = item - kFirstFormationItem;
  if (k < 0 || k >= kFormationCount) return kNobody;
  return FormationRows()[static_cast<size_t>(k)];
}

}  // namespace zr3
