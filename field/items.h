// Items: the item table and the party's item storage in the game state.
#pragma once

#include <cstdint>

namespace zr3 {

constexpr uint32_t kItemCount = 500;

// Bits of ItemRecord::flags.
constexpr int32_t kItemUsableInBattle = 0x01;
constexpr int32_t kItemStackable = 0x02;

// One row of the item table.
struct ItemRecord {
  int32_t id = 0;
  const uint8_t* name = nullptr;
  int32_t flags = 0;
  int32_t price = 0;
  int32_t target = 0;    // 0 none, 1 one party member, 2 the battle's target cursor
  int32_t category = 0;  // decides the storage
  int32_t stats[6] = {};
  int32_t extra[2] = {};
};

// The record of an item; ids of 500 or more read record 0.
const ItemRecord& GetItemData(uint32_t id);

// Adds n of an item to the storage its category names: the item list, the key-item list or an
// ownership bit. False, with nothing changed, when there is no room, a stack would pass 10, or
// the item is already owned; success makes it the last item id.
bool AddItem(uint32_t id, uint32_t n);

}  // namespace zr3
