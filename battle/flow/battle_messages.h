// The battle's message box and the frames drawn around it: the ends of the battle and the
// result boxes open it over the frozen battle and wait for a key.
#pragma once

#include "engine/ui/text_renderer.h"
#include "engine/ui/window.h"

namespace zr3 {

extern Window BattleMsgBox;

// Draws n frames of the frozen scene with the open windows (and the party panels when asked).
void DrawBattleFrames(int n, bool with_panels);
// Opens the box at (x, y) with its text by the screen transition.
void OpenBattleMessage(int x, int y, int columns, int rows, PackedText text, bool auto_close);
// Waits for confirm or cancel, then the confirm sound.
void WaitBattleMessageKey();
// Two frames with windows, the box (auto-closing), a key, then the auto-closing windows close.
void ShowBattleResultBox(int x, int y, int columns, int rows, const char* text);

}  // namespace zr3
