/*
 * Shows the question in a text window with a yes/no choice and returns the answer.
 */
#include "field/game/resume_prompt.h"

#include "engine/ui/font.h"
#include "engine/ui/sjis.h"
#include "engine/ui/window.h"
#include "engine/ui/window_list.h"
#include "field/menus/choice_windows.h"

namespace zr3 {

namespace {

// Two lines, parted by the line-break byte.
const SjisLiteral kResumeText("中断したデータが存在します。\x01再開しますか？");

// Kept outside the function because OpenWindow is given its address; AskResume sets it up anew on
// each call.
Window ResumeTextWindow;

}  // namespace

bool AskResume() {
  ResumeTextWindow.Setup({.x = 152, .y = 280, .columns = 30, .rows = 2});
  ResumeTextWindow.SetFont(&GothicFont);
  ResumeTextWindow.SetText(PackedText(kResumeText));
  OpenWindow(&ResumeTextWindow, 0);
  const bool yes = AskYesNo(456, 280, true, false);
  CloseAllWindows();
  return yes;
}

}  // namespace zr3
