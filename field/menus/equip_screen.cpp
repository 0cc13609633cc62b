/*
 * Lets the player change a member's equipment by alternating two modal lists, first the slot and
 * then what to put in it, until the slot list is cancelled. Both lists use the shared arrays
 * ItemNameTexts, ListMarks and ListIds, so each one clears and refills them before its window
 * runs. While a list is open, its change callback rewrites StatusText and the help text for the
 * row under the cursor. The preview really swaps the equipment in the game state, computes the
 * totals and swaps it back; lasting changes are made only in EquipScreen, after the candidate list
 * has closed.
 */
#include "field/menus/equip_screen.h"

#include <algorithm>
#include <cstdio>

#include "engine/input.h"
#include "engine/ui/camp_windows.h"
#include "engine/ui/font.h"
#include "engine/ui/sjis.h"
#include "engine/ui/window_list.h"
#include "field/actors/actors.h"
#include "field/menus/help_box.h"
#include "rules/character_names.h"
#include "rules/equipment.h"
#include "rules/item_table.h"
#include "rules/items.h"
#include "state/game_state.h"

namespace zr3 {

PagedMenu2 EquipSlotMenu;
IconListMenu EquipCandidateMenu;
Window StatusWindow;
// StatusWindow is given this buffer once per opening; the change callbacks then rewrite it in
// place without another SetText.
std::array<char, 512> StatusText = {};
// The item in each slot of the page shown, 0 for none; BuildEquipPage fills it and the help box
// reads it.
std::array<int32_t, 8> EquipScreenIds = {};

namespace {

using GS = GameState;
using BC = BattleChar;

constexpr int32_t kSlots = PagedMenu2::kItems;
constexpr int32_t kGemCategory = 10;
constexpr int32_t kFirstGem = 180;
constexpr int32_t kGems = 24;
// Stands in ListIds for the take-off row. It must differ from -1, which the choosers return for a
// cancel, and from every item id.
constexpr int32_t kTakeOff = -2;
// This value and the colours below go into the text as single control characters through %c.
constexpr int kNewLine = 1;
constexpr int kHeadingColour = 0x14;
constexpr int kPlainColour = 0x15;
constexpr int kFallingColour = 0x11;
// Room for the take-off entry and 63 items.
constexpr int32_t kCandidateRows = 64;
// Longer candidate lists scroll; item_count carries the full length.
constexpr int32_t kVisibleRows = 8;

std::array<int32_t, kSlots> SlotEnabled = {};
std::array<int32_t, kCandidateRows> CandidateEnabled = {};

const SjisLiteral kStatusHeader("%c   ステータス%c%c");
const SjisLiteral kStatusBody(
    "経験値     %5d%c\t\t\t\t\tのこり     %5d%c\t\t\t\t\t攻撃力     %5d%c\t\t\t\t\t"
    "防御力     %5d%c\t\t\t\t\t素早さ     %5d%c\t\t\t\t\t魔  力     %5d%c\t\t\t\t\t"
    "魔防御     %5d%c\t\t\t\t\t運         %5d%c");
// Each of the six stats takes six arguments: present value, arrow, colour, new value, plain colour
// and line end. The argument list in WritePreview must keep this order and count, 4 + 36 in all.
const SjisLiteral kPreviewBody(
    "経験値     %5d%c\t\t\t\t\tのこり     %5d%c\t\t\t\t\t攻撃力  %3d%s%c%3d%c%c\t\t\t\t\t"
    "防御力  %3d%s%c%3d%c%c\t\t\t\t\t素早さ  %3d%s%c%3d%c%c\t\t\t\t\t"
    "魔  力  %3d%s%c%3d%c%c\t\t\t\t\t魔防御  %3d%s%c%3d%c%c\t\t\t\t\t運      %3d%s%c%3d%c%c");
constexpr char kArrow[] = "\x7C\x94\x95\xA3";
const SjisLiteral kTakeOffText("装備をはずす");

bool IsMember(int32_t member) {
  return member >= 0 && static_cast<size_t>(member) < GS::kMemberCount;
}

// The whole field is compared, not a bit of it, so any other restriction value leaves the gem
// slots open.
bool GemsLocked() {
  return CurrentState.U32(GS::kMoveRestriction) == kGemLock;
}

bool HasGemSlots(int32_t member) {
  return member >= 0 && static_cast<size_t>(member) < GS::kGemHolders && !GemsLocked();
}

// The category a slot of the member accepts: the member's row for slots 0-3, gems for slots
// 4-7 of members 0-2 while the gem slots are not locked, else nothing.
int32_t SlotCategory(int32_t member, int32_t slot) {
  if (slot >= 0 && slot < kFirstGemSlot) {
    if (member < 0 || member >= kEquipMembers) return kCategoryNone;
    return EquipCategoryTable()[static_cast<size_t>(member)][static_cast<size_t>(slot)];
  }
  if (slot >= kFirstGemSlot && slot < kSlots && HasGemSlots(member)) return kGemCategory;
  return kCategoryNone;
}

// Does not ask whether gems are locked. A locked gem slot therefore still shows its gem, while
// SlotCategory makes the row unselectable. Ordinary slots are 16-bit and gem slots 32-bit in the
// game state.
int32_t StoredItem(int32_t member, int32_t slot) {
  if (!IsMember(member)) return 0;
  if (slot < kFirstGemSlot) {
    return CurrentState.U16(GS::EquipSlot(static_cast<size_t>(slot), static_cast<size_t>(member)));
  }
  if (static_cast<size_t>(member) >= GS::kGemHolders) return 0;
  return CurrentState.I32(
      GS::GemSlot(static_cast<size_t>(member), static_cast<size_t>(slot - kFirstGemSlot)));
}

const char* ItemName(int32_t id) {
  const char* name = FindItemNameById(id);
  return name != nullptr ? name : GetItemName(id);
}

// Reflects whatever is worn at the moment of the call, which is what lets the preview work by
// swapping first.
StatTotals Totals(int32_t member) {
  StatTotals totals{};
  ComputeStatTotals(&totals, CurrentState.MemberRecord(static_cast<size_t>(member)), member);
  return totals;
}

// The header, in the heading colour, on a line of its own; returns its length.
size_t WriteHeader() {
  const int n = std::snprintf(StatusText.data(), StatusText.size(), kStatusHeader.c_str(),
                              kHeadingColour, kPlainColour, kNewLine);
  // snprintf gives the length it wanted, or a negative number on failure. Clamping to 0..511 keeps
  // the offset inside the 512-byte buffer and leaves at least one byte for the body's terminator.
  return static_cast<size_t>(std::clamp(n, 0, static_cast<int>(StatusText.size()) - 1));
}

int AsInt(uint32_t v) {
  return static_cast<int>(v);
}

void WriteStatus(const StatTotals& t) {
  const size_t at = WriteHeader();
  std::snprintf(StatusText.data() + at, StatusText.size() - at, kStatusBody.c_str(), AsInt(t.exp),
                kNewLine, AsInt(t.exp_needed), kNewLine, AsInt(t.attack), kNewLine,
                AsInt(t.defence), kNewLine, AsInt(t.speed), kNewLine, AsInt(t.magic), kNewLine,
                AsInt(t.magic_defence), kNewLine, AsInt(t.luck), kNewLine);
}

// From 40 to 35 gives the falling colour, from 40 to 45 the heading colour, and an unchanged 40
// stays plain.
int ChangeColour(uint32_t now, uint32_t after) {
  if (after < now) return kFallingColour;
  return after > now ? kHeadingColour : kPlainColour;
}

void WritePreview(const StatTotals& now, const StatTotals& after) {
  const size_t at = WriteHeader();
  // The order must match the labels in kPreviewBody, since the values are passed by position.
  const uint32_t StatTotals::*stats[6] = {&StatTotals::attack,        &StatTotals::defence,
                                          &StatTotals::speed,         &StatTotals::magic,
                                          &StatTotals::magic_defence, &StatTotals::luck};
  int v[6][3];
  for (size_t i = 0; i < 6; ++i) {
    v[i][0] = AsInt(now.*stats[i]);
    v[i][1] = ChangeColour(now.*stats[i], after.*stats[i]);
    v[i][2] = AsInt(after.*stats[i]);
  }
  // Experience and the remainder come from the present totals alone and are shown without a
  // comparison.
  std::snprintf(StatusText.data() + at, StatusText.size() - at, kPreviewBody.c_str(),
                AsInt(now.exp), kNewLine, AsInt(now.exp_needed), kNewLine,  //
                v[0][0], kArrow, v[0][1], v[0][2], kPlainColour, kNewLine,  //
                v[1][0], kArrow, v[1][1], v[1][2], kPlainColour, kNewLine,  //
                v[2][0], kArrow, v[2][1], v[2][2], kPlainColour, kNewLine,  //
                v[3][0], kArrow, v[3][1], v[3][2], kPlainColour, kNewLine,  //
                v[4][0], kArrow, v[4][1], v[4][2], kPlainColour, kNewLine,  //
                v[5][0], kArrow, v[5][1], v[5][2], kPlainColour, kNewLine);
}

// Removes what the other list left behind, so that unused rows hold no old names, icons or ids.
void ClearLists() {
  ItemNameTexts.fill(PackedText());
  ListMarks.fill(0);
  ListIds.fill(0);
}

// Writes the same row in all four arrays so that they stay parallel. Once 64 rows are filled,
// further entries are dropped silently.
void AddCandidate(int32_t* rows, PackedText text, int32_t mark, int32_t id, bool enabled) {
  if (*rows >= kCandidateRows) return;
  const size_t row = static_cast<size_t>((*rows)++);
  ItemNameTexts[row] = text;
  ListMarks[row] = mark;
  ListIds[row] = id;
  CandidateEnabled[row] = enabled ? 1 : 0;
}

int32_t BuildCandidates(int32_t category) {
  int32_t rows = 0;
  // Has to be the first row: BuildEquipPreview treats row 0 as an empty slot, and the list opens
  // with the cursor there.
  AddCandidate(&rows, PackedText(kTakeOffText), GetCategoryClass(kCategoryNone), kTakeOff, true);
  if (category == kGemCategory) {
    const uint32_t owned = CurrentState.U32(GS::kGemBits);
    for (int32_t k = 0; k < kGems; ++k) {
      // Bit k of the owned gems stands for item 180 + k, so bit 5 is item 185 and the last bit,
      // 23, is item 203.
      const int32_t gem = kFirstGem + k;
      if ((owned >> k & 1u) == 0) continue;
      // An owned gem that IsGemFree rejects stays in the list but cannot be chosen.
      AddCandidate(&rows, PackedText(ItemName(gem)), GetItemCategoryClass(gem), gem,
                   IsGemFree(gem));
    }
    return rows;
  }
  for (size_t slot = 0; slot < GS::kInventorySlots; ++slot) {
    // Inventory ids are 16-bit values, hence the step of two bytes; 0 marks an empty slot.
    const int32_t id = CurrentState.U16(GS::kInventoryIds + 2 * slot);
    if (id == 0 || GetItemCategory(id) != category) continue;
    AddCandidate(&rows, PackedText(ItemName(id)), GetItemCategoryClass(id), id, true);
  }
  return rows;
}

// StatusText must be filled before this, as the window opens on its present contents.
void OpenStatusWindow() {
  StatusWindow.Setup({.x = 424, .y = 32, .columns = 16, .rows = 9, .frame_style = 0});
  StatusWindow.SetFont(&GothicFont);
  StatusWindow.SetText(PackedText(StatusText.data()));
  OpenWindow(&StatusWindow, 0);
}

void CloseScreenWindows(WindowObject* list) {
  CloseWindow(list);
  CloseWindow(&StatusWindow);
  CloseWindow(&HelpBox);
}

}  // namespace

// Counts occupied slots only: with 4, -1 and 7 in the party slots, index 1 gives member 7. An
// index past the last member falls back to the first slot, which may itself hold -1, so callers
// still check the id.
int32_t EquipScreenMember(int32_t party_index) {
  int32_t n = 0;
  for (size_t slot = 0; slot < GS::kPartySlotCount; ++slot) {
    const int32_t member = CurrentState.I32(GS::PartySlot(slot));
    if (member == -1) continue;
    if (n++ == party_index) return member;
  }
  return CurrentState.I32(GS::PartySlot(0));
}

void EquipScreen() {
  // The result packs the party index above the low byte and the slot in it: 0x205 is index 2, slot
  // 5. The loop tests for -1 before unpacking, because -1 would otherwise decode to slot 255.
  for (int r = ChooseEquipSlot(0, 0); r != -1;) {
    const int32_t index = r >> 8;
    const int32_t slot = r & 0xFF;
    const int c = ChooseEquipCandidate(index, slot);
    const int32_t member = EquipScreenMember(index);
    if (c == kTakeOff) {
      TakeOffEquipment(member, slot);
    } else if (c != -1) {
      PutOnEquipment(member, slot, c);
    }
    // Runs after a cancelled candidate choice too, reopening on the same member and slot with the
    // page rebuilt from the current equipment.
    r = ChooseEquipSlot(index, slot);
  }
}

void BuildEquipPage(int32_t member) {
  if (!IsMember(member)) return;
  const BattleChar record = CurrentState.MemberRecord(static_cast<size_t>(member));
  // For a member flagged absent the status text keeps its previous contents, though the slots
  // below are still filled in.
  if ((record.U16(BC::kIdWord) & BC::kAbsent) == 0) WriteStatus(Totals(member));
  for (int32_t slot = 0; slot < kSlots; ++slot) {
    const size_t s = static_cast<size_t>(slot);
    EquipScreenIds[s] = StoredItem(member, slot);
    ItemNameTexts[s] = PackedText(ItemName(EquipScreenIds[s]));
    // The icon follows the category the slot accepts, not the item in it, so an empty slot has its
    // icon as well.
    ListMarks[s] = GetCategoryClass(SlotCategory(member, slot));
    // A slot is selectable when its class differs from that of no category; gem slots of members
    // without them are disabled this way.
    SlotEnabled[s] = ListMarks[s] != GetCategoryClass(kCategoryNone) ? 1 : 0;
  }
  // The page's title names the member by member id, not by the character its record holds.
  ItemNameTexts[kSlots] = PackedText(GetCharacterName(member));
}

int ChooseEquipSlot(int32_t party_index, int32_t slot_row) {
  ClearLists();
  // Comes before the windows open, since the status text, the row texts and the ids for the help
  // box are all produced here.
  BuildEquipPage(EquipScreenMember(party_index));
  EquipSlotMenu.Setup({.x = 184,
                       .y = 32,
                       .rows = kSlots,
                       .columns = 19,
                       .page_count = CountPartyMembers(),
                       .cursor_row = slot_row,
                       .user_value = party_index,
                       .texts = ItemNameTexts.data(),
                       .enabled = SlotEnabled.data(),
                       .frame_style = 0});
  EquipSlotMenu.SetFont(&GothicFont);
  EquipSlotMenu.change_callback = OnEquipSlotChanged;
  EquipSlotMenu.icons = ListMarks.data();
  OpenStatusWindow();
  SetupHelpBox();
  // Clamped because slot_row is used as an array index here before the menu has run.
  ShowItemDescription(EquipScreenIds[static_cast<size_t>(std::clamp(slot_row, 0, kSlots - 1))]);
  ResetInputRepeat();
  const int r = RunWindow(&EquipSlotMenu, 1, 0, 0);
  CloseScreenWindows(&EquipSlotMenu);
  return r == kMenuCancelled ? -1 : r;
}

// Moving to another page brings a new party index, so the whole page is rebuilt in the arrays the
// open menu was given.
int OnEquipSlotChanged(int32_t party_index, int32_t slot_row, int32_t /*extra*/) {
  BuildEquipPage(EquipScreenMember(party_index));
  if (slot_row >= 0 && slot_row < kSlots) ShowItemDescription(EquipScreenIds[slot_row]);
  return 0;
}

int ChooseEquipCandidate(int32_t party_index, int32_t slot_row) {
  ClearLists();
  const int32_t member = EquipScreenMember(party_index);
  const int32_t category = SlotCategory(member, slot_row);
  // Returns before a window is opened; EquipScreen treats the -1 like a cancel and shows the slot
  // list again.
  if (category == kCategoryNone || !IsMember(member)) return -1;
  const int32_t rows = BuildCandidates(category);
  // Row 0 is the take-off entry, so the first preview shows the totals with this slot emptied,
  // matching the cursor reset below.
  BuildEquipPreview(member, slot_row, 0);
  EquipCandidateMenu.Setup({.x = 184,
                            .y = 32,
                            .rows = std::min(rows, kVisibleRows),
                            .columns = 19,
                            .item_count = rows,
                            .texts = ItemNameTexts.data(),
                            .enabled = CandidateEnabled.data(),
                            .frame_style = 0});
  EquipCandidateMenu.SetFont(&GothicFont);
  EquipCandidateMenu.change_callback = OnEquipCandidateChanged;
  // The party index and slot row that OnEquipCandidateChanged needs besides the candidate row.
  EquipCandidateMenu.context_a = party_index;
  EquipCandidateMenu.context_b = slot_row;
  EquipCandidateMenu.icons = ListMarks.data();
  EquipCandidateMenu.ResetCursor();
  OpenStatusWindow();
  SetupHelpBox();
  SetItemHelpText(0);
  SetWndText(&HelpBox, PackedText(HelpText));
  OpenWindow(&HelpBox, 0);
  ResetInputRepeat();
  const int r = RunWindow(&EquipCandidateMenu, 1, 0, 0);
  CloseScreenWindows(&EquipCandidateMenu);
  if (r < 0 || r >= rows) return -1;
  // Gives the item id of the row, or kTakeOff for row 0.
  return ListIds[static_cast<size_t>(r)];
}

// The candidate row is the middle argument here but the last one of BuildEquipPreview; all are the
// same type, so a mix-up would still compile.
int OnEquipCandidateChanged(int32_t party_index, int32_t candidate_row, int32_t slot_row) {
  BuildEquipPreview(EquipScreenMember(party_index), slot_row, candidate_row);
  return 0;
}

// Shows what the member's stats would become with the candidate worn, leaving the equipment as it
// was. Between the two swaps the game state holds the trial item, so nothing there may return
// early.
void BuildEquipPreview(int32_t member, int32_t slot, int32_t candidate_row) {
  if (!IsMember(member)) return;
  const StatTotals now = Totals(member);
  const bool listed = candidate_row > 0 && candidate_row < kCandidateRows;
  // Row 0 is turned into item 0, an empty slot, so the kTakeOff marker in ListIds does not reach
  // SwapEquipment.
  const int32_t candidate = listed ? ListIds[static_cast<size_t>(candidate_row)] : 0;
  const int32_t previous = SwapEquipment(member, slot, candidate);
  const StatTotals after = Totals(member);
  SetItemHelpText(candidate);
  SetWndText(&HelpBox, PackedText(HelpText));
  WritePreview(now, after);
  // Puts the old item back: if the slot held 120 and the candidate is 135, the first swap stores
  // 135 and gives 120, which returns here.
  SwapEquipment(member, slot, previous);
}

}  // namespace zr3
