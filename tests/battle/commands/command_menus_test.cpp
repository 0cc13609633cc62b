/*
 * Drives the battle command menus with scripted key presses and checks what they leave behind: the
 * row arrays, the chosen id, the member's next state, the remembered list place, the sounds and
 * the windows. The fixture resets the shared globals and puts one member into slot 1. A test then
 * fills skills, items or tactics, queues its keys with Script and only then calls the menu, which
 * runs on those keys until it returns. Remembered places outlive a call, so the cases of a table
 * can build on one another. Window places and area words can be seen only while a menu is open, so
 * observers called on presented frames collect them.
 */
#include "battle/commands/command_menus.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "battle/commands/command_memory.h"
#include "engine/game_mode.h"
#include "engine/input.h"
#include "engine/mouse.h"
#include "engine/ui/camp_windows.h"
#include "engine/ui/sjis.h"
#include "engine/ui/window_list.h"
#include "field/menus/choice_windows.h"
#include "state/battle_actors.h"
#include "tests/support/camp_fixture.h"
#include "tests/support/input_globals.h"
#include "tests/support/saved_globals.h"

namespace zr3 {
namespace {

constexpr int32_t kCharacter = 4;
constexpr int kSlot = 1;  // the character's party slot
// The value the skill list leaves in the member's next-state byte once a move is chosen; a cancel
// leaves that byte at 0.
constexpr int32_t kCastState = 5;
constexpr uint8_t kUseItemState = 6;

// Moves: group 1 holds 20 (10 MP), 24 (11 MP), 25 (1 MP), 145 and 146; group 2 holds 21; group
// 3 holds the twelve moves 30-41 without cost. None needs a target.
std::vector<tools::MagicRow> MenuMagic() {
  // The costs sit around the 10 MP that SetUp gives the member: 10 can just be paid, 11 is one too
  // many, and 1 is cheap. Changing one of them changes the expected enabled flags below.
  std::vector<tools::MagicRow> rows = {
      {.id = 0, .name = "none", .level = 1},
      {.id = 20, .name = "Fire", .flags = 0x40, .category = 1, .target = 3, .mp_cost = 10},
      {.id = 21, .name = "Ice", .flags = 0x40, .category = 2, .target = 3, .mp_cost = 3},
      {.id = 24, .name = "Bolt", .flags = 0x40, .category = 1, .target = 3, .mp_cost = 11},
      {.id = 25, .name = "Wind", .flags = 0x40, .category = 1, .target = 3, .mp_cost = 1},
      {.id = 145, .name = "Extra", .flags = 0x40, .category = 1, .target = 3},
      {.id = 146, .name = "Linked", .flags = 0x40, .category = 1, .target = 3}};
  for (int32_t id = 30; id <= 41; ++id) {
    rows.push_back(
        {.id = id, .name = "Move" + std::to_string(id), .flags = 0x40, .category = 3, .target = 3});
  }
  return rows;
}

// Items 300-363 (usable in battle but 301 and 363) and the container's 400-415 (usable but
// 405), none needing a target.
std::vector<tools::ItemRow> MenuItems() {
  std::vector<tools::ItemRow> rows;
  for (const tools::ItemRow& row : tools::SampleItems()) {
    // Sample rows inside the two test ranges are dropped, so that each id from 300 to 363 and 400
    // to 415 comes from the loops below and has the flags the tests count on.
    if ((row.id < 300 || row.id > 363) && (row.id < 400 || row.id > 415)) rows.push_back(row);
  }
  for (int32_t id = 300; id <= 363; ++id) {
    rows.push_back({.id = id,
                    .name = "Item" + std::to_string(id),
                    .flags = id == 301 || id == 363 ? 0 : tools::kUsableInBattle,
                    .category = 12});
  }
  for (int32_t id = 400; id <= 415; ++id) {
    rows.push_back({.id = id,
                    .name = "Key" + std::to_string(id),
                    .flags = id == 405 ? 0 : tools::kUsableInBattle,
                    .category = 14});
  }
  return rows;
}

// The saved members are built before SetUp runs, so they take the globals as they were before this
// fixture overwrites them.
class MenuTest : public CampTest {
  SavedInputGlobals saved_input_;
  SavedGlobal<GameState> saved_state_{CurrentState};
  SavedGlobal<decltype(CommandMemory)> saved_memory_{CommandMemory};

