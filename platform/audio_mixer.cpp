/*
 * Mixes sound buffers and added voices into one block of 16-bit stereo. Callers hold ids; each
 * buffer operation looks its id up and changes the buffer under the mixer's mutex. Render takes
 * the same mutex, so a change falls between two blocks and never inside one. It sums everything as
 * floats, limits the total once at the end, and notifies the added voices after letting the mutex
 * go.
 */
#include "platform/audio_mixer.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace platform::detail {
namespace {

// The write position runs this far ahead of the play position: the stretch the mixer may
// already have taken.
constexpr uint32_t kWriteLeadPerSecond = 100;  // 10 ms

// Limits before converting, since a sum can leave the 16-bit range: two samples of 30000 add up to
// 60000 and come out as 32767.
int16_t ToSample(float value) {
  return static_cast<int16_t>(std::lrint(std::clamp(value, -32768.0f, 32767.0f)));
}

}  // namespace

// -2000 gives 10^-1 = 0.1. The minimum gives 0.00001, which is not zero but rounds even a
// full-scale sample played alone to 0.
float GainOf(int volume) {
  volume = std::clamp(volume, kVolumeMin, kVolumeMax);
  return static_cast<float>(std::pow(10.0, volume / 2000.0));
}

// One sound buffer. Duplicates share samples; position, state, volume and lock are each
// buffer's own. Positions are frames in 32.32 fixed point, so resampling is exact and the
// same on every run.
class Mixer::BufferVoice {
 public:
  BufferVoice(std::shared_ptr<std::vector<uint8_t>> samples, const AudioFormat& format, int volume)
      : samples_(std::move(samples)),
        format_(format),
        frame_bytes_(format.FrameBytes()),
        frames_(static_cast<uint32_t>(samples_->size() / frame_bytes_)),
        step_((uint64_t{format.rate} << 32) / kOutputRate) {
    SetVolume(volume);
  }

  std::unique_ptr<BufferVoice> Duplicate() const {
    return std::make_unique<BufferVoice>(samples_, format_, volume_);
  }

  std::optional<SoundLock> Lock(uint32_t offset, uint32_t bytes) {
    const size_t size = samples_->size();
    // There is one staging copy, so a second lock is refused until the first is undone.
    if (locked_ || offset >= size || bytes == 0 || bytes > size) return std::nullopt;
    lock_offset_ = offset;
    // In a buffer of 100 bytes, a lock of 50 at offset 80 gives 20 bytes up to the end and 30 from
    // the start.
    const auto first = static_cast<uint32_t>(std::min<size_t>(bytes, size - offset));
    const uint32_t second = bytes - first;
    // The caller writes into a copy that Unlock puts back under the mixer's lock, so the mixer
    // never reads bytes another thread is writing.
    staging_.assign(samples_->begin() + offset, samples_->begin() + offset + first);
    // Both parts must be in place before the pointers are taken, because the insertion can move
    // the storage.
    staging_.insert(staging_.end(), samples_->begin(), samples_->begin() + second);
    locked_ = true;
    return SoundLock{staging_.data(), first, second ? staging_.data() + first : nullptr, second};
  }

  void Unlock() {
    if (!locked_) return;
    // Splits the copy where Lock did; the sample block never changes size. The whole region goes
    // back, so bytes the caller left alone return as they were at the lock.
    const size_t first = std::min(staging_.size(), samples_->size() - lock_offset_);
    std::copy_n(staging_.begin(), first, samples_->begin() + lock_offset_);
    std::copy(staging_.begin() + first, staging_.end(), samples_->begin());
    staging_.clear();
    staging_.shrink_to_fit();
    locked_ = false;
  }

  void Play(bool looping) {
    playing_ = true;
    looping_ = looping;
  }
  void Stop() { playing_ = false; }
  bool playing() const { return playing_; }

  bool SetPosition(uint32_t offset) {
    // Offset 7 with frames of 4 bytes means frame 1. An offset in an incomplete last frame is
    // refused too.
    if (offset / frame_bytes_ >= frames_) return false;
    position_ = uint64_t{offset / frame_bytes_} << 32;
    return true;
  }

