/*
 * Checks how item rows are read into a process-wide table and looked up by id. Rows come from the
 * sample set, from lists built in a test or from raw text, and are read back through lookups that
 * mostly fall back to record 0 when an id has no row. Because the table is shared state, the
 * fixtures forget it or save it around a test. Text that is refused must leave the table installed
 * before it in place.
 */
#include "rules/item_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/system.h"
#include "tests/support/item_tables.h"
#include "tests/support/temp_dir.h"

namespace zr3 {
namespace {

// The copy into a std::string makes EXPECT_EQ compare characters; two char pointers would be
// compared by address.
std::string Cp932Name(int32_t id) {
  return GetItemName(id);
}

// Each test starts, and leaves the next one, with the table not read.
class ItemTable : public testing::Test {
 protected:
  void SetUp() override { detail::ForgetItemTable(); }
  void TearDown() override { detail::ForgetItemTable(); }
};

TEST_F(ItemTable, ReadsEveryColumnAndGivesRecordZeroForIdsWithoutARow) {
  std::vector<tools::ItemRow> items = tools::SampleItems();
  // Id 499 is the highest the table takes, and the price and extra values sit at the ends of their
  // ranges, so a column that is clipped or narrowed shows up.
  items.push_back({.id = 499,
                   .name = "最後の品",
                   .flags = 0xF3,
                   .price = 999999,
                   .target = 2,
                   .category = 13,
                   .stats = {-9999, 1, 2, 3, 4, 9999},
                   .extra = {INT32_MIN, INT32_MAX}});
  InstallItemTables(items);
  const ItemRecord& last = GetItemData(499);
  EXPECT_EQ(last.id, 499);
  EXPECT_EQ(last.name, "\x8D\xC5\x8C\xE3\x82\xCC\x95\x69");  // CP932
  EXPECT_EQ(last.flags, 0xF3);
  EXPECT_EQ(last.price, 999999);
  EXPECT_EQ(last.target, 2);
  EXPECT_EQ(last.category, 13);
  EXPECT_EQ(last.stats, (std::array<int32_t, 6>{-9999, 1, 2, 3, 4, 9999}));
  EXPECT_EQ(last.extra, (std::array<int32_t, 2>{INT32_MIN, INT32_MAX}));
  EXPECT_EQ(GetItemPrice(1), 50);
  EXPECT_EQ(GetItemFlags(300), 0x0F);
  EXPECT_EQ(GetItemCategory(429), 20);

  // 500 and -1 lie outside 0..499, while 3 and 498 are valid ids without a row; both kinds read
  // record 0.
  for (int32_t id : {500, -1, 3, 498}) {
    EXPECT_EQ(GetItemData(id).id, 0) << id;
    EXPECT_EQ(Cp932Name(id), "----------------") << id;
    EXPECT_EQ(GetItemCategory(id), 25) << id;
  }
  // Unlike GetItemName, this lookup gives nullptr for a missing id, so a caller can tell it from
  // record 0, which has a name.
  EXPECT_STREQ(FindItemNameById(0), "----------------");
  EXPECT_EQ(FindItemNameById(499), GetItemName(499));
  EXPECT_EQ(FindItemNameById(3), nullptr);
  EXPECT_EQ(FindItemNameById(500), nullptr);
}

TEST_F(ItemTable, EveryIdReadsTheEmptyItemBeforeTheTableIsRead) {
  EXPECT_EQ(GetItemData(1).id, 0);
  EXPECT_EQ(Cp932Name(1), "----------------");
  EXPECT_EQ(GetItemCategory(1), 25);
}

TEST_F(ItemTable, RecordZeroOfTheFileStandsInForTheMissingIds) {
  InstallItemTables(std::vector<tools::ItemRow>{
      {.id = 0, .name = "なし", .price = 7, .category = 25}, {.id = 9, .name = "x"}});
  // Id 8 has no row, so it reads the price 7 of the record 0 installed here.
  EXPECT_EQ(GetItemPrice(8), 7);
  EXPECT_EQ(GetItemData(9).name, "x");
}

TEST_F(ItemTable, TheIconClassFollowsTheCategory) {
  // Categories 0..25, as items 100..125.
  std::vector<tools::ItemRow> items;
  for (int32_t category = 0; category <= 25; ++category) {
    // Such categories accept only their own id ranges, for example 180..211 for category 10, so
    // 100 + category would be refused. They are added below with ids that fit.
    if (category == 10 || (category >= 15 && category <= 18)) continue;  // kept in bits
    items.push_back({.id = 100 + category, .name = "x", .category = category});
  }
  items.push_back({.id = 180, .name = "x", .category = 10});
  items.push_back({.id = 210, .name = "x", .category = 15});
  items.push_back({.id = 240, .name = "x", .category = 16});
  items.push_back({.id = 450, .name = "x", .category = 17});
  items.push_back({.id = 475, .name = "x", .category = 18});
  InstallItemTables(items);
  // Ids 100 to 125 carry category id - 100, so 120 is category 20 and gets icon 30. Id 500 has no
  // row and gets 31, as category 25 does.
  const struct {
    int32_t id;
    int32_t icon;
  } cases[] = {{100, 0},  {113, 13}, {114, 14}, {210, 14}, {240, 14},
               {450, 15}, {475, 15}, {119, 15}, {120, 30}, {121, 29},
               {122, 31}, {124, 31}, {125, 31}, {180, 10}, {500, 31}};
  for (const auto& c : cases) EXPECT_EQ(GetItemCategoryClass(c.id), c.icon) << c.id;
}

TEST_F(ItemTable, RowsThatBreakTheStorageRulesAreRefusedByLine) {
  const std::string head = "columns id name flags price target category stats*6 extra*2\n";
  const struct {
    std::string rows;
    std::string error;
  } cases[] = {
      {"1 \"a\" 0x02 0 0 11 0 0 0 0 0 0 0 0\n",
       "tables/items.txt line 2: equipment (category 11) cannot be stackable"},
      {"1 \"a\" 0x02 0 0 0 0 0 0 0 0 0 0 0\n",
       "tables/items.txt line 2: equipment (category 0) cannot be stackable"},
      {"179 \"a\" 0 0 0 10 0 0 0 0 0 0 0 0\n",
       "tables/items.txt line 2: category 10 takes ids 180..211"},
      {"# a comment line\n482 \"a\" 0 0 0 17 0 0 0 0 0 0 0 0\n",
       "tables/items.txt line 3: category 17 takes ids 450..481"},
      {"1 \"a\" 0 1000000 0 0 0 0 0 0 0 0 0 0\n",
       "tables/items.txt line 2: price: 1000000 is outside 0..999999"},
      {"500 \"a\" 0 0 0 0 0 0 0 0 0 0 0 0\n", "tables/items.txt line 2: id: 500 is outside 0..499"},
      {"1 \"a\" 0 0 0 26 0 0 0 0 0 0 0 0\n",
       "tables/items.txt line 2: category: 26 is outside 0..25"},
  };
  InstallItemTables();
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(InstallContentTable(kItemTableSchema, head + c.rows, &error)) << c.rows;
    EXPECT_EQ(error, c.error);
  }
  EXPECT_EQ(GetItemPrice(1), 50) << "a refused table leaves the one before";
  std::string error;
  // 211 is 180 + 31, the last of the 32 gem ids.
  EXPECT_TRUE(InstallContentTable(kItemTableSchema,
                                  head + "211 \"a\" 0x02 0 0 10 0 0 0 0 0 0 0 0\n", &error))
      << "a stackable gem at the end of the gem bits: " << error;
}

class ItemTableFileTest : public TempDirTest {
  SavedContentTables saved_tables_;
};

TEST_F(ItemTableFileTest, TheSampleTablesLoadFromTheTablesFolder) {
  ASSERT_TRUE(tools::WriteItemTables(dir_));
  // The loaders take no path, so the directory has to be set before they run.
  platform::SetProgramDirectory(dir_);
  ASSERT_TRUE(LoadItemTable());
  ASSERT_TRUE(LoadEquipCategoryTable());
  EXPECT_EQ(Cp932Name(1), "\x96\xD8\x82\xCC\x8C\x95");  // 木の剣
  EXPECT_EQ(EquipCategoryTable()[13], (EquipCategoryRow{6, 8, 9, 11}));
}

}  // namespace
}  // namespace zr3
