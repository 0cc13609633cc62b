// The opcodes that draw frames or leave the map: redraws, the hex display and the map change.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/frame_step.h"
#include "engine/screen_picture.h"
#include "engine/timers.h"
#include "engine/work_areas.h"
#include "field/game/save_files.h"
#include "field/script/script.h"
#include "platform/headless/headless.h"
#include "platform/system.h"
#include "state/game_state.h"
#include "tests/support/saved_globals.h"
#include "tests/support/script_run.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_fixture.h"
#include "tools/script_assembler.h"

namespace zr3 {
namespace {

using platform::headless::Presents;
using platform::headless::VirtualNow;
using tools::Expr;
using tools::ExprOp;
using tools::Label;
using tools::ScriptAssembler;

constexpr uint16_t kTrail = 0x2D0;  // scratch variable in an unused region

int Renders = 0;
void CountRender() {
  ++Renders;
}

class ScriptFrameTest : public UiTest {
  SavedGlobal<std::span<const uint8_t>> saved_script_base_{ScriptBase};
  // The map-change cases set the view mode; a later map visit would wipe in that mode.
  SavedGlobal<uint32_t> saved_view_mode_{ViewMode};

 protected:
  void SetUp() override {
    UiTest::SetUp();
    dir_ = temp_dir_.path();
    platform::SetProgramDirectory(dir_);
    CurrentState = GameState{};
    RenderCallback = CountRender;
    Renders = 0;
  }
  void TearDown() override {
    RenderCallback = NullHandler;
    UiTest::TearDown();
  }

  uint32_t Run(const ScriptAssembler& as) {
    block_ = std::make_unique<ScriptBlock>(as.Finish());
    SetScriptBase(block_->Span());
    platform::headless::ClearRecords();
    return RunScriptAt(0);
  }

  bool SuspendFileExists() const { return std::filesystem::exists(dir_ + "SAVEDATA/ZR3SD200.DAT"); }