  SoundPositions Positions() const {
    const auto frame = static_cast<uint32_t>(position_ >> 32);
    const uint32_t lead = std::max<uint32_t>(1, format_.rate / kWriteLeadPerSecond);
    // At 44100 the lead is 441 frames, so in a buffer of 1000 frames play position 900 gives write
    // position 341. The sum is 64-bit so that it cannot overflow before the wrap.
    const uint32_t write_frame =
        playing_ ? static_cast<uint32_t>((uint64_t{frame} + lead) % frames_) : frame;
    return {frame * frame_bytes_, write_frame * frame_bytes_};
  }

  void SetVolume(int volume) {
    volume_ = std::clamp(volume, kVolumeMin, kVolumeMax);
    gain_ = GainOf(volume_);
  }
  int volume() const { return volume_; }

  // Linear interpolation between neighbouring frames; at the rate of the output every step is a
  // whole frame and samples pass through unchanged.
  void Mix(float* out, size_t count) {
    // Adds to what is already in out. Advance can end the playback in mid-block, which leaves the
    // remaining frames untouched.
    for (size_t i = 0; i < count && playing_; ++i) {
      const auto frame = static_cast<uint32_t>(position_ >> 32);
      // Keeps the top 24 bits of the fraction, which a float holds exactly, so t stays below 1;
      // half a frame gives 0.5.
      const float t = static_cast<float>(static_cast<uint32_t>(position_) >> 8) / 16777216.0f;
      uint32_t next = frame + 1;
      // The last frame blends into the first when looping and otherwise into itself, so nothing
      // past the end is read.
      if (next == frames_) next = looping_ ? 0 : frame;
      for (int channel = 0; channel < 2; ++channel) {
        const float s0 = Sample(frame, channel);
        const float s = t == 0.0f ? s0 : s0 + (Sample(next, channel) - s0) * t;
        out[2 * i + channel] += s * gain_;
      }
      Advance();
    }
  }

 private:
  // Mono gives both channels the same sample. 8-bit samples are centred on 128 and scaled to the
  // 16-bit range: 0 becomes -32768 and 255 becomes 32512.
  float Sample(uint32_t frame, int channel) const {
    const int bytes = format_.bits / 8;
    const uint8_t* p = samples_->data() + size_t{frame} * frame_bytes_ +
                       (format_.channels == 2 ? channel * bytes : 0);
    if (bytes == 1) return static_cast<float>((p[0] - 128) * 256);
    return static_cast<float>(static_cast<int16_t>(p[0] | p[1] << 8));
  }

  void Advance() {
    position_ += step_;
    const uint64_t end = uint64_t{frames_} << 32;
    if (position_ < end) return;
    if (looping_) {
      // The remainder keeps the overshoot, so the loop stays in time: 11.5 in a buffer of 10
      // frames becomes 1.5. It also brings the position back in range when one step is longer than
      // the buffer.
      position_ %= end;
    } else {
      playing_ = false;
      position_ = 0;
    }
  }

  // Members are initialised in the order declared here, and frames_ is computed from samples_ and
  // frame_bytes_, so those two must stay ahead of it.
  std::shared_ptr<std::vector<uint8_t>> samples_;
  AudioFormat format_;
  uint32_t frame_bytes_;
  uint32_t frames_;
  uint64_t step_;
  uint64_t position_ = 0;
  bool playing_ = false;
  bool looping_ = false;
  int volume_ = 0;
  float gain_ = 1.0f;
  bool locked_ = false;
  uint32_t lock_offset_ = 0;
  std::vector<uint8_t> staging_;
};

Mixer::Mixer() = default;
Mixer::~Mixer() = default;

// The id counter keeps running, so an id from before the reset finds nothing instead of a newer
// buffer.
void Mixer::Reset() {
  std::lock_guard lock(mutex_);
  buffers_.clear();
  voices_.clear();
  frames_rendered_ = 0;
}

