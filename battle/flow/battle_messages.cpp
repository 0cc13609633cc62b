/*
 * Shows message boxes over a battle scene that is redrawn but does not advance.
 * ShowBattleResultBox joins the other functions into one sequence, and all of them share the
 * single BattleMsgBox, so a second message reuses the window of the first.
 */
#include "battle/flow/battle_messages.h"

#include "engine/display.h"
#include "engine/frame_step.h"
#include "engine/input.h"
#include "engine/screen_picture.h"
#include "engine/shell.h"
#include "engine/timers.h"
#include "engine/ui/font.h"
#include "engine/ui/pointer.h"
#include "engine/ui/window_list.h"
#include "field/view/status_panels.h"
#include "sound/sound_effects.h"

namespace zr3 {

Window BattleMsgBox;

namespace {
constexpr int kConfirmSound = 1;
}  // namespace

void DrawBattleFrames(int n, bool with_panels) {
  for (int i = 0; i < n; ++i) {
    RenderScene();
    DrawWindows();
    if (with_panels) UpdatePartyStatus();
    UpdateCursorShape();
    WaitFrame();
    PresentWithCursor();
    // The next frame's wait starts here, after the picture is shown.
    StartFrameWait(0);
  }
}

void OpenBattleMessage(int x, int y, int columns, int rows, PackedText text, bool auto_close) {
  // The window gets its place and font before the transition, which is handed the box to present.
  BattleMsgBox.Setup({.x = x, .y = y, .columns = columns, .rows = rows});
  BattleMsgBox.SetFont(&GothicFont);
  TransitionPresent(&BattleMsgBox, x, y, columns, rows, text, auto_close ? 1 : 0);
}

void WaitBattleMessageKey() {
  ResetInputRepeat();
  WaitConfirmPumping();
  PlaySE(kConfirmSound, true, false, 0);
}

void ShowBattleResultBox(int x, int y, int columns, int rows, const char* text) {
  DrawBattleFrames(2, false);
  OpenBattleMessage(x, y, columns, rows, PackedText(text), true);
  WaitBattleMessageKey();
  CloseAutoWindows();
}

}  // namespace zr3
