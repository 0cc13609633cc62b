// The battle opcodes, which lead the party onto whole cells, write the suspend file and hand
// over to the battle; the effect opcode and the picture-scene opcode, which hand the screen to
// an effect routine or an illustrated scene.
#pragma once

#include <cstdint>

#include "field/script.h"

namespace zr3 {

void ScrOpBattle(ScriptContext& ctx);        // 48
void ScrOpEffect(ScriptContext& ctx);        // 80
void ScrOpBattleOnce(ScriptContext& ctx);    // 91
void ScrOpPictureScene(ScriptContext& ctx);  // 123

// Starts battle b from the position byte p: the tens digit is the battle's position option,
// the units digit the party's direction.
void StartScriptBattle(uint16_t battle, uint8_t position);

// Frames the party may take to gather onto whole cells before the battle starts regardless.
constexpr int kBattleGatherFrameCap = 600;

}  // namespace zr3
