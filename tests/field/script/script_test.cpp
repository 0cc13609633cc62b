/*
 * Checks the field script interpreter by running short scripts against the global CurrentState and
 * reading back what they leave there. Scripts are raw bytes or come from ScriptAssembler and Expr.
 * Evaluate stores an expression's value in a scratch variable, while ReachesMarker appends a final
 * store to a script and reports whether it took place. SetUp rebuilds the game state for each
 * test, and TearDown puts back the opcode table, because some tests install their own handlers.
 * The later tests feed cut or malformed scripts, deep nesting and endless loops, which must end
 * the run and leave the interpreter working.
 */
#include "field/script/script.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/control_code.h"
#include "state/game_state.h"
#include "tests/support/headless_backend.h"
#include "tests/support/script_run.h"
#include "tools/script_assembler.h"

namespace zr3 {
namespace {

using tools::Expr;
using tools::ExprOp;
using tools::ScriptAssembler;

// Scratch 32-bit variables in a region of the game state nothing else uses.
constexpr uint16_t kOut = 0x2CC;
constexpr uint16_t kMax = 0x2D0;     // INT_MAX
constexpr uint16_t kMin = 0x2D4;     // INT_MIN
constexpr uint16_t kBig = 0x2D8;     // 0x10000
constexpr uint16_t kMarker = 0x2DC;  // set by the code after the interesting part
// Raw variable tokens below spell this offset high byte first: 0x80, 0x10 is the word 0x8010,
// where bit 15 asks for 32 bits and 0x010 is the offset. With 0x00, 0x10 the same offset is read
// as one byte.
constexpr uint16_t kScrollLimit = 0x010;
constexpr uint16_t kGold = 0x104;
// Flags are packed eight to a byte from here, lowest bit first: flag 100 is bit 4 of byte 12, so
// its mask is 0x10.
constexpr size_t kFlagBytes = 0x728;
constexpr int32_t kSetFlag = 100;

class ScriptTest : public ScriptRunTest {
 protected:
  void SetUp() override {
    // A fatal failure here makes GoogleTest skip the test body, so no script runs on a backend
    // that did not start.
    ASSERT_TRUE(StartHeadless());
    CurrentState = GameState{};
    CurrentState.SetI32(kMax, INT_MAX);
    CurrentState.SetI32(kMin, INT_MIN);
    CurrentState.SetU32(kBig, 0x10000);
    // The top bit is set and the bytes differ, so a 32-bit read must give a negative number and an
    // 8-bit read exactly 0xEF.
    CurrentState.SetU32(kScrollLimit, 0x89ABCDEF);
    CurrentState.SetU8(kFlagBytes + kSetFlag / 8, 1 << (kSetFlag % 8));
  }

  // The table is global, so a handler left in a slot would make later tests see that slot as
  // filled.
  void TearDown() override { ScriptOpTable = saved_table_; }

  // Runs the expression (given without its end) and returns the value it leaves: operator 27
  // runs the expression opcode inside an assignment that stores the value in kOut.
  int32_t Evaluate(Expr expr) {
    // expr is a copy, so adding the end does not alter the caller's case.
    if (!expr.Ended()) expr.End();
    ScriptAssembler as;
    // The reference to kOut goes on the stack first and the called expression's value lands above
    // it, which is the order the assignment needs.
    as.Op("Expr",
          {Expr().Ref32(kOut).Call(ScriptAssembler::Encode("Expr", {expr})).Op(ExprOp::Set)});
    as.End();
    // A value no case expects, so a script that stops before the store cannot pass on a result
    // left by an earlier call.
    CurrentState.SetU32(kOut, 0xDEADBEEF);
    EXPECT_EQ(Run(as), 0u);
    return CurrentState.I32(kOut);
  }

