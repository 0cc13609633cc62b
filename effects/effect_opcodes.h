// The effect opcode and the picture-scene opcode, which hand the screen to an effect routine or
// an illustrated scene.
#pragma once

#include "field/script/script.h"

namespace zr3 {

void ScrOpEffect(ScriptContext& ctx);        // 80
void ScrOpPictureScene(ScriptContext& ctx);  // 123

// Puts the effect and picture-scene opcodes into the interpreter's table.
void InstallEffectHooks();

}  // namespace zr3