SoundBufferId Mixer::Create(const AudioFormat& format, uint32_t bytes) {
  if (!format.Valid() || bytes < format.FrameBytes() || bytes > kMaxSoundBufferBytes) return 0;
  std::shared_ptr<std::vector<uint8_t>> samples;
  try {
    // Silence is 0x80 in unsigned 8-bit samples and 0 in signed 16-bit ones. The block is
    // allocated before the mutex is taken, so filling a large one does not hold up Render.
    samples = std::make_shared<std::vector<uint8_t>>(bytes, format.bits == 8 ? 0x80 : 0);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  std::lock_guard lock(mutex_);
  const SoundBufferId id = next_id_++;
  buffers_[id] = std::make_unique<BufferVoice>(std::move(samples), format, kVolumeMax);
  return id;
}

SoundBufferId Mixer::Duplicate(SoundBufferId original) {
  std::lock_guard lock(mutex_);
  const auto it = buffers_.find(original);
  if (it == buffers_.end()) return 0;
  const SoundBufferId id = next_id_++;
  buffers_[id] = it->second->Duplicate();
  return id;
}

void Mixer::Release(SoundBufferId buffer) {
  std::lock_guard lock(mutex_);
  // The samples go only with their last sharer, but this buffer's staging copy goes now, and with
  // it the pointers of a lock still open.
  buffers_.erase(buffer);
}

// Runs f with the mutex held and returns none for an unknown id. The result type comes from none,
// so operations without a result pass false and return true.
template <typename R, typename F>
R Mixer::WithBuffer(SoundBufferId buffer, R none, F f) {
  std::lock_guard lock(mutex_);
  const auto it = buffers_.find(buffer);
  return it != buffers_.end() ? f(*it->second) : none;
}

std::optional<SoundLock> Mixer::Lock(SoundBufferId buffer, uint32_t offset, uint32_t bytes) {
  return WithBuffer(buffer, std::optional<SoundLock>(),
                    [&](BufferVoice& voice) { return voice.Lock(offset, bytes); });
}

void Mixer::Unlock(SoundBufferId buffer) {
  WithBuffer(buffer, false, [](BufferVoice& voice) {
    voice.Unlock();
    return true;
  });
}

bool Mixer::Play(SoundBufferId buffer, bool looping) {
  return WithBuffer(buffer, false, [&](BufferVoice& voice) {
    voice.Play(looping);
    return true;
  });
}

void Mixer::Stop(SoundBufferId buffer) {
  WithBuffer(buffer, false, [](BufferVoice& voice) {
    voice.Stop();
    return true;
  });
}

bool Mixer::SetPosition(SoundBufferId buffer, uint32_t offset) {
  return WithBuffer(buffer, false, [&](BufferVoice& voice) { return voice.SetPosition(offset); });
}

std::optional<SoundPositions> Mixer::Positions(SoundBufferId buffer) {
  return WithBuffer(buffer, std::optional<SoundPositions>(),
                    [](BufferVoice& voice) { return std::optional(voice.Positions()); });
}

bool Mixer::Playing(SoundBufferId buffer) {
  return WithBuffer(buffer, false, [](BufferVoice& voice) { return voice.playing(); });
}

void Mixer::SetVolume(SoundBufferId buffer, int volume) {
  WithBuffer(buffer, false, [&](BufferVoice& voice) {
    voice.SetVolume(volume);
    return true;
  });
}

std::optional<int> Mixer::Volume(SoundBufferId buffer) {
  return WithBuffer(buffer, std::optional<int>(),
                    [](BufferVoice& voice) { return std::optional(voice.volume()); });
}

void Mixer::AddVoice(std::shared_ptr<MixVoice> voice) {
  // Render calls every listed voice without a check, so null must not get in.
  if (!voice) return;
  std::lock_guard lock(mutex_);
  voices_.push_back(std::move(voice));
}

void Mixer::RemoveVoice(const MixVoice* voice) {
  std::lock_guard lock(mutex_);
  // A Render that has already copied the list may still call AfterMix on the voice after this
  // returns.
  std::erase_if(voices_, [voice](const std::shared_ptr<MixVoice>& v) { return v.get() == voice; });
}

void Mixer::Render(int16_t* out, size_t frames) {
  std::vector<std::shared_ptr<MixVoice>> mixed;
  {
    std::lock_guard lock(mutex_);
    sum_.assign(frames * 2, 0.0f);
    for (auto& [id, buffer] : buffers_) buffer->Mix(sum_.data(), frames);
    // Voices also receive the number of frames rendered before this block, which places the block
    // in the output since the last reset.
    for (const auto& voice : voices_) voice->Mix(sum_.data(), frames, frames_rendered_);
    std::transform(sum_.begin(), sum_.end(), out, ToSample);
    frames_rendered_ += frames;
    mixed = voices_;
  }
  // The mutex is free here, so AfterMix can call the mixer without blocking itself, and the copied
  // list keeps each voice alive if it is removed meanwhile.
  for (const auto& voice : mixed) voice->AfterMix();
}

Mixer& AudioMixer() {
  // Never destroyed: an audio thread may still render while static objects go away at exit.
  static Mixer* mixer = new Mixer;
  return *mixer;
}

}  // namespace platform::detail
