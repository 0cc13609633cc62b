/*
 * Checks that the item-name hook gives the item table's text for a known id and a row of dashes
 * for ids outside the table.
 */
#include "field/field_hooks.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/hooks.h"
#include "tests/support/item_tables.h"

namespace zr3 {
namespace {

TEST(FieldHooks, MessagesNameItemsFromTheItemTableAndUnknownIdsAsTheEmptyItem) {
  const SavedContentTables saved_tables;
  InstallItemTables();
  InstallFieldHooks();
  const char* name = reinterpret_cast<const char*>(Hooks.item_name(1));
  EXPECT_STREQ(name, GetItemName(1));
  EXPECT_STRNE(name, "----------------");
  // The last two ids would be negative as signed numbers.
  for (uint32_t id : {500u, 0x80000000u, 0xFFFFFFFFu}) {
    EXPECT_STREQ(reinterpret_cast<const char*>(Hooks.item_name(id)), "----------------") << id;
  }
  ResetEngineHooks();
}

}  // namespace
}  // namespace zr3
