#include "rules/equipment.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/hooks.h"
#include "rules/items.h"
#include "state/game_state.h"
#include "tests/support/item_tables.h"
#include "tests/support/saved_globals.h"

namespace zr3 {
namespace {

// Offsets spelled out: equipment slot k of member m, gem slot k of member m (k 4..7), the
// party slots and the item lists.
size_t Equip(int m, int k) {
  return 0x13C + 0x30 * k + 2 * m;
}
size_t Gem(int m, int k) {
  return 0x3D8 + 16 * m + 4 * (k - 4);
}
size_t Party(int slot) {
  return 0x124 + 4 * slot;
}
constexpr size_t kItemIds = 0x22C, kItemCounts = 0x2FC, kKeyIds = 0x2AC, kKeyCounts = 0x37C;
constexpr size_t kGemBits = 0xE0, kGemLockWord = 0xAC, kLastItem = 0xF4;

std::vector<int> Sounds;

class EquipmentTest : public ::testing::Test {
  SavedContentTables saved_tables_;
  SavedGlobal<GameState> saved_state_{CurrentState};
  SavedGlobal<EngineHooks> saved_hooks_{Hooks};

 protected:
  void SetUp() override {
    InstallItemTables();
    CurrentState = GameState();
    Sounds.clear();
    Hooks.play_se = [](int32_t n, uint8_t, uint8_t, int32_t) {
      Sounds.push_back(n);
      return true;
    };
  }

  static void Hold(int slot, int id) {
    CurrentState.SetU16(kItemIds + 2 * slot, static_cast<uint16_t>(id));
    CurrentState.SetU16(kItemCounts + 2 * slot, 1);
  }

