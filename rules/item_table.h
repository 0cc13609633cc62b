// The item table: 500 records indexed by item id, read at start-up from the content table
// tables/items.txt (docs/tables.md). An id outside 0..499, and an id the file leaves out, reads
// record 0, the empty item.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/content_table.h"

namespace zr3 {

constexpr int32_t kItemCount = 500;

// Bits of ItemRecord::flags.
constexpr int32_t kItemUsableInBattle = 0x01;
constexpr int32_t kItemStackable = 0x02;
constexpr int32_t kItemDiscardable = 0x04;
constexpr int32_t kItemSellable = 0x08;
// Any of bits 4-7: the item cannot be used from the camp menu.
constexpr int32_t kItemNotForCamp = 0xF0;

// The category of record 0: an equipment slot that holds nothing shows it.
constexpr int32_t kCategoryNone = 25;

// One row of the item table.
struct ItemRecord {
  int32_t id = 0;    // record n holds id n; 0 in a record the table leaves out
  std::string name;  // CP932
  int32_t flags = 0;
  int32_t price = 0;     // Gold (R in trade shops)
  int32_t target = 0;    // 0 none, 1 one party member, 2 the battle's target cursor
  int32_t category = 0;  // 0-25: the storage, the equipment slot, the list icon
  // Equipment bonuses: attack, defence, luck, speed, magic, magic defence.
  std::array<int32_t, 6> stats{};
  std::array<int32_t, 2> extra{};
};

// Indexes of ItemRecord::stats.
enum ItemStat { kStatAttack, kStatDefence, kStatLuck, kStatSpeed, kStatMagic, kStatMagicDefence };

const ItemRecord& GetItemData(int32_t id);
const char* GetItemName(int32_t id);
int32_t GetItemPrice(int32_t id);
int32_t GetItemFlags(int32_t id);
int32_t GetItemCategory(int32_t id);
// The icon class drawn beside the item's name in lists.
int32_t GetItemCategoryClass(int32_t id);
// The icon class of a category (the empty-slot icon for 25 and any category outside the table).
int32_t GetCategoryClass(int32_t category);
// The name of the record whose id field is id (a record the table holds), or nullptr.
const char* FindItemNameById(int32_t id);

// Where the category puts an item: the key-item list (14, 19, 20), one bit of a word of the
// game state (10, 15-18), or else the item list.
bool IsKeyItemCategory(int32_t category);
struct ItemBitSet {
  int32_t category;
  size_t word;        // GameState offset of the u32
  int32_t first;      // item first + k owns bit k
  int32_t container;  // key item that comes with the first item of the set; 0 none
};
// nullptr for a category that is not kept in bits.
const ItemBitSet* FindItemBitSet(int32_t category);

// The item table's file, its columns and the checks beyond them.
extern const TableSchema kItemTableSchema;
bool LoadItemTable();

namespace detail {
// Makes every id read the empty item again, as before the table is read: the tests run one after
// another in a process, the game reads the table once.
void ForgetItemTable();
}  // namespace detail

}  // namespace zr3
