// Effect routine 0's stage machine: which byte-25 values do something, and the call counts of the
// rays, the beams and the ripple.
#include <gtest/gtest.h>

#include "effects/effect_state.h"
#include "effects/fx0/bitmap_effects.h"
#include "effects/fx0/effect_bitmaps.h"
#include "effects/fx0/fx0_work.h"
#include "effects/fx0/rays_and_beams.h"
#include "effects/fx0/water_ripple.h"
#include "effects/fx7/fx7_work.h"
#include "effects/runtime_random.h"
#include "effects/script_effects.h"
#include "engine/display.h"
#include "engine/work_areas.h"
#include "field/view/overlay.h"
#include "platform/backend.h"
#include "state/game_state.h"
#include "tests/support/engine_globals.h"
#include "tests/support/headless_backend.h"

namespace zr3 {
namespace {

void Sentinel() {}

class Fx0Test : public testing::Test {
  SavedEngineGlobals saved_engine_;

 protected:
  void SetUp() override {
    ASSERT_TRUE(StartHeadless());
    ASSERT_TRUE(InitDraw());
    ASSERT_TRUE(AllocWorkAreas());
    CurrentState = GameState();
    OverlayCallback = nullptr;
    RuntimeSrand(1);
  }
  void TearDown() override {
    FreeWorkAreas();
    platform::StopBackend();
  }
  void Stage(uint8_t n) { SetEffectByte(25, n); }
  uint8_t StageByte() { return EffectByte(25); }
  void Call(int times = 1) {
    ScriptContext ctx;
    for (int i = 0; i < times; ++i) RunScriptFx(0, ctx);
  }
  // Calls while done() is false; the number of calls it took.
  template <typename Done>
  int CallsUntil(Done done, int limit = 2000) {
    int calls = 0;
    while (!done() && calls < limit) {
      Call();
      ++calls;
    }
    return calls;
  }
};

TEST_F(Fx0Test, StagesWithoutAStepChangeNothingAndStageZeroRemovesTheOverlay) {
  for (int n : {3, 4, 7, 11, 12, 100, 255}) {
    Stage(static_cast<uint8_t>(n));
    OverlayCallback = Sentinel;
    FxSubStage = 7;
    FxCounterA = 33;
    Call();
    EXPECT_EQ(StageByte(), n);
    EXPECT_EQ(OverlayCallback, Sentinel) << n;
    EXPECT_EQ(FxSubStage, 7) << n;
    EXPECT_EQ(FxCounterA, 33) << n;
  }
  // A fresh map entry clears the bytes: stage 0 removes whatever overlay is installed.
  CurrentState = GameState();
  Call();
  EXPECT_EQ(OverlayCallback, nullptr);
  EXPECT_EQ(StageByte(), 0);
}

TEST_F(Fx0Test, RaysLastOneCallOfStageOneAndFortyNineOfStageTwo) {
  Stage(1);
  Call();
  EXPECT_EQ(StageByte(), 2);
  EXPECT_EQ(OverlayCallback, FxRaysDraw);
  EXPECT_EQ(FxRayLength, 1);
  EXPECT_EQ(FxSubStage, 0);  // set after the first step: the ring starts with the second
  // Angles from the runtime generator seeded with 1 (draws 41, 18467, 6334, 26500, 19169:
  // gaps of 95, 95, 85, 85, 95), each turned by 4 in the first step.
  const int32_t angles[kFxRays] = {4, 99, 194, 23, 108, 203};
  for (int i = 0; i < kFxRays; ++i) EXPECT_EQ(FxRayAngles[i] & 255, angles[i]) << i;
  // The first triangle, (0, 0), (400, -1), (400, 1) turned by 4 steps of 0.02454296875:
  // cos 254, sin 25: x = (400 x 254 + 25) >> 8, y = (400 x 25 - 254) >> 8.
  EXPECT_EQ(FxRayTriangles[0][1].x, 396);
  EXPECT_EQ(FxRayTriangles[0][1].y, 38);

  const int calls = CallsUntil([&] { return StageByte() != 2; });
  EXPECT_EQ(calls, 49);
  EXPECT_EQ(StageByte(), 0);
  EXPECT_EQ(OverlayCallback, nullptr);
}

TEST_F(Fx0Test, RingGrowsSevenStepsThenOpensUntilItsHolePasses120) {
  Stage(1);
  Call(2);  // sub-stage 0 runs in the second call
  EXPECT_EQ(FxSubStage, 1);
  EXPECT_EQ(FxRingOuter, 0);
  Call(6);
  EXPECT_EQ(FxRingOuter, 18);
  EXPECT_EQ(FxSubStage, 1);
  Call();
  EXPECT_EQ(FxRingOuter, 21);
  EXPECT_EQ(FxSubStage, 2);
  Call(33);  // 33 x 3.6 = 118.8
  EXPECT_EQ(FxRingInner, 118);
  EXPECT_EQ(FxRingOuter, 21 + 33 * 3);
  Call();  // 122.4
  EXPECT_EQ(FxSubStage, 3);
  EXPECT_EQ(FxRingOuter, 0);
  EXPECT_EQ(FxRingInner, 0);
  EXPECT_EQ(StageByte(), 2);
}

TEST_F(Fx0Test, BeamsAreInstalledOnThe462ndCallAndRiseIn16_21_16And14Calls) {
  FxCounterA = 900;
  Stage(5);
  Call();
  EXPECT_EQ(StageByte(), 6);
  EXPECT_EQ(FxCounterA, 0);
  EXPECT_EQ(FxSubStage, 0);
  EXPECT_EQ(OverlayCallback, nullptr);
  EXPECT_EQ(CallsUntil([] { return OverlayCallback != nullptr; }), 462);
  EXPECT_EQ(OverlayCallback, FxBeamDraw);
  EXPECT_EQ(FxSubStage, 1);
  EXPECT_EQ(FxCounterA, 88);
  EXPECT_EQ(FxCounterB, 30);
  const int rises[4] = {16, 21, 16, 14};
  const int32_t starts[3] = {248, 88, 248};
  for (int beam = 0; beam < 4; ++beam) {
    EXPECT_EQ(CallsUntil([&] { return FxSubStage != beam + 1; }), rises[beam]) << beam;
    if (beam < 3) {
      EXPECT_EQ(FxCounterA, starts[beam]);
    }
  }
  EXPECT_EQ(FxSubStage, 5);
  EXPECT_EQ(FxCounterA, 0);
  EXPECT_EQ(FxCounterB, 0);
  Call(10);
  EXPECT_EQ(FxSubStage, 5);
  EXPECT_EQ(StageByte(), 6);
  EXPECT_EQ(OverlayCallback, FxBeamDraw);
  Stage(0);
  Call();
  EXPECT_EQ(OverlayCallback, nullptr);
}

TEST_F(Fx0Test, RippleRuns150StepsAndTheNextCallEndsIt) {
  Stage(8);
  SetEffectByte(31, 7);
  Call();
  EXPECT_EQ(StageByte(), 9);
  EXPECT_EQ(OverlayCallback, RenderRipple);
  EXPECT_EQ(RippleStepCount, 1);
  EXPECT_EQ(FxOriginX, 500);
  EXPECT_EQ(FxOriginY, 300);
  Call(149);
  EXPECT_EQ(RippleStepCount, 150);
  EXPECT_EQ(EffectByte(31), 7);
  EXPECT_EQ(OverlayCallback, RenderRipple);
  const RippleHeights before = RippleField[static_cast<size_t>(RippleCurrent)];
  const int32_t current = RippleCurrent;
  Call();
  EXPECT_EQ(EffectByte(31), 0);
  EXPECT_EQ(OverlayCallback, nullptr);
  EXPECT_EQ(StageByte(), 9);
  // The ending call neither propagates nor swaps.
  EXPECT_EQ(RippleCurrent, current);
  EXPECT_EQ(RippleField[static_cast<size_t>(current)], before);
}

// Stage 10 installs the thunder's draw whatever the effect surface holds, even nothing.
TEST_F(Fx0Test, StageTenInstallsTheThunderWhateverTheSurfaceHolds) {
  ReleaseFxSurface();
  Stage(10);
  Call();
  EXPECT_EQ(OverlayCallback, FxThunderDraw);
  ASSERT_TRUE(CreateFxSurface(768, 96));
  for (FxBitmap held : {FxBitmap::kNone, FxBitmap::kMeteo, FxBitmap::kThunder}) {
    FxSurface.bitmap = held;
    OverlayCallback = Sentinel;
    Call();
    EXPECT_EQ(OverlayCallback, FxThunderDraw) << static_cast<int>(held);
    EXPECT_EQ(StageByte(), 10);
  }
  ReleaseFxSurface();
}

}  // namespace
}  // namespace zr3
