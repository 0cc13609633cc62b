// The effect opcode's table and the special scenes of slots 8 to 13.
#include "effects/table_scenes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "effects/effect_opcodes.h"
#include "effects/floor_puzzle.h"
#include "effects/script_effects.h"
#include "engine/archive.h"
#include "engine/control_code.h"
#include "engine/display.h"
#include "engine/game_mode.h"
#include "engine/palette.h"
#include "engine/screen_picture.h"
#include "field/actors/actors.h"
#include "field/game/save_files.h"
#include "field/map/map_blocks.h"
#include "field/script/script.h"
#include "field/view/overlay.h"
#include "field/view/scroll_picture.h"
#include "platform/headless/headless.h"
#include "platform/system.h"
#include "state/battle_actors.h"
#include "state/game_state.h"
#include "tests/support/field_grid.h"
#include "tests/support/saved_globals.h"
#include "tests/support/script_run.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_fixture.h"
#include "tools/script_assembler.h"
#include "tools/start_up_archive.h"

namespace zr3 {
namespace {

using GS = GameState;

constexpr size_t kAngle = 0x50, kRadiusA = 0x54, kRadiusB = 0x58;

class SpecialScenesTest : public UiTest {
  // The program directory points into the test's own, and a scene may read its archives' tables
  // into the work areas that the test frees.
  TempDir temp_dir_;
  SavedGlobal<std::span<const uint8_t>> saved_script_base_{ScriptBase};

 protected:
  void SetUp() override {
    UiTest::SetUp();
    InstallEffectHooks();
    dir_ = temp_dir_.path();
    platform::SetProgramDirectory(dir_);
    ClearFieldPlanes();
    CurrentState = GameState{};
    for (uint32_t k = 0; k < GS::kActorSlots; ++k) {
      SetActorField(k, GS::kActorFlags, ActorFlag::kDisabled);
      SetActorField(k, GS::kActorNextLinked, -1);
    }
  }

  static uint8_t Byte(size_t n) { return CurrentState.U8(GS::kEventFlags + n); }
  static void SetByte(size_t n, uint8_t v) { CurrentState.SetU8(GS::kEventFlags + n, v); }

  // Runs "Effect slot" and then marks that the script went on.
  void RunEffect(uint8_t slot) {
    tools::ScriptAssembler as;
    as.Op("Effect", {slot});
    as.End();
    block_ = std::make_unique<ScriptBlock>(as.Finish());
    SetScriptBase(block_->Span());
    RunScriptAt(0);
  }

