#include "battle/actions/attack_poses.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/battle/actions/action_world.h"

namespace zr3 {
namespace {

using AttackPosesTest = ActionWorld;

TEST_F(AttackPosesTest, RowsByMemberIndexOrByMonster) {
  EXPECT_EQ(AttackPoseSteps(0), (AttackPoseRow{5, 0x86, 6, 0xC7, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                               0xFF}));  // a short row ends after its last step
  EXPECT_EQ(AttackPoseSteps(1)[0], 0xFF);                // a row left out ends at once
  EXPECT_EQ(AttackPoseSteps(-1)[0], 0xFF);
  EXPECT_EQ(AttackPoseSteps(256)[0], 0xFF);
  EXPECT_EQ(MonsterPoseRow(40), 30);
  EXPECT_EQ(MonsterPoseRow(42), 0);  // a monster left out plays row 0
  EXPECT_EQ(MonsterPoseRow(256), 0);
  BattleChar& m = Member(0, {5, 5});
  EXPECT_EQ(AttackPoseStep(m, 1), 0x86);
  EXPECT_EQ(AttackPoseStep(m, 10), 0xFF);  // past the tenth step
  m.SetU16(BattleChar::kIdWord, static_cast<uint16_t>(m.U16(BattleChar::kIdWord) | 0x2000));
  m.SetU16(BattleChar::kCharId, 40);  // a member drawn like a monster plays the monster's row
  EXPECT_EQ(AttackPoseStep(m, 1), 0x82);
  EXPECT_EQ(AttackPoseStep(Enemy(6, {9, 5}, 40), 0), 1);
}

TEST_F(AttackPosesTest, ADamagedTableIsRefusedAndChangesNothing) {
  const std::string damaged[] = {
      "columns row steps*1..10\n0 1 2 3 4 5 6 7 8 9 10 11\n",  // eleven steps
      "columns row steps*1..10\n0 256\n",
      "columns row steps*1..10\n0 1\n0 2\n",  // the same row twice
      "columns row steps*1..10\n256 1\n",
  };
  for (const std::string& text : damaged) {
    std::string error;
    EXPECT_FALSE(InstallContentTable(kAttackPoseTableSchema, text, &error)) << text;
    EXPECT_NE(error.find("tables/attack_poses.txt"), std::string::npos) << error;
    EXPECT_EQ(AttackPoseSteps(0)[1], 0x86);
  }
}

}  // namespace
}  // namespace zr3
