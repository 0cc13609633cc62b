// Effect routine 7's stage machine: which byte-25 values do something, and the call-count
// timelines and palette values of stages 1 to 25.
#include <gtest/gtest.h>

#include <set>

#include "effects/effect_state.h"
#include "effects/fx7/fx7_work.h"
#include "effects/fx7/rays_and_pillars.h"
#include "effects/fx7/shafts_and_columns.h"
#include "effects/script_effects.h"
#include "engine/palette.h"
#include "field/actors/actors.h"
#include "field/view/overlay.h"
#include "state/game_state.h"
#include "tests/support/saved_globals.h"

namespace zr3 {
namespace {

void Sentinel() {}

class Fx7Test : public testing::Test {
  SavedGlobal<GameState> saved_state_{CurrentState};

 protected:
  void SetUp() override {
    CurrentState = GameState();
    OverlayCallback = nullptr;
    FxStep = FxCounterA = FxCounterB = FxIntA = FxIntB = FxLevel = 0;
  }
  void Stage(uint8_t n) { SetEffectByte(25, n); }
  uint8_t StageByte() { return EffectByte(25); }
  void Call(int times = 1) {
    ScriptContext ctx;
    for (int i = 0; i < times; ++i) RunScriptFx7(ctx);
  }
  // Calls until FxStep leaves `step`; the number of calls it took.
  int CallsIn(int32_t step, int limit = 2000) {
    int calls = 0;
    while (FxStep == step && calls < limit) {
      Call();
      ++calls;
    }
    return calls;
  }
};

TEST_F(Fx7Test, StagesTheTableDoesNotListChangeNothing) {
  const std::set<int> listed = {0,  1,  2,  5,  6,  8,   9,   10,  11,  15,  16,  18,  19, 22,
                                23, 24, 25, 30, 31, 40,  41,  50,  51,  60,  61,  70,  71, 75,
                                76, 80, 81, 90, 91, 100, 101, 110, 111, 120, 121, 130, 131};
  for (int n = 0; n < 256; ++n) {
    if (listed.count(n) != 0) continue;
    Stage(static_cast<uint8_t>(n));
    OverlayCallback = Sentinel;
    FxStep = 7;
    Call();
    EXPECT_EQ(StageByte(), n);
    EXPECT_EQ(OverlayCallback, Sentinel) << n;
    EXPECT_EQ(FxStep, 7) << n;
  }
  // Stage 0 removes whatever overlay is installed, and stays 0.
  Stage(0);
  Call();
  EXPECT_EQ(OverlayCallback, nullptr);
  EXPECT_EQ(StageByte(), 0);
}

TEST_F(Fx7Test, SetUpStagesResetTheStepAndMoveOn) {
  for (int n : {8, 10, 15, 18, 22, 24}) {
    Stage(static_cast<uint8_t>(n));
    FxStep = 7;
    OverlayCallback = Sentinel;
    Call();
    EXPECT_EQ(StageByte(), n + 1);
    EXPECT_EQ(FxStep, 0) << n;
    EXPECT_EQ(OverlayCallback, Sentinel) << n;
  }
  Stage(5);
  FxCounterA = 99;
  Call();
  EXPECT_EQ(StageByte(), 6);
  EXPECT_EQ(FxCounterA, 0);
}

TEST_F(Fx7Test, RaysEndOnTheFortyThirdCallOfStage2) {
  Stage(1);
  Call();
  EXPECT_EQ(StageByte(), 2);
  EXPECT_EQ(OverlayCallback, FxDrawStage0);
  // Gaps of 50 to 100 steps, in tens, between the rays.
  for (size_t i = 1; i < kRayCount; ++i) {
    const int gap = RayAngles[i] - RayAngles[i - 1];
    EXPECT_TRUE(gap % 10 == 0 && gap >= 50 && gap <= 100) << gap;
  }
  // The hot ring: 3 at the first step-1 call, then outer 21 + 3k at the k-th step-2 call and
  // inner the truncated sum of k times 3.6 in doubles (at k = 25 that sum is just below 90);
  // the 34th resets both.
  Call();
  EXPECT_EQ(FxIntA, 3);
  EXPECT_EQ(FxIntB, 0);
  Call(6);
  EXPECT_EQ(FxStep, 2);
  double growth = 0;
  for (int k = 1; k <= 33; ++k) {
    Call();
    growth += 3.6;
    ASSERT_EQ(FxIntA, 21 + 3 * k) << k;
    ASSERT_EQ(FxIntB, static_cast<int>(growth)) << k;
  }
  EXPECT_EQ(FxIntA, 120);
  EXPECT_EQ(FxIntB, 118);
  Call();  // the 41st call of stage 2
  EXPECT_EQ(FxIntA, 0);
  EXPECT_EQ(FxIntB, 0);
  EXPECT_EQ(FxStep, 3);
  Call();
  EXPECT_EQ(StageByte(), 2);
  EXPECT_EQ(OverlayCallback, FxDrawStage0);
  Call();  // the 43rd
  EXPECT_EQ(StageByte(), 0);
  EXPECT_EQ(OverlayCallback, nullptr);
}

TEST_F(Fx7Test, PillarsRiseAfter462CallsIn16_21_16And14CallsAndStay) {
  Stage(5);
  Call();
  EXPECT_EQ(CallsIn(0), 462);
  EXPECT_EQ(OverlayCallback, FxDrawStage1);
  EXPECT_EQ(FxCounterA, 88);
  EXPECT_EQ(FxCounterB, 30);
  EXPECT_EQ(CallsIn(1), 16);
  EXPECT_EQ(FxCounterA, 248);
  EXPECT_EQ(CallsIn(2), 21);
  EXPECT_EQ(FxCounterA, 88);
  EXPECT_EQ(CallsIn(3), 16);
  EXPECT_EQ(FxCounterA, 248);
  EXPECT_EQ(CallsIn(4), 14);
  EXPECT_EQ(FxStep, 5);
  EXPECT_EQ(FxCounterA, 0);
  EXPECT_EQ(FxCounterB, 0);
  Call(50);
  EXPECT_EQ(FxStep, 5);
  EXPECT_EQ(StageByte(), 6);
  EXPECT_EQ(OverlayCallback, FxDrawStage1);
}

TEST_F(Fx7Test, PulsingRingRunsFrom3To63AndNeverShows66) {
  Stage(8);
  Call(2);
  EXPECT_EQ(OverlayCallback, FxDrawStage2);
  EXPECT_EQ(FxIntA, 0);
  for (int k = 1; k <= 21; ++k) {
    Call();
    ASSERT_EQ(FxIntA, 3 * k);
  }
  Call();
  EXPECT_EQ(FxIntA, 0);
  Call();
  EXPECT_EQ(FxIntA, 3);
  EXPECT_EQ(StageByte(), 9);
}

// Saved colours of the wash tests: entries 15 and 208 lie outside the washed range.
void PaintPalette() {
  for (size_t i = 0; i < 256; ++i) {
    WorkPalette[i] = platform::PaletteEntry{static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i),
                                            static_cast<uint8_t>(i / 2), 0};
  }
  WorkPalette[16] = {10, 100, 250, 0};
}

TEST_F(Fx7Test, Stage11RunsItsShaftsGlowShakeAndFadeForTheirCounts) {
  PaintPalette();
  const Palette saved = WorkPalette;
  Stage(10);
  Call(2);
  EXPECT_EQ(OverlayCallback, FxDrawStage3);
  EXPECT_EQ(FxStep, 1);
  EXPECT_EQ(CallsIn(1), 42);
  EXPECT_EQ(CallsIn(2), 22);
  EXPECT_EQ(CallsIn(3), 22);
  EXPECT_EQ(CallsIn(4), 22);
  EXPECT_EQ(FxStep, 20);
  EXPECT_EQ(FxVal[2], 0.0);  // the streak starts from nothing after the sound
  EXPECT_EQ(CallsIn(20), 11);
  // Swelling: the wash climbs a level per call from 0 over 32; the 16th call is at 15/32.
  Call(16);
  EXPECT_EQ(WorkPalette[16].red, 10 + 245 * 15 / 32);
  EXPECT_EQ(WorkPalette[16].green, 100 + 155 * 15 / 32);
  EXPECT_EQ(WorkPalette[16].blue, 250 + 5 * 15 / 32);
  EXPECT_EQ(WorkPalette[207].red, 207 + 48 * 15 / 32);
  EXPECT_EQ(CallsIn(30), 8);  // 24 in all
  EXPECT_EQ(FxStep, 35);
  EXPECT_NE(CurrentState.U32(GameState::Actor(9) + GameState::kActorFlags) & ActorFlag::kHidden,
            0u);
  EXPECT_EQ(CallsIn(35), 72);
  EXPECT_EQ(FxStep, 40);
  CallsIn(40);
  CallsIn(50);
  EXPECT_EQ(FxStep, 60);
  Call();
  EXPECT_EQ(StageByte(), 0);
  EXPECT_EQ(OverlayCallback, nullptr);
  // The last wash, at level 0, put the saved colours back; 15 and 208 were never touched.
  for (size_t i = 0; i < 256; ++i) {
    ASSERT_EQ(WorkPalette[i].red, saved[i].red) << i;
    ASSERT_EQ(WorkPalette[i].green, saved[i].green) << i;
    ASSERT_EQ(WorkPalette[i].blue, saved[i].blue) << i;
  }
}

TEST_F(Fx7Test, Stage16SweepsUpTo79AndBackAndKeepsCountingWithoutDrawing) {
  Stage(15);
  Call(2);
  EXPECT_EQ(OverlayCallback, FxDrawStage4);
  EXPECT_EQ(FxIntA, -90);
  Call(79);
  EXPECT_EQ(FxIntB, 79);
  EXPECT_EQ(FxCounterB, -790);
  EXPECT_EQ(FxIntA, -11);
  Call();
  EXPECT_EQ(FxIntB, 78);
  EXPECT_EQ(FxCounterB, -730);
  Call(78);  // the 158th step
  EXPECT_EQ(FxIntB, 0);
  EXPECT_EQ(OverlayCallback, FxDrawStage4);
  Call();
  EXPECT_EQ(FxIntB, -1);
  EXPECT_EQ(OverlayCallback, nullptr);
  Call(30);
  EXPECT_EQ(FxIntB, -31);
  EXPECT_EQ(FxIntA, 90);  // capped
  EXPECT_EQ(StageByte(), 16);
}

TEST_F(Fx7Test, Stage19FlashesTheWashedRangeAndRestoresTheSavedPalette) {
  PaintPalette();
  ScratchPalette = WorkPalette;
  WorkPalette[0] = {1, 2, 3, 0};
  Stage(18);
  FxIntA = 0;
  Call(2);
  EXPECT_EQ(OverlayCallback, FxDrawStage5);
  Call(32);
  EXPECT_EQ(FxIntA, 32);
  FxDrawStage5();
  EXPECT_EQ(WorkPalette[16].red, 10 + 245 * 32 / 64);
  EXPECT_EQ(WorkPalette[16].green, 100 + 155 * 32 / 64);
  EXPECT_EQ(WorkPalette[223].blue, 111 + 144 * 32 / 64);
  EXPECT_EQ(WorkPalette[224].red, 224);  // past the range
  EXPECT_EQ(WorkPalette[15].red, 15);
  EXPECT_NE(CurrentState.U32(GameState::kSystemFlags) & kPaletteUploadPending, 0u);
  // Past 63 the draw ends the flash; a level past 64 stays white rather than wrapping.
  FxIntA = 70;
  FxDrawStage5();
  EXPECT_EQ(WorkPalette[20].red, 255);
  EXPECT_EQ(WorkPalette[20].green, 255);
  EXPECT_EQ(FxStep, 10);
  FxDrawStage5();
  EXPECT_EQ(WorkPalette[0].red, 0);  // the whole palette is the saved one again
  EXPECT_EQ(WorkPalette[16].red, 10);
  EXPECT_EQ(StageByte(), 0);
  EXPECT_EQ(OverlayCallback, nullptr);
}

void PlaceActorX(uint32_t actor, int32_t x) {
  CurrentState.SetI32(GameState::Actor(actor) + GameState::kActorFineX, x);
}

TEST_F(Fx7Test, Stage23WaitsForActor6ThenShrinksAndFades) {
  PlaceActorX(0, 100);
  PlaceActorX(6, 132);  // 32 to the right: still waiting
  Stage(22);
  Call(3);
  EXPECT_EQ(OverlayCallback, FxDrawStage6);
  EXPECT_EQ(FxIntA, 30);
  EXPECT_EQ(FxStep, 2);
  Call(10);
  EXPECT_EQ(FxStep, 2);
  PlaceActorX(6, 131);
  Call();
  EXPECT_EQ(FxStep, 3);
  // One pixel narrower every 4 calls; below 0 after 124.
  Call(4);
  EXPECT_EQ(FxIntA, 29);
  EXPECT_EQ(CallsIn(3), 120);
  EXPECT_EQ(FxIntA, 0);
  EXPECT_EQ(FxVal[2], -5.0);
  // The ring closes 0.03 a call from 5 apart: 167 calls.
  EXPECT_EQ(CallsIn(4), 167);
  EXPECT_EQ(StageByte(), 23);
  Call();
  EXPECT_EQ(StageByte(), 0);
  EXPECT_EQ(OverlayCallback, nullptr);
}

TEST_F(Fx7Test, Stage23PassesAtOnceWithActor6LeftOfTheLeader) {
  PlaceActorX(0, 200);
  PlaceActorX(6, 150);
  Stage(22);
  Call(4);
  EXPECT_EQ(FxStep, 3);
}

TEST_F(Fx7Test, Stage25GrowsFor11CallsAndEndsWhenItsRingCloses) {
  Stage(24);
  Call(2);
  EXPECT_EQ(OverlayCallback, FxDrawStage7);
  EXPECT_EQ(FxVal[2], -10.0);
  EXPECT_EQ(CallsIn(1), 11);
  EXPECT_EQ(FxIntA, 11);
  // 9.45 apart, closing 0.1 a call.
  EXPECT_EQ(CallsIn(2), 95);
  EXPECT_EQ(FxStep, 10);
  FxDrawStage7();  // a frame drawn now ends the stage as the step would
  EXPECT_EQ(StageByte(), 0);
  EXPECT_EQ(OverlayCallback, nullptr);
}

}  // namespace
}  // namespace zr3
