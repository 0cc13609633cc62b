/*
 * Measures the engine's timers and waits on the headless backend's virtual clock. A start function
 * takes a count n and sets a timer; a wait or an expiry check then reads the clock until the
 * length has passed, and the test compares the virtual time used with the length worked out from
 * n. Frame waits also depend on the globals HardwareFlag, Settings.Flip and FlameSpeed, so tests
 * of a particular frame rule set those first. Because reading the clock moves it, upper limits
 * leave a few milliseconds of room.
 */
#include "engine/timers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/input.h"
#include "engine/log.h"
#include "engine/settings.h"
#include "engine/shell.h"
#include "platform/backend.h"
#include "platform/display.h"
#include "platform/events.h"
#include "platform/headless/headless.h"
#include "platform/input.h"
#include "state/game_state.h"
#include "tests/support/engine_globals.h"
#include "tests/support/headless_backend.h"
#include "tests/support/temp_dir.h"

namespace zr3 {
namespace {

using platform::headless::AdvanceClock;
using platform::headless::VirtualNow;

class TimersTest : public ::testing::Test {
  SavedDirectories saved_directories_;
  SavedEngineGlobals saved_engine_globals_;

 protected:
  void SetUp() override {
    // Whether a key may end a wait is carried over from one wait to the next, so each test begins
    // with that switched off.
    detail::DisarmWaitSkip();
    Start(0, 0);
  }
  void TearDown() override { platform::StopBackend(); }

