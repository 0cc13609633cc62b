#include "field/menus/save_menus.h"

#include <array>
#include <cstdint>
#include <string>

#include "engine/hooks.h"
#include "engine/path.h"
#include "engine/shell.h"
#include "engine/ui/font.h"
#include "engine/ui/message_loops.h"
#include "engine/ui/message_window.h"
#include "engine/ui/sjis.h"
#include "engine/ui/window_list.h"
#include "field/game/save_files.h"
#include "field/game/save_list.h"
#include "state/game_state.h"

namespace zr3 {

PagedMenu SlotMenu;

namespace {

using GS = GameState;

constexpr int32_t kBuzzer = 3;

std::array<std::array<PackedText, kSaveEntries + 1>, kSavePages> SlotTexts;
std::array<const PackedText*, kSavePages> SlotPageTexts;
std::array<std::array<int32_t, kSaveEntries>, kSavePages> SlotEnabled;
std::array<const int32_t*, kSavePages> SlotPageEnabled;

const SjisLiteral kNoSpaceText(
    "\x01\x14ディスクの空き容量がたりません。\x01データを削除してください。\x02\x15");
// A save that could not be written (a read-only or broken place; stderr names the reason).
const SjisLiteral kSaveFailedText(
    "\x01\x14セーブできませんでした。\x01保存先に書き込めません。\x02\x15");

// The last save's page and entry come from a save file: outside the list they start it at the
// first slot.
int32_t LastSaveValue(size_t offset, int32_t count) {
  const uint32_t value = CurrentState.U32(offset);
  return value < static_cast<uint32_t>(count) ? static_cast<int32_t>(value) : 0;
}

void ShowMessage(const uint8_t* text) {
  MessageWindow.SetPos(120, 238);
  RunMessage(text);
}

// The free space of the disk could not be asked: the directory is named, and after a click the
// save is refused as for a full disk.
void ReportUnknownSpace() {
  static std::string path;
  path = UserDirectory();
  ShowMessage(reinterpret_cast<const uint8_t*>(path.c_str()));
  WaitMouseClick();
}

void ReportNoSpace() {
  ShowMessage(kNoSpaceText.bytes());
  MessageWindow.ClearStatus();
  CloseMessage();
}

// A saved slot's line holds a new text: the list takes it again.
void RefreshSlotText(int32_t page, uint8_t entry) {
  SlotTexts[static_cast<size_t>(page)][entry] = SlotLines[page][entry].text;
}

void SaveInto(int32_t page, uint8_t entry) {
  if (page < 0 || page >= kSavePages || entry >= kSaveEntries) return;
  const SaveResult result = SaveGameToSlot(page, entry);
  RefreshSlotText(page, entry);
  switch (result) {
    case SaveResult::Saved:
      break;
    case SaveResult::SpaceUnknown:
      ReportUnknownSpace();
      ReportNoSpace();
      break;
    case SaveResult::NoSpace:
      ReportNoSpace();
      break;
    case SaveResult::Failed:
      // The reason is on stderr; the list shows what the slot holds now.
      Hooks.play_se(kBuzzer, 1, 0, 0);
      ShowMessage(kSaveFailedText.bytes());
      MessageWindow.ClearStatus();
      CloseMessage();
      break;
  }
}

}  // namespace

void SetupSlotMenu(bool for_save) {
  for (int32_t page = 0; page < kSavePages; ++page) {
    const size_t p = static_cast<size_t>(page);
    for (int32_t entry = 0; entry < kSaveEntries; ++entry) {
      const size_t e = static_cast<size_t>(entry);
      SlotTexts[p][e] = SlotLines[page][entry].text;
      SlotEnabled[p][e] = for_save || SlotExists[page][entry] != 0 ? 1 : 0;
    }
    SlotTexts[p][kSaveEntries] = PackedText();
    SlotPageTexts[p] = SlotTexts[p].data();
    SlotPageEnabled[p] = SlotEnabled[p].data();
  }
  SlotMenu.Setup({.x = 192,
                  .y = 32,
                  .rows = kSaveEntries,
                  .columns = 38,
                  .page_count = kSavePages,
                  .cursor_row = LastSaveValue(GS::kLastSaveEntry, kSaveEntries),
                  .user_value = LastSaveValue(GS::kLastSavePage, kSavePages),
                  .page_texts = SlotPageTexts.data(),
                  .page_enabled = SlotPageEnabled.data()});
  SlotMenu.SetFont(&GothicFont);
  SlotMenu.SetDisabledColour(0);
}

int SaveGameMenu() {
  for (;;) {
    const int chosen = RunWindow(&SlotMenu, 1, 1, 0);
    if (chosen < 0) break;
    SaveInto(chosen >> 8, static_cast<uint8_t>(chosen & 0xFF));
  }
  CloseWindow(&SlotMenu);
  return kMenuCancelled;
}

bool LoadGameMenu() {
  SetupSlotMenu(false);
  const int chosen = RunWindow(&SlotMenu, 1, 0, 0);
  CloseWindow(&SlotMenu);
  if (chosen < 0) return false;
  return LoadGameFromSlot(chosen >> 8, static_cast<uint8_t>(chosen & 0xFF));
}

}  // namespace zr3
