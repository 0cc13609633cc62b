// The effect routines that event scripts start, and the illustrated picture scenes.
#pragma once

#include <array>
#include <cstddef>

#include "field/script/script.h"

namespace zr3 {

// Routines called by the effect opcode with the running context (they read no operands from
// it); each advances its effect by one step, keeping its stage in the effect state bytes. A null
// slot has nothing to run.
using ScriptFx = void (*)(ScriptContext&);
constexpr size_t kScriptFxSlots = 16;
extern std::array<ScriptFx, kScriptFxSlots> ScriptFxTable;

// Effect sequences and bitmap effects (slot 0, built in effects/fx0/), the casino games (2, 5, 6;
// built in effects/games/) and the effect scenes (7, built in effects/fx7/).
void RunScriptFx0(ScriptContext& ctx);
void RunScriptFxPoker(ScriptContext& ctx);
void RunScriptFxRoulette(ScriptContext& ctx);
void RunScriptFxBlackjack(ScriptContext& ctx);
void RunScriptFx7(ScriptContext& ctx);

// Runs slot's routine; a slot outside the table or an empty one is refused with a line on stderr
// (once per operand) and nothing runs.
void RunScriptFx(uint8_t slot, ScriptContext& ctx);

// The picture scenes 0 to 7 and the looped cut-scene 8. Each runs to its end and returns, at
// once when it finds DemoRestartFlag set in its frame loop.
void RunScene0();
void RunScene1();
void RunScene2();
void RunScene3();
void RunScene4();
void RunScene5();
void RunScene6();
void RunScene7();
void RunScene8();

// The scenes by number, as the picture-scene opcode calls them.
using PictureScene = void (*)();
constexpr size_t kPictureScenes = 9;
extern std::array<PictureScene, kPictureScenes> PictureSceneTable;

}  // namespace zr3
