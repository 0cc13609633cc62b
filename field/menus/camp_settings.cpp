/*
 * Runs the battle settings and system screens of the camp menu, mostly as loops that show the
 * current values, run a window and apply the chosen row until the player cancels. Behaviour and
 * formation are changed directly in the game state, so cancelling undoes nothing. The options are
 * split between the Settings record and bits of the system flags. A confirmed load, return to the
 * title or quit does not come back to its caller: it clears the screen and ends in ThrowControl. A
 * loaded game passes through StagingState before it becomes the live one.
 */
#include "field/menus/camp_settings.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "engine/color_tables.h"
#include "engine/control_code.h"
#include "engine/display.h"
#include "engine/game_mode.h"
#include "engine/hooks.h"
#include "engine/input.h"
#include "engine/loaders.h"
#include "engine/palette.h"
#include "engine/screen_picture.h"
#include "engine/settings.h"
#include "engine/timers.h"
#include "engine/ui/camp_windows.h"
#include "engine/ui/font.h"
#include "engine/ui/sjis.h"
#include "engine/ui/window_list.h"
#include "engine/wipe.h"
#include "field/actors/actors.h"
#include "field/game/save_files.h"
#include "field/menus/choice_windows.h"
#include "field/menus/save_menus.h"
#include "field/view/display_list.h"
#include "field/view/overlay.h"
#include "rules/magic_table.h"
#include "sound/bgm.h"
#include "sound/settings_screen.h"
#include "sound/sound_effects.h"
#include "state/game_state.h"