  // Tests call this again in mid-course to place the clock, for example just before it wraps, or
  // to make each present take present_cost milliseconds.
  void Start(uint32_t clock_start, uint32_t present_cost) {
    platform::StopBackend();
    ASSERT_TRUE(StartHeadlessAt(clock_start, present_cost));
    ASSERT_TRUE(platform::OpenDisplay());
  }
};

// The length timer A has after start() ran at the present moment. Each clock read returns the
// time and then moves the virtual clock on by 1 ms.
uint32_t FrameWaitLength(const std::function<void()>& start) {
  const uint32_t t0 = VirtualNow();
  start();
  const int32_t left = FrameTimeLeft();
  // The read inside FrameTimeLeft has already moved the clock on, so it saw one less than the
  // present time. Example: a 17 ms wait started at 0 leaves the clock at 1; FrameTimeLeft reads 1
  // and returns 16, and 16 + (1 - 0) gives 17.
  const uint32_t read_at = VirtualNow() - 1;
  return static_cast<uint32_t>(left) + (read_at - t0);
}

uint32_t FrameWaitLength(void (*start)(uint16_t), uint16_t n) {
  return FrameWaitLength([&] { start(n); });
}

TEST_F(TimersTest, FrameRuleFixedOrMeasured) {
  struct Case {
    uint8_t hardware;
    uint16_t n;
    uint32_t flip;
    uint32_t flame_speed;
    uint32_t length;
  };
  // The fixed rule is (n + 1) x 17 ms: n = 5 gives 102. The measured rule applies with
  // HardwareFlag set and Flip 0, and is n periods of FlameSpeed plus half a period rounded down: 3
  // x 10 + 5 = 35, and 15 + 7 = 22. The largest n must give 65536 frames and not wrap to none.
  const Case cases[] = {
      {1, 0, 1, 16, 17}, {1, 1, 1, 16, 34}, {1, 5, 1, 16, 102},
      {0, 2, 0, 16, 51}, {1, 0, 0, 16, 8},  {1, 2, 0, 16, 40},
      {1, 3, 0, 10, 35}, {1, 1, 0, 15, 22}, {1, 65535, 1, 16, 65536u * 17},
  };
  for (const Case& c : cases) {
    HardwareFlag = c.hardware;
    Settings.Flip = c.flip;
    FlameSpeed = c.flame_speed;
    EXPECT_EQ(FrameWaitLength(StartFrameWait, c.n), c.length) << "n " << c.n;
  }
}

TEST_F(TimersTest, FrameHoldChangesOnlyTheNextFrameWait) {
  struct Case {
    uint16_t hold;
    uint16_t n;
    uint32_t frames;
  };
  // These cases fit adding the hold to an n of 0 or 1 and multiplying a larger n by it: 3 + 1 = 4,
  // but 2 x 3 = 6. The product is cut to 16 bits, so 40000 x 2 = 80000 becomes 14464. A hold of 0
  // leaves n as it is.
  const Case cases[] = {{3, 0, 3}, {3, 1, 4}, {3, 2, 6}, {0, 2, 2}, {2, 40000, 14464}};
  for (const Case& c : cases) {
    FrameHold = c.hold;
    EXPECT_EQ(FrameWaitLength(StartFrameWait, c.n), (c.frames + 1) * 17) << c.hold << " " << c.n;
    // A start uses the hold up, which is why each case sets it anew.
    EXPECT_EQ(FrameHold, 0);
  }
  FrameHold = 3;
  // The counted start obeys the hold too: 3 + 1 frames and one more make 5 x 17. The second call
  // finds no hold left and lasts 2 x 17.
  EXPECT_EQ(FrameWaitLength(StartFrameWaitCount, 1), 5u * 17);
  EXPECT_EQ(FrameWaitLength(StartFrameWaitCount, 1), 2u * 17);
}

TEST_F(TimersTest, FrameCountCountsCountedStartsOnly) {
  ResetFrameCount();
  StartFrameWaitCount(0);
  StartFrameWaitCount(2);
  // The plain start leaves the counter in CurrentState alone, so the count stays at 2.
  StartFrameWait(0);
  EXPECT_EQ(CurrentState.U32(GameState::kFrameCount), 2u);
  ResetFrameCount();
  EXPECT_EQ(CurrentState.U32(GameState::kFrameCount), 0u);
}

TEST_F(TimersTest, ExtendFrameWaitAddsSeventeen) {
  struct Case {
    uint8_t hardware;
    uint32_t flip;
    uint32_t flame_speed;
    int extends;
    uint32_t length;
  };
  const Case cases[] = {
      {0, 1, 16, 1, 17 + 17},
      {0, 1, 16, 2, 17 + 2 * 17},
      {1, 0, 10, 1, 5 + 17},  // the measured rule: half a period for n = 0, then 17 ms more
  };
  for (const Case& c : cases) {
    HardwareFlag = c.hardware;
    Settings.Flip = c.flip;
    FlameSpeed = c.flame_speed;
    EXPECT_EQ(FrameWaitLength([&] {
                StartFrameWait(0);
                for (int i = 0; i < c.extends; ++i) ExtendFrameWait();
              }),
              c.length)
        << c.extends << " extends";
  }
  // WaitFrame waits for the extended length.
  HardwareFlag = 0;
  StartFrameWait(0);
  ExtendFrameWait();
  const uint32_t t0 = VirtualNow();
  WaitFrame();
  // t0 is taken after the start, whose own clock read had already moved the clock by 1 ms; the
  // added 1 counts the time from that read.
  EXPECT_GE(VirtualNow() - t0 + 1, 34u);
  EXPECT_LE(VirtualNow() - t0, 36u);
}

// A test that leaves a long wait running must not make a later test's first wait that long: a
// wait of 65536 frames outlasts the tests' limit of virtual time, and after ForgetTimers every
// timer has run out and nothing is left to skip.
TEST_F(TimersTest, ForgetTimersLeavesEveryTimerRunOut) {
  HardwareFlag = 0;
  StartFrameWait(65535);
  StartWaitB(65535);
  StartTimerC(65535);
  StartTimerD(65535);
  StartTimerE(65535);
  StartTimerF(65535);
  StartTimerG(65535);
  // 65536 frames of 17 ms are 1114112 ms, less the few milliseconds that the starts have used.
  EXPECT_GT(FrameTimeLeft(), 1000000);
  detail::ForgetTimers();
  EXPECT_EQ(detail::TimerState(), std::vector<uint32_t>(15, 0));
  EXPECT_TRUE(TimerEExpired());
  EXPECT_TRUE(TimerFExpired());
  EXPECT_TRUE(TimerGExpired());
  const uint32_t t0 = VirtualNow();
  WaitFrame();
  WaitTimerC();
  WaitTimerD();
  EXPECT_EQ(WaitBSkippable(), 0);
  // The four waits together may use only the time of their own clock reads and polls.
  EXPECT_LE(VirtualNow() - t0, 20u);
}

TEST_F(TimersTest, GeneralTimersRunOutAtTheirLength) {
  struct Case {
    const char* name;
    void (*start)(uint16_t);
    bool (*expired)();
    uint16_t n;
    uint32_t length;
    uint32_t clock = 0;  // where the virtual clock starts
  };
  // E counts seconds, F and G count units of 16 ms. The wrap case starts 16 ms before the 32-bit
  // clock returns to 0 and needs 32 ms, so its end is a smaller number than its start.
  const Case cases[] = {
      {"E", StartTimerE, TimerEExpired, 3, 3000},
      {"F", StartTimerF, TimerFExpired, 5, 80},
      {"G", StartTimerG, TimerGExpired, 1, 16},
      {"G", StartTimerG, TimerGExpired, 0, 0},
      {"G across the clock wrap", StartTimerG, TimerGExpired, 2, 32, 0xFFFFFFF0u},
  };
  for (const Case& c : cases) {
    Start(c.clock, 0);
    const uint32_t t0 = VirtualNow();
    c.start(c.n);
    // A length of 0 has no moment before its end, and length - 1 would wrap around.
    if (c.length > 0) {
      // Puts the clock on the last millisecond of the length, allowing for what the start has
      // used. For E with n = 3 and one read at 0, the clock stands at 1 and moves on by 2998 to
      // 2999: the first check reads 2999, the second 3000.
      AdvanceClock(t0 + c.length - 1 - VirtualNow());
      EXPECT_FALSE(c.expired()) << c.name;
    }
    EXPECT_TRUE(c.expired()) << c.name;  // the read above moved the clock to the length
  }
}

TEST_F(TimersTest, WaitsLastTheirLength) {
  struct Case {
    const char* name;
    void (*start)(uint16_t);
    void (*wait)();
    uint16_t n;
    uint32_t length;
    uint32_t clock = 0;  // where the virtual clock starts
  };
  // C counts units of 16 ms and D units of 100 ms. A count of 65536 does not fit in 16 bits and
  // arrives as 0, so that wait is over at once. The two wrap cases start 16 and 41 ms before the
  // clock returns to 0 and end after it.
  const Case cases[] = {
      {"C", StartTimerC, WaitTimerC, 4, 64},
      {"C busy", StartTimerC, BusyWaitTimerC, 6, 96},
      {"D", StartTimerD, WaitTimerD, 2, 200},
      {"C 65536 units", StartTimerC, WaitTimerC, static_cast<uint16_t>(65536 & 0xFFFF), 0},
      {"A across the clock wrap", StartFrameWait, WaitFrame, 9, 170, 0xFFFFFFF0u},
      {"C across the clock wrap", StartTimerC, WaitTimerC, 5, 80, 0xFFFFFFFFu - 40},
  };
  HardwareFlag = 0;  // the fixed frame rule: (9 + 1) x 17 ms
  for (const Case& c : cases) {
    Start(c.clock, 0);
    const uint32_t t0 = VirtualNow();
    c.start(c.n);
    c.wait();
    // The unsigned difference stays right when the clock has wrapped between the two readings.
    EXPECT_GE(VirtualNow() - t0, c.length) << c.name;
    EXPECT_LE(VirtualNow() - t0, c.length + 3) << c.name;
  }
}

// The steps depend on their order, because each wait leaves behind whether a press may end the
// next one. With space held, two waits run their full 102 ms; the wait after its release switches
// skipping on, and return then ends the following wait in under 10 ms.
TEST_F(TimersTest, HeldKeyDoesNotSkipUntilAWaitEndsWithNothingPressed) {
  using platform::EventType;
  using platform::Key;
  using platform::headless::InjectEvent;
  constexpr uint32_t kLength = 6 * 17;  // StartWaitB(5) with the fixed rule
  auto wait = [](uint16_t* bits) {
    const uint32_t t0 = VirtualNow();
    StartWaitB(5);
    *bits = WaitBSkippable();
    return VirtualNow() - t0;
  };
  uint16_t bits = 0;
  InjectEvent({.type = EventType::KeyDown, .key = Key::Space});
  EXPECT_GE(wait(&bits), kLength);  // not armed yet
  // A wait that runs its full length still reports the key held at its end.
  EXPECT_EQ(bits, kInputConfirm);
  EXPECT_GE(wait(&bits), kLength);  // still held since the last wait ended
  EXPECT_EQ(bits, kInputConfirm);
  InjectEvent({.type = EventType::KeyUp, .key = Key::Space});
  EXPECT_GE(wait(&bits), kLength);
  EXPECT_EQ(bits, 0);
  InjectEvent({.type = EventType::KeyDown, .key = Key::Return});
  EXPECT_LT(wait(&bits), 10u);  // armed: a fresh press ends the wait at once
  EXPECT_EQ(bits, kInputConfirm);
  EXPECT_GE(wait(&bits), kLength);  // and disarms it
}

TEST_F(TimersTest, PresentingWaitsShowAFrameEveryFourMsAndOnlyConfirmOrCancelEndsThem) {
  struct Case {
    const char* name;
    const char* script;
    bool or_key;
    uint32_t min_ms, max_ms;
    uint16_t bits;
  };
  // The lower limit is the timer's 64 ms or the time of the key that ends the wait; the upper one
  // leaves 8 ms for the slice in progress and the clock reads.
  const Case cases[] = {
      {"present", "", false, 64, 72, 0},
      {"present ignores keys", "20 key-down return\n", false, 64, 72, 0},
      {"or key, nothing pressed", "", true, 64, 72, 0},
      {"or key, a direction", "20 key-down up\n", true, 64, 72, 0},
      {"or key, confirm", "20 key-down return\n", true, 20, 28, kInputConfirm},
      {"or key, cancel", "30 key-down escape\n", true, 30, 38, kInputCancel},
  };
  for (const Case& c : cases) {
    Start(0, 0);
    std::string error;
    ASSERT_TRUE(
        platform::headless::LoadInputScript(std::string(c.script) + "100000 quit\n", &error))
        << error;
    platform::headless::ClearRecords();
    const uint32_t t0 = VirtualNow();
    StartTimerC(4);  // 64 ms
    uint16_t bits = 0;
    if (c.or_key) {
      bits = WaitTimerCOrKey();
    } else {
      WaitTimerCPresent();
    }
    const uint32_t took = VirtualNow() - t0;
    EXPECT_GE(took, c.min_ms) << c.name;
    EXPECT_LE(took, c.max_ms) << c.name;
    // The mask drops other bits, so the direction case asks only that neither confirm nor cancel
    // is reported.
    EXPECT_EQ(bits & (kInputConfirm | kInputCancel), c.bits) << c.name;
    // One present at the start, then one per slice of at least 4 ms.
    const std::vector<platform::headless::PresentRecord>& presents = platform::headless::Presents();
    ASSERT_FALSE(presents.empty()) << c.name;
    // A wait of 64 ms may show at most 64 / 4 + 1 = 17 frames and, by the next check, at least 10.
    EXPECT_LE(presents.size(), took / 4 + 1) << c.name;
    EXPECT_GE(presents.size(), took / 6) << c.name;
    for (size_t i = 1; i < presents.size(); ++i) {
      EXPECT_GE(presents[i].time_ms - presents[i - 1].time_ms, 4u) << c.name << " present " << i;
    }
    // The key state outlives the backend: the next case starts with nothing held.
    for (platform::Key k : {platform::Key::Return, platform::Key::Up, platform::Key::Escape}) {
      platform::ReleaseKey(k);
    }
    FilterInputRepeat(0);  // nothing held: every repeat counter starts over
  }
}

TEST_F(TimersTest, MeasureFrameRateKeepsEightToSixteen) {
  struct Case {
    uint32_t period;
    uint8_t hardware;
    uint32_t flame_speed;
  };
  // A period from 8 to 16 ms is kept as measured. Outside that range the result is 16, even for a
  // period of 7 that is too short, and with HardwareFlag 0 it is 16 whatever was measured.
  const Case cases[] = {{10, 1, 10}, {16, 1, 16}, {17, 1, 16}, {20, 1, 16},
                        {8, 1, 8},   {7, 1, 16},  {10, 0, 16}};
  for (const Case& c : cases) {
    // A measured pass is one idle poll of the pump (1 ms) and one present.
    Start(0, c.period - 1);
    HardwareFlag = c.hardware;
    // Set so that the checks below can show that both settings have these values again after
    // measuring.
    Settings.Frame = 2;
    Settings.Flip = 1;
    MeasureFrameRate();
    EXPECT_EQ(FlameSpeed, c.flame_speed) << "period " << c.period;
    EXPECT_EQ(Settings.Frame, 2u);
    EXPECT_EQ(Settings.Flip, 1u);
  }
}

TEST_F(TimersTest, MeasureFrameRateLogsTheCountAndThePeriod) {
  namespace fs = std::filesystem;
  const TempDir temp_dir;
  const fs::path dir = temp_dir.path();
  fs::current_path(dir);
  // A present of 9 ms and the idle poll of 1 ms make a pass of 10 ms, the FlameSpeed expected in
  // the log.
  Start(0, 9);
  platform::headless::ClearRecords();
  LogEnabled = 1;
  OpenDebugLog();
  MeasureFrameRate();
  // Closed before the file is read, so that all of the text is in it.
  CloseDebugLog();
  const std::string count = std::to_string(platform::headless::Presents().size() - 1 - 36);
  // Binary mode keeps the zero bytes and line ends as they were written.
  std::ifstream in(dir / "ZR3TXT.LOG", std::ios::binary);
  const std::string log(std::istreambuf_iterator<char>(in), {});
  using namespace std::string_literals;
  // CP932 "フレームレート = ", each piece followed by its zero byte.
  const std::string expected = "\x83t\x83\x8C\x81[\x83\x80\x83\x8C\x81[\x83g = \0"s + count +
                               "\0\n\0FlameSpeed = \0"s + "10\0\n\0"s;
  // The expected text is built from literals with the s suffix, which keep their embedded zero
  // bytes; as plain C strings they would end at the first one. Other log text may stand around it.
  EXPECT_NE(log.find(expected), std::string::npos);
}

TEST_F(TimersTest, MeasureFrameRateCountsPresentsAcrossTheClockWrap) {
  // The one-second count starts 300 ms before the clock wraps.
  Start(0xFFFFFFFFu - 380, 9);
  platform::headless::ClearRecords();
  MeasureFrameRate();
  const size_t counted = platform::headless::Presents().size() - 1 - 36;
  // One second of 10 ms passes gives about 100 presents. A count that stopped at the wrap would
  // end near 30.
  EXPECT_GE(counted, 95u);
  EXPECT_LE(counted, 101u);
  EXPECT_EQ(FlameSpeed, 10u);
}

}  // namespace
}  // namespace zr3