  std::string dir_;
  std::unique_ptr<ScriptBlock> block_;
};

TEST(ScriptFxTable, HoldsEachRoutineInItsSlotAndFiveEmptySlots) {
  struct Row {
    size_t slot;
    ScriptFx routine;
  };
  const Row rows[] = {{0, RunScriptFx0},         {2, RunScriptFxPoker}, {5, RunScriptFxRoulette},
                      {6, RunScriptFxBlackjack}, {7, RunScriptFx7},     {8, SceneOrbit},
                      {9, SceneTileAnim},        {10, SceneWhiteFlash}, {11, SceneStartScroll},
                      {12, SceneSetWindow},      {13, SceneGameEnd}};
  std::array<ScriptFx, kScriptFxSlots> expected{};
  for (const Row& r : rows) expected[r.slot] = r.routine;
  for (size_t slot = 0; slot < kScriptFxSlots; ++slot) {
    EXPECT_EQ(ScriptFxTable[slot], expected[slot]) << "slot " << slot;
  }
}

TEST(PictureSceneTable, HoldsTheScenesByTheirNumbers) {
  const std::array<PictureScene, kPictureScenes> expected = {RunScene0, RunScene1, RunScene2,
                                                             RunScene3, RunScene4, RunScene5,
                                                             RunScene6, RunScene7, RunScene8};
  for (size_t n = 0; n < kPictureScenes; ++n) {
    EXPECT_EQ(PictureSceneTable[n], expected[n]) << "scene " << n;
  }
}

TEST_F(SpecialScenesTest, OperandsOutsideTheTableAndEmptySlotsAreRefusedOnceEach) {
  testing::internal::CaptureStderr();
  for (uint8_t slot : {1, 3, 4, 14, 15, 16, 255, 16}) RunEffect(slot);
  const std::string err = testing::internal::GetCapturedStderr();
  for (const char* n : {" 1 ", " 3 ", " 4 ", " 14 ", " 15 ", " 16 ", " 255 "}) {
    EXPECT_NE(err.find(std::string("operand") + n), std::string::npos) << n;
  }
  EXPECT_EQ(err.find("operand 16 "), err.rfind("operand 16 ")) << "said once";
}

TEST_F(SpecialScenesTest, TheEffectOpcodeRunsTheWindowSceneOfSlot12) {
  OverlayCallback = [] {};
  RunEffect(12);
  EXPECT_EQ(OverlayCallback, nullptr);
  EXPECT_EQ(GameView.y, 96);
  EXPECT_EQ(GameView.height, 288);
  EXPECT_EQ(ViewMode, 0x10u);
  EXPECT_EQ(GetGameMode(), 8u);
}

TEST_F(SpecialScenesTest, GameEndDeletesTheSuspendFileAndReturnsToTheTitle) {
  ASSERT_TRUE(WriteStateFile(CurrentState, kSuspendPage, kSuspendEntry));
  GameState probe;
  ASSERT_TRUE(
      ReadSaveFile(StateBytes(probe.Bytes(), GS::kSize), nullptr, kSuspendPage, kSuspendEntry));
  GameView = {32, 96, 576, 288};
  OverlayCallback = [] {};
  CurrentState.SetU32(GS::kSystemFlags, SystemFlag::kMusicOn);
  const uint32_t start = platform::headless::VirtualNow();
  int code = -1;
  try {
    RunEffect(13);
  } catch (const ControlCode& c) {
    code = c.code;
  }
  EXPECT_EQ(code, kReturnToTitle);
  EXPECT_FALSE(
      ReadSaveFile(StateBytes(probe.Bytes(), GS::kSize), nullptr, kSuspendPage, kSuspendEntry))
      << "no suspend file left";
  EXPECT_EQ(CurrentState.U32(GS::kSystemFlags), SystemFlag::kMusicOn | 0x400u | 0x800u);
  EXPECT_EQ(GameView.y, 16);
  EXPECT_EQ(GameView.height, 352);
  EXPECT_EQ(OverlayCallback, nullptr);
  EXPECT_EQ(ViewMode, 0x10u);
  EXPECT_EQ(GetGameMode(), 1u);
  EXPECT_GE(platform::headless::VirtualNow() - start, 300u * 16) << "the closing wait";
}

// Slot 11 fades out, shows a cleared page, puts frame picture 3 on both pages in game mode 4 and
// starts the scrolling picture (its view rows 96 to 383 and its overlay) before it fades in.
TEST_F(SpecialScenesTest, StartScrollShowsFrameThreeAndInstallsTheScrollingPicture) {
  tools::StartUpContent content = tools::MinimalStartUpContent();
  content.frames[3] = tools::PlainPicture(640, 480, 77);
  content.more[0x900C] = tools::PictureEntry(tools::PlainPicture(64, 40, 90));
  ASSERT_TRUE(tools::WriteStartUpData(dir_, content));
  detail::ForgetArchiveIndexes();
  LoadArchiveIndexes();
  OverlayCallback = nullptr;
  platform::headless::ClearRecords();
  RunEffect(11);

  EXPECT_EQ(GetGameMode(), 4u);
  EXPECT_EQ(OverlayCallback, &DrawScrollPicture);
  EXPECT_EQ(GameView.y, 96);
  EXPECT_EQ(GameView.height, 288);
  EXPECT_EQ(ViewMode, 16u);
  const auto& presents = platform::headless::Presents();
  ASSERT_GE(presents.size(), 3u);
  const auto blank = [](const platform::headless::PresentRecord& r) {
    return std::all_of(r.pixels.begin(), r.pixels.end(), [](uint8_t p) { return p == 0; });
  };
  EXPECT_TRUE(blank(presents.front())) << "the cleared page comes first";
  const uint8_t frame_pixel = ScreenPicture[8 + 5 * 640 + 5];
  EXPECT_NE(frame_pixel, 0);
  for (size_t i = presents.size() - 2; i < presents.size(); ++i) {
    EXPECT_EQ(presents[i].pixels[5 * 640 + 5], frame_pixel) << "both pages show frame 3";
  }
  // Faded out to black before the clear, in to the frame's palette at the end.
  const auto& uploads = platform::headless::PaletteUploads();
  ASSERT_GE(uploads.size(), 2u);
  const auto black = std::find_if(uploads.begin(), uploads.end(), [](const auto& u) {
    return std::all_of(u.entries.begin(), u.entries.end(),
                       [](const auto& e) { return e.red == 0 && e.green == 0 && e.blue == 0; });
  });
  ASSERT_NE(black, uploads.end());
  EXPECT_LE(black->time_ms, presents.front().time_ms);
  const auto& last = uploads.back();
  for (int i : {1, 70, 254}) {
    EXPECT_EQ(last.entries.at(static_cast<size_t>(i - last.first)).green, BasePalette[i].green)
        << i;
  }
  EXPECT_NE(BasePalette[70].green, 0) << "frame 3's colours";
}

// Each upload is entries 1..254; entry i of the upload is entries[i - 1].
uint8_t UploadedRed(const platform::headless::PaletteRecord& r, int i) {
  return r.entries.at(static_cast<size_t>(i - r.first)).red;
}

TEST_F(SpecialScenesTest, WhiteFlashUploadsSixtyFiveStepsUpAndSeventeenDown) {
  for (int i = 0; i < 256; ++i) WorkPalette[i] = {100, 40, 250, 0};
  SetByte(30, 0x50);
  for (uint32_t k : {8u, 15u, 22u, 23u}) {
    SetActorField(k, GS::kActorFlags, ActorFlag::kDisabled | ActorFlag::kHidden | 0x01);
  }
  platform::headless::ClearRecords();
  RunEffect(10);

  const auto& ups = platform::headless::PaletteUploads();
  ASSERT_EQ(ups.size(), 65u + 17u);
  struct Case {
    size_t upload;
    uint8_t red, green, blue;
  };
  // Up: 100 + 155 k / 64, 40 + 215 k / 64; down: 100 + 155 k / 16 with k from 16 to 0.
  for (const Case& c :
       {Case{0, 100, 40, 250}, Case{1, 102, 43, 250}, Case{32, 177, 147, 252},
        Case{64, 255, 255, 255}, Case{65, 255, 255, 255}, Case{65 + 8, 177, 147, 252},
        Case{65 + 15, 109, 53, 250}, Case{81, 100, 40, 250}}) {
    SCOPED_TRACE(testing::Message() << "upload " << c.upload);
    const auto& r = ups[c.upload];
    for (int i : {16, 100, 207}) {
      EXPECT_EQ(UploadedRed(r, i), c.red);
      EXPECT_EQ(r.entries.at(static_cast<size_t>(i - r.first)).green, c.green);
      EXPECT_EQ(r.entries.at(static_cast<size_t>(i - r.first)).blue, c.blue);
    }
    EXPECT_EQ(UploadedRed(r, 15), 100) << "outside the scene colours";
    EXPECT_EQ(UploadedRed(r, 208), 100);
  }
  for (size_t i = 1; i < ups.size(); ++i) {
    EXPECT_GE(ups[i].time_ms - ups[i - 1].time_ms, 32u) << "two units between steps, " << i;
  }
  EXPECT_EQ(WorkPalette[100].red, 100);
  for (uint32_t k : {8u, 15u, 22u, 23u}) EXPECT_EQ(ActorField(k, GS::kActorFlags), 0x01);
}

int FlashRenders = 0;

// At full white the flash fades the sound effects out over 30 units of 16 ms, then renders and
// presents the scene twice with no overlay and waits out a 10-frame wait of 11 x 17 ms, before
// its first step down (two units, then the vertical blank). Each wait may cost the headless
// clock a millisecond of polling, and a step down waits at most one blank period for it.
TEST_F(SpecialScenesTest, WhiteFlashHoldsWhiteThroughTheSoundFadeAndTwoRenderedFrames) {
  SetByte(30, 0x50);
  OverlayCallback = [] {};
  FlashRenders = 0;
  RenderCallback = [] { ++FlashRenders; };
  platform::headless::ClearRecords();
  RunEffect(10);
  EXPECT_EQ(FlashRenders, 2);
  EXPECT_EQ(OverlayCallback, nullptr);
  const auto& ups = platform::headless::PaletteUploads();
  ASSERT_EQ(ups.size(), 65u + 17u);
  const uint32_t white = ups[64].time_ms, down = ups[65].time_ms;
  const auto& presents = platform::headless::Presents();
  ASSERT_EQ(presents.size(), 2u);
  const uint32_t shown = presents[0].time_ms;
  EXPECT_EQ(presents[1].time_ms, shown);
  EXPECT_GE(shown - white, 30u * 16);
  EXPECT_LE(shown - white, 30u * (16 + 2));
  EXPECT_GE(down - shown, 11u * 17 + 2 * 16);
  EXPECT_LE(down - shown, 11u * 17 + 2 * 16 + 17 + 4);
}

TEST_F(SpecialScenesTest, DoublesAreCopiesOfTheSnapshotLinkedBehindTheirActors) {
  RamSnapshot = GameState{};
  for (uint32_t k = 8; k <= 15; ++k) {
    const size_t at = GS::Actor(k);
    RamSnapshot.SetI32(at + GS::kActorPattern, static_cast<int32_t>(100 + k));
    RamSnapshot.SetI32(at + GS::kActorFineX, 1000);
    RamSnapshot.SetI32(at + GS::kActorDrawVariant, 0xC005);
    RamSnapshot.SetI32(at + GS::kActorNextLinked, 77);
  }
  RamSnapshot.SetI32(GS::Actor(9) + GS::kActorSizeClass, 0x25);   // size class 5: x + 8
  RamSnapshot.SetI32(GS::Actor(14) + GS::kActorSizeClass, 0x04);  // size class 4: x - 8
  SetByte(30, 0);
  RunEffect(10);

  // Actor 6: 16 (from 8) then 17 (from 14); actor 7: 18 (from 9) then 19 (from 15); actors 8 to
  // 11 one double each, 20 to 23.
  const int32_t chain[][3] = {{6, 16, 17}, {7, 18, 19}};
  for (const auto& c : chain) {
    EXPECT_EQ(ActorField(static_cast<uint32_t>(c[0]), GS::kActorNextLinked), c[1]);
    EXPECT_EQ(ActorField(static_cast<uint32_t>(c[1]), GS::kActorNextLinked), c[2]);
    EXPECT_EQ(ActorField(static_cast<uint32_t>(c[2]), GS::kActorNextLinked), -1);
  }
  for (uint32_t k = 8; k <= 11; ++k) {
    EXPECT_EQ(ActorField(k, GS::kActorNextLinked), static_cast<int32_t>(12 + k));
    EXPECT_EQ(ActorField(12 + k, GS::kActorPattern), static_cast<int32_t>(102 + k));
    EXPECT_EQ(ActorField(12 + k, GS::kActorNextLinked), -1);
  }
  EXPECT_EQ(ActorField(16, GS::kActorPattern), 108);
  EXPECT_EQ(ActorField(17, GS::kActorPattern), 114);
  EXPECT_EQ(ActorField(16, GS::kActorDrawVariant), 0xC000) << "the tint cleared";
  EXPECT_EQ(ActorField(16, GS::kActorFineX), 1000);
  EXPECT_EQ(ActorField(18, GS::kActorFineX), 1008);
  EXPECT_EQ(ActorField(17, GS::kActorFineX), 992);
  EXPECT_EQ(ActorField(24, GS::kActorFlags), static_cast<int32_t>(ActorFlag::kDisabled));
  for (size_t slot : {6, 7, 8}) EXPECT_EQ(BattleChars[slot].U32(BattleChar::kStatus), 0x4000u);
  EXPECT_EQ(BattleChars[9].U32(BattleChar::kStatus), 0u);
}

TEST_F(SpecialScenesTest, DoublesWithoutAFreeRecordChangeNoLink) {
  for (uint32_t k = 16; k < GS::kActorSlots; ++k) SetActorField(k, GS::kActorFlags, 0);
  const GameState before = CurrentState;
  RunEffect(10);
  for (uint32_t k = 0; k < GS::kActorSlots; ++k) {
    EXPECT_EQ(ActorField(k, GS::kActorNextLinked), before.I32(GS::Actor(k) + GS::kActorNextLinked));
  }
  EXPECT_EQ(BattleChars[6].U32(BattleChar::kStatus), 0x4000u);
}

TEST_F(SpecialScenesTest, OrbitPlacesFlaggedActorsOnTheirCircleWrappingTheAngleOncePerFlag) {
  SetActorField(24, GS::kActorFineX, 3200);
  SetActorField(24, GS::kActorFineY, 1600);
  SetActorField(24, kRadiusA, 100);
  SetActorField(24, kRadiusB, 40);
  struct Case {
    uint32_t actor, flags;
    int32_t angle, used;
  };
  const Case cases[] = {
      {1, 0x04, -1, 719},
      {2, 0x04, 721, 1},
      {3, 0x04, 720, 720},
      {4, 0x04, 0, 0},
      {5, 0x08, 180, 180},
      {6, 0x0C, 360, 360},
      {43, 0x04, 90, 90},
      // Each flag places the actor in turn, bringing the angle in by one turn each time: with
      // both, an angle more than two turns out is wrapped twice and the second radius wins.
      {8, 0x0C, 1441, 1},
      {9, 0x0C, -721, 719},
      {10, 0x04, 1441, 721},
      {11, 0x08, -721, -1},
  };
  for (const Case& c : cases) {
    SetActorField(c.actor, GS::kActorFlags, c.flags);
    SetActorField(c.actor, kAngle, c.angle);
  }
  SetActorField(44, GS::kActorFlags, 0x04);  // past the orbiting actors
  SetActorField(7, GS::kActorFlags, 0x84);   // free
  RunEffect(8);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "actor " << c.actor);
    const double a = c.used * 0.008726646259722222;
    const int32_t r = (c.flags & 0x08) ? 40 : 100;
    EXPECT_EQ(ActorField(c.actor, kAngle), c.used);
    EXPECT_EQ(ActorField(c.actor, GS::kActorFineX), 3200 + static_cast<int32_t>(std::sin(a) * r));
    EXPECT_EQ(ActorField(c.actor, GS::kActorFineY), 1600 + static_cast<int32_t>(std::cos(a) * r));
  }
  EXPECT_EQ(ActorField(1, GS::kActorFineX), 3200 - 0) << "sin of 719 half-degrees, truncated";
  EXPECT_EQ(ActorField(1, GS::kActorFineY), 1600 + 99);
  EXPECT_EQ(ActorField(5, GS::kActorFineX), 3240);
  EXPECT_EQ(ActorField(44, GS::kActorFineX), 0);
  EXPECT_EQ(ActorField(7, GS::kActorFineX), 0);
}

