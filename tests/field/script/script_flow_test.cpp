/*
 * Each test assembles a small script in memory, runs it on the headless backend and checks what it
 * leaves in CurrentState. Two scratch variables carry the evidence: kOut receives the value of a
 * single instruction, and kTrail collects one decimal digit per branch in the order they ran. Most
 * tests run their script directly in a fixture that only starts the backend. The external script
 * tests also write an archive to a temporary directory, load its index and then run a caller that
 * refers to one of its entries.
 */
#include "field/script/script_flow.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/archive.h"
#include "engine/random.h"
#include "engine/timers.h"
#include "engine/work_areas.h"
#include "platform/headless/headless.h"
#include "platform/system.h"
#include "state/game_state.h"
#include "tests/support/engine_globals.h"
#include "tests/support/headless_backend.h"
#include "tests/support/saved_globals.h"
#include "tests/support/script_run.h"
#include "tests/support/temp_dir.h"
#include "tools/archive_writer.h"
#include "tools/script_assembler.h"
#include "tools/stream_encoder.h"

namespace zr3 {
namespace {

using tools::Expr;
using tools::ExprOp;
using tools::Label;
using tools::ScriptAssembler;

// The two variables sit four bytes apart, so 32-bit writes to one do not touch the other.
constexpr uint16_t kOut = 0x2CC;  // scratch variables in an unused region
constexpr uint16_t kTrail = 0x2D0;
constexpr size_t kFlagBytes = 0x728;
constexpr size_t kPartySlots = 0x124;
constexpr size_t kEquipSlots = 0x13C;

bool Flag(int n) {
  // Flag n is bit n % 8 of byte n / 8, lowest bit first: flag 300 is bit 4 of byte 37. Reading the
  // raw byte checks the storage layout as well as the value.
  return (CurrentState.U8(kFlagBytes + n / 8) >> (n % 8) & 1) != 0;
}
void SetFlag(int n, bool on) {
  if (on) {
    CurrentState.SetFlag(n);
  } else {
    CurrentState.ClearFlag(n);
  }
}

// kOut := the value the instruction leaves (it runs inside an expression through operator 27).
Expr StoreValueOf(const std::vector<uint8_t>& instruction) {
  // The order is postfix: the reference to kOut goes first, the instruction then supplies the
  // value, and Set consumes both.
  return Expr().Ref32(kOut).Call(instruction).Op(ExprOp::Set);
}

// Appends "kTrail := kTrail * 10 + digit": the order in which branches ran.
void Trail(ScriptAssembler& as, uint32_t digit) {
  // Digits 1 and then 2 give 0 * 10 + 1 = 1, then 1 * 10 + 2 = 12. Digits must be nonzero, since a
  // leading 0 would leave no trace.
  as.Op("Expr", {Expr().Ref32(kTrail).Imm(10).Op(ExprOp::MulSet)});
  as.Op("Expr", {Expr().Ref32(kTrail).Imm(digit).Op(ExprOp::AddSet)});
}

class ScriptFlowTest : public ScriptRunTest {
 protected:
  void SetUp() override { ASSERT_TRUE(StartHeadless()); }

