#include "battle/actions/magic_target_finders.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/battle/actions/action_world.h"

namespace zr3 {
namespace {

using MagicTargetFindersTest = ActionWorld;

void SetDefeats(uint16_t monster, uint8_t count) {
  CurrentState.SetU8(GameState::kMonsterDefeatCounts + monster, count);
}

TEST_F(MagicTargetFindersTest, CountsOpponentsWithinTheRangeOnly) {
  BattleChar& a = Member(0, {5, 5});
  Enemy(6, {13, 5});  // 8 cells: magic 1's range is 8
  EXPECT_EQ(FindMagicTarget(a, 1), kNoMagicTargetFound);
  Enemy(7, {12, 5});  // 7 cells
  EXPECT_EQ(FindMagicTarget(a, 1), 7);
  // Not candidates: itself, allies, the fallen, the unchoosable, those the magic already holds.
  Member(1, {8, 5});
  SetHp(Enemy(8, {9, 5}), 0, 100);
  Enemy(9, {9, 6}).SetU16(BattleChar::kBattleFlags, BattleFlag::kUntargetable);
  Enemy(10, {9, 7}).SetU32(BattleChar::kStatus, BattleStatus::kAsleep);
  Enemy(7, {12, 5}).SetU32(BattleChar::kStatus, BattleStatus::kAsleep);
  EXPECT_EQ(FindMagicTarget(a, 53), kNoMagicTargetFound);  // 53 puts to sleep
  // A third-side participant is not on the caster's side, so it counts.
  Place(11, BattleChar::kThirdSide, {10, 6});
  EXPECT_EQ(FindMagicTarget(a, 53), 11);
}

TEST_F(MagicTargetFindersTest, AnOpponentTooCloseStopsTheSearchFourTimesInTen) {
  BattleChar& a = Member(0, {5, 5});
  Enemy(6, {7, 5});   // 2 cells: too close
  Enemy(7, {10, 5});  // 5 cells: would count
  for (int n = 0; n < 20; ++n) {
    const std::vector<uint16_t> d = NextDraws({10, 2});
    const int32_t expected = d[0] < 4 ? kMagicTargetTooClose : (d[1] == 0 ? 6 : 7);
    EXPECT_EQ(FindMagicTarget(a, 1), expected);
  }
  // 3 cells is not too close; a cast-at-once magic has no closeness rule.
  Enemy(6, {8, 5});
  SeekDraws({10}, [](const std::vector<uint16_t>& d) { return d[0] == 0; });
  EXPECT_NE(FindMagicTarget(a, 1), kMagicTargetTooClose);
  Enemy(6, {5, 5});
  SeekDraws({10}, [](const std::vector<uint16_t>& d) { return d[0] == 0; });
  EXPECT_NE(FindMagicTarget(a, 26), kMagicTargetTooClose);
}

TEST_F(MagicTargetFindersTest, WhatThePartyHasLearntOfAMonsterKind) {
  // Family 1 (magic 1); class 1 takes 5 % of it.
  struct Case {
    uint8_t defeats;
    uint32_t status;
    uint16_t battle_flags;
    uint32_t element_mask;
    uint8_t element_class;
    bool skipped;
  };
  const Case cases[] = {
      {9, BattleStatus::kReflect, 0, 0, 0, false},
      {10, BattleStatus::kReflect, 0, 0, 0, true},
      {10, 0, 0, 0x01, 0, true},   // immune to element 1
      {10, 0, 0, 0x02, 0, false},  // immune to another element
      {10, 0, BattleFlag::kImmune, 0, 0, true},
      {29, 0, 0, 0x010000, 1, false},  // resists, weak affinity: not known yet
      {30, 0, 0, 0x010000, 1, true},
      {30, 0, 0, 0x010000, 0, false},  // affinity 100
      {30, 0, 0, 0, 1, false},         // does not resist
      // Bit 7 of the byte is a flag, not part of the count.
      {0x80, BattleStatus::kReflect, 0, 0, 0, false},
      {0x89, 0, 0, 0x01, 0, false},
      {0x8A, BattleStatus::kReflect, 0, 0, 0, true},
      {0x9D, 0, 0, 0x010000, 1, false},
      {0x9E, 0, 0, 0x010000, 1, true},
  };
  for (const Case& c : cases) {
    BattleChar& a = Member(0, {5, 5});
    BattleChar& e = Enemy(6, {10, 5}, 77);
    SetDefeats(77, c.defeats);
    e.SetU32(BattleChar::kStatus, c.status);
    e.SetU16(BattleChar::kBattleFlags, c.battle_flags);
    e.SetU32(BattleChar::kElementMask, c.element_mask);
    e.SetU8(BattleChar::kElementClass, c.element_class);
    EXPECT_EQ(FindMagicTarget(a, 1), c.skipped ? kNoMagicTargetFound : 6)
        << int{c.defeats} << " " << c.element_mask;
  }
  // Only the party learns: an enemy turned against its own side aims at a reflecting monster.
  BattleChar& e = Enemy(6, {10, 5}, 77);
  SetDefeats(77, 10);
  e.SetU32(BattleChar::kStatus, BattleStatus::kReflect);
  BattleChar& caster = Enemy(7, {7, 7});
  caster.SetU32(BattleChar::kStatus, BattleStatus::kSidesSwapped);
  EXPECT_EQ(FindMagicTarget(caster, 1), 6);
}

TEST_F(MagicTargetFindersTest, AlliesWithinRangeForSupport) {
  BattleChar& a = Member(0, {5, 5});
  Enemy(6, {6, 5});
  EXPECT_EQ(FindMagicTarget2(a, 40), kNoMagicTargetFound);  // itself is never its own target
  Member(1, {13, 5});                                       // 8 cells: out of range
  EXPECT_EQ(FindMagicTarget2(a, 40), kNoMagicTargetFound);
  Member(2, {6, 5});  // next to it: no closeness rule for allies
  for (int n = 0; n < 5; ++n) EXPECT_EQ(FindMagicTarget2(a, 40), 2);
  // With sides swapped, the enemies are its allies.
  a.SetU32(BattleChar::kStatus, BattleStatus::kSidesSwapped);
  EXPECT_EQ(FindMagicTarget2(a, 40), 6);
}

}  // namespace
}  // namespace zr3
