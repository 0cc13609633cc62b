// The battle opcodes, which lead the party onto whole cells, write the suspend file and hand
// over to the battle.
#pragma once

#include <cstdint>

#include "field/script/script.h"

namespace zr3 {

void ScrOpBattle(ScriptContext& ctx);      // 48
void ScrOpBattleOnce(ScriptContext& ctx);  // 91

// Starts battle b from the position byte p: the tens digit is the battle's position option,
// the units digit the party's direction.
void StartScriptBattle(uint16_t battle, uint8_t position);

// Frames the party may take to gather onto whole cells before the battle starts regardless.
constexpr int kBattleGatherFrameCap = 600;

}  // namespace zr3