class FloorPuzzleTest : public SpecialScenesTest {
 protected:
  void SetUp() override {
    SpecialScenesTest::SetUp();
    // The field map's upper left block is (17, 41); the switch at (30, 20) 2 x 1 takes its
    // patch from plane 1 at (12, 5).
    CurrentState.SetI32(GS::kBlockX, 17);
    CurrentState.SetI32(GS::kBlockY, 41);
    FloorSwitches[4] = {30, 20, 2, 1, 10, 5};
    SetMapCell(1, 12, 5, 676);
    SetMapCell(1, 13, 5, 9);
    FloorZones[0].values[1 * 8 + 2] = 7;  // zone at (13, 76): cells (17..18, 78..79)
    FloorZones[0].values[1 * 8 + 4] = 0;  // cells (21..22, 78..79)
    FloorZones[0].values[1 * 8 + 5] = 6;
    FloorZones[1].values[0] = 3;           // zone at (50, 72): its first value
    FloorZones[2].values[12 * 8 - 1] = 5;  // zone at (89, 40): its last value, (111..112, 54..55)
  }
  static void StandOn(int32_t px, int32_t py, int32_t bx = 17, int32_t by = 41) {
    const int32_t x = 160 * bx + px, y = 138 * by + py;
    SetActorField(0, GS::kActorX, x);
    SetActorField(0, GS::kActorY, y);
    SetActorField(0, GS::kActorFineX, 16 * x);
    SetActorField(0, GS::kActorFineY, 16 * y);
    SetActorField(0, GS::kActorBlockX, bx);
    SetActorField(0, GS::kActorBlockY, by);
  }

