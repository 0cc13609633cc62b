// The sound device: one output of 44,100 Hz, 16-bit stereo, and sound buffers of any PCM format
// mixed into it. Every function may be called from any thread (music players tick on timer
// threads).
#pragma once

#include <cstdint>
#include <optional>

namespace platform {

constexpr uint32_t kOutputRate = 44100;  // frames a second, two 16-bit channels each

// Volumes are hundredths of a decibel: 0 plays samples as they are, -10000 is the quietest.
constexpr int kVolumeMin = -10000;
constexpr int kVolumeMax = 0;

struct AudioFormat {
  int channels = 2;       // 1 or 2
  int bits = 16;          // 8 (unsigned) or 16 (signed, little-endian)
  uint32_t rate = 44100;  // frames a second, 100 to 200,000

  bool Valid() const;
  uint32_t FrameBytes() const { return static_cast<uint32_t>(channels * bits / 8); }
};

// Opens the output; false when there is none (the program then runs silent). Opening an open
// device succeeds at once.
bool OpenAudio();
// Stops the output and releases every buffer.
void CloseAudio();
bool AudioIsOpen();

// A sound buffer: a block of samples in one format with its own play position, volume and
// state. 0 is no buffer; operations on 0, a released buffer or one from a closed device do
// nothing (or answer false / nothing).
using SoundBufferId = uint32_t;
constexpr uint32_t kMaxSoundBufferBytes = 0x0FFFFFFF;

// A buffer of bytes (at least one frame, at most kMaxSoundBufferBytes) of silence, stopped at
// position 0, at volume 0. 0 when the device is not open or the request is invalid.
SoundBufferId CreateSoundBuffer(const AudioFormat& format, uint32_t bytes);
// A buffer that shares the original's samples (writes through either are heard in both) and
// starts with its format and volume, stopped at 0. The samples live until the last sharer is
// released.
SoundBufferId DuplicateSoundBuffer(SoundBufferId original);
void ReleaseSoundBuffer(SoundBufferId buffer);

// The bytes from offset on, wrapping to the start of the buffer: the second part is empty unless
// the region wraps. What is written there is heard after UnlockSoundBuffer. A buffer has one
// lock at a time; bytes may be the whole buffer but not more.
struct SoundLock {
  uint8_t* first = nullptr;
  uint32_t first_bytes = 0;
  uint8_t* second = nullptr;
  uint32_t second_bytes = 0;
};
std::optional<SoundLock> LockSoundBuffer(SoundBufferId buffer, uint32_t offset, uint32_t bytes);
void UnlockSoundBuffer(SoundBufferId buffer);

// Plays from the present position, once to the end or round and round; playing a playing
// buffer only changes whether it loops. A buffer that plays to its end stops and goes back to
// position 0.
bool PlaySoundBuffer(SoundBufferId buffer, bool looping);
// Stops and keeps the position.
void StopSoundBuffer(SoundBufferId buffer);
// The next byte to play (rounded down to a whole frame); false past the end.
bool SetSoundBufferPosition(SoundBufferId buffer, uint32_t offset);

// Byte offsets: play is the next byte the mixer takes; write is the first byte that is safe to
// change, a little ahead of play while the buffer plays (equal to it while stopped).
struct SoundPositions {
  uint32_t play = 0;
  uint32_t write = 0;
};
std::optional<SoundPositions> SoundBufferPositions(SoundBufferId buffer);
bool SoundBufferPlaying(SoundBufferId buffer);

// Clamped to kVolumeMin..kVolumeMax; the gain is 10^(volume / 2000).
void SetSoundBufferVolume(SoundBufferId buffer, int volume);
std::optional<int> SoundBufferVolume(SoundBufferId buffer);

}  // namespace platform
