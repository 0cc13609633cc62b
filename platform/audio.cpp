// The sound device's functions: each brings the mix up to the present, then forwards to the
// shared mixer; the backend only carries the mixer's output away.
#include "platform/audio.h"

#include <atomic>

#include "platform/audio_mixer.h"
#include "platform/backend_impl.h"
#include "platform/midi_synth.h"

namespace platform {
namespace {

// Opening, closing and creating look at this flag; the other calls reach the mixer either way, and
// after a close they find no buffer there because the reset has emptied it.
std::atomic<bool> audio_open{false};

// Catching up first gives the frames already due the old state, so a stop or a volume change takes
// effect from now on and not earlier.
detail::Mixer& PresentMix() {
  detail::CurrentBackend()->CatchUpAudio();
  return detail::AudioMixer();
}

}  // namespace

// A valid format has frames of 1, 2 or 4 bytes (stereo 16-bit: 2 * 16 / 8 = 4), so the mixer can
// divide by the frame size.
bool AudioFormat::Valid() const {
  return (channels == 1 || channels == 2) && (bits == 8 || bits == 16) && rate >= 100 &&
         rate <= 200000;
}

bool OpenAudio() {
  if (audio_open) return true;
  // The reset comes before the backend receives the mixer, so output starts with no buffers and a
  // frame count of zero. If the backend fails, the flag stays false and a later call tries again.
  detail::AudioMixer().Reset();
  if (!detail::CurrentBackend()->OpenAudio(&detail::AudioMixer())) return false;
  audio_open = true;
  return true;
}

void CloseAudio() {
  detail::JoinSynthesiserLoader();
  // The exchange lets just one of several simultaneous callers close the device.
  if (!audio_open.exchange(false)) return;
  detail::CurrentBackend()->CloseAudio();
  detail::AudioMixer().Reset();
}

bool AudioIsOpen() {
  return audio_open;
}

SoundBufferId CreateSoundBuffer(const AudioFormat& format, uint32_t bytes) {
  // The check belongs here because the mixer would create a buffer whether or not the device is
  // open.
  if (!audio_open) return 0;
  return PresentMix().Create(format, bytes);
}

SoundBufferId DuplicateSoundBuffer(SoundBufferId original) {
  return PresentMix().Duplicate(original);
}

void ReleaseSoundBuffer(SoundBufferId buffer) {
  PresentMix().Release(buffer);
}

std::optional<SoundLock> LockSoundBuffer(SoundBufferId buffer, uint32_t offset, uint32_t bytes) {
  return PresentMix().Lock(buffer, offset, bytes);
}

void UnlockSoundBuffer(SoundBufferId buffer) {
  PresentMix().Unlock(buffer);
}

bool PlaySoundBuffer(SoundBufferId buffer, bool looping) {
  return PresentMix().Play(buffer, looping);
}

void StopSoundBuffer(SoundBufferId buffer) {
  PresentMix().Stop(buffer);
}

bool SetSoundBufferPosition(SoundBufferId buffer, uint32_t offset) {
  return PresentMix().SetPosition(buffer, offset);
}

std::optional<SoundPositions> SoundBufferPositions(SoundBufferId buffer) {
  return PresentMix().Positions(buffer);
}

bool SoundBufferPlaying(SoundBufferId buffer) {
  return PresentMix().Playing(buffer);
}

void SetSoundBufferVolume(SoundBufferId buffer, int volume) {
  PresentMix().SetVolume(buffer, volume);
}

std::optional<int> SoundBufferVolume(SoundBufferId buffer) {
  return PresentMix().Volume(buffer);
}

}  // namespace platform
