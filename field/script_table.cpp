// The handler of every opcode. A slot whose handler is not built yet passes its operands over
// (UnfilledOp); each module that builds handlers adds its lines to BuildScriptOpTable.
#include <utility>

#include "field/script.h"
#include "field/script_flow.h"
#include "field/script_messages.h"
#include "field/script_operands.h"

namespace zr3 {

namespace {

using ScriptOpArray = std::array<ScriptOp, kScriptOpSlots>;

template <size_t... Opcode>
constexpr ScriptOpArray UnfilledTable(std::index_sequence<Opcode...>) {
  return {(kScriptOperandLayouts[Opcode] != nullptr ? &UnfilledOp<Opcode> : nullptr)...};
}

constexpr ScriptOpArray BuildScriptOpTable() {
  ScriptOpArray t = UnfilledTable(std::make_index_sequence<kScriptOpSlots>{});
  // Flow.
  t[1] = ScrOpIf;
  t[2] = ScrOpGoto;
  t[3] = ScrOpSwitch;
  t[4] = ScrOpExpr;
  t[5] = ScrOpLocalExpr;
  t[6] = ScrOpSkipWord;
  t[7] = ScrOpCall;
  t[8] = ScrOpWait;
  t[9] = ScrOpRedraw;
  t[10] = ScrOpTestClearFlag;
  t[11] = ScrOpTestSetFlag;
  t[14] = ScrOpRedrawCall;
  t[20] = ScrOpChangeMap;
  t[33] = ScrOpCallWithLeader;
  t[40] = ScrOpYield;
  t[50] = ScrOpRandom;
  t[54] = ScrOpRandomFlag;
  t[79] = ScrOpRedrawOnce;
  t[95] = ScrOpExternal;
  t[107] = ScrOpShowHex;
  t[110] = ScrOpShowHex;
  t[120] = ScrOpTimerGDone;
  t[143] = ScrOpSetFlagBlock;
  // Messages and prompts.
  t[15] = ScrOpMessage;
  t[16] = ScrOpCloseMessageKey;
  t[17] = ScrOpWaitKey;
  t[18] = ScrOpMapSpeaker;
  t[19] = ScrOpCharSpeaker;
  t[21] = ScrOpMessageLine;
  t[23] = ScrOpYesNo;
  t[43] = ScrOpCloseMessage;
  t[49] = ScrOpClearMessage;
  t[59] = ScrOpChoice;
  t[103] = ScrOpMessagePos;
  t[111] = ScrOpCaption;
  t[133] = ScrOpChoiceList;
  return t;
}

}  // namespace

std::array<ScriptOp, kScriptOpSlots> ScriptOpTable = BuildScriptOpTable();

}  // namespace zr3
