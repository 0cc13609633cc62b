/*
 * Carries out the use of an item, on the map and in battle, by looking its id up in constant
 * tables. On the map, UseItemInField runs the map's script, reads the item in use, asks for a
 * target where one is needed and hands over to a member effect, a list, a document or the world
 * map. In battle the work has two stages: UseItemInBattle records the item and target in the
 * user's record, and ItemBattleAction later takes the item and casts its magic. The list screens
 * share static row arrays, which are filled before the list runs.
 */
#include "field/menus/item_use.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "engine/display.h"
#include "engine/hooks.h"
#include "engine/loaders.h"
#include "engine/screen_picture.h"
#include "engine/text_table.h"
#include "engine/timers.h"
#include "engine/ui/camp_windows.h"
#include "engine/ui/font.h"
#include "engine/ui/message_loops.h"
#include "engine/ui/message_window.h"
#include "engine/ui/sjis.h"
#include "engine/ui/window_list.h"
#include "engine/work_areas.h"
#include "field/battle_hooks.h"
#include "field/menus/camp_menu.h"
#include "field/menus/choice_windows.h"
#include "field/menus/help_box.h"
#include "field/script/script.h"
#include "field/view/status_panels.h"
#include "field/view/world_map.h"
#include "rules/item_table.h"
#include "rules/items.h"
#include "rules/magic_table.h"
#include "state/battle_actors.h"
#include "state/game_state.h"