  // Runs the script and returns kTrail.
  uint32_t TrailOf(const ScriptAssembler& as) {
    // Cleared before every run, so that cases in a loop do not add to each other's digits.
    CurrentState.SetU32(kTrail, 0);
    Run(as);
    return CurrentState.U32(kTrail);
  }
};

TEST_F(ScriptFlowTest, IfJumpsOnZeroAndFallsThroughOnAnythingElse) {
  struct Case {
    Expr condition;
    uint32_t trail;
  };
  // Trail 2 means the jump passed over the first digit, 12 that both ran. The last case assigns 0
  // and still falls through, because If tests what the expression leaves and not the value
  // assigned.
  const Case cases[] = {
      {Expr().Imm(0).End(), 2},
      {Expr().Imm(1).End(), 12},
      {Expr().Imm(1).Op(ExprOp::Neg).End(), 12},
      {Expr().Ref8(kOut).Imm(0).Op(ExprOp::Set), 12},  // an assignment leaves 18
  };
  for (const Case& c : cases) {
    ScriptAssembler as;
    const Label skip = as.NewLabel();
    as.Op("If", {c.condition, skip});
    Trail(as, 1);
    as.Bind(skip);
    Trail(as, 2);
    as.End();
    EXPECT_EQ(TrailOf(as), c.trail);
  }
}

TEST_F(ScriptFlowTest, SwitchTakesTheFirstEqualCaseElseTheDefault) {
  // TrailOf resets only kTrail, so this value lasts until the Var32 case reads it.
  CurrentState.SetU32(kOut, 0x10001);
  struct Case {
    Expr value;
    bool no_cases;
    uint32_t trail;
  };
  // The two values whose low word is 1 must reach the default (9). A comparison of 16 bits only
  // would take case 1 and leave trail 1.
  const Case cases[] = {
      {Expr().Imm(2).End(), false, 2},
      {Expr().Imm(1).End(), false, 1},
      {Expr().Imm(5).End(), false, 9},
      {Expr().Imm16(0xFFFF).Op(ExprOp::Neg).End(), false, 9},  // -65535: its low word is 1
      {Expr().Var32(kOut).End(), false, 9},                    // 0x10001: the same
      {Expr().Imm(1).End(), true, 9},
  };
  for (const Case& c : cases) {
    ScriptAssembler as;
    const Label one = as.NewLabel(), two = as.NewLabel(), first = as.NewLabel();
    const Label other = as.NewLabel(), done = as.NewLabel();
    // Value 2 is listed twice on purpose: trail 2 rather than 3 shows that the earlier entry wins.
    tools::Cases table{{{1, one}, {2, two}, {2, first}}, other};
    if (c.no_cases) table.cases.clear();
    as.Op("Switch", {c.value, table});
    for (const auto& [label, digit] : {std::pair{one, 1u}, {two, 2u}, {first, 3u}, {other, 9u}}) {
      as.Bind(label);
      Trail(as, digit);
      // Without this jump the bodies would run into each other, and case 1 would leave 1239
      // instead of 1.
      as.Op("Goto", {done});
    }
    as.Bind(done);
    as.End();
    EXPECT_EQ(TrailOf(as), c.trail);
  }
}

TEST_F(ScriptFlowTest, SkipWordPassesOverItsOperand) {
  ScriptAssembler as;
  as.Op("SkipWord", {0x6000});  // the bytes 00 60 would end the script if read as opcodes
  Trail(as, 7);
  as.End();
  EXPECT_EQ(TrailOf(as), 7u);
}

TEST_F(ScriptFlowTest, FlagTestsChangeTheFlagAndReportWhatTheyDid) {
  struct Case {
    const char* opcode;
    int32_t value;
    bool before;
    bool after;
  };
  const Case cases[] = {
      {"TestClearFlag", 1, true, false},
      {"TestClearFlag", 0, false, false},
      {"TestSetFlag", 1, false, true},
      {"TestSetFlag", 0, true, true},
  };
  for (const Case& c : cases) {
    // These cover the lowest bit of byte 0, bit 4 of byte 37 and the highest bit of byte 1023.
    for (int n : {0, 300, 8191}) {
      SCOPED_TRACE(std::string(c.opcode) + " on flag " + std::to_string(n));
      SetFlag(n, c.before);
      ScriptAssembler as;
      as.Op("Expr", {StoreValueOf(ScriptAssembler::Encode(c.opcode, {n}))});
      as.End();
      Run(as);
      EXPECT_EQ(CurrentState.I32(kOut), c.value);
      EXPECT_EQ(Flag(n), c.after);
      // Masks out the tested bit; whatever remains in the byte belongs to other flags, which must
      // still be clear.
      EXPECT_EQ(CurrentState.U8(kFlagBytes + n / 8) & ~(1 << (n % 8)), 0) << "its neighbours";
    }
  }
}

TEST_F(ScriptFlowTest, RandomFollowsTheGameSequenceAndGivesZeroForZero) {
  const SavedGlobal saved_random(RandomState);
  RandomState = 12345;  // the start state
  ScriptAssembler as;
  as.Op("Expr", {StoreValueOf(ScriptAssembler::Encode("Random", {100}))});
  as.End();
  for (int32_t expected : {1, 96, 21, 77, 16}) {  // Random(100) from the start state
    // RandomState carries over between runs, so the same script draws the next number of the
    // sequence each time.
    Run(as);
    EXPECT_EQ(CurrentState.I32(kOut), expected);
  }

  ScriptAssembler zero;
  zero.Op("Expr", {StoreValueOf(ScriptAssembler::Encode("Random", {0}))});
  zero.End();
  // A nonzero value first, so that the zero checked below must have been written by the script.
  CurrentState.SetU32(kOut, 5);
  Run(zero);
  EXPECT_EQ(CurrentState.I32(kOut), 0);
}

TEST_F(ScriptFlowTest, TheRandomFlagIsSetTwiceInThreeUnlessTheCharmIsWorn) {
  // Random(3) from the start state gives 1, then 0.
  constexpr int kFlag = 77;
  ScriptAssembler as;
  as.Op("RandomFlag", {kFlag});
  as.End();

  RandomState = 12345;
  SetFlag(kFlag, false);
  Run(as);
  EXPECT_TRUE(Flag(kFlag)) << "Random(3) = 1";
  Run(as);
  EXPECT_FALSE(Flag(kFlag)) << "Random(3) = 0 clears it";

  // Member 4 in party slot 2 wears item 276 in equipment slot 3.
  CurrentState.SetI32(kPartySlots + 4 * 2, 4);
  CurrentState.SetU16(kEquipSlots + 3 * 48 + 2 * 4, 276);
  RandomState = 12345;
  // From this state the draw of 1 would set the flag, so the flag starts set and only the worn
  // item can explain its clearing.
  SetFlag(kFlag, true);
  Run(as);
  EXPECT_FALSE(Flag(kFlag)) << "the worn item clears it";

  // The equipment entry stays as it was; only the party slot changes. The flag is still clear from
  // the run before, so finding it set shows that the item no longer counts.
  CurrentState.SetI32(kPartySlots + 4 * 2, -1);  // the wearer leaves the party
  RandomState = 12345;
  Run(as);
  EXPECT_TRUE(Flag(kFlag));
}

TEST_F(ScriptFlowTest, TimerGReportsWhetherItHasRunOut) {
  ScriptAssembler as;
  as.Op("Expr", {StoreValueOf(ScriptAssembler::Encode("TimerGDone"))});
  as.End();
  StartTimerG(0);
  Run(as);
  EXPECT_EQ(CurrentState.I32(kOut), 1);
  StartTimerG(100);
  Run(as);
  EXPECT_EQ(CurrentState.I32(kOut), 0);
}

TEST_F(ScriptFlowTest, TheFlagBlockIsFlags5120To5151) {
  ScriptAssembler as;
  as.Op("SetFlagBlock");
  as.End();
  Run(as);
  EXPECT_FALSE(Flag(5119));
  // The block is 32 flags, exactly bytes 640 to 643 of the flag area; the checks on 5119 and 5152
  // catch a write that spills over either end.
  for (int n = 5120; n <= 5151; ++n) EXPECT_TRUE(Flag(n)) << n;
  EXPECT_FALSE(Flag(5152));
}

TEST_F(ScriptFlowTest, WaitLastsSixteenMillisecondsATick) {
  // Read by the Var8 case below: 7 ticks * 16 ms = 112 ms.
  CurrentState.SetU8(kOut, 7);
  struct Case {
    Expr ticks;
    uint32_t ms;
  };
  const Case cases[] = {
      {Expr().Imm(0), 0},       {Expr().Imm(1), 16},         {Expr().Imm(0x5F), 1520},
      {Expr().Var8(kOut), 112}, {Expr().Imm16(1000), 16000},
  };
  for (const Case& c : cases) {
    ScriptAssembler as;
    as.Op("Wait", {c.ticks});
    as.End();
    const uint32_t start = platform::headless::VirtualNow();
    Run(as);
    const uint32_t waited = platform::headless::VirtualNow() - start;
    // The accepted window is less than one tick wide: a one-tick wait may measure 16 to 31 ms, so
    // an extra tick would fail.
    EXPECT_GE(waited, c.ms);
    EXPECT_LT(waited, c.ms + 16) << "each read of the virtual clock costs a millisecond";
  }
}

TEST_F(ScriptFlowTest, TheRunWithTheLeaderMakesActorZeroCurrentAndPutsTheOldOneBack) {
  constexpr uint32_t kActor0 = 0xB28;
  // Actor records are 96 bytes apart, which puts actor 5 at 0xB28 + 480 = 0xD08.
  constexpr uint32_t kActor5 = 0xB28 + 96 * 5;
  struct Case {
    bool yields;
    uint32_t result;
  };
  for (const Case& c : {Case{false, 0}, Case{true, kScriptYielded}}) {
    SetCurrentObject(5);
    // Both locals are cleared for each case, or the 42 from the first pass would satisfy the
    // second.
    CurrentState.SetU32(kActor0 + 0x10, 0);
    CurrentState.SetU32(kActor5 + 0x10, 0);
    ScriptAssembler as;
    const Label sub = as.NewLabel();
    as.Op("CallWithLeader", {sub});
    // Offset 0 is this script's own first instruction, so taking a zero operand as an address
    // would make the call re-enter itself without end.
    as.Op("CallWithLeader", {0});
    as.End();
    as.Bind(sub);
    // The write lands at offset 0x10 of whichever actor is current: 0xB38 for actor 0. Landing in
    // actor 5's record would mean the switch had not happened.
    as.Op("LocalExpr", {0x8010, Expr().Imm(42).Op(ExprOp::Set)});
    if (c.yields) as.Op("Yield");
    as.End();
    EXPECT_EQ(Run(as), c.result);
    EXPECT_EQ(CurrentState.U32(kActor0 + 0x10), 42u) << "a local of actor 0";
    EXPECT_EQ(CurrentState.U32(kActor5 + 0x10), 0u);
    // The current object and the base of its locals have to return together, after a yield as well
    // as after a normal end.
    EXPECT_EQ(CurrentObject, 5u);
    EXPECT_EQ(LocalBase, kActor5);
  }
}

// External scripts come from archive entries, in a program directory of the test's own.
class ExternalScriptTest : public TempDirTest {
  // As fixture members these are constructed before SetUp and destroyed after TearDown, so they
  // span everything both of them change.
  SavedEngineGlobals saved_engine_;
  SavedGlobal<std::span<const uint8_t>> saved_script_base_{ScriptBase};
  SavedGlobal<GameState> saved_state_{CurrentState};

