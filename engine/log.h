// The debug log ("/LOG" only): every piece is written with its zero byte and flushed.
#pragma once

#include <cstdint>

namespace zr3 {

extern uint8_t LogEnabled;

void OpenDebugLog();
void CloseDebugLog();
void DebugPrint(const char* text);
void DebugPrintInt(int value);

// Says on stderr, the first time said is false, that the stand-in named by what was reached
// (docs/stand-ins.md lists them); sets said.
void ReportStandIn(bool& said, const char* what);

}  // namespace zr3