namespace zr3 {

PartyGridMenu FormationGrid;

namespace {

using GS = GameState;
using BC = BattleChar;

constexpr int32_t kOpenSound = 1;
constexpr int32_t kGameMode = 1;
constexpr int kWipePattern = 8;
constexpr int kWipeFrames = 80;
constexpr int32_t kMusicFadeMs = 1000;
constexpr int32_t kNoTrack = -1;

// ---- Battle settings

const SjisLiteral kBattleSettingsTexts[] = {SjisLiteral("行動選択"), SjisLiteral("隊列変更")};
SelectMenu BattleSettingsChoice;
std::array<PackedText, 3> BattleSettingsChoiceTexts;

// The behaviour byte: bits 0-1 attack method, bit 2 healing magic, bits 3-4 battle area; bits
// 5-7 belong to others.
constexpr uint8_t kMethodBits = 0x03;
constexpr uint8_t kHealingBit = 0x04;
constexpr int kAreaShift = 3;
constexpr uint8_t kAreaBits = 0x18;
constexpr uint8_t kSharedBits = kMethodBits | kHealingBit | kAreaBits;
constexpr uint8_t kWholeArea = 0;
constexpr uint8_t kRearArea = 2;

// The value words that follow the four lines in the settings table.
enum ValueWord { kUsed, kUnused, kAreaWords, kMethodWords = kAreaWords + 3 };
// A value starts at byte 14 of its line and has 9 bytes: up to 8 of text, or four double-byte
// characters, and a zero.
constexpr size_t kValueAt = 14;
constexpr size_t kValueBytes = 9;

enum BehaviourRow { kAreaRow, kMethodRow, kHealingRow, kCopyRow };

size_t MemberOffset(int32_t member) {
  return GS::Member(static_cast<size_t>(member)) + BC::kTactics;
}

uint8_t Behaviour(int32_t member) {
  return CurrentState.U8(MemberOffset(member));
}

void SetBehaviour(int32_t member, uint8_t value) {
  CurrentState.SetU8(MemberOffset(member), value);
}

// Party slots without a member hold -1, so a slot's value must pass this test before it is used as
// an index.
bool IsMemberId(int32_t member) {
  return member >= 0 && static_cast<size_t>(member) < GS::kMemberCount;
}

// Writes one of the value words into a line. The words follow the lines in the same table, hence
// the kBattleSettingLines offset. Zeroing the whole field first removes the tail of a longer old
// value and supplies the terminator; a null word leaves the value blank.
void WriteValue(int line, int word) {
  const uint8_t* value = BattleSettingTexts[static_cast<size_t>(kBattleSettingLines + word)].bytes;
  uint8_t* field = BattleSettingLines[static_cast<size_t>(line)].data() + kValueAt;
  std::memset(field, 0, kValueBytes);
  if (value != nullptr)
    std::memcpy(field, value,
                std::min(std::strlen(reinterpret_cast<const char*>(value)), kValueBytes - 1));
}

void CopyBehaviourToParty(uint8_t behaviour) {
  for (size_t slot = 0; slot < GS::kPartySlotCount; ++slot) {
    const int32_t member = CurrentState.I32(GS::PartySlot(slot));
    if (!IsMemberId(member)) continue;
    // Bits 5-7 of the receiving member survive. Copying 0x13 onto 0xE5 keeps 0xE0 and gives 0xF3.
    SetBehaviour(member, static_cast<uint8_t>((Behaviour(member) & ~kSharedBits) |
                                              (behaviour & kSharedBits)));
  }
}

void ApplyBehaviourRow(int32_t member, int row) {
  const uint8_t behaviour = Behaviour(member);
  switch (row) {
    case kAreaRow:
      SetBehaviour(member, NextArea(behaviour));
      break;
    case kMethodRow:
      SetBehaviour(member, NextMethod(behaviour));
      break;
    case kHealingRow:
      // Flips healing magic and leaves the other bits alone.
      SetBehaviour(member, behaviour ^ kHealingBit);
      break;
    case kCopyRow:
      CopyBehaviourToParty(behaviour);
      break;
    default:
      break;
  }
}

// Every used party slot's member in cell a moves to b and the other way round; members flagged
// absent stay.
void SwapFormationCells(int32_t a, int32_t b) {
  for (size_t slot = 0; slot < GS::kPartySlotCount; ++slot) {
    const int32_t member = CurrentState.I32(GS::PartySlot(slot));
    if (!IsMemberId(member)) continue;
    // Absent members keep their cell even if it is one of the two being swapped.
    if (CurrentState.U16(GS::Member(static_cast<size_t>(member))) & BC::kAbsent) continue;
    // The cell is stored per member, not as a grid of members. If one of the two cells is empty,
    // the member in the other simply moves there.
    const size_t cell = GS::FormationCell(static_cast<size_t>(member));
    const int32_t now = CurrentState.U16(cell);
    if (now == a)
      CurrentState.SetU16(cell, static_cast<uint16_t>(b));
    else if (now == b)
      CurrentState.SetU16(cell, static_cast<uint16_t>(a));
  }
}

// ---- System menu

enum SystemEntry {
  kSaveEntry,
  kLoadEntry,
  kOptionsEntry,
  kLeaderEntry,
  kBgmEntry,
  kVolumeEntry,
  kPrecisionEntry,
  kTitleEntry,
  kQuitEntry
};

// The options: a 14-byte label, then a 6-byte value and its terminator.
constexpr size_t kOptionValueAt = 14;
constexpr size_t kOptionValueBytes = 7;
const SjisLiteral kOn("Ｏ  Ｎ");
const SjisLiteral kOff("ＯＦＦ");
const SjisLiteral kFast("速  い");
const SjisLiteral kNormal("普  通");
const SjisLiteral kOpaque("不透明");
const SjisLiteral kSeeThrough("透  明");
const SjisLiteral kVideoMemory("ビデオ");
const SjisLiteral kMainMemory("メイン");

enum OptionRow {
  kAutoMove,
  kSoundEffects,
  kHpBarRow,
  kMessageRow,
  kMenuRow,
  kVramRow,
  kFixedSpeed
};

struct OptionValues {
  const SjisLiteral* set;
  const SjisLiteral* clear;
};
// Indexed by OptionRow, like kOptionFlags below, so the rows of both tables must stay in the order
// of that enum.
const OptionValues kOptionValues[kOptionEntries] = {{&kOn, &kOff},
                                                    {&kOn, &kOff},
                                                    {&kOn, &kOff},
                                                    {&kFast, &kNormal},
                                                    {&kOpaque, &kSeeThrough},
                                                    {&kVideoMemory, &kMainMemory},
                                                    {&kOn, &kOff}};
// The zero entries belong to rows whose value is kept in Settings. OptionSet and ToggleOption
// handle those rows by name before they reach this table.
constexpr uint32_t kOptionFlags[kOptionEntries] = {SystemFlag::kAutoSlide,
                                                   0,
                                                   SystemFlag::kHpBars,
                                                   SystemFlag::kFastMessages,
                                                   SystemFlag::kOpaqueWindows,
                                                   0,
                                                   0};

// Any row not named here is used as an index into kOptionFlags, so callers must pass a row below
// kOptionEntries, as the loop in ShowOptions does.
bool OptionSet(int row) {
  switch (row) {
    case kSoundEffects:
      return Settings.SE != 0;
    case kVramRow:
      return Settings.Surface != 0;
    case kFixedSpeed:
      return Settings.Flip != 0;
    default:
      return (CurrentState.U32(GS::kSystemFlags) & kOptionFlags[row]) != 0;
  }
}

// Any non-zero setting counts as on, so a stored 2 turns into 0, not 1.
void Toggle(uint32_t& setting) {
  setting = setting != 0 ? 0 : 1;
}

// The display set up again with the other surface placement and the palette of the moment.
void RecreateDisplay() {
  // Copied before the display is released and put back after InitDraw(), so the colours do not
  // depend on what the set-up leaves in BasePalette.
  const Palette saved = BasePalette;
  ReleaseDraw();
  // Without a display there is nothing to restore or redraw, so the remaining steps are skipped.
  if (!InitDraw()) return;
  BasePalette = saved;
  // The shades and colour tables are derived from the palette, so they are rebuilt after it is
  // back and before the screen is redrawn.
  AddShadeColours();
  BuildColorTables();
  ResetWorkPalette();
  RedrawScreen();
  SetHardwarePalette();
  ResetInputRepeat();
}

void ToggleOption(int row) {
  switch (row) {
    case kSoundEffects:
      Toggle(Settings.SE);
      break;
    case kVramRow:
      // Changed first, because the display is set up again with the new value.
      Toggle(Settings.Surface);
      RecreateDisplay();
      break;
    case kFixedSpeed:
      Toggle(Settings.Flip);
      break;
    default:
      // Guards the table index. The XOR flips this row's bit and keeps the other system flags,
      // which include the leader lock.
      if (row >= 0 && row < kOptionEntries) {
        CurrentState.SetU32(GS::kSystemFlags,
                            CurrentState.U32(GS::kSystemFlags) ^ kOptionFlags[row]);
      }
      break;
  }
}

void ShowOptions() {
  for (int row = 0; row < kOptionEntries; ++row) {
    const SjisLiteral& value = OptionSet(row) ? *kOptionValues[row].set : *kOptionValues[row].clear;
    uint8_t* field = OptionLines[static_cast<size_t>(row)].data() + kOptionValueAt;
    // The value has 6 bytes, three double-byte characters, and the seventh stays zero as
    // terminator. Clearing first keeps nothing of the old value.
    std::memset(field, 0, kOptionValueBytes);
    std::memcpy(field, value.bytes(), std::min(value.size(), kOptionValueBytes - 1));
  }
}

void UpdateLeaderEntry() {
  const bool locked = (CurrentState.U32(GS::kSystemFlags) & SystemFlag::kLeaderLocked) != 0;
  // The entry is disabled when just one member is active, as there is nobody to change to, or
  // while the leader is locked.
  SystemMenuEnabled[kLeaderEntry] = CountActiveMembers(0) != 1 && !locked ? 1 : 0;
}

void ChooseLeader() {
  const int chosen = SelectPartyMember(280, 16, false, false, false, false, false);
  // The choice is the member id plus one; 0 or less means that nobody was chosen and the leader
  // stays.
  if (chosen > 0) SetLeader(chosen - 1);
}

// The game in StagingState becomes the live one: the screen and the sound are wound down, the
// suspend file is written and the map visit starts again from the loaded state.
[[noreturn]] void EnterStagedGame() {
  // StagingState must hold the complete game before this is called. The steps run on the old state
  // up to the commit, which comes after the wipe so that the scene being wiped away is not drawn
  // from the new game. ThrowControl comes last because nothing after it would run.
  SetGameMode(kGameMode);
  OverlayCallback = nullptr;
  CloseAllWindows();
  ResetDispWork();
  FadeOutBgm(kNoTrack, kMusicFadeMs);
  WipeOut(kWipePattern, kWipeFrames);
  StopAllSE();
  GameView = kNormalGameView;
  CommitStagedGame();
  ThrowControl(kLeaveMap);
}

void RunSystemEntry(int entry) {
  switch (entry) {
    case kSaveEntry:
      CloseWindow(&SystemMenu);
      SetupSlotMenu(true);
      SaveGameMenu();
      break;
    case kLoadEntry:
      CloseWindow(&SystemMenu);
      // A chosen game does not return from EnterStagedGame. If none was loaded, control goes back
      // to SystemMenuScreen, which runs the menu again.
      if (LoadGameMenu()) EnterStagedGame();
      break;
    case kOptionsEntry:
      OptionsScreen();
      break;
    case kLeaderEntry:
      ChooseLeader();
      break;
    case kBgmEntry:
      BgmModeMenu(true);
      // Written when the menu returns, whatever was chosen in it; the volume and precision entries
      // do the same.
      SaveSettings();
      break;
    case kVolumeEntry:
      VolumeMenu(true);
      SaveSettings();
      break;
    case kPrecisionEntry:
      DrawingPrecisionMenu(true);
      SaveSettings();
      break;
    case kTitleEntry:
      ReturnToTitleMenu();
      break;
    case kQuitEntry:
      QuitGame();
      break;
    default:
      break;
  }
}

// ---- Questions

Window QuestionWindow;

// The question's text (after the heading colour) in a two-row window, then yes or no.
bool Ask(const SjisLiteral& text, int x, int columns, bool yes_first) {
  TransitionWithWindows();
  QuestionWindow.Setup({.x = x, .y = 240, .columns = columns, .rows = 2});
  QuestionWindow.SetFont(&GothicFont);
  TransitionPresent(&QuestionWindow, x, 240, columns, 2, PackedText(text), 1);
  // The two exit questions pass false for yes_first, while the RAM load passes true.
  return AskYesNo(456, 240, yes_first, true);
}

const SjisLiteral kTitleQuestion("\x14起動画面に戻ります");
const SjisLiteral kQuitQuestion("\x14ゲームを終了します");
const SjisLiteral kRamLoadQuestion("\x14ＲＡＭロード実行します");

void Wait(uint16_t units) {
  StartTimerC(units);
  WaitTimerC();
}

// Both windows and the display lists go, and the scene is shown without them.
void ClearScreenForExit() {
  CloseAllWindows();
  ResetDispWork();
  TransitionWithWindows();
}

}  // namespace

void ShowBehaviour(uint8_t behaviour) {
  // Two bits can hold 3, but there are just three words for each value, so 3 is shown as the
  // third. For 0x15 the area is 2, the method 1 and healing is on, which picks words 4, 6 and 0 of
  // the table.
  const int area = std::min((behaviour & kAreaBits) >> kAreaShift, 2);
  const int method = std::min(behaviour & kMethodBits, 2);
  WriteValue(kAreaRow, kAreaWords + area);
  WriteValue(kMethodRow, kMethodWords + method);
  WriteValue(kHealingRow, (behaviour & kHealingBit) ? kUsed : kUnused);
}

// Switches between areas 0 and 2 and leaves the other bits alone: 0x05 becomes 0x15, and 0x15
// becomes 0x05. A stored 1 or 3 goes to 2.
uint8_t NextArea(uint8_t behaviour) {
  const uint8_t area = (behaviour & kAreaBits) >> kAreaShift;
  // Only the whole field and the rear are offered.
  const uint8_t next = area == kRearArea ? kWholeArea : kRearArea;
  return static_cast<uint8_t>((behaviour & ~kAreaBits) | next << kAreaShift);
}

// Steps 0, 1, 2 and back to 0. A stored 3, which is shown like 2, also goes to 0.
uint8_t NextMethod(uint8_t behaviour) {
  const uint8_t method = behaviour & kMethodBits;
  const uint8_t next = method >= 2 ? 0 : method + 1;
  return static_cast<uint8_t>((behaviour & ~kMethodBits) | next);
}

void BattleSettingsScreen() {
  BattleSettingsChoiceTexts = {PackedText(kBattleSettingsTexts[0]),
                               PackedText(kBattleSettingsTexts[1]), PackedText()};
  BattleSettingsChoice.Setup(
      {.x = 184, .y = 32, .rows = 2, .columns = 8, .texts = BattleSettingsChoiceTexts.data()});
  BattleSettingsChoice.SetFont(&GothicFont);
  for (;;) {
    const int choice = RunWindow(&BattleSettingsChoice, 1, 1, 0);
    // Cancel is negative, so row 0 remains a normal choice; the loop comes back here after either
    // screen.
    if (choice < 0) break;
    if (choice == 0)
      BehaviourSettings();
    else
      FormationChange();
    CloseAutoWindows();
  }
  CloseAutoWindows();
}

void BehaviourSettings() {
  ResetPartySelectCursor();
  // The outer loop picks a member, the inner one edits that member until cancelled. The lines are
  // written again before each run of the window, so a change shows at once, and it is already
  // stored by then.
  for (;;) {
    const int chosen = SelectPartyMember(152, 16, true, true, false, false, false);
    if (chosen <= 0) break;
    const int32_t member = chosen - 1;
    for (;;) {
      ShowBehaviour(Behaviour(member));
      const int row = RunWindow(&TacticsMenu, 1, 1, 0);
      if (row < 0) break;
      ApplyBehaviourRow(member, row);
    }
    CloseWindow(&TacticsMenu);
  }
  CloseAutoWindows();
}

void FormationChange() {
  FormationGrid.Setup({.x = 184, .y = 32, .rows = 3, .columns = 8, .page_count = 3});
  FormationGrid.SetFont(&GothicFont);
  // No cell is marked until the first pick. The mark is set between the two picks and removed
  // after the second, whether or not that was cancelled.
  FormationGrid.marked_cell = -1;
  for (;;) {
    const int first = RunWindow(&FormationGrid, 1, 0, 0);
    if (first < 0) break;
    FormationGrid.marked_cell = first;
    const int second = RunWindow(&FormationGrid, 1, 0, 0);
    // Cancelling the second pick drops the swap and starts over with a first pick; cancelling the
    // first leaves the screen.
    if (second >= 0) SwapFormationCells(first, second);
    FormationGrid.marked_cell = -1;
  }
  CloseWindow(&FormationGrid);
}

// Makes a member the one shown on the field and returns the member shown before, or the one in
// slot 0 if that member is no longer in the party. A member outside the party is replaced by the
// one in slot 0.
int32_t SetLeader(int32_t member) {
  const int32_t first = CurrentState.I32(GS::PartySlot(0));
  // -1 (an empty slot's) is no member, though FindPartySlot would find an empty slot.
  int32_t slot = member >= 0 ? FindPartySlot(member) : -1;
  if (slot < 0) {
    member = first;
    slot = 0;
  }
  const int32_t previous = CurrentState.I32(GS::kShownMember);
  CurrentState.SetI32(GS::kShownMember, member);
  // Sprite base and tile bank follow the party slot, not the member id: slot 2 gives 256 and 128.
  // Both must match the new leader's slot.
  CurrentState.SetI32(GS::Actor(0) + GS::kActorSpriteBase, slot * 128);
  CurrentState.SetI32(GS::Actor(0) + GS::kActorTileBank, slot * 64);
  return FindPartySlot(previous) >= 0 ? previous : first;
}

void SystemMenuScreen() {
  for (;;) {
    // Refreshed before every run, as an entry may have changed the party or the lock.
    UpdateLeaderEntry();
    const int entry = RunWindow(&SystemMenu, 1, 0, 0);
    if (entry < 0) break;
    RunSystemEntry(entry);
    CloseAutoWindows();
  }
  CloseWindow(&SystemMenu);
}

void OptionsScreen() {
  for (;;) {
    ShowOptions();
    const int row = RunWindow(&OptionsMenu, 1, 0, 0);
    if (row < 0) break;
    ToggleOption(row);
  }
  // Toggles take effect at once, but the settings are written just once, on leaving the screen.
  SaveSettings();
  CloseWindow(&OptionsMenu);
}

void ReturnToTitleMenu() {
  if (!Ask(kTitleQuestion, 232, 18, false)) {
    CloseAutoWindows();
    return;
  }
  // Reached only after a yes. The suspend data is deleted before the throw, since no statement
  // after ThrowControl would run.
  ClearScreenForExit();
  DeleteSuspendData();
  ThrowControl(kReturnToTitle);
}

void QuitGame() {
  if (!Ask(kQuitQuestion, 232, 18, false)) {
    CloseAutoWindows();
    return;
  }
  ClearScreenForExit();
  Wait(10);
  // Starts a fade of 1000 ms that goes on during the wipe and the closing picture; WaitBgmFade
  // below lets it finish before the program ends.
  FadeOutBgm(kNoTrack, kMusicFadeMs);
  WipeOut(kWipePattern, kWipeFrames);
  Wait(10);
  LoadFrame(0);
  DissolveToPicture();
  Wait(60);
  DeleteSuspendData();
  FadeOutToBlackSmooth();
  WaitBgmFade();
  ThrowControl(kQuitProgram);
}

void RamLoad() {
  Hooks.play_se(kOpenSound, 1, 0, 0);
  // Asked even when no snapshot exists; a yes then has the same effect as a no.
  const bool yes = Ask(kRamLoadQuestion, 216, 22, true);
  // Without a map entry there is no state to go back to.
  if (!yes || !RamSnapshotValid) {
    CloseAutoWindows();
    return;
  }
  // The snapshot is copied into staging, where EnterStagedGame expects the game, so the assignment
  // leaves RamSnapshot itself unchanged.
  StagingState = RamSnapshot;
  EnterStagedGame();
}

}  // namespace zr3
