// The formations that the party can take: per formation item 210..231 the member placed in each
// of its six positions and, for the formation walk, the layout cell that each walker takes, read
// at start-up from the content table tables/formations.txt (docs/tables.md).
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
// The cells of a formation's layout around the leader's spot (0 the spot itself).
constexpr int32_t kFormationLayoutCells = 13;

using FormationRow = std::array<int32_t, kFormationPositions>;

// The row of a formation item; a row of nobody for an item outside 210..231.
const FormationRow& FormationMembers(int32_t item);
// The layout cell of the k-th character of a formation walk; cell 0 for an item outside
// 210..231.
const FormationRow& FormationSlotCells(int32_t item);

extern const TableSchema kFormationTableSchema;
bool LoadFormationTable();

}  // namespace zr3