  // The script runs its instructions, then sets kMarker; true when the marker was reached.
  // end, when given, is bound after the script's last byte.
  bool ReachesMarker(ScriptAssembler& as, const tools::Label* end = nullptr) {
    // The store follows the caller's instructions directly, so a jump, stop or cut operand in them
    // keeps it from running.
    as.Op("Expr", {Expr().Ref32(kMarker).Imm(1).Op(ExprOp::Set)});
    as.End();
    // Binding after the final end opcode gives the label an offset equal to the block's length,
    // one past the last valid byte.
    if (end != nullptr) as.Bind(*end);
    CurrentState.SetU32(kMarker, 0);
    // The result is not looked at: a run that was stopped also returns 0, so the marker alone
    // tells the two apart.
    Run(as);
    return CurrentState.U32(kMarker) == 1;
  }
  // Takes raw bytes, for scripts that the assembler's named instructions would not produce.
  bool ReachesMarker(std::initializer_list<uint8_t> prefix) {
    ScriptAssembler as;
    as.Bytes(std::vector<uint8_t>(prefix));
    return ReachesMarker(as);
  }

  // Initialized when the fixture is constructed, before SetUp and the test body, so it holds the
  // table as it was before this test changed any slot.
  const std::array<ScriptOp, kScriptOpSlots> saved_table_ = ScriptOpTable;
};

struct ValueCase {
  const char* name;
  Expr expr;  // without its end
  int32_t value;
};

// Token bytes up to 0x5F push themselves, and an operator is 0x60 plus its number, so 0x7C to 0x7F
// are operators 28 to 31. A remainder takes the dividend's sign: -7 mod 2 is -1 and 7 mod -2 is 1.
// Arithmetic wraps at 32 bits, and dividing by zero gives a fixed value instead of a trap.
TEST_F(ScriptTest, ExpressionsGiveTheirValues) {
  const ValueCase cases[] = {
      {"small immediate", Expr().Imm(5), 5},
      {"largest small immediate", Expr().Raw({0x5F}), 0x5F},
      {"16-bit immediate", Expr().Raw({0xC0, 0x34, 0x12}), 0x1234},
      {"16-bit immediate, low bits of its token ignored", Expr().Raw({0xFF, 0x34, 0x12}), 0x1234},
      {"32-bit variable", Expr().Raw({0x80, 0x80, 0x10}), static_cast<int32_t>(0x89ABCDEF)},
      {"8-bit variable", Expr().Raw({0x80, 0x00, 0x10}), 0xEF},
      {"variable, low bits of its token ignored", Expr().Raw({0xBF, 0x80, 0x10}),
       static_cast<int32_t>(0x89ABCDEF)},
      {"flag set", Expr().Flag(kSetFlag), 1},
      {"flag clear", Expr().Flag(kSetFlag + 1), 0},
      {"equal", Expr().Imm(3).Imm(3).Op(ExprOp::Eq), 1},
      {"not equal to itself", Expr().Imm(3).Imm(3).Op(ExprOp::Ne), 0},
      {"less, signed", Expr().Imm(1).Op(ExprOp::Neg).Imm(0).Op(ExprOp::Lt), 1},
      {"7 < 2", Expr().Imm(7).Imm(2).Op(ExprOp::Lt), 0},
      {"greater, signed", Expr().Imm(1).Op(ExprOp::Neg).Imm(0).Op(ExprOp::Gt), 0},
      {"3 < 3 is false", Expr().Imm(3).Imm(3).Op(ExprOp::Lt), 0},
      {"3 > 3 is false", Expr().Imm(3).Imm(3).Op(ExprOp::Gt), 0},
      {"not of 0", Expr().Imm(0).Op(ExprOp::Not), 1},
      {"not of 5", Expr().Imm(5).Op(ExprOp::Not), 0},
      {"both true: 3 and 1", Expr().Imm(3).Imm(1).Op(ExprOp::BothTrue), 1},
      {"both true: 2 and 2 is not 1", Expr().Imm(2).Imm(2).Op(ExprOp::BothTrue), 0},
      {"and", Expr().Imm(12).Imm(10).Op(ExprOp::And), 8},
      {"or", Expr().Imm(12).Imm(10).Op(ExprOp::Or), 14},
      {"xor", Expr().Imm(12).Imm(10).Op(ExprOp::Xor), 6},
      {"add", Expr().Imm(2).Imm(3).Op(ExprOp::Add), 5},
      {"7 - 2", Expr().Imm(7).Imm(2).Op(ExprOp::Sub), 5},
      {"negate", Expr().Imm(5).Op(ExprOp::Neg), -5},
      {"multiply", Expr().Imm(6).Imm(7).Op(ExprOp::Mul), 42},
      {"-7 / 2 truncates", Expr().Imm(7).Op(ExprOp::Neg).Imm(2).Op(ExprOp::Div), -3},
      {"7 / 0 is -1", Expr().Imm(7).Imm(0).Op(ExprOp::Div), -1},
      {"-7 mod 2 takes the sign of y", Expr().Imm(7).Op(ExprOp::Neg).Imm(2).Op(ExprOp::Mod), -1},
      {"7 mod -2", Expr().Imm(7).Imm(2).Op(ExprOp::Neg).Op(ExprOp::Mod), 1},
      {"7 mod 0 leaves 7", Expr().Imm(7).Imm(0).Op(ExprOp::Mod), 7},
      {"INT_MAX + 1 wraps", Expr().Var32(kMax).Imm(1).Op(ExprOp::Add), INT_MIN},
      {"INT_MIN - 1 wraps", Expr().Var32(kMin).Imm(1).Op(ExprOp::Sub), INT_MAX},
      {"0x10000 squared wraps", Expr().Var32(kBig).Var32(kBig).Op(ExprOp::Mul), 0},
      {"INT_MIN * -1", Expr().Var32(kMin).Imm(1).Op(ExprOp::Neg).Op(ExprOp::Mul), INT_MIN},
      {"negated INT_MIN", Expr().Var32(kMin).Op(ExprOp::Neg), INT_MIN},
      {"INT_MIN / -1", Expr().Var32(kMin).Imm(1).Op(ExprOp::Neg).Op(ExprOp::Div), INT_MIN},
      {"INT_MIN mod -1", Expr().Var32(kMin).Imm(1).Op(ExprOp::Neg).Op(ExprOp::Mod), 0},
      {"operators 28 to 31 discard", Expr().Imm(5).Imm(9).Raw({0x7C}).Imm(9).Raw({0x7F}), 5},
      {"called opcode's value is pushed above x",
       Expr().Imm(2).Call(ScriptAssembler::Encode("TestClearFlag", {kSetFlag})).Op(ExprOp::Add), 3},
  };
  // The order matters: the last case clears kSetFlag, so a case that expects the flag to be set
  // has to come before it.
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Evaluate(c.expr), c.value);
  }
  // The called opcode returned the flag's old value, 1, for the sum 2 + 1, and must also have
  // cleared the flag as its side effect.
  EXPECT_FALSE(CurrentState.U8(kFlagBytes + kSetFlag / 8) & 1 << (kSetFlag % 8));
}

