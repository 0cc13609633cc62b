#include "field/items.h"

#include <array>
#include <cstddef>

#include "state/game_state.h"

namespace zr3 {
namespace {

using GS = GameState;

constexpr uint32_t kStackLimit = 10;

// Stand-in until the item table is read from the content tables: only the rows that a new game
// adds are known (a formation and the formation list). Every other row is an ordinary item.
constexpr int32_t kCategoryKeyItem = 14;
constexpr int32_t kCategoryFormation = 15;

std::array<ItemRecord, kItemCount> BuildItemTable() {
  std::array<ItemRecord, kItemCount> table{};
  for (uint32_t id = 0; id < kItemCount; ++id) table[id].id = static_cast<int32_t>(id);
  table[211].category = kCategoryFormation;
  table[428].category = kCategoryKeyItem;
  return table;
}

const std::array<ItemRecord, kItemCount>& ItemTable() {
  static const std::array<ItemRecord, kItemCount> table = BuildItemTable();
  return table;
}

struct ItemList {
  size_t ids;
  size_t counts;
  size_t slots;
};
constexpr ItemList kItemList{GS::kInventoryIds, GS::kInventoryCounts, GS::kInventorySlots};
constexpr ItemList kKeyItemList{GS::kKeyItemIds, GS::kKeyItemCounts, GS::kKeyItemSlots};

// Items owned at most once: one bit of a word each, bit (id - first).
struct ItemBits {
  int32_t category;
  size_t word;
  uint32_t first;
  uint32_t container;  // key item added with the first of the set; 0 none
};
constexpr ItemBits kItemBits[] = {
    {10, GS::kGemBits, 180, 0},           {15, GS::kFormationBits, 210, 0},
    {16, GS::kCategory16Bits, 240, 0},    {17, GS::kCollectionBitsA, 450, 398},
    {18, GS::kCollectionBitsB, 475, 399},
};

bool IsKeyItemCategory(int32_t category) {
  return category == 14 || category == 19 || category == 20;
}

const ItemBits* FindItemBits(int32_t category) {
  for (const ItemBits& bits : kItemBits) {
    if (bits.category == category) return &bits;
  }
  return nullptr;
}

// The slot holding id (the first empty slot for id 0), or -1.
int FindSlot(const ItemList& list, uint32_t id) {
  for (size_t i = 0; i < list.slots; ++i) {
    if (CurrentState.U16(list.ids + 2 * i) == id) return static_cast<int>(i);
  }
  return -1;
}

bool AddToList(const ItemList& list, uint32_t id, uint32_t n, bool stackable) {
  const int held = stackable ? FindSlot(list, id) : -1;
  if (held >= 0) {
    const size_t count = list.counts + 2 * static_cast<size_t>(held);
    const uint64_t total = uint64_t{CurrentState.U16(count)} + n;
    if (total > kStackLimit) return false;
    CurrentState.SetU16(count, static_cast<uint16_t>(total));
    return true;
  }
  const int empty = FindSlot(list, 0);
  if (empty < 0) return false;
  const size_t slot = 2 * static_cast<size_t>(empty);
  CurrentState.SetU16(list.ids + slot, static_cast<uint16_t>(id));
  CurrentState.SetU16(list.counts + slot,
                      static_cast<uint16_t>(CurrentState.U16(list.counts + slot) + n));
  return true;
}

bool AddToBits(const ItemBits& bits, uint32_t id) {
  if (id < bits.first || id - bits.first >= 32) return false;
  const uint32_t bit = 1u << (id - bits.first);
  const uint32_t word = CurrentState.U32(bits.word);
  if (word & bit) return false;
  if (bits.container != 0 && FindSlot(kKeyItemList, bits.container) < 0 &&
      !AddToList(kKeyItemList, bits.container, 1, false)) {
    return false;
  }
  CurrentState.SetU32(bits.word, word | bit);
  return true;
}

}  // namespace

const ItemRecord& GetItemData(uint32_t id) {
  return ItemTable()[id < kItemCount ? id : 0];
}

bool AddItem(uint32_t id, uint32_t n) {
  if (id == 0 || id >= kItemCount) return false;
  const ItemRecord& item = GetItemData(id);
  const bool stackable = (item.flags & kItemStackable) != 0;
  bool added;
  if (const ItemBits* bits = FindItemBits(item.category)) {
    added = AddToBits(*bits, id);
  } else {
    added =
        AddToList(IsKeyItemCategory(item.category) ? kKeyItemList : kItemList, id, n, stackable);
  }
  if (added) CurrentState.SetU32(GS::kLastItem, id);
  return added;
}

}  // namespace zr3
