// The debug log ("/LOG" only): every piece is written with its zero byte and flushed.
#pragma once

#include <cstdint>

namespace zr3 {

extern uint8_t LogEnabled;

void OpenDebugLog();
void CloseDebugLog();
void DebugPrint(const char* text);
void DebugPrintInt(int value);

}  // namespace zr3
