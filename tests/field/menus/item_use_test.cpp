/*
 * Runs items through UseItemInField, UseItemInBattle and ItemBattleAction and checks member
 * records, inventory counts, sounds, lists and windows. The first two read the item from the word
 * at 0xF4 of CurrentState rather than from an argument, so a test sets that word, and queues the
 * timed key presses it needs, before the call. The first fixture installs an item table with known
 * targets; the one derived from it adds a message window and a temporary archive for the readable
 * texts. Several battle tests replace a hook or a cast routine with a recorder that keeps what it
 * saw in static storage.
 */
#include "field/menus/item_use.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "battle/magic/cast_magic.h"
#include "engine/archive.h"
#include "engine/frame_step.h"
#include "engine/loaders.h"
#include "engine/ui/message_window.h"
#include "engine/ui/window_list.h"
#include "engine/work_areas.h"
#include "field/battle_hooks.h"
#include "field/menus/camp_menu.h"
#include "field/script/script.h"
#include "platform/system.h"
#include "rules/items.h"
#include "state/battle_actors.h"
#include "tests/support/camp_fixture.h"
#include "tests/support/pages.h"
#include "tests/support/saved_globals.h"
#include "tests/support/temp_dir.h"
#include "tests/support/world_map_data.h"
#include "tools/script_assembler.h"
#include "tools/start_up_archive.h"

