/*
 * Holds the item records in a vector indexed by id and answers lookups by id and by category.
 * AcceptItems reads the rows twice, first to find record 0 and then to fill and check the whole
 * table, and replaces the vector only when every row passed. The getters go through GetItemData,
 * which sends an id out of range to record 0. References and name pointers they return point into
 * the vector, so they last only until the table is replaced.
 */
#include "rules/item_table.h"

#include <string>
#include <vector>

#include "state/game_state.h"

namespace zr3 {
namespace {

using GS = GameState;

constexpr int32_t kBitsPerSet = 32;

// An item's bit is its id minus the third value: gem 183 is bit 3 of its word. The 32 ids of one
// set can run into the next, as 180..211 and 210..241 do, so the category and not the id decides
// which word is meant.
constexpr ItemBitSet kItemBitSets[] = {
    {10, GS::kGemBits, 180, 0},           {15, GS::kFormationBits, 210, 0},
    {16, GS::kCategory16Bits, 240, 0},    {17, GS::kCollectionBitsA, 450, 398},
    {18, GS::kCollectionBitsB, 475, 399},
};

// Icon class by category: 0-13 their own, 14-16 the key icon, 17-19 the collection icon, 20 and
// 21 icons of their own, 22-31 (25 is record 0) the empty-slot icon.
constexpr uint8_t kCategoryClass[32] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                                        11, 12, 13, 14, 14, 14, 15, 15, 15, 30, 29,
                                        31, 31, 31, 31, 31, 31, 31, 31, 31, 31};

ItemRecord EmptyItem() {
  ItemRecord record;
  record.name = "----------------";
  record.category = kCategoryNone;
  return record;
}

using ItemRecords = std::vector<ItemRecord>;

// Until the table is read every id reads the empty item.
ItemRecords& Items() {
  static ItemRecords items(kItemCount, EmptyItem());
  return items;
}

// Used as column indexes, so the order must match kItemColumns.
enum Column { kId, kName, kFlags, kPrice, kTarget, kCategory, kStats, kExtra };

constexpr int32_t kStatLimit = 9999;
constexpr TableColumn kItemColumns[] = {
    {.name = "id", .type = ColumnType::Int, .min = 0, .max = kItemCount - 1},
    {.name = "name", .type = ColumnType::Text, .min = 1, .max = 32},
    {.name = "flags", .type = ColumnType::Int, .min = 0, .max = 0xFF},
    {.name = "price", .type = ColumnType::Int, .min = 0, .max = 999999},
    {.name = "target", .type = ColumnType::Int, .min = 0, .max = 2},
    {.name = "category", .type = ColumnType::Int, .min = 0, .max = kCategoryNone},
    {.name = "stats", .type = ColumnType::Int, .min = -kStatLimit, .max = kStatLimit, .count = 6},
    {.name = "extra", .type = ColumnType::Int, .min = INT32_MIN, .max = INT32_MAX, .count = 2},
};

// Category 10 is left out because gems are kept as bits and go in slots of their own.
bool IsEquipmentCategory(int32_t category) {
  return category >= 0 && category <= 11 && category != 10;
}

ItemRecord ReadItem(const TableRow& row) {
  ItemRecord item;
  item.id = static_cast<int32_t>(row.Int(kId));
  item.name = row.Text(kName);
  item.flags = static_cast<int32_t>(row.Int(kFlags));
  item.price = static_cast<int32_t>(row.Int(kPrice));
  item.target = static_cast<int32_t>(row.Int(kTarget));
  item.category = static_cast<int32_t>(row.Int(kCategory));
  for (size_t i = 0; i < item.stats.size(); ++i) {
    item.stats[i] = static_cast<int32_t>(row.Int(kStats, i));
  }
  for (size_t i = 0; i < item.extra.size(); ++i) {
    item.extra[i] = static_cast<int32_t>(row.Int(kExtra, i));
  }
  return item;
}

// What the columns cannot say: equipment never stacks (putting an item on frees its slot for
// the one taken off), and an item kept in bits has an id that names one of its set's bits.
std::string ItemFault(const ItemRecord& item) {
  if (IsEquipmentCategory(item.category) && (item.flags & kItemStackable)) {
    return "equipment (category " + std::to_string(item.category) + ") cannot be stackable";
  }
  const ItemBitSet* bits = FindItemBitSet(item.category);
  // Category 15 starts at 210, so ids 210..241 pass and 242 is a fault, since it would need bit 32
  // of a 32-bit word.
  if (bits && (item.id < bits->first || item.id >= bits->first + kBitsPerSet)) {
    return "category " + std::to_string(item.category) + " takes ids " +
           std::to_string(bits->first) + ".." + std::to_string(bits->first + kBitsPerSet - 1);
  }
  return {};
}

bool AcceptItems(const ContentTable& table, std::string* error) {
  // Record 0, given or not, stands in for every id the file leaves out.
  ItemRecord empty = EmptyItem();
  // Needs its own pass: the row with id 0 may come after others, and its contents must be known
  // before the vector is filled.
  for (const TableRow& row : table.rows()) {
    if (row.Int(kId) == 0) empty = ReadItem(row);
  }
  // Ids without a row keep this copy, whose id field is 0 and so differs from their index.
  ItemRecords items(kItemCount, empty);
  for (const TableRow& row : table.rows()) {
    ItemRecord item = ReadItem(row);
    if (const std::string fault = ItemFault(item); !fault.empty()) {
      *error = table.Error(row, fault);
      // Leaves before the assignment to Items, so one bad row keeps the whole previous table.
      return false;
    }
    items[static_cast<size_t>(item.id)] = std::move(item);
  }
  // Frees the old records, and with them the names that GetItemName has handed out.
  Items() = std::move(items);
  return true;
}

}  // namespace

