// Installs the item table and the equipment categories for a test, from the rows of
// tools/content_tables (the sample data set's tables unless the test gives its own).
#pragma once

#include <gtest/gtest.h>

#include <span>
#include <string>

#include "field/equipment.h"
#include "field/item_table.h"
#include "tools/content_tables.h"

namespace zr3 {

inline void InstallItemTables(
    std::span<const tools::ItemRow> items = tools::SampleItems(),
    const tools::EquipCategories& categories = tools::StandardEquipCategories()) {
  std::string error;
  ASSERT_TRUE(InstallContentTable(kItemTableSchema, tools::ItemTableText(items), &error)) << error;
  ASSERT_TRUE(InstallContentTable(kEquipCategoryTableSchema,
                                  tools::EquipCategoryTableText(categories), &error))
      << error;
}

}  // namespace zr3
