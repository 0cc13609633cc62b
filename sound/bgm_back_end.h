// What the five music back ends have in common: their state and fading flag, one lock that the
// main thread's operations and the timer's tick take, Stop around each player's locked stop,
// FadeOut around each player's start of a fade, the timer's tick around each player's step, and
// the end of a fade, which hands the queued track to the main thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <type_traits>

#include "platform/clock.h"
#include "sound/bgm.h"

namespace zr3 {

// Says once per file on stderr that a music file opened but cannot be played, and why; the track
// then stays silent as a missing one does.
void ReportDamagedMusicFile(const std::string& path, const char* what);

class BgmBackEnd : public BgmPlayer {
 public:
  // Drops a queued play and stops under the lock.
  void Stop() final;
  // Drops a queued play; under the lock the player starts its fade (StartFadeLocked), or
  // next_track plays at once.
  void FadeOut(int32_t next_track, int32_t ms) final;
  void WaitFade() override;
  int32_t GetState() override;
  // The player's step (Tick) under the lock, unless a tick or the timer's release is already
  // under way; then a diagnostic it noted goes to the main thread.
  void OnTimer() final;

 protected:
  // Runs f under the lock after the player's pending work (FinishPending), then shows what it
  // noted for the diagnostic box.
  template <typename F>
  auto Locked(F f);

  // Each of these runs under the lock.
  // Work owed before any other step: the MIDI stream player closes a song that ended.
  virtual void FinishPending() {}
  // Stops the track and leaves the player idle, with no fade.
  virtual void StopLocked() = 0;
  // Starts a fade to next_track; true when nothing fades and next_track is to play at once.
  virtual bool StartFadeLocked(int32_t next_track, int32_t ms) = 0;
  // One tick of the timer.
  virtual void Tick() {}
  // The last tick of a fade: the queued track goes to the main thread and the track stops.
  void EndFade();
  // One fade tick on level, which moves by step; at or below end the fade ends (after
  // end_trace in the debug log, when given) and the answer is true.
  bool AdvanceFade(int32_t& level, int32_t step, int32_t end, const char* end_trace = nullptr);

  // Main thread, without the lock: the periodic timer on BgmTimerProc, started once.
  bool StartTimer(uint32_t ms);
  // False when no timer ran.
  bool KillTimer();

  mutable std::mutex mutex_;
  // Set while a tick runs or while a player's Release kills the timer: a tick that finds it set
  // does nothing.
  std::atomic<bool> busy_{false};
  std::atomic<int32_t> state_{kBgmIdle};
  std::atomic<bool> fading_{false};
  platform::TimerId timer_ = 0;
};

template <typename F>
auto BgmBackEnd::Locked(F f) {
  std::unique_lock lock(mutex_);
  FinishPending();
  if constexpr (std::is_void_v<decltype(f())>) {
    f();
    lock.unlock();
    RaiseDiagnostic();
  } else {
    auto result = f();
    lock.unlock();
    RaiseDiagnostic();
    return result;
  }
}

}  // namespace zr3
