#include "sound/cdda_bgm.h"

#include "engine/log.h"
#include "sound/music_volume.h"

namespace zr3 {

CddaBgm CddaBgmPlayer;

bool CddaBgm::Play(int32_t track) {
  DropQueuedPlay();
  return RunLocked(mutex_, [&] {
    // Never refused for want of a device: without a disc the open fails.
    if (track == current_track_ || track < 0) return false;
    if (state_ == kBgmPlaying) StopLocked();
    return OpenLocked(track) && StartLocked();
  });
}

bool CddaBgm::Open(int32_t track) {
  return RunLocked(mutex_, [&] { return OpenLocked(track); });
}

bool CddaBgm::OpenLocked(int32_t track) {
  // A track opened before and never started gives its device back first.
  if (state_ != kBgmIdle) StopLocked();
  if (!cd_.Open()) return false;
  current_track_ = track;
  cd_track_ = DiscTrack(track);
  ApplyLevel(kCdLevelFull);
  state_ = kBgmOpened;
  looping_ = GetBgmLoopRecord(track).loop != kBgmPlayOnce;
  return true;
}

bool CddaBgm::Start() {
  return RunLocked(mutex_, [&] { return StartLocked(); });
}

bool CddaBgm::StartLocked() {
  if (state_ != kBgmOpened) return false;
  if (!cd_.PlayTrack(cd_track_)) {
    StopLocked();
    return false;
  }
  state_ = kBgmPlaying;
  return true;
}

void CddaBgm::Stop() {
  DropQueuedPlay();
  RunLocked(mutex_, [&] { StopLocked(); });
}

void CddaBgm::StopLocked() {
  if (state_ == kBgmIdle) return;
  state_ = kBgmIdle;
  current_track_ = -1;
  cd_.Close();
  fading_ = false;
}

void CddaBgm::FadeOut(int32_t next_track, int32_t ms) {
  DropQueuedPlay();
  const bool play_now = RunLocked(mutex_, [&] {
    if (next_track == current_track_) return false;
    if (state_ == kBgmIdle) return true;
    // A fade under way takes the new track and a new step from the present level.
    current_track_ = next_track;
    fading_ = true;
    fade_step_ = FadeStep(level_, 0, ms, kTimerMs);
    return false;
  });
  if (play_now) Play(next_track);
}

void CddaBgm::WaitFade() {
  PumpWhileFading(fading_);
}

void CddaBgm::ApplyLevel(int32_t level) {
  if (cd_.HasVolumeControl()) level_ = cd_.SetLevel(level);
}

void CddaBgm::SetVolume(int32_t level) {
  RunLocked(mutex_, [&] { ApplyLevel(CdSettingLevel(level)); });
}

int32_t CddaBgm::GetState() {
  return state_;
}

bool CddaBgm::Init() {
  DebugPrint("InitCDDA\n");
  RunLocked(mutex_, [&] { cd_.FindVolumeControl(false); });
  if (timer_ == 0) timer_ = platform::StartPeriodicTimer(kTimerMs, BgmTimerProc);
  return timer_ != 0;
}

void CddaBgm::Release() {
  busy_ = true;
  if (timer_ != 0) platform::StopPeriodicTimer(timer_);
  timer_ = 0;
  busy_ = false;
}

void CddaBgm::OnTimer() {
  if (busy_.exchange(true)) return;
  {
    std::lock_guard lock(mutex_);
    if (state_ != kBgmIdle && fading_) {
      level_ += fade_step_;
      if (level_ <= 0) {
        // Queued before the stop clears the fading flag, so that WaitFade never sees neither.
        QueuePlay(current_track_);
        StopLocked();
      } else {
        ApplyLevel(level_);
      }
    }
  }
  busy_ = false;
  PostNoticeIfNoted();
}

void CddaBgm::OnMciNotify(uint32_t flags, uint32_t device_id) {
  RunLocked(mutex_, [&] {
    if (!cd_.Sent(device_id) || (flags & platform::kCdPlayFinished) == 0) return;
    if (looping_) {
      state_ = kBgmOpened;
      StartLocked();
    } else {
      StopLocked();
    }
  });
}

void CddaBgm::OnDeviceChange(uint32_t event) {
  RunLocked(mutex_, [&] {
    if (event == platform::kDeviceRemoved && state_ == kBgmPlaying) StopLocked();
  });
}

}  // namespace zr3
