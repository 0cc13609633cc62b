// The headless virtual clock: where it advances, the 2^32 wrap, vertical blanks and timers.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/events.h"
#include "platform/headless/headless.h"
#include "platform/headless/virtual_clock.h"
#include "tests/support/headless_backend.h"

namespace {

using platform::headless::VirtualNow;

// Each test's backend, and the timers whose callbacks hold the test's locals, end with the test.
class VirtualClock : public testing::Test {
 protected:
  void TearDown() override { platform::StopBackend(); }
};

TEST_F(VirtualClock, AdvancesOnlyAtDefinedPointsAndWrapsPast32Bits) {
  ASSERT_TRUE(StartHeadlessAt(0xFFFFFFFEu));
  EXPECT_EQ(platform::NowMs(), 0xFFFFFFFEu);  // reads, then counts as an idle poll
  EXPECT_EQ(platform::NowMs(), 0xFFFFFFFFu);
  EXPECT_EQ(platform::NowMs(), 0u);
  EXPECT_EQ(VirtualNow(), 1u);
  EXPECT_EQ(VirtualNow(), 1u);  // the test hook does not advance

  struct Step {
    const char* what;
    std::function<void()> run;
    uint32_t advance;
  };
  platform::Event event;
  const Step steps[] = {
      {"empty poll", [&] { EXPECT_FALSE(platform::PollEvent(&event)); }, 1},
      {"sleep", [] { platform::SleepMs(250); }, 250},
      {"sleep 0", [] { platform::SleepMs(0); }, 0},
      {"yield", [] { platform::YieldThread(); }, 1},
      {"monitor frequency", [] { EXPECT_EQ(platform::MonitorFrequency(), 60); }, 0},
  };
  for (const Step& step : steps) {
    const uint32_t before = VirtualNow();
    step.run();
    EXPECT_EQ(VirtualNow() - before, step.advance) << step.what;
  }
}

TEST_F(VirtualClock, VerticalBlankWaitsForTheNextSixtiethOfASecond) {
  ASSERT_TRUE(StartHeadless());
  struct Case {
    uint32_t start;
    uint32_t after;
  };
  const Case cases[] = {
      {0, 16},  {15, 16},    {16, 33},     {17, 33},     {33, 50},         {49, 50},
      {50, 66}, {999, 1000}, {1000, 1016}, {1016, 1033}, {4294967290u, 4},  // boundary 4294967300
                                                                            // on the unwrapped
                                                                            // counter
  };
  for (const Case& c : cases) {
    platform::headless::SetClock(c.start);
    platform::WaitVerticalBlank();
    EXPECT_EQ(VirtualNow(), c.after) << "from " << c.start;
  }
}

TEST_F(VirtualClock, PeriodicTimersFireAtEachDeadlineAcrossTheWrap) {
  ASSERT_TRUE(StartHeadlessAt(0xFFFFFFF0u));
  std::vector<uint32_t> fired;
  const platform::TimerId id =
      platform::StartPeriodicTimer(10, [&] { fired.push_back(VirtualNow()); });
  ASSERT_NE(id, 0);
  platform::SleepMs(25);  // one call passes two deadlines
  EXPECT_EQ(fired, (std::vector<uint32_t>{0xFFFFFFFAu, 4u}));
  for (int i = 0; i < 10; ++i) platform::NowMs();  // idle polls reach the next one
  EXPECT_EQ(fired.back(), 14u);
  EXPECT_EQ(fired.size(), 3u);

  EXPECT_EQ(platform::StartPeriodicTimer(0, [] {}), 0);
}

TEST_F(VirtualClock, StoppingATimerIsImmediateEvenFromACallback) {
  ASSERT_TRUE(StartHeadless());
  int a_calls = 0;
  int b_calls = 0;
  platform::TimerId a = 0;
  platform::TimerId b = 0;
  a = platform::StartPeriodicTimer(5, [&] {
    ++a_calls;
    platform::StopPeriodicTimer(b);  // b is due at the same moment
    if (a_calls == 3) platform::StopPeriodicTimer(a);
  });
  b = platform::StartPeriodicTimer(5, [&] { ++b_calls; });
  platform::SleepMs(100);
  EXPECT_EQ(a_calls, 3);
  EXPECT_EQ(b_calls, 0);
}

TEST_F(VirtualClock, ACallbackThatReadsTheClockMovesItOnWithoutRecursing) {
  ASSERT_TRUE(StartHeadless());
  int depth = 0;
  std::vector<uint32_t> fired;
  platform::StartPeriodicTimer(10, [&] {
    EXPECT_EQ(++depth, 1);
    fired.push_back(VirtualNow());
    const uint32_t start = platform::NowMs();
    while (platform::NowMs() - start < 4) {
    }
    --depth;
  });
  platform::SleepMs(30);
  EXPECT_EQ(fired, (std::vector<uint32_t>{10, 20, 30}));
  EXPECT_EQ(VirtualNow(), 35u);  // the last callback's own polls
}

TEST_F(VirtualClock, PresentsCostTheConfiguredTime) {
  ASSERT_TRUE(StartHeadlessAt(100, 7));
  ASSERT_TRUE(platform::OpenDisplay());
  const platform::Rect screen{0, 0, platform::kScreenWidth, platform::kScreenHeight};
  struct Step {
    const char* what;
    std::function<void()> run;
    uint32_t advance;
  };
  const Step steps[] = {
      {"flip", [] { platform::Flip(); }, 7},
      {"copy onto 0", [&] { platform::Copy(0, screen, 1, screen, false); }, 7},
      {"copy onto 1", [&] { platform::Copy(1, screen, 0, screen, false); }, 0},
      {"fill 0", [&] { platform::Fill(0, screen, 3); }, 0},
  };
  for (const Step& step : steps) {
    const uint32_t before = VirtualNow();
    step.run();
    EXPECT_EQ(VirtualNow() - before, step.advance) << step.what;
  }
  platform::headless::SetPresentCost(2);
  platform::Flip();
  const auto& presents = platform::headless::Presents();
  ASSERT_EQ(presents.size(), 3u);
  EXPECT_EQ(presents[0].time_ms, 100u);  // stamped when shown, before its cost
  EXPECT_EQ(presents[1].time_ms, 107u);
  EXPECT_EQ(VirtualNow(), presents[2].time_ms + 2);
}

// A run that never ends stops once its clock has moved past the limit from where it started,
// once, and not a millisecond before.
TEST_F(VirtualClock, TheLimitCallsItsHandlerOnceJustPastIt) {
  platform::headless::VirtualClock clock(1000);
  int calls = 0;
  clock.SetLimit(100, [&calls] { ++calls; });
  clock.Advance(100);
  EXPECT_EQ(calls, 0) << "exactly at the limit";
  clock.Advance(1);
  EXPECT_EQ(calls, 1);
  clock.Advance(500);
  EXPECT_EQ(calls, 1);
}

// Setting the clock is not time passing: after a jump, forward or back across the 32-bit wrap,
// the run has what was left of its limit.
TEST_F(VirtualClock, AJumpOfTheClockKeepsWhatWasLeftOfTheLimit) {
  for (const uint64_t to : {uint64_t{4294967290u}, uint64_t{10}}) {
    SCOPED_TRACE(to);
    platform::headless::VirtualClock clock(1000);
    int calls = 0;
    clock.SetLimit(100, [&calls] { ++calls; });
    clock.Advance(40);
    clock.Set(to);
    clock.Advance(60);
    EXPECT_EQ(calls, 0) << "exactly at the limit";
    clock.Advance(1);
    EXPECT_EQ(calls, 1);
  }
}

TEST(VirtualClockDeathTest, AHeadlessRunPastItsLimitEndsNamingIt) {
  EXPECT_DEATH(
      {
        platform::BackendOptions options;
        options.virtual_time_limit_ms = 50;
        if (!StartHeadless(options)) return;
        for (;;) platform::PollEvent(nullptr);
      },
      "past its limit of 50 ms of virtual time");
}

}  // namespace
