/*
 * Runs the yes/no, item command and party member windows with scripted keys, then checks the two
 * rules that say whether a member can be the target of an item or a spell. A key script has to be
 * in place before the menu call, because the call returns only once a choice or a cancel ends it;
 * Settle separates successive runs. What a menu did is read from its result, the recorded sounds
 * and the window globals, which keep their values after closing. The target rules take only a
 * battle record and find the id in CurrentState, at 0xF4 for items and 0xF8 for magic.
 */
#include "field/menus/choice_windows.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/game_mode.h"
#include "engine/ui/camp_windows.h"
#include "engine/ui/window_list.h"
#include "state/battle_actors.h"
#include "state/game_state.h"
#include "tests/support/camp_fixture.h"
#include "tests/support/saved_globals.h"

namespace zr3 {
namespace {

using ChoiceWindowTest = CampTest;

// The cursor starts on yes or no according to yes_first, so a bare return shows the starting row,
// while "up" then return goes from no to yes with sounds 0 and 1. Escape answers no with sound 2
// when allow_cancel is set. Otherwise it is ignored without a sound and the window waits on: in
// the last case the following return still answers yes, and only sound 1 is recorded.
TEST_F(ChoiceWindowTest, AskYesNoAnswersByTheRowChosenAndCancelCountsAsNo) {
  struct Case {
    ScriptLines keys;
    std::vector<int32_t> sounds;
    bool yes_first;
    bool allow_cancel;
    bool answer;
  };
  const Case cases[] = {
      {Press(300, "return"), {1}, false, false, false},
      {Press(300, "return"), {1}, true, false, true},
      {Presses(Press(300, "up"), Press(600, "return")), {0, 1}, false, false, true},
      {Press(300, "escape"), {2}, true, true, false},
      {Presses(Press(300, "escape"), Press(600, "return")), {1}, true, false, true},
  };
  for (const Case& c : cases) {
    // Sounds accumulate over calls, and each case compares the whole list, so the previous case's
    // entries have to go first.
    Sounds().clear();
    ASSERT_TRUE(Script(c.keys));
    // The x of 456 is already a multiple of 4 and stays; the y of 282 is rounded down to 280.
    EXPECT_EQ(AskYesNo(456, 282, c.yes_first, c.allow_cancel), c.answer);
    EXPECT_EQ(Sounds(), c.sounds);
    EXPECT_FALSE(IsWindowOpen(&YesNoWindow)) << "closed afterwards";
    EXPECT_EQ(YesNoWindow.x, 456);
    EXPECT_EQ(YesNoWindow.y, 280) << "positions are multiples of 4";
    Settle();
  }
}

// In these cases discard is offered exactly when bit 0x04 is set. Use is refused for 0x8C and 0x10
// but allowed for 0x0F, so bits 0x01 to 0x08 do not block it, whereas 0x10 alone does.
TEST_F(ChoiceWindowTest, ItemCommandsAreEnabledByTheItemFlags) {
  struct Case {
    int32_t flags;
    int32_t use;
    int32_t discard;
  };
  const Case cases[] = {{0x0F, 1, 1}, {0x8C, 0, 1}, {0x00, 1, 0}, {0x10, 0, 0}, {0x04, 1, 1}};
  std::vector<tools::ItemRow> items = tools::SampleItems();
  // Ids are handed out from 100 in case order, and the second loop counts through them again from
  // 100. Both loops must walk the cases in the same order for the flags to match the item asked
  // about.
  int32_t id = 100;
  for (const Case& c : cases) {
    items.push_back({.id = id++, .name = "x", .flags = c.flags, .category = 14});
  }
  InstallItemTables(items);
  id = 100;
  for (const Case& c : cases) {
    ASSERT_TRUE(Script(Press(300, "escape")));
    EXPECT_EQ(ItemCommandMenu(id++), kMenuCancelled);
    EXPECT_EQ(ItemCommandWindow.enabled[0], c.use) << "flags " << c.flags;
    EXPECT_EQ(ItemCommandWindow.enabled[1], c.discard) << "flags " << c.flags;
    Settle();
  }
}

// Flags 0x8C disable use but leave discard. The first return lands on the disabled use row and
// gives only sound 3, with the menu still running; down (0) and return (1) then choose discard.
TEST_F(ChoiceWindowTest, ARefusedUseLeavesTheDiscardToChooseAndTheWindowStaysListed) {
  std::vector<tools::ItemRow> items = tools::SampleItems();
  items.push_back({.id = 150, .name = "鉄の鎧", .flags = 0x8C, .category = 8});
  InstallItemTables(items);
  ASSERT_TRUE(Script(Presses(Press(300, "return"), Press(600, "down"), Press(900, "return"))));
  EXPECT_EQ(ItemCommandMenu(150), kItemCommandDiscard);
  EXPECT_EQ(Sounds(), (std::vector<int32_t>{3, 0, 1}));
  EXPECT_EQ(ItemCommandWindow.x, 432);
  // Unlike AskYesNo, this menu returns with its window still open and marked for automatic
  // closing, so a caller must not expect it to be gone.
  EXPECT_TRUE(IsWindowOpen(&ItemCommandWindow));
  EXPECT_TRUE(ItemCommandWindow.IsAutoClose()) << "the caller's clean-up closes it";
}

// The 0x80 bit in the id word marks the member as absent, which leaves no rows. The call then
// returns 0 at once without reading input, so no key script is set up here.
TEST_F(ChoiceWindowTest, APartyOfOneAbsentMemberOffersNobodyWithoutAWindow) {
  Join(0, 5, {.id_word = 0x80});
  EXPECT_EQ(SelectPartyMember(320, 16, true, false, false, false, false), 0);
  EXPECT_FALSE(IsWindowOpen(&PartySelectWindow));
  EXPECT_TRUE(Sounds().empty());
}

// Rows are packed: slots 0 and 4 become rows 0 and 1, since slot 2 is absent and the others are
// empty. Choosing row 1 gives member 9 as 10; the offset of one keeps member 0 distinct from the 0
// that means nobody.
TEST_F(ChoiceWindowTest, RowsFollowThePartySlotsAndAChoiceGivesTheMemberIdPlusOne) {
  Join(0, 4, {.character = 4});
  Join(2, 7, {.character = 7, .id_word = 0x80});  // absent: left out
  Join(4, 9, {.character = 9});
  ASSERT_TRUE(Script(Presses(Press(300, "down"), Press(600, "return"))));
  EXPECT_EQ(SelectPartyMember(320, 16, true, false, false, false, false), 10);
  EXPECT_EQ(PartySelectWindow.x, 352);
  EXPECT_EQ(PartySelectWindow.y, 32);
  EXPECT_EQ(PartySelectWindow.item_count, 2);
  EXPECT_STREQ(reinterpret_cast<const char*>(MemberNameTexts[1].bytes), GetCharacterName(9));
  // The entry after the last name is null, so names from a longer earlier list cannot show
  // through.
  EXPECT_EQ(MemberNameTexts[2].bytes, nullptr);
  EXPECT_TRUE(PartySelectWindow.IsAutoClose());
}

TEST_F(ChoiceWindowTest, WithARevivingItemOnlyFallenMembersCanBeChosen) {
  // Item 312 accepts only members with 0 HP. The fifth argument below makes the list apply the
  // rule of the item in use, so HP 1 already counts as living and is disabled.
  CurrentState.SetI32(0xF4, 312);
  Join(0, 1, {.character = 1, .hp = 40});
  Join(1, 2, {.character = 2, .hp = 0});
  Join(2, 4, {.character = 4, .hp = 1});
  // Confirm on the first (living) member is refused; the fallen one is taken.
  ASSERT_TRUE(Script(Presses(Press(300, "return"), Press(600, "down"), Press(900, "return"))));
  EXPECT_EQ(SelectPartyMember(392, 16, true, false, true, false, false), 3);
  EXPECT_EQ(std::vector<int32_t>(MemberSelectEnabled.begin(), MemberSelectEnabled.begin() + 3),
            (std::vector<int32_t>{0, 1, 0}));
  EXPECT_EQ(Sounds(), (std::vector<int32_t>{3, 0, 1}));
}

// The two conditions are independent and a row must pass both. With neither leave nor HP 0
// allowed, slots 0 and 1 fail on their character, slot 2 on its HP, and only slot 3 remains.
// Disabled members keep their rows, unlike absent ones.
TEST_F(ChoiceWindowTest, CharactersThreeAndFourteenNeedTheCallersLeaveAndRequireAliveRefusesHp0) {
  Join(0, 3, {.character = 3});
  Join(1, 14, {.character = 14});
  Join(2, 0, {.character = 0, .hp = 0});
  Join(3, 1, {.character = 1});
  struct Case {
    bool allow_special;
    bool require_alive;
    std::vector<int32_t> enabled;
  };
  const Case cases[] = {{false, false, {0, 0, 1, 1}},
                        {true, false, {1, 1, 1, 1}},
                        {true, true, {1, 1, 0, 1}},
                        {false, true, {0, 0, 0, 1}}};
  for (const Case& c : cases) {
    ASSERT_TRUE(Script(Press(300, "escape")));
    EXPECT_EQ(SelectPartyMember(152, 16, c.allow_special, false, false, false, c.require_alive),
              kMenuCancelled);
    EXPECT_EQ(std::vector<int32_t>(MemberSelectEnabled.begin(), MemberSelectEnabled.begin() + 4),
              c.enabled);
    Settle();
  }
}

TEST_F(ChoiceWindowTest, TheKeptCursorReturnsToTheRowChosenLastAndAPlainCallPutsItBack) {
  // Slot, member id and character are the same number here, so choosing row r returns r + 1.
  for (int m = 0; m < 3; ++m) Join(m, m, {.character = m});
  ASSERT_TRUE(Script(Presses(Press(300, "down"), Press(600, "down"), Press(900, "return"))));
  EXPECT_EQ(SelectPartyMember(152, 16, true, true, false, false, false), 3);
  Settle();
  // A plain call starts on the first row and leaves the remembered row as it was.
  ASSERT_TRUE(Script(Press(300, "return")));
  EXPECT_EQ(SelectPartyMember(152, 16, true, false, false, false, false), 1);
  Settle();
  ASSERT_TRUE(Script(Press(300, "return")));
  // A lone return can give 3 only if the cursor already stands on the third row, which shows that
  // the plain call in between did not overwrite the remembered row.
  EXPECT_EQ(SelectPartyMember(152, 16, true, true, false, false, false), 3);
  Settle();
  // A remembered row past a shorter list starts on the first row.
  CurrentState.SetI32(0x124 + 8, -1);
  ASSERT_TRUE(Script(Press(300, "return")));
  // Emptying slot 2 leaves two rows, so the remembered row 2 is out of range and the cursor falls
  // back to row 0, giving member 0 as 1.
  EXPECT_EQ(SelectPartyMember(152, 16, true, true, false, false, false), 1);
  Settle();
  ResetPartySelectCursor();
  EXPECT_EQ(MemberSelectDesc.cursor_row, 0);
}

// All three members have 50 HP in the party state, so the differing results can come only from the
// battle records. Those are indexed by party slot, not by member id: members 1, 2 and 4 use
// records 0, 1 and 2. HP 0 disables a row, while the 0x80 bit removes it and brings the count to
// 2.
TEST_F(ChoiceWindowTest, InBattleTheBattleRecordsOfThePartySlotsAreJudged) {
  Join(0, 1, {.character = 1, .hp = 50});
  Join(1, 2, {.character = 2, .hp = 50});
  Join(2, 4, {.character = 4, .hp = 50});
  BattleChars[0].SetU32(0x18, 0);  // fallen in battle
  BattleChars[1].SetU32(0x18, 30);
  BattleChars[2].SetU16(0x00, 0x80);  // left the battle
  SetGameMode(2);
  ASSERT_TRUE(Script(Press(300, "escape")));
  EXPECT_EQ(SelectPartyMember(152, 16, true, false, false, false, true), kMenuCancelled);
  EXPECT_EQ(PartySelectWindow.item_count, 2);
  EXPECT_EQ(MemberSelectEnabled[0], 0);
  EXPECT_EQ(MemberSelectEnabled[1], 1);
}

// Sets only the fields the target rules are tested on: HP and its maximum at 0x18 and 0x1C, MP and
// its maximum at 0x20 and 0x24, and the status bits at 0x40.
BattleChar Record(uint32_t hp, uint32_t max_hp, uint32_t mp, uint32_t max_mp, uint32_t status) {
  BattleChar r;
  r.SetU32(0x18, hp);
  r.SetU32(0x1C, max_hp);
  r.SetU32(0x20, mp);
  r.SetU32(0x24, max_mp);
  r.SetU32(0x40, status);
  return r;
}

struct EligibleCase {
  int32_t id;
  BattleChar record;
  bool eligible;
};

TEST(ItemTargetEligible, FollowsTheItemInUse) {
  const SavedGlobal<GameState> saved_state(CurrentState);
  const BattleChar down = Record(0, 100, 5, 20, 0);
  const BattleChar full = Record(100, 100, 20, 20, 0);
  // One point below the maximum, here and in the MP of mp_short, is the smallest shortage that
  // must count.
  const BattleChar hurt = Record(99, 100, 20, 20, 0);
  const BattleChar mp_short = Record(100, 100, 19, 20, 0);
  // Restoring HP or MP needs both a shortage and a living member: 302 and 304 refuse records with
  // 0 HP although they are short. Item 318 accepts either shortage. Item 400 has no rule of its
  // own and takes anyone alive.
  const EligibleCase cases[] = {
      {300, hurt, true},
      {317, full, false},
      {302, down, false},
      {303, mp_short, true},
      {305, hurt, false},
      {304, Record(0, 100, 0, 20, 0), false},
      {310, Record(5, 9, 0, 0, 0x1), true},
      {310, Record(5, 9, 0, 0, 0x2), false},
      {311, Record(5, 9, 0, 0, 0x2000), true},
      {311, Record(5, 9, 0, 0, 0x4), true},
      {311, Record(5, 9, 0, 0, 0x8), false},
      {312, down, true},
      {315, hurt, false},
      {313, Record(5, 9, 0, 0, 0x8), true},
      {314, Record(5, 9, 0, 0, 0x2000), true},
      {319, Record(5, 9, 0, 0, 0x10), false},
      {316, full, true},
      {316, down, false},
      {318, full, false},
      {318, mp_short, true},
      {318, hurt, true},
      {400, full, true},
      {400, down, false},
  };
  for (const EligibleCase& c : cases) {
    CurrentState.SetI32(0xF4, c.id);
    EXPECT_EQ(ItemTargetEligible(c.record), c.eligible) << "item " << c.id;
  }
}

TEST(SpellTargetEligible, FollowsTheMagicInUse) {
  const SavedGlobal<GameState> saved_state(CurrentState);
  const BattleChar down = Record(0, 100, 0, 0, 0);
  const BattleChar full = Record(100, 100, 0, 0, 0);
  const BattleChar hurt = Record(1, 100, 0, 0, 0);
  // MP stays at 0 of 0 in these records because the expected answers depend on HP and status
  // alone. Spell 39 accepts 0x2000 but not 0x1, while 91 accepts 0x4 but not 0x8, so each cure has
  // its own set of bits.
  const EligibleCase cases[] = {
      {31, hurt, true},
      {152, full, false},
      {89, down, false},
      {35, down, true},
      {139, hurt, false},
      {38, Record(5, 9, 0, 0, 0x1), true},
      {134, hurt, false},
      {39, Record(5, 9, 0, 0, 0x2000), true},
      {137, Record(5, 9, 0, 0, 0x8), true},
      {39, Record(5, 9, 0, 0, 0x1), false},
      {91, Record(5, 9, 0, 0, 0x4), true},
      {91, Record(5, 9, 0, 0, 0x8), false},
      {1, full, true},
      {1, down, false},
  };
  for (const EligibleCase& c : cases) {
    CurrentState.SetI32(0xF8, c.id);
    EXPECT_EQ(SpellTargetEligible(c.record), c.eligible) << "magic " << c.id;
  }
}

// Every id of every row of the two tables, each with members the row takes and members it
// refuses: a row that lost an id, or an id moved to another row, fails here.
struct EligibleRow {
  std::vector<int32_t> ids;
  std::vector<BattleChar> taken;
  std::vector<BattleChar> refused;
};

// The offset and the function must belong together, 0xF4 with ItemTargetEligible and 0xF8 with
// SpellTargetEligible, since the function reads the id from CurrentState. The id written last
// stays there, so the calling test has to preserve the state.
void ExpectRows(size_t id_offset, bool (*eligible)(const BattleChar&),
                const std::vector<EligibleRow>& rows) {
  for (const EligibleRow& row : rows) {
    for (int32_t id : row.ids) {
      CurrentState.SetI32(id_offset, id);
      for (size_t k = 0; k < row.taken.size(); ++k) {
        EXPECT_TRUE(eligible(row.taken[k])) << "id " << id << ", member " << k << " taken";
      }
      for (size_t k = 0; k < row.refused.size(); ++k) {
        EXPECT_FALSE(eligible(row.refused[k])) << "id " << id << ", member " << k << " refused";
      }
    }
  }
}

// An alive member with the status bits, HP and MP full.
BattleChar WithStatus(uint32_t status) {
  // With nothing to restore, the status bits alone decide whether a cure takes this member.
  return Record(9, 9, 5, 5, status);
}

TEST(ItemTargetEligible, EveryIdOfEachRowFollowsItsRule) {
  const SavedGlobal<GameState> saved_state(CurrentState);
  const BattleChar down = Record(0, 100, 5, 20, 0);
  const BattleChar full = Record(100, 100, 20, 20, 0);
  const BattleChar hurt = Record(99, 100, 20, 20, 0);
  const BattleChar mp_short = Record(100, 100, 19, 20, 0);
  // Refused masks combine the neighbouring bits to catch a rule that tests too many: 0x200E is
  // 0x2000, 0x8, 0x4 and 0x2 without the 0x1 that item 310 needs, and 0x2007 likewise lacks the
  // 0x8 of item 313. Items 314 and 319 accept any one of the bits in 0x200F, but not 0x10 or
  // 0x1000. The row ending in 0 covers ids without a special rule, which need only a living
  // member.
  ExpectRows(
      0xF4, ItemTargetEligible,
      {
          {{300, 301, 302, 317}, {hurt}, {full, mp_short, down}},
          {{303, 304, 305}, {mp_short, Record(1, 100, 0, 20, 0)}, {full, hurt, down}},
          {{310}, {WithStatus(0x1)}, {WithStatus(0x2), WithStatus(0x200E), down}},
          {{311},
           {WithStatus(0x4), WithStatus(0x2000)},
           {WithStatus(0x1), WithStatus(0x8), WithStatus(0x1000), down}},
          {{312, 315}, {down}, {hurt, full}},
          {{313}, {WithStatus(0x8)}, {WithStatus(0x4), WithStatus(0x2007), down}},
          {{314, 319},
           {WithStatus(0x1), WithStatus(0x2), WithStatus(0x4), WithStatus(0x8), WithStatus(0x2000)},
           {WithStatus(0x10), WithStatus(0x1000), full, down}},
          {{316, 306, 320, 321, 429, 0}, {full}, {down}},
          {{318}, {hurt, mp_short}, {full, down}},
      });
}

TEST(SpellTargetEligible, EveryIdOfEachRowFollowsItsRule) {
  const SavedGlobal<GameState> saved_state(CurrentState);
  const BattleChar down = Record(0, 100, 0, 0, 0);
  const BattleChar full = Record(100, 100, 0, 0, 0);
  const BattleChar hurt = Record(99, 100, 0, 0, 0);
  // The groups differ from the items': 39 and 137 accept 0x4, 0x8 or 0x2000, and 91 only 0x4. The
  // reviving row takes 0 HP and refuses even a hurt member, the reverse of the healing row above
  // it.
  ExpectRows(
      0xF8, SpellTargetEligible,
      {
          {{31, 32, 34, 87, 88, 89, 129, 132, 133, 136, 150, 151, 152}, {hurt}, {full, down}},
          {{35, 36, 37, 138, 139}, {down}, {hurt, full}},
          {{38, 90, 134}, {WithStatus(0x1)}, {WithStatus(0x2), WithStatus(0x200C), down}},
          {{39, 137},
           {WithStatus(0x4), WithStatus(0x8), WithStatus(0x2000)},
           {WithStatus(0x1), WithStatus(0x2), WithStatus(0x1000), down}},
          {{91}, {WithStatus(0x4)}, {WithStatus(0x8), WithStatus(0x2001), down}},
          {{1, 33, 40, 135, 0}, {full}, {down}},
      });
}

}  // namespace
}  // namespace zr3