TEST_F(ScriptTest, LocalVariablesAreOffsetsFromTheCurrentObjectsRecord) {
  // Selecting an object moves LocalBase, to which local offsets are added; object 2 starts two
  // actor sizes after kActors.
  SetCurrentObject(2);
  const size_t record = GameState::kActors + 2 * GameState::kActorSize;
  EXPECT_EQ(LocalBase, record);
  CurrentState.SetU32(record + 0x3C, 1234);
  EXPECT_EQ(Evaluate(Expr().Imm(0x3C).Op(ExprOp::Local32)), 1234);
  EXPECT_EQ(Evaluate(Expr().Imm16(0x803C).Op(ExprOp::Local32)), 1234);  // bit 15 is ignored

  ScriptAssembler as;
  // In this operand bit 15 does matter: 0x803C means a 32-bit variable at 0x3C, which 1000 needs,
  // while 0x10 below means a single byte.
  as.Op("LocalExpr", {0x803C, Expr().Imm16(1000).Op(ExprOp::Set)});
  as.Op("LocalExpr", {0x10, Expr().Imm(7).Op(ExprOp::AddSet)});
  as.End();
  CurrentState.SetU8(record + 0x10, 5);
  Run(as);
  EXPECT_EQ(CurrentState.U32(record + 0x3C), 1000u);
  EXPECT_EQ(CurrentState.U8(record + 0x10), 12);
  // 5 + 7 = 12 has to stay within its byte, so the neighbour is still 0.
  EXPECT_EQ(CurrentState.U8(record + 0x11), 0);
}

