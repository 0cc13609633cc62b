/*
 * Runs the field's pause menu as a loop: open the windows, let the player pick an entry, close the
 * side windows, run that entry's screen, and repeat until the exit flag is set. The item, gem and
 * move lists share parallel row arrays for ids, counts and marks, so each screen rebuilds them
 * before running its list and turns the chosen row back into an id through them. The chosen move
 * or item is handed on through two fields of the game state. Moves are first filtered into a
 * per-member row of the game state and then turned into list lines.
 */
#include "field/menus/camp_menu.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/display.h"
#include "engine/frame_step.h"
#include "engine/hooks.h"
#include "engine/input.h"
#include "engine/mouse.h"
#include "engine/screen_picture.h"
#include "engine/ui/camp_windows.h"
#include "engine/ui/font.h"
#include "engine/ui/message_loops.h"
#include "engine/ui/pointer.h"
#include "engine/ui/sjis.h"
#include "engine/ui/window_list.h"
#include "field/battle_hooks.h"
#include "field/map/place_names.h"
#include "field/menus/camp_settings.h"
#include "field/menus/choice_windows.h"
#include "field/menus/equip_screen.h"
#include "field/menus/help_box.h"
#include "field/menus/item_use.h"
#include "platform/input.h"
#include "rules/equipment.h"
#include "rules/item_table.h"
#include "rules/items.h"
#include "rules/magic_table.h"
#include "rules/move_tables.h"
#include "state/game_state.h"

