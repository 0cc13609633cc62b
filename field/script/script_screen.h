// Screen, sound and system opcodes of the event scripts: wipes, flashes and tints, the party
// panels and the place-name box, music and sound effects, timer G, the option bits of the game
// state, the suspend file and the camp menu's exit.
#pragma once

#include "field/script/script.h"

namespace zr3 {

void ScrOpWipeOut(ScriptContext& ctx);         // 24
void ScrOpWipeIn(ScriptContext& ctx);          // 25
void ScrOpChangeMusic(ScriptContext& ctx);     // 27
void ScrOpMusicEnded(ScriptContext& ctx);      // 28
void ScrOpFlashWhiteIn(ScriptContext& ctx);    // 41
void ScrOpFlashWhiteOut(ScriptContext& ctx);   // 42
void ScrOpStartTimerG(ScriptContext& ctx);     // 44
void ScrOpPlayEffect(ScriptContext& ctx);      // 66
void ScrOpPlayMusic(ScriptContext& ctx);       // 70
void ScrOpDrawPanels(ScriptContext& ctx);      // 74
void ScrOpClearBits(ScriptContext& ctx);       // 84
void ScrOpSetBits(ScriptContext& ctx);         // 85
void ScrOpSuspend(ScriptContext& ctx);         // 86
void ScrOpStopMusic(ScriptContext& ctx);       // 90
void ScrOpPlaceName(ScriptContext& ctx);       // 102
void ScrOpStopEffect(ScriptContext& ctx);      // 104
void ScrOpFlashColour(ScriptContext& ctx);     // 105
void ScrOpCloseCamp(ScriptContext& ctx);       // 106
void ScrOpMusicFadeLevel(ScriptContext& ctx);  // 114
void ScrOpEffectVolume(ScriptContext& ctx);    // 116
void ScrOpFloatTint(ScriptContext& ctx);       // 126
void ScrOpPaletteReset(ScriptContext& ctx);    // 129
void ScrOpTint(ScriptContext& ctx);            // 130
void ScrOpMapMusic(ScriptContext& ctx);        // 140

}  // namespace zr3