TEST_F(ScriptTest, EvaluationStartsFromTheBottomValue) {
  // Push 3, add, end. The add takes 3 and the starting value 40, giving 43, and pc comes to rest
  // just behind the end token, at 3.
  const std::vector<uint8_t> tokens = {3, 0x6A, 0x60};
  SetScriptBase(tokens);
  ScriptContext ctx{0, 0, ScriptBase};
  ScrEvalExpr(ctx, 40);
  EXPECT_EQ(ctx.value, 43);
  EXPECT_EQ(ctx.pc, 3u);
}

struct AssignCase {
  const char* name;
  Expr value;
  // The variable's old content. For DivInto and ModInto it is the divisor and the expression is
  // the dividend: 9 into a variable holding 4 stores 2.
  uint32_t before;
  uint32_t after;
  ExprOp op;
  // Selects a 32-bit variable, otherwise 8-bit. Width also decides signedness in division: -8 into
  // word 2 is 0xFFFFFFF8 / 2 = 0x7FFFFFFC, while -7 into byte 2 is -3, stored as 0xFD.
  bool wide;
};

TEST_F(ScriptTest, AssignmentsStoreByWidthAndLeaveTheirOperatorNumber) {
  // Byte results keep their low 8 bits: 13 * 20 = 260 is stored as 4, and 3 - 5 = -2 as 0xFE. For
  // words, -1 mod 10 is 4,294,967,295 mod 10 = 5.
  const AssignCase cases[] = {
      {"set byte", Expr().Imm(200), 9, 200, ExprOp::Set, false},
      {"set byte keeps the low 8 bits", Expr().Imm16(0x1FF), 9, 0xFF, ExprOp::Set, false},
      {"set word", Expr().Imm16(0x1234), 9, 0x1234, ExprOp::Set, true},
      {"multiply byte", Expr().Imm(13), 20, 4, ExprOp::MulSet, false},
      {"multiply word wraps", Expr().Var32(kBig), 0x10000, 0, ExprOp::MulSet, true},
      {"9 / word 4", Expr().Imm(9), 4, 2, ExprOp::DivInto, true},
      {"divided by word 0", Expr().Imm(9), 0, 0xFFFFFFFF, ExprOp::DivInto, true},
      {"divided by byte 0", Expr().Imm(9), 0, 0xFF, ExprOp::DivInto, false},
      {"-8 / word 2 is unsigned", Expr().Imm(8).Op(ExprOp::Neg), 2, 0x7FFFFFFC, ExprOp::DivInto,
       true},
      {"-7 / byte 2 is signed", Expr().Imm(7).Op(ExprOp::Neg), 2, 0xFD, ExprOp::DivInto, false},
      {"INT_MIN / byte 1", Expr().Var32(kMin), 1, 0, ExprOp::DivInto, false},
      {"17 mod word 5", Expr().Imm(17), 5, 2, ExprOp::ModInto, true},
      {"mod word 0", Expr().Imm(17), 0, 0, ExprOp::ModInto, true},
      {"-1 mod word 10 is unsigned", Expr().Imm(1).Op(ExprOp::Neg), 10, 5, ExprOp::ModInto, true},
      {"-7 mod byte 4 is signed", Expr().Imm(7).Op(ExprOp::Neg), 4, 0xFD, ExprOp::ModInto, false},
      {"add byte wraps", Expr().Imm(10), 250, 4, ExprOp::AddSet, false},
      {"add word wraps", Expr().Imm(1), 0xFFFFFFFF, 0, ExprOp::AddSet, true},
      {"subtract byte", Expr().Imm(5), 3, 0xFE, ExprOp::SubSet, false},
      {"and", Expr().Imm16(0xFF00), 0xF0F0, 0xF000, ExprOp::AndSet, true},
      {"xor", Expr().Imm16(0xFF00), 0xF0F0, 0x0FF0, ExprOp::XorSet, true},
      {"or", Expr().Imm(0x30), 0x0F, 0x3F, ExprOp::OrSet, false},
  };
  constexpr uint16_t kVar = 0x2E0;
  for (const AssignCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Fills the three bytes beside an 8-bit variable with a pattern, so a store that is too wide
    // shows up.
    CurrentState.SetU32(kVar, 0xA5A5A5A5);
    if (c.wide) {
      CurrentState.SetU32(kVar, c.before);
    } else {
      CurrentState.SetU8(kVar, static_cast<uint8_t>(c.before));
    }
    Expr assignment = c.wide ? Expr().Ref32(kVar) : Expr().Ref8(kVar);
    // The value's tokens are appended behind the reference, since the assignment expects the
    // reference beneath the value.
    for (uint8_t b : c.value.Bytes()) assignment.Raw({b});
    // Evaluate runs this assignment inside its own, so it returns what the inner one left on the
    // stack: the operator's number, not the value stored.
    EXPECT_EQ(Evaluate(assignment.Op(c.op)), static_cast<int32_t>(c.op));
    if (c.wide) {
      EXPECT_EQ(CurrentState.U32(kVar), c.after);
    } else {
      EXPECT_EQ(CurrentState.U32(kVar), 0xA5A5A500u | c.after) << "neighbours untouched";
    }
  }
}