namespace zr3 {

uint8_t CloseCampMenu = 0;
Window MoneyWindow;
std::array<IconPart, 4> CampPictures;

namespace {

using GS = GameState;
using BC = BattleChar;

constexpr int32_t kOpenSound = 1;
constexpr int32_t kCellSize = 16;

// The main menu's rows.
enum CampEntry { kMagicEntry, kEquipEntry, kItemEntry, kGemEntry, kBattleEntry, kSystemEntry };

// The four pictures: palette bank, frame base and flags, and where each frame index sits.
constexpr int32_t kPicturePalette = 720;
constexpr int32_t kPictureFrames = 1792;
constexpr int32_t kPictureFlags = 64;
constexpr int32_t kPicturePlaces[4][2] = {{400, 344}, {528, 344}, {432, 88}, {560, 88}};

// The money window's text: Gold, a new line, R.
const SjisLiteral kGoldFormat("%. %d6Ｇ");
const SjisLiteral kRFormat(" %d6Ｒ");
constexpr uint8_t kNewLine = 0x01;
uint8_t MoneyText[64];

const SjisLiteral kSortRow("アイテム自動並び替え");
// Non-zero, so RunListForId accepts the row, and negative, so it cannot match an item id, which is
// read as an unsigned 16-bit value.
constexpr int32_t kSortValue = -2;
constexpr int32_t kSortMark = 29;

constexpr int32_t kFirstGem = 180;
constexpr int32_t kGemRows = 24;
constexpr int32_t kMissingGemName = 489;

constexpr size_t kSkillRowBytes = 32;
constexpr size_t kSkillLineBytes = 48;
std::array<std::array<char, kSkillLineBytes>, kSkillListRows> SkillLines;
// The member whose moves the list showed last in this camp menu; -1 none.
int32_t LastSkillMember = -1;

void PlaySound(int32_t n) {
  Hooks.play_se(n, 1, 0, 0);
}

// An actor stands on a whole cell when both fine coordinates are multiples of 16: 32 is on a cell,
// 40 is halfway to the next.
bool BetweenCells(size_t actor) {
  return (CurrentState.I32(GS::Actor(actor) + GS::kActorFineX) % kCellSize) != 0 ||
         (CurrentState.I32(GS::Actor(actor) + GS::kActorFineY) % kCellSize) != 0;
}

bool PartyBetweenCells() {
  // A follower value outside the actor slots counts as no follower and must not be used as an
  // index.
  const int32_t follower = CurrentState.I32(GS::kFollower);
  const bool has_follower = follower >= 0 && static_cast<size_t>(follower) < GS::kActorSlots;
  return BetweenCells(0) || (has_follower && BetweenCells(static_cast<size_t>(follower)));
}

// Formatted once when the menu opens: the window keeps these amounts while it is open.
void FormatMoneyText() {
  // The two lines are joined into one format, so the arguments below must stay in the order Gold,
  // R. The array starts zeroed, which leaves the joined text terminated.
  uint8_t format[32] = {};
  const size_t gold = kGoldFormat.size();
  std::memcpy(format, kGoldFormat.bytes(), gold);
  format[gold] = kNewLine;
  std::memcpy(format + gold + 1, kRFormat.bytes(), kRFormat.size());
  const TextArg args[2] = {CurrentState.I32(GS::kGold), CurrentState.I32(GS::kR)};
  MoneyWindow.SetText(PackText(MoneyText, sizeof MoneyText, format, args, 2));
}

void OpenCampWindows() {
  // Filled again on every pass of the menu loop, because the buffer is shared and the save list
  // may have put another name in it.
  CenterPlaceName(CurrentState.U32(GS::kPlaceName));
  PlaceNameBox.Setup({.x = 240, .y = 32, .columns = 16, .rows = 1});
  PlaceNameBox.SetFont(&GothicFont);
  PlaceNameBox.SetText(PlaceNameBuffer);
  MoneyWindow.Setup({.x = 56, .y = 240, .columns = 8, .rows = 2});
  MoneyWindow.SetFont(&GothicFont);
  OpenWindow(&MoneyWindow, 0);
  OpenWindow(&PlaceNameBox, 0);
  for (size_t k = 0; k < CampPictures.size(); ++k) {
    CampPictures[k].Setup(kPicturePlaces[k][0], kPicturePlaces[k][1], kPicturePalette,
                          kPictureFrames, static_cast<int32_t>(k), kPictureFlags);
    OpenWindow(&CampPictures[k], 0);
  }
}

void CloseCampWindows() {
  CloseWindow(&MoneyWindow);
  CloseWindow(&PlaceNameBox);
  for (IconPart& picture : CampPictures) CloseWindow(&picture);
}

void RunCampEntry(int entry) {
  switch (entry) {
    case kMagicEntry:
      MagicSkillMenu();
      break;
    case kEquipEntry:
      EquipScreen();
      break;
    case kItemEntry:
      ItemScreen();
      break;
    case kGemEntry:
      GemList();
      break;
    case kBattleEntry:
      BattleSettingsScreen();
      break;
    case kSystemEntry:
      SystemMenuScreen();
      break;
    // A cancelled menu gives a negative entry, which matches no case and so ends the menu loop.
    default:
      CloseCampMenu = 1;
      break;
  }
}

// Turns a list row into its id. Rows outside the array give 0, the same value as a row that holds
// nothing, so callers need just one test.
int32_t RowId(int32_t row) {
  return row >= 0 && static_cast<size_t>(row) < ListIds.size() ? ListIds[static_cast<size_t>(row)]
                                                               : 0;
}

// Runs a list until a row with an id is chosen or the list is cancelled.
int RunListForId(SelectMenu& list, int rows) {
  for (;;) {
    const int chosen = RunWindow(&list, 1, 0, 0);
    // The test is for non-zero, not positive, so the sort row with id -2 can be chosen. A row with
    // id 0, such as a gem that is not owned, sends the player back into the list.
    if (chosen < 0 || (chosen < rows && RowId(chosen) != 0)) return chosen;
  }
}

// Appends one row across the four parallel arrays and advances the count. Callers must keep the
// total within the arrays and leave one text entry free for the empty text they put after the last
// row.
void AddListRow(int* rows, PackedText text, int32_t id, int32_t count, int32_t mark) {
  const size_t row = static_cast<size_t>((*rows)++);
  ItemNameTexts[row] = text;
  ListIds[row] = id;
  ListCounts[row] = count;
  ListMarks[row] = mark;
}

// The used slots of one of the party's item lists.
void AddItemRows(int* rows, size_t ids, size_t counts, size_t slots) {
  for (size_t slot = 0; slot < slots; ++slot) {
    const int32_t id = CurrentState.U16(ids + 2 * slot);
    // Empty slots may lie between used ones, so they are skipped instead of ending the scan; list
    // rows therefore do not match slot numbers.
    if (id == 0) continue;
    AddListRow(rows, PackedText(GetItemName(id)), id, CurrentState.U16(counts + 2 * slot),
               GetItemCategoryClass(id));
  }
}

int BuildItemRows() {
  // Clears ids left by a longer list built earlier, which RowId would otherwise still return for
  // rows past the new end.
  ListIds.fill(0);
  int rows = 0;
  // Row 0 is the sort command, so the list has a row even when the party carries nothing, and
  // items start at row 1.
  AddListRow(&rows, PackedText(kSortRow), kSortValue, 1, kSortMark);
  AddItemRows(&rows, GS::kInventoryIds, GS::kInventoryCounts, GS::kInventorySlots);
  AddItemRows(&rows, GS::kKeyItemIds, GS::kKeyItemCounts, GS::kKeyItemSlots);
  ItemNameTexts[static_cast<size_t>(rows)] = PackedText();
  return rows;
}

// Lays a camp list out again over rows of the list work arrays: its place and size stay those
// of the start-up layout, its cursor where it was.
void RelayList(SelectMenu& list, int rows, const PackedText* texts, const int32_t* enabled,
               MenuChangeCallback row_hook) {
  MenuDesc desc;
  list.GetSetup(&desc);
  desc.item_count = rows;
  desc.texts = texts;
  desc.enabled = enabled;
  list.Setup(desc);
  list.change_callback = row_hook;
  FitListCursor(list, rows);
}

void SetupItemList(int rows) {
  RelayList(ItemListMenu, rows, ItemNameTexts.data(), nullptr, ShowItemDescriptionAtRow);
  ItemListMenu.counts = ListCounts.data();
  ItemListMenu.icons = ListMarks.data();
}

// The chosen item's command; true when the item screen must close.
bool UseListedItem(int32_t id) {
  if (id == kSortValue) {
    AutoSortInventory();
    return false;
  }
  // After a choice one of these two fields holds an id and the other is 0; RunSkillList writes
  // them the other way round. UseItemInField takes no argument, so the id has to be stored before
  // the command runs.
  CurrentState.SetI32(GS::kLastMove, 0);
  CurrentState.SetI32(GS::kLastItem, id);
  switch (ItemCommandMenu(id)) {
    case kItemCommandUse:
      return UseItemInField();
    case kItemCommandDiscard:
      RemoveItem(id, 1);
      return false;
    default:
      return false;
  }
}

// Each gem keeps its own row whether owned or not. With owned bits 0x5, rows 0 and 2 show items
// 180 and 182, while row 1 shows the placeholder name with id 0 and cannot be chosen.
int BuildGemRows() {
  ListIds.fill(0);
  const uint32_t owned = CurrentState.U32(GS::kGemBits);
  int rows = 0;
  for (int32_t k = 0; k < kGemRows; ++k) {
    const int32_t gem = kFirstGem + k;
    if (owned >> k & 1u) {
      AddListRow(&rows, PackedText(GetItemName(gem)), gem, 1, GetItemCategoryClass(gem));
    } else {
      AddListRow(&rows, PackedText(GetItemName(kMissingGemName)), 0, 1, GetItemCategoryClass(0));
    }
  }
  ItemNameTexts[static_cast<size_t>(rows)] = PackedText();
  return rows;
}

void SetupGemGrid(int rows) {
  RelayList(ItemGridMenu, rows, ItemNameTexts.data(), nullptr, ShowItemDescriptionAtRow);
  ItemGridMenu.icons = ListMarks.data();
}

// The member whose moves to show, or 0 when there is none or the choice was cancelled.
int ChooseCaster() {
  const int chosen = SelectPartyMember(152, 16, true, true, false, false, true);
  CloseAutoWindows();
  return chosen;
}

int BuildSkillRows(int32_t member) {
  // Must come first: it fills both the id row read below and the usable flags that SetupSkillList
  // passes to the menu.
  BuildFieldSkillList(member);
  ListIds.fill(0);
  const BattleChar caster = CurrentState.MemberRecord(static_cast<size_t>(member));
  const size_t row = GS::kSkillLists + kSkillRowBytes * static_cast<size_t>(member);
  int rows = 0;
  for (size_t i = 0; i < kSkillRowBytes; ++i) {
    const int32_t id = CurrentState.U8(row + i);
    // Ids are packed from the front and the rest of the row is zeroed, so the first 0 ends the
    // list. Up to there i and rows are equal, which lets i index the arrays. A full row has no 0
    // and ends with the loop.
    if (id == 0) break;
    std::array<char, kSkillLineBytes>& line = SkillLines[i];
    // The padding counts bytes, so the costs line up for names of up to 16 bytes, or eight
    // double-byte characters. snprintf cuts a longer line at 47 bytes plus the terminator.
    std::snprintf(line.data(), line.size(), "%-16s %2d", GetMagicName(id),
                  GetMagicMpCost(id, caster));
    SpecialMoveTexts[i] = PackedText(line.data());
    ListIds[i] = id;
    ListCounts[i] = 1;
    ListMarks[i] = GetMagicCategoryColor(id);
    ++rows;
  }
  SpecialMoveTexts[static_cast<size_t>(rows)] = PackedText();
  return rows;
}

void SetupSkillList(int rows) {
  RelayList(SpecialMoveMenu, rows, SpecialMoveTexts.data(), SpecialMoveEnabled.data(),
            ShowSkillDescriptionAtRow);
  SpecialMoveMenu.counts = ListCounts.data();
  SpecialMoveMenu.icons = ListMarks.data();
}

// One run of the member's move list; a chosen move is used.
void RunSkillList(int32_t member) {
  // The cursor stays put while the same member's list is shown again, for instance after using a
  // move. It is reset for another member, whose list may be quite different.
  if (member != LastSkillMember) SpecialMoveMenu.ResetCursor();
  LastSkillMember = member;
  const int rows = BuildSkillRows(member);
  SetupSkillList(rows);
  // Calls the cursor hook by hand so that the description matches the starting row before the
  // cursor has moved.
  ShowSkillDescriptionAtRow(0, SpecialMoveMenu.GetSelection(), 0);
  const int chosen = RunListForId(SpecialMoveMenu, rows);
  if (chosen >= 0) {
    CurrentState.SetI32(GS::kLastMove, RowId(chosen));
    CurrentState.SetI32(GS::kLastItem, 0);
    // The hook is given just the member, so the move id must already be in kLastMove.
    BattleHooks.use_field_magic(member);
  }
  CloseWindow(&SpecialMoveMenu);
  CloseAutoWindows();
}

// The member's candidate moves in list order, before the level test.
std::vector<int32_t> SkillCandidates(int32_t member) {
  std::vector<int32_t> ids;
  if (member >= 0 && static_cast<size_t>(member) < GS::kGemHolders) {
    // The gem lock removes the moves that come from gems; the level moves added at the end remain.
    if (CurrentState.U32(GS::kMoveRestriction) != kGemLock) {
      for (size_t k = 0; k < GS::kGemSlotCount; ++k) {
        const int32_t gem = CurrentState.I32(GS::GemSlot(static_cast<size_t>(member), k));
        if (gem == 0) continue;
        const GemMoveRow& moves = GemMoves(gem);
        ids.insert(ids.end(), moves.begin(), moves.end());
      }
    }
  } else {
    const bool extra = CurrentState.U32(GS::kExtraMoves) != 0;
    for (int32_t id : OwnMoves(member)) {
      // These two moves are offered only while kExtraMoves is set.
      if ((id == 145 || id == 146) && !extra) continue;
      ids.push_back(id);
    }
  }
  const MemberMoveRow& level_moves = LevelMoves(member);
  ids.insert(ids.end(), level_moves.begin(), level_moves.end());
  return ids;
}

}  // namespace

void FitListCursor(SelectMenu& list, int32_t rows) {
  // Nothing changes for an empty list or a cursor that still lies inside it. Otherwise, with 13
  // rows, 8 visible, scroll_top 10 and cursor_row 3, the position 13 is past the end; scroll_top
  // becomes 5 and cursor_row 7, which is row 12, the last.
  if (rows <= 0 || list.scroll_top + list.cursor_row < rows) return;
  list.scroll_top = std::max(rows - list.visible_rows, 0);
  list.cursor_row = rows - 1 - list.scroll_top;
}

int CampMenu(uint16_t input) {
  if (!(input & kInputCancel)) {
    // F10 is looked at only when cancel is not pressed, so cancel wins when both are down. RamLoad
    // returns here if the player declines, and the frame still counts as used.
    if (!platform::KeyIsDown(platform::Key::F10)) return 0;
    RamLoad();
    return 1;
  }
  // Between cells the press is dropped and not remembered; the player has to press cancel again.
  if (PartyBetweenCells()) return 0;
  PlaySound(kOpenSound);
  FormatMoneyText();
  CloseCampMenu = 0;
  // The field's box is the same window that OpenCampWindows sets up at another place, so it has to
  // be closed first.
  ClosePlaceNameBox();
  const platform::Point pointer = GetVirtualMousePos();
  CampMenuWnd.ResetCursor();
  // No member has this id, so the first move list of this visit starts with its cursor reset.
  LastSkillMember = -1;
  while (!CloseCampMenu) {
    OpenCampWindows();
    const int entry = RunWindow(&CampMenuWnd, 1, 0, 0);
    CloseCampWindows();
    RunCampEntry(entry);
    CloseAutoWindows();
  }
  CloseWindow(&CampMenuWnd);
  // Presents the scene twice, so that both display pages lose the menu.
  for (int page = 0; page < 2; ++page) {
    RenderScene();
    DrawWindows();
    PresentWithCursor();
  }
  // Puts the pointer back where it was when the menu opened.
  GlideMouseTo(pointer.x, pointer.y);
  return 1;
}

void ItemScreen() {
  SetupHelpBox();
  ItemListMenu.ResetCursor();
  for (;;) {
    // Rebuilt on every pass, since using, discarding or sorting changes the inventory behind the
    // rows.
    const int rows = BuildItemRows();
    SetupItemList(rows);
    ShowItemDescriptionAtRow(0, ItemListMenu.GetSelection(), 0);
    const int chosen = RunListForId(ItemListMenu, rows);
    // The order matters: a cancelled list gives a negative row, which must not reach
    // UseListedItem. The exit flag is read last because using an item may have set it.
    if (chosen < 0 || UseListedItem(RowId(chosen)) || CloseCampMenu) break;
    OpenWindow(&ItemListMenu, 0);
    TransitionWithWindows();
  }
  CloseWindow(&HelpBox);
  CloseWindow(&ItemListMenu);
  CloseAutoWindows();
}

void GemList() {
  SetupHelpBox();
  ItemGridMenu.ResetCursor();
  for (;;) {
    const int rows = BuildGemRows();
    SetupGemGrid(rows);
    ShowItemDescriptionAtRow(0, ItemGridMenu.GetSelection(), 0);
    const int chosen = RunListForId(ItemGridMenu, rows);
    if (chosen < 0) break;
    // Choosing a gem only records its id; the list then runs again until it is cancelled or the
    // exit flag is set.
    CurrentState.SetI32(GS::kLastItem, RowId(chosen));
    if (CloseCampMenu) break;
    TransitionWithWindows();
  }
  CloseWindow(&HelpBox);
  CloseWindow(&ItemGridMenu);
  CloseAutoWindows();
}

void MagicSkillMenu() {
  SetupHelpBox();
  ResetPartySelectCursor();
  // The choice is the member id plus one, so that 0 can mean cancelled: 1 stands for member 0.
  for (int chosen = ChooseCaster(); chosen > 0; chosen = ChooseCaster()) {
    RunSkillList(chosen - 1);
    if (CloseCampMenu) break;
  }
  CloseWindow(&HelpBox);
}

void BuildFieldSkillList(int32_t member) {
  // Cleared before the range check, so an invalid member leaves no flag from an earlier list.
  SpecialMoveEnabled.fill(0);
  if (member < 0 || static_cast<size_t>(member) >= GS::kMemberCount) return;
  const size_t row = GS::kSkillLists + kSkillRowBytes * static_cast<size_t>(member);
  // The cleared bytes become the end mark that BuildSkillRows looks for.
  for (size_t i = 0; i < kSkillRowBytes; ++i) CurrentState.SetU8(row + i, 0);
  const BattleChar record = CurrentState.MemberRecord(static_cast<size_t>(member));
  const uint32_t level = record.U16(BC::kLevel);
  const uint32_t mp = record.U32(BC::kMp);
  size_t listed = 0;
  for (int32_t id : SkillCandidates(member)) {
    // A move of level 12 is listed from level 12 on. Skipped ids take no place, so the listed ones
    // stay packed.
    if (id == 0 || static_cast<uint32_t>(GetMagicData(id).level) > level) continue;
    if (listed == kSkillRowBytes) break;
    const int32_t cost = GetMagicMpCost(id, record);
    // A move that cannot be used is still listed, with flag 0: it lacks the field-use flag or
    // costs too much, such as 8 MP with 7 left. A negative cost counts as 0; converted to unsigned
    // directly, it would exceed any MP.
    const bool usable = (GetMagicData(id).flags & kMagicFieldUse) != 0 &&
                        static_cast<uint32_t>(std::max(cost, 0)) <= mp;
    // The row stores one byte per move, so ids must stay below 256.
    CurrentState.SetU8(row + listed, static_cast<uint8_t>(id));
    SpecialMoveEnabled[listed] = usable ? 1 : 0;
    ++listed;
  }
}

int ShowSkillDescriptionAtRow(int32_t /*user_value*/, int32_t row, int32_t /*zero*/) {
  ShowSkillDescription(RowId(row));
  return 0;
}

int ShowItemDescriptionAtRow(int32_t /*user_value*/, int32_t row, int32_t /*zero*/) {
  ShowItemDescription(RowId(row));
  return 0;
}

}  // namespace zr3