namespace zr3 {

ScrollMenu OwnedItemList;
ScrollMenu MonsterList;

namespace {

using GS = GameState;
using BC = BattleChar;

constexpr int32_t kHealSound = 11;
constexpr int32_t kReviveSound = 12;
constexpr int32_t kCureSound = 30;
constexpr uint16_t kUseWaitUnits = 30;

// ---- Member effects

enum class Effect { Heal, MpHeal, HpMpHeal, Cure, Revive, FullRevive };

// One row of the field effects. A magic of 0 means that no amount is worked out, and status
// matters to Cure alone.
struct MemberEffect {
  int32_t item;
  Effect effect;
  int32_t magic;    // whose power the amount is
  uint32_t status;  // the status bits a cure clears
};

// A status mask may cover several bits, and one of them being set is enough for the item to work.
// Item 311 with 0x2004 helps a member whose status is 0x0004; 0x200F includes the masks of items
// 310, 311 and 313.
constexpr MemberEffect kMemberEffects[] = {
    {300, Effect::Heal, 31, 0},     {301, Effect::Heal, 32, 0},      {317, Effect::Heal, 32, 0},
    {302, Effect::Heal, 34, 0},     {303, Effect::MpHeal, 104, 0},   {304, Effect::MpHeal, 105, 0},
    {305, Effect::MpHeal, 106, 0},  {310, Effect::Cure, 0, 0x0001},  {311, Effect::Cure, 0, 0x2004},
    {313, Effect::Cure, 0, 0x0008}, {314, Effect::Cure, 0, 0x200F},  {319, Effect::Cure, 0, 0x200F},
    {312, Effect::Revive, 0, 0},    {315, Effect::FullRevive, 0, 0}, {318, Effect::HpMpHeal, 43, 0},
};
constexpr int32_t kPartyRestoreItem = 321;

// ---- Battle actions: the magic each consumable casts.

struct BattleAction {
  int32_t item;
  int32_t magic;
};

// An item missing here cannot be used as a battle command, whatever effect it has on the map.
constexpr BattleAction kBattleActions[] = {
    {300, 156}, {301, 157}, {317, 157}, {302, 158}, {303, 104}, {304, 105}, {305, 106},
    {310, 38},  {311, 40},  {312, 35},  {313, 41},  {314, 42},  {319, 42},  {315, 37},
    {316, 108}, {318, 43},  {320, 110}, {322, 188}, {323, 189}, {324, 164},
};

// ---- Key items

enum class ListUse { Read, Browse, Describe };

// A list of the items owned in one word of bits.
struct OwnedSet {
  // Bit k of the word stands for item first + k, so count must not exceed 32, the bits of the word
  // and the rows of the arrays below.
  size_t word;
  int32_t item;
  int32_t first;
  int32_t count;
  ListUse use;
};

// The two Read sets take their texts by id - 450, which gives texts 0 to 22 and 25 to 37. The
// documents below use 40 to 43, so the ranges do not meet.
constexpr OwnedSet kOwnedSets[] = {
    {GS::kCollectionBitsA, 398, 450, 23, ListUse::Read},
    {GS::kCollectionBitsB, 399, 475, 13, ListUse::Read},
    {GS::kCategory16Bits, 427, 240, 14, ListUse::Browse},
    {GS::kFormationBits, 428, 210, 22, ListUse::Describe},
};
constexpr int32_t kOwnedRowsMax = 32;

struct Document {
  int32_t item;
  size_t text;
};
constexpr Document kDocuments[] = {{404, 41}, {405, 42}, {406, 43}, {426, 40}};

constexpr int32_t kFirstCollectionItem = 450;
constexpr int32_t kMonsterListItem = 407;
constexpr int32_t kWorldMapItem = 429;

// The monster texts: per monster a byte 0, a signed level byte, an element byte 0-6, a byte 3,
// then a line of fixed layout whose level, element and count this list fills in.
constexpr int32_t kMonsterKinds = 200;
constexpr size_t kMonsterLineStart = 4;
// The count takes three bytes from offset 21, so its last byte is at offset 23 and a line needs at
// least 24 bytes.
constexpr size_t kMonsterLineBytes = 24;  // the line reaches at least to the count
constexpr size_t kLevelAt = 2;
constexpr size_t kElementAt = 18;
constexpr size_t kCountAt = 21;
const SjisLiteral kElementNames("　地水火風光闇");
constexpr uint8_t kElementCount = 7;

// The extra element here and in MonsterTexts holds the empty text that ends the list when every
// row is taken.
std::array<PackedText, kOwnedRowsMax + 1> OwnedItemTexts;
std::array<int32_t, kOwnedRowsMax> OwnedItemIds;
std::array<PackedText, kMonsterKinds + 1> MonsterTexts;

void PlaySound(int32_t n) {
  Hooks.play_se(n, 1, 0, 0);
}

// The changed member values on both display pages.
void ShowPartyPanels() {
  for (int page = 0; page < 2; ++page) {
    DrawPartyStatus();
    PresentWithCursor();
  }
}

void WaitForUse() {
  StartTimerC(kUseWaitUnits);
  WaitTimerCPresent();
}

// The member number is used as an index without a test, so callers must pass a valid one, counted
// from 0.
size_t MemberField(int32_t member, size_t field) {
  return GS::Member(static_cast<size_t>(member)) + field;
}

uint32_t Field(int32_t member, size_t field) {
  return CurrentState.U32(MemberField(member, field));
}

void SetField(int32_t member, size_t field, uint32_t value) {
  CurrentState.SetU32(MemberField(member, field), value);
}

// value + amount, never above maximum.
uint32_t AddUpTo(uint32_t value, int32_t amount, uint32_t maximum) {
  // Adding in 64 bits keeps a large value from wrapping below the maximum. 90 + 30 with a maximum
  // of 100 gives 100, and a negative amount adds nothing.
  const uint64_t sum = uint64_t{value} + static_cast<uint64_t>(std::max(amount, 0));
  return static_cast<uint32_t>(std::min<uint64_t>(sum, maximum));
}

// Tells whether the effect would change anything for the member; UseOnMember asks this before it
// takes the item. Healing and curing need a living member, reviving one at 0 HP.
bool Applies(const MemberEffect& e, int32_t m) {
  const bool alive = Field(m, BC::kHp) > 0;
  const bool hp_short = Field(m, BC::kHp) < Field(m, BC::kMaxHp);
  const bool mp_short = Field(m, BC::kMp) < Field(m, BC::kMaxMp);
  switch (e.effect) {
    case Effect::Heal:
      return alive && hp_short;
    case Effect::MpHeal:
      return alive && mp_short;
    case Effect::HpMpHeal:
      return alive && (hp_short || mp_short);
    case Effect::Cure:
      return alive && (Field(m, BC::kStatus) & e.status) != 0;
    case Effect::Revive:
    case Effect::FullRevive:
      return !alive;
  }
  return false;
}

int32_t SoundOf(Effect effect) {
  switch (effect) {
    case Effect::Cure:
      return kCureSound;
    case Effect::Revive:
    case Effect::FullRevive:
      return kReviveSound;
    default:
      return kHealSound;
  }
}

void Restore(int32_t m) {
  SetField(m, BC::kStatus, 0);
  SetField(m, BC::kHp, Field(m, BC::kMaxHp));
  SetField(m, BC::kMp, Field(m, BC::kMaxMp));
}

void Change(const MemberEffect& e, int32_t m, int32_t amount) {
  switch (e.effect) {
    case Effect::Heal:
      SetField(m, BC::kHp, AddUpTo(Field(m, BC::kHp), amount, Field(m, BC::kMaxHp)));
      break;
    case Effect::HpMpHeal:
      // One amount serves both values: it is added to HP here and, through the fallthrough, to MP,
      // each held to its own maximum.
      SetField(m, BC::kHp, AddUpTo(Field(m, BC::kHp), amount, Field(m, BC::kMaxHp)));
      [[fallthrough]];
    case Effect::MpHeal:
      SetField(m, BC::kMp, AddUpTo(Field(m, BC::kMp), amount, Field(m, BC::kMaxMp)));
      break;
    case Effect::Cure:
      SetField(m, BC::kStatus, Field(m, BC::kStatus) & ~e.status);
      break;
    case Effect::Revive:
      SetField(m, BC::kStatus, 0);
      SetField(m, BC::kHp, 1);
      break;
    case Effect::FullRevive:
      Restore(m);
      break;
  }
}

// Nothing is used up when there is no target, the condition fails or the item is gone (a use
// script may have taken it).
void UseOnMember(const MemberEffect& e, int32_t id, int32_t target) {
  CloseAutoWindows();
  if (target < 0 || !Applies(e, target)) return;
  // The power is worked out from the target's record, not from that of whoever uses the item, and
  // before the wait and the change.
  const int32_t amount =
      e.magic != 0 ? GetMagicPower(e.magic, CurrentState.MemberRecord(static_cast<size_t>(target)))
                   : 0;
  if (!RemoveItem(id, 1)) return;
  WaitForUse();
  Change(e, target, amount);
  PlaySound(SoundOf(e.effect));
  ShowPartyPanels();
}

void RestoreParty() {
  CloseAutoWindows();
  // The item is taken first, and when none is left nobody is restored. Unlike the single-member
  // effects, this one has no condition: it is used up even if the whole party is already at full
  // HP and MP.
  if (!RemoveItem(kPartyRestoreItem, 1)) return;
  WaitForUse();
  PlaySound(kReviveSound);
  for (size_t slot = 0; slot < GS::kPartySlotCount; ++slot) {
    const int32_t m = CurrentState.I32(GS::PartySlot(slot));
    if (m < 0 || static_cast<size_t>(m) >= GS::kMemberCount) continue;
    // A member may fill a party slot and still be marked absent; such a member is left as they
    // are.
    if (CurrentState.U16(MemberField(m, BC::kIdWord)) & BC::kAbsent) continue;
    Restore(m);
  }
  ShowPartyPanels();
}

// The member the item is used on: a choice for items aimed at one member, else none (-1).
int32_t ChooseTarget(int32_t id) {
  if (GetItemData(id).target != 1) return -1;
  CloseAutoWindows();
  const int chosen = SelectPartyMember(392, 16, true, false, true, false, false);
  // The selection counts from 1, with 0 and below for no choice. Member 3 comes back as 4 and is
  // returned as 3, and a cancelled choice becomes the same -1 as an item without a target.
  return chosen > 0 ? chosen - 1 : -1;
}

// ---- Texts and lists

// Key-item text k in the message window.
void ShowKeyItemText(size_t k) {
  // The texts are loaded before TableScratch is read. If loading fails or there is no entry k, the
  // message window stays untouched.
  if (!LoadKeyItemTexts()) return;
  const std::span<const uint8_t> text = TableText(TableScratch(), k);
  if (text.data() == nullptr) return;
  MessageWindow.SetPos(120, 238);
  RunMessage(text.data());
  CloseMessage();
}

void ShowDocument(size_t text) {
  CloseAutoWindows();
  CloseWindow(&HelpBox);
  ShowKeyItemText(text);
}

// Sets up a list anew; the cursor stays where it was (on the last row when the list shrank).
void SetupList(ScrollMenu& list, MenuDesc desc) {
  // The old position has to be copied into desc before Setup applies it; FitListCursor then pulls
  // it back inside the new row count.
  desc.cursor_row = list.cursor_row;
  desc.scroll_top = list.scroll_top;
  list.Setup(desc);
  list.SetFont(&GothicFont);
  FitListCursor(list, desc.item_count);
}

int BuildOwnedRows(const OwnedSet& set) {
  const uint32_t bits = CurrentState.U32(set.word);
  int rows = 0;
  for (int32_t k = 0; k < set.count; ++k) {
    // With first 450 and bits 101 in binary, rows 0 and 1 become items 450 and 452. OwnedItemIds
    // keeps this mapping, because a row number alone no longer tells the item.
    if (!(bits >> k & 1u)) continue;
    OwnedItemIds[static_cast<size_t>(rows)] = set.first + k;
    OwnedItemTexts[static_cast<size_t>(rows)] = PackedText(GetItemName(set.first + k));
    ++rows;
  }
  OwnedItemTexts[static_cast<size_t>(rows)] = PackedText();
  return rows;
}

int ShowOwnedItemDescription(int32_t /*user_value*/, int32_t row, int32_t /*zero*/) {
  // A row outside the list, as in an empty one, passes id 0, which closes the help box.
  const bool listed = row >= 0 && row < OwnedItemList.item_count;
  ShowItemDescription(listed ? OwnedItemIds[static_cast<size_t>(row)] : 0);
  return 0;
}

void OwnedItemScreen(const OwnedSet& set) {
  CloseAutoWindows();
  if (set.use == ListUse::Read) CloseWindow(&HelpBox);
  // The cursor is reset once, outside the loop, so that after reading an entry the list returns to
  // the same row.
  OwnedItemList.ResetCursor();
  for (;;) {
    const int rows = BuildOwnedRows(set);
    SetupList(OwnedItemList, {.x = 424,
                              .y = 32,
                              .rows = 16,
                              .columns = 22,
                              .item_count = rows,
                              .texts = OwnedItemTexts.data()});
    if (set.use == ListUse::Describe) {
      OwnedItemList.change_callback = ShowOwnedItemDescription;
      // Called directly once so that the description of the current row is set before the list
      // starts to run.
      ShowOwnedItemDescription(0, OwnedItemList.GetSelection(), 0);
    } else {
      // OwnedItemList serves all the sets, so a callback left from a Describe list must be removed
      // here.
      OwnedItemList.change_callback = nullptr;
    }
    const int chosen = RunWindow(&OwnedItemList, 1, 0, 0);
    // A Describe list ends on any answer, since its descriptions follow the cursor. A Read list
    // shows the chosen text and comes round again, and a Browse list simply comes round again.
    if (chosen < 0 || chosen >= rows || set.use == ListUse::Describe) break;
    if (set.use == ListUse::Read) {
      ShowKeyItemText(
          static_cast<size_t>(OwnedItemIds[static_cast<size_t>(chosen)] - kFirstCollectionItem));
    }
    if (CloseCampMenu) break;
    TransitionWithWindows();
  }
  CloseWindow(&OwnedItemList);
  // Its 16 rows reach below the play view over the status panels (and its width past the view's
  // right edge), which the field's frames never redraw.
  RepaintScreen();
}

// The level is kept beside the text for sorting; text points into the monster texts themselves.
struct MonsterLine {
  int32_t level;
  const uint8_t* text;
};

// Fills the level, element and defeat count into the monster's line; false when its entry
// holds no whole line inside the monster texts.
bool CompleteMonsterLine(std::span<uint8_t> entry, int32_t count, MonsterLine* line) {
  if (entry.size() <= kMonsterLineStart) return false;
  // The line is edited in place. It begins after the four leading bytes, so the level and element
  // bytes stay intact and the list can be built again from the same entry.
  const std::span<uint8_t> text = ZeroTerminated(entry.subspan(kMonsterLineStart));
  if (text.data() == nullptr || text.size() < kMonsterLineBytes) return false;
  // The level byte is signed: 0xFF is shown as -1.
  const int32_t level = static_cast<int8_t>(entry[1]);
  // An element of 7 or more falls back to 0, the blank name, which keeps the copy below inside
  // kElementNames.
  const uint8_t element = entry[2] < kElementCount ? entry[2] : 0;
  char digits[4];
  FormatNumber(digits, sizeof digits, count, 3, false);
  // Three digits are copied without the terminator, which would otherwise cut the line off after
  // the count.
  std::memcpy(&text[kCountAt], digits, 3);
  FormatNumber(digits, sizeof digits, level, 2, false);
  std::memcpy(&text[kLevelAt], digits, 2);
  // Each name is one two-byte character, so element 3 starts at byte 6.
  std::memcpy(&text[kElementAt], kElementNames.bytes() + 2 * element, 2);
  *line = {level, text.data()};
  return true;
}

int BuildMonsterRows() {
  const std::span<uint8_t> texts = WorkAreaBytes(WorkArea::MonsMessage);
  std::vector<MonsterLine> lines;
  for (int32_t id = 0; id < kMonsterKinds; ++id) {
    // The top bit is not part of the count: 0x83 means 3 defeats, and 0x80 means none and leaves
    // the monster off the list.
    const int32_t count =
        CurrentState.U8(GS::kMonsterDefeatCounts + static_cast<size_t>(id)) & 0x7F;
    MonsterLine line;
    if (count != 0 &&
        CompleteMonsterLine(TableEntry(texts, static_cast<size_t>(id)), count, &line)) {
      lines.push_back(line);
    }
  }
  // Lowest level first; the stable sort keeps monsters of equal level in id order.
  std::stable_sort(lines.begin(), lines.end(),
                   [](const MonsterLine& a, const MonsterLine& b) { return a.level < b.level; });
  for (size_t i = 0; i < lines.size(); ++i) MonsterTexts[i] = PackedText(lines[i].text);
  MonsterTexts[lines.size()] = PackedText();
  return static_cast<int>(lines.size());
}

// The list would run off the screen with more rows at this place.
void MonsterListScreen() {
  CloseAutoWindows();
  CloseWindow(&HelpBox);
  CloseWindow(&ItemListMenu);
  const int rows = BuildMonsterRows();
  MonsterList.ResetCursor();
  SetupList(MonsterList, {.x = 184,
                          .y = 32,
                          .rows = 20,
                          .columns = 30,
                          .item_count = rows,
                          .texts = MonsterTexts.data()});
  while (RunWindow(&MonsterList, 1, 0, 0) != kMenuCancelled) TransitionWithWindows();
  CloseWindow(&MonsterList);
}

// Returns the first entry for the id, or null. It works on any table whose entries have an item
// field, and the callers use the null to try the next table.
template <typename T, size_t N>
const T* FindByItem(const T (&table)[N], int32_t id) {
  for (const T& entry : table) {
    if (entry.item == id) return &entry;
  }
  return nullptr;
}

}  // namespace

void RunMapUseScript() {
  // The script number fills bytes 6 and 7, so a shorter map script has none. It is stored low byte
  // first: 0x34, 0x12 is script 0x1234.
  if (ScriptBase.size() < 8) return;
  RunScript(static_cast<uint16_t>(ScriptBase[6] | ScriptBase[7] << 8));
}

bool UseItemInField() {
  RunMapUseScript();
  // Read after the script has run, because the script may change the item in use; an id of 0 ends
  // the use here.
  const int32_t id = CurrentState.I32(GS::kLastItem);
  if (id == 0) return false;
  // The target is asked for before the item's effect is looked up. Items not aimed at one member
  // get -1, which UseOnMember turns away.
  const int32_t target = ChooseTarget(id);
  if (const MemberEffect* effect = FindByItem(kMemberEffects, id)) {
    UseOnMember(*effect, id, target);
  } else if (id == kPartyRestoreItem) {
    RestoreParty();
  } else if (const OwnedSet* set = FindByItem(kOwnedSets, id)) {
    OwnedItemScreen(*set);
  } else if (const Document* document = FindByItem(kDocuments, id)) {
    ShowDocument(document->text);
  } else if (id == kMonsterListItem) {
    MonsterListScreen();
  } else if (id == kWorldMapItem) {
    WorldMapViewer();
    return true;
  }
  return false;
}

bool UseItemInBattle(int32_t character_id) {
  const int slot = FindPartySlot(character_id);
  if (slot < 0) return false;
  BattleChar& user = BattleChars[static_cast<size_t>(slot)];
  const int32_t id = CurrentState.I32(GS::kLastItem);
  // Without a choice to make, the target is the user's own slot.
  int32_t target = slot;
  const int32_t kind = GetItemData(id).target;
  if (kind == 1 || kind == 2) {
    CloseAutoWindows();
    const int chosen =
        kind == 1 ? BattleHooks.select_battle_target(character_id, kTargetParty, 0, 1, 0)
                  : BattleHooks.select_battle_target(character_id, kTargetEnemies, 0, 0, 0);
    // The battle selection also counts from 1, and 0 or less cancels before the user's record has
    // been changed.
    if (chosen <= 0) return false;
    target = chosen - 1;
  }
  if (FindByItem(kBattleActions, id) == nullptr) return false;
  SetActorNextState(user, kActorUseItem);
  // The item is stored here but not taken; ItemBattleAction takes it when the action is carried
  // out.
  user.SetU16(BC::kSavedMove, static_cast<uint16_t>(id));
  user.SetU16(BC::kSavedTarget, static_cast<uint16_t>(target));
  return true;
}

bool ItemBattleAction(BattleChar& record, int32_t target, int32_t item) {
  const BattleAction* action = FindByItem(kBattleActions, item);
  // The order matters: an item without a battle action is turned away before RemoveItem can use
  // one up. Once taken, the item is gone whatever cast_magic returns.
  if (action == nullptr || !RemoveItem(item, 1)) return false;
  return BattleHooks.cast_magic(record, target, action->magic, false);
}

}  // namespace zr3