constexpr TableSchema kItemTableSchema{.file = "items.txt",
                                       .columns = kItemColumns,
                                       .max_rows = kItemCount,
                                       .keyed = true,
                                       .accept = AcceptItems};

bool LoadItemTable() {
  return LoadContentTable(kItemTableSchema);
}

bool IsKeyItemCategory(int32_t category) {
  return category == 14 || category == 19 || category == 20;
}

// Each category has at most one set, so the first match is the answer. The pointer is to a
// constant table and stays valid.
const ItemBitSet* FindItemBitSet(int32_t category) {
  for (const ItemBitSet& bits : kItemBitSets) {
    if (bits.category == category) return &bits;
  }
  return nullptr;
}

// Ids -1 and 500 both read record 0, so callers need no range check, but must compare the id field
// to learn whether the record is really theirs.
const ItemRecord& GetItemData(int32_t id) {
  return Items()[id >= 0 && id < kItemCount ? static_cast<size_t>(id) : 0];
}

const char* GetItemName(int32_t id) {
  return GetItemData(id).name.c_str();
}

int32_t GetItemPrice(int32_t id) {
  return GetItemData(id).price;
}

int32_t GetItemFlags(int32_t id) {
  return GetItemData(id).flags;
}

int32_t GetItemCategory(int32_t id) {
  return GetItemData(id).category;
}

int32_t GetItemCategoryClass(int32_t id) {
  return GetCategoryClass(GetItemCategory(id));
}

int32_t GetCategoryClass(int32_t category) {
  return category >= 0 && category < 32 ? kCategoryClass[category] : kCategoryClass[kCategoryNone];
}

// Compares the id field instead of indexing, so an id the table leaves out gives nullptr here,
// where GetItemName would give the empty item's name.
const char* FindItemNameById(int32_t id) {
  for (const ItemRecord& item : Items()) {
    if (item.id == id) return item.name.c_str();
  }
  return nullptr;
}

namespace detail {

// Replaces the vector as a load does, so references taken earlier end here too.
void ForgetItemTable() {
  Items() = ItemRecords(kItemCount, EmptyItem());
}

}  // namespace detail

}  // namespace zr3
