// What a won battle gives: the experience shares, one level with its curve stats, R and the drop,
// the defeat counts, and the merge into the battle-start backup.
#include "battle/flow/battle_results.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "battle/actors/battle_counters.h"
#include "battle/actors/participants.h"
#include "engine/random.h"
#include "engine/ui/message_window.h"
#include "engine/ui/sjis.h"
#include "rules/character_names.h"
#include "rules/experience.h"
#include "rules/growth_curves.h"
#include "rules/item_table.h"
#include "rules/items.h"
#include "state/battle_actors.h"
#include "state/game_state.h"
#include "tests/battle/flow/battle_boxes.h"
#include "tests/support/battle_globals.h"
#include "tests/support/input_globals.h"
#include "tests/support/item_tables.h"
#include "tests/support/ui_fixture.h"
#include "tools/content_tables.h"

namespace zr3 {
namespace {

using BC = BattleChar;
using GS = GameState;

constexpr int32_t kHerb = 300;  // stackable

// Curve c is 100 c + 2 x level: each level's step is 2, so one draw of Random(1) (always 0) is
// taken; curve 8 steps by 10 (a draw of Random(9)), curve 9 is flat (no draw).
std::vector<tools::GrowthCurveRow> FixtureCurves() {
  std::vector<tools::GrowthCurveRow> curves;
  for (int32_t c = 0; c < 10; ++c) {
    tools::GrowthCurveRow row{.curve = c};
    for (int32_t level = 0; level <= 50; ++level) {
      row.values[static_cast<size_t>(level)] = c == 8   ? 10 * level
                                               : c == 9 ? 7
                                                        : 100 * c + 2 * level;
    }
    curves.push_back(row);
  }
  return curves;
}

// Character 3's max HP follows curve 8, its luck curve 9.
std::vector<tools::GrowthRow> FixtureRows() {
  std::vector<tools::GrowthRow> rows;
  for (int32_t id = 0; id < 21; ++id) rows.push_back({id, {0, 1, 2, 3, 4, 5, 6, 7}});
  rows[3].curves[0] = 8;
  rows[3].curves[4] = 9;
  return rows;
}

// The item, magic and name tables (the sample ones unless given), the fixture's curves, an empty
// party list, empty battle slots and no drop.
void PrepareResults(std::span<const tools::MagicRow> magic = tools::SampleMagic(),
                    std::span<const tools::MemberMoveRow> moves = tools::SampleMemberMoves()) {
  InstallItemTables();
  InstallMagicTables(magic, moves);
  std::string error;
  ASSERT_TRUE(InstallContentTable(kGrowthCurveTableSchema,
                                  tools::GrowthCurveTableText(FixtureCurves()), &error))
      << error;
  ASSERT_TRUE(
      InstallContentTable(kGrowthRowTableSchema, tools::GrowthRowTableText(FixtureRows()), &error))
      << error;
  CurrentState = GameState();
  for (size_t s = 0; s < GS::kPartySlotCount; ++s) CurrentState.SetI32(GS::PartySlot(s), -1);
  ClearBattleChars();
  DropItem = 0;
  DropChance = 0;
}

// Member m (character m) in slot s at a level, with experience and HP.
BattleChar& Member(size_t s, int32_t m, uint16_t level, uint32_t exp, uint32_t hp = 50) {
  CurrentState.SetI32(GS::PartySlot(s), m);
  BattleChar& c = BattleChars[s];
  c = BattleChar();
  c.SetU16(BC::kIdWord, static_cast<uint16_t>(s | BC::kPartySide));
  c.SetU16(BC::kNameIndex, static_cast<uint16_t>(m));
  c.SetU16(BC::kCharId, static_cast<uint16_t>(m));
  c.SetU16(BC::kLevel, level);
  c.SetU32(BC::kExp, exp);
  c.SetU32(BC::kHp, hp);
  return c;
}
BattleChar& Enemy(size_t s, uint16_t level, uint32_t exp, uint16_t monster = 5, uint32_t r = 0) {
  BattleChar& c = BattleChars[s];
  c = BattleChar();
  c.SetU16(BC::kIdWord, static_cast<uint16_t>(s | BC::kEnemySide));
  c.SetU16(BC::kLevel, level);
  c.SetU32(BC::kExp, exp);
  c.SetU16(BC::kCharId, monster);
  c.SetU32(BC::kRewardR, r);
  return c;
}

class BattleResultsTest : public ::testing::Test {
  SavedBattleGlobals saved_globals_;

