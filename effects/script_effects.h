// The effect routines that event scripts start and the illustrated picture scenes. Stand-ins
// until the effects exist: every slot of the effect table is empty (nothing to run) and every
// picture scene returns at once.
#pragma once

#include <array>
#include <cstddef>

#include "field/script/script.h"

namespace zr3 {

// Routines called by the effect opcode with the running context (they read no operands from
// it); a null slot has nothing to run.
using ScriptFx = void (*)(ScriptContext&);
constexpr size_t kScriptFxSlots = 16;
extern std::array<ScriptFx, kScriptFxSlots> ScriptFxTable;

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
