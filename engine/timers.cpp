/*
 * Seven independent one-shot timers measure waits against the millisecond clock; a caller starts
 * one, then waits on it or polls it. Timers A and B turn a frame count into milliseconds through
 * FrameLength, while C to G use fixed units of 16, 100 or 1000 ms. Most waiting loops pump
 * messages between short sleeps, and two waits on timer C also present. MeasureFrameRate sets
 * FlameSpeed, on which frame lengths rest when HardwareFlag is set and Settings.Flip is 0.
 */
#include "engine/timers.h"

#include "engine/display.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/settings.h"
#include "engine/shell.h"
#include "platform/clock.h"
#include "state/game_state.h"

namespace zr3 {

uint32_t FlameSpeed = 16;
uint16_t FrameHold = 0;

namespace {

// A one-shot timer; it has run out when now - start >= length in wrapping u32 arithmetic.
struct Timer {
  uint32_t start = 0;
  uint32_t length = 0;

  void Start(uint32_t len) {
    start = platform::NowMs();
    length = len;
  }
  // The subtraction stays right when the clock wraps: start 0xFFFFFFF0 and now 0x10 give 32
  // elapsed. A length of 0 has run out at once, so a timer that was never started does not block.
  bool Expired() const { return platform::NowMs() - start >= length; }
  // Sleeps until the deadline or the next event rather than spin between polls.
  void Idle() const { platform::IdleUntil(start + length); }
};

// CP932 bytes of "フレームレート = ".
constexpr char kFrameRateLabel[] = "\x83t\x83\x8C\x81[\x83\x80\x83\x8C\x81[\x83g = ";

Timer TimerA, TimerB, TimerC, TimerD, TimerE, TimerF, TimerG;
Timer* const AllTimers[] = {&TimerA, &TimerB, &TimerC, &TimerD, &TimerE, &TimerF, &TimerG};
bool SkipArmed = false;

// Milliseconds for n frames of a frame timer.
uint32_t FrameLength(uint16_t n) {
  // With FlameSpeed 16, n = 1 gives 16 + 8 = 24 ms here and 2 * 17 = 34 ms below; n = 0 still
  // gives 8 or 17 ms.
  if (HardwareFlag && Settings.Flip == 0) return n * FlameSpeed + FlameSpeed / 2;
  return (n + 1u) * 17u;
}

uint16_t ApplyFrameHold(uint16_t n) {
  // A hold serves one frame wait and is then cleared. A hold of 3 turns n = 0, 1, 2 into 3, 4, 6.
  const uint16_t k = FrameHold;
  if (k == 0) return n;
  FrameHold = 0;
  if (n == 0) return k;
  if (n == 1) return static_cast<uint16_t>(n + k);
  return static_cast<uint16_t>(n * k);
}

// Pumps at least once, so a wait that has already run out still handles messages.
void PumpUntilExpired(const Timer& timer) {
  do {
    PumpMessages();
    timer.Idle();
  } while (!timer.Expired());
}

// Presents about every 4 ms until timer C runs out; with stop_on_key, also ends on confirm or
// cancel and returns those bits.
uint16_t PresentUntilTimerC(bool stop_on_key) {
  PumpMessages();
  PresentWithCursor();
  uint32_t last_present = platform::NowMs();
  while (!TimerC.Expired()) {
    if (stop_on_key) {
      const uint16_t edge = PollInput(kInputModeConfirm, nullptr, nullptr);
      if (edge & (kInputConfirm | kInputCancel)) return edge;
    }
    // IdleUntil may come back early for an event, so the gap since the last present is checked
    // again until it reaches 4 ms.
    while (platform::NowMs() - last_present < 4) {
      platform::IdleUntil(last_present + 4);
      platform::YieldThread();
    }
    PumpMessages();
    PresentWithCursor();
    last_present = platform::NowMs();
  }
  return 0;
}

}  // namespace

void StartFrameWait(uint16_t n) {
  TimerA.Start(FrameLength(ApplyFrameHold(n)));
}

void StartFrameWaitCount(uint16_t n) {
  StartFrameWait(n);
  CurrentState.SetU32(GameState::kFrameCount, CurrentState.U32(GameState::kFrameCount) + 1);
}

void WaitFrame() {
  PumpUntilExpired(TimerA);
}

int32_t FrameTimeLeft() {
  PumpMessages();
  // The signed cast makes an overdue frame negative: 5 ms past the deadline gives -5.
  return static_cast<int32_t>(TimerA.start + TimerA.length - platform::NowMs());
}

void ExtendFrameWait() {
  // Moves the old deadline rather than starting anew from now, so a timer overdue by 17 ms or more
  // stays run out.
  TimerA.length += 17;
}

void StartWaitB(uint16_t n) {
  TimerB.Start(FrameLength(n));
}

uint16_t WaitBSkippable() {
  const uint32_t t0 = platform::NowMs();
  PumpMessages();
  while (!TimerB.Expired()) {
    // SkipArmed is set when a wait runs to its end with no input and cleared when a key cuts one
    // short. A key that has cut one wait therefore cannot cut the next until some wait has ended
    // without input.
    if (platform::NowMs() != t0 && SkipArmed) {
      const uint16_t bits = ReadInput(kInputModeConfirm, nullptr, nullptr);
      if (bits != 0) {
        TimerB.length = 0;
        SkipArmed = false;
        return bits;
      }
    }
    PumpMessages();
    TimerB.Idle();
  }
  const uint16_t bits = ReadInput(kInputModeConfirm, nullptr, nullptr);
  if (bits != 0) return bits;
  SkipArmed = true;
  return 0;
}

void StartTimerC(uint16_t n) {
  TimerC.Start(n * 16u);
}
void WaitTimerC() {
  PumpUntilExpired(TimerC);
}

// Unlike WaitTimerC this pumps no messages during the wait.
void BusyWaitTimerC() {
  while (!TimerC.Expired()) TimerC.Idle();
}

void WaitTimerCPresent() {
  PresentUntilTimerC(false);
}
uint16_t WaitTimerCOrKey() {
  return PresentUntilTimerC(true);
}

void StartTimerD(uint16_t n) {
  TimerD.Start(n * 100u);
}
void WaitTimerD() {
  PumpUntilExpired(TimerD);
}

void StartTimerE(uint16_t n) {
  TimerE.Start(n * 1000u);
}
bool TimerEExpired() {
  return TimerE.Expired();
}
void StartTimerF(uint16_t n) {
  TimerF.Start(n * 16u);
}
bool TimerFExpired() {
  return TimerF.Expired();
}
void StartTimerG(uint16_t n) {
  TimerG.Start(n * 16u);
}
bool TimerGExpired() {
  return TimerG.Expired();
}

void ResetFrameCount() {
  CurrentState.SetU32(GameState::kFrameCount, 0);
}

void MeasureFrameRate() {
  const uint32_t saved_frame = Settings.Frame;
  const uint32_t saved_flip = Settings.Flip;
  Settings.Frame = 1;
  Settings.Flip = 0;

  PumpMessages();
  StartTimerC(4);
  WaitTimerC();

  Present();
  int count = 0;
  const uint32_t count_start = platform::NowMs();
  // This one-second count goes to the log alone; FlameSpeed comes from the 36 presents timed
  // below.
  while (platform::NowMs() - count_start < 1000) {
    Present();
    ++count;
  }
  DebugPrint(kFrameRateLabel);
  DebugPrintInt(count);
  DebugPrint("\n");

  const uint32_t t0 = platform::NowMs();
  for (int i = 0; i < 36; ++i) {
    PumpMessages();
    Present();
  }
  const uint32_t elapsed = platform::NowMs() - t0;

  Settings.Flip = saved_flip;
  Settings.Frame = saved_frame;
  // At 60 presents a second the 36 take about 600 ms, and 600 / 36 is cut to 16.
  FlameSpeed = elapsed / 36;
  DebugPrint("FlameSpeed = ");
  DebugPrintInt(static_cast<int>(FlameSpeed));
  DebugPrint("\n");
  // Values outside 8..16 fall back to 16: 30 presents a second measure 33, and 144 a second
  // measure 6. The log above shows the value before this step.
  if (FlameSpeed > 16 || FlameSpeed < 8 || !HardwareFlag) FlameSpeed = 16;
}

namespace detail {

void DisarmWaitSkip() {
  SkipArmed = false;
}

void ForgetTimers() {
  for (Timer* timer : AllTimers) *timer = Timer{};
  SkipArmed = false;
}

std::vector<uint32_t> TimerState() {
  std::vector<uint32_t> state;
  for (const Timer* timer : AllTimers) {
    state.push_back(timer->start);
    state.push_back(timer->length);
  }
  state.push_back(SkipArmed ? 1 : 0);
  return state;
}

}  // namespace detail

}  // namespace zr3
