/*
 * Checks that stopping a timer works from another thread and from inside its own callback.
 * Callbacks run off the test's thread, so atomics and Signal steer them. Each test holds a
 * callback at a chosen point, then releases it.
 */
#include "platform/sdl/timer_threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace platform::sdl {
namespace {

// A flag the test waits for; the time limit only turns a hang into a failure.
class Signal {
 public:
  void Set() {
    std::lock_guard lock(mutex_);
    set_ = true;
    changed_.notify_all();
  }
  bool Wait() {
    std::unique_lock lock(mutex_);
    // The predicate covers a Set that came before the Wait. Nothing clears set_, so later waits
    // return at once.
    return changed_.wait_for(lock, std::chrono::seconds(30), [&] { return set_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool set_ = false;
};

TEST(SdlTimerThreads, StopWaitsForARunningCallback) {
  TimerThreads timers;
  std::atomic<int> calls{0};
  std::atomic<bool> in_callback{false};
  std::atomic<bool> stop_requested{false};
  std::atomic<bool> on_main_thread{false};
  const auto main_thread = std::this_thread::get_id();
  Signal third_call;
  const TimerId id = timers.Start(1, [&] {
    in_callback = true;
    if (std::this_thread::get_id() == main_thread) on_main_thread = true;
    if (++calls == 3) {
      third_call.Set();
      // Still inside the callback when Stop is called.
      while (!stop_requested) std::this_thread::yield();
      // Lingers so that a Stop that did not wait would return while in_callback is still true.
      for (int i = 0; i < 1000; ++i) std::this_thread::yield();
    }
    in_callback = false;
  });
  ASSERT_NE(id, 0);
  ASSERT_TRUE(third_call.Wait());
  // Must precede Stop, which waits for the callback while the callback spins on this flag; the
  // other order would deadlock.
  stop_requested = true;
  timers.Stop(id);
  EXPECT_FALSE(in_callback);
  EXPECT_FALSE(on_main_thread);
}

TEST(SdlTimerThreads, CallbackMayStopItsOwnTimer) {
  TimerThreads timers;
  std::atomic<TimerId> id{0};
  Signal started;
  Signal stopped;
  std::atomic<int> calls{0};
  id = timers.Start(1, [&] {
    started.Wait();  // the id is stored
    ++calls;
    // Runs inside the callback, so a Stop that waited for the callback to end would never return.
    timers.Stop(id);
    stopped.Set();
  });
  ASSERT_NE(id, 0);
  started.Set();
  ASSERT_TRUE(stopped.Wait());
  EXPECT_EQ(calls, 1);
  timers.Stop(id);  // already gone: nothing happens
}

}  // namespace
}  // namespace platform::sdl
