// Map visits and the game loop over one small map: its script block (entry and start scripts
// that do nothing, a frame script chosen by the test), its chip set, pattern table and block, the
// shadow and the extra sprites; the frame picture and the music as a recording player.
#include "field/game/game_loop.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/color_tables.h"
#include "engine/control_code.h"
#include "engine/display.h"
#include "engine/game_mode.h"
#include "engine/hooks.h"
#include "engine/input.h"
#include "engine/loaders.h"
#include "engine/palette.h"
#include "engine/screen_picture.h"
#include "engine/timers.h"
#include "engine/ui/message_loops.h"
#include "engine/ui/window_list.h"
#include "field/actors/actors.h"
#include "field/game/save_files.h"
#include "field/script/script.h"
#include "field/view/display_list.h"
#include "field/view/frame_renderers.h"
#include "field/view/overlay.h"
#include "field/view/scroll_picture.h"
#include "platform/headless/headless.h"
#include "sound/bgm.h"
#include "state/game_state.h"
#include "tests/support/map_fixture.h"
#include "tests/support/recording_bgm.h"
#include "tests/support/saved_globals.h"
#include "tests/support/script_run.h"
#include "tests/support/ui_fixture.h"
#include "tools/script_assembler.h"
#include "tools/sprite_builder.h"
#include "tools/start_up_archive.h"

namespace zr3 {
namespace {

using GS = GameState;
using platform::headless::PresentRecord;
using platform::headless::Presents;
using tools::Label;
using tools::ScriptAssembler;

constexpr uint16_t kMapNumber = 0x3000;
constexpr uint16_t kChips = 0x0200;
constexpr uint16_t kPatterns = 0x0201;
constexpr uint16_t kBlock = 0x0100;
constexpr uint16_t kTrack = 7;
// Opcode 80's slot is filled by the layers above the field; here it throws the test's code.
constexpr uint8_t kThrowOpcode = 80;
int CodeToThrow = 0;
void ThrowTheCode(ScriptContext& ctx) {
  ScrReadByte(ctx);
  ThrowControl(CodeToThrow);
}

// The frame picture: 70 everywhere (a value the colour conversion keeps).
constexpr uint8_t kFramePixel = 70;
// What the back buffer and the shown page hold before the visit.
constexpr uint8_t kBefore = 9;

tools::Bytes Bank(int units) {
  tools::SpriteBankData bank(units);
  for (int k = 0; k < units * 16; ++k) bank.SetChip(k, tools::PlainChip(20));
  return bank.Stored();
}
tools::Bytes Patterns(int count) {
  return tools::SpritePatternsStored(std::vector<tools::SpritePatternData>(count));
}

// The map: entrance 0 puts the leader on cell (20, 15) of block kBlock, facing down.
// The leader's own script counts its runs in kLeaderRuns.
constexpr uint16_t kLeaderRuns = 0x2D0;
std::vector<uint8_t> MapScript(const std::function<void(ScriptAssembler&)>& frame) {
  ScriptAssembler as;
  const Label entry = as.NewLabel(), start = as.NewLabel(), frame_script = as.NewLabel();
  const Label scripts = as.NewLabel(), talk = as.NewLabel(), areas = as.NewLabel();
  const Label no_sprites = as.NewLabel(), leader = as.NewLabel();
  as.Put(tools::MapScriptHeader{.chips = kChips,
                                .patterns = kPatterns,
                                .music = kTrack,
                                .entry_script = entry,
                                .start_script = start,
                                .frame_script = frame_script,
                                .placements = areas,
                                .actor_count = 6,
                                .actor_scripts = scripts,
                                .talk_scripts = talk,
                                .event_areas = areas,
                                .event_area_count = 0});
  as.Put(tools::EntranceRecord{.leader_x = 20,
                               .leader_y = 15,
                               .leader_pattern = 0x0003,
                               .first_block = kBlock,
                               .fifth_block = 0xFFFF,
                               .camera_x = 3,
                               .camera_y = 4,
                               .camera_max_x = 124,
                               .camera_max_y = 116,
                               .chip_banks = no_sprites,
                               .chip_sets = no_sprites});
  as.Bind(no_sprites);
  as.Word(0xFFFF);
  as.Bind(scripts);
  as.Word(leader);
  for (int k = 1; k < 6; ++k) as.Word(0x8000);
  as.Bind(talk);
  for (int k = 0; k < 6; ++k) as.Word(0);
  as.Bind(areas);
  as.Bind(entry);
  as.End();
  as.Bind(start);
  as.End();
  as.Bind(frame_script);
  frame(as);
  as.End();
  as.Bind(leader);
  as.Op("Expr", {tools::Expr().Ref32(kLeaderRuns).Imm(1).Op(tools::ExprOp::AddSet)});
  as.End();
  return as.Finish();
}

void LeaveTheMap(ScriptAssembler& as) {
  as.Op("ChangeMap", {0x80, kMapNumber, 0, 0});  // keeps the suspend file, no loading time
}

class GameLoopTest : public MapDataTest {
  SavedGlobal<decltype(ScriptOpTable)> saved_ops_{ScriptOpTable};
  SavedGlobal<decltype(OpenWindowList)> saved_windows_{OpenWindowList};
  SavedGlobal<uint8_t> saved_snapshot_valid_{RamSnapshotValid};
  // What a visit, a map change and the title's return leave behind.
  SavedGlobal<CarriedPositionRecord> saved_carried_{CarriedPosition};
  SavedGlobal<uint8_t> saved_carry_flags_{CameraCarryFlags};
  SavedGlobal<void (*)()> saved_overlay_{OverlayCallback};
  SavedGlobal<int32_t> saved_scroll_line_{ScrollLine};
  SavedGlobal<int32_t> saved_scroll_step_{ScrollSubStep};
  SavedGlobal<uint32_t> saved_view_mode_{ViewMode};
  SavedGlobal<uint8_t> saved_walk_latch_{MouseWalkLatch};
  SavedGlobal<decltype(PaletteLevel)> saved_level_{PaletteLevel};
  SavedGlobal<decltype(BasePalette)> saved_base_{BasePalette};
  SavedGlobal<decltype(WorkPalette)> saved_work_{WorkPalette};
  SavedGlobal<decltype(BlendTable)> saved_blend_{BlendTable};
  SavedFonts saved_fonts_;

