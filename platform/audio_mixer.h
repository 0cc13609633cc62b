// The software mixer behind the sound device, shared by the backends: sound buffers and any
// other kind of voice, resampled to 44.1 kHz, summed as floats and clamped to 16 bits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/audio.h"

namespace platform::detail {

// Something heard besides the sound buffers (a synthesiser, a disc track). The mixer calls it
// for every stretch it renders.
class MixVoice {
 public:
  virtual ~MixVoice() = default;
  // Adds frames of 44.1 kHz stereo into out (left, right, left, ... on the 16-bit scale).
  // first_frame is the output's frame count at out[0], the clock that times events exactly.
  // Runs with the mixer locked: it must not call the audio service.
  virtual void Mix(float* out, size_t frames, uint64_t first_frame) = 0;
  // Runs after each Mix on the same thread, with the mixer unlocked: where a voice reports what
  // happened during Mix (a finished block, an end) and may call the audio service.
  virtual void AfterMix() {}
};

class Mixer {
 public:
  Mixer();
  ~Mixer();
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  // Forgets every buffer and voice and restarts the frame count.
  void Reset();

  SoundBufferId Create(const AudioFormat& format, uint32_t bytes);
  SoundBufferId Duplicate(SoundBufferId original);
  void Release(SoundBufferId buffer);
  std::optional<SoundLock> Lock(SoundBufferId buffer, uint32_t offset, uint32_t bytes);
  void Unlock(SoundBufferId buffer);
  bool Play(SoundBufferId buffer, bool looping);
  void Stop(SoundBufferId buffer);
  bool SetPosition(SoundBufferId buffer, uint32_t offset);
  std::optional<SoundPositions> Positions(SoundBufferId buffer);
  bool Playing(SoundBufferId buffer);
  void SetVolume(SoundBufferId buffer, int volume);
  std::optional<int> Volume(SoundBufferId buffer);

  // A voice mixed from now on, after the buffers. After RemoveVoice its Mix no longer runs; an
  // AfterMix already under way may still finish (the shared pointer keeps the voice alive).
  void AddVoice(std::shared_ptr<MixVoice> voice);
  void RemoveVoice(const MixVoice* voice);

  // Renders the next frames (interleaved stereo) and advances the frame count.
  void Render(int16_t* out, size_t frames);

 private:
  class BufferVoice;
  // f(buffer) under the lock, or none when there is no such buffer.
  template <typename R, typename F>
  R WithBuffer(SoundBufferId buffer, R none, F f);

  std::mutex mutex_;
  std::map<SoundBufferId, std::unique_ptr<BufferVoice>> buffers_;
  std::vector<std::shared_ptr<MixVoice>> voices_;
  SoundBufferId next_id_ = 1;
  uint64_t frames_rendered_ = 0;
  std::vector<float> sum_;
};

// The one mixer of the sound device.
Mixer& AudioMixer();

// The gain of a volume in hundredths of a decibel, clamped to kVolumeMin..kVolumeMax.
float GainOf(int volume);

}  // namespace platform::detail
