// The thrown control codes: non-local exits that carry an int.
#pragma once

namespace zr3 {

constexpr int kLeaveMap = 0x8000;
constexpr int kScriptYield = 0x4000;
constexpr int kBattleOver = 0x2000;
constexpr int kReturnToTitle = 0x8001;
constexpr int kQuitProgram = 0x12345678;
constexpr int kExprDone = 0;

struct ControlCode {
  int code;
};

[[noreturn]] inline void ThrowControl(int code) {
  throw ControlCode{code};
}

}  // namespace zr3
