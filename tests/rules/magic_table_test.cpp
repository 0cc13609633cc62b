/*
 * Checks the magic lookups, the MP and cast time rules that depend on worn items, help text
 * selection, the casting of a magic, and the move tables. The fixture installs a two-row magic
 * table and empties the party. Tests then put a caster into CurrentState and query the rules,
 * which read the equipment from there and not from the BattleChar. Building another caster
 * therefore changes what an earlier one wears.
 */
#include "rules/magic_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "battle/magic/cast_magic.h"
#include "engine/ui/debug_mess.h"
#include "engine/work_areas.h"
#include "rules/move_tables.h"
#include "state/game_state.h"
#include "tests/support/item_tables.h"
#include "tests/support/saved_globals.h"
#include "tools/start_up_archive.h"

namespace zr3 {
namespace {

// Magic 7: 12 MP, power 25; magic 0: level 1 and a name.
std::vector<tools::MagicRow> TestMagic() {
  // Level 1 in record 0 tells a fallback to that record apart from a zero-filled one.
  return {{.id = 0, .name = "なし", .level = 1},
          {.id = 7,
           .name = "光",
           .flags = 0x80,
           .category = 3,
           .cast_time = 40,
           .mp_cost = 12,
           .level = 4,
           .anim = 9,
           .power = 25}};
}

// The saved members are constructed before SetUp runs, so they see the tables and CurrentState as
// they were before the test changes them.
class MagicTableTest : public ::testing::Test {
  SavedContentTables saved_tables_;
  SavedGlobal<GameState> saved_state_{CurrentState};

