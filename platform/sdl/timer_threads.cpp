#include "platform/sdl/timer_threads.h"

#include <chrono>
#include <condition_variable>
#include <system_error>
#include <thread>
#include <vector>

namespace platform::sdl {

struct TimerThreads::Timer {
  std::mutex mutex;
  std::condition_variable wake;
  bool stop = false;
  std::thread thread;
};

TimerId TimerThreads::Start(uint32_t period_ms, std::function<void()> callback) {
  if (!callback) return 0;
  auto timer = std::make_shared<Timer>();
  {
    // The thread takes this lock first, so it never sees the thread member half-assigned.
    std::lock_guard timer_lock(timer->mutex);
    try {
      timer->thread = std::thread(Run, timer, period_ms == 0 ? 1 : period_ms, std::move(callback));
    } catch (const std::system_error&) {
      return 0;
    }
  }
  std::lock_guard lock(mutex_);
  TimerId id = next_id_++;
  if (next_id_ <= 0) next_id_ = 1;
  timers_[id] = std::move(timer);
  return id;
}

void TimerThreads::Stop(TimerId id) {
  std::shared_ptr<Timer> timer;
  {
    std::lock_guard lock(mutex_);
    auto it = timers_.find(id);
    if (it == timers_.end()) return;
    timer = std::move(it->second);
    timers_.erase(it);
  }
  bool own_thread;
  {
    std::lock_guard timer_lock(timer->mutex);
    timer->stop = true;
    own_thread = timer->thread.get_id() == std::this_thread::get_id();
  }
  timer->wake.notify_all();
  if (own_thread) {
    timer->thread.detach();
  } else {
    timer->thread.join();
  }
}

void TimerThreads::StopAll() {
  std::vector<TimerId> ids;
  {
    std::lock_guard lock(mutex_);
    for (const auto& [id, timer] : timers_) ids.push_back(id);
  }
  for (TimerId id : ids) Stop(id);
}

// The timer's own thread holds the timer until it returns, so a timer stopped from inside its
// callback (its thread then detached) stays valid to the end.
void TimerThreads::Run(std::shared_ptr<Timer> timer, uint32_t period_ms,
                       std::function<void()> callback) {
  using Clock = std::chrono::steady_clock;
  const auto period = std::chrono::milliseconds(period_ms);
  auto next = Clock::now() + period;
  std::unique_lock lock(timer->mutex);
  while (!timer->wake.wait_until(lock, next, [&] { return timer->stop; })) {
    lock.unlock();
    callback();
    lock.lock();
    next += period;
    // After a stall the timer goes on from now instead of firing a burst to catch up.
    auto now = Clock::now();
    if (next < now) next = now + period;
  }
}

}  // namespace platform::sdl