  SavedGlobal<decltype(FloorZones)> saved_zones_{FloorZones};
  SavedGlobal<decltype(FloorSwitches)> saved_switches_{FloorSwitches};
};

// The value under the leader's cell within its own block, whichever block that is: a 0 read
// with px - x0 odd takes the next value; outside every zone the byte is reset to 0.
TEST_F(FloorPuzzleTest, ZonesGiveTheValueUnderTheLeaderInAnyBlock) {
  struct Case {
    int32_t px, py, bx, by;
    uint8_t value;
  };
  const Case cases[] = {
      {17, 78, 17, 41, 7},  {18, 79, 17, 41, 7},  // px - x0 even, then odd, value not 0
      {21, 78, 17, 41, 0},  {22, 78, 17, 41, 6},  // a 0: kept at even px - x0, next at odd
      {12, 78, 17, 41, 0},  {29, 78, 17, 41, 0},  // x0 - 1 and x0 + 2 x width
      {17, 75, 17, 41, 0},                        // y0 - 1
      {13, 92, 17, 41, 0},  {50, 72, 17, 41, 3},  // y0 + 2 x height; zone 1's first value
      {49, 72, 17, 41, 0},  {50, 71, 17, 41, 0},  {112, 55, 17, 41, 5},
      {113, 55, 17, 41, 0}, {111, 56, 17, 41, 0},  // zone 2's last value and past it
      {17, 78, 18, 41, 7},  {51, 73, 3, 5, 3},     // the zones lie in every block
      {5, 5, 18, 41, 0},    {0, 0, 0, 0, 0},       // outside every zone elsewhere
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.px << ", " << c.py << " in " << c.bx << ", " << c.by);
    SetByte(16, 9);
    StandOn(c.px, c.py, c.bx, c.by);
    RunEffect(9);
    EXPECT_EQ(Byte(16), c.value);
  }
}