 protected:
  void SetUp() override {
    MapDataTest::SetUp();
    ASSERT_TRUE(InitTestFonts());
    HardwareFlag = 0;
    Settings.Flip = 1;
    // A visit starts from the plain view, whatever an earlier test in the process left.
    ViewMode = 0;
    OverlayCallback = nullptr;
    ASSERT_TRUE(InitDraw());
    ResetBlendTable();
    FillFramePatterns();
    entries_[kChips] = tools::ChipSetData{}.Stored();
    entries_[kPatterns] = tools::PatternTableData{}.Stored();
    tools::MapBlockData block;
    block.Fill(tools::Cell(1));
    entries_[kBlock] = block.Stored();
    entries_[0x2000] = Bank(16);  // the shadow
    entries_[0x2001] = Patterns(128);
    entries_[0x220E] = Bank(10);  // extra sprite set 0
    entries_[0x2213] = Patterns(4);
    content_.frames[1] = tools::PlainPicture(640, 480, kFramePixel);
    ScriptOpTable[kThrowOpcode] = ThrowTheCode;
    CurrentBgm = &bgm_;
    BgmMode = 1;
  }
  void TearDown() override {
    CurrentBgm = &NullBgmPlayer;
    CloseAllWindows();
    ReleaseDraw();
    MapDataTest::TearDown();
    platform::StopBackend();
  }

  // The map on disk, the game state at its fresh entry, both pages showing kBefore.
  void Prepare(const std::function<void(ScriptAssembler&)>& frame, uint32_t system_flags = 0) {
    entries_[kMapNumber] = tools::StreamEntry(MapScript(frame));
    Install();
    ASSERT_TRUE(LoadFrame(1));
    CurrentState = GameState{};
    CurrentState.SetU32(GS::kMapNumber, kMapNumber);
    CurrentState.SetU32(GS::kSystemFlags, SystemFlag::kMusicOn | system_flags);
    CurrentState.SetI32(GS::kFollower, -1);
    for (size_t slot = 0; slot < GS::kPartySlotCount; ++slot) {
      CurrentState.SetI32(GS::PartySlot(slot), -1);
    }
    for (uint32_t k = 1; k < 6; ++k) SetActorField(k, GS::kActorFlags, ActorFlag::kDisabled);
    RamSnapshotValid = 1;  // no snapshot written at the entry
    SetGameMode(1);
    for (int page = 0; page < 2; ++page) {
      platform::Fill(platform::kBackSurface, {0, 0, 640, 480}, kBefore);
      Present();
    }
    platform::headless::ClearRecords();
    bgm_.calls.clear();
  }

