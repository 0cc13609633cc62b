// What the battle renderer draws over the play view each frame after the magic effects
// (battle/magic/magic_tasks.h): the battle's on-screen display and the icon of the selected
// command. Stand-in: draws nothing until the battle screen is built.
#pragma once

namespace zr3 {

void DrawBattleHud();
void DrawSelectedCommandIcon();

}  // namespace zr3
