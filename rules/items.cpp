/*
 * Moves items and money in and out of the global CurrentState. An item's category picks its
 * storage: a bit in a word, the key-item list or the ordinary list, where id 0 marks a free slot.
 * Adding and removing check first and write afterwards, so a refused call changes nothing, and a
 * successful one records the id as the last item. Buying builds on AddItem and takes the money
 * only once the item is stored, while SellItem works on a slot of the ordinary list directly.
 */
#include "rules/items.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "state/game_state.h"

namespace zr3 {
namespace {

using GS = GameState;

// Offsets of two parallel arrays of 16-bit values in the game state, and their length: slot 3 has
// its id at ids + 6 and its count at counts + 6.
struct ItemList {
  size_t ids;
  size_t counts;
  size_t slots;
};
constexpr ItemList kItemList{GS::kInventoryIds, GS::kInventoryCounts, GS::kInventorySlots};
constexpr ItemList kKeyItemList{GS::kKeyItemIds, GS::kKeyItemCounts, GS::kKeyItemSlots};

constexpr int32_t kGemCategory = 10;

const ItemList& ListFor(int32_t category) {
  return IsKeyItemCategory(category) ? kKeyItemList : kItemList;
}

int32_t SlotId(const ItemList& list, size_t slot) {
  return CurrentState.U16(list.ids + 2 * slot);
}

int32_t SlotCount(const ItemList& list, size_t slot) {
  return CurrentState.U16(list.counts + 2 * slot);
}

void SetSlot(const ItemList& list, size_t slot, int32_t id, int32_t count) {
  CurrentState.SetU16(list.ids + 2 * slot, static_cast<uint16_t>(id));
  CurrentState.SetU16(list.counts + 2 * slot, static_cast<uint16_t>(count));
}

// Gives the lowest matching slot. Searching for id 0 finds the first free slot, which AddToList
// relies on.
int FindSlot(const ItemList& list, int32_t id) {
  for (size_t i = 0; i < list.slots; ++i) {
    if (SlotId(list, i) == id) return static_cast<int>(i);
  }
  return -1;
}

// Moves every later slot up by one and empties the last.
void RemoveSlot(const ItemList& list, size_t slot) {
  // Runs upwards so that each slot is read before it is overwritten: ids 5, 7, 9 without slot 1
  // become 5, 9, 0.
  for (size_t i = slot; i + 1 < list.slots; ++i) {
    SetSlot(list, i, SlotId(list, i + 1), SlotCount(list, i + 1));
  }
  SetSlot(list, list.slots - 1, 0, 0);
}

// Adds all n or nothing. A stackable item joins the stack already held; any other takes a new slot
// for each copy, one per call.
bool AddToList(const ItemList& list, int32_t id, int32_t n, bool stackable) {
  if (n > (stackable ? kStackLimit : 1)) return false;
  if (stackable) {
    const int held = FindSlot(list, id);
    if (held >= 0) {
      const int32_t total = SlotCount(list, static_cast<size_t>(held)) + n;
      // A full stack refuses the item; no second stack of the same id is opened.
      if (total > kStackLimit) return false;
      SetSlot(list, static_cast<size_t>(held), id, total);
      return true;
    }
  }
  const int empty = FindSlot(list, 0);
  if (empty < 0) return false;
  SetSlot(list, static_cast<size_t>(empty), id, n);
  return true;
}

// The bit of id in its set; 0 when the id lies outside the set.
uint32_t ItemBit(const ItemBitSet& bits, int32_t id) {
  // In the set that starts at 180, id 185 gives bit 5, the mask 0x20.
  const int32_t k = id - bits.first;
  return k >= 0 && k < 32 ? 1u << k : 0;
}

bool AddToBits(const ItemBitSet& bits, int32_t id) {
  const uint32_t bit = ItemBit(bits, id);
  const uint32_t word = CurrentState.U32(bits.word);
  // A bit can record only one copy, so an item already owned is refused.
  if (bit == 0 || (word & bit)) return false;
  // The container goes in before the bit is written, so a full key-item list refuses both. It is
  // added past AddItem, so the last item becomes the id asked for and not the container.
  if (bits.container != 0 && FindSlot(kKeyItemList, bits.container) < 0 &&
      !AddToList(kKeyItemList, bits.container, 1, false)) {
    return false;
  }
  CurrentState.SetU32(bits.word, word | bit);
  return true;
}

void ClearGemSlots(int32_t id) {
  for (size_t m = 0; m < GS::kGemHolders; ++m) {
    for (size_t k = 0; k < GS::kGemSlotCount; ++k) {
      if (CurrentState.I32(GS::GemSlot(m, k)) == id) CurrentState.SetU32(GS::GemSlot(m, k), 0);
    }
  }
}

bool RemoveFromBits(const ItemBitSet& bits, int32_t id) {
  const uint32_t bit = ItemBit(bits, id);
  const uint32_t word = CurrentState.U32(bits.word);
  // Also catches an id outside the set, whose mask is 0.
  if ((word & bit) == 0) return false;
  CurrentState.SetU32(bits.word, word & ~bit);
  // A gem that is no longer owned must not stay in a member's gem slot.
  if (bits.category == kGemCategory) ClearGemSlots(id);
  return true;
}

bool IsStackable(const ItemRecord& item) {
  return (item.flags & kItemStackable) != 0;
}

void SetLastItem(int32_t id) {
  CurrentState.SetI32(GS::kLastItem, id);
}

// Writes the entries into the list from its first slot and empties the rest.
void WriteList(const ItemList& list, const std::vector<std::pair<int32_t, int32_t>>& entries) {
  for (size_t i = 0; i < list.slots; ++i) {
    if (i < entries.size()) {
      SetSlot(list, i, entries[i].first, entries[i].second);
    } else {
      SetSlot(list, i, 0, 0);
    }
  }
}

// The used slots as (id, count), in ascending id; equal ids keep their order.
std::vector<std::pair<int32_t, int32_t>> SortedEntries(const ItemList& list) {
  std::vector<std::pair<int32_t, int32_t>> entries;
  for (size_t i = 0; i < list.slots; ++i) {
    if (SlotId(list, i) != 0) entries.emplace_back(SlotId(list, i), SlotCount(list, i));
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  return entries;
}

// Consumables first: category 12, then 13, then the rest, each in ascending id.
void GroupByCategory(std::vector<std::pair<int32_t, int32_t>>* entries) {
  // Ranks by category alone. The ascending ids within a group come from SortedEntries, which must
  // run first, and from the stable sort that keeps its order.
  auto rank = [](int32_t id) {
    const int32_t category = GetItemCategory(id);
    return category == 12 ? 0 : category == 13 ? 1 : 2;
  };
  std::stable_sort(entries->begin(), entries->end(),
                   [&](const auto& a, const auto& b) { return rank(a.first) < rank(b.first); });
}

int64_t Clamp(int64_t value, int64_t limit) {
  return std::clamp<int64_t>(value, 0, limit);
}

// Takes 64 bits so that a sum beyond the 32-bit range is cut to the limit before it is narrowed; a
// negative sum becomes 0.
void SetGold(int64_t gold) {
  CurrentState.SetI32(GS::kGold, static_cast<int32_t>(Clamp(gold, kGoldLimit)));
}

// Buys as many as fit, up to n, but the purse must cover all n first. With a price of 100, n of 5
// and a stack with room for 3, it tries 5, 4 and 3, then takes 300. The result does not tell how
// many were bought.
BuyResult BuyWith(size_t purse, int32_t id, int32_t n) {
  if (n < 1) return kNoRoom;
  const int64_t price = GetItemPrice(id);
  const int64_t money = CurrentState.I32(purse);
  if (price * n > money) return kNotEnoughMoney;
  // More than a stack never fits, so the counts above it need no try.
  for (int32_t k = std::min(n, kStackLimit); k >= 1; --k) {
    if (price * k > money) return kNotEnoughMoney;
    // A refused AddItem leaves the state unchanged, so the next smaller count can be tried at
    // once.
    if (AddItem(id, k)) {
      CurrentState.SetI32(purse, static_cast<int32_t>(money - price * k));
      return kBought;
    }
  }
  return kNoRoom;
}

}  // namespace

int FindInventorySlot(int32_t id) {
  return FindSlot(kItemList, id);
}

int FindKeyItemSlot(int32_t id) {
  return FindSlot(kKeyItemList, id);
}

// Gives -1 when n is out of range or the bit is already set. Bit 31 gives a negative mask too, so
// compare the result with -1 instead of testing its sign.
int32_t FreeBitMask(uint32_t word, int32_t n) {
  if (n < 0 || n >= 32 || (word >> n & 1u)) return -1;
  return static_cast<int32_t>(1u << n);
}

bool AddItem(int32_t id, int32_t n) {
  const ItemRecord& item = GetItemData(id);
  // The id comparison refuses ids without a record: 500 reads record 0, whose id is 0.
  if (id == 0 || item.id != id || n < 1) return false;
  const ItemBitSet* bits = FindItemBitSet(item.category);
  const bool added =
      bits ? AddToBits(*bits, id) : AddToList(ListFor(item.category), id, n, IsStackable(item));
  if (added) SetLastItem(id);
  return added;
}

// Drops the whole entry, a stack with its full count included.
bool RemoveItemEntry(int32_t id) {
  if (id == 0) return false;
  const int32_t category = GetItemCategory(id);
  if (const ItemBitSet* bits = FindItemBitSet(category)) {
    if (!RemoveFromBits(*bits, id)) return false;
  } else {
    const ItemList& list = ListFor(category);
    const int slot = FindSlot(list, id);
    if (slot < 0) return false;
    RemoveSlot(list, static_cast<size_t>(slot));
  }
  SetLastItem(id);
  return true;
}

bool RemoveItem(int32_t id, int32_t n) {
  const ItemRecord& item = GetItemData(id);
  if (id == 0 || n < 1) return false;
  // Only stacks have a count to lower; for anything else one entry or bit goes, whatever n is.
  if (!IsStackable(item) || FindItemBitSet(item.category)) return RemoveItemEntry(id);
  const ItemList& list = ListFor(item.category);
  const int slot = FindSlot(list, id);
  if (slot < 0) return false;
  const int32_t count = SlotCount(list, static_cast<size_t>(slot));
  if (count < n) return false;
  // An emptied stack must leave the list so that the slots after it close up.
  if (count == n) return RemoveItemEntry(id);
  SetSlot(list, static_cast<size_t>(slot), id, count - n);
  SetLastItem(id);
  return true;
}

// Bit items are looked up by category, while any other id is searched for in both lists.
bool HasItem(int32_t id) {
  if (id <= 0) return false;
  if (const ItemBitSet* bits = FindItemBitSet(GetItemCategory(id))) {
    return (CurrentState.U32(bits->word) & ItemBit(*bits, id)) != 0;
  }
  return FindSlot(kItemList, id) >= 0 || FindSlot(kKeyItemList, id) >= 0;
}

// Looks only at the gem slots; whether the gem is owned is for HasItem to answer.
bool IsGemFree(int32_t id) {
  for (size_t m = 0; m < GS::kGemHolders; ++m) {
    for (size_t k = 0; k < GS::kGemSlotCount; ++k) {
      if (CurrentState.I32(GS::GemSlot(m, k)) == id) return false;
    }
  }
  return true;
}

// Rewriting from the first slot also closes gaps. Key items are ordered by id alone.
void AutoSortInventory() {
  std::vector<std::pair<int32_t, int32_t>> items = SortedEntries(kItemList);
  GroupByCategory(&items);
  WriteList(kItemList, items);
  WriteList(kKeyItemList, SortedEntries(kKeyItemList));
}

BuyResult BuyItem(int32_t id, int32_t n) {
  return BuyWith(GS::kGold, id, n);
}

BuyResult BuyItemWithR(int32_t id, int32_t n) {
  return BuyWith(GS::kR, id, n);
}

bool SellItem(int slot, int32_t n) {
  if (slot < 0 || static_cast<size_t>(slot) >= kItemList.slots || n < 1) return false;
  const size_t s = static_cast<size_t>(slot);
  const int32_t id = SlotId(kItemList, s);
  const int32_t count = SlotCount(kItemList, s);
  if (id == 0 || n > count) return false;
  // Pays half the price, rounded down once on the total: three at 15 give 45 * 50 / 100 = 22, not
  // three times 7. Gold above the limit is lost.
  SetGold(CurrentState.I32(GS::kGold) + int64_t{GetItemPrice(id)} * n * 50 / 100);
  if (count == n) {
    RemoveSlot(kItemList, s);
  } else {
    SetSlot(kItemList, s, id, count - n);
  }
  return true;
}

void AddGold(int32_t n) {
  SetGold(int64_t{CurrentState.I32(GS::kGold)} + n);
}

// Does not refuse when gold is short: paying 100 out of 60 leaves 0, so a caller that cares must
// check beforehand.
void PayGold(int32_t n) {
  SetGold(int64_t{CurrentState.I32(GS::kGold)} - n);
}

void AddR(int32_t n) {
  const int64_t r = Clamp(int64_t{CurrentState.I32(GS::kR)} + n, kRLimit);
  CurrentState.SetI32(GS::kR, static_cast<int32_t>(r));
  // Counts the whole n even when the limit cuts what the purse keeps. A negative n wraps in
  // unsigned arithmetic and so lowers the sum.
  CurrentState.SetU32(GS::kLifetimeR, CurrentState.U32(GS::kLifetimeR) + static_cast<uint32_t>(n));
}

int64_t ExchangeR(int32_t amount, int32_t rate) {
  const int32_t held = CurrentState.I32(GS::kR);
  // Limits the exchange to what is held: asking for 50 with 30 held at rate 100 spends 30 and
  // gives 3000. The inner max keeps the bounds in order should the purse be negative.
  const int32_t spent = std::clamp(amount, 0, std::max(held, 0));
  const int64_t given = int64_t{spent} * rate;
  CurrentState.SetI32(GS::kR, held - spent);
  SetGold(CurrentState.I32(GS::kGold) + given);
  // Records the amount before the gold limit is applied, as the return value does.
  CurrentState.SetU32(GS::kLastGold, static_cast<uint32_t>(given));
  return given;
}

}  // namespace zr3
