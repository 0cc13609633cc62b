// The special scenes of the effect table (slots 8 to 13): actors on circles, the floor-switch
// puzzle, the white flash or the actor doubles, the start of the scrolling picture, the narrowed
// view of a window scene and the end of the game.
#pragma once

#include "field/script/script.h"

namespace zr3 {

void SceneOrbit(ScriptContext& ctx);        // 8
void SceneTileAnim(ScriptContext& ctx);     // 9
void SceneWhiteFlash(ScriptContext& ctx);   // 10
void SceneStartScroll(ScriptContext& ctx);  // 11
void SceneSetWindow(ScriptContext& ctx);    // 12
// Never returns: it ends by throwing ReturnToTitle.
[[noreturn]] void SceneGameEnd(ScriptContext& ctx);  // 13
}  // namespace zr3