 protected:
  void SetUp() override { PrepareResults(); }
};

TEST_F(BattleResultsTest, ShareIsRoundedUpThenDividedByTheLevelLeadPlusOne) {
  struct Case {
    uint32_t exp, members;
    int32_t member_level, enemy_level;
    uint32_t expected;
  } cases[] = {
      {10, 4, 5, 5, 3},   // 10 / 4 = 2 remainder 2
      {12, 4, 5, 5, 3},   // no remainder
      {10, 4, 7, 5, 1},   // 3 / (2 + 1)
      {10, 4, 6, 5, 1},   // 3 / 2
      {10, 4, 3, 5, 3},   // a weaker member keeps the whole share
      {0, 4, 5, 5, 0},    // nothing to share
      {0, 4, 9, 5, 1},    // a stronger member gets at least 1
      {50, 1, 30, 5, 1},  // 50 / 26
      {50, 6, 1, 1, 9},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExperienceShare(c.exp, c.members, c.member_level, c.enemy_level), c.expected)
        << c.exp << " over " << c.members << ", levels " << c.member_level << "/" << c.enemy_level;
  }
}

TEST_F(BattleResultsTest, EveryPartySlotSharesAndTheFallenGainToo) {
  Member(0, 0, 5, 0);
  Member(1, 1, 7, 0);
  Member(2, 2, 5, 0);
  Member(4, 3, 5, 0, 0);  // fallen
  Enemy(6, 5, 10);
  Enemy(9, 5, 4);  // a gap in the enemy slots
  const auto gains = AwardExperience();
  // n = 4: 10 gives 3, 4 gives 1; two levels up, 3 / 3 = 1 and 1 / 3 at least 1.
  EXPECT_EQ(gains[0], 4u);
  EXPECT_EQ(gains[1], 2u);
  EXPECT_EQ(gains[4], 4u);
  EXPECT_EQ(gains[3], 0u);
  EXPECT_EQ(BattleChars[4].U32(BC::kExp), 4u);
}

TEST_F(BattleResultsTest, ExperienceStopsAtTheNextLevelAndAtTheLimit) {
  Member(0, 0, 10, ExpTable[10] - 1);
  Member(1, 1, 50, 49990);
  Member(2, 2, 49, 14990);
  Enemy(6, 1, 1500);  // 500 each
  AwardExperience();
  EXPECT_EQ(BattleChars[0].U32(BC::kExp), ExpTable[10]);  // the surplus is lost
  EXPECT_EQ(BattleChars[1].U32(BC::kExp), 50000u);
  EXPECT_EQ(BattleChars[2].U32(BC::kExp), 15000u);
}

TEST_F(BattleResultsTest, OneLevelAtMostAndNeverPastFifty) {
  Member(0, 0, 10, ExpTable[10]);
  Member(1, 1, 10, ExpTable[10] - 1);
  Member(2, 2, 50, 50000);
  Member(3, 4, 60, 50000);  // a damaged level is left alone
  const auto rose = RaiseLevels();
  EXPECT_TRUE(rose[0]);
  EXPECT_FALSE(rose[1]);
  EXPECT_FALSE(rose[2]);
  EXPECT_FALSE(rose[3]);
  EXPECT_EQ(BattleChars[0].U16(BC::kLevel), 11);
  EXPECT_EQ(BattleChars[1].U16(BC::kLevel), 10);
  EXPECT_EQ(BattleChars[2].U16(BC::kLevel), 50);
  EXPECT_EQ(BattleChars[3].U16(BC::kLevel), 60);
}

TEST_F(BattleResultsTest, LevelStatsComeFromTheCurvesWithARandomPartBelowTheNextStep) {
  BattleChar& m = Member(0, 3, 20, 0, 1);
  RandomState = 777;
  // Replaying the generator: curve 8 (max HP) draws Random(9), the six curves stepping by 2
  // draw Random(1), luck's flat curve draws nothing.
  const uint32_t hp_part = Random(9);
  for (int i = 0; i < 6; ++i) Random(1);
  const uint32_t after = RandomState;
  RandomState = 777;
  ApplyLevelStats(m);
  EXPECT_EQ(RandomState, after);
  EXPECT_EQ(m.U32(BC::kMaxHp), 200 + hp_part);
  EXPECT_EQ(m.U32(BC::kMaxMp), 140u);
  EXPECT_EQ(m.U16(BC::kAttack), 240);
  EXPECT_EQ(m.U16(BC::kDefence), 340);
  EXPECT_EQ(m.U16(BC::kLuck), 7);
  EXPECT_EQ(m.U16(BC::kSpeed), 540);
  EXPECT_EQ(m.U16(BC::kMagicPower), 640);
  EXPECT_EQ(m.U16(BC::kMagicDefence), 740);
  EXPECT_EQ(m.U32(BC::kHp), m.U32(BC::kMaxHp));  // a living member is healed
  EXPECT_EQ(m.U32(BC::kMp), 140u);
}

TEST_F(BattleResultsTest, LevelFiftyTakesNoRandomPartAndTheFallenStayDown) {
  BattleChar& m = Member(0, 0, 50, 50000, 0);
  const uint32_t before = RandomState;
  ApplyLevelStats(m);
  EXPECT_EQ(RandomState, before);
  EXPECT_EQ(m.U32(BC::kMaxHp), 100u);
  EXPECT_EQ(m.U16(BC::kMagicDefence), 800);
  EXPECT_EQ(m.U32(BC::kHp), 0u);
  EXPECT_EQ(m.U32(BC::kMp), 0u);
}

TEST_F(BattleResultsTest, LootGivesTheEnemiesRAndTheDropByItsChance) {
  struct Case {
    int32_t chance;
    bool doubling_item;
    int32_t draw_limit;  // the item drops when the draw is below it
  } cases[] = {{0, false, 0}, {30, false, 30}, {30, true, 60}, {60, true, 120}, {100, false, 100}};
  for (const Case& c : cases) {
    SetUp();
    Member(0, 0, 1, 0);
    if (c.doubling_item) CurrentState.SetU16(GS::EquipSlot(3, 0), kItemDoublingDrops);
    Enemy(6, 1, 0, 5, 7);
    Enemy(13, 1, 0, 5, 5);
    DropItem = kHerb;
    DropChance = c.chance;
    RandomState = 4242;
    const int32_t draw = Random(100);
    RandomState = 4242;
    EXPECT_EQ(TakeBattleLoot(), draw < c.draw_limit) << c.chance << " " << c.doubling_item;
    EXPECT_EQ(HasItem(kHerb), draw < c.draw_limit);
    EXPECT_EQ(CurrentState.I32(GS::kR), 12);
    EXPECT_EQ(CurrentState.I32(GS::kLifetimeR), 12);
  }
}

TEST_F(BattleResultsTest, RIsCappedAndAnUnknownDropIsNotObtained) {
  Member(0, 0, 1, 0);
  Enemy(6, 1, 0, 5, 600);
  CurrentState.SetI32(GS::kR, 9500);
  DropItem = 9999;  // no such item
  DropChance = 100;
  EXPECT_FALSE(TakeBattleLoot());
  EXPECT_EQ(CurrentState.I32(GS::kR), 9999);
}

TEST_F(BattleResultsTest, DefeatCountsRiseToAHundredKeepingBitSeven) {
  const size_t counts = GS::kMonsterDefeatCounts;
  struct Case {
    size_t slot;
    uint16_t monster;
    uint8_t before, after;
  } cases[] = {{6, 0, 0, 1},       {7, 1, 99, 100},     {8, 2, 100, 100},
               {9, 3, 0x85, 0x86}, {10, 4, 0xE4, 0xE4}, {13, 255, 7, 8}};
  for (const Case& c : cases) {
    Enemy(c.slot, 1, 0, c.monster);
    CurrentState.SetU8(counts + c.monster, c.before);
  }
  Enemy(11, 1, 0, 0xFFFF);  // no monster kind
  Enemy(12, 1, 0, 300);
  CountDefeatedMonsters();
  for (const Case& c : cases) EXPECT_EQ(CurrentState.U8(counts + c.monster), c.after) << c.monster;
  EXPECT_EQ(CurrentState.U8(counts + (300 & 0xFF)), 0);
}

TEST_F(BattleResultsTest, MergeKeepsTheBackupButThePartysResults) {
  // The backup: member 2 in party slot 1, flag 9 clear, Gold 100.
  CurrentState.SetI32(GS::PartySlot(1), 2);
  CurrentState.SetU32(GS::kGold, 100);
  const size_t record = GS::Member(2);
  CurrentState.SetU16(record + BC::kNameIndex, 2);
  CurrentState.SetU16(record + BC::kIdWord, 0x11);
  RamSnapshot = CurrentState;
  // What changed in the battle.
  BattleChar& m = Member(1, 2, 12, 345, 40);
  m.SetU32(BC::kMaxHp, 90);
  m.SetU32(BC::kMp, 5);
  m.SetU32(BC::kMaxMp, 25);
  m.SetU16(BC::kAttack, 11);
  m.SetU16(BC::kMagicDefence, 16);
  m.SetU32(BC::kStatus, BattleStatus::kPoison | BattleStatus::kAsleep | BattleStatus::kQuick);
  m.SetU16(BC::kIdWord, 0x4011);
  CurrentState.SetFlag(9);
  CurrentState.SetU32(GS::kGold, 500);
  CurrentState.SetU16(GS::kInventoryIds, kHerb);
  CurrentState.SetU16(GS::kInventoryCounts, 3);
  CurrentState.SetU8(GS::kRawInput - 1, 0x5A);  // the inventory's last byte
  CurrentState.SetU16(GS::EquipSlot(3, 23), 170);
  CurrentState.SetU32(GS::kR, 77);
  CurrentState.SetU32(GS::kLifetimeR, 88);
  CurrentState.SetU8(GS::kMonsterDefeatCounts + 255, 3);
  MergeBattleResults();

  EXPECT_EQ(CurrentState.U32(record + BC::kHp), 40u);
  EXPECT_EQ(CurrentState.U32(record + BC::kMaxHp), 90u);
  EXPECT_EQ(CurrentState.U32(record + BC::kMp), 5u);
  EXPECT_EQ(CurrentState.U32(record + BC::kMaxMp), 25u);
  EXPECT_EQ(CurrentState.U32(record + BC::kExp), 345u);
  EXPECT_EQ(CurrentState.U16(record + BC::kLevel), 12);
  EXPECT_EQ(CurrentState.U16(record + BC::kAttack), 11);
  EXPECT_EQ(CurrentState.U16(record + BC::kMagicDefence), 16);
  EXPECT_EQ(CurrentState.U32(record + BC::kStatus), BattleStatus::kPoison);
  EXPECT_EQ(CurrentState.U16(record + BC::kIdWord),
            0x11);  // the rest of the record is the backup's
  EXPECT_FALSE(CurrentState.Flag(9));
  EXPECT_EQ(CurrentState.U32(GS::kGold), 100u);
  EXPECT_EQ(CurrentState.U16(GS::kInventoryIds), kHerb);
  EXPECT_EQ(CurrentState.U16(GS::kInventoryCounts), 3);
  EXPECT_EQ(CurrentState.U8(GS::kRawInput - 1), 0x5A);
  EXPECT_EQ(CurrentState.U16(GS::EquipSlot(3, 23)), 170);
  EXPECT_EQ(CurrentState.U32(GS::kR), 77u);
  EXPECT_EQ(CurrentState.U32(GS::kLifetimeR), 88u);
  EXPECT_EQ(CurrentState.U8(GS::kMonsterDefeatCounts + 255), 3);
}

// The result boxes as they are shown: each is closed by a key (return every 300 ms here).
class ResultBoxTest : public UiTest {
  SavedBattleGlobals saved_globals_;
  SavedInputGlobals saved_input_;