TEST_F(ScriptTest, GoldBecomesThreeDividedByGold) {
  for (const auto& [gold, after] : {std::pair<uint32_t, uint32_t>{7, 0}, {2, 1}, {0, 0xFFFFFFFF}}) {
    CurrentState.SetU32(kGold, gold);
    // The bytes 0x04, 0x81 form the immediate 0x8104, a reference to the 32-bit variable at 0x104.
    // 0x74 then divides 3 by it: 3 / 7 = 0, 3 / 2 = 1, and 3 / 0 gives all bits set.
    Run({4, 0xC0, 0x04, 0x81, 3, 0x74, 0});
    EXPECT_EQ(CurrentState.U32(kGold), after) << "Gold was " << gold;
  }
}

TEST_F(ScriptTest, RunnersStartFromTheirOffset) {
  // A leftover result: the run below must return 0 even though its block is empty and no opcode
  // executes.
  ScriptResult = 7;
  SetScriptBase({});
  EXPECT_EQ(RunScript(0), 0u);
  EXPECT_EQ(Run({0}), 0u);

  ScriptAssembler as;
  as.End();
  as.Op("Expr", {Expr().Ref8(kMarker).Imm(1).Op(ExprOp::Set)});
  as.End();
  CurrentState.SetU8(kMarker, 0);
  Run(as);
  // Uses the block that Run has just installed. Offset 1 skips the leading end opcode, which
  // stopped the run from offset 0 before the store.
  EXPECT_EQ(RunScript(1), 0u);
  EXPECT_EQ(CurrentState.U8(kMarker), 1);
}

// A handler in an empty slot that raises the code it is given.
int RaisedCode = 0;
// A handler receives nothing but the context, so the code to raise travels through the global,
// which has to be set before each run.
void RaiseCode(ScriptContext&) {
  ThrowControl(RaisedCode);
}
void SetResultOne(ScriptContext&) {
  ScriptResult = 1;
}
// These two slots have no handler of their own; EmptySlotsStopTheRun relies on that too.
constexpr uint8_t kRaiseOpcode = 149;
constexpr uint8_t kResultOneOpcode = 150;

