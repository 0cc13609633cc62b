// Flow opcodes of the event scripts: branches, switches, expressions, calls, flag tests, the
// yield, random numbers, external scripts and timer G.
#pragma once

#include "field/script.h"

namespace zr3 {

void ScrOpIf(ScriptContext& ctx);             // 1
void ScrOpGoto(ScriptContext& ctx);           // 2
void ScrOpSwitch(ScriptContext& ctx);         // 3
void ScrOpExpr(ScriptContext& ctx);           // 4
void ScrOpLocalExpr(ScriptContext& ctx);      // 5
void ScrOpSkipWord(ScriptContext& ctx);       // 6
void ScrOpCall(ScriptContext& ctx);           // 7
void ScrOpTestClearFlag(ScriptContext& ctx);  // 10
void ScrOpTestSetFlag(ScriptContext& ctx);    // 11
void ScrOpYield(ScriptContext& ctx);          // 40
void ScrOpRandom(ScriptContext& ctx);         // 50
void ScrOpRandomFlag(ScriptContext& ctx);     // 54
void ScrOpExternal(ScriptContext& ctx);       // 95
void ScrOpTimerGDone(ScriptContext& ctx);     // 120
void ScrOpSetFlagBlock(ScriptContext& ctx);   // 143

}  // namespace zr3
