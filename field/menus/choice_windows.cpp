/*
 * Runs short modal choices and returns the answer as a yes/no, a row number or a member id plus
 * one. A call fills row texts and enabled flags in arrays that outlive it, sets up a global
 * SelectMenu and hands it to RunWindow. The member choice also keeps a table from row back to
 * member id, because skipped party slots make the two differ. Which rows can be picked depends on
 * the item or move id last stored in CurrentState, so that id must be set before SelectPartyMember
 * is called with a check.
 */
#include "field/menus/choice_windows.h"

#include <algorithm>
#include <array>

#include "engine/game_mode.h"
#include "engine/ui/camp_windows.h"
#include "engine/ui/font.h"
#include "engine/ui/sjis.h"
#include "engine/ui/window_list.h"
#include "rules/character_names.h"
#include "rules/item_table.h"
#include "state/battle_actors.h"
#include "state/game_state.h"

namespace zr3 {

SelectMenu YesNoWindow;
SelectMenu ItemCommandWindow;
SelectMenu PartySelectWindow;

namespace {

using GS = GameState;
using BC = BattleChar;

constexpr uint32_t kBattleMode = 2;
constexpr uint16_t kAbsent = BC::kAbsent;
// Compared with the name index in a member's record, not with the member id.
constexpr int32_t kSpecialCharacterA = 3;
constexpr int32_t kSpecialCharacterB = 14;

const SjisLiteral kYes("は  い");
const SjisLiteral kNo("いいえ");
const SjisLiteral kUse("使  う");
const SjisLiteral kDiscard("捨てる");

// One entry more than there are rows; the last one holds an empty text.
std::array<PackedText, 3> YesNoTexts;
std::array<PackedText, 3> ItemCommandTexts;
std::array<int32_t, 2> ItemCommandEnabled;
// The member id of each row of the member choice.
std::array<int32_t, GS::kPartySlotCount> MemberRowIds;

void SetupSmallMenu(SelectMenu& menu, const MenuDesc& desc) {
  menu.Setup(desc);
  menu.SetFont(&GothicFont);
}

uint32_t Hp(const BattleChar& r) {
  return r.U32(BC::kHp);
}

bool Alive(const BattleChar& r) {
  return Hp(r) > 0;
}

bool HpBelowMax(const BattleChar& r) {
  return Hp(r) < r.U32(BC::kMaxHp);
}

bool MpBelowMax(const BattleChar& r) {
  return r.U32(BC::kMp) < r.U32(BC::kMaxMp);
}

bool HasStatus(const BattleChar& r, uint32_t bits) {
  return (r.U32(BC::kStatus) & bits) != 0;
}

template <size_t N>
bool OneOf(int32_t id, const int32_t (&ids)[N]) {
  return std::find(std::begin(ids), std::end(ids), id) != std::end(ids);
}

// The record a member's row is judged by: its battle record while a battle runs.
BattleChar RowRecord(size_t slot, int32_t member) {
  // Battle records are indexed by party slot, saved records by member id. Member 5 in slot 1 is
  // judged by BattleChars[1] during a battle and by record 5 otherwise.
  if (GetGameMode() == kBattleMode) return BattleChars[slot];
  return CurrentState.MemberRecord(static_cast<size_t>(member));
}

// The item check takes precedence when both checks are set. The later tests can only switch a row
// off, so require_alive together with a revival item would leave no row enabled: that item accepts
// HP 0 alone.
bool RowEnabled(const BattleChar& record, int32_t character, bool allow_special, bool item_check,
                bool spell_check, bool require_alive) {
  bool enabled = true;
  if (item_check) {
    enabled = ItemTargetEligible(record);
  } else if (spell_check) {
    enabled = SpellTargetEligible(record);
  }
  if (require_alive && !Alive(record)) enabled = false;
  if ((character == kSpecialCharacterA || character == kSpecialCharacterB) && !allow_special) {
    enabled = false;
  }
  return enabled;
}

// Fills the rows of the member choice; returns their number.
int BuildMemberRows(bool allow_special, bool item_check, bool spell_check, bool require_alive) {
  int rows = 0;
  for (size_t slot = 0; slot < GS::kPartySlotCount; ++slot) {
    const int32_t member = CurrentState.I32(GS::PartySlot(slot));
    // A slot that names no member record is passed over like an empty one.
    if (member < 0 || static_cast<size_t>(member) >= GS::kMemberCount) continue;
    const BattleChar record = RowRecord(slot, member);
    if (record.U16(BC::kIdWord) & kAbsent) continue;
    // The name index is read from the saved record even in battle; only the absent flag and the
    // eligibility tests use the battle record.
    const int32_t character =
        CurrentState.MemberRecord(static_cast<size_t>(member)).U16(BC::kNameIndex);
    // Rows are packed without gaps, so a row number is not a slot number. Slots holding 0, -1 and
    // 4 give row 0 for member 0 and row 1 for member 4.
    MemberRowIds[static_cast<size_t>(rows)] = member;
    MemberNameTexts[static_cast<size_t>(rows)] = PackedText(GetCharacterName(character));
    MemberSelectEnabled[static_cast<size_t>(rows)] =
        RowEnabled(record, character, allow_special, item_check, spell_check, require_alive);
    ++rows;
  }
  // With a full party this writes at index kPartySlotCount, so MemberNameTexts needs one entry
  // more than the party has slots.
  MemberNameTexts[static_cast<size_t>(rows)] = PackedText();
  return rows;
}

}  // namespace

void SetupYesNoWindow() {
  YesNoTexts = {PackedText(kYes), PackedText(kNo), PackedText()};
  SetupSmallMenu(YesNoWindow,
                 {.x = 64, .y = 140, .rows = 2, .columns = 6, .texts = YesNoTexts.data()});
}

// Sets only position and cursor; the texts and the font come from SetupYesNoWindow, which must
// have run before.
bool AskYesNo(int x, int y, bool yes_first, bool allow_cancel) {
  // Clearing the two low bits rounds down to a multiple of 4, so 67 becomes 64.
  YesNoWindow.x = x & ~3;
  YesNoWindow.y = y & ~3;
  YesNoWindow.cursor_row = yes_first ? 0 : 1;
  const int result = RunWindow(&YesNoWindow, allow_cancel ? 1 : 0, 1, 0);
  CloseWindow(&YesNoWindow);
  return result == 0;
}

int ItemCommandMenu(int32_t item) {
  const int32_t flags = GetItemFlags(item);
  ItemCommandTexts = {PackedText(kUse), PackedText(kDiscard), PackedText()};
  // The two flags are independent: an item can allow both commands, one of them or neither.
  ItemCommandEnabled = {flags < 16 ? 1 : 0, (flags & kItemDiscardable) ? 1 : 0};
  SetupSmallMenu(ItemCommandWindow, {.x = 432,
                                     .y = 32,
                                     .rows = 2,
                                     .columns = 6,
                                     .texts = ItemCommandTexts.data(),
                                     .enabled = ItemCommandEnabled.data()});
  return RunWindow(&ItemCommandWindow, 1, 1, 0);
}

void ResetPartySelectCursor() {
  MemberSelectDesc.cursor_row = 0;
}

int SelectPartyMember(int x, int y, bool allow_special, bool keep_cursor, bool item_check,
                      bool spell_check, bool require_alive) {
  const int rows = BuildMemberRows(allow_special, item_check, spell_check, require_alive);
  // Leaves before the window or the remembered row is touched.
  if (rows == 0) return 0;
  const int32_t remembered = MemberSelectDesc.cursor_row;
  MenuDesc desc = MemberSelectDesc;
  desc.x = x + 32;
  desc.y = y + 16;
  desc.rows = rows;
  desc.item_count = rows;
  desc.scroll_top = 0;
  desc.texts = MemberNameTexts.data();
  desc.enabled = MemberSelectEnabled.data();
  // The party may have shrunk since the row was remembered: row 3 with only two rows left falls
  // back to row 0.
  desc.cursor_row = keep_cursor && remembered >= 0 && remembered < rows ? remembered : 0;
  SetupSmallMenu(PartySelectWindow, desc);
  const int result = RunWindow(&PartySelectWindow, 1, 1, 0);
  // Stored before the result is examined, so with keep_cursor even a cancelled choice moves the
  // remembered row.
  MemberSelectDesc.cursor_row = keep_cursor ? PartySelectWindow.cursor_row : remembered;
  if (result < 0 || result >= rows) return kMenuCancelled;
  // The added 1 keeps member 0 apart from the 0 that means nobody to offer.
  return MemberRowIds[static_cast<size_t>(result)] + 1;
}

bool ItemTargetEligible(const BattleChar& r) {
  static constexpr int32_t kHeals[] = {300, 301, 302, 317};
  static constexpr int32_t kMpHeals[] = {303, 304, 305};
  static constexpr int32_t kRevives[] = {312, 315};
  static constexpr int32_t kFullCures[] = {314, 319};
  const int32_t item = CurrentState.I32(GS::kLastItem);
  // Revival has to be tested before the HP test below, which rejects every record with HP 0.
  if (OneOf(item, kRevives)) return !Alive(r);
  if (!Alive(r)) return false;
  if (OneOf(item, kHeals)) return HpBelowMax(r);
  if (OneOf(item, kMpHeals)) return MpBelowMax(r);
  // 0x200F covers bits 0 to 3 and bit 13: everything items 310, 311 and 313 test singly, plus bit
  // 1.
  if (OneOf(item, kFullCures)) return HasStatus(r, 0x200F);
  switch (item) {
    case 310:
      return HasStatus(r, 0x0001);
    case 311:
      return HasStatus(r, 0x0004 | 0x2000);
    case 313:
      return HasStatus(r, 0x0008);
    case 318:
      return HpBelowMax(r) || MpBelowMax(r);
    // An item without a rule here may be used on any living member, even when it would change
    // nothing.
    default:
      return true;
  }
}

bool SpellTargetEligible(const BattleChar& r) {
  static constexpr int32_t kHeals[] = {31, 32, 34, 87, 88, 89, 129, 132, 133, 136, 150, 151, 152};
  static constexpr int32_t kRevives[] = {35, 36, 37, 138, 139};
  static constexpr int32_t kPoisonCures[] = {38, 90, 134};
  static constexpr int32_t kCures[] = {39, 137};
  const int32_t magic = CurrentState.I32(GS::kLastMove);
  // Same order as for items: revival first, then the dead are ruled out for all other spells.
  if (OneOf(magic, kRevives)) return !Alive(r);
  if (!Alive(r)) return false;
  if (OneOf(magic, kHeals)) return HpBelowMax(r);
  if (OneOf(magic, kPoisonCures)) return HasStatus(r, 0x0001);
  // 0x200C leaves out bit 0, so a member whose only status is 0x0001 is not eligible for these
  // spells.
  if (OneOf(magic, kCures)) return HasStatus(r, 0x200C);
  if (magic == 91) return HasStatus(r, 0x0004);
  return true;
}

}  // namespace zr3
