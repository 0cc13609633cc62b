/*
 * Builds the shared window, font and map state that start-up needs once the display is open, and
 * takes everything down again at the end. Start-up runs InitEtc after the input device and before
 * the resources and sound, while RunGame calls FreeResources even after a failed start, so the
 * releases run without being told how far set-up got. SavedImeStatus links the two phases:
 * start-up fills it and the shut-down puts it back.
 */
#include "app/resources.h"

#include <algorithm>
#include <span>

#include "engine/archive.h"
#include "engine/display.h"
#include "engine/frame_step.h"
#include "engine/input.h"
#include "engine/loaders.h"
#include "engine/log.h"
#include "engine/shell.h"
#include "engine/ui/camp_windows.h"
#include "engine/ui/font.h"
#include "engine/ui/message_loops.h"
#include "engine/ui/message_window.h"
#include "engine/ui/pointer.h"
#include "engine/ui/select_menu.h"
#include "engine/ui/text_renderer.h"
#include "engine/ui/window_list.h"
#include "engine/work_areas.h"
#include "field/menus/choice_windows.h"
#include "platform/system.h"
#include "sound/bgm.h"
#include "sound/sound_effects.h"
#include "state/game_state.h"

namespace zr3 {

int32_t SavedImeStatus = -1;

namespace {

constexpr uint8_t kNoOverlayChip = 1;

}  // namespace

bool InitEtc() {
  ReadInput(kInputModeConfirm, nullptr, nullptr);
  ResetInputRepeat();
  // A face without its font file leaves blank glyphs (the glyph service says so); the game runs.
  InitFonts();
  // The only step here that can fail start-up; on false the layouts, map cache and overlay chips
  // below stay untouched.
  if (!MessageWindow.Create()) return false;
  PlaceNameBox.SetFont(&GothicFont);
  InitCampWindows();
  SetupYesNoWindow();
  CloseAllWindows();
  RamSnapshotValid = 0;
  ResetMapCache();
  LoadWorldBlockTable();
  SetCursorShape(kShapeArrow);
  const std::span<uint8_t> overlay = WorkAreaBytes(WorkArea::OvlChipWork);
  std::fill(overlay.begin(), overlay.end(), kNoOverlayChip);
  RenderCallback = NullHandler;
  return true;
}

void FreeResources() {
  ShutDownBegun = true;
  DebugPrint("\n<FreeResources>\n");
  // A saved -1 leaves the input method alone, 0 turns it off and anything else turns it on.
  if (SavedImeStatus != -1) platform::EnableInputMethod(SavedImeStatus != 0);
  DebugPrint("IME release OK\n");
  ReleaseBgm();
  DebugPrint("BGM release OK\n");
  ReleaseSE();
  DebugPrint("DirectSound release OK\n");
  ReleaseDraw();
  DebugPrint("DirectDraw release OK\n");
  ReleaseInput();
  DebugPrint("DirectInput release OK\n");
  MessageWindow.Destroy();
  GothicFont.Free();
  MinchoFont.Free();
  ReleaseArchiveIndexes();
  FreeWorkAreas();
}

}  // namespace zr3
