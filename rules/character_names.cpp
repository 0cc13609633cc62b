/*
 * Holds one name per character id in a static array, filled from a content table and read as C
 * strings. Loading runs the table through the schema, whose accept callback replaces the whole
 * array at once; before that, each name is empty. The pointers given out lead into this array, so
 * they must not be kept across a reload or a reset.
 */
#include "rules/character_names.h"

#include <array>
#include <string>

namespace zr3 {

namespace {

using Names = std::array<std::string, kCharacterCount>;

Names& CharacterNames() {
  static Names names;
  return names;
}

enum Column { kId, kName };
constexpr TableColumn kNameColumns[] = {
    {.name = "id", .type = ColumnType::Int, .min = 0, .max = kCharacterCount - 1},
    {.name = "name", .type = ColumnType::Text, .min = 0, .max = 16},
};

bool AcceptNames(const ContentTable& table, std::string* /*error*/) {
  // Built from empty names, so an id missing from the table does not keep a name from an earlier
  // load.
  Names names;
  for (const TableRow& row : table.rows())
    names[static_cast<size_t>(row.Int(kId))] = row.Text(kName);
  CharacterNames() = std::move(names);
  return true;
}

}  // namespace

constexpr TableSchema kCharacterNameTableSchema{.file = "character_names.txt",
                                                .columns = kNameColumns,
                                                .max_rows = kCharacterCount,
                                                .keyed = true,
                                                .accept = AcceptNames};

bool LoadCharacterNameTable() {
  return LoadContentTable(kCharacterNameTableSchema);
}

const char* GetCharacterName(int32_t id) {
  if (id < 0 || id >= kCharacterCount) return "";
  return CharacterNames()[static_cast<size_t>(id)].c_str();
}

namespace detail {

void ForgetCharacterNames() {
  CharacterNames() = Names{};
}

}  // namespace detail

}  // namespace zr3
