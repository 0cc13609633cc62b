#include "platform/headless/virtual_clock.h"

#include <algorithm>

namespace platform::headless {

void VirtualClock::Set(uint64_t now) {
  // A jump is not time passing: the run keeps what was left of its limit.
  if (limit_) limit_ = now + (*limit_ > now_ ? *limit_ - now_ : 0);
  now_ = now;
  goal_ = now;
  for (auto& [id, timer] : timers_) timer.deadline = now + timer.period;
}

void VirtualClock::Advance(uint64_t ms) {
  if (dispatching_) {
    now_ += ms;
    goal_ = std::max(goal_, now_);
    return;
  }
  goal_ = now_ + ms;
  dispatching_ = true;
  // Leaves the clock usable when a callback throws.
  struct Reset {
    bool* flag;
    ~Reset() { *flag = false; }
  } reset{&dispatching_};
  while (RunNextDue()) {
  }
  now_ = std::max(now_, goal_);
  if (limit_ && now_ > *limit_) {
    limit_.reset();
    on_limit_();
  }
}

void VirtualClock::SetLimit(uint64_t limit_ms, std::function<void()> on_passed) {
  limit_.reset();
  if (limit_ms == 0 || !on_passed) return;
  limit_ = now_ + limit_ms;
  on_limit_ = std::move(on_passed);
}

bool VirtualClock::RunNextDue() {
  std::optional<uint64_t> action = schedule_ != nullptr ? schedule_->NextDue() : std::nullopt;
  auto timer = timers_.end();
  for (auto it = timers_.begin(); it != timers_.end(); ++it) {
    if (timer == timers_.end() || it->second.deadline < timer->second.deadline) timer = it;
  }
  const bool timer_due = timer != timers_.end() && timer->second.deadline <= goal_;
  // At equal times the scripted action comes first: input is in place before a timer reads it.
  if (action && *action <= goal_ && (!timer_due || *action <= timer->second.deadline)) {
    now_ = std::max(now_, *action);
    schedule_->RunNext(now_);
    return true;
  }
  if (!timer_due) return false;
  now_ = std::max(now_, timer->second.deadline);
  timer->second.deadline += timer->second.period;
  // Held here so the callback may stop its own timer.
  std::shared_ptr<std::function<void()>> callback = timer->second.callback;
  (*callback)();
  return true;
}

TimerId VirtualClock::StartTimer(uint32_t period_ms, std::function<void()> callback) {
  if (period_ms == 0 || !callback) return 0;
  const TimerId id = next_timer_id_++;
  timers_[id] = Timer{period_ms, now_ + period_ms,
                      std::make_shared<std::function<void()>>(std::move(callback))};
  return id;
}

void VirtualClock::StopTimer(TimerId id) {
  timers_.erase(id);
}

uint64_t NextVerticalBlank(uint64_t now) {
  uint64_t k = now * 60 / 1000;
  while (k * 1000 / 60 <= now) ++k;
  return k * 1000 / 60;
}

}  // namespace platform::headless
