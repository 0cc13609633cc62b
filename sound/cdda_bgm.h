// The disc-audio player ("BGM" 4): every track plays from the audio disc, the disc track its
// loop record names (track 2 when it names none). It loops by playing the disc track again when
// the device reports its end, and fades by lowering the disc's volume control every 100 ms.
#pragma once

#include <cstdint>

#include "sound/bgm_back_end.h"
#include "sound/cd_device.h"

namespace zr3 {

class CddaBgm : public BgmBackEnd {
 public:
  static constexpr uint32_t kTimerMs = 100;

  bool Open(int32_t track) override;
  bool Play(int32_t track) override;
  bool Start() override;
  // The settings' level 0 to 9, on the volume control as level × 256 / 9.
  void SetVolume(int32_t level) override;
  bool Init() override;
  void Release() override;
  void OnMciNotify(uint32_t flags, uint32_t device_id) override;
  void OnDeviceChange(uint32_t event) override;

 private:
  // Each of these runs under the lock.
  bool OpenLocked(int32_t track);
  bool StartLocked();
  void StopLocked() override;
  bool StartFadeLocked(int32_t next_track, int32_t ms) override;
  void Tick() override;
  // level 0 to 256 on the volume control, when there is one.
  void ApplyLevel(int32_t level);

  bool looping_ = false;
  uint32_t cd_track_ = 0;
  int32_t level_ = 0;
  int32_t fade_step_ = 0;
  CdDevice cd_;
};

extern CddaBgm CddaBgmPlayer;

}  // namespace zr3
