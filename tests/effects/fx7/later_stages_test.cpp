// Effect routine 7's stages 30 to 131: the set-up calls, the call-count timelines, the byte-30
// signals and the palette values that the scenes leave.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "effects/effect_state.h"
#include "effects/fx7/burst_and_band.h"
#include "effects/fx7/fx7_work.h"
#include "effects/fx7/great_pulse.h"
#include "effects/fx7/rings_and_cones.h"
#include "effects/fx7/sparks_and_rings.h"
#include "effects/raster/fx_tables.h"
#include "effects/script_effects.h"
#include "engine/hooks.h"
#include "engine/palette.h"
#include "field/actors/actors.h"
#include "field/view/overlay.h"
#include "state/game_state.h"
#include "tests/support/saved_globals.h"

namespace zr3 {
namespace {

struct Sound {
  int call;
  int n;
  uint8_t load_only;
  int attenuation;
};
std::vector<Sound> Sounds;
int Calls = 0;

void Sentinel() {}

class Fx7LaterTest : public testing::Test {
  SavedGlobal<GameState> saved_state_{CurrentState};
  SavedGlobal<EngineHooks> saved_hooks_{Hooks};

 protected:
  void SetUp() override {
    CurrentState = GameState();
    OverlayCallback = nullptr;
    FxStep = FxCounterA = FxCounterB = FxIntA = FxIntB = FxLevel = FxTimer = 0;
    FxVal = {};
    Sounds.clear();
    Calls = 0;
    Hooks.play_se = [](int32_t n, uint8_t, uint8_t load_only, int32_t attenuation) {
      Sounds.push_back({Calls, n, load_only, attenuation});
      return true;
    };
  }
  void Stage(uint8_t n) { SetEffectByte(25, n); }
  uint8_t StageByte() { return EffectByte(25); }
  uint8_t SignalByte() { return EffectByte(30); }
  void Call(int times = 1) {
    ScriptContext ctx;
    for (int i = 0; i < times; ++i) {
      ++Calls;
      RunScriptFx7(ctx);
    }
  }
  // Calls until FxStep leaves `step`; the number of calls it took.
  int CallsIn(int32_t step, int limit = 5000) {
    int calls = 0;
    while (FxStep == step && calls < limit) {
      Call();
      ++calls;
    }
    return calls;
  }
  // Calls until byte 30 reads `value`.
  int CallsUntilSignal(uint8_t value, int limit = 5000) {
    int calls = 0;
    while (SignalByte() != value && calls < limit) {
      Call();
      ++calls;
    }
    return calls;
  }
};

void SetActor(uint32_t actor, size_t field, int32_t value) {
  CurrentState.SetI32(GameState::Actor(actor) + field, value);
}

TEST_F(Fx7LaterTest, SetUpStagesAndTheStagesThatStartAtOnce) {
  for (int n : {30, 60, 70, 75}) {
    Stage(static_cast<uint8_t>(n));
    FxStep = 7;
    OverlayCallback = Sentinel;
    Call();
    EXPECT_EQ(StageByte(), n + 1);
    EXPECT_EQ(FxStep, 0) << n;
    EXPECT_EQ(OverlayCallback, Sentinel) << n;
  }
  // Stage 90 is stage 91 entered at step 0.
  Stage(90);
  Call();
  EXPECT_EQ(StageByte(), 91);
  EXPECT_EQ(FxCounterA, 182);
  EXPECT_EQ(FxStep, 1);
  EXPECT_EQ(OverlayCallback, FxDrawStage15);
  // Stages 120 and 130 install their draw routines in the set-up call; the next call runs step 10.
  SetActor(15, GameState::kActorFineY, 300);
  CurrentState.SetI32(GameState::kCameraFineY, 100);
  FxCounterA = FxLevel = 9;
  Stage(120);
  Call();
  EXPECT_EQ(StageByte(), 121);
  EXPECT_EQ(FxStep, 10);
  EXPECT_EQ(OverlayCallback, FxDrawStage18);
  EXPECT_EQ(FxVal[2], 232.0);
  EXPECT_EQ(FxCounterA, 0);
  EXPECT_EQ(FxLevel, 0);
  Call();
  EXPECT_EQ(FxVal[1], 0.5);
  Stage(130);
  Call();
  EXPECT_EQ(StageByte(), 131);
  EXPECT_EQ(FxStep, 10);
  EXPECT_EQ(OverlayCallback, FxDrawStage19);
  EXPECT_EQ(FxVal[0], -256.0);
  Call();
  EXPECT_EQ(FxVal[0], -255.0);
  EXPECT_EQ(FxVal[2], -256.5);
}

TEST_F(Fx7LaterTest, Stage31GrowsShrinksAndWaitsFor192BeforeItFades) {
  FxVal[0] = -12;  // the lowest start that still reaches 60
  Stage(30);
  Call(2);
  EXPECT_EQ(OverlayCallback, FxDrawStage8);
  EXPECT_EQ(FxIntA, -10);
  EXPECT_EQ(CallsUntilSignal(90), 36);
  EXPECT_EQ(FxIntA, 62);
  EXPECT_EQ(FxVal[0], 60.0);
  EXPECT_EQ(FxCounterA, 214);
  EXPECT_EQ(FxCounterB, 386);
  EXPECT_EQ(CallsUntilSignal(96), 62);
  EXPECT_EQ(FxStep, 3);
  for (int v : {0, 191, 193, 96}) {
    SetEffectByte(30, static_cast<uint8_t>(v));
    Call(10);
    EXPECT_EQ(FxVal[0], 60.0) << v;
  }
  // Only calls that see 192 shrink the glow, 0.2 a call.
  SetEffectByte(30, 192);
  Call(5);
  SetEffectByte(30, 0);
  Call(5);
  EXPECT_NEAR(FxVal[0], 59.0, 1e-9);
  SetEffectByte(30, 192);
  CallsIn(3);
  EXPECT_LE(FxVal[0], 0.0);
  EXPECT_GT(FxVal[0], -0.2);
  EXPECT_EQ(StageByte(), 31);
  Call();
  EXPECT_EQ(StageByte(), 0);
  EXPECT_EQ(OverlayCallback, nullptr);
}

TEST_F(Fx7LaterTest, Stage41OrbitsWashesShowsTheRedLightAndPulsesEntry87) {
  CurrentState.SetI32(GameState::kOriginX, 10);
  CurrentState.SetI32(GameState::kOriginY, 20);
  SetActor(14, GameState::kActorWander, 0);  // start angle 0: straight below the centre
  for (size_t i = 0; i < 256; ++i) BasePalette[i] = {static_cast<uint8_t>(i), 0, 200, 0};
  BasePalette[17] = {30, 40, 50, 0};
  BasePalette[87] = {60, 70, 80, 0};
  FxCounterB = 0;
  FxCounterA = 500;  // stage 40 starts the orbit's counter afresh
  Stage(40);
  Call();
  EXPECT_EQ(StageByte(), 41);
  EXPECT_EQ(FxStep, 10);
  EXPECT_EQ(CurrentState.I32(GameState::Actor(14) + GameState::kActorFineX), 89 * 16);
  EXPECT_EQ(CurrentState.I32(GameState::Actor(14) + GameState::kActorFineY), 76 * 16 + 104);
  // A turn takes the n-th call n / 1000 degrees: 850 calls (849 x 850 / 2000 > 360).
  EXPECT_EQ(CallsUntilSignal(125), 850);
  EXPECT_EQ(FxStep, 20);
  Call(33);  // the 33rd wash is at 32/64
  EXPECT_EQ(WorkPalette[120].red, 120 + (255 - 120) / 2);
  EXPECT_EQ(WorkPalette[120].green, 127);
  EXPECT_EQ(WorkPalette[120].blue, 227);
  EXPECT_EQ(CallsUntilSignal(140), 31);
  EXPECT_EQ(CallsIn(24), 102);
  EXPECT_EQ(BasePalette[17].red, 255);
  EXPECT_EQ(CallsIn(25), 64);
  Call();  // step 30
  EXPECT_EQ(OverlayCallback, FxDrawStage9);
  EXPECT_EQ(WorkPalette[56].red, 255);
  EXPECT_EQ(WorkPalette[56].green, 0);
  EXPECT_EQ(BasePalette[17].red, 64);
  // The red disc lasts 700 calls; a factor above 1 sets entry 17 to red.
  Call(150);
  EXPECT_EQ(WorkPalette[17].red, 255);
  EXPECT_EQ(WorkPalette[17].blue, 0);
  EXPECT_EQ(CallsUntilSignal(150), 550);
  EXPECT_EQ(FxVal[0], 231.0);
  EXPECT_EQ(BasePalette[17].red, 30);  // the saved entry is back
  Call();
  EXPECT_EQ(FxStep, 60);
  EXPECT_EQ(CallsIn(60), 126);
  EXPECT_EQ(OverlayCallback, FxDrawStage9);
  EXPECT_EQ(CallsIn(70), 100);
  EXPECT_EQ(OverlayCallback, nullptr);
  EXPECT_EQ(BasePalette[87].red, 255);
  EXPECT_EQ(BasePalette[87].green, 0);
  EXPECT_EQ(CallsIn(90), 126);
  EXPECT_EQ(FxCounterB, 100);
  EXPECT_EQ(CallsIn(100), 101);
  EXPECT_EQ(CallsUntilSignal(165), 102);
  EXPECT_EQ(BasePalette[87].red, 60);
  EXPECT_EQ(FxCounterB, 64);
  Call(63);
  EXPECT_EQ(StageByte(), 41);
  Call();
  EXPECT_EQ(StageByte(), 0);
  EXPECT_EQ(FxCounterB, 0);
}

TEST_F(Fx7LaterTest, Stage51GrowsFor33HoldsFor302AndFadesFor161Calls) {
  Stage(50);
  FxCounterA = 77;
  Call();
  EXPECT_EQ(StageByte(), 51);
  EXPECT_EQ(OverlayCallback, FxDrawStage10);
  EXPECT_EQ(FxCounterA, 0);
  ASSERT_EQ(Sounds.size(), 1u);
  EXPECT_EQ(Sounds[0].n, 152);
  EXPECT_EQ(Sounds[0].load_only, 0);
  Call(32);
  EXPECT_EQ(FxVal[0], 16.0);  // 16.0 itself does not end the growth
  EXPECT_EQ(FxStep, 1);
  Call();
  EXPECT_EQ(FxStep, 2);
  EXPECT_EQ(FxVal[0], 16.0);
  EXPECT_EQ(CallsIn(2), 302);
  EXPECT_EQ(CallsIn(3), 161);
  EXPECT_EQ(FxVal[0], 0.0);
  EXPECT_EQ(StageByte(), 51);
  Call();
  EXPECT_EQ(StageByte(), 0);
  EXPECT_EQ(OverlayCallback, nullptr);
}

TEST_F(Fx7LaterTest, Stage61GrowsTheColumnAndWaitsForTheLeaderBelowActor16) {
  SetActor(0, GameState::kActorFineY, 200);
  SetActor(16, GameState::kActorFineY, 168);  // 32 apart: still waiting
  Stage(60);
  Call(2);
  EXPECT_EQ(OverlayCallback, FxDrawStage11);
  EXPECT_EQ(CallsIn(1), 31);
  EXPECT_EQ(FxIntA, 31);
  Call(20);
  EXPECT_EQ(FxStep, 2);
  EXPECT_EQ(FxIntB, 20);
  SetActor(16, GameState::kActorFineY, 169);
  Call();
  EXPECT_EQ(FxStep, 3);
  ASSERT_EQ(Sounds.size(), 1u);
  EXPECT_EQ(Sounds[0].n, 149);
  // One pixel narrower every 4 calls from 31: below 0 after 128 calls.
  EXPECT_EQ(CallsIn(3), 128);
  EXPECT_EQ(CallsIn(4), 167);
  Call();
  EXPECT_EQ(StageByte(), 0);
}

TEST_F(Fx7LaterTest, Stage71StartsAsManyRingsAsByte24Asks) {
  // None: slot 1 finishes at once, the others wait for ever.
  SetEffectByte(24, 0);
  Stage(70);
  Call(3);
  EXPECT_EQ(FxCounterA, 3);
  Call(1000);
  EXPECT_EQ(FxIntA, 0);
  EXPECT_EQ(FxStep, 1);
  EXPECT_EQ(StageByte(), 71);
  EXPECT_EQ(OverlayCallback, FxDrawStage12);

  // One: slot 2 finishes when the ring's band is 3 wide, slot 1 when its ring has closed; slot 3
  // waits for ever.
  SetEffectByte(24, 1);
  Stage(70);
  Call(3);
  EXPECT_EQ(FxIntA, 1);
  EXPECT_EQ(FxCounterA, 1);
  Call(1000);
  EXPECT_EQ(FxLevel, 3);
  EXPECT_EQ(FxCounterA, 3);
  EXPECT_EQ(FxCounterB, 0);
  EXPECT_EQ(StageByte(), 71);

  // Two: the second ring starts about 100 calls after the first, which closes after 250; the
  // band closes 0.02 a call from 5, and sums of 0.4 and 0.42 decide the exact call within one.
  SetEffectByte(24, 2);
  Stage(70);
  Call(3);
  int calls = 1;  // step-1 calls; the first started ring 1
  while (FxIntA < 2 && calls < 1000) {
    Call();
    ++calls;
  }
  EXPECT_GE(calls, 100);
  EXPECT_LE(calls, 102);
  while (StageByte() != 0 && calls < 2000) {
    Call();
    ++calls;
  }
  // Slot 2's ring closes 250 calls after it started (about 351), the next call finds every slot
  // finished and the one after ends the stage.
  EXPECT_GE(calls, 352);
  EXPECT_LE(calls, 354);
  EXPECT_EQ(OverlayCallback, nullptr);
}

TEST_F(Fx7LaterTest, Stage81GrowsThePictureThenShowsActors6To9) {
  for (uint32_t a = 6; a <= 10; ++a) SetActor(a, GameState::kActorFlags, ActorFlag::kHidden);
  FxCounterA = 0;
  Stage(80);
  Call();
  EXPECT_EQ(StageByte(), 81);
  EXPECT_EQ(OverlayCallback, FxDrawStage14);
  EXPECT_EQ(FxVal[0], 1.0);
  Call();
  // Phase 4 degrees: 1 + sin(4 deg) / 6 + 0.15.
  EXPECT_NEAR(FxVal[0], 1.15 + std::sin(4 * 3.14159265358979 / 180) / 6, 1e-9);
  CallsIn(10);
  EXPECT_EQ(FxStep, 20);
  EXPECT_GE(FxVal[0], 128.0);
  for (uint32_t a = 6; a <= 9; ++a)
    EXPECT_EQ(CurrentState.U32(GameState::Actor(a) + GameState::kActorFlags), 0u) << a;
  EXPECT_EQ(CurrentState.U32(GameState::Actor(10) + GameState::kActorFlags), ActorFlag::kHidden);
  Call();
  EXPECT_EQ(StageByte(), 0);
  EXPECT_EQ(OverlayCallback, nullptr);
}

TEST_F(Fx7LaterTest, Stage76ShowsCone1ThenBothAndEndsByItself) {
  Stage(75);
  Call(2);
  EXPECT_EQ(OverlayCallback, FxDrawStage13);
  const int one = CallsIn(1);
  EXPECT_GE(one, 50);
  EXPECT_LE(one, 52);
  CallsIn(2);
  EXPECT_EQ(CallsIn(3), 12);
  CallsIn(4);
  CallsIn(5);
  EXPECT_EQ(FxStep, 6);
  Call();
  EXPECT_EQ(StageByte(), 0);
  EXPECT_EQ(OverlayCallback, nullptr);
}

TEST_F(Fx7LaterTest, Stage91RisesIn42CallsAndSignals110) {
  Stage(90);
  Call();
  EXPECT_EQ(CallsUntilSignal(110), 42);
  EXPECT_EQ(FxCounterA, 14);
  EXPECT_EQ(FxStep, 2);
  Call(10);
  EXPECT_EQ(FxCounterA, 14);
  EXPECT_EQ(StageByte(), 91);
}

// The great pulse, driven through byte 30 as a script would.
TEST_F(Fx7LaterTest, Stage101HeartbeatsQuickenFrom141To13AndTheScriptPacesTheScene) {
  Stage(100);
  Call();
  EXPECT_EQ(StageByte(), 101);
  EXPECT_EQ(OverlayCallback, FxDrawStage16);
  ASSERT_EQ(Sounds.size(), 2u);
  EXPECT_EQ(Sounds[0].n, 177);
  EXPECT_EQ(Sounds[0].load_only, 1);
  EXPECT_EQ(Sounds[1].n, 198);
  // The beams widen 0.05 a call to 20: 400 calls, then step 20 waits.
  EXPECT_EQ(CallsIn(10), 400);
  Call(50);
  EXPECT_EQ(FxStep, 20);
  SetEffectByte(30, 121);
  Call();
  ASSERT_EQ(FxStep, 30);
  Sounds.clear();
  const int start = Calls;
  Call(2000);
  std::vector<int> beats;
  for (const Sound& s : Sounds) {
    ASSERT_EQ(s.n, 177);
    beats.push_back(s.call - start);
  }
  std::vector<int> want = {141};
  for (int gap = 135; want.back() + gap <= 2000; gap = std::max(gap - 6, 13))
    want.push_back(want.back() + gap);
  EXPECT_EQ(beats, want);
  EXPECT_EQ(FxIntA, 128);  // no breath before byte 30 passes 130
  SetEffectByte(30, 131);
  Call();
  EXPECT_EQ(FxIntA, 128 + ((SinTable[static_cast<size_t>(FxCounterA)] * 4) >> 8) + 4);
  EXPECT_EQ(FxStep, 30);
  SetEffectByte(30, 141);
  Call();
  EXPECT_EQ(FxStep, 35);
  CallsIn(35);
  EXPECT_GE(FxVal[3], 150.0);
  CallsIn(40, 10000);
  EXPECT_EQ(FxStep, 50);
  EXPECT_EQ(FxVal[0], 0.0);
  EXPECT_EQ(FxVal[2], 0.0);
  // The black disc: overlay only once the level passes 50; 200 at 300.
  EXPECT_EQ(CallsUntilSignal(200), 151);
  EXPECT_NE(CurrentState.U32(GameState::kSystemFlags) & SystemFlag::kOverlayOnly, 0u);
  EXPECT_EQ(FxStep, 55);
  Call(20);
  EXPECT_EQ(FxStep, 55);
  SetEffectByte(30, 20);
  Call();
  EXPECT_EQ(FxStep, 57);
  EXPECT_EQ(CurrentState.U32(GameState::kSystemFlags) & SystemFlag::kOverlayOnly, 0u);
  Sounds.clear();
  EXPECT_EQ(CallsUntilSignal(40), 256);  // 255 tints from 256 down to 2, then the sound
  ASSERT_EQ(Sounds.size(), 1u);
  EXPECT_EQ(Sounds[0].n, 198);
  // Silhouette: the mode climbs 56 to 63, then actor 7 takes frame 60 and mode 0x8040.
  Call(8);
  EXPECT_EQ(FxVal[4], 32832.0);
  EXPECT_EQ(CurrentState.I32(GameState::Actor(7) + GameState::kActorPattern), 60);
  EXPECT_EQ(CallsUntilSignal(50), 193 + 21);  // the beams fall from 20 to 0, then step 80
  EXPECT_EQ(FxStep, 80);
  Sounds.clear();
  Call();  // the fan's set-up: no archive here, so the picture is not drawn
  EXPECT_EQ(FxStep, 90);
  EXPECT_EQ(FxVolume, 200);
  ASSERT_EQ(Sounds.size(), 2u);
  EXPECT_EQ(Sounds[1].n, 176);
  EXPECT_EQ(Sounds[1].attenuation, 255);
  EXPECT_EQ(CallsUntilSignal(60), 71 + 60 + 201);
  EXPECT_EQ(CallsUntilSignal(70), 201);
  EXPECT_EQ(FxStep, 100);
  // Ends at the first phase wrap after the script's 80.
  SetEffectByte(30, 80);
  int calls = 0;
  while (StageByte() != 0 && calls < 300) {
    Call();
    ++calls;
  }
  EXPECT_EQ(FxCounterA, 0);
  EXPECT_LE(calls, 256);
  EXPECT_EQ(SignalByte(), 90);
  EXPECT_EQ(OverlayCallback, nullptr);
}

// The fan's rim (a0..a8 in FxObjA, b0..b8 in FxObjB) as it unfolds, from the set-up of step 80.
TEST_F(Fx7LaterTest, Stage101UnfoldsTheFansRimAtItsRatesAndBreathesWithThePhase) {
  const auto a = [](size_t i) { return FxObjA[i]; };
  const auto b = [](size_t i) { return FxObjB[i]; };
  FxStep = 80;
  FxVal[3] = 150;
  FxCounterB = 0;
  testing::internal::CaptureStderr();  // no archive here: the picture is reported missing
  RunFxStage101();
  testing::internal::GetCapturedStderr();
  ASSERT_EQ(FxLevel, 10);
  EXPECT_EQ(FxVal[4], 150.0);
  // Sub-step 10 lasts 71 calls: a1 and b2 grow 0.8 a call, a2 0.5; b3, b7, b8 follow b2, a8 a2.
  for (int i = 0; i < 71; ++i) RunFxStage101();
  ASSERT_EQ(FxLevel, 20);
  EXPECT_NEAR(a(1), 56.8, 1e-9);
  EXPECT_NEAR(b(2), 56.8, 1e-9);
  EXPECT_NEAR(a(2), 35.5, 1e-9);
  EXPECT_EQ(a(8), a(2));
  for (size_t i : {3, 7, 8}) EXPECT_EQ(b(i), b(2)) << i;
  EXPECT_NEAR(FxVal[3], 150 + 71 * 1.5, 1e-9);
  EXPECT_NEAR(FxVal[4], 150 + 71 * 0.2, 1e-9);
  EXPECT_EQ(b(4), 0.0);
  EXPECT_EQ(a(0), 0.0);
  // Sub-step 20 raises a0 by 1 to 60 (60 calls); meanwhile a1 +1, b2 +0.8, a2 +0.5, b4 +1.2,
  // a4 +1.68, b6 +3, a6 +4.2 a call, a5 midway between a4 and a6.
  for (int i = 0; i < 59; ++i) RunFxStage101();
  EXPECT_EQ(FxLevel, 20);
  RunFxStage101();
  ASSERT_EQ(FxLevel, 30);
  EXPECT_EQ(a(0), 60.0);
  EXPECT_NEAR(a(1), 116.8, 1e-9);
  EXPECT_NEAR(b(2), 104.8, 1e-9);
  EXPECT_NEAR(a(2), 65.5, 1e-9);
  EXPECT_NEAR(b(4), 72.0, 1e-9);
  EXPECT_NEAR(a(4), 100.8, 1e-9);
  EXPECT_NEAR(b(6), 180.0, 1e-9);
  EXPECT_NEAR(a(6), 252.0, 1e-9);
  EXPECT_NEAR(a(5), 176.4, 1e-9);
  EXPECT_EQ(a(8), a(2));
  for (size_t i : {3, 7, 8}) EXPECT_EQ(b(i), b(2)) << i;
  EXPECT_NEAR(FxVal[3], 150 + 71 * 1.5 + 60, 1e-9);
  EXPECT_NEAR(FxVal[4], 150 + 71 * 0.2 + 6, 1e-9);
  // Breathing at phase 32: w = (181 x 8) >> 8 = 5 widens the rim around its full size.
  FxStep = 100;
  FxCounterA = 31;
  FxObjA.fill(-1);
  FxObjB.fill(-1);
  RunFxStage101();
  for (size_t i : {2, 3, 4, 6, 7, 8}) EXPECT_EQ(b(i), 261.0) << i;
  EXPECT_EQ(a(2), 165.0);
  EXPECT_EQ(a(8), 165.0);
  for (size_t i : {4, 5, 6}) EXPECT_EQ(a(i), 357.0) << i;
  for (size_t i : {0, 1, 3, 7}) EXPECT_EQ(a(i), -1.0) << i;
  for (size_t i : {0, 1, 5}) EXPECT_EQ(b(i), -1.0) << i;
}

TEST_F(Fx7LaterTest, Stage111SparksShrinkTurnBlueWidenTheBeamsAndWaitForByte31) {
  for (auto& e : BasePalette) e = {200, 100, 50, 0};
  Stage(110);
  Call();
  EXPECT_EQ(StageByte(), 111);
  EXPECT_EQ(FxStep, 1);
  EXPECT_EQ(OverlayCallback, FxDrawStage17);
  for (size_t i = 0; i < 20; ++i) {
    EXPECT_GE(FxObjB[i], -32.0);
    EXPECT_LE(FxObjB[i], 607.0);
    EXPECT_GE(FxObjA[i], 367.0);
    EXPECT_LE(FxObjA[i], 686.0);
  }
  EXPECT_EQ(CallsIn(1), 101);
  EXPECT_EQ(FxVal[0], 128.0);
  CallsIn(2);
  EXPECT_EQ(FxVal[0], 100.0);
  // 100 down to 0 by 0.25 at every even count: 800 calls; entry 48 is tinted toward blue.
  Call(150);
  EXPECT_EQ(WorkPalette[48].red, 200 - 200 * 150 / 300);
  EXPECT_EQ(WorkPalette[48].blue, 50 + 158 * 150 / 300);
  EXPECT_EQ(CallsIn(3), 650);
  EXPECT_EQ(FxStep, 4);
  // Respawned sparks came back anywhere from -200 to 439.
  for (size_t i = 0; i < 20; ++i) {
    EXPECT_GE(FxObjB[i], -200.0);
    EXPECT_LE(FxObjB[i], 607.0);
  }
  // Beam 1 from the 11th call, 0.2 a call to 15; beam 2 from the 71st to 10; then 20.
  Call(11);
  EXPECT_NEAR(FxVal[1], 0.2, 1e-9);
  EXPECT_EQ(FxVal[4], 0.0);
  Call(60);
  EXPECT_NEAR(FxVal[4], 0.2, 1e-9);
  double width = 0.2;  // sums of 0.2 in doubles decide the call
  int more = 1;
  while (width < 10) {
    width += 0.2;
    ++more;
  }
  EXPECT_EQ(CallsUntilSignal(20), more);
  EXPECT_EQ(FxStep, 5);
  // Every spark that left is parked at (607, 0).
  for (size_t i = 0; i < 20; ++i) {
    const bool parked = FxObjB[i] == 607.0 && FxObjA[i] == 0.0;
    EXPECT_TRUE(parked || (FxObjB[i] < 607 && FxObjA[i] > 0)) << i;
  }
  Call(20);
  EXPECT_EQ(FxStep, 5);
  SetEffectByte(31, 100);
  Call(2);
  EXPECT_EQ(StageByte(), 0);
  EXPECT_EQ(OverlayCallback, nullptr);
  EXPECT_EQ(BasePalette[48].red, 0);
  EXPECT_EQ(BasePalette[48].green, 73);
  EXPECT_EQ(BasePalette[48].blue, 208);
}

TEST_F(Fx7LaterTest, Stage121GrowsRingsThenRaisesTheRingAndStays) {
  SetActor(15, GameState::kActorFineY, 128);  // screen y 160: the ring stops at -2
  Stage(120);
  Call();
  EXPECT_EQ(CallsIn(10), 21);
  EXPECT_EQ(FxVal[1], 10.0);
  EXPECT_EQ(CallsIn(30), 151);
  EXPECT_EQ(FxVal[0], 300.0);
  EXPECT_EQ(FxVal[2], -2.0);
  Call(10);
  EXPECT_EQ(FxStep, 40);
  EXPECT_EQ(StageByte(), 121);
  EXPECT_EQ(OverlayCallback, FxDrawStage18);
}

TEST_F(Fx7LaterTest, Stage131EndsWhenByte30Reads35) {
  SetEffectByte(30, 35);
  Stage(130);
  Call();
  EXPECT_EQ(StageByte(), 131);
  Call();  // byte 30 already 35 when step 10 is first reached
  EXPECT_EQ(StageByte(), 0);
  EXPECT_EQ(OverlayCallback, nullptr);
  // Step 0 reached directly does the set-up.
  SetEffectByte(30, 0);
  Stage(131);
  FxStep = 0;
  Call();
  EXPECT_EQ(FxStep, 10);
  EXPECT_EQ(OverlayCallback, FxDrawStage19);
  Call(100);
  EXPECT_EQ(StageByte(), 131);
}

}  // namespace
}  // namespace zr3
