/*
 * Drives the equipment page with scripted keys and compares the shared state it leaves behind: the
 * status string, the ids, icons and names of the slots, the menus and the saved game bytes. The
 * fixture seats member 0 with known stats and a wooden sword, and its helpers write worn items,
 * gems and inventory straight into CurrentState, so a test sets those before it calls the screen.
 * Keys are queued with Script before the call that reads them. Expected status strings are rebuilt
 * by StatusOf and PreviewOf and must match byte for byte, control codes included.
 */
#include "field/menus/equip_screen.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/ui/camp_windows.h"
#include "engine/ui/sjis.h"
#include "engine/ui/window_list.h"
#include "field/menus/help_box.h"
#include "rules/character_names.h"
#include "rules/items.h"
#include "tests/support/camp_fixture.h"

namespace zr3 {
namespace {

// Sample items: 1 木の剣 (category 0, attack 3), 2 鉄の剣 (category 0, attack 8), 141 革のよろい
// (category 8, defence 5, speed -1), gems 180 赤い宝石 (attack 2) and 181 青い宝石.
constexpr int32_t kWoodSword = 1;
constexpr int32_t kIronSword = 2;
constexpr int32_t kLeatherArmour = 141;

const SjisLiteral kHeader("   ステータス");
const SjisLiteral kWoodSwordName("木の剣");
const SjisLiteral kTakeOff("装備をはずす");
const SjisLiteral kLabels[] = {SjisLiteral("経験値     "), SjisLiteral("のこり     "),
                               SjisLiteral("攻撃力     "), SjisLiteral("防御力     "),
                               SjisLiteral("素早さ     "), SjisLiteral("魔  力     "),
                               SjisLiteral("魔防御     "), SjisLiteral("運         ")};
// These start at attack, since experience and the amount still needed keep the long labels in the
// preview; index 0 here is index 2 of kLabels.
const SjisLiteral kShortLabels[] = {SjisLiteral("攻撃力  "), SjisLiteral("防御力  "),
                                    SjisLiteral("素早さ  "), SjisLiteral("魔  力  "),
                                    SjisLiteral("魔防御  "), SjisLiteral("運      ")};
constexpr char kTabs[] = "\t\t\t\t\t";
constexpr char kArrow[] = "\x7C\x94\x95\xA3";

// Right-aligns the value, so 3 at width 5 becomes four blanks and the digit. A value wider than
// the column is written in full, not cut.
std::string Padded(int width, int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%*d", width, value);
  return text;
}

std::string Header() {
  return std::string("\x14") + kHeader.c_str() + "\x15\x01";
}

// Experience, still needed, attack, defence, speed, magic, magic defence, luck.
std::string StatusOf(const std::vector<int>& values) {
  std::string text = Header();
  for (size_t i = 0; i < values.size(); ++i) {
    // The first line follows the header directly; the later ones are tabbed in.
    if (i > 0) text += kTabs;
    text += std::string(kLabels[i].c_str()) + Padded(5, values[i]) + "\x01";
  }
  return text;
}

struct Change {
  int now;
  // Control byte written between the arrow and the new value: 0x11 where the total falls, 0x14
  // where it rises, 0x15 where it stays.
  char colour;
  int after;
};

std::string PreviewOf(int exp, int needed, const std::vector<Change>& stats) {
  std::string text = Header() + kLabels[0].c_str() + Padded(5, exp) + "\x01" + kTabs +
                     kLabels[1].c_str() + Padded(5, needed) + "\x01";
  for (size_t i = 0; i < stats.size(); ++i) {
    // The 0x15 after the new value ends its colour, so the next line's label does not inherit it.
    text += std::string(kTabs) + kShortLabels[i].c_str() + Padded(3, stats[i].now) + kArrow +
            stats[i].colour + Padded(3, stats[i].after) + "\x15\x01";
  }
  return text;
}

// Building a std::string from a null pointer is undefined, so an unset row is turned into a marker
// that shows up in the failed comparison.
std::string Text(PackedText text) {
  return text.bytes != nullptr ? reinterpret_cast<const char*>(text.bytes) : "(null)";
}

class EquipScreenTest : public CampTest {
 protected:
  void SetUp() override {
    CampTest::SetUp();
    Join(0, 0, {.character = 0, .level = 1});
    // Attack 10, defence 5, luck 2, speed 4, magic 3, magic defence 1; 30 experience.
    const uint16_t stats[6] = {10, 5, 2, 4, 3, 1};
    // Six 16-bit values in a row from 0x08. Luck is stored third but printed last, so the expected
    // strings do not follow this order.
    for (size_t i = 0; i < 6; ++i) CurrentState.SetU16(MemberAt(0, 0x08 + 2 * i), stats[i]);
    CurrentState.SetU32(MemberAt(0, 0x28), 30);
    Wear(0, 0, kWoodSword);
  }
  // There is one block of 0x30 bytes per equipment slot, indexed inside by member: Wear(5, 2, 160)
  // writes at 0x13C + 0x60 + 0x0A = 0x1A6. The item is worn without passing through the inventory.
  static void Wear(int member, size_t slot, int32_t item) {
    CurrentState.SetU16(0x13C + 0x30 * slot + 2 * static_cast<size_t>(member),
                        static_cast<uint16_t>(item));
  }
  static int32_t Worn(int member, size_t slot) {
    return CurrentState.U16(0x13C + 0x30 * slot + 2 * static_cast<size_t>(member));
  }
  // Four 32-bit gems per member, so members lie 16 bytes apart. Gem k appears on the page as slot
  // 4 + k.
  static void SetGem(int member, size_t k, int32_t gem) {
    CurrentState.SetI32(0x3D8 + 16 * static_cast<size_t>(member) + 4 * k, gem);
  }
  // Ids and counts lie in two parallel arrays, so both are written. Passing id 0 drops the item
  // from the candidate lists.
  static void Carry(size_t slot, int32_t id) {
    CurrentState.SetU16(0x22C + 2 * slot, static_cast<uint16_t>(id));
    CurrentState.SetU16(0x2FC + 2 * slot, 1);
  }
  static int32_t Carried(size_t slot) { return CurrentState.U16(0x22C + 2 * slot); }
  static std::string Status() { return StatusText.data(); }
};

TEST_F(EquipScreenTest, ThePageShowsSlotsIconsNameAndStatusTotals) {
  Wear(0, 1, kLeatherArmour);
  SetGem(0, 2, 180);
  BuildEquipPage(0);
  // Attack 10 + 3 + 2, defence 5 + 5, speed 4 - 1; 40 experience reach level 2.
  EXPECT_EQ(Status(), StatusOf({30, 10, 15, 10, 3, 3, 1, 2}));
  // Entries 0 to 3 are equipment and 4 to 7 gems, so gem 2 lands at index 6.
  const int32_t ids[8] = {kWoodSword, kLeatherArmour, 0, 0, 0, 0, 180, 0};
  // The two worn items show their category, 0 and 8. The empty slots 2 and 3 have icons of their
  // own, and a usable gem slot shows 10 whether filled or not.
  const int32_t icons[8] = {0, 8, 9, 11, 10, 10, 10, 10};
  for (size_t s = 0; s < 8; ++s) {
    EXPECT_EQ(EquipScreenIds[s], ids[s]) << s;
    EXPECT_EQ(ListMarks[s], icons[s]) << s;
  }
  EXPECT_EQ(Text(ItemNameTexts[0]), kWoodSwordName.c_str());
  EXPECT_EQ(Text(ItemNameTexts[2]), "----------------");
  EXPECT_EQ(Text(ItemNameTexts[8]), GetCharacterName(0));
}

TEST_F(EquipScreenTest, AbsentMemberKeepsThePreviousStatus) {
  BuildEquipPage(0);
  const std::string before = Status();
  // 0x80 in the id word marks the member absent, and the page call then leaves the old text
  // standing.
  Join(1, 5, {.character = 5, .id_word = 0x80});
  BuildEquipPage(5);
  EXPECT_EQ(Status(), before);
}

TEST_F(EquipScreenTest, UnusableGemSlotsShowTheEmptyIconAndBuzz) {
  struct Case {
    int member;
    uint32_t gem_lock;
  };
  // Two separate reasons for refusal: member 3 has no usable gem slots even with the lock word at
  // 0, and member 0 loses them when it is 2.
  for (const Case c : {Case{3, 0}, Case{0, 2}}) {
    Join(0, c.member, {.character = c.member});
    CurrentState.SetU32(0xAC, c.gem_lock);
    SetGem(0, 0, 180);
    BuildEquipPage(c.member);
    for (size_t s = 4; s < 8; ++s) EXPECT_EQ(ListMarks[s], 31) << c.member << " slot " << s;
    Sounds().clear();
    ASSERT_TRUE(Script(Keys({"down", "down", "down", "down", "return", "escape"})));
    EquipScreen();
    // Four cursor moves, the refusal, then the cancel that leaves the screen.
    EXPECT_EQ(Sounds(), (std::vector<int32_t>{0, 0, 0, 0, 3, 2})) << c.member;
    // The script is used up by now, so this must refuse without waiting for a key.
    EXPECT_EQ(ChooseEquipCandidate(0, 4), -1);
    Settle();
  }
}

TEST_F(EquipScreenTest, AGemSlottedByAnotherMemberIsListedDisabled) {
  // Bit k of this word owns gem 180 + k. The gem in member 1's slot disables the row for 181 but
  // does not hide it.
  CurrentState.SetU32(0xE0, 0x3);  // gems 180 and 181 owned
  SetGem(1, 0, 181);
  ASSERT_TRUE(Script(Keys({"escape"})));
  EXPECT_EQ(ChooseEquipCandidate(0, 4), -1);
  EXPECT_EQ(EquipCandidateMenu.item_count, 3);
  EXPECT_EQ(Text(ItemNameTexts[0]), kTakeOff.c_str());
  // -2 is the id of the take-off row, which comes first.
  const int32_t ids[] = {-2, 180, 181};
  const int32_t enabled[] = {1, 1, 0};
  for (size_t r = 0; r < 3; ++r) {
    EXPECT_EQ(ListIds[r], ids[r]);
    EXPECT_EQ(EquipCandidateMenu.enabled[r], enabled[r]);
  }
  EXPECT_EQ(ListMarks[0], 31);
  EXPECT_EQ(ListMarks[1], 10);
  EXPECT_FALSE(IsWindowOpen(&StatusWindow));
  EXPECT_FALSE(IsWindowOpen(&HelpBox));
}

TEST_F(EquipScreenTest, PreviewShowsTotalsBeforeAndAfterWithTheirColours) {
  Carry(0, kIronSword);
  Carry(1, kLeatherArmour);  // another category: not listed
  ASSERT_TRUE(Script(Keys({"escape"})));
  EXPECT_EQ(ChooseEquipCandidate(0, 0), -1);
  EXPECT_EQ(EquipCandidateMenu.item_count, 2);
  // The list opens on taking the sword off: attack falls from 13 to 10.
  EXPECT_EQ(
      Status(),
      PreviewOf(
          30, 10,
          {{13, 0x11, 10}, {5, 0x15, 5}, {4, 0x15, 4}, {3, 0x15, 3}, {1, 0x15, 1}, {2, 0x15, 2}}));
  // Row 1 of the list just built is the iron sword: 10 + 8 = 18 against the 13 worn now.
  BuildEquipPreview(0, 0, 1);
  EXPECT_EQ(
      Status(),
      PreviewOf(
          30, 10,
          {{13, 0x14, 18}, {5, 0x15, 5}, {4, 0x15, 4}, {3, 0x15, 3}, {1, 0x15, 1}, {2, 0x15, 2}}));
  EXPECT_EQ(Worn(0, 0), kWoodSword) << "the preview puts the worn item back";
}

// The slot list and the candidate list at (184, 32), 19 columns, the candidates showing as many
// rows as they have up to 8; the status window at (424, 32), 16 x 9; the description box at
// (96, 240), 52 x 4. Frames are two units wider than their columns and 5 units a row plus two.
TEST_F(EquipScreenTest, TheListsAndWindowsStandWhereTheScreenPutsThem) {
  auto expect_place = [](const Window& w, int x, int y, int columns, int rows, const char* what) {
    EXPECT_EQ(w.x, x) << what;
    EXPECT_EQ(w.y, y) << what;
    EXPECT_EQ(w.width_units, columns + 2) << what;
    EXPECT_EQ(w.height_units, 5 * rows + 2) << what;
  };
  // Nine entries and the take-off row make 10, more than the 8 that show at once.
  for (size_t slot = 0; slot < 9; ++slot) Carry(slot, kIronSword);
  ASSERT_TRUE(Script(Keys({"escape"})));
  EXPECT_EQ(ChooseEquipCandidate(0, 0), -1);
  EXPECT_EQ(EquipCandidateMenu.item_count, 10);
  EXPECT_EQ(EquipCandidateMenu.visible_rows, 8);
  expect_place(EquipCandidateMenu, 184, 32, 19, 8, "candidates");
  expect_place(StatusWindow, 424, 32, 16, 9, "status");
  expect_place(HelpBox, 96, 240, 52, 4, "description");
  Settle();
  // One sword remains, so the list shrinks to two rows.
  for (size_t slot = 1; slot < 9; ++slot) Carry(slot, 0);
  ASSERT_TRUE(Script(Keys({"escape"})));
  EXPECT_EQ(ChooseEquipCandidate(0, 0), -1);
  EXPECT_EQ(EquipCandidateMenu.visible_rows, 2);
  Settle();
  ASSERT_TRUE(Script(Keys({"escape"})));
  EXPECT_EQ(ChooseEquipSlot(0, 3), -1);
  expect_place(EquipSlotMenu, 184, 32, 19, 8, "slots");
  EXPECT_EQ(EquipSlotMenu.page_count, 1);
  expect_place(StatusWindow, 424, 32, 16, 9, "status beside the slots");
  expect_place(HelpBox, 96, 240, 52, 4, "description below the slots");
}

TEST_F(EquipScreenTest, ChoosingACandidatePutsItOnAndTakeOffReturnsIt) {
  Carry(0, kIronSword);
  // Slot 0, the iron sword; then slot 0 again, take off.
  ASSERT_TRUE(Script(Keys({"return", "down", "return", "return", "return", "escape"})));
  EquipScreen();
  EXPECT_EQ(Worn(0, 0), 0);
  EXPECT_EQ(Carried(0), kWoodSword);
  EXPECT_EQ(Carried(1), kIronSword);
  EXPECT_FALSE(IsWindowOpen(&EquipSlotMenu));
}

TEST_F(EquipScreenTest, PageTurnShowsTheNextMemberOnTheSameRow) {
  // The page's title is the member's name by member id, whatever character the record holds.
  Join(1, 5, {.character = 7});
  Wear(5, 2, 160);
  ASSERT_TRUE(Script(Keys({"right", "escape"})));
  EXPECT_EQ(ChooseEquipSlot(0, 2), -1);
  // user_value holds the party index, not the member id, so it is 1 for member 5.
  EXPECT_EQ(EquipSlotMenu.user_value, 1);
  EXPECT_EQ(EquipSlotMenu.cursor_row, 2);
  EXPECT_EQ(EquipScreenIds[2], 160);
  // Member 0's sword must be gone from the page.
  EXPECT_EQ(EquipScreenIds[0], 0);
  EXPECT_EQ(Text(ItemNameTexts[8]), GetCharacterName(5));
  EXPECT_STRNE(GetCharacterName(5), GetCharacterName(7));
  EXPECT_EQ(ListMarks[4], 31) << "member 5 has no gem slots";
}

TEST_F(EquipScreenTest, CancellingTheCandidatesReturnsToTheSameMemberAndSlot) {
  Join(1, 5, {.character = 5});
  Carry(0, kLeatherArmour);
  // Right goes to member 5, down to slot 1, and return opens the candidates. The first escape
  // drops the previewed armour, the second leaves the screen.
  ASSERT_TRUE(Script(Keys({"right", "down", "return", "down", "escape", "escape"})));
  EquipScreen();
  EXPECT_EQ(EquipSlotMenu.user_value, 1);
  EXPECT_EQ(EquipSlotMenu.cursor_row, 1);
  EXPECT_EQ(Worn(5, 1), 0);
  EXPECT_EQ(Carried(0), kLeatherArmour);
}

TEST_F(EquipScreenTest, PartyIndexCountsOccupiedSlots) {
  // The party slots hold 32-bit member ids from 0x124. With 2 and 4 filled and 1 and 3 empty,
  // index 1 gives slot 2's member and index 2 gives slot 4's. Index 3 is past the last one and
  // gives 0, the same value as member 0.
  CurrentState.SetI32(0x124 + 4 * 2, 7);
  CurrentState.SetI32(0x124 + 4 * 4, 9);
  const int32_t expected[] = {0, 7, 9, 0};
  for (int32_t index = 0; index < 4; ++index) {
    EXPECT_EQ(EquipScreenMember(index), expected[index]) << index;
  }
}

}  // namespace
}  // namespace zr3
