/*
 * Finds a growth curve in two steps: a character's row gives a curve number for each stat, and the
 * curve table gives that number's 51 values. The two tables load separately but depend on each
 * other, since AcceptRows checks its numbers against the curves already installed. GetGrowthCurve
 * returns a pointer into the static curve table, so loading the curves again changes what it
 * points to.
 */
#include "rules/growth_curves.h"

#include <optional>
#include <string>

namespace zr3 {

namespace {

using Curves = std::array<std::optional<GrowthCurve>, kGrowthCurveIds>;
using Rows = std::array<std::array<int32_t, kGrowthStats>, kGrowthCharacters>;

// An empty optional marks a number that has no curve, which is every number before loading.
Curves& CurveTable() {
  static Curves curves;
  return curves;
}

// -1 names no curve: the rows are not installed yet.
Rows& RowTable() {
  static Rows rows = [] {
    Rows none;
    for (auto& row : none) row.fill(-1);
    return none;
  }();
  return rows;
}

enum CurveColumn { kCurve, kValues };
constexpr TableColumn kCurveColumns[] = {
    {.name = "curve", .type = ColumnType::Int, .min = 0, .max = kGrowthCurveIds - 1},
    {.name = "values", .type = ColumnType::Int, .min = 0, .max = 0xFFFF, .count = kMaxLevel + 1},
};

enum RowColumn { kId, kStats };
constexpr TableColumn kRowColumns[] = {
    {.name = "id", .type = ColumnType::Int, .min = 0, .max = kGrowthCharacters - 1},
    {.name = "curves",
     .type = ColumnType::Int,
     .min = 0,
     .max = kGrowthCurveIds - 1,
     .count = kGrowthStats},
};

bool AcceptCurves(const ContentTable& table, std::string* /*error*/) {
  Curves curves;
  for (const TableRow& row : table.rows()) {
    // Creates the curve in its optional and fills it in place; numbers without a row stay empty.
    GrowthCurve& curve = curves[static_cast<size_t>(row.Int(kCurve))].emplace();
    for (size_t level = 0; level < curve.size(); ++level) {
      curve[level] = static_cast<uint16_t>(row.Int(kValues, level));
    }
  }
  CurveTable() = curves;
  return true;
}

// The schema asks for every character exactly once.
bool AcceptRows(const ContentTable& table, std::string* error) {
  // Built aside, so a rejected row leaves the installed rows as they were.
  Rows rows{};
  for (const TableRow& row : table.rows()) {
    auto& curves = rows[static_cast<size_t>(row.Int(kId))];
    for (size_t stat = 0; stat < curves.size(); ++stat) {
      const int64_t curve = row.Int(kStats, stat);
      // The column range keeps the number within 0..63 but cannot tell whether a curve was given
      // for it.
      if (!CurveTable()[static_cast<size_t>(curve)]) {
        *error = table.Error(
            row, "curve " + std::to_string(curve) + " is not in tables/growth_curves.txt");
        return false;
      }
      curves[stat] = static_cast<int32_t>(curve);
    }
  }
  RowTable() = rows;
  return true;
}

}  // namespace

constexpr TableSchema kGrowthCurveTableSchema{.file = "growth_curves.txt",
                                              .columns = kCurveColumns,
                                              .max_rows = kGrowthCurveIds,
                                              .keyed = true,
                                              .accept = AcceptCurves};
constexpr TableSchema kGrowthRowTableSchema{.file = "growth_rows.txt",
                                            .columns = kRowColumns,
                                            .min_rows = kGrowthCharacters,
                                            .max_rows = kGrowthCharacters,
                                            .keyed = true,
                                            .accept = AcceptRows};

bool LoadGrowthTables() {
  // The && stops after a failed curve load, so rows are not checked against older curves. If only
  // the rows fail, the new curves stay installed beside the previous rows.
  return LoadContentTable(kGrowthCurveTableSchema) && LoadContentTable(kGrowthRowTableSchema);
}

const GrowthCurve* GetGrowthCurve(int32_t id, int32_t stat) {
  if (id < 0 || id >= kGrowthCharacters || stat < 0 || stat >= kGrowthStats) return nullptr;
  const int32_t curve = RowTable()[static_cast<size_t>(id)][static_cast<size_t>(stat)];
  // Must come before the cast below: -1 as size_t would index far outside the table.
  if (curve < 0) return nullptr;
  const std::optional<GrowthCurve>& found = CurveTable()[static_cast<size_t>(curve)];
  return found ? &*found : nullptr;
}

}  // namespace zr3
