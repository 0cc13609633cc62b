#include "engine/frame_step.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/display.h"
#include "engine/settings.h"
#include "engine/shell.h"
#include "engine/timers.h"
#include "engine/work_areas.h"
#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "state/game_state.h"
#include "tests/support/engine_globals.h"
#include "tests/support/headless_backend.h"
#include "tests/support/saved_globals.h"

namespace zr3 {
namespace {

using platform::headless::Presents;

uint32_t RenderCost = 0;
int Renders = 0;

// A renderer that takes RenderCost ms of virtual time.
void CostlyRenderer() {
  ++Renders;
  platform::headless::AdvanceClock(RenderCost);
}

uint32_t FrameCount() {
  return CurrentState.U32(GameState::kFrameCount);
}

class FrameStepTest : public ::testing::Test {
  SavedEngineGlobals saved_engine_globals_;
  SavedGlobal<GameState> saved_state_{CurrentState};

 protected:
  void SetUp() override {
    ASSERT_TRUE(StartHeadless());
    ASSERT_TRUE(AllocWorkAreas());
    HardwareFlag = 0;
    Settings.Flip = 1;
    ASSERT_TRUE(InitDraw());
    RenderCallback = CostlyRenderer;
  }
  void TearDown() override {
    RenderCallback = NullHandler;
    ReleaseDraw();
    FreeWorkAreas();
    platform::StopBackend();
  }
  // Runs frames; returns for each whether it was drawn.
  std::vector<bool> RunFrames(int frames) {
    std::vector<bool> drawn;
    for (int f = 0; f < frames; ++f) {
      const int before = Renders;
      FrameStep();
      drawn.push_back(Renders != before);
    }
    return drawn;
  }
  void Restart(uint32_t frame, uint32_t flip) {
    Settings.Frame = frame;
    Settings.Flip = flip;
    FrameSkipPhase = 0;
    Renders = 0;
    StartFrameWait(0);
    platform::headless::ClearRecords();
  }
};

TEST_F(FrameStepTest, WithoutLateDropsFrameSkipsThenDrawsAndWaitsTheSkippedPeriodsToo) {
  struct Case {
    uint32_t frame;
    std::vector<bool> drawn;  // frames 1..9
  };
  const Case cases[] = {
      {0, {1, 1, 1, 1, 1, 1, 1, 1, 1}},
      {1, {0, 1, 0, 1, 0, 1, 0, 1, 0}},
      {2, {0, 0, 1, 0, 0, 1, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    Restart(c.frame, 0);
    const uint32_t count_before = FrameCount();
    EXPECT_EQ(RunFrames(9), c.drawn) << "Frame " << c.frame;
    const size_t drawn = std::count(c.drawn.begin(), c.drawn.end(), true);
    ASSERT_EQ(Presents().size(), drawn) << "Frame " << c.frame;
    EXPECT_EQ(FrameCount() - count_before, 9u) << "Frame " << c.frame;
    // A drawn frame is paced for Frame + 1 frame periods of 17 ms.
    for (size_t k = 1; k < Presents().size(); ++k) {
      EXPECT_GE(Presents()[k].time_ms - Presents()[k - 1].time_ms, (c.frame + 1) * 17)
          << "Frame " << c.frame << ", present " << k;
    }
  }
}

// "Flip" 1, "Frame" 0: a frame is dropped while its timer has less than 1 ms left, unless it is
// the fourth after a drawn one; a drop adds 17 ms to the timer; a drawn frame waits for the
// timer, starts 17 ms from then and renders. With the first timer ending at 17 and a renderer
// costing c ms, a frame drawn at t leaves the clock at t + c with the timer ending at t + 17,
// and the k-th drop moves that end to t + 17 + 17k; the next frame is drawn once that end lies
// ahead of the clock (17 + 17k > c) or after three drops. So every frame is drawn for c = 0,
// every second for 20 (17 < 20 < 34), every third for 40 (34 < 40 < 51), every fourth for 60
// and for 100 (never more than three in a row are dropped).
TEST_F(FrameStepTest, WithLateDropsLateFramesAreNotDrawnButEveryFourthIs) {
  struct Case {
    uint32_t cost;
    int period;  // frames 0, period, 2 x period, ... are drawn
  };
  for (const Case& c : {Case{0, 1}, Case{20, 2}, Case{40, 3}, Case{60, 4}, Case{100, 4}}) {
    RenderCost = c.cost;
    Restart(0, 1);
    const uint32_t count_before = FrameCount();
    const std::vector<bool> drawn = RunFrames(16);
    std::vector<bool> expected;
    for (int f = 0; f < 16; ++f) expected.push_back(f % c.period == 0);
    EXPECT_EQ(drawn, expected) << "render cost " << c.cost;
    EXPECT_EQ(Presents().size(), static_cast<size_t>(std::count(drawn.begin(), drawn.end(), true)))
        << "render cost " << c.cost;
    EXPECT_EQ(FrameCount() - count_before, 16u) << "render cost " << c.cost;
  }
  RenderCost = 0;
}

TEST_F(FrameStepTest, ChipAnimationAdvancesEachRecordByItsPeriodUnlessFrozen) {
  // Records 0..2 animate with periods 4, 0 and 256 (8 bits: 0); record 3 is still.
  const uint8_t periods[] = {1, 0, 64};
  for (int i = 0; i < 3; ++i) {
    MapPat[i * 48 + 30] = 0x02;
    MapPat[i * 48 + 31] = periods[i];
  }
  MapPat[3 * 48 + 30] = 0x01;
  BuildChipAnimTable();
  EXPECT_EQ(MapAnime[0], 0);
  EXPECT_EQ(MapAnime[1], 4);
  EXPECT_EQ(MapAnime[2], 4);
  EXPECT_EQ(MapAnime[3 * 4 + 1], 255);

  Restart(2, 1);  // skipped frames animate too
  const uint8_t frames_after_5[] = {1, 5, 5, 255};
  for (int step = 0; step < 5; ++step) FrameStep();
  for (int i = 0; i < 4; ++i) EXPECT_EQ(MapAnime[i * 4], frames_after_5[i]) << "record " << i;
  for (int step = 0; step < 35; ++step) AdvanceChipAnim();
  EXPECT_EQ(MapAnime[0], 0);  // 40 steps: 8 frames of period 4, back to frame 0
  EXPECT_EQ(MapAnime[4], 0);  // period 0: one frame a step

  CurrentState.SetU32(GameState::kEngineSwitches, 0x01);
  for (int step = 0; step < 5; ++step) FrameStep();
  EXPECT_EQ(MapAnime[0], 0);
  EXPECT_EQ(MapAnime[4], 0);
}

}  // namespace
}  // namespace zr3