namespace zr3 {
namespace {

constexpr int32_t kConsumable = 0x0F;

// Every consumable 300..324 aimed at one member (321 at nobody), stacking; then the key items.
std::vector<tools::ItemRow> UseItems() {
  std::vector<tools::ItemRow> items;
  for (const tools::ItemRow& row : tools::SampleItems()) {
    // The sample rows from 300 to 324 are dropped, so the loop below adds these ids without
    // duplicates and with the targets set here.
    if (row.id < 300 || row.id > 324) items.push_back(row);
  }
  for (int32_t id = 300; id <= 324; ++id) {
    // Target 0 asks for no choice, 1 aims at the party side and 2 at the enemy side. Both 320 and
    // 321 have 0, and 322 is the one with 2.
    items.push_back({.id = id,
                     .name = "薬" + std::to_string(id),
                     .flags = kConsumable,
                     .target = id == 321 || id == 320 ? 0
                               : id == 322            ? 2
                                                      : 1,
                     .category = 12});
  }
  for (int32_t id : {404, 405, 406, 407, 426, 427}) {
    items.push_back({.id = id, .name = "鍵" + std::to_string(id), .category = 14});
  }
  for (int32_t id = 241; id <= 243; ++id) {
    items.push_back({.id = id, .name = "紋" + std::to_string(id), .category = 16});
  }
  return items;
}

class ItemUseTest : public CampTest {
 protected:
  void SetUp() override {
    CampTest::SetUp();
    InstallItemTables(UseItems());
  }
  // Holds two of the item and makes it the item in use.
  static void Hold(int32_t id) {
    // A failed ASSERT returns from this helper and not from the test, which then goes on with the
    // word at 0xF4 unchanged.
    ASSERT_TRUE(AddItem(id, 2));
    CurrentState.SetI32(0xF4, id);
  }
  static int Held(int32_t id) {
    const int slot = FindInventorySlot(id);
    // An item that is used up no longer has a slot, which counts as none held.
    return slot < 0 ? 0 : CurrentState.U16(0x2FC + 2 * static_cast<size_t>(slot));
  }
};

// Sample magic powers: 31 → 30, 32 → 80, 34 → 200, 43 → 50, 104 → 20, 105 → 60, 106 → 200.
TEST_F(ItemUseTest, MemberItemsChangeTheChosenMembersRecordAndUseOneUp) {
  struct Case {
    int32_t item;
    // Fields left out keep their defaults; the rows rely on 50 of 100 HP, 10 of 20 MP and no
    // status bits.
    MemberValues before;
    uint32_t hp, mp, status;
    int32_t sound;  // 0: refused and cancelled, nothing used
  };
  // A restored value is capped at the member's maximum: 300 adds 30 and takes 50 to 80, while 301
  // adds 80 and stops at 100. A cure clears its own bits and leaves the rest: 311 turns 0x200C
  // into 0x8, and 314 turns 0x201F into 0x10. Item 318 is accepted if either HP or MP is short and
  // refused when both are full.
  const Case cases[] = {
      {300, {.hp = 50}, 80, 10, 0, 11},
      {301, {.hp = 50}, 100, 10, 0, 11},
      {317, {.hp = 99}, 100, 10, 0, 11},
      {302, {.hp = 1, .max_hp = 500}, 201, 10, 0, 11},
      {303, {.mp = 10}, 50, 20, 0, 11},
      {304, {.mp = 0, .max_mp = 100}, 50, 60, 0, 11},
      {305, {.mp = 19}, 50, 20, 0, 11},
      {310, {.status = 0x3}, 50, 10, 0x2, 30},
      {311, {.status = 0x2000}, 50, 10, 0, 30},
      {311, {.status = 0x200C}, 50, 10, 0x8, 30},
      {313, {.status = 0x9}, 50, 10, 0x1, 30},
      {314, {.status = 0x201F}, 50, 10, 0x10, 30},
      {319, {.status = 0x4}, 50, 10, 0, 30},
      {312, {.hp = 0, .status = 0x2001}, 1, 10, 0, 12},
      {315, {.hp = 0, .status = 0x1}, 100, 20, 0, 12},
      {318, {.hp = 100, .mp = 10}, 100, 20, 0, 11},
      {318, {.hp = 70, .mp = 20}, 100, 20, 0, 11},
      // Refused: the member cannot take the item, so the choice is cancelled.
      {312, {.hp = 5}, 5, 10, 0, 0},
      {318, {.hp = 100, .mp = 20}, 100, 20, 0, 0},
      {300, {.hp = 0}, 0, 10, 0, 0},
      {310, {.status = 0x2}, 50, 10, 0x2, 0},
  };
  for (const Case& c : cases) {
    Join(0, 1, c.before);
    Hold(c.item);
    Sounds().clear();
    // The escape matters to the refused rows, where the return is turned down and the choice stays
    // open. An accepted return has already ended the choice.
    ASSERT_TRUE(Script(Presses(Press(300, "return"), Press(600, "escape"))));
    EXPECT_FALSE(UseItemInField());
    EXPECT_EQ(Hp(1), c.hp) << "item " << c.item;
    EXPECT_EQ(Mp(1), c.mp) << "item " << c.item;
    EXPECT_EQ(Status(1), c.status) << "item " << c.item;
    // An accepted use plays the confirm sound 1 and then the item's own sound; a refused one plays
    // 3 and then 2 for the cancel.
    const std::vector<int32_t> sounds =
        c.sound != 0 ? std::vector<int32_t>{1, c.sound} : std::vector<int32_t>{3, 2};
    EXPECT_EQ(Sounds(), sounds) << "item " << c.item;
    EXPECT_EQ(Held(c.item), c.sound != 0 ? 1 : 2) << "item " << c.item;
    // Several rows share an item, so what is left goes away here and the next Hold starts again
    // from two.
    RemoveItemEntry(c.item);
    Settle();
  }
}

TEST_F(ItemUseTest, TheUseWaitsThirtyUnitsBeforeTheChange) {
  Join(0, 1, {.hp = 50});
  Hold(300);
  ASSERT_TRUE(Script(Press(300, "return")));
  const uint32_t start = platform::headless::VirtualNow();
  UseItemInField();
  // The press comes at 300 and the wait adds 30 x 16 = 480, so at least 780 must pass on the
  // virtual clock.
  EXPECT_GE(platform::headless::VirtualNow() - start, 300u + 30u * 16u);
  EXPECT_EQ(Hp(1), 80u);
}

// The map's use script runs before the item is looked at: here it clears the item in use, so
// nothing is chosen, changed or used up.
TEST_F(ItemUseTest, TheMapsUseScriptRunsFirst) {
  // ScriptBase is a span, so it views the bytes of the block assembled below and must not be used
  // once that block is gone.
  const SavedGlobal<std::span<const uint8_t>> saved_base(ScriptBase);
  tools::ScriptAssembler as;
  const tools::Label use = as.NewLabel();
  as.Put(tools::MapScriptHeader{.use_script = use});
  as.Bind(use);
  // Assigns 0 to the word at 0xF4, which Hold fills with the item in use.
  as.Op("Expr", {tools::Expr().Ref32(0xF4).Imm(0).Op(tools::ExprOp::Set)});
  as.End();
  const std::vector<uint8_t> block = as.Finish();
  SetScriptBase(block);
  Join(0, 1, {.hp = 50});
  Hold(300);
  ASSERT_TRUE(Script(Presses(Press(300, "return"), Press(600, "escape"))));
  EXPECT_FALSE(UseItemInField());
  EXPECT_EQ(CurrentState.I32(0xF4), 0);
  EXPECT_EQ(Hp(1), 50u);
  EXPECT_EQ(Held(300), 2);
  EXPECT_TRUE(Sounds().empty()) << "no member was chosen";
}

TEST_F(ItemUseTest, AWornPowerItemRaisesTheHealByHalf) {
  // Member 1 in party slot 2 (party side, slot bits 2) wears item 282 in equipment slot 3.
  Join(0, 0, {.character = 0, .hp = 0});
  Join(1, 2, {.character = 2, .hp = 0});
  Join(2, 1, {.character = 1, .hp = 50, .max_hp = 200, .id_word = 0x12});
  // The blocks of the equipment slots are 48 bytes apart, with two bytes per member inside.
  CurrentState.SetU16(0x13C + 3 * 48 + 2 * 1, 282);
  Hold(300);
  // Two downs lead from party slot 0 past slot 1 to slot 2, where member 1 stands. The members in
  // the first two slots have 0 HP, so a return on either would be refused and leave member 1 at
  // 50.
  ASSERT_TRUE(Script(Presses(Press(300, "down"), Press(500, "down"), Press(700, "return"))));
  UseItemInField();
  EXPECT_EQ(Hp(1), 95u) << "30 x 150 %";
}

// Party slot 2 is not filled, and the restore has to go on past it to reach member 4. Two members
// are restored, yet one item is used up and one sound is played.
TEST_F(ItemUseTest, ThePartyRestoreRevivesEveryAvailableMemberWithoutAChoice) {
  Join(0, 1, {.hp = 0, .mp = 0, .status = 0x5});
  Join(1, 2, {.hp = 3, .status = 0x1, .id_word = 0x80});  // absent: untouched
  Join(3, 4, {.hp = 20, .max_hp = 40, .mp = 1, .max_mp = 9});
  Hold(321);
  EXPECT_FALSE(UseItemInField());
  // There is no confirm sound before the 12, because no member is picked.
  EXPECT_EQ(Sounds(), (std::vector<int32_t>{12}));
  EXPECT_EQ(Hp(1), 100u);
  EXPECT_EQ(Mp(1), 20u);
  EXPECT_EQ(Status(1), 0u);
  EXPECT_EQ(Hp(2), 3u);
  EXPECT_EQ(Status(2), 1u);
  EXPECT_EQ(Hp(4), 40u);
  EXPECT_EQ(Mp(4), 9u);
  EXPECT_EQ(Held(321), 1);
  EXPECT_FALSE(IsWindowOpen(&PartySelectWindow));
}

TEST_F(ItemUseTest, OnlyTheWorldMapClosesTheItemScreen) {
  WorldMapData map;
  ASSERT_TRUE(map.Install());
  ASSERT_TRUE(Script({{0, "key-down escape"}, {2000, "key-up escape"}}));  // leaves the viewer
  CurrentState.SetI32(0xF4, 429);
  EXPECT_TRUE(UseItemInField());
  EXPECT_EQ(GetGameMode(), 1u) << "the viewer ran and the field came back";
  Settle();
  // None of these ids starts anything in the field: the call returns false and plays no sound.
  for (int32_t id : {0, 306, 420, 430, 1}) {
    CurrentState.SetI32(0xF4, id);
    EXPECT_FALSE(UseItemInField()) << id;
  }
  EXPECT_TRUE(Sounds().empty());
}

TEST_F(ItemUseTest, AnEmptyCollectionListShowsNoRowsAndRefusesAConfirm) {
  // Opened beforehand so that its closing can be checked below.
  OpenWindow(&HelpBox, 0);
  CurrentState.SetI32(0xF4, 398);
  ASSERT_TRUE(Script(Presses(Press(300, "return"), Press(600, "escape"))));
  EXPECT_FALSE(UseItemInField());
  EXPECT_EQ(OwnedItemList.item_count, 0);
  EXPECT_EQ(OwnedItemList.texts[0].bytes, nullptr);
  // The return finds no row to choose and is refused, then the escape cancels.
  EXPECT_EQ(Sounds(), (std::vector<int32_t>{3, 2}));
  EXPECT_FALSE(IsWindowOpen(&HelpBox)) << "the reading lists close the description";
  EXPECT_FALSE(IsWindowOpen(&OwnedItemList));
}

TEST_F(ItemUseTest, OwnedItemListsTakeTheirBitsInIdOrder) {
  // Bit n stands for item 240 + n, so the clear bit 1 leaves 241 out.
  CurrentState.SetU32(0xD8, 0b1101);  // items 240, 242, 243
  CurrentState.SetI32(0xF4, 427);
  // A choice only redraws; the list runs until cancel.
  ASSERT_TRUE(Script(Presses(Press(300, "down"), Press(600, "return"), Press(1200, "escape"))));
  EXPECT_FALSE(UseItemInField());
  ASSERT_EQ(OwnedItemList.item_count, 3);
  for (int row = 0; row < 3; ++row) {
    const int32_t id = std::vector<int32_t>{240, 242, 243}[static_cast<size_t>(row)];
    EXPECT_STREQ(reinterpret_cast<const char*>(OwnedItemList.texts[row].bytes), GetItemName(id));
  }
  EXPECT_EQ(OwnedItemList.x, 424);
  // The window keeps sixteen rows although three are filled.
  EXPECT_EQ(OwnedItemList.visible_rows, 16);
  EXPECT_EQ(Sounds(), (std::vector<int32_t>{0, 1, 2}));
}

TEST_F(ItemUseTest, TheDescribedListShowsTheRowUnderTheCursorAndEndsAtTheFirstChoice) {
  std::memset(ItemMessage, 0, 64);
  CurrentState.SetU32(0xDC, 0b11);  // formations 210, 211
  CurrentState.SetI32(0xF4, 428);
  // No escape is queued, so the return itself must end the list. The description stays open
  // afterwards, unlike with the reading lists.
  ASSERT_TRUE(Script(Presses(Press(300, "down"), Press(600, "return"))));
  EXPECT_FALSE(UseItemInField());
  EXPECT_TRUE(IsWindowOpen(&HelpBox));
  EXPECT_EQ(Sounds(), (std::vector<int32_t>{0, 1}));
}

// The list runs below the play view over the status panels and, 22 columns wide, past its right
// edge, where the field's frames never draw: closing it puts the screen around the view back on
// both pages.
TEST_F(ItemUseTest, TheDescribedListLeavesNoFrameOutsideThePlayView) {
  constexpr uint8_t kAround = 90, kView = 40;
  // Width and height go ahead of the pixels as 32-bit values, low byte first: 640 is 0x280, stored
  // as 80 02 00 00. The pixels start at byte 8.
  for (int i = 0; i < 4; ++i) ScreenPicture[i] = static_cast<uint8_t>(640 >> (8 * i));
  for (int i = 0; i < 4; ++i) ScreenPicture[4 + i] = static_cast<uint8_t>(480 >> (8 * i));
  std::memset(ScreenPicture + 8, kAround, 640 * 480);
  auto in_view = [](int x, int y) { return x >= 32 && x < 608 && y >= 16 && y < 368; };
  // Repaints the view and nothing around it, so whatever the list leaves outside the view is not
  // covered up by a later frame.
  RenderCallback = [] {
    LockSurface(1);
    for (int y = 16; y < 368; ++y) std::memset(LockedView().Row(y) + 32, kView, 576);
    UnlockSurface();
  };
  const Page screen = MakePage([&](int x, int y) { return in_view(x, y) ? kView : kAround; });
  // Presenting twice puts the same picture on both pages, so the check at the end can compare
  // either one with it.
  for (int page = 0; page < 2; ++page) {
    FillSurface(1, [&](int x, int y) { return PageAt(screen, x, y); });
    Present();
  }
  CurrentState.SetU32(0xDC, 0b1);
  CurrentState.SetI32(0xF4, 428);
  ASSERT_TRUE(Script(Press(300, "escape")));
  EXPECT_FALSE(UseItemInField());
  // The callback is global and would otherwise go on painting in later tests.
  RenderCallback = nullptr;
  using platform::headless::Presents;
  // The loop below reads the last two presented frames, so there must be at least two.
  ASSERT_GE(Presents().size(), 2u);
  for (size_t back = 1; back <= 2; ++back) {
    const std::vector<uint8_t>& shown = Presents()[Presents().size() - back].pixels;
    int left = 0;
    for (int y = 24; y < 480; ++y) {  // the pointer's 24 x 24 box at (0, 0) aside
      // Adds one for a pixel outside the view that no longer has the surrounding value.
      for (int x = 0; x < 640; ++x) left += !in_view(x, y) && shown[y * 640 + x] != kAround;
    }
    EXPECT_EQ(left, 0) << "pixels of the list left around the view, page " << back;
  }
}

// The monster texts: per monster 0, level, element, 3, then a 24-byte line.
std::string MonsterEntry(int8_t level, uint8_t element, const std::string& line) {
  // The braces build the string from single characters, so the leading zero byte is kept; a plain
  // literal would end there.
  return std::string{'\0', static_cast<char>(level), static_cast<char>(element), '\3'} + line;
}

TEST_F(ItemUseTest, TheMonsterListCompletesDefeatedMonstersLinesAndSortsThemByLevel) {
  // Bytes 2 and 3 take the level, 18 and 19 the element's two-byte character, and 21 to 23 the
  // monster's number. Monster 5 at level 3 with element 6 therefore starts with "Lv 3" and ends
  // with "-  5".
  const std::string line = "Lv..  ABCDEFGHIJKL..-...";  // 24 bytes
  std::vector<std::string> texts(14, MonsterEntry(1, 0, line));
  texts[2] = MonsterEntry(7, 2, line);
  texts[5] = MonsterEntry(3, 6, line);
  texts[9] = MonsterEntry(7, 9, line);  // an element past the table shows a blank
  texts[11] = MonsterEntry(1, 1, "too short");
  tools::Bytes table = tools::OffsetTextTable(texts);
  // An entry is a two-byte offset, so entry 12 sits at bytes 24 and 25 and becomes 0xFFFF.
  table[2 * 12] = 0xFF;  // monster 12's entry lies outside the monster texts
  table[2 * 12 + 1] = 0xFF;
  std::memcpy(MonsMessage, table.data(), table.size());
  // Five monsters are marked as defeated, but 11 has a line that is too short and 12 has no valid
  // entry, so three rows remain. The unmarked monsters have proper texts and still must not
  // appear.
  for (int id : {2, 5, 9, 11, 12}) CurrentState.SetU8(0x6F70 + static_cast<size_t>(id), 0x80 + id);
  CurrentState.SetI32(0xF4, 407);
  OpenWindow(&ItemListMenu, 0);
  ASSERT_TRUE(Script(Press(300, "escape")));
  EXPECT_FALSE(UseItemInField());
  EXPECT_FALSE(IsWindowOpen(&ItemListMenu));
  ASSERT_EQ(MonsterList.item_count, 3);
  auto row = [](int r) {
    return std::string(reinterpret_cast<const char*>(MonsterList.texts[r].bytes));
  };
  const SjisLiteral dark("闇");
  const SjisLiteral water("水");
  // A full-width space takes two bytes in Shift-JIS, like the element characters, so the dash
  // stays at byte 20.
  const SjisLiteral blank("　");
  EXPECT_EQ(row(0), std::string("Lv 3  ABCDEFGHIJKL") + dark.c_str() + "-  5");
  // Monsters 2 and 9 share level 7 and come out in the order of their numbers.
  EXPECT_EQ(row(1), std::string("Lv 7  ABCDEFGHIJKL") + water.c_str() + "-  2");
  EXPECT_EQ(row(2), std::string("Lv 7  ABCDEFGHIJKL") + blank.c_str() + "-  9");
  EXPECT_EQ(MonsterList.texts[3].bytes, nullptr);
  EXPECT_EQ(MonsterList.x, 184);
}

// Adds what reading a text needs: a program directory in which the test writes its own archive,
// and a created message window. A test calls WriteTexts before it uses an item, since that call
// puts the texts into the archive. The window is destroyed before the base fixture is torn down,
// in the reverse order of set-up.
class KeyItemTextTest : public ItemUseTest {
 protected:
  void SetUp() override {
    ItemUseTest::SetUp();
    dir_ = temp_dir_.path();
    platform::SetProgramDirectory(dir_);
    ASSERT_TRUE(MessageWindow.Create());
  }
  void TearDown() override {
    MessageWindow.Destroy();
    ItemUseTest::TearDown();
  }
  // Archive 9 with the key-item texts.
  void WriteTexts(tools::Bytes table) {
    tools::StartUpContent content = tools::MinimalStartUpContent();
    content.more[kKeyItemTextsEntry] = tools::StreamEntry(table);
    ASSERT_TRUE(tools::WriteStartUpData(dir_, content));
    // Indexes loaded earlier describe the previous archive, so they are dropped and read again.
    // This matters where one test writes a new archive for each of its cases.
    detail::ForgetArchiveIndexes();
    LoadArchiveIndexes();
  }
  TempDir temp_dir_;
  std::string dir_;
};

TEST_F(KeyItemTextTest, ADocumentIsReadInTheMessageWindowBelowTheView) {
  // The table holds texts 0 to 43, and 43 is the highest one a document reads.
  WriteTexts(tools::OffsetTextTable(std::vector<std::string>(44, "AB")));
  OpenWindow(&HelpBox, 0);
  CurrentState.SetI32(0xF4, 405);
  EXPECT_FALSE(UseItemInField());
  EXPECT_EQ(MessageWindow.text_x, 120);
  // The window starts at y 38, so 238 shows that it was moved for the document.
  EXPECT_EQ(MessageWindow.text_y, 238);
  EXPECT_FALSE(IsWindowOpen(&MessageWindow));
  EXPECT_FALSE(IsWindowOpen(&HelpBox));
}

TEST_F(KeyItemTextTest, ATextWithoutItsEndInsideTheTableAreaIsNotShown) {
  // Document 405 reads text 42, which starts at 0xFFF0 of the area the table is loaded into;
  // from there to the area's end no byte is 0.
  const std::span<uint8_t> area = TableScratch();
  tools::Bytes table = tools::OffsetTextTable(std::vector<std::string>(44, "AB"));
  // The offset 0xFFF0 and the fill below are chosen for an area of this size.
  ASSERT_EQ(area.size(), 0x20000u);
  // The low byte comes first, so entry 42 now reads 0xFFF0.
  table[2 * 42] = 0xF0;
  table[2 * 42 + 1] = 0xFF;
  WriteTexts(table);
  // The table itself is far shorter than 0xFFF0 bytes, so loading it leaves this fill in place.
  // The fill runs for 0x10010 bytes up to the end of the area.
  std::memset(area.data() + 0xFFF0, 'A', area.size() - 0xFFF0);
  CurrentState.SetI32(0xF4, 405);
  EXPECT_FALSE(UseItemInField());
  EXPECT_EQ(MessageWindow.text_y, 38) << "the window was never placed";
}

// Each document and each collection item reads its own text: every other text of the table starts
// where no terminator follows inside the area, so the wrong one is never shown and the message
// window is never placed.
TEST_F(KeyItemTextTest, EachDocumentAndCollectionItemReadsItsOwnText) {
  struct Case {
    int32_t item;  // the item used
    size_t word;   // the collection's bits (0 for a document)
    uint32_t bit;  // the collection item owned
    size_t text;
  };
  // A document has one fixed text. For the collections the owned bit picks it: 398 maps bit n to
  // text n, and 399 maps bit n to text 25 + n, so bit 12 gives 37.
  const Case cases[] = {
      {404, 0, 0, 41},   {405, 0, 0, 42},     {406, 0, 0, 43},    {426, 0, 0, 40},
      {398, 0xA4, 0, 0}, {398, 0xA4, 22, 22}, {399, 0xA8, 0, 25}, {399, 0xA8, 12, 37},
  };
  const std::span<uint8_t> area = TableScratch();
  for (const Case& c : cases) {
    tools::Bytes table = tools::OffsetTextTable(std::vector<std::string>(44, "AB"));
    for (size_t k = 0; k < 44; ++k) {
      if (k == c.text) continue;
      table[2 * k] = 0xF0;
      table[2 * k + 1] = 0xFF;
    }
    WriteTexts(table);
    std::memset(area.data() + 0xFFF0, 'A', area.size() - 0xFFF0);
    // Moves the window back, so a 238 found afterwards comes from this case and not from the one
    // before.
    MessageWindow.SetPos(120, 38);
    // With both words cleared, the one bit set below gives the list a single row, which is the row
    // the return chooses.
    CurrentState.SetU32(0xA4, 0);
    CurrentState.SetU32(0xA8, 0);
    if (c.word != 0) CurrentState.SetU32(c.word, 1u << c.bit);
    CurrentState.SetI32(0xF4, c.item);
    ASSERT_TRUE(Script(Presses(Press(300, "return"), Press(900, "escape"))));
    EXPECT_FALSE(UseItemInField());
    EXPECT_EQ(MessageWindow.text_y, 238) << "item " << c.item << " did not show text " << c.text;
    Settle();
  }
}

// ---- In battle

bool CastCalled = false;
int32_t CastTarget = -1;
// Has the signature of a cast routine so that it can be put into MagicCastTable, and passes on
// what it was given through the two globals above.
bool RecordCast(BattleChar& /*caster*/, int32_t target, int32_t /*magic*/) {
  CastCalled = true;
  CastTarget = target;
  return true;
}

TEST_F(ItemUseTest, ABattleItemWithoutTargetChoiceSetsTheUsersItemCommand) {
  Join(0, 4, {});
  Join(1, 7, {});
  CurrentState.SetI32(0xF4, 320);  // no target choice: the user itself
  EXPECT_TRUE(UseItemInBattle(7));
  // Member 7 stands in party slot 1, hence record 1. Byte 0x67 takes the command 6, 0x5A the item
  // id and 0x5E the target, here the user's own slot.
  EXPECT_EQ(BattleChars[1].U8(0x67), 6);
  EXPECT_EQ(BattleChars[1].U16(0x5A), 320);
  EXPECT_EQ(BattleChars[1].U16(0x5E), 1);
  EXPECT_EQ(BattleChars[0].U8(0x67), 0);
}

// Every consumable with a battle action casts its own magic, without MP cost, and uses one up;
// the others cast nothing and stay.
TEST_F(ItemUseTest, EachBattleItemCastsItsOwnMagic) {
  const SavedGlobal<FieldBattleHooks> saved_hooks(BattleHooks);
  // Static, because the hook's lambda captures nothing and can still reach it. It outlives the
  // test body, so it is cleared before use.
  static std::vector<std::pair<int32_t, bool>> casts;
  casts.clear();
  BattleHooks.cast_magic = [](BattleChar&, int32_t, int32_t magic, bool pay_cost) {
    casts.emplace_back(magic, pay_cost);
    return true;
  };
  // Some items share a magic: 301 and 317 both cast 157, and 314 and 319 both cast 42.
  const std::pair<int32_t, int32_t> actions[] = {
      {300, 156}, {301, 157}, {302, 158}, {303, 104}, {304, 105}, {305, 106}, {310, 38},
      {311, 40},  {312, 35},  {313, 41},  {314, 42},  {315, 37},  {316, 108}, {317, 157},
      {318, 43},  {319, 42},  {320, 110}, {322, 188}, {323, 189}, {324, 164},
  };
  BattleChar user;
  for (const auto& [item, magic] : actions) {
    casts.clear();
    // With two held, the count of 1 below tells using one up from losing the whole entry.
    ASSERT_TRUE(AddItem(item, 2));
    EXPECT_TRUE(ItemBattleAction(user, 1, item)) << item;
    // The false is pay_cost: the item is the price, so no MP is asked for.
    EXPECT_EQ(casts, (std::vector<std::pair<int32_t, bool>>{{magic, false}})) << item;
    EXPECT_EQ(Held(item), 1) << item;
  }
  casts.clear();
  for (int32_t item : {306, 307, 308, 309, 321}) {
    ASSERT_TRUE(AddItem(item, 2));
    EXPECT_FALSE(ItemBattleAction(user, 1, item)) << item;
    EXPECT_EQ(Held(item), 2) << item;
  }
  EXPECT_TRUE(casts.empty());
}

// An item aimed at one member asks the cursor over the party side with the item test, one aimed
// at the enemy side over that side; the chosen slot is the target.
TEST_F(ItemUseTest, ABattleItemAimedAtASideAsksTheCursorForThatSide) {
  const SavedGlobal<FieldBattleHooks> saved_hooks(BattleHooks);
  struct Asked {
    int32_t character;
    uint16_t mask;
    uint8_t item_test;
  };
  static std::vector<Asked> asked;
  asked.clear();
  BattleHooks.select_battle_target = [](int32_t character, uint16_t mask, uint8_t, uint8_t item,
                                        uint8_t) {
    asked.push_back({character, mask, item});
    // The cursor's answer counts from 1 and the command stores it less one, so 3 becomes 2 and 9
    // becomes 8.
    return mask == 0x10 ? 3 : 9;  // party slot 2, enemy slot 8
  };
  Join(0, 4, {});
  Join(1, 7, {});
  CurrentState.SetI32(0xF4, 300);
  EXPECT_TRUE(UseItemInBattle(7));
  EXPECT_EQ(BattleChars[1].U16(0x5E), 2);
  CurrentState.SetI32(0xF4, 322);
  EXPECT_TRUE(UseItemInBattle(7));
  EXPECT_EQ(BattleChars[1].U16(0x5A), 322);
  EXPECT_EQ(BattleChars[1].U16(0x5E), 8);
  // The entries are indexed below, so the count is asserted first. Mask 0x10 stands for the party
  // side and 0x20 for the enemy side.
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].character, 7);
  EXPECT_EQ(asked[0].mask, 0x10);
  EXPECT_EQ(asked[0].item_test, 1);
  EXPECT_EQ(asked[1].mask, 0x20);
  EXPECT_EQ(asked[1].item_test, 0);
}