  TempDir temp_dir_;
  std::string dir_;
  std::unique_ptr<ScriptBlock> block_;
};

TEST_F(ScriptFrameTest, RedrawsRenderAndPresentTwiceOrOnce) {
  struct Case {
    const char* opcode;
    int frames;
  };
  for (const Case& c : {Case{"Redraw", 2}, Case{"RedrawOnce", 1}}) {
    SCOPED_TRACE(c.opcode);
    Renders = 0;
    ScriptAssembler as;
    as.Op(c.opcode);
    as.End();
    Run(as);
    EXPECT_EQ(Renders, c.frames);
    EXPECT_EQ(Presents().size(), static_cast<size_t>(c.frames));
  }
}

TEST_F(ScriptFrameTest, RedrawsWaitForTheFrameTimerFirst) {
  for (const char* opcode : {"Redraw", "RedrawOnce"}) {
    SCOPED_TRACE(opcode);
    ScriptAssembler as;
    as.Op(opcode);
    as.End();
    StartFrameWait(5);  // six frame periods: 100 ms
    const uint32_t start = VirtualNow();
    Run(as);
    ASSERT_FALSE(Presents().empty());
    EXPECT_GE(Presents().front().time_ms - start, 100u);
  }
}

TEST_F(ScriptFrameTest, RedrawCallRedrawsThenRunsTheSubroutine) {
  ScriptAssembler as;
  const Label sub = as.NewLabel();
  as.Op("RedrawCall", {sub});
  as.Op("Expr", {Expr().Ref32(kTrail).Imm(2).Op(ExprOp::AddSet)});
  as.End();
  as.Bind(sub);
  as.Op("Expr", {Expr().Ref32(kTrail).Imm(10).Op(ExprOp::Set)});
  as.End();
  Run(as);
  EXPECT_EQ(Presents().size(), 2u);
  EXPECT_EQ(CurrentState.U32(kTrail), 12u);
}

// MiniFont glyph g is filled with the value g, so that each drawn cell names its glyph.
TEST_F(ScriptFrameTest, ShowHexDrawsFourDigitsOfTheVariableAfterTheExpression) {
  for (int g = 0; g < 64; ++g) std::fill_n(MiniFont + 64 * g, 64, static_cast<uint8_t>(g));
  for (uint8_t opcode : {107, 110}) {
    SCOPED_TRACE(testing::Message() << "opcode " << int{opcode});
    FillSurface(1, [](int, int) { return uint8_t{0xEE}; });
    ScriptAssembler as;
    as.Op(opcode, {3, 29, Expr().Ref32(0x0FC).Imm16(0x902B).Op(ExprOp::Set)});
    as.Op("Expr", {Expr().Ref32(kTrail).Imm(1).Op(ExprOp::Set)});
    as.End();
    CurrentState.SetU32(0x0FC, 0x12340000);
    CurrentState.SetU32(kTrail, 0);
    Run(as);
    EXPECT_EQ(CurrentState.U32(0x0FC), 0x902Bu);
    EXPECT_EQ(CurrentState.U32(kTrail), 1u) << "the script goes on after the expression";
    const Page page = SurfacePage(1);
    // Cells 3 to 6 of cell row 29 (pixel rows 232 to 239): '9', '0', '2' and 'B' are glyphs 25,
    // 16, 18 and 34 (characters from 0x20); cells 2 and 7 stay as they were.
    const uint8_t expected[] = {0xEE, 25, 16, 18, 34, 0xEE};
    for (int cell = 0; cell < 6; ++cell) {
      for (int row = 0; row < 8; ++row) {
        EXPECT_EQ(PageAt(page, 8 * (2 + cell) + 3, 232 + row), expected[cell])
            << "cell " << 2 + cell << " row " << row;
      }
    }
    EXPECT_EQ(PageAt(page, 24, 231), 0xEE);
    EXPECT_EQ(PageAt(page, 24, 240), 0xEE);
  }
}

// The suspend file holds the map being left, with EntryReason 1.
TEST_F(ScriptFrameTest, ChangeMapWritesTheSuspendFileBeforeTheNewMapNumber) {
  CurrentState.SetU32(GameState::kMapNumber, 7);
  CurrentState.SetU32(GameState::kEntrance, 2);
  CurrentState.SetU32(GameState::kSystemFlags, SystemFlag::kNoEntryWipe);
  ScriptAssembler as;
  as.Op("ChangeMap", {0x02, 300, 4, 3});
  as.Op("Expr", {Expr().Ref32(kTrail).Imm(1).Op(ExprOp::Set)});
  as.End();
  EXPECT_EQ(Run(as), kScriptLeftMap);
  const uint32_t after = VirtualNow();
  EXPECT_EQ(CurrentState.U32(kTrail), 0u) << "the map visit ends at once";
  EXPECT_EQ(CurrentState.U32(GameState::kMapNumber), 300u);
  EXPECT_EQ(CurrentState.U32(GameState::kEntrance), 4u);
  EXPECT_EQ(CurrentState.U32(GameState::kEntryReason), 0u);
  EXPECT_TRUE(Presents().empty()) << "no wipe with system flag 0x0800";

  GameState saved;
  const StateBytes saved_bytes(saved.Bytes(), GameState::kSize);
  ASSERT_TRUE(ReadSaveFile(saved_bytes, nullptr, kSuspendPage, kSuspendEntry));
  GameState image;
  UnscrambleState(StateBytes(image.Bytes(), GameState::kSize), saved_bytes);
  EXPECT_EQ(image.U32(GameState::kMapNumber), 7u);
  EXPECT_EQ(image.U32(GameState::kEntrance), 2u);
  EXPECT_EQ(image.U32(GameState::kEntryReason), 1u);

  // Timer D: three units of 100 ms from the change.
  WaitTimerD();
  EXPECT_GE(VirtualNow() - after, 290u);
  EXPECT_LE(VirtualNow() - after, 302u);
}

// Bit 7 keeps the suspend file; the low bits and the view mode make the wipe's mode. Wiping out,
// patterns 0 to 3 close in the order of pattern XOR 2: pattern 1 fills rows from the bottom
// (delay 48 - row), pattern 2 columns from the left (delay 13 + column).
TEST_F(ScriptFrameTest, ChangeMapWipesWithThePatternPlusTheViewMode) {
  struct Case {
    uint8_t w;
    uint32_t view_mode;
    bool by_rows;
  };
  const Case cases[] = {{0x81, 0x10, true}, {0x82, 0x00, false}, {0x01, 0x20, true}};
  const SavedGlobal<uint32_t> saved_view_mode{ViewMode};  // a later map visit wipes by it
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "w " << int{c.w} << ", view mode " << c.view_mode);
    std::filesystem::remove_all(dir_ + "SAVEDATA");
    ViewMode = c.view_mode;
    ScriptAssembler as;
    as.Op("ChangeMap", {c.w, 1, 0, 0});
    as.End();
    EXPECT_EQ(Run(as), kScriptLeftMap);
    EXPECT_EQ(SuspendFileExists(), (c.w & 0x80) == 0);
    EXPECT_EQ(ViewMode, c.view_mode) << "kept by the wipe's mode";
    EXPECT_FALSE(Presents().empty());
    for (int r = 0; r < 22; ++r) {
      for (int c2 = 0; c2 < 36; c2 += 35) {
        EXPECT_EQ(MaskDispWork[r * 36 + c2], c.by_rows ? 48 - r : 13 + c2) << r << "," << c2;
      }
    }
  }
}

}  // namespace
}  // namespace zr3
