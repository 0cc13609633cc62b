// Sound effects: short WAV images in the data archives (effect n is entry 0x5000 + n), played
// through the sound device. Twenty-seven frequently used effects keep buffers of their own for
// the whole run ("static" effects) and overlap themselves through a pool of duplicate voices;
// every other effect is loaded on demand into a cache of 16 buffers. Also the sound device
// itself and the volume table that the music players share. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/audio.h"

namespace zr3 {

constexpr int kSeCount = 229;
constexpr int kSeCacheSlots = 16;
constexpr int kDupEfcVoices = 16;
constexpr int kSeVolumeLevels = 10;
// The quietest volume of every attenuation and fade: -40 dB.
constexpr int32_t kSeVolumeFloor = -4000;

// The sound device is open: from a successful InitDirectSound until ReleaseSE.
extern bool SoundDevice;
// The effects' level 0 to 9; LoadSE takes it from the "SEVolume" setting.
extern int32_t SeVolumeLevel;

// Volume in hundredths of a decibel by level 0 to 9 (the music players use it too).
extern const int32_t SeVolumeTable[kSeVolumeLevels];
extern const std::array<uint16_t, kSeCount> SeArchiveIds;
// 1 for the static effects.
extern const std::array<uint8_t, kSeCount> SeLoadFlags;
// Bit 0: the effect loops until it is stopped (effect 76 only, unless a script changes it).
extern std::array<uint32_t, kSeCount> SePlayFlags;
// The static effects' buffers; 0 for the others and for a static effect that failed to load.
extern std::array<platform::SoundBufferId, kSeCount> SeBuffers;

// The cache: a slot without a buffer is empty; its id is the effect it holds (-1 none) and its
// rank 100 when it was used last, lower the longer ago.
extern std::array<platform::SoundBufferId, kSeCacheSlots> SeCacheBuffers;
extern std::array<int32_t, kSeCacheSlots> SeCacheIds;
extern std::array<int32_t, kSeCacheSlots> SeCacheRank;

// Duplicate voices of static effects: a voice without a buffer is free.
extern std::array<platform::SoundBufferId, kDupEfcVoices> DupEfcWork;
extern std::array<int32_t, kDupEfcVoices> DupEfcIds;

// Opens the sound device (start-up only); start-up sets SoundAvailable from the answer.
bool InitDirectSound();
// Loads the static effects and sets the level (start-up, with SoundAvailable only).
void LoadSE();
// Marks every cache slot empty.
void ClearSECache();

// Plays effect n (0 to 228). allow_dup lets an effect that still sounds sound again over
// itself; load_only only brings a cached effect into the cache. attenuation 0 gives the level's
// volume, 256 gives -40 dB. False when the effect is refused, cannot be loaded or no voice is
// left.
bool PlaySE(int n, uint8_t allow_dup, uint8_t load_only, int attenuation);
// Stops effect n (its static buffer, else its first cache slot, else its first duplicate).
bool StopSE(int n);
void SetSEVolume(int n, int attenuation);
void SetAllSEVolume(int attenuation);
void SetSEVolumeLevel(int level);
// Stops every effect; the cache slots and duplicates forget what they hold.
void StopAllSE();
// Releases every buffer and the device (shut-down).
bool ReleaseSE();

// The volume of a play at this attenuation and the present level.
int32_t SeVolume(int attenuation);

struct WavImage {
  platform::AudioFormat format;
  std::span<const uint8_t> data;  // inside the image
};
// The format and samples of an effect's WAV image; nullopt when the image is not a PCM WAV
// image the sound device can play.
std::optional<WavImage> ParseWav(std::span<const uint8_t> image);

}  // namespace zr3