TEST_F(ScriptTest, RunnersTurnControlCodesIntoResults) {
  ScriptOpTable[kRaiseOpcode] = RaiseCode;
  ScriptOpTable[kResultOneOpcode] = SetResultOne;
  // The first three codes replace the 1 that the script stored in ScriptResult. The last two have
  // no result of their own, so that 1 comes back.
  const std::pair<int, uint32_t> cases[] = {
      {kScriptYield, 3}, {kBattleOver, 4}, {kLeaveMap, 0x8000}, {0x1234, 1}, {kExprDone, 1}};
  for (const auto& [code, result] : cases) {
    RaisedCode = code;
    CurrentState.SetU8(kMarker, 0);
    EXPECT_EQ(
        Run({kResultOneOpcode, kRaiseOpcode, 4, 0xC0, kMarker & 0xFF, kMarker >> 8, 1, 0x72, 0}),
        result)
        << "code 0x" << std::hex << code;
    EXPECT_EQ(CurrentState.U8(kMarker), 0) << "the run ends at the throw";
  }
  // These two are not turned into results: they must leave the runner as exceptions so that its
  // caller can act on them.
  for (int code : {kReturnToTitle, kQuitProgram}) {
    RaisedCode = code;
    EXPECT_THROW(Run({kRaiseOpcode, 0}), ControlCode);
  }
}

TEST_F(ScriptTest, AnExpressionEndsAtACodeItsCalledOpcodeRaises) {
  ScriptOpTable[kRaiseOpcode] = RaiseCode;
  RaisedCode = kLeaveMap;
  // Ref32(kOut) call{raise} 0 drop := ; the throw ends the expression with pc on the 0, which
  // the dispatch loop then reads as the end of the script.
  const std::vector<uint8_t> script = {
      4, 0xC0, kOut & 0xFF, 0x80 | kOut >> 8, 0x7B, kRaiseOpcode, 0, 0x7C, 0x72, 0};
  // Still 77 afterwards, because the assignment token lies behind the throw and is not reached.
  CurrentState.SetU32(kOut, 77);
  EXPECT_EQ(Run(script), 0u) << "the code is not passed on";
  EXPECT_EQ(CurrentState.U32(kOut), 77u);

  for (int code : {kReturnToTitle, kQuitProgram}) {
    RaisedCode = code;
    EXPECT_THROW(Run(script), ControlCode);
  }
}

// The end opcode in a subroutine returns to the caller, but a yield unwinds the caller too, so the
// store after Call must not happen.
TEST_F(ScriptTest, AYieldInASubroutineEndsTheWholeRunner) {
  ScriptAssembler as;
  const tools::Label sub = as.NewLabel();
  as.Op("Call", {sub});
  as.Op("Expr", {Expr().Ref8(kMarker).Imm(1).Op(ExprOp::Set)});
  as.End();
  as.Bind(sub);
  as.Op("Yield");
  as.End();
  CurrentState.SetU8(kMarker, 0);
  EXPECT_EQ(Run(as), kScriptYielded);
  EXPECT_EQ(CurrentState.U8(kMarker), 0);
}

TEST_F(ScriptTest, ASubroutineReturnsToItsCaller) {
  ScriptAssembler as;
  const tools::Label sub = as.NewLabel();
  as.Op("Call", {0});  // target 0 runs nothing
  as.Op("Call", {sub});
  as.Op("Expr", {Expr().Ref8(kMarker).Imm(1).Op(ExprOp::AddSet)});
  as.End();
  as.Bind(sub);
  as.Op("Expr", {Expr().Ref8(kMarker).Imm(10).Op(ExprOp::AddSet)});
  as.End();
  CurrentState.SetU8(kMarker, 0);
  EXPECT_EQ(Run(as), 0u);
  // 10 from the subroutine plus 1 from the caller. Adding instead of setting also reveals a part
  // that ran twice or not at all.
  EXPECT_EQ(CurrentState.U8(kMarker), 11);
}