 protected:
  void SetUp() override {
    UiTest::SetUp();
    Prepare();
  }
  void Prepare(std::span<const tools::MagicRow> magic = tools::SampleMagic(),
               std::span<const tools::MemberMoveRow> moves = tools::SampleMemberMoves()) {
    PrepareResults(magic, moves);
    ScriptLines keys;
    for (uint32_t t = 200; t < 60000; t += 300) {
      keys.push_back({t, "key-down return"});
      keys.push_back({t + 40, "key-up return"});
    }
    ASSERT_TRUE(Script(keys));
  }
  // The text a format of the result boxes gives (CP932 format, arguments as printf takes them).
  template <typename... Args>
  static std::string Line(const char* utf8_format, Args... args) {
    const SjisLiteral format(utf8_format);
    char line[256];
    std::snprintf(line, sizeof line, format.c_str(), args...);
    return line;
  }
  static std::string Header(const char* utf8_format) { return Line(utf8_format, 0x14, 0x15, 1); }
  static const char* Name(int32_t character) { return GetCharacterName(character); }
};

// Three members share 21 and 7 (n = 3): 7 and 3 each, the level-5 member gets 3 / 3 = 1 of the
// second, the level-49 one at least 1 of each. The level-1 member's 35 + 10 stops at 40 (rest 0),
// the level-5 one needs 350 in all, the level-49 one 15000.
TEST_F(ResultBoxTest, TheExperienceBoxListsEachMembersGainTotalAndRest) {
  Member(0, 0, 1, 35);
  Member(2, 1, 5, 0, 0);  // fallen: gains all the same
  Member(5, 2, 49, 14000);
  Enemy(6, 5, 21);
  Enemy(9, 3, 7);
  BattleBoxWatch watch;
  DistributeExperience();
  const char* line = "%-14s%5dp／%5dp(あと%4dp)%c";
  const std::string text = Header("            %c戦闘で得た経験値%c%c") +
                           Line(line, Name(0), 10, 40, 0, 1) + Line(line, Name(1), 8, 8, 342, 1) +
                           Line(line, Name(2), 2, 14002, 998, 1);
  EXPECT_EQ(BattleBoxWatch::Seen(), std::vector<SeenBox>{BoxOf(148, 134, 39, 4, text)});
}

// Members 0 and 1 rise to level 11 (950 reached), member 2 one short stays; the moves of level
// 11 in each riser's row follow in table order, moves of levels 10 and 12 are not learnt.
TEST_F(ResultBoxTest, TheLevelBoxNamesTheRisersAndTheMoveBoxWhatTheyLearnt) {
  std::vector<tools::MagicRow> magic = tools::SampleMagic();
  magic.push_back({.id = 60, .name = "ひかり", .level = 11});
  magic.push_back({.id = 61, .name = "かぜ", .level = 11});
  magic.push_back({.id = 62, .name = "ほのお", .level = 12});
  magic.push_back({.id = 63, .name = "みず", .level = 10});
  std::vector<tools::MemberMoveRow> moves(3);
  moves[0] = {.member = 0, .level = {60, 62, 63, 0, 61}};
  moves[1] = {.member = 1, .level = {0, 0, 0, 0, 0, 0, 0, 61}};
  moves[2] = {.member = 2, .level = {60}};
  Prepare(magic, moves);
  Member(0, 2, 10, 949);
  {
    BattleBoxWatch watch;
    ApplyLevelUps();
    EXPECT_TRUE(BattleBoxWatch::Seen().empty()) << "nobody rose";
  }
  Member(1, 0, 10, 950);
  Member(3, 1, 10, 950);
  BattleBoxWatch watch;
  ApplyLevelUps();
  const char* level = "%-14s  Lv%2d%c";
  const char* learnt = "%-14s  %-12s%c";
  const std::string levels = Header("  %cレベルがあがった%c%c") + Line(level, Name(0), 11, 1) +
                             Line(level, Name(1), 11, 1);
  const SjisLiteral hikari("ひかり");
  const SjisLiteral kaze("かぜ");
  const std::string learnt_text =
      Header("　　　　 %c必殺技を覚えた%c%c") + Line(learnt, Name(0), hikari.c_str(), 1) +
      Line(learnt, Name(0), kaze.c_str(), 1) + Line(learnt, Name(1), kaze.c_str(), 1);
  EXPECT_EQ(BattleBoxWatch::Seen(), (std::vector<SeenBox>{BoxOf(224, 134, 20, 3, levels),
                                                          BoxOf(176, 134, 32, 4, learnt_text)}));
}

// 7 + 5 R from two enemies; the drop's line and row only when the item was obtained.
TEST_F(ResultBoxTest, TheLootBoxShowsTheRAndTheItemObtained) {
  for (const int32_t chance : {100, 0}) {
    SCOPED_TRACE(chance);
    Prepare();
    Member(0, 0, 1, 0);
    Enemy(6, 1, 0, 5, 7);
    Enemy(13, 1, 0, 5, 5);
    DropItem = kHerb;
    DropChance = chance;
    BattleBoxWatch watch;
    GiveBattleLoot();
    std::string text = Header("    %c戦利品%c%c") + Line("%s    %4dＲ%c", RName.c_str(), 12, 1);
    if (chance != 0) text += Line("%s%c", GetItemName(kHerb), 1);
    EXPECT_EQ(BattleBoxWatch::Seen(),
              std::vector<SeenBox>{BoxOf(248, 134, 14, chance != 0 ? 3 : 2, text)});
  }
}

}  // namespace
}  // namespace zr3
