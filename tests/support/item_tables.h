// Installs the item table and the equipment categories, or the magic, move and name tables, for
// a test, from the rows of tools/content_tables (the sample data set's tables unless the test
// gives its own); SavedContentTables forgets them again when the fixture ends.
#pragma once

#include <gtest/gtest.h>

#include <span>
#include <string>

#include "rules/character_names.h"
#include "rules/equipment.h"
#include "rules/item_table.h"
#include "rules/magic_table.h"
#include "rules/move_tables.h"
#include "tools/content_tables.h"

namespace zr3 {

// The content tables as the program starts, none read: every table a test installed is forgotten
// when it goes (a member of the fixture: it outlives TearDown).
class SavedContentTables {
 public:
  SavedContentTables() = default;
  ~SavedContentTables() {
    detail::ForgetItemTable();
    detail::ForgetEquipCategories();
    detail::ForgetMagicTable();
    detail::ForgetMoveTables();
    detail::ForgetCharacterNames();
  }
  SavedContentTables(const SavedContentTables&) = delete;
  SavedContentTables& operator=(const SavedContentTables&) = delete;
};

inline void InstallItemTables(
    std::span<const tools::ItemRow> items = tools::SampleItems(),
    const tools::EquipCategories& categories = tools::StandardEquipCategories()) {
  std::string error;
  ASSERT_TRUE(InstallContentTable(kItemTableSchema, tools::ItemTableText(items), &error)) << error;
  ASSERT_TRUE(InstallContentTable(kEquipCategoryTableSchema,
                                  tools::EquipCategoryTableText(categories), &error))
      << error;
}

inline void InstallMagicTables(
    std::span<const tools::MagicRow> magic = tools::SampleMagic(),
    std::span<const tools::MemberMoveRow> member_moves = tools::SampleMemberMoves(),
    std::span<const tools::GemMoveRow> gem_moves = tools::SampleGemMoves()) {
  std::string error;
  ASSERT_TRUE(InstallContentTable(kMagicTableSchema, tools::MagicTableText(magic), &error))
      << error;
  ASSERT_TRUE(
      InstallContentTable(kMemberMoveTableSchema, tools::MemberMoveTableText(member_moves), &error))
      << error;
  ASSERT_TRUE(InstallContentTable(kGemMoveTableSchema, tools::GemMoveTableText(gem_moves), &error))
      << error;
  ASSERT_TRUE(InstallContentTable(kCharacterNameTableSchema,
                                  tools::CharacterNameTableText(tools::SampleCharacterNames()),
                                  &error))
      << error;
}

}  // namespace zr3
