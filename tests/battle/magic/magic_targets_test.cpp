// The status bit of a status magic, and the target of a magic chosen from a member's battle
// move list.
#include "battle/magic/magic_targets.h"

#include <gtest/gtest.h>

#include <vector>

#include "field/battle_hooks.h"
#include "tests/support/magic_world.h"

namespace zr3 {
namespace {

// Checks which magic ids carry a status bit, then how ChooseBattleMagicTarget turns a member's
// magic into a target and a battle command. The hooks for the cursor, the destination and the
// actor commands are replaced by recorders that return preset answers, so no input is needed. A
// test sets the answer, makes the call, and reads the recorded calls and the member's saved
// fields. The records add up within a test, so they are cleared between calls that are compared
// separately.
TEST(MagicStatusBit, EachStatusMagicSetsItsBitAndNoOtherIdSetsOne) {
  // Ids may share a bit, as 48 and 97 do, and 107 sets two at once, 0x1000 and 0x0002.
  const std::pair<int32_t, uint32_t> bits[] = {
      {44, 0x0010}, {45, 0x0020}, {46, 0x0040},  {47, 0x0080},  {48, 0x0100}, {97, 0x0100},
      {49, 0x0200}, {50, 0x0400}, {53, 0x0002},  {54, 0x0004},  {98, 0x0004}, {56, 0x0008},
      {80, 0x0008}, {95, 0x0008}, {107, 0x1002}, {109, 0x2000},
  };
  int32_t with_bit = 0;
  // Each id with a non-zero result adds 1. A total of 16, the length of the table, together with
  // the loop below rules out further ids from -1 to 200.
  for (int32_t id = -1; id <= 200; ++id) with_bit += GetMagicStatusBit(id) != 0;
  EXPECT_EQ(with_bit, 16);
  for (const auto& [id, bit] : bits) EXPECT_EQ(GetMagicStatusBit(id), bit) << id;
}

// One recorded command; a cleared command is stored as -1 in all but the slot, which tells it
// apart from one that was set.
struct Command {
  int32_t slot, command, target, magic;
  bool operator==(const Command&) const = default;
};
std::vector<Command> Commands;
// The cursor's answer is the slot plus one: 8 means slot 7. Both 0 and -2 mean that nothing was
// chosen.
int PickerAnswer = 0;
// Shared by both pickers: a row of five values comes from the target cursor, a row of one is the
// range given to the destination picker.
std::vector<std::vector<int32_t>> PickerCalls;
uint32_t DestinationAnswer = 0;

class ChooseTargetTest : public MagicWorld {
 protected:
  static constexpr int32_t kCharacter = 4;  // in party slot 2

  // Clears the two records but not the two answers, so a test that reaches a picker has to set its
  // answer first.
  void SetUp() override {
    MagicWorld::SetUp();
    InstallMagicTables(Rows());
    // The party list holds four bytes a slot, so slot 2 is at 0x12C. This entry is how character 4
    // is found to be slot 2.
    CurrentState.SetI32(0x124 + 4 * 2, kCharacter);
    Place(2, 3, 64, 64, BattleChar::kPartySide);
    Commands.clear();
    PickerCalls.clear();
    MagicHooks.set_actor_command = [](BattleChar& who, int32_t command, int32_t target,
                                      int32_t magic) {
      Commands.push_back({SlotOf(&who), command, target, magic});
    };
    MagicHooks.clear_actor_command = [](BattleChar& who) {
      Commands.push_back({SlotOf(&who), -1, -1, -1});
    };
    MagicHooks.select_move_destination = [](BattleChar&, int32_t range) {
      PickerCalls.push_back({range});
      return DestinationAnswer;
    };
    BattleHooks.select_battle_target = [](int32_t character, uint16_t side, uint8_t protect,
                                          uint8_t item, uint8_t magic) {
      PickerCalls.push_back({character, side, protect, item, magic});
      return PickerAnswer;
    };
  }

