// The disc-audio player ("BGM" 4): every track plays from the audio disc, the disc track its
// loop record names (track 2 when it names none). It loops by playing the disc track again when
// the device reports its end, and fades by lowering the disc's volume control every 100 ms.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "platform/clock.h"
#include "sound/bgm.h"
#include "sound/cd_device.h"

namespace zr3 {

class CddaBgm : public BgmPlayer {
 public:
  static constexpr uint32_t kTimerMs = 100;

  bool Open(int32_t track) override;
  bool Play(int32_t track) override;
  bool Start() override;
  void Stop() override;
  void FadeOut(int32_t next_track, int32_t ms) override;
  void WaitFade() override;
  // The settings' level 0 to 9, on the volume control as level × 256 / 9.
  void SetVolume(int32_t level) override;
  int32_t GetState() override;
  bool Init() override;
  void Release() override;
  void OnMciNotify(uint32_t flags, uint32_t device_id) override;
  void OnDeviceChange(uint32_t event) override;
  void OnTimer() override;

 private:
  // Each of these runs under the lock.
  bool OpenLocked(int32_t track);
  bool StartLocked();
  void StopLocked();
  // level 0 to 256 on the volume control, when there is one.
  void ApplyLevel(int32_t level);

  std::mutex mutex_;
  // Set while a tick runs or while Release kills the timer.
  std::atomic<bool> busy_{false};
  std::atomic<int32_t> state_{kBgmIdle};
  std::atomic<bool> fading_{false};
  bool looping_ = false;
  uint32_t cd_track_ = 0;
  int32_t level_ = 0;
  int32_t fade_step_ = 0;
  CdDevice cd_;
  platform::TimerId timer_ = 0;
};

extern CddaBgm CddaBgmPlayer;

}  // namespace zr3
