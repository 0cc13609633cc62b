// The disc-audio device. A directory stands in for the audio disc: track n is the file
// "TRACKnn.WAV" in it (two digits, 01 to 99) of 44.1 kHz 16-bit stereo PCM. A play runs through
// the sound device's mixer and ends with a notification; the disc's output has a volume control
// of its own. Every function may be called from any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// Times on the disc: minutes, seconds and frames, 75 frames a second (588 sample frames each).
constexpr uint32_t kCdFramesPerSecond = 75;
constexpr uint32_t kCdSamplesPerFrame = 588;

struct CdTime {
  uint32_t minutes = 0;
  uint32_t seconds = 0;  // 0 to 59
  uint32_t frames = 0;   // 0 to 74
  bool operator==(const CdTime&) const = default;
};

// A time from the start of a track.
struct CdPosition {
  int track = 1;
  CdTime time;
};

// An open device; ids run from 1 to 0xFFFF, so they never meet the player notice's id.
using CdDeviceId = uint32_t;

// How a play ended: the param1 of the Notify event it posts (param2 is the device).
constexpr uint32_t kCdPlayFinished = 1;    // reached its end
constexpr uint32_t kCdPlaySuperseded = 2;  // another play replaced it
constexpr uint32_t kCdPlayAborted = 4;     // stopped or closed
constexpr uint32_t kCdPlayFailed = 8;      // the disc left or could not be read

// The code of the DeviceChange events the disc posts.
constexpr uint32_t kDeviceArrived = 0x8000;
constexpr uint32_t kDeviceRemoved = 0x8004;

// Opens the disc in directory (a host path); 0 when the directory does not exist, the disc is
// out, or the sound device is closed (the disc is heard through it).
CdDeviceId OpenCdAudio(const std::string& directory);
// Stops a play (which reports itself aborted) and closes.
void CloseCdAudio(CdDeviceId device);

// The length of a track, rounded up to whole frames; nullopt when the track is not on the disc.
std::optional<CdTime> CdTrackLength(CdDeviceId device, int track);
// Moves to a position (stopping a play); false when it is not on the disc.
bool SeekCdAudio(CdDeviceId device, CdPosition position);
// Plays from one position up to another of the same track (a time past the track's end means its
// end), then posts kCdPlayFinished. False when a position is not on the disc or to lies before
// from.
bool PlayCdAudio(CdDeviceId device, CdPosition from, CdPosition to);
// Stops where the play is; a play under way reports itself aborted.
void StopCdAudio(CdDeviceId device);

// The disc's output volume: left in the low 16 bits, right in the high 16 bits, each 0 (silent)
// to 0xFFFF (as recorded). It stays while the program runs and starts at full. nullopt (and
// setting does nothing) while the sound device is closed.
std::optional<uint32_t> CdAudioVolume();
void SetCdAudioVolume(uint32_t volume);

// Test hook: the disc leaves the drive (false) or comes back (true). Leaving ends every play
// (kCdPlayFailed) and makes opens fail; each change posts its DeviceChange event.
void SetCdAudioDiscPresent(bool present);

}  // namespace platform
