/*
 * Runs the battle's modal menus, from filling their rows to acting on the choice. The skill and
 * item lists fill shared row arrays, open at the position kept in CommandMemory, and turn the
 * chosen row back into an id through ListIds; since both use the same arrays, the rows must be
 * rebuilt before a list opens. The choice then travels in CurrentState to the target or item step,
 * whose result is returned. The tactics menu instead edits the battle record directly, and
 * RetreatBattle runs after a yes to the retreat question.
 */
#include "battle/commands/command_menus.h"

#include <array>
#include <cstdio>

#include "battle/actors/participants.h"
#include "battle/commands/command_memory.h"
#include "battle/flow/battle_flow.h"
#include "battle/flow/battle_messages.h"
#include "battle/magic/magic_targets.h"
#include "engine/hooks.h"
#include "engine/mouse.h"
#include "engine/ui/camp_windows.h"
#include "engine/ui/font.h"
#include "engine/ui/message_loops.h"
#include "engine/ui/pointer.h"
#include "engine/ui/sjis.h"
#include "engine/ui/window_list.h"
#include "field/menus/camp_menu.h"
#include "field/menus/camp_settings.h"
#include "field/menus/choice_windows.h"
#include "field/menus/help_box.h"
#include "field/menus/item_use.h"
#include "rules/item_table.h"
#include "rules/magic_table.h"
#include "state/battle_actors.h"
#include "state/game_state.h"

