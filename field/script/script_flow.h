// Flow opcodes of the event scripts: branches, switches, expressions, calls, flag tests, waits,
// redraws, the map change, the yield, random numbers, external scripts, timer G and the hex
// display.
#pragma once

#include "field/script/script.h"

namespace zr3 {

void ScrOpIf(ScriptContext& ctx);              // 1
void ScrOpGoto(ScriptContext& ctx);            // 2
void ScrOpSwitch(ScriptContext& ctx);          // 3
void ScrOpExpr(ScriptContext& ctx);            // 4
void ScrOpLocalExpr(ScriptContext& ctx);       // 5
void ScrOpSkipWord(ScriptContext& ctx);        // 6
void ScrOpCall(ScriptContext& ctx);            // 7
void ScrOpWait(ScriptContext& ctx);            // 8
void ScrOpRedraw(ScriptContext& ctx);          // 9
void ScrOpTestClearFlag(ScriptContext& ctx);   // 10
void ScrOpTestSetFlag(ScriptContext& ctx);     // 11
void ScrOpRedrawCall(ScriptContext& ctx);      // 14
void ScrOpChangeMap(ScriptContext& ctx);       // 20
void ScrOpCallWithLeader(ScriptContext& ctx);  // 33
void ScrOpYield(ScriptContext& ctx);           // 40
void ScrOpRandom(ScriptContext& ctx);          // 50
void ScrOpRandomFlag(ScriptContext& ctx);      // 54
void ScrOpRedrawOnce(ScriptContext& ctx);      // 79
void ScrOpExternal(ScriptContext& ctx);        // 95
void ScrOpShowHex(ScriptContext& ctx);         // 107 and 110
void ScrOpTimerGDone(ScriptContext& ctx);      // 120
void ScrOpSetFlagBlock(ScriptContext& ctx);    // 143

// The redraw of opcode 9, which the talk check also makes: after the frame timer, the frame and
// every window drawn in full and presented, then drawn and presented again so that both pages
// hold it; the frame timer starts anew.
void RedrawScriptFrame();

}  // namespace zr3
