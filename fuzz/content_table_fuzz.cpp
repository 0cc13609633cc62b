// Input: the text of a table file, checked against a keyed schema of every column kind (an
// integer key, a text, a fixed pair of integers, a variable tail). A table that is accepted
// holds only values its columns allow; the sanitizers watch every read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "engine/content_table.h"

namespace {

using zr3::ColumnType;
using zr3::TableColumn;

constexpr TableColumn kColumns[] = {
    {.name = "id", .type = ColumnType::Int, .min = -5, .max = 499},
    {.name = "name", .type = ColumnType::Text, .min = 0, .max = 12},
    {.name = "pair", .type = ColumnType::Int, .min = INT64_MIN, .max = INT64_MAX, .count = 2},
    {.name = "tail", .type = ColumnType::Int, .min = 0, .max = 0xFF, .count = 0, .max_count = 4},
};
const zr3::TableSchema kSchema{
    .file = "fuzz.txt", .columns = kColumns, .max_rows = 64, .keyed = true};

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const auto table = zr3::ParseContentTable(text, kSchema, &error);
  if (!table) {
    Check(error.starts_with("tables/fuzz.txt"));
    return 0;
  }
  Check(table->rows().size() <= kSchema.max_rows);
  std::set<int64_t> keys;
  for (const zr3::TableRow& row : table->rows()) {
    Check(row.Int(0) >= -5 && row.Int(0) <= 499 && keys.insert(row.Int(0)).second);
    Check(row.Text(1).size() <= 12 && row.Count(2) == 2 && row.Count(3) <= 4);
    for (size_t k = 0; k < row.Count(3); ++k) Check(row.Int(3, k) >= 0 && row.Int(3, k) <= 0xFF);
  }
  return 0;
}
