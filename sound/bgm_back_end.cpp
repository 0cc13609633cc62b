/*
 * Changes a player's state under one lock, which main-thread calls and timer ticks share. A tick
 * that ends a fade only queues the next track, and WaitFade pumps messages until that play is
 * taken up. Play follows once the lock is released, since it may take the lock again.
 */
#include "sound/bgm_back_end.h"

#include <cstdio>
#include <set>

#include "engine/log.h"

namespace zr3 {

void ReportDamagedMusicFile(const std::string& path, const char* what) {
  static std::mutex guard;
  static std::set<std::string> reported;
  std::lock_guard<std::mutex> lock(guard);
  if (!reported.insert(path).second) return;
  std::fprintf(stderr, "zr3: music file %s cannot be played: %s\n", path.c_str(), what);
}

void BgmBackEnd::Stop() {
  DropQueuedPlay();
  Locked([&] { StopLocked(); });
}

void BgmBackEnd::FadeOut(int32_t next_track, int32_t ms) {
  DropQueuedPlay();
  if (Locked([&] { return StartFadeLocked(next_track, ms); })) Play(next_track);
}

void BgmBackEnd::WaitFade() {
  PumpWhileFading(fading_);
}

int32_t BgmBackEnd::GetState() {
  return state_;
}

void BgmBackEnd::OnTimer() {
  if (busy_.exchange(true)) return;
  {
    std::lock_guard lock(mutex_);
    FinishPending();
    Tick();
  }
  busy_ = false;
  PostNoticeIfNoted();
}

// Queued before the stop clears the fading flag, so that WaitFade never sees neither.
void BgmBackEnd::EndFade() {
  // Must come before StopLocked, which sets current_track_ to -1 and would lose the track to
  // follow.
  QueuePlay(current_track_);
  StopLocked();
}

bool BgmBackEnd::AdvanceFade(int32_t& level, int32_t step, int32_t end, const char* end_trace) {
  // A falling level needs a negative step: 20 with step -30 and end 0 gives -10, which ends the
  // fade and stays unclamped in level.
  level += step;
  if (level > end) return false;
  if (end_trace != nullptr) DebugPrint(end_trace);
  EndFade();
  return true;
}

bool BgmBackEnd::StartTimer(uint32_t ms) {
  if (timer_ == 0) timer_ = platform::StartPeriodicTimer(ms, BgmTimerProc);
  return timer_ != 0;
}

bool BgmBackEnd::KillTimer() {
  if (timer_ == 0) return false;
  platform::StopPeriodicTimer(timer_);
  timer_ = 0;
  return true;
}

}  // namespace zr3
