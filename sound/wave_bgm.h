// The WAV stream player ("BGM" 1): each track is a PCM WAV file, "WAVEDVD\ZR3WVnnn.WAV",
// streamed through one looping sound buffer of 12 blocks that a 100 ms timer refills one block
// behind the play position; it loops at the track's loop start and fades by lowering the
// buffer's volume. A track whose loop record names a disc track is played in the player's CD
// mode instead, switching track by track.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/file.h"
#include "platform/audio.h"
#include "sound/bgm_back_end.h"
#include "sound/cd_device.h"

namespace zr3 {

class WaveBgm : public BgmBackEnd {
 public:
  static constexpr uint32_t kBlockSize = 35280;  // 200 ms of 44.1 kHz 16-bit stereo
  static constexpr int32_t kBlocks = 12;
  static constexpr int32_t kPrefillBlocks = 11;
  static constexpr uint32_t kTimerMs = 100;

  bool Open(int32_t track) override;
  bool Play(int32_t track) override;
  bool Start() override;
  void WaitFade() override;
  void SetVolume(int32_t level) override;
  bool Init() override;
  void Release() override;
  void OnMciNotify(uint32_t flags, uint32_t device_id) override;
  void OnDeviceChange(uint32_t event) override;
  void SetFadeLevel(int32_t level) override;

  // The streaming buffer (0 before Init and after Release).
  platform::SoundBufferId buffer() const;
  bool cd_mode() const;

 private:
  // Each of these runs under the lock.
  bool Refused(int32_t track) const;
  std::optional<std::string> MakeWavePath(int32_t track) const;
  bool OpenWaveFile(const std::string& path);
  bool OpenWave(int32_t track);
  bool OpenCd(int32_t track);
  bool StartLocked();
  bool StartCd();
  void StopLocked() override;
  bool StartFadeLocked(int32_t next_track, int32_t ms) override;
  void Tick() override;
  void ApplyVolume(int32_t level);
  void UpdateWave();
  void UpdateCd();
  bool FillWaveBlock(int32_t n);
  bool ReadBlock(uint8_t* out, int32_t n);

  // Main thread, without the lock: they start and kill the timer and wait.
  bool InitWave();
  void ReleaseWave();
  bool InitCd();
  void ReleaseCd();

  bool looping_ = false;
  bool cd_mode_ = false;
  platform::SoundBufferId buffer_ = 0;
  File file_;
  uint32_t data_size_ = 0;
  uint32_t data_offset_ = 0;
  uint32_t wave_count_ = 0;  // bytes of the data read so far: where the next read starts
  uint32_t loop_start_ = 0;  // bytes from the data start
  int32_t end_block_ = -1;
  int32_t next_block_ = 0;
  int32_t volume_ = 0;
  int32_t fade_step_ = 0;
  // CD mode.
  CdDevice cd_;
  uint32_t cd_track_ = 0;
  int32_t cd_level_ = 0;  // 0 to 256, what a fade lowers
  int32_t cd_fade_step_ = 0;
};

extern WaveBgm WaveBgmPlayer;

}  // namespace zr3
