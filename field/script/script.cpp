/*
 * Interprets the event scripts' bytecode: a run reads opcodes from the script block and hands each
 * to its handler, which takes its operands from the same context and may evaluate a stack
 * expression whose result is left in ctx.value. SetScriptBase has to supply the block before a run
 * starts. Runs end at opcode 0, by a control code that RunScriptAt turns into a result, or by a
 * fault, which is reported once for each kind and thrown as ScriptStop. The result, nesting depth,
 * step budget and current object are globals that nested runs share.
 */
#include "field/script/script.h"

#include <array>
#include <cstdio>

#include "engine/control_code.h"
#include "state/game_state.h"

namespace zr3 {

// A view only: the block's owner must keep it alive while scripts run. A context copies the span,
// so a new base does not affect a run already under way.
std::span<const uint8_t> ScriptBase;
uint32_t ScriptResult = 0;
// Tells a run cut short by a fault or the step limit from one that ended normally, since
// ScriptResult can be the same for both.
bool ScriptRunStopped = false;
uint32_t CurrentObject = 0;
// Must match CurrentObject, as it does here for actor 0; SetCurrentObject changes both together.
uint32_t LocalBase = GameState::kActors;

namespace {

// Room of the expression stack, the bottom value included.
constexpr size_t kValueStackRoom = 32;
// Runs, calls and expressions inside one another; real scripts stay far below this, and a
// script that calls itself ends here instead of on the end of the host's stack.
constexpr int kMaxNesting = 64;

// Operators of the expression language (token byte - 0x60).
enum ExprOperator : int32_t {
  // Operators without a name here appear as plain numbers in ApplyOperator and Combine; addition,
  // number 10, is byte 0x6A in a script.
  kOpEnd = 0,
  kOpFlag = 1,
  kOpLocal32 = 17,
  kOpFirstAssign = 18,
  kOpLastAssign = 26,
  kOpCall = 27,
};

// Thrown by StopScript; every runner catches it and returns the result it has.
struct ScriptStop {};

// Not cleared between runs, so each kind of fault gives at most one line for the life of the
// program.
std::array<bool, static_cast<size_t>(ScriptFault::Count)> FaultReported{};
int Nesting = 0;
bool StepsLimited = false;
uint64_t StepsLeft = 0;

// Indexed by ScriptFault, so the texts must stand in the enum's order; the assertion below checks
// only their number.
constexpr const char* kFaultText[] = {
    "reads past the end of its block",
    "jumps past the end of its block",
    "overflows the expression stack",
    "underflows the expression stack",
    "addresses a variable outside the game state",
    "addresses a flag outside 0..8191",
    "uses an opcode that has no handler",
    "nests calls too deep",
    "names a member, slot, level or effect outside its table",
};
static_assert(std::size(kFaultText) == static_cast<size_t>(ScriptFault::Count));

// Counts one level for as long as it lives, also when an exception unwinds it. The constructor
// throws before it counts, and a destructor does not run for an object whose constructor threw, so
// the depth stays balanced.
class NestingGuard {
 public:
  explicit NestingGuard(const ScriptContext& ctx) {
    if (Nesting >= kMaxNesting) StopScript(ScriptFault::TooDeep, ctx);
    ++Nesting;
  }
  ~NestingGuard() { --Nesting; }
  NestingGuard(const NestingGuard&) = delete;
  NestingGuard& operator=(const NestingGuard&) = delete;
};

void Dispatch(ScriptContext& ctx, uint8_t opcode) {
  const ScriptOp handler = opcode < kScriptOpSlots ? ScriptOpTable[opcode] : nullptr;
  if (handler == nullptr) StopScript(ScriptFault::EmptySlot, ctx);
  handler(ctx);
}

void RunLoop(ScriptContext& ctx) {
  NestingGuard guard(ctx);
  for (;;) {
    // The test precedes the read, so the closing 0 costs a step too: a limit of 2 allows one
    // opcode and its end. Opcodes called from expressions are not counted.
    if (StepsLimited && StepsLeft-- == 0) {
      StepsLeft = 0;  // every later step stops too
      throw ScriptStop{};
    }
    const uint8_t opcode = ScrReadByte(ctx);
    if (opcode == 0) return;
    Dispatch(ctx, opcode);
  }
}

// Variables and references: bits 0-14 the game-state offset, bit 15 a 32-bit variable.
struct Variable {
  size_t offset;
  size_t width;
};

// 0x8010 is the 32-bit variable at offset 0x10, and 0x0010 the byte at the same offset.
Variable DecodeVariable(uint32_t word) {
  return {word & 0x7FFFu, (word & 0x8000u) != 0 ? 4u : 1u};
}

bool InRecord(const ScriptContext& ctx, size_t offset, size_t width) {
  // The width is taken from the size, not added to the offset, so a 32-bit variable may start no
  // later than kSize - 4. A miss is reported without stopping the script: reads then give 0 and
  // writes are dropped.
  if (offset <= GameState::kSize - width) return true;
  ReportScriptFault(ScriptFault::OutsideRecord, ctx);
  return false;
}

uint32_t ReadVariable(const ScriptContext& ctx, Variable v) {
  if (!InRecord(ctx, v.offset, v.width)) return 0;
  return v.width == 4 ? CurrentState.U32(v.offset) : CurrentState.U8(v.offset);
}

bool IsFlagNumber(const ScriptContext& ctx, int32_t n) {
  if (n >= 0 && static_cast<uint32_t>(n) < GameState::kFlagCount) return true;
  ReportScriptFault(ScriptFault::FlagOutside, ctx);
  return false;
}

int32_t Wrap(uint32_t v) {
  return static_cast<int32_t>(v);
}

int32_t Divide(int32_t y, int32_t x) {
  // Zero and -1 are taken out first because x / 0 and INT_MIN / -1 are undefined in C++; a script
  // gets a fixed answer instead.
  if (x == 0) return -1;
  if (x == -1) return Wrap(0u - static_cast<uint32_t>(y));  // INT_MIN / -1 stays INT_MIN
  return y / x;
}

int32_t Remainder(int32_t y, int32_t x) {
  if (x == 0) return y;
  if (x == -1) return 0;
  return y % x;
}

// The new value of a variable holding var after assignment operator op with the value x. A byte
// variable keeps the low 8 bits; its division and remainder divide the signed value by the byte,
// those of a 32-bit variable are unsigned.
uint32_t Assigned(int32_t op, uint32_t var, int32_t x, bool wide) {
  const uint32_t ux = static_cast<uint32_t>(x);
  switch (op) {
    case 18:
      return ux;
    case 19:
      return var * ux;
    case 20:
      // The variable is the divisor: with 4 in it and x = 20 it becomes 5. A zero variable becomes
      // all ones.
      if (var == 0) return wide ? 0xFFFFFFFFu : 0xFFu;
      // A byte variable lies between 1 and 255 here, so the signed division cannot overflow: x =
      // -20 and 3 give -6, stored as 250.
      return wide ? ux / var : static_cast<uint32_t>(x / static_cast<int32_t>(var));
    case 21:
      if (var == 0) return 0;
      return wide ? ux % var : static_cast<uint32_t>(x % static_cast<int32_t>(var));
    case 22:
      return var + ux;
    case 23:
      return var - ux;
    case 24:
      return var & ux;
    case 25:
      return var ^ ux;
    default:  // 26
      return var | ux;
  }
}

void Assign(const ScriptContext& ctx, int32_t op, uint32_t reference, int32_t x) {
  const Variable v = DecodeVariable(reference);
  if (!InRecord(ctx, v.offset, v.width)) return;
  if (v.width == 4) {
    CurrentState.SetU32(v.offset, Assigned(op, CurrentState.U32(v.offset), x, true));
  } else {
    // The cast does the wrapping: 250 + 10 = 260 is stored as 4.
    CurrentState.SetU8(v.offset,
                       static_cast<uint8_t>(Assigned(op, CurrentState.U8(v.offset), x, false)));
  }
}

// A fixed-size stack whose overflow and underflow end the script instead of touching memory
// outside the array. It keeps a reference to the context for the fault report, so the context must
// outlive it.
class ValueStack {
 public:
  explicit ValueStack(const ScriptContext& ctx) : ctx_(ctx) {}