 protected:
  // Entry 1 of archive 5, matching the file name and the position that WriteExternal uses.
  static constexpr int32_t kEntry = 0x5001;

  void SetUp() override {
    TempDirTest::SetUp();
    ASSERT_TRUE(StartHeadless());
    platform::SetProgramDirectory(dir_);
    ASSERT_TRUE(AllocWorkAreas());
  }
  // Undoes SetUp in reverse: work areas, then the backend, then the temporary directory.
  void TearDown() override {
    FreeWorkAreas();
    platform::StopBackend();
    TempDirTest::TearDown();
  }

  // Entry 0 is a one-byte filler that puts the script at index 1. The indexes are loaded after the
  // file is written, so that they describe the new archive.
  void WriteExternal(const std::vector<uint8_t>& script) {
    const std::vector<std::vector<uint8_t>> entries = {
        {0}, tools::Compress(script, tools::BlockKind::ByteToken)};
    ASSERT_TRUE(tools::WriteFileBytes(At(tools::ArchiveFileName(5)), tools::BuildArchive(entries)));
    LoadArchiveIndexes();
  }

  // The calling script: runs the external entry, then a jump that only lands right when
  // ScriptBase is the caller's block again.
  uint32_t RunCaller(int32_t entry) {
    ScriptAssembler as;
    as.Zeros(8);  // the caller starts at 8, the external script at 0
    const Label after = as.NewLabel();
    as.Op("External", {entry});
    Trail(as, 2);
    as.Op("Goto", {after});
    Trail(as, 9);
    as.Bind(after);
    Trail(as, 3);
    as.End();
    const std::vector<uint8_t> caller = as.Finish();
    CurrentState.SetU32(kTrail, 0);
    // The block has to outlive the run and the check after it, because ScriptBase refers to its
    // bytes.
    ScriptBlock block(caller);
    SetScriptBase(block.Span());
    const uint32_t result = RunScript(8);
    EXPECT_EQ(ScriptBase.data(), block.Span().data());
    return result;
  }
};

TEST_F(ExternalScriptTest, RunsWithARunnerOfItsOwnAndTheCallerGoesOn) {
  ScriptAssembler external;
  const Label skip = external.NewLabel();
  Trail(external, 1);
  // This target is an offset in the external script, so the jump lands right only while ScriptBase
  // is the external block.
  external.Op("Goto", {skip});
  Trail(external, 8);
  external.Bind(skip);
  external.Op("Yield");
  Trail(external, 8);
  external.End();
  WriteExternal(external.Finish());

  EXPECT_EQ(RunCaller(kEntry), kScriptYielded) << "the result the external run left";
  // The external run adds 1 and stops at its Yield before the second 8; the caller then adds 2,
  // jumps over 9 and adds 3.
  EXPECT_EQ(CurrentState.U32(kTrail), 123u);
}

TEST_F(ExternalScriptTest, AnEntryThatCannotBeReadRunsNothing) {
  WriteExternal({0});
  // The archive holds only entries 0 and 1, so this one does not exist. The caller still runs to
  // its end, and its trail of 23 lacks only the external digit.
  EXPECT_EQ(RunCaller(kEntry + 5), 0u);
  EXPECT_EQ(CurrentState.U32(kTrail), 23u);
}

}  // namespace
}  // namespace zr3
