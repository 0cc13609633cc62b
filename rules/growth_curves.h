// The growth curves: for each character id 0..20 the curves of its maximum HP, maximum MP and
// six stats over the levels 0..50. The characters share a few curves, so they are read at
// start-up from two content tables (docs/tables.md): tables/growth_curves.txt holds the curves,
// tables/growth_rows.txt names the eight curves of each character.
#pragma once

#include <array>
#include <cstdint>

#include "engine/content_table.h"
#include "rules/experience.h"

namespace zr3 {

constexpr int32_t kGrowthCharacters = 21;
constexpr int32_t kGrowthStats = 8;  // maximum HP, maximum MP, then the six stats in record order
constexpr int32_t kGrowthCurveIds = 64;

using GrowthCurve = std::array<uint16_t, kMaxLevel + 1>;

// Curve stat of character id; null when either lies outside the tables.
const GrowthCurve* GetGrowthCurve(int32_t id, int32_t stat);

extern const TableSchema kGrowthCurveTableSchema;
// Every curve a row names must be in the curve table installed before it.
extern const TableSchema kGrowthRowTableSchema;
// The curves first, then the rows.
bool LoadGrowthTables();

}  // namespace zr3
