/*
 * Drives the camp menu and its item, gem, magic and equipment screens with scripted key presses,
 * then checks what they leave behind. A typical test first writes party, inventory or position
 * values into CurrentState, queues its keys with Script, and then calls the screen, which returns
 * once the queued cancel closes it. The checks read the same shared state afterwards:
 * CurrentState, the global window objects and the list of played sounds. The script has to be
 * queued before the call, because the test gets no control back while a screen is running. The
 * move list tests skip the windows and call BuildFieldSkillList directly.
 */
#include "field/menus/camp_menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/mouse.h"
#include "engine/ui/camp_windows.h"
#include "engine/ui/message_loops.h"
#include "engine/ui/pointer.h"
#include "engine/ui/sjis.h"
#include "engine/ui/window_list.h"
#include "field/menus/equip_screen.h"
#include "platform/input_state.h"
#include "rules/items.h"
#include "tests/support/camp_fixture.h"
#include "tests/support/world_map_data.h"
#include "tools/start_up_archive.h"

namespace zr3 {
namespace {

// Reads up to the terminating NUL, so the argument words stored behind it are not part of the
// result. A null text becomes "(null)", which keeps std::string from being built from a null
// pointer and makes a failed comparison readable.
std::string Text(PackedText text) {
  return text.bytes != nullptr ? reinterpret_cast<const char*>(text.bytes) : "(null)";
}

// The u64 argument word k of a packed text.
uint64_t ArgWord(PackedText text, int k) {
  // The arguments start directly after the NUL, at whatever alignment that gives, hence the memcpy
  // below. With a 9-byte text, word 0 is at offset 10 and word 1 at 18. The text must not be null,
  // and k is not checked against the number of words.
  const uint8_t* words = text.bytes + std::strlen(reinterpret_cast<const char*>(text.bytes)) + 1;
  uint64_t value = 0;
  std::memcpy(&value, words + 8 * k, 8);
  return value;
}

class CampMenuTest : public CampTest {
 protected:
  // Starts the tests with member 0 in the first party place and no follower. Tests that need
  // another first member call Join(0, ...) again.
  void SetUp() override {
    CampTest::SetUp();
    Join(0, 0, {.character = 0});
    CurrentState.SetI32(0xF0, -1);  // no follower
  }
  // Fine position of field character k.
  static void PlaceActor(size_t k, int32_t fine_x, int32_t fine_y) {
    // Field characters are 96-byte records from 0xB28, with x at 0x3C and y at 0x40. For k = 3 the
    // record starts at 0xC48, so x is at 0xC84 and y at 0xC88.
    CurrentState.SetI32(0xB28 + 96 * k + 0x3C, fine_x);
    CurrentState.SetI32(0xB28 + 96 * k + 0x40, fine_y);
  }
  // Ids and counts are parallel u16 arrays indexed by the same slot; an id of 0 marks an empty
  // slot. The values are widened to int32_t so that they compare with plain signed literals.
  static int32_t SlotId(size_t slot) { return CurrentState.U16(0x22C + 2 * slot); }
  static int32_t SlotCount(size_t slot) { return CurrentState.U16(0x2FC + 2 * slot); }
};

TEST_F(CampMenuTest, WithoutCancelOrF10NothingOpens) {
  // No keys are scripted here, since the calls have to return at once. The second mask has bits
  // set, but not 0x40, the one that opens the menu in the other tests.
  EXPECT_EQ(CampMenu(0), 0);
  EXPECT_EQ(CampMenu(0x20 | 0x01), 0);
  EXPECT_TRUE(Sounds().empty());
  EXPECT_FALSE(IsWindowOpen(&CampMenuWnd));
}

TEST_F(CampMenuTest, F10HeldAsksTheRestartQuestionInsteadOfTheMenu) {
  platform::detail::SetKeyState(platform::Key::F10, true);
  // Answered "いいえ": the question closes and the field goes on.
  ASSERT_TRUE(Script(Presses(Press(300, "down"), Press(700, "return"))));
  // The button mask is 0, so the held key alone leads to the question. The result is 1 even though
  // the answer was no.
  EXPECT_EQ(CampMenu(0), 1);
  platform::detail::SetKeyState(platform::Key::F10, false);
  EXPECT_FALSE(IsWindowOpen(&CampMenuWnd));
}

TEST_F(CampMenuTest, CancelBetweenCellsWaitsUntilLeaderAndFollowerStandOnCells) {
  // Makes field character 3 the follower, so its position counts as well as the leader's; SetUp
  // left this at -1.
  CurrentState.SetI32(0xF0, 3);
  const struct {
    // A cell is 16 fine units, and each row has exactly one coordinate off that grid: leader x 8,
    // leader y 4, follower x 33, follower y -15. The last one covers negative positions.
    int32_t leader_x, leader_y, follower_x, follower_y;
  } between[] = {{8, 0, 0, 0}, {16, 4, 0, 0}, {32, 32, 33, 0}, {0, 0, 0, -15}};
  for (const auto& b : between) {
    PlaceActor(0, b.leader_x, b.leader_y);
    PlaceActor(3, b.follower_x, b.follower_y);
    EXPECT_EQ(CampMenu(0x40), 0);
  }
  EXPECT_TRUE(Sounds().empty());
  // All four values are multiples of 16 (10, -2, 11 and -1 cells), so the same button now opens
  // the menu.
  PlaceActor(0, 160, -32);
  PlaceActor(3, 176, -16);
  ASSERT_TRUE(Script(Press(300, "escape")));
  EXPECT_EQ(CampMenu(0x40), 1);
  EXPECT_EQ(Sounds(), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(CloseCampMenu, 1);
}

TEST_F(CampMenuTest, TheMenuShowsMoneyPlaceAndPicturesAndPutsThePointerBack) {
  CurrentState.SetI32(0x104, 123456);
  CurrentState.SetI32(0x108, 789);
  SetMousePos(500, 400);
  VirtualMousePos = {500, 400};  // as the field's last input read left it
  // Leftovers for the menu to clear: a running countdown, an open place name box and a cursor on
  // row 4. Starting from zero, the checks below would pass without the menu doing anything.
  PlaceNameCountdown = 50;
  OpenWindow(&PlaceNameBox, 0);
  CampMenuWnd.cursor_row = 4;
  ASSERT_TRUE(Script(Press(300, "escape")));
  EXPECT_EQ(CampMenu(0x40), 1);
  EXPECT_EQ(PlaceNameCountdown, 0u);
  EXPECT_EQ(CampMenuWnd.cursor_row, 0) << "the cursor starts on the first row";
  // The money text holds the amounts of the moment the menu opened.
  const SjisLiteral gold("%. %d6Ｇ");
  const SjisLiteral r(" %d6Ｒ");
  // The text keeps its %d unexpanded, with a 0x01 byte between the two halves; the amounts travel
  // separately as argument words 0 and 1.
  EXPECT_EQ(Text(MoneyWindow.text), std::string(gold.c_str()) + "\x01" + r.c_str());
  EXPECT_EQ(ArgWord(MoneyWindow.text, 0), 123456u);
  EXPECT_EQ(ArgWord(MoneyWindow.text, 1), 789u);
  EXPECT_EQ(MoneyWindow.x, 56);
  EXPECT_EQ(MoneyWindow.y, 240);
  EXPECT_EQ(PlaceNameBox.x, 240);
  EXPECT_EQ(PlaceNameBox.y, 32);
  const int32_t places[4][2] = {{400, 344}, {528, 344}, {432, 88}, {560, 88}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(CampPictures[k].x, places[k][0]);
    EXPECT_EQ(CampPictures[k].y, places[k][1]);
    EXPECT_EQ(CampPictures[k].frame_index, k);
    EXPECT_EQ(CampPictures[k].palette_bank, 720);
    EXPECT_EQ(CampPictures[k].frame_base, 1792);
    EXPECT_EQ(CampPictures[k].flags, 64);
  }
  // The casts give the list one common pointer type; the four windows have different classes, and
  // the loop could not deduce a type from them.
  for (const WindowObject* w :
       {static_cast<WindowObject*>(&CampMenuWnd), static_cast<WindowObject*>(&MoneyWindow),
        static_cast<WindowObject*>(&PlaceNameBox), static_cast<WindowObject*>(&CampPictures[3])}) {
    EXPECT_FALSE(IsWindowOpen(w));
  }
  EXPECT_EQ(GetMousePos().x, 500);
  EXPECT_EQ(GetMousePos().y, 400);
}

// Each row of the main menu opens its own screen, seen by what only that screen leaves behind:
// the member choice of the magic screen at (152, 16), the slot list of the equipment screen, the
// lone sort row of the item list, the placeholder name of a missing gem, the battle area that the
// behaviour menu changed, the leader entry that the system menu enabled for a party of two.
TEST_F(CampMenuTest, EachMainMenuRowOpensItsOwnScreen) {
  Join(1, 5, {.character = 5});
  const SjisLiteral missing_gem("？？？？");
  struct Case {
    int row;
    std::vector<const char*> keys;  // after the row's confirm, up to the main menu's cancel
    std::function<bool()> opened;
  };
  const Case cases[] = {
      {0, {"escape"}, [] { return PartySelectWindow.x == 184 && PartySelectWindow.y == 32; }},
      {1, {"escape"}, [] { return EquipSlotMenu.x == 184 && EquipSlotMenu.page_count == 2; }},
      {2, {"escape"}, [] { return ItemListMenu.item_count == 1; }},
      {3, {"escape"}, [&] { return Text(ItemNameTexts[0]) == missing_gem.c_str(); }},
      {4,
       {"return", "return", "return", "escape", "escape", "escape"},
       [] { return CurrentState.U8(MemberAt(0, 0x6A)) == 2 << 3; }},
      {5, {"escape"}, [] { return SystemMenuEnabled[3] == 1; }},
  };
  for (const Case& c : cases) {
    // Wipes the traces the checks look for, so a row cannot pass on what an earlier one left. The
    // item count gets 64 because the check expects 1.
    PartySelectWindow.x = EquipSlotMenu.x = 0;
    ItemListMenu.item_count = 64;
    ItemNameTexts[0] = PackedText();
    CurrentState.SetU8(MemberAt(0, 0x6A), 0);
    SystemMenuEnabled[3] = 0;
    // The row number is also the number of "down" presses. Row 2 gives down, down, return, then
    // its own escape, then the escape that closes the main menu.
    std::vector<const char*> keys(static_cast<size_t>(c.row), "down");
    keys.push_back("return");
    keys.insert(keys.end(), c.keys.begin(), c.keys.end());
    keys.push_back("escape");
    ASSERT_TRUE(Script(Keys(keys)));
    EXPECT_EQ(CampMenu(0x40), 1);
    EXPECT_TRUE(c.opened()) << "row " << c.row;
    Settle();
  }
}

TEST_F(CampMenuTest, AnEmptyInventoryStillShowsTheSortRow) {
  // Main menu: down, down, "道    具"; the list: cancel; the main menu: cancel.
  ASSERT_TRUE(Script(Presses(Press(300, "down"), Press(600, "down"), Press(900, "return"),
                             Press(1300, "escape"), Press(1700, "escape"))));
  EXPECT_EQ(CampMenu(0x40), 1);
  // The opening plays 1, the two cursor moves 0 each, the confirm 1 and the two cancels 2 each.
  EXPECT_EQ(Sounds(), (std::vector<int32_t>{1, 0, 0, 1, 2, 2}));
  EXPECT_EQ(ItemListMenu.item_count, 1);
  EXPECT_EQ(Text(ItemListMenu.texts[0]), SjisLiteral("アイテム自動並び替え").c_str());
  // A null text follows the last row. The sort row takes index 0, so items start at index 1.
  EXPECT_EQ(ItemListMenu.texts[1].bytes, nullptr);
  EXPECT_EQ(ItemListMenu.icons[0], 29);
  EXPECT_FALSE(IsWindowOpen(&ItemListMenu));
  EXPECT_FALSE(IsWindowOpen(&HelpBox));
}

TEST_F(CampMenuTest, DiscardingTheLastOfAStackRemovesItsRowAndPacksTheList) {
  ASSERT_TRUE(AddItem(300, 1));
  ASSERT_TRUE(AddItem(301, 3));
  ASSERT_TRUE(AddItem(428, 1));
  // Row 1 (300), "捨てる"; then the list again, cancel.
  ASSERT_TRUE(Script(Presses(Press(300, "down"), Press(600, "return"), Press(900, "down"),
                             Press(1200, "return"), Press(1800, "escape"))));
  ItemScreen();
  // The only 300 is gone and 301 has moved up from slot 1 with its count. Slot 1 is then empty
  // although 428 is still owned, because key items are not kept in these slots.
  EXPECT_EQ(SlotId(0), 301);
  EXPECT_EQ(SlotCount(0), 3);
  EXPECT_EQ(SlotId(1), 0);
  EXPECT_EQ(ItemListMenu.item_count, 3) << "sort row, 301 and the key item 428";
  EXPECT_EQ(Text(ItemListMenu.texts[1]), GetItemName(301));
  EXPECT_EQ(ItemListMenu.counts[1], 3);
  EXPECT_EQ(Text(ItemListMenu.texts[2]), GetItemName(428));
  // The id of the discarded item stays here after the item itself is gone.
  EXPECT_EQ(CurrentState.I32(0xF4), 300);
  EXPECT_EQ(CurrentState.I32(0xF8), 0);
  EXPECT_FALSE(IsWindowOpen(&ItemCommandWindow));
}

TEST_F(CampMenuTest, TheDescriptionBoxFollowsTheRowUnderTheCursor) {
  // The table needs 351 entries for index 350 to exist, as item 300's description is found 50
  // places above its id.
  std::vector<std::string> texts(351, "");
  texts[350] = "herb";  // item 300's description
  const tools::Bytes table = tools::OffsetTextTable(texts);
  std::memcpy(ItemMessage, table.data(), table.size());
  ASSERT_TRUE(AddItem(300, 1));
  // The item is never confirmed: moving the cursor onto its row is enough to fill the help text,
  // which stays readable after the box closes.
  ASSERT_TRUE(Script(Presses(Press(300, "down"), Press(600, "escape"))));
  ItemScreen();
  EXPECT_STREQ(reinterpret_cast<const char*>(HelpText), "herb");
  EXPECT_EQ(HelpBox.x, 96);
  EXPECT_EQ(HelpBox.y, 240);
  EXPECT_EQ(HelpBox.width_units, 54);
  EXPECT_FALSE(IsWindowOpen(&HelpBox)) << "closed when the screen is left";
}

TEST_F(CampMenuTest, TheSortRowSortsTheInventory) {
  ASSERT_TRUE(AddItem(2, 1));
  ASSERT_TRUE(AddItem(301, 1));
  ASSERT_TRUE(AddItem(300, 1));
  // The sort row is the first one, so return needs no cursor move. The list stays open after
  // sorting and takes its own cancel.
  ASSERT_TRUE(Script(Presses(Press(300, "return"), Press(900, "escape"))));
  ItemScreen();
  // The resulting order is not ascending by id: 300 and 301 come before 2.
  EXPECT_EQ(SlotId(0), 300);
  EXPECT_EQ(SlotId(1), 301);
  EXPECT_EQ(SlotId(2), 2);
}

TEST_F(CampMenuTest, TheWorldMapItemClosesTheItemScreenButNotTheCampMenu) {
  WorldMapData map;
  ASSERT_TRUE(map.Install());
  ASSERT_TRUE(AddItem(429, 1));
  // "道    具"; row 1 (the map); "使  う"; the viewer: cancel; back in the main menu: cancel.
  ASSERT_TRUE(Script(Presses(Press(300, "down"), Press(600, "down"), Press(900, "return"),
                             Press(1300, "down"), Press(1600, "return"), Press(1900, "return"),
                             Press(4000, "escape"), Press(7000, "escape"))));
  EXPECT_EQ(CampMenu(0x40), 1);
  // The opening and eight presses give only eight sounds, as the viewer's cancel is silent. The
  // single 2 at the end belongs to the main menu, which shows that the item list did not wait for
  // a cancel of its own.
  EXPECT_EQ(Sounds(), (std::vector<int32_t>{1, 0, 0, 1, 0, 1, 1, 2}));
  EXPECT_TRUE(HasItem(429));
}

TEST_F(CampMenuTest, TheGemListShowsOwnedGemsAndPlaceholdersForTheOthers) {
  // Bit k stands for gem 180 + k, so 0b101 leaves 181 unowned.
  CurrentState.SetU32(0xE0, 0b101);  // gems 180 and 182
  ASSERT_TRUE(Script(Press(300, "escape")));
  GemList();
  EXPECT_EQ(ItemGridMenu.item_count, 24);
  EXPECT_EQ(Text(ItemGridMenu.texts[0]), GetItemName(180));
  // Cell 1 belongs to the missing gem 181: it shows the name of item 489 and the icon class of id
  // 0. The grid keeps 24 cells however many gems are owned.
  EXPECT_EQ(Text(ItemGridMenu.texts[1]), GetItemName(489));
  EXPECT_EQ(ItemGridMenu.icons[0], GetItemCategoryClass(180));
  EXPECT_EQ(ItemGridMenu.icons[1], GetItemCategoryClass(0));
  EXPECT_EQ(ItemGridMenu.texts[24].bytes, nullptr);
  EXPECT_FALSE(IsWindowOpen(&ItemGridMenu));
}

// A grid column is 104 pixels and a name starts 24 pixels in, after its icon: 80 pixels (ten
// half-width characters) before the next column, and in the third column no more than the room
// before the frame's border.
TEST_F(CampMenuTest, EveryNameTheSampleGemGridShowsFitsItsColumn) {
  const int third_text = ItemGridMenu.x + 16 + 2 * 104 + 24;
  const int inner_edge = ItemGridMenu.x - 8 + ItemGridMenu.FrameWidth() - 8;
  // The menu's x cancels out, leaving the smaller of 80 and the frame width minus 264. A frame
  // narrower than 344 pixels therefore fails the next check, including one so narrow that the cast
  // would wrap a negative room to a huge number.
  const size_t room = static_cast<size_t>(std::min(80, inner_edge - third_text));
  EXPECT_EQ(room, 80u);
  for (int32_t id : {180, 181, 489}) {
    // Counts 8 pixels per byte, so a two-byte character takes 16 and a name may have at most ten
    // bytes.
    EXPECT_LE(8 * std::strlen(GetItemName(id)), room) << "item " << id;
  }
}

// ---- Move lists

std::vector<uint8_t> SkillRow(int member) {
  // Copies the member's whole 32-byte row, unused zero places included; member 4's row starts at
  // 0x4A8.
  std::vector<uint8_t> row(32);
  for (size_t i = 0; i < 32; ++i)
    row[i] = CurrentState.U8(0x428 + 32 * static_cast<size_t>(member) + i);
  return row;
}

// Pads the expected ids with zeros to a full row, so a comparison also catches stale ids behind
// the last move. It takes at most 32 ids.
std::vector<uint8_t> Bytes(std::initializer_list<int> ids) {
  std::vector<uint8_t> row(32);
  size_t i = 0;
  for (int id : ids) row[i++] = static_cast<uint8_t>(id);
  return row;
}

// The flags are one shared array, not one per member, so they describe the latest list built. n
// must not exceed the array's size.
std::vector<int32_t> Usable(size_t n) {
  return std::vector<int32_t>(SpecialMoveEnabled.begin(), SpecialMoveEnabled.begin() + n);
}

// Sample moves: gem 180 gives 1, 2, 3 and gem 181 gives 31, 38, 32; member 0 learns 26; member
// 4 has 31, 32, 38 and learns 34. Levels: 1 → 1, 2 → 3, 3 → 8, 26 → 2, 31 → 1, 32 → 5, 34 →
// 12, 38 → 3. Usable from the camp: 31 (4 MP), 32 (8 MP), 34 (16 MP), 38 (2 MP).
TEST_F(CampMenuTest, GemHoldersListTheirGemsMovesThenTheirLevelMovesUpToTheirLevel) {
  Join(0, 0, {.level = 5, .mp = 7});
  CurrentState.SetU32(0x3D8 + 4, 180);   // member 0, gem slot 1
  CurrentState.SetU32(0x3D8 + 12, 181);  // gem slot 3
  BuildFieldSkillList(0);
  // Empty gem slots 0 and 2 are skipped. Move 3 needs level 8 and drops out, while 32 needs
  // exactly 5 and stays. The level move 26 comes after the gem moves.
  EXPECT_EQ(SkillRow(0), Bytes({1, 2, 31, 38, 32, 26}));
  EXPECT_EQ(Usable(7), (std::vector<int32_t>{0, 0, 1, 1, 0, 0, 0})) << "32 costs more than 7 MP";
  CurrentState.SetU32(0xAC, 2);  // the gem slots are locked
  BuildFieldSkillList(0);
  // With the gem moves gone, 26 moves to the front and the five places behind it are cleared.
  EXPECT_EQ(SkillRow(0), Bytes({26}));
}

TEST_F(CampMenuTest, OtherMembersListTheirOwnMovesAndTheRowOfEachMemberIsItsOwn) {
  // Level 12 and 16 MP are exactly what move 34 needs, so both limits are tested as inclusive.
  Join(1, 4, {.level = 12, .mp = 16});
  BuildFieldSkillList(4);
  EXPECT_EQ(SkillRow(4), Bytes({31, 32, 38, 34}));
  EXPECT_EQ(Usable(4), (std::vector<int32_t>{1, 1, 1, 1}));
  EXPECT_EQ(SkillRow(3), Bytes({}));
  // Rebuilding over a filled row shows that both the old ids and their usable flags are cleared.
  Join(1, 4, {.level = 0, .mp = 16});
  BuildFieldSkillList(4);
  EXPECT_EQ(SkillRow(4), Bytes({})) << "below every magic's level";
  EXPECT_EQ(Usable(4), (std::vector<int32_t>{0, 0, 0, 0}));
}

TEST_F(CampMenuTest, Moves145And146WaitForTheGameToAllowThem) {
  std::vector<tools::MagicRow> magic = tools::SampleMagic();
  magic.push_back({.id = 145, .name = "分身", .flags = 0x80, .level = 1});
  magic.push_back({.id = 146, .name = "合体", .flags = 0x80, .level = 1});
  InstallMagicTables(magic,
                     std::vector<tools::MemberMoveRow>{{.member = 5, .own = {145, 31, 146}}});
  Join(0, 5, {.level = 1});
  BuildFieldSkillList(5);
  EXPECT_EQ(SkillRow(5), Bytes({31}));
  CurrentState.SetU32(0xB0, 1);
  BuildFieldSkillList(5);
  // The two moves return to their places in the member's own list, around 31, and are not appended
  // at the end.
  EXPECT_EQ(SkillRow(5), Bytes({145, 31, 146}));
}

TEST_F(CampMenuTest, FourGemsAndEightLevelMovesFillAllThirtyTwoPlaces) {
  std::vector<tools::MagicRow> magic;
  for (int id = 1; id <= 32; ++id) {
    magic.push_back({.id = id, .name = "m" + std::to_string(id), .flags = 0x80, .level = 1});
  }
  std::vector<tools::GemMoveRow> gems;
  for (int g = 0; g < 4; ++g) {
    tools::GemMoveRow row{.gem = 180 + g};
    // Gem 180 gives moves 1 to 6 and gem 183 gives 19 to 24. With the eight level moves 25 to 32
    // that makes exactly 32.
    for (int k = 0; k < 6; ++k) row.moves[k] = 1 + 6 * g + k;
    gems.push_back(row);
  }
  InstallMagicTables(
      magic,
      std::vector<tools::MemberMoveRow>{{.member = 1, .level = {25, 26, 27, 28, 29, 30, 31, 32}}},
      gems);
  Join(0, 1, {.level = 1});
  // Each member has four 4-byte gem slots, so member 1's begin 16 bytes after member 0's.
  for (size_t k = 0; k < 4; ++k)
    CurrentState.SetU32(0x3D8 + 16 + 4 * k, 180 + static_cast<uint32_t>(k));
  BuildFieldSkillList(1);
  std::vector<uint8_t> all(32);
  for (size_t i = 0; i < 32; ++i) all[i] = static_cast<uint8_t>(i + 1);
  EXPECT_EQ(SkillRow(1), all);
  // Row 2 begins right behind the full row 1, so a write past the 32nd place would show up here.
  EXPECT_EQ(SkillRow(2), Bytes({})) << "the next member's row is untouched";
  EXPECT_EQ(SpecialMoveEnabled[31], 1);
}

TEST_F(CampMenuTest, TheMagicScreenListsTheChosenMembersMovesAndUsesTheOneChosen) {
  Join(0, 4, {.character = 4, .level = 12, .mp = 10});
  // The member; its list 31, 32, 38, 34: 34 (16 MP) is refused, 38 is used; its target choice
  // (the member, unpoisoned, cannot take the cure) is cancelled, nothing paid; the member choice
  // again: cancel.
  ASSERT_TRUE(Script(Presses(Press(300, "return"), Press(700, "down"), Press(1000, "down"),
                             Press(1300, "down"), Press(1600, "return"), Press(1900, "up"),
                             Press(2200, "return"), Press(2800, "escape"), Press(3400, "escape"))));
  MagicSkillMenu();
  // Nine presses give nine sounds; the 3 is the refusal of move 34, which costs 16 MP when the
  // member has 10. Calling the screen directly leaves out the main menu's opening sound and
  // cancel.
  EXPECT_EQ(Sounds(), (std::vector<int32_t>{1, 0, 0, 0, 3, 0, 1, 2, 2}));
  // The chosen move stays recorded although its target choice was cancelled, and the MP checked
  // next is still the full 10.
  EXPECT_EQ(CurrentState.I32(0xF8), 38);
  EXPECT_EQ(CurrentState.U32(MemberAt(4, 0x20)), 10u);
  EXPECT_EQ(CurrentState.I32(0xF4), 0);
  const SjisLiteral heal("いやし");
  // Three two-byte characters and ten spaces fill 16 columns, then the cost of 4 MP stands
  // right-aligned in three more.
  EXPECT_EQ(Text(SpecialMoveTexts[0]), std::string(heal.c_str()) + std::string(10, ' ') + "  4");
  EXPECT_EQ(SpecialMoveMenu.icons[0], 17) << "16 + the category";
  EXPECT_EQ(SpecialMoveMenu.item_count, 4);
  EXPECT_EQ(SpecialMoveTexts[4].bytes, nullptr);
  EXPECT_FALSE(IsWindowOpen(&SpecialMoveMenu));
  EXPECT_FALSE(IsWindowOpen(&HelpBox));
}

}  // namespace
}  // namespace zr3
