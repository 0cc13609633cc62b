/*
 * Runs the inventory, money and sorting operations on the global game state and compares the whole
 * record with an expected image. A case holds a start image, an operation, its result and the
 * image that must follow, and RunCases copies the start into CurrentState, runs the operation and
 * checks both outcomes. Since the full record is compared, a write to an unrelated field fails a
 * case just as a missing write does. The look-up test at the end sets up one state and queries it
 * directly.
 */
#include "rules/items.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <vector>

#include "state/game_state.h"
#include "tests/support/item_tables.h"
#include "tests/support/saved_globals.h"

namespace zr3 {
namespace {

// Sample items (tools/content_tables.h): 1 and 2 swords that do not stack (prices 50, 300),
// 300 and 301 stackable consumables of category 12 (prices 10, 8), 320 one of category 13,
// 428 and 430 key items, 429 the world map (category 20), 180 a gem, 211 a formation, 450 and
// 451 collection items (container 398), 475 (container 399). The tests add 5 and 6: stackable,
// sellable, of prices 1 and 5.
std::vector<tools::ItemRow> TestItems() {
  std::vector<tools::ItemRow> items = tools::SampleItems();
  // The odd prices 1 and 5 make the rounding visible when a sale pays half.
  items.push_back({.id = 5, .name = "小石", .flags = 0x0A, .price = 1, .category = 12});
  items.push_back({.id = 6, .name = "貝がら", .flags = 0x0A, .price = 5, .category = 12});
  return items;
}

// A game-state image written with the offsets spelled out, not taken from the code under test.
class Image {
 public:
  // Ids and counts are parallel arrays of 16-bit words, so one slot needs two writes. Returning
  // the image lets a case chain its slots in one expression.
  Image& Item(int slot, int id, int count) {
    state_.SetU16(0x22C + 2 * slot, static_cast<uint16_t>(id));
    state_.SetU16(0x2FC + 2 * slot, static_cast<uint16_t>(count));
    return *this;
  }
  // The key-item arrays begin right after the 64 inventory slots: 0x22C + 2 * 64 is 0x2AC, and
  // 0x2FC + 2 * 64 is 0x37C. An inventory write to slot 64 would therefore land in key slot 0.
  Image& Key(int slot, int id, int count) {
    state_.SetU16(0x2AC + 2 * slot, static_cast<uint16_t>(id));
    state_.SetU16(0x37C + 2 * slot, static_cast<uint16_t>(count));
    return *this;
  }
  // Both ends are included, so Items(0, 63, 2) fills the whole inventory with single swords.
  Image& Items(int first, int last, int id) {
    for (int slot = first; slot <= last; ++slot) Item(slot, id, 1);
    return *this;
  }
  Image& Keys(int first, int last, int id) {
    for (int slot = first; slot <= last; ++slot) Key(slot, id, 1);
    return *this;
  }
  Image& Word(size_t off, int64_t value) {
    state_.SetU32(off, static_cast<uint32_t>(value));
    return *this;
  }
  Image& Gold(int64_t v) { return Word(0x104, v); }
  Image& R(int64_t v) { return Word(0x108, v); }
  // The id of the item last added or removed. Cases that are refused leave it out, because a
  // refusal must not touch it.
  Image& Last(int id) { return Word(0xF4, id); }
  const GameState& state() const { return state_; }