 protected:
  void SetUp() override {
    InstallItemTables();
    InstallMagicTables(TestMagic());
    // -1 marks an empty slot; a slot left at 0 would hold member 0.
    for (size_t slot = 0; slot < 6; ++slot) CurrentState.SetI32(0x124 + 4 * slot, -1);
  }
  // A caster on the party side in party slot 2 (member 5), wearing the items in its equipment
  // slots 0 and 1.
  static BattleChar Caster(uint16_t item_a, uint16_t item_b, uint16_t side = 0x10) {
    CurrentState.SetI32(0x124 + 4 * 2, 5);
    // Each equipment slot has a row of 48 bytes, indexed by member and not by party slot: member
    // 5's entry in row 0 is at 0x146, in row 1 at 0x176.
    CurrentState.SetU16(0x13C + 0 * 48 + 2 * 5, item_a);
    CurrentState.SetU16(0x13C + 1 * 48 + 2 * 5, item_b);
    BattleChar caster;
    // Side and party slot share one field: 0x10 | 2 gives 0x12.
    caster.SetU16(0x00, static_cast<uint16_t>(side | 2));
    return caster;
  }
};

TEST_F(MagicTableTest, IdsLeftOutAndIdsOutsideTheTableReadRecordZero) {
  EXPECT_STREQ(GetMagicName(7), "\x8C\xF5");  // 光 in CP932
  EXPECT_EQ(GetMagicData(7).level, 4);
  EXPECT_EQ(GetMagicAnim(7), 9);
  EXPECT_EQ(GetMagicCategoryColor(7), 19);
  // 8 and 199 lie inside the table without a row; 200, 1000 and -1 lie outside it.
  for (int32_t id : {8, 199, 200, 1000, -1}) {
    EXPECT_EQ(GetMagicData(id).level, 1) << id;
    EXPECT_EQ(GetMagicData(id).mp_cost, 0) << id;
    EXPECT_EQ(GetMagicCategoryColor(id), 16) << id;
  }
}

TEST_F(MagicTableTest, WornItemsLowerTheCostAndRaiseThePowerOfPartyCasters) {
  struct Case {
    uint16_t item_a, item_b, side;
    int32_t cost, power;
  };
  // Discounts do not add up: with 280 and 279 worn together the cost is 279's 9, not 280's 7,
  // though 280 is in the first slot. Item 282 lifts 25 to 37, a half more with the fraction cut.
  // Side 0x20 gets neither effect, even with the same equipment in CurrentState.
  const Case cases[] = {
      {0, 0, 0x10, 12, 25},    {279, 0, 0x10, 9, 25},  {0, 280, 0x10, 7, 25},
      {280, 279, 0x10, 9, 25}, {282, 0, 0x10, 12, 37}, {279, 282, 0x20, 12, 25},
  };
  for (const Case& c : cases) {
    const BattleChar caster = Caster(c.item_a, c.item_b, c.side);
    EXPECT_EQ(GetMagicMpCost(7, caster), c.cost) << c.item_a << " " << c.item_b;
    EXPECT_EQ(GetMagicPower(7, caster), c.power) << c.item_a << " " << c.item_b;
  }
}

TEST_F(MagicTableTest, CastTimeIsShortenedByItem281AndHalvedForTwoKinds) {
  struct Case {
    uint16_t item, side, kind;
    int32_t time;
  };
  // Item 281 takes 40 to 24, and kinds 0x1002 and 0x1009 halve what is left, so both together give
  // 12. The halving also holds for side 0x20, where the item does not count; the neighbouring kind
  // 0x1003 is not halved.
  const Case cases[] = {
      {0, 0x10, 0, 40},        {281, 0x10, 0, 24},      {281, 0x20, 0, 40},
      {0, 0x10, 0x1002, 20},   {281, 0x10, 0x1009, 12}, {281, 0x20, 0x1009, 20},
      {281, 0x10, 0x1003, 24},
  };
  for (const Case& c : cases) {
    BattleChar caster = Caster(c.item, 0, c.side);
    caster.SetU16(0x14, c.kind);
    EXPECT_EQ(GetMagicCastTime(7, caster), c.time) << c.item << " " << c.side << " " << c.kind;
  }
  EXPECT_EQ(GetMagicCastTime(200, Caster(281, 0)), 0) << "record 0";
}

TEST_F(MagicTableTest, FindPartySlotGivesTheFirstSlotOfTheCharacter) {
  CurrentState.SetI32(0x124 + 4 * 3, 9);
  CurrentState.SetI32(0x124 + 4 * 5, 9);
  EXPECT_EQ(FindPartySlot(9), 3);
  EXPECT_EQ(FindPartySlot(4), -1);
}

TEST_F(MagicTableTest, HelpTextsOutsideTheMagicTextsReadAsEmpty) {
  ASSERT_TRUE(AllocWorkAreas());
  // The table starts with one 16-bit little-endian offset per entry, so entry n's offset sits at
  // byte 2 * n.
  const tools::Bytes texts = tools::OffsetTextTable({"", "", "light", "", ""});
  std::memcpy(MagicMessage, texts.data(), texts.size());
  MagicMessage[2 * 3] = 0x00;  // entry 3: 0x4000, just past the area
  MagicMessage[2 * 3 + 1] = 0x40;
  const size_t area = WorkAreaSize(WorkArea::MagicMessage);
  MagicMessage[2 * 4] = static_cast<uint8_t>((area - 2) & 0xFF);  // entry 4: the last two bytes
  MagicMessage[2 * 4 + 1] = static_cast<uint8_t>((area - 2) >> 8);
  // These bytes fill the area to its end with no terminator, so entry 4 starts inside the area but
  // its text never ends there.
  MagicMessage[area - 2] = 'A';
  MagicMessage[area - 1] = 'B';
  SelectMagicMessage(2);
  EXPECT_STREQ(reinterpret_cast<const char*>(MagicHelpText), "light");
  // The offset is a good one, so an empty result for 200 can come only from the check on the id.
  MagicMessage[2 * 200] = MagicMessage[2 * 2];  // past the table: id 200 names the same text
  MagicMessage[2 * 200 + 1] = MagicMessage[2 * 2 + 1];
  for (int32_t id : {3, 4, 200, 9000, -5}) {
    SelectMagicMessage(id);
    EXPECT_EQ(MagicHelpText[0], 0) << id;
  }
  FreeWorkAreas();
}

int Casts = 0;
bool StartsEffect(BattleChar& /*caster*/, int32_t /*target*/, int32_t /*magic*/) {
  ++Casts;
  return true;
}
bool FailsToStart(BattleChar& /*caster*/, int32_t /*target*/, int32_t /*magic*/) {
  ++Casts;
  return false;
}

TEST_F(MagicTableTest, CastMagicPaysOnlyForAnEffectThatStarted) {
  // The run's one diagnostic box (for the targets outside the slots) is spent on another thread.
  std::thread([] { DebugMess("spent"); }).join();
  const SavedGlobal saved_casts(MagicCastTable);
  MagicCastTable[7] = StartsEffect;
  BattleChar caster = Caster(0, 0);
  struct Case {
    int32_t target, magic;
    uint32_t mp, mp_after;
    int calls;
    bool pay, cast;
  };
  // MP equal to the cost is enough, while 11 is refused before the effect is called. Without pay,
  // 0 MP will do. Targets 15 and 0xFFFF are accepted, 16 and -1 are not. Magic 200 is outside the
  // table and 8 has no effect set here; neither costs anything.
  const Case cases[] = {
      {3, 7, 12, 0, 1, true, true},      {3, 7, 11, 11, 0, true, false},
      {0xFFFF, 7, 0, 0, 1, false, true}, {15, 7, 20, 8, 1, true, true},
      {16, 7, 20, 20, 0, false, false},  {-1, 7, 20, 20, 0, false, false},
      {3, 200, 20, 20, 0, false, false}, {3, 8, 20, 20, 0, false, false},
  };
  for (const Case& c : cases) {
    Casts = 0;
    caster.SetU32(0x20, c.mp);
    EXPECT_EQ(CastMagic(caster, c.target, c.magic, c.pay), c.cast) << c.target << " " << c.magic;
    EXPECT_EQ(caster.U32(0x20), c.mp_after) << c.target << " " << c.magic;
    EXPECT_EQ(Casts, c.calls) << c.target << " " << c.magic;
  }
  // The effect is called but reports failure, so the 20 MP must stay: payment depends on its
  // result.
  MagicCastTable[7] = FailsToStart;
  caster.SetU32(0x20, 20);
  EXPECT_FALSE(CastMagic(caster, 3, 7, true));
  EXPECT_EQ(caster.U32(0x20), 20u);
  detail::ForgetDebugMess();  // the box spent above, still waiting for a pump
}

TEST(MoveTables, MembersAndGemsOutsideTheTablesHaveNoMoves) {
  const SavedContentTables saved_tables;
  InstallMagicTables();
  EXPECT_EQ(GemMoves(181)[0], 31);
  EXPECT_EQ(LevelMoves(4)[0], 34);
  // 179 and 204 are just outside the gem range 180..203; 182 is inside it and still has no moves.
  for (int32_t gem : {0, 179, 182, 204}) {
    for (int32_t move : GemMoves(gem)) EXPECT_EQ(move, 0) << gem;
  }
  for (int32_t member : {-1, 5, 20, 21, 23}) {
    for (int32_t move : OwnMoves(member)) EXPECT_EQ(move, 0) << member;
    for (int32_t move : LevelMoves(member)) EXPECT_EQ(move, 0) << member;
  }
  std::string error;
  // The row is complete, so the gem id 204, one past the range, is what gets it refused.
  EXPECT_FALSE(
      InstallContentTable(kGemMoveTableSchema, "columns gem moves*6\n204 1 2 3 4 5 6\n", &error));
  EXPECT_NE(error.find("180..203"), std::string::npos) << error;
  // The member and the count of 16 moves fit the columns; the odd value is move 200, one past the
  // last magic id.
  EXPECT_FALSE(InstallContentTable(
      kMemberMoveTableSchema, "columns member own*8 level*8\n0 200 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n",
      &error));
}

}  // namespace
}  // namespace zr3
