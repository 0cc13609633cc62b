// The frame script's checks of the field: talking to a character, the map's event areas and
// the free-walking step with the camp menu, the mouse's leader pick, map exits and poison.
#pragma once

#include "field/script/script.h"

namespace zr3 {

void ScrOpTalkCheck(ScriptContext& ctx);       // 12
void ScrOpEventAreaCheck(ScriptContext& ctx);  // 13
void ScrOpFieldTick(ScriptContext& ctx);       // 26

// Frames between the poison's bites.
constexpr uint32_t kPoisonPeriod = 300;
// The item that revives its wearer once when poison takes the last HP.
constexpr int32_t kReviveItem = 278;
// Every kPoisonPeriod frames: each poisoned party member with HP left loses 1.
void PoisonTick();

}  // namespace zr3
