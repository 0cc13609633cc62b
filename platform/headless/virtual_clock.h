// The headless backend's clock: virtual milliseconds that move only when asked to, and the
// periodic timers and scheduled actions that fire as time passes them.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "platform/clock.h"

namespace platform::headless {

class VirtualClock {
 public:
  // Something besides the timers that acts at virtual times (the input script).
  class Schedule {
   public:
    virtual ~Schedule() = default;
    virtual std::optional<uint64_t> NextDue() const = 0;
    // Runs the first action due at or before now.
    virtual void RunNext(uint64_t now) = 0;
  };

  explicit VirtualClock(uint64_t start) : now_(start) {}

  // The counter never wraps; NowMs hands out its low 32 bits.
  uint64_t Now() const { return now_; }
  // Jumps to a new time; running timers count their period afresh from it, and the limit what
  // was left of it.
  void Set(uint64_t now);
  // Moves time forward, firing every timer deadline and scheduled action it passes, in order.
  // A timer callback that reads or moves the clock moves it on without firing recursively;
  // the outer advance fires what that passed.
  void Advance(uint64_t ms);
  void SetSchedule(Schedule* schedule) { schedule_ = schedule; }
  // Calls on_passed once when the clock has advanced more than limit_ms from now (0: no limit),
  // so that a run which never reaches its end stops instead of running for ever.
  void SetLimit(uint64_t limit_ms, std::function<void()> on_passed);

  TimerId StartTimer(uint32_t period_ms, std::function<void()> callback);
  void StopTimer(TimerId id);

 private:
  struct Timer {
    uint32_t period = 0;
    uint64_t deadline = 0;
    std::shared_ptr<std::function<void()>> callback;
  };

  bool RunNextDue();

  uint64_t now_;
  uint64_t goal_ = 0;
  bool dispatching_ = false;
  std::map<TimerId, Timer> timers_;
  TimerId next_timer_id_ = 1;
  Schedule* schedule_ = nullptr;
  std::optional<uint64_t> limit_;
  std::function<void()> on_limit_;
};

// The start of the next 1/60 s period after now: the smallest k * 1000 / 60 (integer division)
// that is greater than now.
uint64_t NextVerticalBlank(uint64_t now);

}  // namespace platform::headless
