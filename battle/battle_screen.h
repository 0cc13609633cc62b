// What the battle renderer draws over the play view each frame: the magic effects, the battle's
// on-screen display and the icon of the selected command. Stand-in: draws nothing until the
// battle screen is built.
#pragma once

namespace zr3 {

void DrawMagicEffects();
void DrawBattleHud();
void DrawSelectedCommandIcon();

}  // namespace zr3
