// Periodic timers, each on a thread of its own.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "platform/clock.h"

namespace platform::sdl {

class TimerThreads {
 public:
  TimerThreads() = default;
  TimerThreads(const TimerThreads&) = delete;
  TimerThreads& operator=(const TimerThreads&) = delete;
  ~TimerThreads() { StopAll(); }

  // Calls callback every period_ms on a new thread; 0 when the thread cannot start.
  TimerId Start(uint32_t period_ms, std::function<void()> callback);
  // When this returns the callback is not running and will not run again. Called from the
  // timer's own callback it only stops later calls (the running one is the caller).
  void Stop(TimerId id);
  void StopAll();

 private:
  struct Timer;
  static void Run(std::shared_ptr<Timer> timer, uint32_t period_ms, std::function<void()> callback);

  std::mutex mutex_;
  std::map<TimerId, std::shared_ptr<Timer>> timers_;
  TimerId next_id_ = 1;
};

}  // namespace platform::sdl