// Hostile scripts: each stops or touches nothing, and the sanitizers see no read outside the
// block, the value stack or the record.
TEST_F(ScriptTest, JumpsPastTheBlockStopTheRun) {
  EXPECT_FALSE(ReachesMarker({2, 0x00, 0x01}));                             // goto 0x100
  EXPECT_FALSE(ReachesMarker({1, 0, 0x60, 0x00, 0x01}));                    // if 0 -> 0x100
  EXPECT_FALSE(ReachesMarker({7, 0x00, 0x01}));                             // call 0x100
  // After the switch value come a 16-bit count, that many pairs of value and target, and the
  // default target. With a count of 0 the default is taken at once.
  EXPECT_FALSE(ReachesMarker({3, 5, 0x60, 0, 0, 0x00, 0x01}));              // switch default 0x100
  EXPECT_FALSE(ReachesMarker({3, 5, 0x60, 1, 0, 5, 0, 0x00, 0x01, 0, 0}));  // case 5 -> 0x100

  ScriptAssembler as;
  const tools::Label end = as.NewLabel();
  as.Op("Goto", {end});
  EXPECT_FALSE(ReachesMarker(as, &end)) << "a target on the block's end lies outside it";
}

TEST_F(ScriptTest, AScriptThatRunsOffItsBlockStops) {
  const std::vector<std::vector<uint8_t>> scripts = {
      {6},                 // operand word missing
      {6, 1},              // half a word
      {6, 1, 2},           // no end opcode
      {4, 0xC0, 0x01},     // token cut short
      {4, 0x80, 0x80},     // variable word cut short
      {4, 5, 6},           // expression without its end
      {20, 0x80, 1, 0},    // an opcode not built yet, its operands cut short
      {15, 'A', 0x82},     // message cut inside a two-byte character
      {3, 0, 0x60, 2, 0},  // switch table cut short
  };
  // The bytes go in without the marker code, because its bytes would supply the missing operands
  // and hide the cut.
  for (const std::vector<uint8_t>& script : scripts) EXPECT_EQ(Run(script), 0u);
}

TEST_F(ScriptTest, TheValueStackHoldsThirtyTwoValues) {
  for (int pushes : {31, 32}) {
    ScriptAssembler as;
    as.Byte(4);
    // Each byte 7 is a complete token that pushes 7, so the number of bytes is the number of
    // pushes.
    as.Bytes(std::vector<uint8_t>(pushes, 7));
    as.Byte(0x60);
    // The bottom value and 31 more fit, 32 more do not.
    EXPECT_EQ(ReachesMarker(as), pushes == 31) << pushes << " pushes";
  }
}

TEST_F(ScriptTest, StackUnderflowStopsTheRun) {
  EXPECT_FALSE(ReachesMarker({4, 0x6A}));  // add with only the bottom value
  EXPECT_FALSE(ReachesMarker({4, 0x72}));  // assignment without a reference
  // The 5 and the bottom value make two, so the third drop finds the stack empty.
  EXPECT_FALSE(ReachesMarker({4, 5, 0x7C, 0x7C, 0x7C, 0x60}));
  EXPECT_TRUE(ReachesMarker({4, 5, 0x7C, 0x60})) << "the bottom value may be taken";
}