  // The change was refused: the buzzer sounded once and the record is as it was.
  static void ExpectRefused(bool result, const GameState& before) {
    EXPECT_FALSE(result);
    EXPECT_EQ(Sounds, std::vector<int>{3});
    EXPECT_TRUE(CurrentState == before);
    Sounds.clear();
  }
};

TEST_F(EquipmentTest, EachMemberSlotAcceptsItsCategory) {
  const struct {
    int32_t member, category, slot;
  } cases[] = {
      {0, 0, 0},   {0, 8, 1},  {0, 9, 2},  {0, 11, 3},   {0, 10, -1}, {0, 25, -1},
      {1, 1, 0},   {1, 9, -1}, {2, 5, 0},  {3, 0, -1},   {3, 8, -1},  {3, 11, 3},
      {14, 11, 3}, {7, 7, 0},  {9, 2, 0},  {10, 4, 0},   {16, 3, 0},  {13, 6, 0},
      {13, 9, 2},  {20, 0, 0}, {20, 9, 2}, {21, 11, -1}, {-1, 0, -1}, {12, 12, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EquipSlotForCategory(c.member, c.category), c.slot)
        << "member " << c.member << ", category " << c.category;
  }
}

// The standard table, row by row: what each of the four slots of members 0..20 accepts.
TEST_F(EquipmentTest, TheStandardTableGivesEveryMemberItsSlots) {
  constexpr EquipCategoryRow kSword = {0, 8, 9, 11};
  constexpr EquipCategoryRow kAccessoryOnly = {25, 25, 25, 11};
  const EquipCategoryRow expected[21] = {
      kSword, {1, 8, 25, 11}, {5, 8, 25, 11}, kAccessoryOnly, kSword,         kSword,
      kSword, {7, 8, 25, 11}, {7, 8, 25, 11}, {2, 8, 25, 11}, {4, 8, 25, 11}, {3, 8, 25, 11},
      kSword, {6, 8, 9, 11},  kAccessoryOnly, kSword,         {3, 8, 25, 11}, kSword,
      kSword, kSword,         kSword,
  };
  for (size_t m = 0; m < 21; ++m) {
    EXPECT_EQ(EquipCategoryTable()[m], expected[m]) << "member " << m;
  }
}

TEST_F(EquipmentTest, SwapStoresWhereTheSlotLives) {
  CurrentState.SetU16(Equip(5, 3), 170);
  EXPECT_EQ(SwapEquipment(5, 3, 0x10000 + 171), 170);
  EXPECT_EQ(CurrentState.U16(Equip(5, 3)), 171) << "the low 16 bits";
  EXPECT_EQ(SwapEquipment(23, 0, 2), 0);
  EXPECT_EQ(CurrentState.U16(Equip(23, 0)), 2);
  EXPECT_EQ(SwapEquipment(2, 7, 181), 0);
  EXPECT_EQ(CurrentState.U32(Gem(2, 7)), 181u);
  EXPECT_EQ(SwapEquipment(2, 7, 0), 181);

  const GameState before = CurrentState;
  EXPECT_EQ(SwapEquipment(3, 4, 180), 0);  // member 3 has no gem slots
  EXPECT_EQ(SwapEquipment(24, 0, 1), 0);
  EXPECT_EQ(SwapEquipment(-1, 0, 1), 0);
  EXPECT_EQ(SwapEquipment(0, 8, 1), 0);
  EXPECT_EQ(SwapEquipment(0, -1, 1), 0);
  EXPECT_TRUE(CurrentState == before);
}

TEST_F(EquipmentTest, TotalsAddTheBonusesOfWhatIsWornAndOfGemsForTheFirstThree) {
  BattleChar member;
  member.SetU16(0x06, 3);  // level
  const uint16_t stats[6] = {10, 11, 12,
                             13, 14, 15};  // attack, defence, luck, speed, magic, m.def.
  for (int i = 0; i < 6; ++i) member.SetU16(0x08 + 2 * i, stats[i]);
  member.SetU32(0x1C, 99);  // maximum HP
  member.SetU32(0x24, 45);  // maximum MP
  member.SetU32(0x28, 150);
  for (int m : {0, 4}) {
    CurrentState.SetU16(Equip(m, 0), 1);    // attack +3
    CurrentState.SetU16(Equip(m, 1), 141);  // defence +5, speed -1
    CurrentState.SetU16(Equip(m, 3), 171);  // luck +1, speed +4
    CurrentState.SetU32(Gem(m, 4), 180);    // attack +2
    CurrentState.SetU32(Gem(m, 7), 181);    // magic +2, magic defence +1
  }
  StatTotals t;
  ComputeStatTotals(&t, member, 0);
  EXPECT_EQ(t.level, 3u);
  EXPECT_EQ(t.exp, 150u);
  EXPECT_EQ(t.exp_needed, 30u);  // 180 at level 3
  EXPECT_EQ(t.attack, 15u);
  EXPECT_EQ(t.defence, 16u);
  EXPECT_EQ(t.speed, 16u);
  EXPECT_EQ(t.magic, 16u);
  EXPECT_EQ(t.magic_defence, 16u);
  EXPECT_EQ(t.luck, 13u);
  EXPECT_EQ(t.max_hp, 99u);
  EXPECT_EQ(t.max_mp, 45u);
  const uint32_t base[6] = {t.base_attack, t.base_defence,       t.base_speed,
                            t.base_magic,  t.base_magic_defence, t.base_luck};
  EXPECT_EQ(std::vector<uint32_t>(base, base + 6), (std::vector<uint32_t>{10, 11, 13, 14, 15, 12}));

  // Member 4 keeps nothing at the gem positions, whatever they hold.
  ComputeStatTotals(&t, member, 4);
  EXPECT_EQ(t.attack, 13u);
  EXPECT_EQ(t.magic, 14u);
  EXPECT_EQ(t.magic_defence, 15u);
  EXPECT_EQ(t.defence, 16u);

  // The last level of the experience table, and a level past it.
  member.SetU16(0x06, 50);
  member.SetU32(0x28, 49000);
  ComputeStatTotals(&t, member, 0);
  EXPECT_EQ(t.exp_needed, 1000u);
  member.SetU16(0x06, 51);
  ComputeStatTotals(&t, member, 0);
  EXPECT_EQ(t.exp_needed, 0u - 49000u);
}

TEST_F(EquipmentTest, WornItemsAreSeenInEquipmentSlotsOfPartyMembersOnly) {
  const int32_t party[6] = {0, -1, 4, 30, -1, -1};  // slot 3 holds no member id
  for (int s = 0; s < 6; ++s) CurrentState.SetI32(Party(s), party[s]);
  CurrentState.SetU16(Equip(0, 0), 1);
  CurrentState.SetU16(Equip(4, 2), 160);
  CurrentState.SetU16(Equip(5, 0), 2);  // member 5 is not in the party
  CurrentState.SetU32(Gem(0, 4), 180);
  EXPECT_TRUE(IsEquippedBy(1, 0));
  EXPECT_TRUE(IsEquippedBy(160, 2));
  EXPECT_FALSE(IsEquippedBy(160, 0));
  EXPECT_FALSE(IsEquippedBy(180, 0)) << "gems do not count";
  for (int slot : {1, 3, 6, -1}) EXPECT_FALSE(IsEquippedBy(1, slot)) << slot;
  EXPECT_FALSE(IsEquippedBy(0x10001, 0));
  EXPECT_TRUE(IsEquippedByParty(160));
  EXPECT_FALSE(IsEquippedByParty(2));

  CurrentState.SetU16(Equip(4, 0), 170);
  CurrentState.SetU16(Equip(4, 3), 170);
  CurrentState.SetU16(Equip(5, 3), 170);
  Unequip(170, 2);
  EXPECT_EQ(CurrentState.U16(Equip(4, 0)), 0);
  EXPECT_EQ(CurrentState.U16(Equip(4, 3)), 0);
  EXPECT_EQ(CurrentState.U16(Equip(4, 2)), 160);
  EXPECT_EQ(CurrentState.U16(Equip(5, 3)), 170);
  const GameState before = CurrentState;
  for (int slot : {1, 3, 6, -1}) Unequip(1, slot);
  EXPECT_TRUE(CurrentState == before);
}

TEST_F(EquipmentTest, PuttingOnSwapsWithTheInventory) {
  CurrentState.SetU16(Equip(0, 0), 1);
  Hold(0, 160);
  Hold(1, 2);
  ASSERT_TRUE(PutOnEquipment(0, 0, 2));
  EXPECT_EQ(CurrentState.U16(Equip(0, 0)), 2);
  EXPECT_EQ(CurrentState.U16(kItemIds), 160);
  EXPECT_EQ(CurrentState.U16(kItemIds + 2), 1);
  EXPECT_EQ(CurrentState.U16(kItemCounts + 2), 1);
  EXPECT_EQ(CurrentState.U32(kLastItem), 1u);
  ASSERT_TRUE(PutOnEquipment(0, 2, 160));  // into an empty slot
  EXPECT_EQ(CurrentState.U16(Equip(0, 2)), 160);
  EXPECT_EQ(CurrentState.U16(kItemIds), 1);
  EXPECT_EQ(CurrentState.U16(kItemIds + 2), 0);
  EXPECT_TRUE(Sounds.empty());

  const GameState before = CurrentState;
  ExpectRefused(PutOnEquipment(0, 1, 1), before);    // slot 1 takes armour
  ExpectRefused(PutOnEquipment(3, 0, 1), before);    // member 3 takes no weapon
  ExpectRefused(PutOnEquipment(21, 0, 1), before);   // no row
  ExpectRefused(PutOnEquipment(0, 0, 141), before);  // not held and not a weapon
  ExpectRefused(PutOnEquipment(0, 3, 170), before);  // not held
  ExpectRefused(PutOnEquipment(0, 0, 0), before);
}

TEST_F(EquipmentTest, AChangeThatWouldLoseAnItemIsRefusedWithTheBuzzer) {
  // Taking off with all 64 slots used.
  CurrentState.SetU16(Equip(0, 0), 1);
  for (int slot = 0; slot < 64; ++slot) Hold(slot, 2);
  GameState before = CurrentState;
  ExpectRefused(TakeOffEquipment(0, 0), before);

  // Putting on, where the item worn before (set by a script: a key item) finds the key-item list
  // full once the new item has left the inventory.
  CurrentState = GameState();
  CurrentState.SetU16(Equip(0, 0), 428);
  Hold(0, 2);
  for (int slot = 0; slot < 16; ++slot) {
    CurrentState.SetU16(kKeyIds + 2 * slot, 430);
    CurrentState.SetU16(kKeyCounts + 2 * slot, 1);
  }
  before = CurrentState;
  ExpectRefused(PutOnEquipment(0, 0, 2), before);

  // Nothing to take off.
  CurrentState = GameState();
  before = CurrentState;
  ExpectRefused(TakeOffEquipment(0, 1), before);
  ExpectRefused(TakeOffEquipment(0, 8), before);
}

TEST_F(EquipmentTest, TakingOffPutsTheItemIntoTheInventory) {
  CurrentState.SetU16(Equip(7, 3), 170);
  Hold(0, 2);
  ASSERT_TRUE(TakeOffEquipment(7, 3));
  EXPECT_EQ(CurrentState.U16(Equip(7, 3)), 0);
  EXPECT_EQ(CurrentState.U16(kItemIds + 2), 170);
  EXPECT_EQ(CurrentState.U32(kLastItem), 170u);
  EXPECT_TRUE(Sounds.empty());
}

TEST_F(EquipmentTest, GemsMoveBetweenGemSlotsAndStayOwned) {
  CurrentState.SetU32(kGemBits, 0b11);  // gems 180 and 181
  ASSERT_TRUE(PutOnEquipment(0, 4, 180));
  EXPECT_EQ(CurrentState.U32(Gem(0, 4)), 180u);
  ASSERT_TRUE(PutOnEquipment(0, 4, 181));  // the gem before is free again
  EXPECT_EQ(CurrentState.U32(Gem(0, 4)), 181u);
  ASSERT_TRUE(PutOnEquipment(2, 7, 180));
  EXPECT_EQ(CurrentState.U32(kGemBits), 0b11u);
  EXPECT_EQ(CurrentState.U16(kItemIds), 0) << "the inventory does not change";
  EXPECT_TRUE(Sounds.empty());

  GameState before = CurrentState;
  ExpectRefused(PutOnEquipment(1, 5, 180), before);  // in member 2's slot
  ExpectRefused(PutOnEquipment(3, 4, 181), before);  // member 3 has no gem slots
  ExpectRefused(PutOnEquipment(1, 5, 1), before);    // not a gem
  CurrentState.SetU32(kGemBits, 0b11u | 1u << 2);    // gem 182 has no row in the table
  before = CurrentState;
  ExpectRefused(PutOnEquipment(1, 5, 182), before);

  ASSERT_TRUE(TakeOffEquipment(2, 7));
  EXPECT_EQ(CurrentState.U32(Gem(2, 7)), 0u);
  EXPECT_TRUE(IsGemFree(180));
  EXPECT_TRUE(HasItem(180));

  CurrentState.SetU32(kGemLockWord, 2);
  before = CurrentState;
  ExpectRefused(TakeOffEquipment(0, 4), before);
  ExpectRefused(PutOnEquipment(1, 4, 180), before);
}

}  // namespace
}  // namespace zr3
