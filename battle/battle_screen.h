// What the battle renderer draws over the play view each frame after the magic effects
// (battle/magic/magic_tasks.h) and the status display (battle/ui/battle_hud.h): the icon of the
// selected command. Stand-in: draws nothing until the command interface is built.
#pragma once

namespace zr3 {

void DrawSelectedCommandIcon();

}  // namespace zr3