// The leader is two cells wide: a switch counts from x - 1 to x + width - 1, rows y to
// y + height - 1.
TEST_F(FloorPuzzleTest, ASwitchCoversItsRectangleAndTheCellLeftOfIt) {
  struct Case {
    int32_t px, py;
    bool on;
  };
  for (const Case& c : {Case{28, 20, false}, Case{29, 20, true}, Case{31, 20, true},
                        Case{32, 20, false}, Case{30, 19, false}, Case{30, 21, false}}) {
    SCOPED_TRACE(testing::Message() << c.px << ", " << c.py);
    CurrentState.SetU8(GS::kEventFlags, 0);
    SetByte(31, 0);
    StandOn(c.px, c.py);
    RunEffect(9);
    EXPECT_EQ(CurrentState.Flag(5), c.on);
    EXPECT_EQ(Byte(31), c.on ? 3 : 0);
  }
}

TEST_F(FloorPuzzleTest, ASwitchSetsItsFlagAndPatchesTheFieldMap) {
  StandOn(29, 20);
  RunEffect(9);
  EXPECT_EQ(Byte(31), 3);
  EXPECT_TRUE(CurrentState.Flag(5));
  EXPECT_FALSE(CurrentState.Flag(4));
  EXPECT_FALSE(CurrentState.Flag(6));
  EXPECT_EQ(MapCell(0, 30, 20), 676);
  EXPECT_EQ(MapCell(0, 31, 20), 9);
  EXPECT_EQ(Byte(4), 0x10) << "the patched cell right of the leader";

  SetByte(4, 0);
  StandOn(30, 20);
  RunEffect(9);
  EXPECT_EQ(Byte(4), 0x08);
}