 private:
  GameState state_;
};

// Offsets of the words the cases name.
constexpr size_t kLifetimeR = 0xA0, kCollectionA = 0xA4, kCollectionB = 0xA8;
constexpr size_t kFormations = 0xDC, kGems = 0xE0, kLastGold = 0xFC;
// Gem slots take 16 bytes a member and 4 bytes a slot, counted from 0: these are slot 1 of member
// 0 and slot 3 of member 2.
constexpr size_t kGemSlot01 = 0x3D8 + 4, kGemSlot23 = 0x3D8 + 32 + 12;

struct Case {
  const char* what;
  Image start;
  // The 64-bit result holds the bools, purchase codes and amounts alike. Operations whose result
  // is not checked are written with a trailing ", 0" and expect 0.
  std::function<int64_t()> run;
  int64_t result;
  // The complete record afterwards, not just the changes: whatever the operation leaves alone has
  // to be repeated from the start image.
  Image expected;
};

// Every byte of the record after the operation; the first differences are named.
void ExpectState(const GameState& expected, const char* what) {
  // Stopping after six differences keeps the output readable when a list has shifted and many
  // bytes differ.
  int shown = 0;
  for (size_t off = 0; off < GameState::kSize && shown < 6; ++off) {
    if (CurrentState.U8(off) != expected.U8(off)) {
      // int{...} makes the bytes print as numbers; a uint8_t would be streamed as a character.
      // std::hex stays in force for the expected value as well.
      ADD_FAILURE() << what << ": byte 0x" << std::hex << off << " is 0x"
                    << int{CurrentState.U8(off)} << ", expected 0x" << int{expected.U8(off)};
      ++shown;
    }
  }
}

void RunCases(const std::vector<Case>& cases) {
  InstallItemTables(TestItems());
  for (const Case& c : cases) {
    // The whole state is replaced before the operation runs, so a case does not depend on the ones
    // before it.
    CurrentState = c.start.state();
    EXPECT_EQ(c.run(), c.result) << c.what;
    ExpectState(c.expected.state(), c.what);
  }
}

// The game state put back for the next test of the process.
class Items : public ::testing::Test {
  // RunCases installs its own item table, so the tables need saving as well as the game state.
  SavedContentTables saved_tables_;
  SavedGlobal<GameState> saved_state_{CurrentState};
};

// Additions are all or nothing: 8 + 3 would make 11, so the stack stays at 8, while 8 + 2 gives
// exactly 10. A full inventory still accepts an item that joins an existing stack, since no new
// slot is needed.
TEST_F(Items, AddingAndRemovingKeepTheListsPackedAndStacksAtMostTen) {
  // When a stack is used up, the later slots move up by one, gaps included: slot 2 goes to 1 and
  // slot 63 to 62. For a sword, which does not stack, the count is not held against the single
  // item in the slot, so asking for 3 removes one and succeeds.
  RunCases({
      {"8 + 3 is refused", Image().Item(0, 300, 8), [] { return AddItem(300, 3); }, false,
       Image().Item(0, 300, 8)},
      {"8 + 2 fills the stack", Image().Item(0, 300, 8), [] { return AddItem(300, 2); }, true,
       Image().Item(0, 300, 10).Last(300)},
      {"a new stack of 10", Image().Item(0, 1, 1), [] { return AddItem(301, 10); }, true,
       Image().Item(0, 1, 1).Item(1, 301, 10).Last(301)},
      {"a new stack of 11 is refused", Image(), [] { return AddItem(301, 11); }, false, Image()},
      {"no count", Image(), [] { return AddItem(301, 0); }, false, Image()},
      {"a second sword takes a slot of its own", Image().Item(0, 1, 1),
       [] { return AddItem(1, 1); }, true, Image().Item(0, 1, 1).Item(1, 1, 1).Last(1)},
      {"two swords in one slot are refused", Image(), [] { return AddItem(1, 2); }, false, Image()},
      {"a 65th item is refused", Image().Items(0, 63, 2), [] { return AddItem(1, 1); }, false,
       Image().Items(0, 63, 2)},
      {"a 65th item joins a stack", Image().Items(0, 62, 2).Item(63, 300, 1),
       [] { return AddItem(300, 1); }, true, Image().Items(0, 62, 2).Item(63, 300, 2).Last(300)},
      {"a key item", Image().Item(0, 1, 1), [] { return AddItem(428, 1); }, true,
       Image().Item(0, 1, 1).Key(0, 428, 1).Last(428)},
      {"a 17th key item is refused", Image().Keys(0, 15, 430), [] { return AddItem(428, 1); },
       false, Image().Keys(0, 15, 430)},
      {"id 0", Image(), [] { return AddItem(0, 1); }, false, Image()},
      {"an id past the table", Image(), [] { return AddItem(500, 1); }, false, Image()},
      {"an id the table leaves out", Image(), [] { return AddItem(7, 1); }, false, Image()},
      {"take 2 of 5", Image().Item(0, 300, 5), [] { return RemoveItem(300, 2); }, true,
       Image().Item(0, 300, 3).Last(300)},
      {"take 6 of 5", Image().Item(0, 300, 5), [] { return RemoveItem(300, 6); }, false,
       Image().Item(0, 300, 5)},
      {"take the whole stack: the later slots move up",
       Image().Item(0, 2, 1).Item(1, 300, 5).Item(2, 301, 3).Item(63, 1, 1),
       [] { return RemoveItem(300, 5); }, true,
       Image().Item(0, 2, 1).Item(1, 301, 3).Item(62, 1, 1).Last(300)},
      {"a sword goes whole", Image().Item(0, 1, 1).Item(1, 1, 1), [] { return RemoveItem(1, 3); },
       true, Image().Item(0, 1, 1).Last(1)},
      {"an item not held", Image().Item(0, 1, 1), [] { return RemoveItem(2, 1); }, false,
       Image().Item(0, 1, 1)},
      {"the world map leaves the key-item list", Image().Key(0, 428, 1).Key(1, 429, 1),
       [] { return RemoveItem(429, 1); }, true, Image().Key(0, 428, 1).Last(429)},
  });
}

// Ownership is one bit per id, counted from the start of the range: 211 is bit 1 of the formations
// (value 2), 450 is bit 0 of its collection and 451 is bit 1, which together give 3.
TEST_F(Items, ItemsOwnedOnceAreBitsAndCollectionsBringTheirContainer) {
  // If the key-item list has no room for the container, the collection item is refused too and its
  // bit stays clear. On success the last item is 450, not the container 398. Removing gem 180
  // turns the gem word from 3 to 2 and clears it from the slots of both members, while 181 stays
  // in place.
  RunCases({
      {"a formation", Image(), [] { return AddItem(211, 1); }, true,
       Image().Word(kFormations, 2).Last(211)},
      {"an owned formation is refused", Image().Word(kFormations, 2),
       [] { return AddItem(211, 1); }, false, Image().Word(kFormations, 2)},
      {"the first collection item brings container 398", Image().Key(0, 428, 1),
       [] { return AddItem(450, 1); }, true,
       Image().Key(0, 428, 1).Key(1, 398, 1).Word(kCollectionA, 1).Last(450)},
      {"the second brings nothing", Image().Key(0, 398, 1).Word(kCollectionA, 1),
       [] { return AddItem(451, 1); }, true,
       Image().Key(0, 398, 1).Word(kCollectionA, 3).Last(451)},
      {"no room for the container", Image().Keys(0, 15, 430), [] { return AddItem(450, 1); }, false,
       Image().Keys(0, 15, 430)},
      {"the other collection brings 399", Image(), [] { return AddItem(475, 1); }, true,
       Image().Key(0, 399, 1).Word(kCollectionB, 1).Last(475)},
      {"a removed gem leaves every gem slot",
       Image().Word(kGems, 3).Word(kGemSlot01, 180).Word(kGemSlot23, 180).Word(0x3D8, 181),
       [] { return RemoveItem(180, 1); }, true, Image().Word(kGems, 2).Word(0x3D8, 181).Last(180)},
      {"a gem not owned", Image().Word(kGemSlot01, 180), [] { return RemoveItemEntry(180); }, false,
       Image().Word(kGemSlot01, 180)},
  });
}

// The price is checked for the full count asked for, before room is considered: 5 at price 10 fail
// with 40 Gold although 4 could be paid for. After that the count is lowered until it fits, and
// just the items received are paid for, so 8 + 2 costs 20 of 100.
TEST_F(Items, MoneyStaysInItsLimitsAndPurchasesTryFewer) {
  // INT32_MAX * 10 wraps to -10 in 32 bits and would look affordable, so the cost needs a wider
  // type. A sale halves the total, not the single price: 3 at price 5 give 15 / 2 = 7, not 6. An
  // exchange returns and records the full 340 * 3 = 1020 even when the Gold limit cuts off part of
  // it, and R stops at 0 when more is exchanged than held.
  RunCases({
      {"buying 3 buys the 2 that fit", Image().Item(0, 300, 8).Gold(100),
       [] { return BuyItem(300, 3); }, kBought, Image().Item(0, 300, 10).Gold(80).Last(300)},
      {"5 with Gold for 4", Image().Gold(40), [] { return BuyItem(300, 5); }, kNotEnoughMoney,
       Image().Gold(40)},
      {"Gold for exactly 4", Image().Gold(40), [] { return BuyItem(300, 4); }, kBought,
       Image().Item(0, 300, 4).Last(300)},
      {"a full stack", Image().Item(0, 300, 10).Gold(40), [] { return BuyItem(300, 1); }, kNoRoom,
       Image().Item(0, 300, 10).Gold(40)},
      {"no count", Image().Gold(40), [] { return BuyItem(300, 0); }, kNoRoom, Image().Gold(40)},
      {"a huge count is priced first", Image().Gold(999999), [] { return BuyItem(300, INT32_MAX); },
       kNotEnoughMoney, Image().Gold(999999)},
      {"two swords buy one", Image().Gold(200), [] { return BuyItem(1, 2); }, kBought,
       Image().Item(0, 1, 1).Gold(150).Last(1)},
      {"with R", Image().R(60).Gold(7), [] { return BuyItemWithR(1, 1); }, kBought,
       Image().Item(0, 1, 1).R(10).Gold(7).Last(1)},
      {"R for one of two", Image().R(60), [] { return BuyItemWithR(1, 2); }, kNotEnoughMoney,
       Image().R(60)},
      {"selling 1 at price 1 gives 0", Image().Item(0, 5, 2).Gold(3), [] { return SellItem(0, 1); },
       true, Image().Item(0, 5, 1).Gold(3)},
      {"selling 2 at price 1 gives 1", Image().Item(0, 5, 2).Item(1, 6, 3).Gold(3),
       [] { return SellItem(0, 2); }, true, Image().Item(0, 6, 3).Gold(4)},
      {"selling 3 at price 5 gives 7", Image().Item(0, 6, 3), [] { return SellItem(0, 3); }, true,
       Image().Gold(7)},
      {"selling more than held", Image().Item(0, 6, 3), [] { return SellItem(0, 4); }, false,
       Image().Item(0, 6, 3)},
      {"selling from slot 64", Image().Item(0, 6, 3), [] { return SellItem(64, 1); }, false,
       Image().Item(0, 6, 3)},
      {"selling past the Gold limit", Image().Item(0, 2, 1).Gold(999990),
       [] { return SellItem(0, 1); }, true, Image().Gold(999999)},
      {"999,990 + 20 Gold", Image().Gold(999990), [] { return AddGold(20), 0; }, 0,
       Image().Gold(999999)},
      {"paying 20 from 10", Image().Gold(10), [] { return PayGold(20), 0; }, 0, Image()},
      {"R stops at 9,999, the lifetime total does not", Image().R(9990).Word(kLifetimeR, 100),
       [] { return AddR(20), 0; }, 0, Image().R(9999).Word(kLifetimeR, 120)},
      {"exchanging 340 of 345 R at rate 3", Image().R(345), [] { return ExchangeR(340, 3); }, 1020,
       Image().R(5).Gold(1020).Word(kLastGold, 1020)},
      {"an exchange past the Gold limit", Image().R(340).Gold(999000),
       [] { return ExchangeR(340, 3); }, 1020, Image().Gold(999999).Word(kLastGold, 1020)},
      {"exchanging more R than held", Image().R(5), [] { return ExchangeR(10, 3); }, 15,
       Image().Gold(15).Word(kLastGold, 15)},
      {"exchanging a negative amount", Image().R(5), [] { return ExchangeR(-10, 3); }, 0,
       Image().R(5)},
  });
}

// Category 12 comes first, then category 13, then the rest, with ids ascending inside a group;
// this is why 300 lands before 1. Counts must travel with their ids, as the 9 of item 300 does
// from slot 4 to slot 0.
TEST_F(Items, SortingPutsConsumablesFirstAndPacksBothLists) {
  // In the last case slots 0, 5 and 63 pack into 0 to 2, and the old positions must read zero, or
  // an item would appear twice.
  RunCases({
      {"three groups in ascending id",
       Image().Item(0, 2, 1).Item(1, 320, 4).Item(2, 301, 2).Item(3, 1, 1).Item(4, 300, 9).Item(
           5, 1, 1),
       [] { return AutoSortInventory(), 0; }, 0,
       Image().Item(0, 300, 9).Item(1, 301, 2).Item(2, 320, 4).Item(3, 1, 1).Item(4, 1, 1).Item(
           5, 2, 1)},
      {"key items by id", Image().Key(0, 429, 1).Key(1, 398, 1).Key(2, 428, 1),
       [] { return AutoSortInventory(), 0; }, 0,
       Image().Key(0, 398, 1).Key(1, 428, 1).Key(2, 429, 1)},
      {"a list with a hole is packed and leaves no copy behind",
       Image().Item(0, 2, 1).Item(5, 300, 3).Item(63, 1, 1).Key(15, 428, 1),
       [] { return AutoSortInventory(), 0; }, 0,
       Image().Item(0, 300, 3).Item(1, 1, 1).Item(2, 2, 1).Key(0, 428, 1)},
  });
}

TEST_F(Items, LookUps) {
  InstallItemTables(TestItems());
  // Gem word 1 means that 180 is owned and 181 is not; collection word 2 means that 451 is owned
  // and 450 is not.
  CurrentState = Image()
                     .Item(0, 1, 1)
                     .Item(1, 300, 2)
                     .Key(0, 428, 1)
                     .Word(kGems, 1)
                     .Word(kGemSlot23, 180)
                     .Word(kCollectionA, 2)
                     .state();
  EXPECT_EQ(FindInventorySlot(300), 1);
  EXPECT_EQ(FindInventorySlot(0), 2);  // the first empty slot
  // The two lists are searched separately, so a key item is not found in the inventory.
  EXPECT_EQ(FindInventorySlot(428), -1);
  EXPECT_EQ(FindKeyItemSlot(428), 0);
  EXPECT_EQ(FindKeyItemSlot(0), 1);
  // One id for each kind of storage: the inventory, the key-item list, the gem bits and the
  // collection bits.
  for (int32_t id : {1, 300, 428, 180, 451}) EXPECT_TRUE(HasItem(id)) << id;
  // Id 0 must not count as held although the empty slots contain 0, and ids outside the table give
  // false.
  for (int32_t id : {0, 2, 181, 450, 211, -1, 500}) EXPECT_FALSE(HasItem(id)) << id;
  EXPECT_FALSE(IsGemFree(180));
  // Being free means sitting in no gem slot; ownership is not part of it, as 181 is not owned
  // here.
  EXPECT_TRUE(IsGemFree(181));

  // The result is the mask of the bit if it is clear, and -1 if it is set or outside 0..31.
  EXPECT_EQ(FreeBitMask(0b10, 0), 1);
  EXPECT_EQ(FreeBitMask(0b10, 1), -1);
  // The mask of bit 31 is negative as well, so a caller has to compare with -1 and not test the
  // sign.
  EXPECT_EQ(FreeBitMask(0, 31), INT32_MIN);
  EXPECT_EQ(FreeBitMask(0, 32), -1);
  EXPECT_EQ(FreeBitMask(0, -1), -1);
}

}  // namespace
}  // namespace zr3