TEST_F(ScriptTest, AccessesPastTheRecordReadZeroAndWriteNothing) {
  constexpr uint16_t kLastWord = GameState::kSize - 4;  // 28,780
  constexpr uint16_t kLastByte = GameState::kSize - 1;  // 28,783
  CurrentState.SetU32(kLastWord, 0x01020304);
  EXPECT_EQ(Evaluate(Expr().Var32(kLastWord)), 0x01020304);
  // Values are stored low byte first, so the record's last byte holds the top byte of 0x01020304.
  EXPECT_EQ(Evaluate(Expr().Var8(kLastByte)), 0x01);
  // Just the last of the four bytes lies outside, yet the read gives 0 and not a partial value.
  EXPECT_EQ(Evaluate(Expr().Var32(kLastWord + 1)), 0);
  EXPECT_EQ(Evaluate(Expr().Var8(kLastByte + 1)), 0);
  EXPECT_EQ(Evaluate(Expr().Var32(0x7FFF)), 0);
  // Flag 8191 is the last one: byte 1023, bit 7, hence 0x80.
  CurrentState.SetU8(kFlagBytes + 1023, 0x80);
  EXPECT_EQ(Evaluate(Expr().Flag(8191)), 1);
  EXPECT_EQ(Evaluate(Expr().Flag(8192)), 0);
  EXPECT_EQ(Evaluate(Expr().Imm(1).Op(ExprOp::Neg).Op(ExprOp::Flag)), 0);
  SetCurrentObject(127);
  EXPECT_EQ(Evaluate(Expr().Imm16(0x7FFF).Op(ExprOp::Local32)), 0);

  const GameState before = CurrentState;
  ScriptAssembler as;
  as.Op("Expr", {Expr().Ref32(kLastWord + 1).Imm(9).Op(ExprOp::Set)});
  as.Op("Expr", {Expr().Ref8(0x7FFF).Imm(9).Op(ExprOp::AddSet)});
  as.Op("LocalExpr", {0x4000, Expr().Imm(9).Op(ExprOp::Set)});  // 0x4000 + LocalBase
  // Byte 1024 of the flags still lies inside the record, at 0x728 + 1024 = 2,856 of 28,784, so the
  // flag number needs a limit of its own; a check against the record's size would let this write
  // through.
  as.Op("TestSetFlag", {Expr().Imm16(8192)});
  as.Op("RandomFlag", {Expr().Imm16(0xFFFF)});
  // Unlike a bad jump, an access out of range does not stop the script.
  EXPECT_TRUE(ReachesMarker(as));
  GameState after = CurrentState;
  // ReachesMarker writes the marker itself, so that word is put back before the records are
  // compared byte by byte.
  after.SetU32(kMarker, before.U32(kMarker));
  EXPECT_TRUE(std::equal(after.Bytes(), after.Bytes() + GameState::kSize, before.Bytes()));
}

TEST_F(ScriptTest, EmptySlotsStopTheRun) {
  for (uint8_t opcode : {149, 150, 155, 168, 169, 255}) {
    SCOPED_TRACE(static_cast<int>(opcode));
    // The marker would be reached if an empty slot were treated as an instruction that does
    // nothing.
    EXPECT_FALSE(ReachesMarker({opcode}));
    EXPECT_FALSE(ReachesMarker({4, 0x7B, opcode, 0x60})) << "called from an expression";
  }
}

TEST_F(ScriptTest, CallsNestedTooDeeplyStopTheRunAndLeaveTheInterpreterUsable) {
  // The script starts at offset 1 because a call to target 0 runs nothing and so could not
  // recurse.
  EXPECT_EQ(Run({0, 7, 0x01, 0x00, 0}, 1), 0u);  // calls itself

  std::vector<uint8_t> deep;  // an expression calls an expression opcode, 1000 deep
  for (int i = 0; i < 1000; ++i) deep.insert(deep.end(), {4, 0x7B});
  deep.insert(deep.end(), {0, 0x60, 0});
  EXPECT_EQ(Run(deep), 0u);

  // An ordinary call must work again after both overruns, which shows that the nesting depth was
  // unwound and not left at its limit.
  ScriptAssembler as;
  const tools::Label sub = as.NewLabel();
  const tools::Label rest = as.NewLabel();
  as.Op("Call", {sub});
  // Jumps over the subroutine, whose end opcode would otherwise finish the main script before the
  // marker.
  as.Op("Goto", {rest});
  as.Bind(sub);
  as.End();
  as.Bind(rest);
  EXPECT_TRUE(ReachesMarker(as));
}

TEST_F(ScriptTest, AnInstructionLimitEndsEndlessLoops) {
  detail::LimitScriptSteps(1000);
  // A goto to its own offset, which would never end without the limit.
  EXPECT_EQ(Run({2, 0x00, 0x00}), 0u);
  EXPECT_EQ(Run({2, 0x00, 0x00}), 0u) << "an exhausted limit stays exhausted";
  // The limit outlives a run, and TearDown does not touch it, so the test has to reset it for
  // those that follow.
  detail::LimitScriptSteps(0);
}

}  // namespace
}  // namespace zr3