 protected:
  void SetUp() override {
    CurrentState = GameState();  // no skills, items or list places left by an earlier test
    CommandMemory.fill(CommandMemoryRecord{});
    CampTest::SetUp();
    InstallMagicTables(MenuMagic());
    InstallItemTables(MenuItems());
    SetGameMode(2);
    // All slots are marked absent first, with the slot number kept in the id word. Enter must come
    // after this loop, or its member would be wiped again.
    for (size_t s = 0; s < kBattleSlots; ++s) {
      BattleChars[s] = BattleChar();
      BattleChars[s].SetU16(BattleChar::kIdWord, static_cast<uint16_t>(s | BattleChar::kAbsent));
    }
    Enter(kSlot, kCharacter);
    Member().SetU32(BattleChar::kMp, 10);
  }

  // Fills both places that describe a member, the party list entry and the battle record, and
  // replaces the whole id word, which drops the absent mark. MP is not set here, so callers that
  // need it set it on the returned record.
  static BattleChar& Enter(int slot, int32_t character) {
    CurrentState.SetI32(GameState::PartySlot(static_cast<size_t>(slot)), character);
    BattleChar& who = BattleChars[static_cast<size_t>(slot)];
    who.SetU16(BattleChar::kIdWord, static_cast<uint16_t>(slot | BattleChar::kPartySide));
    who.SetU16(BattleChar::kNameIndex, static_cast<uint16_t>(character));
    who.SetU32(BattleChar::kHp, 100);
    return who;
  }
  static BattleChar& Member() { return BattleChars[kSlot]; }
  // Each character has 32 skill bytes in a row from 0x428, so character 4 starts at 0x428 + 128 =
  // 0x4A8. Only the given bytes are written: a shorter list leaves the tail of an earlier one, and
  // more than 32 ids would run into the next character.
  static void SetSkills(int32_t character, const std::vector<uint8_t>& ids) {
    for (size_t i = 0; i < ids.size(); ++i) {
      CurrentState.SetU8(0x428 + 32 * static_cast<size_t>(character) + i, ids[i]);
    }
  }
  static std::vector<int32_t> Ids(int rows) { return {ListIds.begin(), ListIds.begin() + rows}; }
  static std::vector<int32_t> Enabled(int rows) {
    return {SpecialMoveEnabled.begin(), SpecialMoveEnabled.begin() + rows};
  }
  // A row without text has a null pointer; it becomes "(none)" so that the tests can compare the
  // row after the last one like any other.
  static std::string Text(const PackedText& text) {
    return text.bytes == nullptr ? "(none)" : reinterpret_cast<const char*>(text.bytes);
  }
};

// ---- The skill list

TEST_F(MenuTest, TheSkillListTakesTheGroupsMovesInOrderAndDisablesWhatCannotBeUsed) {
  struct Case {
    const char* what;
    int32_t character;
    uint32_t extra, sealed;
    bool slot15;
    std::vector<int32_t> ids, enabled;
  };
  // All cases hold the same skill bytes. 21 belongs to group 2 and so never appears in group 1,
  // while 145 and 146 appear only when the word at 0xB0 is set. With member 16 the enabled flags
  // of the last two cases are exact opposites for 145 and 146, depending on slot 15.
  const Case cases[] = {
      {"MP 10: cost 10 enabled, 11 not", kCharacter, 0, 0, false, {20, 24, 25}, {1, 0, 1}},
      {"145 and 146 with +0xB0", kCharacter, 1, 0, false, {20, 145, 24, 146, 25}, {1, 1, 0, 1, 1}},
      {"sealed: below 25 greyed", kCharacter, 0, 1, false, {20, 24, 25}, {0, 0, 1}},
      {"member 16 alone: not 146", 16, 1, 0, false, {20, 145, 24, 146, 25}, {1, 1, 0, 0, 1}},
      {"member 16 linked: only 146", 16, 1, 0, true, {20, 145, 24, 146, 25}, {0, 0, 0, 1, 0}},
  };
  for (const Case& c : cases) {
    // The other character goes into slot 2 and needs its own 10 MP, since Enter sets none; the
    // costs then give the same answers as for the first member.
    if (c.character != kCharacter) Enter(2, c.character).SetU32(BattleChar::kMp, 10);
    SetSkills(c.character, {21, 20, 145, 24, 146, 25, 0, 30});
    CurrentState.SetU32(0xB0, c.extra);
    CurrentState.SetU32(0xAC, c.sealed);
    // Both words hold slot number 15 in their low four bits; they differ in the bits above, 0x20
    // for a member present on the party's side and 0x80 for an absent one.
    BattleChars[15].SetU16(BattleChar::kIdWord, c.slot15 ? 0x002F : 0x008F);
    ASSERT_TRUE(Script(Keys({"escape"})));
    EXPECT_FALSE(SkillListMenu(c.character, 1)) << c.what;
    const int rows = static_cast<int>(c.ids.size());
    // One id more than the expected rows is compared, because the list must end with a 0 after its
    // last row.
    EXPECT_EQ(Ids(rows + 1), [&] {
      std::vector<int32_t> ids = c.ids;
      ids.push_back(0);
      return ids;
    }()) << c.what;
    EXPECT_EQ(Enabled(rows), c.enabled) << c.what;
    EXPECT_EQ(Text(SpecialMoveTexts[static_cast<size_t>(rows)]), "(none)") << c.what;
    Settle();
  }
  // The texts are still those of the last case, whose row 4 is move 25. Costs are right-aligned,
  // so 10 and 1 end in the same column.
  EXPECT_EQ(Text(SpecialMoveTexts[0]), "Fire             10");
  EXPECT_EQ(Text(SpecialMoveTexts[4]), "Wind              1");
}

TEST_F(MenuTest, AFullSkillListEndsAtItsThirtySecondByte) {
  // All 32 bytes are used, so no 0 byte ends the list. The next member's bytes follow directly and
  // start with 21 as well, so reading one byte too far would show up as a 33rd row. Repeated ids
  // each get a row of their own.
  std::vector<uint8_t> full(32, 21);
  SetSkills(kCharacter, full);
  SetSkills(kCharacter + 1, {21});  // the next member's list
  ASSERT_TRUE(Script(Keys({"escape"})));
  EXPECT_FALSE(SkillListMenu(kCharacter, 2));
  EXPECT_EQ(Ids(32), std::vector<int32_t>(32, 21));
  EXPECT_EQ(Text(SpecialMoveTexts[32]), "(none)");
}

TEST_F(MenuTest, AChosenMoveGoesToItsTargetChoiceAndTheListRemembersItsPlace) {
  SetSkills(kCharacter, {30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41});
  struct Case {
    std::vector<const char*> keys;
    int32_t move;
    ListPosition position;
  };
  // The chosen row is scroll_top + cursor_row: {4, 7} is row 11, move 30 + 11 = 41, and {4, 6} is
  // row 10, move 40. The cases must stay in this order, as each starts from the place the one
  // before it left.
  const Case cases[] = {
      {{"up", "return"}, 30, {0, 0}},  // the top stays
      // Past the last of twelve rows in eight: the list stops at the end.
      {{"down", "down", "down", "down", "down", "down", "down", "down", "down", "down", "down",
        "down", "down", "return"},
       41,
       {4, 7}},
      {{"return"}, 41, {4, 7}},  // the next time from where it was left
      {{"up", "return"}, 40, {4, 6}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(Script(Keys(c.keys, 300, 200)));
    EXPECT_TRUE(SkillListMenu(kCharacter, 3)) << c.move;
    EXPECT_EQ(CurrentState.I32(0xF8), c.move);
    EXPECT_EQ(Member().U16(BattleChar::kSavedMove), c.move);
    EXPECT_EQ(Member().U8(BattleChar::kNextState), kCastState);
    const ListPosition& p = CommandMemory[kSlot].skills[3];
    EXPECT_EQ(p.scroll_top, c.position.scroll_top) << c.move;
    EXPECT_EQ(p.cursor_row, c.position.cursor_row) << c.move;
    EXPECT_EQ(CommandMemory[kSlot].skills[2].cursor_row, 0) << "each group has its own place";
    Settle();
  }
  for (const WindowObject* w : OpenWindowList) EXPECT_EQ(w, nullptr);
}

TEST_F(MenuTest, ADisabledMoveIsRefusedAndCancelLeavesTheRememberedPlace) {
  // Row 1 is move 24, whose 11 MP exceed the member's 10, so the confirm on it must be refused.
  SetSkills(kCharacter, {20, 24, 25});
  Sounds().clear();
  ASSERT_TRUE(Script(Keys({"down", "return", "escape"})));
  EXPECT_FALSE(SkillListMenu(kCharacter, 1));
  // The sounds follow the keys: 0 for the cursor step, 3 for the refused confirm, 2 for the
  // cancel. The cursor had reached row 1, yet the remembered row stays 0, because a cancel stores
  // nothing.
  EXPECT_EQ(Sounds(), std::vector<int32_t>({0, 3, 2}));
  EXPECT_EQ(CommandMemory[kSlot].skills[1].cursor_row, 0);
  EXPECT_EQ(Member().U8(BattleChar::kNextState), 0);
  for (const WindowObject* w : OpenWindowList) EXPECT_EQ(w, nullptr);
}

// ---- The item list

void Hold(size_t ids, size_t counts, size_t slot, int32_t id, int32_t count) {
  // Ids and counts are parallel arrays of 16-bit values, so slot n lies 2 * n bytes into each.
  CurrentState.SetU16(ids + 2 * slot, static_cast<uint16_t>(id));
  CurrentState.SetU16(counts + 2 * slot, static_cast<uint16_t>(count));
}
void HoldItem(size_t slot, int32_t id, int32_t count) {
  // The ids have room for 64 slots: 0x22C + 2 * 64 = 0x2AC, where the container's ids begin. Slot
  // 64 here would overwrite the container's first slot.
  Hold(0x22C, 0x2FC, slot, id, count);
}
void HoldInContainer(size_t slot, int32_t id, int32_t count) {
  Hold(0x2AC, 0x37C, slot, id, count);
}

TEST_F(MenuTest, TheItemListShowsUsableItemsThenTheContainersInListOrder) {
  HoldItem(0, 301, 1);  // not for battle
  HoldItem(1, 302, 3);
  HoldItem(2, 300, 2);
  HoldItem(4, 304, 9);  // after the list's first empty slot
  HoldInContainer(0, 405, 1);
  HoldInContainer(1, 401, 1);
  ASSERT_TRUE(Script(Keys({"escape"})));
  EXPECT_FALSE(BattleItemMenu(kCharacter));
  // The empty slot 3 ends the first list, so 304 in slot 4 is never reached, but the container is
  // still read after it. The order is that of the slots, not of the ids: 302 comes before 300.
  EXPECT_EQ(Ids(4), std::vector<int32_t>({302, 300, 401, 0}));
  EXPECT_EQ(std::vector<int32_t>(ListCounts.begin(), ListCounts.begin() + 3),
            std::vector<int32_t>({3, 2, 1}));
  EXPECT_EQ(Text(ItemNameTexts[0]), "Item302");
  EXPECT_EQ(Text(ItemNameTexts[2]), "Key401");
  EXPECT_EQ(Text(ItemNameTexts[3]), "(none)");
  EXPECT_EQ(Member().U8(BattleChar::kNextState), 0);
  for (const WindowObject* w : OpenWindowList) EXPECT_EQ(w, nullptr);
}

// Nothing usable in battle: the list opens with no rows. A confirm finds no item on its row and
// is refused; only a cancel closes the list, and no item is put to use.
TEST_F(MenuTest, AnEmptyBagOpensAnEmptyListThatOnlyACancelCloses) {
  HoldItem(0, 301, 1);  // not for battle
  // A marker no menu here would choose; finding it unchanged at the end shows that no item was
  // stored.
  CurrentState.SetI32(0xF4, 99);
  ASSERT_TRUE(Script(Keys({"return", "down", "return", "escape"})));
  EXPECT_FALSE(BattleItemMenu(kCharacter));
  EXPECT_EQ(Ids(1), std::vector<int32_t>({0}));
  EXPECT_EQ(Text(ItemNameTexts[0]), "(none)");
  // Both confirms are refused with 3, the down key still sounds 0 although there is no row to go
  // to, and the cancel gives 2.
  EXPECT_EQ(Sounds(), std::vector<int32_t>({3, 0, 3, 2}));
  EXPECT_EQ(CurrentState.I32(0xF4), 99);
  EXPECT_EQ(Member().U8(BattleChar::kNextState), 0);
  for (const WindowObject* w : OpenWindowList) EXPECT_EQ(w, nullptr);
}

TEST_F(MenuTest, AllEightyItemsAreListedAndEitherEndCanBeUsed) {
  // Every slot must hold an item usable in battle, or the list would have fewer than 80 rows. The
  // last slot would get 363, which is not usable, and takes 302 instead.
  for (size_t s = 0; s < 64; ++s) HoldItem(s, s == 63 ? 302 : 300 + static_cast<int32_t>(s), 1);
  HoldItem(1, 300, 1);  // 301 is not for battle: 300 twice
  // The same for the container: slot 5 would get 405, which is not usable, so it holds 400 a
  // second time. With the 320 below, 64 + 16 = 80 rows are listed.
  for (size_t s = 0; s < 15; ++s)
    HoldInContainer(s, s == 5 ? 400 : 400 + static_cast<int32_t>(s), 1);
  HoldInContainer(15, 320, 1);  // the last row: an item with a battle action
  struct Case {
    std::vector<const char*> keys;
    int32_t item;
    ListPosition position;
  };
  // {72, 7} is row 72 + 7 = 79, the last of the 80. Eleven right presses are enough to get there,
  // so each skips several rows, and the list stops at its end. The third case relies on the place
  // the second one stored.
  const Case cases[] = {
      {{"up", "return"}, 300, {0, 0}},
      {{"right", "right", "right", "right", "right", "right", "right", "right", "right", "right",
        "right", "return"},
       320,
       {72, 7}},
      {{"return"}, 320, {72, 7}},
  };
  for (const Case& c : cases) {
    // The menu must clear the move id when an item is chosen; starting from 99 makes sure that the
    // 0 checked below was written by this call.
    CurrentState.SetI32(0xF8, 99);
    ASSERT_TRUE(Script(Keys(c.keys, 300, 200)));
    EXPECT_TRUE(BattleItemMenu(kCharacter)) << c.item;
    EXPECT_EQ(ListIds[79], 320);
    EXPECT_EQ(Text(ItemNameTexts[80]), "(none)");
    EXPECT_EQ(CurrentState.I32(0xF4), c.item);
    EXPECT_EQ(CurrentState.I32(0xF8), 0);
    EXPECT_EQ(Member().U8(BattleChar::kNextState), kUseItemState);
    EXPECT_EQ(Member().U16(BattleChar::kSavedMove), c.item);
    EXPECT_EQ(CommandMemory[kSlot].items.scroll_top, c.position.scroll_top) << c.item;
    EXPECT_EQ(CommandMemory[kSlot].items.cursor_row, c.position.cursor_row) << c.item;
    Settle();
  }
}

// ---- Where the menus stand

struct Placed {
  int32_t x, y, width_units, height_units;
  // std::set needs an order. All four values take part in it, so two windows count as the same
  // only when both place and size agree.
  bool operator<(const Placed& o) const {
    return std::tie(x, y, width_units, height_units) <
           std::tie(o.x, o.y, o.width_units, o.height_units);
  }
  bool operator==(const Placed&) const = default;
};
// Collected by the observer below and shared by all cases, so it has to be emptied before each
// run.
std::set<Placed> PlacesSeen;
void RecordPlaces(const platform::headless::PresentRecord&) {
  for (const WindowObject* w : OpenWindowList) {
    // The cast gives null for an empty list entry as well as for an object that is not a Window,
    // so both are skipped.
    if (const auto* window = dynamic_cast<const Window*>(w)) {
      PlacesSeen.insert({window->x, window->y, window->width_units, window->height_units});
    }
  }
}

// A window of c columns is c + 2 units wide; one of r rows of 20 pixels r * 5 + 2 units high.
TEST_F(MenuTest, TheListsTheirHelpAndTheRetreatQuestionStandWhereTheyShould) {
  SetSkills(kCharacter, {20});
  HoldItem(0, 302, 1);
  // By the rule above, 54 x 22 units are 52 columns and 4 rows: 52 + 2 and 4 * 5 + 2. The two
  // lists are 42 high, that is 8 rows, and the retreat question is 12 high, that is 2 rows.
  const Placed help{96, 240, 54, 22};
  struct Case {
    bool (*run)();
    std::set<Placed> places;
  };
  const Case cases[] = {
      {[] { return SkillListMenu(kCharacter, 1); }, {{200, 32, 28, 42}, help}},
      {[] { return BattleItemMenu(kCharacter); }, {{212, 32, 25, 42}, help}},
      {[] { return ConfirmRetreat(); }, {{248, 240, 16, 12}}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(Script(Keys({"escape"})));
    PlacesSeen.clear();
    platform::headless::SetPresentObserver(RecordPlaces);
    EXPECT_FALSE(c.run());
    platform::headless::SetPresentObserver(nullptr);
    for (const Placed& p : c.places) {
      // Only the presence of the expected places is checked; other windows seen during the run do
      // not fail the test.
      EXPECT_EQ(PlacesSeen.count(p), 1u)
          << p.x << ", " << p.y << ": " << p.width_units << " x " << p.height_units;
    }
    Settle();
  }
}

// ---- The tactics

std::vector<std::string> AreaWords;
int32_t TacticsX = 0;
void RecordAreaWord(const platform::headless::PresentRecord&) {
  // The x must be read while the menu is on screen, because the menu gives the camp's x back when
  // it closes.
  TacticsX = TacticsMenu.x;
  // The area word is taken from byte 14 of the first line: two double-byte characters with four
  // spaces between them, 8 bytes in all. Frames that show the same word again add nothing, so the
  // list holds only the changes.
  const std::string word(reinterpret_cast<const char*>(BattleSettingLines[0].data() + 14), 8);
  if (AreaWords.empty() || AreaWords.back() != word) AreaWords.push_back(word);
}

std::string Word(const char* utf8) {
  // The expected words go through the same Shift_JIS encoding as the menu's line, so that the
  // comparison is byte for byte.
  const SjisLiteral literal(utf8);
  return std::string(literal.c_str(), 8);
}

TEST_F(MenuTest, TheAreaRowAlternatesBetweenWholeFieldAndRear) {
  struct Case {
    uint8_t start;
    int presses;
    std::vector<const char*> shown;
    uint8_t result;
  };
  // The area is held in bits 3 and 4: 0 is the whole field, 1 the middle, 2 the rear. 0xE8 is 0xE0
  // with area 1; one press makes it area 2, which gives 0xE0 + 0x10 = 0xF0 with the upper bits
  // kept. 0x18 holds 3 and goes to 2, but both show the rear, so only one word is recorded.
  const Case cases[] = {
      {0x00, 3, {"全    域", "後    方", "全    域", "後    方"}, 0x10},
      {0xE8, 1, {"中    域", "後    方"}, 0xF0},  // the middle only for a byte holding it
      {0x18, 1, {"後    方"}, 0x10},  // 3 has no word: shown as the rear, and left for it
  };
  for (const Case& c : cases) {
    Member().SetU8(BattleChar::kTactics, c.start);
    std::vector<const char*> keys(static_cast<size_t>(c.presses), "return");
    keys.push_back("escape");
    ASSERT_TRUE(Script(Keys(keys)));
    AreaWords.clear();
    platform::headless::SetPresentObserver(RecordAreaWord);
    AutoTacticsMenu(kCharacter);
    platform::headless::SetPresentObserver(nullptr);
    std::vector<std::string> shown;
    for (const char* s : c.shown) shown.push_back(Word(s));
    EXPECT_EQ(AreaWords, shown) << int{c.start};
    EXPECT_EQ(Member().U8(BattleChar::kTactics), c.result) << int{c.start};
    EXPECT_EQ(TacticsX, 216);
    EXPECT_EQ(TacticsMenu.x, 360) << "the camp's place is given back";
    EXPECT_FALSE(IsWindowOpen(&TacticsMenu));
    Settle();
  }
}

TEST_F(MenuTest, TheMethodStepsTheHealingTogglesAndCancelChangesNothing) {
  struct Case {
    std::vector<const char*> keys;
    uint8_t start, result;
  };
  // Bits 0 and 1 hold the method, which steps 0, 1, 2 and back to 0: from 0x01 two presses give
  // 0x00. Bit 2 is healing, so 0x13 becomes 0x17. The other bits stay as they were, as 0xE0 to
  // 0xE1 shows.
  const Case cases[] = {
      {{"down", "return", "escape"}, 0xE0, 0xE1},
      {{"down", "return", "return", "escape"}, 0x01, 0x00},
      {{"down", "return", "return", "return", "escape"}, 0x00, 0x00},
      {{"down", "down", "return", "escape"}, 0x04, 0x00},
      {{"down", "down", "return", "escape"}, 0x13, 0x17},
      {{"escape"}, 0x1F, 0x1F},
  };
  for (const Case& c : cases) {
    Member().SetU8(BattleChar::kTactics, c.start);
    TacticsMenu.ResetCursor();  // the menu keeps its row from one call to the next
    ASSERT_TRUE(Script(Keys(c.keys)));
    AutoTacticsMenu(kCharacter);
    EXPECT_EQ(Member().U8(BattleChar::kTactics), c.result) << c.keys.size() << " " << int{c.start};
    Settle();
  }
}

TEST_F(MenuTest, CopyingToEveryoneTakesOnlyBitsZeroToFourAndOnlyTheParty) {
  // The low five bits of 0x15 replace those of each party member while bits 5 to 7 stay: 0xE0
  // becomes 0xE0 + 0x15 = 0xF5, and 0x2A becomes 0x20 + 0x15 = 0x35.
  Enter(0, 7).SetU8(BattleChar::kTactics, 0xE0);
  Member().SetU8(BattleChar::kTactics, 0x15);
  Enter(2, 9).SetU8(BattleChar::kTactics, 0x2A);
  BattleChars[3].SetU8(BattleChar::kTactics, 0x07);  // party list entry -1
  // Slot 6 no longer has the absent id word but is not in the party list, so its tactics must stay
  // at 0x06.
  BattleChars[6].SetU16(BattleChar::kIdWord, 0x0026);
  BattleChars[6].SetU8(BattleChar::kTactics, 0x06);
  ASSERT_TRUE(Script(Keys({"down", "down", "down", "return", "escape"})));
  AutoTacticsMenu(kCharacter);
  EXPECT_EQ(BattleChars[0].U8(BattleChar::kTactics), 0xF5);
  EXPECT_EQ(Member().U8(BattleChar::kTactics), 0x15);
  EXPECT_EQ(BattleChars[2].U8(BattleChar::kTactics), 0x35);
  EXPECT_EQ(BattleChars[3].U8(BattleChar::kTactics), 0x07);
  EXPECT_EQ(BattleChars[6].U8(BattleChar::kTactics), 0x06);
}

// ---- Retreat

TEST_F(MenuTest, TheRetreatQuestionStartsOnNoAndCancelIsNo) {
  struct Case {
    std::vector<const char*> keys;
    bool yes;
  };
  // One step up from the starting row reaches Yes. The last case cancels while the cursor is on
  // Yes and must still return false.
  const Case cases[] = {
      {{"return"}, false},
      {{"up", "return"}, true},
      {{"up", "down", "return"}, false},
      {{"up", "escape"}, false},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(Script(Keys(c.keys)));
    EXPECT_EQ(ConfirmRetreat(), c.yes) << c.keys.size() << " " << c.keys.back();
    for (const WindowObject* w : OpenWindowList) EXPECT_EQ(w, nullptr);
    Settle();
  }
}

TEST_F(MenuTest, ABattleSystemMenuAnsweredNoGoesBackToTheBattle) {
  ASSERT_TRUE(Script({{100, "move 100 120"}}));
  // The clock has to pass the 100 ms at which the scripted move is due before the poll can pick it
  // up. This puts the pointer at (100, 120) before the menu opens, and the checks below expect it
  // there again afterwards.
  platform::headless::AdvanceClock(200);
  PollInput(kInputModeConfirm, nullptr, nullptr);
  Sounds().clear();
  ASSERT_TRUE(Script(Keys({"return"})));
  BattleSystemMenu();
  ASSERT_FALSE(Sounds().empty());
  EXPECT_EQ(Sounds().front(), 1);
  EXPECT_EQ(GetVirtualMousePos().x, 100);
  EXPECT_EQ(GetVirtualMousePos().y, 120);
  for (const WindowObject* w : OpenWindowList) EXPECT_EQ(w, nullptr);
}

}  // namespace
}  // namespace zr3
