/*
 * Checks where AddItem puts an item and when it refuses, by reading the inventory, key item and
 * formation fields of a CurrentState that each test resets first.
 */
#include "field/items.h"

#include <gtest/gtest.h>

#include "state/game_state.h"

namespace zr3 {
namespace {

using GS = GameState;

TEST(AddItem, AnItemWithoutStackingTakesASlotPerCallUntilTheListIsFull) {
  CurrentState = GameState();
  EXPECT_TRUE(AddItem(5, 1));
  EXPECT_TRUE(AddItem(5, 1));
  EXPECT_EQ(CurrentState.U16(GS::kInventoryIds), 5);
  // Ids and counts are parallel lists of 16-bit values, so slot 1 is two bytes on.
  EXPECT_EQ(CurrentState.U16(GS::kInventoryIds + 2), 5);
  EXPECT_EQ(CurrentState.U16(GS::kInventoryCounts + 2), 1);
  // Two slots are taken already; 62 more fill the 64.
  for (int i = 2; i < 64; ++i) ASSERT_TRUE(AddItem(6, 1)) << i;
  // Cleared so that a refused call that still recorded item 7 would be noticed.
  CurrentState.SetU32(GS::kLastItem, 0);
  EXPECT_FALSE(AddItem(7, 1));  // a 65th
  EXPECT_EQ(CurrentState.U32(GS::kLastItem), 0u);
}

TEST(AddItem, IdZeroAndIdsPastTheTableAreRefused) {
  CurrentState = GameState();
  EXPECT_FALSE(AddItem(0, 1));
  EXPECT_FALSE(AddItem(500, 1));
  EXPECT_EQ(CurrentState, GameState());
}

TEST(AddItem, AnOwnedFormationIsRefused) {
  CurrentState = GameState();
  EXPECT_TRUE(AddItem(211, 1));
  EXPECT_FALSE(AddItem(211, 1));
  // Item 211 owns bit 1, value 2.
  EXPECT_EQ(CurrentState.U32(GS::kFormationBits), 2u);
}

TEST(AddItem, AKeyItemGoesToTheKeyItemList) {
  CurrentState = GameState();
  EXPECT_TRUE(AddItem(428, 1));
  EXPECT_EQ(CurrentState.U16(GS::kKeyItemIds), 428);
  EXPECT_EQ(CurrentState.U16(GS::kKeyItemCounts), 1);
  EXPECT_EQ(CurrentState.U16(GS::kInventoryIds), 0);
}

}  // namespace
}  // namespace zr3
