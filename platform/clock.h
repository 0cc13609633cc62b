// Milliseconds, waits and periodic timers.
#pragma once

#include <cstdint>
#include <functional>

namespace platform {

// Milliseconds since an arbitrary start, wrapping at 2^32. Headless: each call is an idle poll
// and advances the virtual clock by 1 ms after reading it.
uint32_t NowMs();
void SleepMs(uint32_t ms);
// Gives up the rest of the time slice (headless: 1 ms of virtual time).
void YieldThread();
// Waits without using the processor until the clock reaches deadline_ms or an input or window
// event arrives, whichever comes first (IdleFor: at most timeout_ms). A caller still polls as
// before; this only lets it sleep between polls. Headless: returns at once, since its clock
// moves only where it is read.
void IdleUntil(uint32_t deadline_ms);
void IdleFor(uint32_t timeout_ms);

using TimerId = int;
// Calls callback every period_ms. SDL: on a timer thread. Headless: on the main thread, from
// whichever clock call first passes the deadline. Returns 0 when no timer could be started.
TimerId StartPeriodicTimer(uint32_t period_ms, std::function<void()> callback);
// After StopPeriodicTimer returns, the callback is not running and will not run again.
void StopPeriodicTimer(TimerId id);

}  // namespace platform