// The patch lands at (x + 160 x (17 - bx), y + 138 x (41 - by)) of the field map, bx, by the
// current block, while the leader stands in block (17, 41).
TEST_F(FloorPuzzleTest, ThePatchLandsWhereTheCurrentBlockPutsThePuzzleBlock) {
  struct Case {
    int32_t bx, by, x, y;
  };
  for (const Case& c : {Case{16, 41, 190, 20}, Case{17, 40, 30, 158}, Case{16, 40, 190, 158}}) {
    SCOPED_TRACE(testing::Message() << "current block " << c.bx << ", " << c.by);
    ClearFieldPlanes();
    SetMapCell(1, 12, 5, 676);
    SetMapCell(1, 13, 5, 9);
    CurrentState.SetI32(GS::kBlockX, c.bx);
    CurrentState.SetI32(GS::kBlockY, c.by);
    SetByte(4, 0);
    StandOn(30, 20);
    RunEffect(9);
    EXPECT_EQ(MapCell(0, c.x, c.y), 676);
    EXPECT_EQ(MapCell(0, c.x + 1, c.y), 9);
    EXPECT_EQ(MapCell(0, 30, 20), c.x == 30 && c.y == 20 ? 676 : 0);
    EXPECT_EQ(Byte(4), 0x08);
  }
}

