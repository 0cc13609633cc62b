#include "sound/cdda_bgm.h"

#include "engine/log.h"
#include "sound/music_volume.h"

namespace zr3 {

CddaBgm CddaBgmPlayer;

bool CddaBgm::Play(int32_t track) {
  DropQueuedPlay();
  return Locked([&] {
    // Never refused for want of a device: without a disc the open fails.
    if (track == current_track_ || track < 0) return false;
    if (state_ == kBgmPlaying) StopLocked();
    return OpenLocked(track) && StartLocked();
  });
}

bool CddaBgm::Open(int32_t track) {
  return Locked([&] { return OpenLocked(track); });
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
  return Locked([&] { return StartLocked(); });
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

void CddaBgm::StopLocked() {
  if (state_ == kBgmIdle) return;
  state_ = kBgmIdle;
  current_track_ = -1;
  cd_.Close();
  fading_ = false;
}

bool CddaBgm::StartFadeLocked(int32_t next_track, int32_t ms) {
  if (next_track == current_track_) return false;
  if (state_ == kBgmIdle) return true;
  // A fade under way takes the new track and a new step from the present level.
  current_track_ = next_track;
  fading_ = true;
  fade_step_ = FadeStep(level_, 0, ms, kTimerMs);
  return false;
}

void CddaBgm::ApplyLevel(int32_t level) {
  if (cd_.HasVolumeControl()) level_ = cd_.SetLevel(level);
}

void CddaBgm::SetVolume(int32_t level) {
  Locked([&] { ApplyLevel(CdSettingLevel(level)); });
}

bool CddaBgm::Init() {
  DebugPrint("InitCDDA\n");
  Locked([&] { cd_.FindVolumeControl(false); });
  return StartTimer(kTimerMs);
}

void CddaBgm::Release() {
  busy_ = true;
  KillTimer();
  busy_ = false;
}

// A fade ends at level 0.
void CddaBgm::Tick() {
  if (state_ == kBgmIdle || !fading_) return;
  if (!AdvanceFade(level_, fade_step_, 0)) ApplyLevel(level_);
}

void CddaBgm::OnMciNotify(uint32_t flags, uint32_t device_id) {
  Locked([&] {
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
  Locked([&] {
    if (event == platform::kDeviceRemoved && state_ == kBgmPlaying) StopLocked();
  });
}

}  // namespace zr3