  void Push(int32_t v) {
    if (size_ == values_.size()) StopScript(ScriptFault::StackOverflow, ctx_);
    values_[size_++] = v;
  }
  int32_t Pop() {
    if (size_ == 0) StopScript(ScriptFault::StackUnderflow, ctx_);
    return values_[--size_];
  }
  int32_t& Top() {
    if (size_ == 0) StopScript(ScriptFault::StackUnderflow, ctx_);
    return values_[size_ - 1];
  }

 private:
  const ScriptContext& ctx_;
  std::array<int32_t, kValueStackRoom> values_{};
  size_t size_ = 0;
};

// Operator 27: runs the opcode that follows with this context. A control code it raises ends the
// expression (false), except the two that leave the game or the program.
bool CallFromExpression(ScriptContext& ctx) {
  // The opcode reads its operands through the same context, so the expression goes on behind them.
  // ScriptStop is not a ControlCode and passes through, so a fault still ends the whole run.
  try {
    const uint8_t opcode = ScrReadByte(ctx);
    if (opcode != 0) Dispatch(ctx, opcode);
  } catch (const ControlCode& c) {
    if (c.code == kReturnToTitle || c.code == kQuitProgram) throw;
    return false;
  }
  return true;
}

// Operators that replace the value y below x with a result.
int32_t Combine(int32_t op, int32_t y, int32_t x) {
  const uint32_t uy = static_cast<uint32_t>(y);
  const uint32_t ux = static_cast<uint32_t>(x);
  switch (op) {
    case 2:
      return y == x;
    case 3:
      return y != x;
    case 4:
      return y < x;
    case 5:
      return y > x;
    case 7:
      // True only when the common bits are exactly 1: 3 and 5 hold, 2 and 2 do not.
      return (y & x) == 1;
    case 8:
      return y & x;
    case 9:
      return y | x;
    case 10:
      // Sums, differences and products are made unsigned because signed overflow is undefined;
      // they wrap at 32 bits.
      return Wrap(uy + ux);
    case 11:
      return Wrap(uy - ux);
    case 13:
      return y ^ x;
    case 14:
      return Wrap(uy * ux);
    case 15:
      return Divide(y, x);
    default:  // 16
      return Remainder(y, x);
  }
}

// Applies the operator read into ctx.value; true when it ends the expression.
bool ApplyOperator(ScriptContext& ctx, ValueStack& stack) {
  // Kept in a local because a called opcode may overwrite ctx.value.
  const int32_t op = ctx.value;
  const int32_t x = stack.Pop();
  switch (op) {
    case kOpEnd:
      ctx.value = x;
      return true;
    case kOpFlag:
      stack.Push(ScriptFlag(ctx, x));
      return false;
    case 6:
      stack.Push(x == 0);
      return false;
    case 12:
      stack.Push(Wrap(0u - static_cast<uint32_t>(x)));
      return false;
    case kOpLocal32:
      // x is an offset inside the current object's record, so the same script reads whichever
      // actor SetCurrentObject chose.
      stack.Push(Wrap(ReadVariable(ctx, {(x & 0x7FFFu) + LocalBase, 4})));
      return false;
    case kOpCall:
      // x goes back first, so the call uses up no operand and its result lands above x.
      stack.Push(x);
      if (!CallFromExpression(ctx)) return true;
      stack.Push(ctx.value);
      return false;
    // These four drop the top value and put nothing in its place.
    case 28:
    case 29:
    case 30:
    case 31:
      return false;
    default:
      break;
  }
  // Below x lies the reference word itself, not the variable's contents, since Assign needs to
  // know where to write.
  if (op >= kOpFirstAssign && op <= kOpLastAssign) {
    // value keeps the operator's number, so a test of an assignment always holds.
    Assign(ctx, op, static_cast<uint32_t>(stack.Pop()), x);
    return true;
  }
  // The result replaces y in place: with 5 and then 3 pushed, operator 11 pops 3 and turns the 5
  // into 2.
  int32_t& y = stack.Top();
  y = Combine(op, y, x);
  return false;
}

}  // namespace

void SetScriptBase(std::span<const uint8_t> block) {
  ScriptBase = block;
}

void SetCurrentObject(uint32_t actor) {
  CurrentObject = actor;
  LocalBase = static_cast<uint32_t>(GameState::kActors + GameState::kActorSize * actor);
}

// Offset 0 stands for no script and leaves ScriptResult as it was; RunScriptAt would run from the
// block's first byte.
uint32_t RunScript(uint16_t offset) {
  if (offset == 0) return 0;
  return RunScriptAt(offset);
}

// The outermost runner: it resets the shared result and catches what ends a run. Code inside a run
// uses RunNestedScript, because a second call here would wipe the result of the first.
uint32_t RunScriptAt(uint16_t offset) {
  ScriptResult = 0;
  ScriptRunStopped = false;
  ScriptContext ctx{offset, 0, ScriptBase};
  try {
    RunLoop(ctx);
  } catch (const ControlCode& c) {
    switch (c.code) {
      case kScriptYield:
        ScriptResult = kScriptYielded;
        break;
      case kBattleOver:
        ScriptResult = kScriptBattleEnded;
        break;
      case kLeaveMap:
        ScriptResult = kScriptLeftMap;
        break;
      case kReturnToTitle:
      case kQuitProgram:
        throw;
      // Other codes just end the run and keep whatever result the handlers had set.
      default:
        break;
    }
  } catch (const ScriptStop&) {
    ScriptRunStopped = true;
  }
  return ScriptResult;
}

// Catches nothing, so a fault or control code in the nested script also unwinds its caller. Target
// 0 is not filtered out here; the field checks test for it before they call.
void RunNestedScript(uint16_t target) {
  ScriptContext ctx{target, 0, ScriptBase};
  if (target >= ctx.block.size()) StopScript(ScriptFault::JumpOutside, ctx);
  RunLoop(ctx);
}

uint8_t ScrReadByte(ScriptContext& ctx) {
  if (ctx.pc >= ctx.block.size()) StopScript(ScriptFault::OutsideBlock, ctx);
  return ctx.block[ctx.pc++];
}

uint16_t ScrReadWord(ScriptContext& ctx) {
  const uint8_t low = ScrReadByte(ctx);
  // The low byte has its own statement because C++ does not fix the order of two reads inside one
  // expression; bytes 34 12 give 0x1234.
  return static_cast<uint16_t>(low | ScrReadByte(ctx) << 8);
}

uint32_t ScrReadActor(ScriptContext& ctx) {
  const uint8_t selector = ScrReadByte(ctx);
  return selector == kCurrentObjectSelector ? CurrentObject : selector;
}

// The first byte sorts the token: below 0x60 it is the number itself, up to 0x7F an operator, up
// to 0xBF a variable and above that a literal word. Literals are therefore not negative; operator
// 12 negates. Returns true for a value and false for an operator.
bool ScrReadToken(ScriptContext& ctx) {
  const uint8_t b = ScrReadByte(ctx);
  if (b < 0x60) {
    ctx.value = b;
    return true;
  }
  if (b < 0x80) {
    ctx.value = b - 0x60;
    return false;
  }
  if (b < 0xC0) {
    const uint8_t high = ScrReadByte(ctx);  // variable words are big-endian
    const uint16_t word = static_cast<uint16_t>(high << 8 | ScrReadByte(ctx));
    ctx.value = Wrap(ReadVariable(ctx, DecodeVariable(word)));
    return true;
  }
  ctx.value = ScrReadWord(ctx);
  return true;
}

// Evaluates in postfix order over a bottom value supplied by the caller: bytes 05 03 6A 60 push 5
// and 3, add them and leave 8 in ctx.value. Values still on the stack at the end are ignored.
void ScrEvalExpr(ScriptContext& ctx, int32_t bottom) {
  NestingGuard guard(ctx);
  ValueStack stack(ctx);
  stack.Push(bottom);
  for (;;) {
    if (ScrReadToken(ctx)) {
      stack.Push(ctx.value);
    } else if (ApplyOperator(ctx, stack)) {
      return;
    }
  }
}

void ScrJump(ScriptContext& ctx, uint16_t target) {
  // Targets count from the start of the block, not from pc, and one equal to the size is already
  // outside.
  if (target >= ctx.block.size()) StopScript(ScriptFault::JumpOutside, ctx);
  ctx.pc = target;
}

std::span<const uint8_t> ScrRest(const ScriptContext& ctx) {
  return ctx.pc < ctx.block.size() ? ctx.block.subspan(ctx.pc) : std::span<const uint8_t>{};
}

void ScrSkip(ScriptContext& ctx, size_t n) {
  // Comparing with what is left avoids an overflow in pc + n. Skipping exactly to the end is
  // allowed; the next read then stops the script.
  if (n > ScrRest(ctx).size()) StopScript(ScriptFault::OutsideBlock, ctx);
  ctx.pc += static_cast<uint32_t>(n);
}

bool ScriptFlag(const ScriptContext& ctx, int32_t n) {
  // The range test must come first; a number outside it reads as a clear flag and the script goes
  // on.
  return IsFlagNumber(ctx, n) && CurrentState.Flag(static_cast<uint32_t>(n));
}

void SetScriptFlag(const ScriptContext& ctx, int32_t n, bool set) {
  if (!IsFlagNumber(ctx, n)) return;
  if (set) {
    CurrentState.SetFlag(static_cast<uint32_t>(n));
  } else {
    CurrentState.ClearFlag(static_cast<uint32_t>(n));
  }
}

void ReportScriptFault(ScriptFault fault, const ScriptContext& ctx) {
  const size_t kind = static_cast<size_t>(fault);
  if (FaultReported[kind]) return;
  FaultReported[kind] = true;
  // pc has already moved past the bytes read, so the address printed can lie behind the opcode at
  // fault.
  std::fprintf(stderr, "zr3: the event script at 0x%04X %s; further cases are not reported\n",
               ctx.pc, kFaultText[kind]);
}

// Does not return, and throws even when this kind of fault was reported before.
void StopScript(ScriptFault fault, const ScriptContext& ctx) {
  ReportScriptFault(fault, ctx);
  throw ScriptStop{};
}

namespace detail {
// Zero lifts the limit. The budget is not refilled between runs, so it covers all runs until the
// next call.
void LimitScriptSteps(uint64_t steps) {
  StepsLimited = steps != 0;
  StepsLeft = steps;
}
}  // namespace detail

}  // namespace zr3
