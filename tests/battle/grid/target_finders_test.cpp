/*
 * Checks how a battler picks and keeps a target. The Find functions search the slots for a
 * candidate of the given sides and return its slot or -1, ranking by HP, by chance or by path
 * length. The Choose functions store the result in the battler's target field, with 0xFFFF for
 * none, and clear the tactics bit that marks the target as a cell. The path search depends on a
 * distance map flooded from the searching body. IsTargetValid finally tells whether a stored
 * target may still be used.
 */
#include "battle/grid/target_finders.h"

#include <gtest/gtest.h>

#include <vector>

#include "battle/grid/route_floods.h"
#include "engine/random.h"
#include "tests/support/battle_field.h"

namespace zr3 {
namespace {

using TargetFindersTest = BattleFieldTest;

// The sides are bits, so a search can cover several of them by joining them with |.
constexpr uint32_t kParty = BattleChar::kPartySide;
constexpr uint32_t kEnemies = BattleChar::kEnemySide;

// Returns the battler it was given, so that a call can be wrapped around Place and followed by
// another setter.
BattleChar& WithHp(BattleChar& a, uint32_t hp) {
  a.SetU32(BattleChar::kHp, hp);
  return a;
}

TEST_F(TargetFindersTest, CandidatesAreLivingChoosableOthersOfTheSide) {
  DrawBattleField(OpenBattleField());
  // With 1 HP the searcher is weaker than slot 7 with 3, so it would be picked as the weakest of
  // its side if it were not left out.
  BattleChar& self = WithHp(Place(6, BattleChar::kEnemySide, {1, 1}), 1);
  WithHp(Place(0, BattleChar::kPartySide, {3, 1}), 0);  // no HP
  // Slots 1 to 3 have HP and carry one battle flag each, so each flag has to rule out its battler
  // on its own.
  WithHp(Place(1, BattleChar::kPartySide, {5, 1}), 5).SetU16(BattleChar::kBattleFlags, 0x40);
  WithHp(Place(2, BattleChar::kPartySide, {7, 1}), 5).SetU16(BattleChar::kBattleFlags, 0x80);
  WithHp(Place(3, BattleChar::kPartySide, {9, 1}), 5).SetU16(BattleChar::kBattleFlags, 0x20);
  WithHp(Place(7, BattleChar::kEnemySide, {11, 1}), 3);  // another side
  EXPECT_EQ(FindWeakestTarget(self, kParty), -1);
  EXPECT_EQ(FindStrongestTarget(self, kParty), -1);
  const uint32_t random = RandomState;
  EXPECT_EQ(FindRandomTarget(self, kParty), -1);
  EXPECT_EQ(RandomState, random);  // nothing drawn among none
  // Itself is never a candidate, its side's others are.
  EXPECT_EQ(FindWeakestTarget(self, kEnemies), 7);
  WithHp(Place(4, BattleChar::kPartySide, {13, 1}), 9);
  EXPECT_EQ(FindWeakestTarget(self, kParty | kEnemies), 7);
  EXPECT_EQ(FindStrongestTarget(self, kParty | kEnemies), 4);
}

TEST_F(TargetFindersTest, HpRanksWithTheFirstWinningTies) {
  DrawBattleField(OpenBattleField());
  BattleChar& self = Place(0, BattleChar::kPartySide, {1, 1});
  WithHp(Place(6, BattleChar::kEnemySide, {3, 3}), 40);
  WithHp(Place(8, BattleChar::kEnemySide, {5, 3}), 10);
  WithHp(Place(9, BattleChar::kEnemySide, {7, 3}), 90);
  WithHp(Place(11, BattleChar::kEnemySide, {9, 3}), 10);
  WithHp(Place(13, BattleChar::kEnemySide, {11, 3}), 90);
  // Slots 8 and 11 share the lowest HP and slots 9 and 13 the highest. The lower slot wins, so a
  // later equal value must not replace the one already found.
  EXPECT_EQ(FindWeakestTarget(self, kEnemies), 8);
  EXPECT_EQ(FindStrongestTarget(self, kEnemies), 9);
}

TEST_F(TargetFindersTest, RandomTargetDrawsAmongTheCandidatesInSlotOrder) {
  DrawBattleField(OpenBattleField());
  BattleChar& self = Place(0, BattleChar::kPartySide, {1, 1});
  const std::vector<int> slots = {6, 9, 10, 13};
  for (const int s : slots) Place(static_cast<size_t>(s), BattleChar::kEnemySide, {s, 5});
  for (int n = 0; n < 12; ++n) {
    // The test makes the draw first and then puts the random state back, so the finder draws the
    // same number. They agree only if the finder draws once with the number of candidates, 4; a
    // draw of 2 means slot 10.
    const uint32_t seed = RandomState;
    const uint16_t r = Random(4);
    RandomState = seed;
    EXPECT_EQ(FindRandomTarget(self, kEnemies), slots[r]);
  }
}

TEST_F(TargetFindersTest, NearestByPathGoesRoundWalls) {
  std::vector<std::string> rows = OpenBattleField();
  // The wall leaves column 10 open from row 15 down. The way to slot 6 is 10 down, 4 across and 10
  // up, which makes 24.
  for (int y = 0; y < 15; ++y) rows[y][10] = '#';
  DrawBattleField(rows);
  BattleChar& a = Place(0, BattleChar::kPartySide, {8, 5});
  a.SetU8(BattleChar::kTactics, 0x40);
  Place(6, BattleChar::kEnemySide, {12, 5});  // 4 cells away, 24 steps round the wall
  Place(7, BattleChar::kEnemySide, {2, 12});  // 13 cells and steps away
  Place(8, BattleChar::kEnemySide, {8, 18});  // 13 as well: the first found wins
  EXPECT_TRUE(ChooseTargetByPath(a));
  EXPECT_EQ(a.U16(BattleChar::kTarget), 7);
  EXPECT_EQ(a.U8(BattleChar::kTactics), 0);
  // A body that ignores collisions is passed over.
  SetActorField(7, GameState::kActorFlags, kBodyIgnoresCollisions);
  // FindNearestTargetByPath relies on the distance map being up to date for this body, so the map
  // is computed just before.
  ComputeDistanceMap(a);
  EXPECT_EQ(FindNearestTargetByPath(a, kEnemies), 8);
  // An opponent walled in is never reached.
  for (int y = 15; y < kFieldRows; ++y) rows[y][10] = '#';
  // Changing the rows has no effect on the battle until the field is drawn again.
  DrawBattleField(rows);
  // With slots 7 and 8 gone, slot 6 behind the closed wall is the only opponent left.
  BattleChars[7].SetU16(BattleChar::kIdWord, 7 | BattleChar::kAbsent);
  BattleChars[8].SetU16(BattleChar::kIdWord, 8 | BattleChar::kAbsent);
  EXPECT_FALSE(ChooseTargetByPath(a));
  EXPECT_EQ(a.U16(BattleChar::kTarget), 0xFFFF);
}

TEST_F(TargetFindersTest, NearestInCellsTiesToTheLowerSlot) {
  DrawBattleField(OpenBattleField());
  BattleChar& a = Place(7, BattleChar::kEnemySide, {10, 10});
  a.SetU8(BattleChar::kTactics, 0x40);
  // The distance adds columns and rows: 4 + 1 here and 3 + 2 for slot 2. The higher slot is placed
  // first, so winning the tie cannot come from the order of placing.
  Place(4, BattleChar::kPartySide, {14, 9});  // 5
  Place(2, BattleChar::kPartySide, {7, 12});  // 5
  Place(5, BattleChar::kPartySide, {10, 6});  // 4, ignores collisions
  SetActorField(5, GameState::kActorFlags, kBodyIgnoresCollisions);
  Place(8, BattleChar::kEnemySide, {10, 11});  // an ally
  ChooseNearestTarget(a);
  EXPECT_EQ(a.U16(BattleChar::kTarget), 2);
  EXPECT_EQ(a.U8(BattleChar::kTactics), 0);
  // Slot 5 still has its attribute and slot 8 is an ally, so without these two no candidate
  // remains.
  BattleChars[2].SetU32(BattleChar::kHp, 0);
  BattleChars[4].SetU32(BattleChar::kHp, 0);
  ChooseNearestTarget(a);
  EXPECT_EQ(a.U16(BattleChar::kTarget), 0xFFFF);
  ChooseRandomTarget(a);
  EXPECT_EQ(a.U16(BattleChar::kTarget), 0xFFFF);
}

TEST_F(TargetFindersTest, ATargetIsValidWhileItIsAnOpponentInTheFight) {
  DrawBattleField(OpenBattleField());
  BattleChar& a = Place(0, BattleChar::kPartySide, {1, 1});
  BattleChar& t = Place(6, BattleChar::kEnemySide, {5, 5});
  EXPECT_FALSE(IsTargetValid(a));  // none
  a.SetU16(BattleChar::kTarget, 6);
  EXPECT_TRUE(IsTargetValid(a));
  a.SetU8(BattleChar::kTactics, 0x40);
  EXPECT_FALSE(IsTargetValid(a));  // a cell
  a.SetU8(BattleChar::kTactics, 0);
  struct Change {
    size_t field;
    uint32_t value;
  };
  const Change changes[] = {
      {BattleChar::kBattleFlags, 0x40},
      {BattleChar::kBattleFlags, 0x80},
      {BattleChar::kBattleFlags, 0x20},
      {BattleChar::kHp, 0},
      {BattleChar::kStatus, 0x0800},
      {BattleChar::kIdWord, 6 | BattleChar::kPartySide},
      {BattleChar::kIdWord, 6 | BattleChar::kEnemySide | BattleChar::kAbsent},
  };
  for (const Change& c : changes) {
    // The whole record is copied and put back after the check, so each change is tested alone on
    // an otherwise valid target.
    const BattleChar saved = t;
    // HP and status are 32-bit fields and the others 16-bit ones, so the setter has to match the
    // field.
    if (c.field == BattleChar::kHp || c.field == BattleChar::kStatus) {
      t.SetU32(c.field, c.value);
    } else {
      t.SetU16(c.field, static_cast<uint16_t>(c.value));
    }
    EXPECT_FALSE(IsTargetValid(a)) << c.field << " " << c.value;
    t = saved;
  }
  // This time the attacker's own status changes, not the target's. Validity depends on both,
  // because the status turns round which side counts as hostile.
  a.SetU32(BattleChar::kStatus, 0x0008);  // swapped: the enemies are its allies
  EXPECT_FALSE(IsTargetValid(a));
  a.SetU16(BattleChar::kTarget, 99);
  EXPECT_FALSE(IsTargetValid(a));
}

}  // namespace
}  // namespace zr3