namespace zr3 {

namespace {

using GS = GameState;
using BC = BattleChar;

constexpr int32_t kConfirmSound = 1;

// ---- The lists

constexpr size_t kSkillBytes = 32;
constexpr size_t kSkillTextBytes = 128;
constexpr int32_t kExtraMove = 145;
constexpr int32_t kLinkedMove = 146;  // member 16's, while battle slot 15 is in use
constexpr int32_t kLinkedMember = 16;
constexpr int32_t kFirstUnsealedMove = 25;
constexpr uint32_t kMagicSealed = 1;
constexpr int32_t kBattleItemFlag = 0x01;

ItemCountMenu SkillListWnd;
// The skill list's row texts. They outlive the call, so that the shared text table never points
// at a dead buffer.
std::array<std::array<char, kSkillTextBytes>, kSkillListRows> SkillTexts;

// An id of 0 stands for nothing to choose, so a row outside the array reads like an empty one.
int32_t RowId(int row) {
  return row >= 0 && static_cast<size_t>(row) < ListIds.size() ? ListIds[static_cast<size_t>(row)]
                                                               : 0;
}

// Counts start at 1 because the skill list does not write them, while the item list overwrites
// those of its rows.
void ClearListRows() {
  ListIds.fill(0);
  ListCounts.fill(1);
  ListMarks.fill(0);
}

// Runs the list until it is cancelled or a row with an id is chosen.
int RunForId(SelectMenu& list, uint8_t auto_close) {
  // A row without an id reopens the list, so a list with no rows can be left by cancel alone.
  for (;;) {
    const int chosen = RunWindow(&list, 1, auto_close, 0);
    if (chosen < 0 || RowId(chosen) != 0) return chosen;
  }
}

void Remember(ListPosition& position, const SelectMenu& list) {
  MenuDesc desc;
  list.GetSetup(&desc);
  position = {desc.scroll_top, desc.cursor_row};
}

// Decides whether a listed move is enabled; a refused one still gets its row. A cost equal to the
// MP left is enough: 12 passes with 12 MP and fails with 11. While moves are sealed, numbers below
// 25 are refused whatever they cost.
bool SkillEnabled(int32_t character_id, int32_t move, int32_t cost, const BattleChar& member) {
  if (cost > static_cast<int32_t>(member.U32(BC::kMp))) return false;
  if (CurrentState.U32(GS::kMoveRestriction) == kMagicSealed && move < kFirstUnsealedMove) {
    return false;
  }
  if (character_id != kLinkedMember) return true;
  // A clear absent bit means slot 15 is occupied; member 16 may then use 146 and nothing else, and
  // otherwise anything but 146.
  const bool linked = (BattleChars[kSharedHpSlot].U16(BC::kIdWord) & BC::kAbsent) == 0;
  return linked ? move == kLinkedMove : move != kLinkedMove;
}

// The member's moves of group g into the list work arrays, with their texts in lines.
int BuildSkillRows(int32_t character_id, int32_t g, const BattleChar& member) {
  ClearListRows();
  SpecialMoveEnabled.fill(0);
  SpecialMoveTexts.fill(PackedText());
  const bool extra = CurrentState.U32(GS::kExtraMoves) != 0;
  // A character's list is 32 bytes, one move number per byte, so that of character 3 starts 96
  // bytes in.
  const size_t list = GS::kSkillLists + kSkillBytes * static_cast<size_t>(character_id);
  int rows = 0;
  // A full list of 32 moves has no closing 0: it ends there.
  for (size_t i = 0; i < kSkillBytes && rows < kSkillListRows; ++i) {
    const int32_t move = CurrentState.U8(list + i);
    if (move == 0) break;
    if ((move == kExtraMove || move == kLinkedMove) && !extra) continue;
    if (GetMagicData(move).category != g) continue;
    // Taken after the filters, so the rows have no gaps and the texts, ids, marks and enabled
    // flags share one index.
    const auto row = static_cast<size_t>(rows++);
    const int32_t cost = GetMagicMpCost(move, member);
    std::snprintf(SkillTexts[row].data(), SkillTexts[row].size(), "%-16s %2d", GetMagicName(move),
                  cost);
    SpecialMoveTexts[row] = PackedText(SkillTexts[row].data());
    ListIds[row] = move;
    ListMarks[row] = GetMagicCategoryColor(move);
    SpecialMoveEnabled[row] = SkillEnabled(character_id, move, cost, member) ? 1 : 0;
  }
  return rows;
}

// Continues from the row count passed in, so a second list is appended below the first. An id of 0
// ends the list, while an item unfit for battle is skipped: usable items in slots 0 and 2 become
// rows 0 and 1.
void AddItemRows(int* rows, size_t ids, size_t counts, size_t slots) {
  for (size_t slot = 0; slot < slots && *rows < kItemNameRows; ++slot) {
    const int32_t id = CurrentState.U16(ids + 2 * slot);
    if (id == 0) break;
    if ((GetItemData(id).flags & kBattleItemFlag) == 0) continue;
    const char* name = FindItemNameById(id);
    const auto row = static_cast<size_t>((*rows)++);
    ItemNameTexts[row] = PackedText(name != nullptr ? name : "");
    ListIds[row] = id;
    ListCounts[row] = CurrentState.U16(counts + 2 * slot);
    ListMarks[row] = GetItemCategoryClass(id);
  }
}

// The usable items of the item list, then those of the container list. Every one of the 80 may
// be listed: the list work arrays have a row for each.
int BuildBattleItemRows() {
  ClearListRows();
  ItemNameTexts.fill(PackedText());
  int rows = 0;
  AddItemRows(&rows, GS::kInventoryIds, GS::kInventoryCounts, GS::kInventorySlots);
  AddItemRows(&rows, GS::kKeyItemIds, GS::kKeyItemCounts, GS::kKeyItemSlots);
  return rows;
}

// ---- The tactics

constexpr int kTacticsX = 216;
constexpr int kTacticsY = 32;
constexpr uint8_t kHealingBit = 0x04;
constexpr uint8_t kSharedTactics = 0x1F;  // method, healing, area
// The order must match the rows of TacticsMenu, because the chosen row number is switched on
// directly.
enum TacticsRow { kAreaRow, kMethodRow, kHealingRow, kCopyRow };

void CopyTacticsToParty(uint8_t tactics) {
  for (size_t s = 0; s < kPartyBattleSlots; ++s) {
    if (CurrentState.I32(GS::PartySlot(s)) == -1) continue;
    BattleChar& who = BattleChars[s];
    // The top three bits stay the member's own: 0xA3 receiving 0x0C becomes 0xAC.
    who.SetU8(BC::kTactics, static_cast<uint8_t>((who.U8(BC::kTactics) & ~kSharedTactics) |
                                                 (tactics & kSharedTactics)));
  }
}

void ApplyTacticsRow(BattleChar& who, int row) {
  const uint8_t t = who.U8(BC::kTactics);
  switch (row) {
    case kAreaRow:
      who.SetU8(BC::kTactics, NextArea(t));
      break;
    case kMethodRow:
      who.SetU8(BC::kTactics, NextMethod(t));
      break;
    case kHealingRow:
      who.SetU8(BC::kTactics, t ^ kHealingBit);
      break;
    case kCopyRow:
      CopyTacticsToParty(t);
      break;
    default:
      break;
  }
}

// ---- Retreat

const SjisLiteral kRetreatQuestion("退却しますか？");

}  // namespace

bool SkillListMenu(int32_t character_id, int32_t group) {
  const int slot = FindPartySlot(character_id);
  // Checked before anything is built, since slot and group index the battle records and the memory
  // below.
  if (slot < 0 || group < 0 || group >= kSkillGroups) return false;
  const BattleChar& member = BattleChars[static_cast<size_t>(slot)];
  const int rows = BuildSkillRows(character_id, group, member);
  ListPosition& memory =
      CommandMemory[static_cast<size_t>(slot)].skills[static_cast<size_t>(group)];
  SkillListWnd.Setup({.x = 200,
                      .y = 32,
                      .rows = 8,
                      .columns = 26,
                      .item_count = rows,
                      .cursor_row = memory.cursor_row,
                      .scroll_top = memory.scroll_top,
                      .texts = SpecialMoveTexts.data(),
                      .enabled = SpecialMoveEnabled.data()});
  SkillListWnd.SetFont(&GothicFont);
  SkillListWnd.counts = ListCounts.data();
  SkillListWnd.icons = ListMarks.data();
  SkillListWnd.change_callback = ShowSkillDescriptionAtRow;
  // The remembered position may come from a longer list, so it is fitted to the present row count
  // before the selection is read for the help text.
  FitListCursor(SkillListWnd, rows);
  SetupHelpBox();
  ShowSkillDescriptionAtRow(0, SkillListWnd.GetSelection(), 0);
  const int chosen = RunForId(SkillListWnd, 1);
  // Cancel leaves before Remember, so the stored position changes on a choice alone.
  if (chosen < 0) {
    CloseWindow(&SkillListWnd);
    CloseWindow(&HelpBox);
    return false;
  }
  Remember(memory, SkillListWnd);
  CloseWindow(&HelpBox);
  CloseWindow(&SkillListWnd);
  CloseAutoWindows();
  const int32_t move = RowId(chosen);
  CurrentState.SetI32(GS::kLastMove, move);
  return ChooseBattleMagicTarget(character_id, move);
}

bool BattleItemMenu(int32_t character_id) {
  const int slot = FindPartySlot(character_id);
  if (slot < 0) return false;
  SetupHelpBox();
  const int rows = BuildBattleItemRows();
  ListPosition& memory = CommandMemory[static_cast<size_t>(slot)].items;
  // This list is local, unlike the skill list, so it is closed before the cancel test and thus on
  // both paths.
  ItemCountMenu list;
  list.Setup({.x = 212,
              .y = 32,
              .rows = 8,
              .columns = 23,
              .item_count = rows,
              .cursor_row = memory.cursor_row,
              .scroll_top = memory.scroll_top,
              .texts = ItemNameTexts.data()});
  list.SetFont(&GothicFont);
  list.SetDisabledColour(1);
  list.change_callback = ShowItemDescriptionAtRow;
  list.counts = ListCounts.data();
  list.icons = ListMarks.data();
  FitListCursor(list, rows);
  ShowItemDescriptionAtRow(0, list.GetSelection(), 0);
  const int chosen = RunForId(list, 0);
  CloseWindow(&HelpBox);
  CloseWindow(&list);
  CloseAutoWindows();
  if (chosen < 0) return false;
  Remember(memory, list);
  const int32_t item = RowId(chosen);
  // UseItemInBattle is given the character alone and finds the item through kLastItem; kLastMove
  // is cleared so that an earlier move does not linger beside it.
  CurrentState.SetI32(GS::kLastMove, 0);
  CurrentState.SetI32(GS::kLastItem, GetItemData(item).id);
  const bool used = UseItemInBattle(character_id);
  CloseAutoWindows();
  return used;
}

void AutoTacticsMenu(int32_t character_id) {
  const int slot = FindPartySlot(character_id);
  if (slot < 0) return;
  BattleChar& who = BattleChars[static_cast<size_t>(slot)];
  // The camp lays the same menu out elsewhere: its place is given back afterwards.
  const int camp_x = TacticsMenu.x;
  const int camp_y = TacticsMenu.y;
  TacticsMenu.x = kTacticsX;
  TacticsMenu.y = kTacticsY;
  // Changes go straight into the battle record and cancel does not undo them. ShowBehaviour runs
  // at the top so that a change is shown before the next choice.
  for (;;) {
    ShowBehaviour(who.U8(BC::kTactics));
    const int row = RunWindow(&TacticsMenu, 1, 0, 0);
    if (row == kMenuCancelled) break;
    ApplyTacticsRow(who, row);
  }
  CloseWindow(&TacticsMenu);
  TacticsMenu.x = camp_x;
  TacticsMenu.y = camp_y;
}

void BattleSystemMenu() {
  Hooks.play_se(kConfirmSound, 1, 0, 0);
  // Taken before the question opens, so that the pointer can glide back to where the player left
  // it.
  const platform::Point pointer = GetVirtualMousePos();
  DrawBattleFrames(2, true);
  if (ConfirmRetreat()) RetreatBattle();
  GlideMouseTo(pointer.x, pointer.y);
}

bool ConfirmRetreat() {
  Window question;
  question.Setup({.x = 248, .y = 240, .columns = 14, .rows = 2});
  question.SetFont(&GothicFont);
  question.SetText(PackedText(kRetreatQuestion));
  OpenWindow(&question, 1);
  const bool yes = AskYesNo(456, 240, false, true);
  // The question window is local and OpenWindow was given its address, so it must be closed before
  // the function returns.
  CloseAutoWindows();
  return yes;
}

}  // namespace zr3
