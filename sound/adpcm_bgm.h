// The ADPCM player ("BGM" 5): each track is an IMA ADPCM WAV file, "WAVE\ZR3ADnnn.WAV", looked
// for under the media root first. It is decoded as it streams through a looping sound buffer of
// 12 segments, each four compressed blocks decoded, that a 101 ms timer refills behind the play
// position; it fades by lowering the buffer's volume.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/file.h"
#include "engine/memblock.h"
#include "platform/audio.h"
#include "platform/ima_adpcm.h"
#include "sound/bgm_back_end.h"

namespace zr3 {

class AdpcmBgm : public BgmBackEnd {
 public:
  static constexpr int32_t kSegments = 12;
  static constexpr int32_t kPrefillSegments = 5;
  static constexpr uint32_t kBlocksPerSegment = 4;
  static constexpr uint32_t kTimerMs = 101;
  // Until the first track opens: four blocks of 44.1 kHz stereo with 1,024-byte blocks.
  static constexpr uint32_t kDefaultSegmentSize = 16272;

  bool Open(int32_t track) override;
  bool Play(int32_t track) override;
  bool Start() override;
  void SetVolume(int32_t level) override;
  bool Init() override;
  void Release() override;

  // The streaming buffer (0 before the first track and after Release).
  platform::SoundBufferId buffer() const;
  uint32_t segment_size() const;

 private:
  // Each of these runs under the lock.
  std::optional<std::string> FindBgmWaveFile(int32_t track) const;
  bool OpenWave(const std::string& path);
  bool OpenAcm();
  bool OpenLocked(int32_t track);
  bool StartLocked();
  void StopLocked() override;
  bool StartFadeLocked(int32_t next_track, int32_t ms) override;
  void Tick() override;
  void ApplyVolume(int32_t volume);
  bool FillSegment(int32_t n);
  bool DecodeSegment(uint8_t* out);

  // Main thread: the conversion buffers are taken and given back only there.
  void FreeConversion();

  bool looping_ = false;
  platform::SoundBufferId buffer_ = 0;
  File file_;
  platform::ImaAdpcmFormat format_;
  MemBlock source_;   // one compressed block
  MemBlock decoded_;  // what one block decodes to
  uint32_t data_size_ = 0;
  uint32_t data_offset_ = 0;
  uint32_t wave_count_ = 0;  // bytes of the data read so far: where the next read starts
  uint32_t segment_size_ = kDefaultSegmentSize;
  int32_t next_segment_ = 0;
  int32_t volume_ = 0;
  int32_t fade_step_ = 0;
  // Bytes since the track started, not wrapping with the buffer: filled into the buffer, where
  // the data ends among them (none until a once-only track's data has ended), and played.
  uint64_t written_ = 0;
  uint64_t data_end_ = UINT64_MAX;
  uint64_t played_ = 0;
  uint32_t last_play_ = 0;  // the play position at the last tick
};

extern AdpcmBgm AdpcmBgmPlayer;

}  // namespace zr3
