// The formations that the party can take: per formation item 210..231 the member placed in each
// of its six positions, read at start-up from the content table tables/formations.txt
// (docs/tables.md).
#pragma once

#include <array>
#include <cstdint>

#include "engine/content_table.h"

namespace zr3 {

constexpr int32_t kFirstFormationItem = 210;
constexpr int32_t kFormationCount = 22;
constexpr int32_t kFormationPositions = 6;
// A position that nobody takes.
constexpr int32_t kFormationNobody = 21;

using FormationRow = std::array<int32_t, kFormationPositions>;

// The row of a formation item; a row of nobody for an item outside 210..231.
const FormationRow& FormationMembers(int32_t item);

extern const TableSchema kFormationTableSchema;
bool LoadFormationTable();

}  // namespace zr3
