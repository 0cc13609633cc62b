#include "battle/battle_screen.h"

namespace zr3 {

void DrawBattleHud() {}
void DrawSelectedCommandIcon() {}

}  // namespace zr3
