/*
 * Plays numbered sound effects from three pools of device buffers: static ones loaded ahead, a
 * cache filled when an effect without a static buffer is asked for, and duplicates that let a
 * static effect sound over itself. InitDirectSound must open the device before LoadSE can fill the
 * static pool; PlaySE then chooses PlayStatic or PlayCached by whether the effect has a static
 * buffer. A buffer id of 0 marks an empty slot, an effect id of -1 a slot that no search matches.
 * Volumes combine the user's level with an attenuation given per call. ReleaseSE empties the pools
 * and closes the device.
 */
#include "sound/sound_effects.h"

#include <algorithm>
#include <bitset>
#include <cstdio>
#include <vector>

#include "engine/archive.h"
#include "engine/log.h"
#include "engine/settings.h"
#include "engine/shell.h"
#include "engine/work_areas.h"
#include "platform/riff.h"

namespace zr3 {

using platform::SoundBufferId;

namespace {

constexpr uint16_t kSeEntryBase = 0x5000;
constexpr int kCappedEffect = 26;  // sounds at most five times at once
// The static buffer sounds as well, so four duplicates make the five.
constexpr int kCappedEffectDuplicates = 4;
constexpr int32_t kRankTop = 100;
constexpr uint32_t kPlayLooping = 1;
// LoadSE loads these ahead and they stay until ReleaseSE; other effects share the cache slots.
constexpr int kStaticEffects[] = {0,  1,  2,  3,  4,  5,  6,  7,  9,  11, 12, 13, 15, 21,
                                  22, 23, 25, 26, 27, 28, 30, 36, 37, 43, 46, 47, 53};
constexpr int kLoopingEffect = 76;

constexpr auto kArchiveIds = [] {
  std::array<uint16_t, kSeCount> ids{};
  for (int n = 0; n < kSeCount; ++n) ids[n] = static_cast<uint16_t>(kSeEntryBase + n);
  return ids;
}();
constexpr auto kLoadFlags = [] {
  std::array<uint8_t, kSeCount> flags{};
  for (int n : kStaticEffects) flags[n] = 1;
  return flags;
}();
constexpr auto kPlayFlags = [] {
  std::array<uint32_t, kSeCount> flags{};
  flags[kLoopingEffect] = kPlayLooping;
  return flags;
}();

// Ids of slots that hold no effect.
template <size_t N>
constexpr std::array<int32_t, N> NoEffects() {
  // The fill has to be -1, because 0 is a valid effect number.
  std::array<int32_t, N> ids{};
  ids.fill(-1);
  return ids;
}

// Effect numbers come from script operands.
bool ValidEffect(int n) {
  return n >= 0 && n < kSeCount;
}

bool EffectsOn() {
  return SoundAvailable && Settings.SE != 0 && SoundDevice;
}

// The level's volume; a level outside the table (a damaged setting) reads its nearer end.
int32_t LevelVolume(int32_t level) {
  return SeVolumeTable[std::clamp(level, 0, kSeVolumeLevels - 1)];
}

// Nothing is filtered here, so f is also handed the 0 of empty slots.
template <typename F>
void ForEachBuffer(F f) {
  for (SoundBufferId buffer : SeBuffers) f(buffer);
  for (SoundBufferId buffer : SeCacheBuffers) f(buffer);
  for (SoundBufferId buffer : DupEfcWork) f(buffer);
}

// Takes the slot itself by reference and zeroes it, so no released id stays behind and a second
// call does nothing.
void Discard(SoundBufferId& buffer) {
  if (buffer == 0) return;
  platform::StopSoundBuffer(buffer);
  platform::ReleaseSoundBuffer(buffer);
  buffer = 0;
}

void StopAndRewind(SoundBufferId buffer) {
  if (!platform::SoundBufferPlaying(buffer)) return;
  platform::StopSoundBuffer(buffer);
  platform::SetSoundBufferPosition(buffer, 0);
}

// Rewinds first, since a buffer that was played before may not stand at its beginning.
void PlayFromStart(SoundBufferId buffer, int n) {
  platform::SetSoundBufferPosition(buffer, 0);
  platform::PlaySoundBuffer(buffer, (SePlayFlags[n] & kPlayLooping) != 0);
}

// Each effect's damage is reported once: the cache tries a bad effect again at every play.
void ReportBadEffect(int n, const char* what) {
  static std::bitset<kSeCount> reported;
  if (reported[n]) return;
  reported[n] = true;
  std::fprintf(stderr, "zr3: sound effect %d (data entry 0x%04X): %s\n", n, SeArchiveIds[n], what);
}

// The effect's image, read into storage of its own (screens keep their pictures in BuffWork).
std::optional<std::vector<uint8_t>> ReadSeImage(int n) {
  const std::optional<uint32_t> size = EntrySize(SeArchiveIds[n]);
  if (!size) {
    ReportBadEffect(n, "no such entry");
    return std::nullopt;
  }
  // BuffWork's size still serves as the upper limit, although the image is not read into it.
  if (*size > WorkAreaSize(WorkArea::BuffWork)) {
    ReportBadEffect(n, "too large");
    return std::nullopt;
  }
  std::vector<uint8_t> image(*size);
  if (ReadEntryRaw(image, SeArchiveIds[n]) != *size) return std::nullopt;  // reported there
  return image;
}

// A buffer holding effect n's samples; 0 when it cannot be read or made.
SoundBufferId LoadEffectBuffer(int n) {
  const std::optional<std::vector<uint8_t>> image = ReadSeImage(n);
  if (!image) return 0;
  const std::optional<WavImage> wav = ParseWav(*image);
  if (!wav) {
    ReportBadEffect(n, "not a PCM WAV image");
    return 0;
  }
  const auto bytes = static_cast<uint32_t>(wav->data.size());
  const SoundBufferId buffer = platform::CreateSoundBuffer(wav->format, bytes);
  if (buffer == 0) return 0;
  const std::optional<platform::SoundLock> lock = platform::LockSoundBuffer(buffer, 0, bytes);
  // The buffer has no owner yet, so it must be released here or it would leak.
  if (!lock) {
    platform::ReleaseSoundBuffer(buffer);
    return 0;
  }
  // The lock may hand out the range in two parts; the second copy goes on in the samples where the
  // first ended.
  std::copy_n(wav->data.data(), lock->first_bytes, lock->first);
  std::copy_n(wav->data.data() + lock->first_bytes, lock->second_bytes, lock->second);
  platform::UnlockSoundBuffer(buffer);
  return buffer;
}

// The slot used last gets the top rank; slots ranked at or above its old rank move down one.
void UseCacheSlot(int slot) {
  // With ranks 100, 99 and 98, using the third slot gives 99, 98 and 100: the order of the others
  // is kept. Slots ranked below the old rank stay as they are, and no rank falls below 0.
  const int32_t rank = SeCacheRank[slot];
  for (int other = 0; other < kSeCacheSlots; ++other) {
    if (other != slot && SeCacheRank[other] >= rank) {
      SeCacheRank[other] = std::max(0, SeCacheRank[other] - 1);
    }
  }
  SeCacheRank[slot] = kRankTop;
}

// The first empty slot, else the lowest-ranked one that is silent.
std::optional<int> CacheSlotToLoad() {
  for (int slot = 0; slot < kSeCacheSlots; ++slot) {
    if (SeCacheBuffers[slot] == 0) return slot;
  }
  std::optional<int> lowest;
  for (int slot = 0; slot < kSeCacheSlots; ++slot) {
    if (platform::SoundBufferPlaying(SeCacheBuffers[slot])) continue;
    // The strict comparison keeps the earliest slot when ranks are equal. If every slot is
    // sounding, the result is empty and the new effect is not loaded.
    if (!lowest || SeCacheRank[slot] < SeCacheRank[*lowest]) lowest = slot;
  }
  return lowest;
}

bool LoadIntoCache(int n, bool load_only, int attenuation) {
  const std::optional<int> slot = CacheSlotToLoad();
  if (!slot) return false;
  // The old effect goes before the new one is read, and its id with it; if the load then fails,
  // the slot is left consistently empty and can be picked again as an empty one.
  Discard(SeCacheBuffers[*slot]);
  SeCacheIds[*slot] = -1;
  const SoundBufferId buffer = LoadEffectBuffer(n);
  if (buffer == 0) {
    SeCacheRank[*slot] = 0;
    return false;
  }
  SeCacheBuffers[*slot] = buffer;
  SeCacheIds[*slot] = n;
  UseCacheSlot(*slot);
  if (!load_only) {
    platform::SetSoundBufferVolume(buffer, SeVolume(attenuation));
    PlayFromStart(buffer, n);
  }
  return true;
}

// Several slots can hold the same effect, so the search goes past a sounding copy when allow_dup
// is set: a silent copy further on is replayed, else another copy is loaded. Without allow_dup the
// first sounding copy ends the search with false, though its slot still moves to the top rank.
bool PlayCached(int n, bool allow_dup, bool load_only, int attenuation) {
  for (int slot = 0; slot < kSeCacheSlots; ++slot) {
    const SoundBufferId buffer = SeCacheBuffers[slot];
    if (buffer == 0 || SeCacheIds[slot] != n) continue;
    if (!platform::SoundBufferPlaying(buffer)) {
      UseCacheSlot(slot);
      if (!load_only) {
        platform::SetSoundBufferVolume(buffer, SeVolume(attenuation));
        PlayFromStart(buffer, n);
      }
      return true;
    }
    if (!allow_dup) {
      UseCacheSlot(slot);
      return false;
    }
  }
  return LoadIntoCache(n, load_only, attenuation);
}

int SoundingDuplicates(int n) {
  int count = 0;
  for (int voice = 0; voice < kDupEfcVoices; ++voice) {
    // A voice keeps its id after its sound has run out, so the id alone does not show that it is
    // sounding.
    if (DupEfcIds[voice] == n && platform::SoundBufferPlaying(DupEfcWork[voice])) ++count;
  }
  return count;
}

std::optional<int> FreeDuplicateVoice() {
  for (int voice = 0; voice < kDupEfcVoices; ++voice) {
    if (!platform::SoundBufferPlaying(DupEfcWork[voice])) return voice;
  }
  return std::nullopt;
}

bool PlayStatic(int n, bool allow_dup, bool load_only, int attenuation) {
  // The static buffer is already loaded, so there is nothing left to do.
  if (load_only) return true;
  const SoundBufferId buffer = SeBuffers[n];
  // Set before the checks below, so a play that is then refused still changes the volume of the
  // sound already running.
  platform::SetSoundBufferVolume(buffer, SeVolume(attenuation));
  if (!platform::SoundBufferPlaying(buffer)) {
    PlayFromStart(buffer, n);
    return true;
  }
  if (!allow_dup) return false;
  // The static buffer is known to be sounding here, so only the duplicates need counting.
  if (n == kCappedEffect && SoundingDuplicates(n) >= kCappedEffectDuplicates) return false;
  const std::optional<int> voice = FreeDuplicateVoice();
  if (!voice) {
    DebugPrint("SearchDupEfcWork not found\n");
    return false;
  }
  // The voice may still hold a finished duplicate. Clearing buffer and id before the new duplicate
  // is made leaves the voice empty if that fails.
  Discard(DupEfcWork[*voice]);
  DupEfcIds[*voice] = -1;
  const SoundBufferId duplicate = platform::DuplicateSoundBuffer(buffer);
  if (duplicate == 0) {
    DebugPrint("DuplicateSoundBuffer error\n");
    return false;
  }
  DupEfcWork[*voice] = duplicate;
  DupEfcIds[*voice] = n;
  PlayFromStart(duplicate, n);
  return true;
}

// The buffer that StopSE and SetSEVolume act on: n's static buffer, else its first cache
// slot's, else its first duplicate's (then *duplicate_id points at that voice's id).
SoundBufferId EffectBuffer(int n, int32_t** duplicate_id) {
  if (SeBuffers[n] != 0) return SeBuffers[n];
  for (int slot = 0; slot < kSeCacheSlots; ++slot) {
    if (SeCacheIds[slot] == n) return SeCacheBuffers[slot];
  }
  for (int voice = 0; voice < kDupEfcVoices; ++voice) {
    if (DupEfcIds[voice] == n) {
      *duplicate_id = &DupEfcIds[voice];
      return DupEfcWork[voice];
    }
  }
  return 0;
}

void ForgetDuplicates() {
  for (int voice = 0; voice < kDupEfcVoices; ++voice) {
    Discard(DupEfcWork[voice]);
    DupEfcIds[voice] = -1;
  }
}

}  // namespace

bool SoundDevice = false;
// The top level, at volume 0, holds until LoadSE copies the stored setting.
int32_t SeVolumeLevel = 9;

// The steps narrow towards the top: 2000 between levels 0 and 1, 250 between 8 and 9. The music
// levels read this table too.
const int32_t SeVolumeTable[kSeVolumeLevels] = {-6000, -4000, -3000, -2000, -1500,
                                                -1000, -750,  -500,  -250,  0};
const std::array<uint16_t, kSeCount> SeArchiveIds = kArchiveIds;
const std::array<uint8_t, kSeCount> SeLoadFlags = kLoadFlags;
std::array<uint32_t, kSeCount> SePlayFlags = kPlayFlags;
// Stays 0 for effects that are not static and for static ones that failed to load; PlaySE sends
// both to the cache.
std::array<SoundBufferId, kSeCount> SeBuffers = {};

std::array<SoundBufferId, kSeCacheSlots> SeCacheBuffers = {};
std::array<int32_t, kSeCacheSlots> SeCacheIds = NoEffects<kSeCacheSlots>();
std::array<int32_t, kSeCacheSlots> SeCacheRank = {};

std::array<SoundBufferId, kDupEfcVoices> DupEfcWork = {};
std::array<int32_t, kDupEfcVoices> DupEfcIds = NoEffects<kDupEfcVoices>();

// Moves from the level's volume towards kSeVolumeFloor in 256ths. At level 5, attenuation 0 gives
// -1000, 128 the midpoint between -1000 and the floor, and 256 the floor itself.
int32_t SeVolume(int attenuation) {
  const int64_t level = LevelVolume(SeVolumeLevel);
  // 64 bits and a clamp: script operands can hold any attenuation.
  const int64_t volume = level + (kSeVolumeFloor - level) * attenuation / 256;
  return static_cast<int32_t>(
      std::clamp<int64_t>(volume, platform::kVolumeMin, platform::kVolumeMax));
}

bool InitDirectSound() {
  DebugPrint("DirectSoundEnable\n");
  DebugPrint("DirectSoundCreate\n");
  if (!platform::OpenAudio()) {
    DebugPrint("DirectSoundCreateError\n");
    return false;
  }
  // Set only once the device is open. EffectsOn also needs SoundAvailable, which is not set here.
  SoundDevice = true;
  // The device mixes at 44.1 kHz, 16-bit stereo by itself: nothing can fail past this point.
  DebugPrint("SetCooperativeLevel\n");
  DebugPrint("CreateSoundBuffer\n");
  DebugPrint("CreateSoundBuffer OK\n");
  return true;
}

void LoadSE() {
  SeVolumeLevel = static_cast<int32_t>(Settings.SEVolume);
  for (int n = 0; n < kSeCount; ++n) {
    PumpMessages();
    // Buffers from an earlier call are kept, so calling again loads just those still missing.
    // Without an open device nothing is loaded.
    if (SoundDevice && SeLoadFlags[n] && SeBuffers[n] == 0) SeBuffers[n] = LoadEffectBuffer(n);
  }
  for (SoundBufferId buffer : SeBuffers) {
    platform::SetSoundBufferVolume(buffer, LevelVolume(SeVolumeLevel));
  }
  ForgetDuplicates();
}

// Sounding cached effects are cut off, because Discard stops a buffer before releasing it; static
// buffers and duplicates are untouched.
void ClearSECache() {
  for (int slot = 0; slot < kSeCacheSlots; ++slot) {
    Discard(SeCacheBuffers[slot]);
    SeCacheIds[slot] = -1;
    SeCacheRank[slot] = 0;
  }
}

// True means that the sound was started or, with load_only, that the effect is ready in a buffer.
// A sounding effect asked for again without allow_dup gives false, except for a static one with
// load_only.
bool PlaySE(int n, uint8_t allow_dup, uint8_t load_only, int attenuation) {
  if (!EffectsOn() || !ValidEffect(n)) return false;
  if (SeBuffers[n] == 0) return PlayCached(n, allow_dup, load_only, attenuation);
  return PlayStatic(n, allow_dup, load_only, attenuation);
}

bool StopSE(int n) {
  if (!EffectsOn() || !ValidEffect(n)) return false;
  int32_t* duplicate_id = nullptr;
  const SoundBufferId buffer = EffectBuffer(n, &duplicate_id);
  // An effect without a buffer has nothing to stop and counts as success.
  if (buffer == 0) return true;
  if (duplicate_id != nullptr) *duplicate_id = -1;
  StopAndRewind(buffer);
  return true;
}

void SetSEVolume(int n, int attenuation) {
  if (!EffectsOn() || !ValidEffect(n)) return;
  int32_t* duplicate_id = nullptr;
  // Computed afresh from the level, so repeated calls do not add up.
  platform::SetSoundBufferVolume(EffectBuffer(n, &duplicate_id), SeVolume(attenuation));
}

void SetAllSEVolume(int attenuation) {
  // Settings.SE is not asked, so volumes are also set while effects are switched off.
  if (!SoundAvailable) return;
  const int32_t volume = SeVolume(attenuation);
  ForEachBuffer([volume](SoundBufferId buffer) { platform::SetSoundBufferVolume(buffer, volume); });
}

void SetSEVolumeLevel(int level) {
  // Stored before the check, so the level is kept even without sound. Buffers then get the plain
  // level volume, which replaces any attenuation set on them earlier.
  SeVolumeLevel = level;
  if (!SoundAvailable) return;
  const int32_t volume = LevelVolume(level);
  ForEachBuffer([volume](SoundBufferId buffer) { platform::SetSoundBufferVolume(buffer, volume); });
}

void StopAllSE() {
  if (!EffectsOn()) return;
  for (SoundBufferId buffer : SeBuffers) StopAndRewind(buffer);
  for (int slot = 0; slot < kSeCacheSlots; ++slot) {
    if (SeCacheBuffers[slot] == 0) continue;
    StopAndRewind(SeCacheBuffers[slot]);
    // The buffer stays, but without its id PlayCached no longer finds it; the slot is reused by
    // rank, and the effect is read again when next played.
    SeCacheIds[slot] = -1;
  }
  for (int voice = 0; voice < kDupEfcVoices; ++voice) {
    if (DupEfcWork[voice] == 0) continue;
    StopAndRewind(DupEfcWork[voice]);
    DupEfcIds[voice] = -1;
  }
}

bool ReleaseSE() {
  if (!SoundDevice) {
    DebugPrint("Non Destroy Effect\n");
    return false;
  }
  DebugPrint("Destroy Effect1\n");
  // Static and cached buffers are released while the device is still open, so this must come
  // before CloseAudio.
  for (SoundBufferId& buffer : SeBuffers) Discard(buffer);
  DebugPrint("Destroy Effect2\n");
  for (int slot = 0; slot < kSeCacheSlots; ++slot) {
    SeCacheIds[slot] = -1;
    Discard(SeCacheBuffers[slot]);
  }
  DebugPrint("Destroy Effect3\n");
  DebugPrint("Effect4\n");
  DebugPrint("Effect5\n");
  platform::CloseAudio();
  // The duplicates went with the device; nothing may point into it any more.
  DupEfcWork.fill(0);
  DupEfcIds.fill(-1);
  SoundDevice = false;
  SoundAvailable = 0;
  DebugPrint("Effect6\n");
  return true;
}

// The data returned is a view into image, which must outlive it; LoadEffectBuffer keeps its image
// until the samples are copied. The first "fmt " and the first "data" chunk count, in either
// order, and chunks after both are not read.
std::optional<WavImage> ParseWav(std::span<const uint8_t> image) {
  std::optional<platform::RiffWalker> chunks = platform::OpenRiff(image, platform::FourCc("WAVE"));
  if (!chunks) return std::nullopt;
  std::optional<platform::AudioFormat> format;
  std::optional<std::span<const uint8_t>> data;
  while (std::optional<platform::RiffChunk> chunk = chunks->Next()) {
    const std::span<const uint8_t> body = image.subspan(chunk->offset, chunk->size);
    if (chunk->id == platform::FourCc("fmt ") && !format) {
      format = platform::ParsePcmFormat(body);
      // A format that cannot be parsed rejects the whole image; a later "fmt " chunk is not tried.
      if (!format) return std::nullopt;
    } else if (chunk->id == platform::FourCc("data") && !data) {
      data = body;
    }
    if (format && data) return WavImage{*format, *data};
  }
  return std::nullopt;
}

}  // namespace zr3