  static uint8_t At(const PresentRecord& r, int x, int y) {
    return r.pixels.at(static_cast<size_t>(y) * 640 + x);
  }

  RecordingBgm bgm_;
};

using Calls = std::vector<std::string>;

// The track already playing is asked for again without a fade; another track fades first. The
// wait for a running fade comes before the track either way.
TEST_F(GameLoopTest, TheMapsTrackFadesOutOnlyAnotherTrackAndIsAlwaysAskedFor) {
  for (const int32_t playing : {int32_t{kTrack}, 3, -1}) {
    SCOPED_TRACE(testing::Message() << "playing " << playing);
    Prepare(LeaveTheMap);
    bgm_.SetTrack(playing);
    RunMap();
    Calls expected;
    if (playing != kTrack) expected.emplace_back("fade -1 1000");
    expected.emplace_back("wait");
    expected.emplace_back("play 7");
    EXPECT_EQ(bgm_.calls, expected);
    EXPECT_EQ(CurrentState.U32(GS::kMusicTrack), kTrack);
  }
}

// The first frame of the wipe that shows the map waits for the loading time that the map
// change asked for; without one it follows at once.
TEST_F(GameLoopTest, TheMapIsShownOnlyOnceTheMinimumLoadingTimeHasRunOut) {
  for (const uint16_t units : {uint16_t{0}, uint16_t{5}}) {
    SCOPED_TRACE(testing::Message() << "timer D " << units);
    Prepare(LeaveTheMap);
    const uint32_t t0 = platform::headless::VirtualNow();
    StartTimerD(units);
    RunMap();
    // The view cleared, then the panels shown, then the wipe's 80 frames.
    const std::vector<PresentRecord>& shown = Presents();
    ASSERT_GE(shown.size(), 2u + 80u);
    const PresentRecord& panels = shown[1];
    const PresentRecord& first_wipe = shown[2];
    EXPECT_LT(panels.time_ms - t0, 500u);
    if (units > 0) {
      EXPECT_GE(first_wipe.time_ms - t0, 500u);
    } else {
      EXPECT_LT(first_wipe.time_ms - t0, 200u);
    }
  }
}

// Without system flag 0x800 the view is cleared to the frame picture's on both pages, the
// panels are drawn and the map wipes in; with it only the one present of the loaded screen is
// made, over the view and the panels as they were.
TEST_F(GameLoopTest, SystemFlag800EntersWithoutClearingPanelsOrWipe) {
  Prepare(LeaveTheMap);
  RunMap();
  ASSERT_GE(Presents().size(), 2u + 80u + 1u);
  const PresentRecord& cleared = Presents()[0];
  EXPECT_EQ(At(cleared, 320, 200), kFramePixel);
  EXPECT_EQ(At(cleared, 100, 390), kBefore) << "the panels are not drawn yet";
  EXPECT_EQ(At(Presents()[1], 100, 390), kFramePixel) << "the first panel's background";

  Prepare(LeaveTheMap, SystemFlag::kNoEntryWipe);
  RunMap();
  ASSERT_EQ(Presents().size(), 1u);
  EXPECT_EQ(At(Presents()[0], 320, 200), kBefore);
  EXPECT_EQ(At(Presents()[0], 100, 390), kBefore);
  EXPECT_EQ(GetGameMode(), 1u);
}

// The return to the title from inside a map visit: the music faded out over a second and waited
// for, the windows closed, the title's frame picture, full palette level, the neutral blend
// table, game mode 5 and no renderer.
TEST_F(GameLoopTest, ReturnToTitleEndsTheGameWithTheTitlesStateAndAQuitEndsTheProgram) {
  Prepare([](ScriptAssembler& as) {
    as.Op(102, {0});  // the place-name box
    as.Op(kThrowOpcode, {0});
  });
  CodeToThrow = kReturnToTitle;
  content_.frames[0] = tools::PlainPicture(640, 480, 80);
  Install();
  BlendTable[5 * 256 + 6] = 99;
  PaletteLevel = 3;
  EXPECT_TRUE(PlayGame());
  EXPECT_EQ(GetGameMode(), 5u);
  EXPECT_EQ(RenderCallback, NullHandler);
  EXPECT_FALSE(IsWindowOpen(&PlaceNameBox));
  EXPECT_EQ(PaletteLevel, 16);
  EXPECT_EQ(BlendTable[5 * 256 + 6], 5);
  EXPECT_EQ(BlendTable[16 * 256 + 6], 6) << "row 16 passes every colour";
  EXPECT_EQ(ScreenPicture[8 + 640 * 240 + 320], 80) << "the title's frame picture";
  ASSERT_GE(bgm_.calls.size(), 3u);
  EXPECT_EQ(bgm_.calls.end()[-2], "fade -1 1000");
  EXPECT_EQ(bgm_.calls.back(), "wait");

  // A quit passes the script runners and ends the program without the title's state.
  CodeToThrow = kQuitProgram;
  bgm_.calls.clear();
  bgm_.SetTrack(3);
  EXPECT_FALSE(PlayGame());
  EXPECT_EQ(GetGameMode(), 1u);
  EXPECT_EQ(RenderCallback, RenderField);
  EXPECT_EQ(bgm_.calls, (Calls{"fade -1 1000", "wait", "play 7"})) << "the visit's own, no more";
}

// What the field frame does with each result of the frame script: 0 runs the characters'
// scripts; 1 locks walking for 20 frames and then does what 2 and 3 do: a full redraw next
// frame, no held key firing again and no pointer walk; 4 and 0x8000 end the visit.
TEST_F(GameLoopTest, EachFrameScriptResultDoesItsOwnPartOfTheFieldFrame) {
  Prepare(LeaveTheMap);
  const ScriptBlock block(MapScript(LeaveTheMap));
  SetScriptBase(block.Span());
  SetActorField(0, GS::kActorFlags, ActorFlag::kShadow);
  struct Case {
    uint32_t result;
    bool ends, actor_scripts, walk_lock, settles;
  };
  const Case cases[] = {
      {0, false, true, false, false},  {1, false, false, true, true},
      {2, false, false, false, true},  {3, false, false, false, true},
      {4, true, false, false, false},  {0x8000, true, false, false, false},
      {5, false, false, false, false}, {0x4000, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "result " << c.result);
    CurrentState.SetU32(kLeaderRuns, 0);
    CurrentState.SetI32(GS::kWalkLock, 0);
    MouseWalkLatch = 1;
    SetDispCell(DispTable::MainDrawn, 100, 5);
    FilterInputRepeat(0);  // confirm released: its next press fires
    EXPECT_EQ(HandleFrameVerdict(c.result), c.ends);
    EXPECT_EQ(CurrentState.U32(kLeaderRuns), c.actor_scripts ? 1u : 0u);
    EXPECT_EQ(CurrentState.I32(GS::kWalkLock), c.walk_lock ? 20 : 0);
    EXPECT_EQ(MouseWalkLatch, c.settles ? 0 : 1);
    EXPECT_EQ(DispCell(DispTable::MainDrawn, 100), c.settles ? kRedraw : 5);
    EXPECT_EQ(FilterInputRepeat(kInputConfirm), c.settles ? 0 : kInputConfirm)
        << "a key held through the menu does not fire";
  }
  SetScriptBase({});
}

// In the scrolling-picture mode (without the entry's clearing and wipe, system flag 0x800) each
// of the eight loading steps takes a loading frame, a whole line, and the chip set's loader two
// more; the field frame installs the picture's drawing and moves it a quarter line. The frame
// script yields on its first run and leaves on its second.
TEST_F(GameLoopTest, TheScrollingPictureRisesALineAStepAndAQuarterLineAFieldFrame) {
  constexpr uint16_t kRuns = 0x2D4;
  Prepare(
      [](ScriptAssembler& as) {
        const Label leave = as.NewLabel();
        as.Op("If", {tools::Expr().Var8(kRuns).Imm(0).Op(tools::ExprOp::Eq).End(), leave});
        as.Op("Expr", {tools::Expr().Ref8(kRuns).Imm(1).Op(tools::ExprOp::Set)});
        as.Op("Yield");
        as.Bind(leave);
        LeaveTheMap(as);
      },
      SystemFlag::kNoEntryWipe);
  SetGameMode(4);
  ScrollLine = 0;
  ScrollSubStep = 0;
  OverlayCallback = nullptr;
  RunMap();
  EXPECT_EQ(ScrollLine, 8 + 2);
  EXPECT_EQ(ScrollSubStep, 1);
  EXPECT_EQ(GetGameMode(), 4u) << "the visit keeps the mode";
  EXPECT_EQ(OverlayCallback, DrawScrollPicture);
}

}  // namespace
}  // namespace zr3
