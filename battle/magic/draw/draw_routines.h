// The draw routines of the magics that paint more than their effect parts show through the
// display list: MagicDrawTable reaches them by magic id, once per drawn frame.
#pragma once

#include "battle/magic/magic_tasks.h"

namespace zr3 {

void DrawMagic002(MagicEffectTask& task);
void DrawMagic006(MagicEffectTask& task);
void DrawMagic010(MagicEffectTask& task);  // 10, 12
void DrawMagic014(MagicEffectTask& task);
void DrawMagic018(MagicEffectTask& task);
void DrawMagic022(MagicEffectTask& task);
void DrawMagic025(MagicEffectTask& task);  // 25-30
void DrawMagic065(MagicEffectTask& task);  // 65, 193
void DrawMagic078(MagicEffectTask& task);
void DrawMagic084(MagicEffectTask& task);
void DrawMagic086(MagicEffectTask& task);
void DrawMagic168(MagicEffectTask& task);
void DrawMagic177(MagicEffectTask& task);
void DrawMagic178(MagicEffectTask& task);  // 178-180
void DrawMagic181(MagicEffectTask& task);
void DrawMagic186(MagicEffectTask& task);

}  // namespace zr3