  // Targets by id: 10 an opponent, 11 an ally, 12 a cell, 13 none; 52 an opponent that may be
  // protected; 14 none but aimed and not 0x10; 15 aimed with 0x10.
  static std::vector<tools::MagicRow> Rows() {
    // Flag 0x04 marks an aimed magic: 0x44 has it, 0x40 does not, and 0x54 adds 0x10.
    return {{.id = 0, .name = "なし", .level = 1},
            {.id = 10, .name = "m", .flags = 0x44, .target = 0},
            {.id = 11, .name = "m", .flags = 0x44, .target = 1},
            {.id = 12, .name = "m", .flags = 0x40, .target = 2},
            {.id = 13, .name = "m", .flags = 0x40, .target = 3},
            {.id = 14, .name = "m", .flags = 0x44, .target = 3},
            {.id = 15, .name = "m", .flags = 0x54, .target = 0},
            {.id = 52, .name = "m", .flags = 0x44, .target = 0}};
  }
  static BattleChar& Member() { return Slot(2); }
};

TEST_F(ChooseTargetTest, TheCursorsChoiceBecomesTheCommandsTarget) {
  struct Case {
    int32_t magic;
    std::vector<int32_t> picker;
  };
  // The side is 0x20 for opponents and 0x10 for allies. Rows 10 and 52 differ in nothing but the
  // id, so the protect argument of 1 follows from id 52 itself.
  const Case cases[] = {
      {10, {kCharacter, 0x20, 0, 0, 1}},
      {52, {kCharacter, 0x20, 1, 0, 1}},
      {11, {kCharacter, 0x10, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    PickerCalls.clear();
    Commands.clear();
    PickerAnswer = 8;  // slot 7
    ASSERT_TRUE(ChooseBattleMagicTarget(kCharacter, c.magic)) << c.magic;
    EXPECT_EQ(PickerCalls, std::vector<std::vector<int32_t>>{c.picker}) << c.magic;
    EXPECT_EQ(Commands, (std::vector<Command>{{2, 5, 7, c.magic}})) << c.magic;
    EXPECT_EQ(Member().U8(BattleChar::kNextState), 5);
    EXPECT_EQ(Member().U16(BattleChar::kSavedMove), c.magic);
    EXPECT_EQ(Member().U16(BattleChar::kSavedTarget), 7);
  }
}

TEST_F(ChooseTargetTest, ACancelOrNoChoiceLeavesTheMemberAsItWas) {
  for (int answer : {-2, 0}) {
    PickerAnswer = answer;
    EXPECT_FALSE(ChooseBattleMagicTarget(kCharacter, 10)) << answer;
  }
  DestinationAnswer = 0xFFFF;
  EXPECT_FALSE(ChooseBattleMagicTarget(kCharacter, 12));
  // Magic 13 asks no picker, so this refusal can only come from the character.
  EXPECT_FALSE(ChooseBattleMagicTarget(9, 13)) << "not in the party";
  EXPECT_TRUE(Commands.empty());
  EXPECT_EQ(Member().U8(BattleChar::kNextState), 0);
  EXPECT_EQ(Member().U16(BattleChar::kSavedMove), 0);
}

// With no picker to ask, the member's own slot 2 is saved as the target. Whether a command is set
// depends on the flags: it needs 0x04 without 0x10, and otherwise the command is cleared.
TEST_F(ChooseTargetTest, MagicWithoutAChoiceTargetsTheMemberItself) {
  ASSERT_TRUE(ChooseBattleMagicTarget(kCharacter, 14));
  EXPECT_TRUE(PickerCalls.empty());
  EXPECT_EQ(Commands, (std::vector<Command>{{2, 5, 2, 14}}));
  EXPECT_EQ(Member().U16(BattleChar::kSavedTarget), 2);
  Commands.clear();
  ASSERT_TRUE(ChooseBattleMagicTarget(kCharacter, 13));
  EXPECT_EQ(Commands, (std::vector<Command>{{2, -1, -1, -1}})) << "not aimed: no command";
  Commands.clear();
  PickerAnswer = 7;
  ASSERT_TRUE(ChooseBattleMagicTarget(kCharacter, 15));
  EXPECT_EQ(Commands, (std::vector<Command>{{2, -1, -1, -1}})) << "0x10: no targeted command";
  // The cursor's 7 less one: the target is saved even though the command was cleared.
  EXPECT_EQ(Member().U16(BattleChar::kSavedTarget), 6);
}

TEST_F(ChooseTargetTest, ACellMagicKeepsTheChosenCellUnlessTheMemberStaysPut) {
  DestinationAnswer = 12 * 256 + 5;
  ASSERT_TRUE(ChooseBattleMagicTarget(kCharacter, 12));
  EXPECT_EQ(PickerCalls, std::vector<std::vector<int32_t>>{{8}});
  // The picker's answer is stored unchanged, while the saved target is the member's own slot.
  EXPECT_EQ(Member().U32(BattleChar::kMagicCell), 12u * 256 + 5);
  EXPECT_EQ(Member().U16(BattleChar::kSavedTarget), 2);

  PickerCalls.clear();
  // Zeroed so that the last check shows that state 37 skips the picker and writes no cell, yet the
  // choice still succeeds.
  Member().SetU32(BattleChar::kMagicCell, 0);
  Member().SetU8(BattleChar::kState, 37);
  ASSERT_TRUE(ChooseBattleMagicTarget(kCharacter, 12));
  EXPECT_TRUE(PickerCalls.empty());
  EXPECT_EQ(Member().U32(BattleChar::kMagicCell), 0u);
}

}  // namespace
}  // namespace zr3