// Outside the puzzle's block no switch counts, but a step already taken (byte 31 at 3) still
// marks the special cells under the leader, read where the current block puts them.
TEST_F(FloorPuzzleTest, OutsideThePuzzleBlockOnlyTheMarksRemain) {
  StandOn(30, 20, 18, 41);
  RunEffect(9);
  EXPECT_EQ(Byte(31), 0);
  EXPECT_FALSE(CurrentState.Flag(5));
  EXPECT_EQ(MapCell(0, 190, 20), 0);

  SetByte(31, 3);
  SetMapCell(0, 10, 5, 677);
  SetMapCell(0, 11, 5, 5);
  StandOn(10, 5, 18, 41);
  RunEffect(9);
  EXPECT_EQ(Byte(4), 0x18);
}

TEST_F(FloorPuzzleTest, NothingHappensBetweenCells) {
  StandOn(30, 20);
  SetActorField(0, GS::kActorFineX, ActorField(0, GS::kActorFineX) + 4);
  SetByte(16, 99);
  SetByte(31, 3);
  SetMapCell(0, 30, 20, 5);
  RunEffect(9);
  EXPECT_EQ(Byte(16), 99);
  EXPECT_EQ(Byte(4), 0);
  EXPECT_FALSE(CurrentState.Flag(5));
}

// With the field map two blocks away the patch would land outside it: nothing is written.
TEST_F(FloorPuzzleTest, APatchOutsideTheFieldMapIsNotWritten) {
  CurrentState.SetI32(GS::kBlockX, 15);
  StandOn(30, 20);
  RunEffect(9);
  EXPECT_EQ(Byte(31), 3);
  for (int y = 0; y < kFieldMapHeight; ++y) {
    for (int x = 0; x < kFieldMapWidth; ++x) ASSERT_EQ(MapCell(0, x, y), 0) << x << ", " << y;
  }
}

}  // namespace
}  // namespace zr3
