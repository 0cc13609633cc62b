// The party's items and money in the game state: the 64-slot item list, the 16-slot key-item
// list and the ownership bits that an item's category chooses, Gold and R.
//
// Both lists stay packed (used slots first; an empty slot has id 0 and count 0). A stackable
// item has one slot of count 1..10. A slot of an item that does not stack always holds count 1:
// each such item takes a slot of its own, so that removing one (to put it on, for instance) never
// takes others with it.
#pragma once

#include <cstdint>

#include "rules/item_table.h"

namespace zr3 {

constexpr int32_t kStackLimit = 10;
constexpr int32_t kGoldLimit = 999999;
constexpr int32_t kRLimit = 9999;

// The slot that holds id (the first empty slot for id 0), or -1.
int FindInventorySlot(int32_t id);
int FindKeyItemSlot(int32_t id);
// 1 << n when bit n (0..31) of word is clear, else -1.
int32_t FreeBitMask(uint32_t word, int32_t n);

// Adds n of an item to the storage its category names. A stackable item joins its slot while
// the count stays at most 10, or takes a new slot for n of 1..10; any other item takes a new
// slot for n = 1; an item kept in bits sets its bit (n is not looked at) and brings its set's
// container into the key-item list. False, with nothing changed, when there is no room, the
// stack would pass 10, the item is already owned, n is below 1, or the table has no such item.
// Success makes it the last item id.
bool AddItem(int32_t id, int32_t n);
// Removes the item's whole slot (the later slots move up) or clears its bit; a gem also leaves
// every gem slot. False when it is not held.
bool RemoveItemEntry(int32_t id);
// Removes n of a stackable item (its slot when none is left) or the whole entry of any other
// item. False when fewer than n are held.
bool RemoveItem(int32_t id, int32_t n);
bool HasItem(int32_t id);
// True when no member's gem slot holds the gem.
bool IsGemFree(int32_t id);

// Sorts the item list by id in three groups (category 12, category 13, the rest) and the
// key-item list by id, both packed.
void AutoSortInventory();

enum BuyResult : int { kBought = 0, kNoRoom = 1, kNotEnoughMoney = 2 };
// Buys n of an item, or the most of n, n - 1, ... 1 that fit; a price for n that the money does
// not cover refuses the purchase as a whole.
BuyResult BuyItem(int32_t id, int32_t n);
BuyResult BuyItemWithR(int32_t id, int32_t n);
// Sells n (1 up to the count) of the item in an item-list slot for half its price.
bool SellItem(int slot, int32_t n);

// Gold stays in 0..999,999 and R in 0..9,999; what passes the limits is lost.
void AddGold(int32_t n);
void PayGold(int32_t n);
// Also adds n to the lifetime R total, in full.
void AddR(int32_t n);
// Exchanges amount R (at most what is held) for amount x rate Gold and gives that product.
int64_t ExchangeR(int32_t amount, int32_t rate);

}  // namespace zr3
