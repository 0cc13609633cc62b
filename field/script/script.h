// The event-script interpreter: byte code in a map's script block (or an external script or a
// battle data block), run over the game-state record. An instruction is an opcode byte followed
// by the operands its handler reads; jumps, calls and table offsets are relative to the block.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace zr3 {

// The loop state a handler receives. pc is an offset into block; every read is checked against
// the block, so a handler never reads outside it.
struct ScriptContext {
  uint32_t pc = 0;
  int32_t value = 0;  // result register of value-producing opcodes and expressions
  std::span<const uint8_t> block;
};

using ScriptOp = void (*)(ScriptContext&);

// Slot 0 means the end of a script; empty slots are null.
constexpr size_t kScriptOpSlots = 169;
extern std::array<ScriptOp, kScriptOpSlots> ScriptOpTable;

// The block that runners start in: the map's script block, the external-script buffer while an
// external script runs, or the battle data while the battle's scripts run.
extern std::span<const uint8_t> ScriptBase;
void SetScriptBase(std::span<const uint8_t> block);

// Result of the current runner: 0 normal end; 1 a message closed, a menu was shown or a shop
// ran; 2 the camp menu opened or the shown leader changed; 3 yielded; 4 a battle ended; 0x8000
// the map visit ends.
extern uint32_t ScriptResult;
constexpr uint32_t kScriptYielded = 3;
constexpr uint32_t kScriptBattleEnded = 4;
constexpr uint32_t kScriptLeftMap = 0x8000;

// The field character that actor selector 255 names, and the game-state offset of its record
// (the base of local variables).
extern uint32_t CurrentObject;
extern uint32_t LocalBase;
constexpr uint8_t kCurrentObjectSelector = 255;
void SetCurrentObject(uint32_t actor);

// Runs the script at ScriptBase + offset inside a catch of the control codes; offset 0 runs
// nothing and returns 0. Yield, battle end and map change end the run with results 3, 4 and
// 0x8000; the return-to-title and quit codes pass on to the caller.
uint32_t RunScript(uint16_t offset);
// True when the last run that RunScript or RunScriptAt started was ended early by a fault
// (StopScript); a set-up that needs the whole script knows then that it did not run.
extern bool ScriptRunStopped;
// The same without the zero test (an external script starts at offset 0).
uint32_t RunScriptAt(uint16_t offset);
// Runs from target until opcode 0 with a context of its own; a control code passes on to the
// enclosing runner.
void RunNestedScript(uint16_t target);

// Operand readers. Reading past the block ends the whole run as a script fault.
uint8_t ScrReadByte(ScriptContext& ctx);
uint16_t ScrReadWord(ScriptContext& ctx);
// The actor index an actor selector names (255: CurrentObject).
uint32_t ScrReadActor(ScriptContext& ctx);
// Reads one expression token into value: true for an operand (immediate or variable), false for
// an operator (value is then its number).
bool ScrReadToken(ScriptContext& ctx);
// Evaluates the postfix expression at pc with bottom already on the value stack; leaves the
// result in value and pc after the expression.
void ScrEvalExpr(ScriptContext& ctx, int32_t bottom);
// pc := target, which must lie inside the block.
void ScrJump(ScriptContext& ctx, uint16_t target);
// The bytes from pc to the end of the block, and a checked advance over n of them (inline texts).
std::span<const uint8_t> ScrRest(const ScriptContext& ctx);
void ScrSkip(ScriptContext& ctx, size_t n);

// Event flag n, checked against the record: a flag outside 0..8191 reads as clear and is never
// set; the first such access is reported.
bool ScriptFlag(const ScriptContext& ctx, int32_t n);
void SetScriptFlag(const ScriptContext& ctx, int32_t n, bool set);

// Why a script stopped early or touched nothing. Each kind is reported once per run of the
// program, on stderr.
enum class ScriptFault {
  OutsideBlock,    // an opcode or operand read past the end of the block
  JumpOutside,     // a jump, call or switch target past the end of the block
  StackOverflow,   // more than 32 values on the expression stack
  StackUnderflow,  // an operator with too few values below it
  OutsideRecord,   // a variable, local or reference past the end of the game state
  FlagOutside,     // a flag number outside 0..8191
  EmptySlot,       // an opcode whose slot holds no handler
  TooDeep,         // calls and nested runs deeper than the host stack allows
  BadIndex,        // an operand names a member, slot, level or effect outside its table
  Count
};
// Reports the fault (once per kind); the script goes on.
void ReportScriptFault(ScriptFault fault, const ScriptContext& ctx);
// Reports the fault and ends the run: the runner returns the ScriptResult it has.
[[noreturn]] void StopScript(ScriptFault fault, const ScriptContext& ctx);

namespace detail {
// Ends any run after this many more instructions (0: no limit); the fuzzer's guard against
// scripts that loop for ever. The game sets no limit.
void LimitScriptSteps(uint64_t steps);
}  // namespace detail

}  // namespace zr3