TEST_F(ItemUseTest, ABattleItemSetsNoCommandWithoutActionTargetOrUser) {
  Join(0, 4, {});
  struct Case {
    int32_t character;
    int32_t item;
  };
  // 321 has no battle action; 300 and 322 need a target, whose choice is cancelled; member 9 is
  // not in the party.
  BattleHooks.select_battle_target = [](int32_t, uint16_t, uint8_t, uint8_t, uint8_t) {
    return -2;
  };
  for (const Case& c : {Case{4, 321}, Case{4, 300}, Case{4, 322}, Case{9, 320}}) {
    CurrentState.SetI32(0xF4, c.item);
    EXPECT_FALSE(UseItemInBattle(c.character)) << c.item;
  }
  // Member 4 is in party slot 0, so this is the record where a command for that member would show.
  EXPECT_EQ(BattleChars[0].U8(0x67), 0);
}

TEST_F(ItemUseTest, ABattleActionUsesUpOneItemAndCastsItsMagicWithoutCost) {
  // Item 300 casts magic 156. Replacing that routine and not the cast_magic hook lets the call run
  // through the casting code as well.
  const SavedGlobal<MagicCastRoutine> saved_cast(MagicCastTable[156]);
  MagicCastTable[156] = RecordCast;
  BattleChar user;
  user.SetU32(0x20, 0);
  ASSERT_TRUE(AddItem(300, 1));
  EXPECT_TRUE(ItemBattleAction(user, 3, 300));
  EXPECT_TRUE(CastCalled);
  EXPECT_EQ(CastTarget, 3);
  EXPECT_EQ(Held(300), 0);
  // None left: nothing is cast.
  CastCalled = false;
  // Holding the item is a condition for the cast, so an action for an item that has run out
  // returns false.
  EXPECT_FALSE(ItemBattleAction(user, 3, 300));
  EXPECT_FALSE(CastCalled);
  // No battle action: the item stays.
  ASSERT_TRUE(AddItem(306, 1));
  EXPECT_FALSE(ItemBattleAction(user, 3, 306));
  EXPECT_EQ(Held(306), 1);
}

}  // namespace
}  // namespace zr3
