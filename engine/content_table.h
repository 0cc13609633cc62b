// Content tables: game data whose rows the program supplies (the item table, the equipment
// categories, later the magic table, names, curves and sprite sets), kept as plain-text files in
// the data directory's "tables" folder, one file per table. The format is in docs/tables.md.
//
// This module reads and checks a file against a schema (column names, types, ranges, counts,
// row count, unique keys); the table's owner declares the schema and turns the checked rows into
// its own records in an accept function, which may refuse a row with ContentTable::Error.
//
//   constexpr TableColumn kColumns[] = {
//       {.name = "id", .type = ColumnType::Int, .min = 0, .max = 499},
//       {.name = "name", .type = ColumnType::Text, .min = 0, .max = 32},
//   };
//   const TableSchema kThings{.file = "things.txt", .columns = kColumns, .keyed = true,
//                             .accept = AcceptThings};
//   if (!LoadContentTable(kThings)) ...   // start-up stops; stderr names the file and line
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zr3 {

// The folder under the program directory that holds the tables.
constexpr char kTablesFolder[] = "tables";
// A table file larger than this is refused as damaged.
constexpr size_t kMaxTableFileBytes = 4 << 20;

enum class ColumnType {
  Int,   // a decimal or 0x hexadecimal integer in min..max
  Text,  // a double-quoted UTF-8 text, delivered as CP932 bytes of min..max bytes
};

struct TableColumn {
  const char* name = "";
  ColumnType type = ColumnType::Int;
  int64_t min = 0;
  int64_t max = 0;
  // How many values the column holds in each row: count, or count..max_count when max_count is
  // larger (allowed for the last column only).
  size_t count = 1;
  size_t max_count = 0;
};

class ContentTable;
using TableAccept = bool (*)(const ContentTable& table, std::string* error);

struct TableSchema {
  const char* file = "";  // the file's name inside the tables folder
  std::span<const TableColumn> columns;
  size_t min_rows = 0;
  size_t max_rows = SIZE_MAX;
  bool keyed = false;  // the first column is an Int whose values differ from row to row
  TableAccept accept = nullptr;
  // A table the data may leave out: a missing file installs a table without rows.
  bool optional = false;
};

struct TableValue {
  int64_t number = 0;
  std::string text;  // CP932
};

class TableRow {
 public:
  TableRow(size_t line, std::vector<std::vector<TableValue>> cells)
      : line_(line), cells_(std::move(cells)) {}

  size_t line() const { return line_; }
  // Value k of a column (the schema's index); the schema guarantees both indexes.
  int64_t Int(size_t column, size_t k = 0) const { return cells_.at(column).at(k).number; }
  const std::string& Text(size_t column, size_t k = 0) const {
    return cells_.at(column).at(k).text;
  }
  size_t Count(size_t column) const { return cells_.at(column).size(); }

 private:
  size_t line_;
  std::vector<std::vector<TableValue>> cells_;
};

class ContentTable {
 public:
  ContentTable(std::string path, std::vector<TableRow> rows)
      : path_(std::move(path)), rows_(std::move(rows)) {}

  // "tables/<file>", as messages name it.
  const std::string& path() const { return path_; }
  const std::vector<TableRow>& rows() const { return rows_; }
  // "tables/<file> line N: what".
  std::string Error(const TableRow& row, std::string_view what) const;

 private:
  std::string path_;
  std::vector<TableRow> rows_;
};

// Checks text (a whole file) against the schema. nullopt with *error set to
// "tables/<file> line N: what" (or "tables/<file>: what" for the file as a whole) at the first
// fault.
std::optional<ContentTable> ParseContentTable(std::string_view text, const TableSchema& schema,
                                              std::string* error);

// Parses text and hands the rows to the schema's accept function (none: the text is only
// checked). False with *error set when either refuses; the owner's records are then unchanged.
bool InstallContentTable(const TableSchema& schema, std::string_view text, std::string* error);

// Reads tables/<file> from the program directory and installs it. A missing (unless the schema
// is optional), unreadable or damaged file prints one line on stderr that names it (and the line
// at fault) and gives false: start-up cannot go on without its tables.
bool LoadContentTable(const TableSchema& schema);

}  // namespace zr3
