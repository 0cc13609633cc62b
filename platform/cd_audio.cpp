// Each open device is a voice of the shared mixer that reads its track file as the mix goes,
// so a play starts, ends and reports at exact output frames.
#include "platform/cd_audio.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio.h"
#include "platform/audio_mixer.h"
#include "platform/backend_impl.h"
#include "platform/events.h"
#include "platform/files.h"
#include "platform/riff.h"

namespace platform {
namespace {

constexpr uint32_t kFrameBytes = 4;  // one 16-bit stereo sample frame
constexpr int kLastTrack = 99;
constexpr CdDeviceId kLastDeviceId = 0xFFFF;
constexpr uint32_t kFullVolume = 0xFFFFFFFF;
constexpr size_t kMaxFormatBytes = 64;

// One setting for all open devices. It is atomic because Mix reads it under a voice's own lock,
// which SetCdAudioVolume does not take.
std::atomic<uint32_t> output_volume{kFullVolume};

void PostPlayEnd(CdDeviceId device, uint32_t result) {
  Event event;
  event.type = EventType::Notify;
  event.param1 = result;
  event.param2 = device;
  PostEvent(event);
}

// A play starts and stops at the present output frame.
void CatchUpMix() {
  // Must come before a change to a play or the volume. Headless, the output due so far is then
  // mixed in the old state, and a play whose end has already passed reports finished, not aborted.
  // A backend that keeps the default CatchUpAudio does nothing here.
  detail::CurrentBackend()->CatchUpAudio();
}

// Sample frames from a track's start; nullopt for a time that is not in the form.
std::optional<uint64_t> SampleFrames(const CdTime& time) {
  if (time.seconds >= 60 || time.frames >= kCdFramesPerSecond) return std::nullopt;
  const uint64_t frames =
      (uint64_t{time.minutes} * 60 + time.seconds) * kCdFramesPerSecond + time.frames;
  // 64 bits hold the product for any 32-bit minute count. Example: 1 min 2 s 10 frames is 62 * 75
  // + 10 = 4660 frames, or 2740080 sample frames.
  return frames * kCdSamplesPerFrame;
}

CdTime TimeOf(uint64_t sample_frames) {
  // Rounds up: 589 sample frames give (589 + 587) / 588 = 2 frames. A length from here can
  // therefore lie up to 587 sample frames past the real end of the track, and Play cuts its end
  // back to that.
  const uint64_t frames = (sample_frames + kCdSamplesPerFrame - 1) / kCdSamplesPerFrame;
  const uint64_t seconds = frames / kCdFramesPerSecond;
  return {static_cast<uint32_t>(seconds / 60), static_cast<uint32_t>(seconds % 60),
          static_cast<uint32_t>(frames % kCdFramesPerSecond)};
}

struct TrackFile {
  std::unique_ptr<FileHandle> file;
  uint64_t data_offset = 0;
  uint32_t frames = 0;  // sample frames
};

// A short read counts as a failure, so callers never use a partly filled buffer. The offset is
// checked first because Seek takes a signed one.
bool ReadAt(FileHandle& file, uint64_t offset, uint8_t* out, size_t bytes) {
  return offset <= INT64_MAX &&
         file.Seek(static_cast<int64_t>(offset), FileHandle::Origin::Begin) &&
         file.Read(out, bytes) == static_cast<long>(bytes);
}

// Track n of the disc in directory: a WAV file of the disc's format with its samples.
std::optional<TrackFile> OpenTrack(const std::string& directory, int track) {
  if (track < 1 || track > kLastTrack) return std::nullopt;
  char name[16];
  std::snprintf(name, sizeof name, "TRACK%02d.WAV", track);
  const std::optional<std::string> path = MapGamePath(name, directory);
  TrackFile out;
  if (path) out.file = OpenForReading(*path);
  if (!out.file) return std::nullopt;
  FileHandle& file = *out.file;
  const int64_t size = file.Size();
  auto read = [&file](uint64_t offset, uint8_t* bytes, size_t count) {
    return ReadAt(file, offset, bytes, count);
  };
  std::optional<RiffWalker> chunks =
      size > 0 ? OpenRiff(read, static_cast<uint64_t>(size), FourCc("WAVE")) : std::nullopt;
  std::optional<RiffChunk> format = chunks ? chunks->Find(FourCc("fmt ")) : std::nullopt;
  if (!format) return std::nullopt;
  // The chunk's size comes from the file, so the limit bounds the allocation.
  std::vector<uint8_t> body(std::min<size_t>(format->size, kMaxFormatBytes));
  if (!read(format->offset, body.data(), body.size())) return std::nullopt;
  const std::optional<AudioFormat> pcm = ParsePcmFormat(body);
  // Mix adds the samples without converting rate, width or channels, so a file in another format
  // is refused here.
  if (!pcm || pcm->channels != 2 || pcm->bits != 16 || pcm->rate != kOutputRate) {
    return std::nullopt;
  }
  const std::optional<RiffChunk> data = chunks->Find(FourCc("data"));
  if (!data) return std::nullopt;
  out.data_offset = data->offset;
  // Drops an incomplete sample frame at the end: 10 bytes hold 2.
  out.frames = data->size / kFrameBytes;
  return out;
}

// One open device: the track it plays and where the play is.
class DiscVoice : public detail::MixVoice {
 public:
  DiscVoice(CdDeviceId id, std::string directory) : id_(id), directory_(std::move(directory)) {}

  const std::string& directory() const { return directory_; }

  bool Seek(const CdPosition& position) {
    std::lock_guard lock(mutex_);
    const std::optional<uint64_t> start = SampleFrames(position.time);
    if (!start || !Load(position.track) || *start > track_.frames) return false;
    StopLocked(kCdPlayAborted);
    next_ = static_cast<uint32_t>(*start);
    return true;
  }

  bool Play(const CdPosition& from, const CdPosition& to) {
    std::lock_guard lock(mutex_);
    const std::optional<uint64_t> start = SampleFrames(from.time);
    const std::optional<uint64_t> end = SampleFrames(to.time);
    // Load has to run before the start is compared with track_.frames, since it may replace
    // track_. The checks before it need no file and leave the current play alone when they fail.
    if (!start || !end || from.track != to.track || *end < *start || !Load(from.track) ||
        *start > track_.frames) {
      return false;
    }
    StopLocked(kCdPlaySuperseded);
    next_ = static_cast<uint32_t>(*start);
    // The end is at least the start and at most the track's length, and the start has passed the
    // same limit. So next_ <= end_ holds, which Mix relies on for its subtraction, and both casts
    // fit.
    end_ = static_cast<uint32_t>(std::min<uint64_t>(*end, track_.frames));
    playing_ = true;
    return true;
  }

  void Stop(uint32_t result) {
    std::lock_guard lock(mutex_);
    StopLocked(result);
  }

  // Adds to out, which holds interleaved left and right samples and may already carry other
  // voices.
  void Mix(float* out, size_t frames, uint64_t /*first_frame*/) override {
    std::lock_guard lock(mutex_);
    if (!playing_) return;
    // The count is 0 when a play starts at its own end. Nothing is read then, and the play
    // finishes in this mix.
    const auto count = static_cast<uint32_t>(std::min<uint64_t>(frames, end_ - next_));
    samples_.resize(size_t{count} * kFrameBytes);
    if (count > 0 && !ReadAt(*track_.file, track_.data_offset + uint64_t{next_} * kFrameBytes,
                             samples_.data(), samples_.size())) {
      playing_ = false;
      // Only noted here; AfterMix posts it. The failed block adds no sound.
      ended_ = kCdPlayFailed;
      return;
    }
    // Read once, so a change from another thread cannot split a block. Example: 0x8000FFFF plays
    // the left side at 1.0 and the right at about 0.5.
    const uint32_t volume = output_volume;
    const float gains[2] = {static_cast<float>(volume & 0xFFFF) / 65535.0f,
                            static_cast<float>(volume >> 16) / 65535.0f};
    for (size_t i = 0; i < size_t{count} * 2; ++i) {
      // Joins two little-endian bytes: 0x00 0x80 becomes -32768.
      const auto sample = static_cast<int16_t>(samples_[2 * i] | samples_[2 * i + 1] << 8);
      out[i] += static_cast<float>(sample) * gains[i % 2];
    }
    next_ += count;
    if (next_ == end_) {
      playing_ = false;
      ended_ = kCdPlayFinished;
    }
  }

  void AfterMix() override {
    uint32_t ended = 0;
    {
      std::lock_guard lock(mutex_);
      // Takes the result and clears it in one step, so it is reported once. The event is posted
      // after the lock is released.
      std::swap(ended, ended_);
    }
    if (ended != 0) PostPlayEnd(id_, ended);
  }

 private:
  // The caller holds mutex_. The new file is opened before anything changes, so a missing track
  // leaves the current one loaded and playing. The old play stops before track_ is replaced,
  // because next_ and end_ count within the old file.
  bool Load(int track) {
    if (track == track_number_) return true;
    std::optional<TrackFile> file = OpenTrack(directory_, track);
    if (!file) return false;
    StopLocked(kCdPlayAborted);
    track_ = std::move(*file);
    track_number_ = track;
    return true;
  }

  // The caller holds mutex_, which is not recursive. A play that Mix has already ended is not
  // reported again here.
  void StopLocked(uint32_t result) {
    if (!playing_) return;
    playing_ = false;
    PostPlayEnd(id_, result);
  }

  std::mutex mutex_;
  const CdDeviceId id_;
  const std::string directory_;
  int track_number_ = 0;
  TrackFile track_;
  uint32_t next_ = 0;  // sample frames from the track's start
  uint32_t end_ = 0;
  bool playing_ = false;
  uint32_t ended_ = 0;  // how a play ended during the last mix, reported after it
  std::vector<uint8_t> samples_;
};

// The mutex guards the other members. Voices are shared pointers so that one found under the lock
// stays valid after it is released, even if another thread closes the device.
struct Disc {
  std::mutex mutex;
  std::map<CdDeviceId, std::shared_ptr<DiscVoice>> devices;
  CdDeviceId last_id = 0;
  bool present = true;
};

Disc& TheDisc() {
  // Never destroyed: an audio thread may still mix a device while static objects go away.
  static Disc* disc = new Disc;
  return *disc;
}

// Null for an unknown id and also while the disc is out, so seeks, plays and stops then have no
// effect. CloseCdAudio searches the map itself and still works.
std::shared_ptr<DiscVoice> Find(CdDeviceId device) {
  Disc& disc = TheDisc();
  std::lock_guard lock(disc.mutex);
  const auto it = disc.devices.find(device);
  return it != disc.devices.end() && disc.present ? it->second : nullptr;
}

// The caller holds disc.mutex and has made sure an id is free, or the loop would not end. The
// search starts after the last id given out and wraps from 0xFFFF to 1, so a closed device's id is
// not reused at once.
CdDeviceId NextFreeId(const Disc& disc) {
  CdDeviceId id = disc.last_id;
  do {
    id = id % kLastDeviceId + 1;
  } while (disc.devices.contains(id));
  return id;
}

}  // namespace

CdDeviceId OpenCdAudio(const std::string& directory) {
  std::error_code error;
  if (!AudioIsOpen() || !std::filesystem::is_directory(directory, error)) return 0;
  Disc& disc = TheDisc();
  // Held until the device is in the map, so two opens cannot choose the same id.
  std::lock_guard lock(disc.mutex);
  if (!disc.present || disc.devices.size() >= kLastDeviceId) return 0;
  const CdDeviceId id = NextFreeId(disc);
  auto voice = std::make_shared<DiscVoice>(id, directory);
  detail::AudioMixer().AddVoice(voice);
  disc.devices[id] = std::move(voice);
  disc.last_id = id;
  return id;
}

void CloseCdAudio(CdDeviceId device) {
  CatchUpMix();
  std::shared_ptr<DiscVoice> voice;
  {
    Disc& disc = TheDisc();
    std::lock_guard lock(disc.mutex);
    const auto it = disc.devices.find(device);
    if (it == disc.devices.end()) return;
    // This reference keeps the voice alive until the mixer has let go of it below.
    voice = std::move(it->second);
    disc.devices.erase(it);
  }
  voice->Stop(kCdPlayAborted);
  detail::AudioMixer().RemoveVoice(voice.get());
}

std::optional<CdTime> CdTrackLength(CdDeviceId device, int track) {
  Disc& disc = TheDisc();
  std::string directory;
  {
    std::lock_guard lock(disc.mutex);
    const auto it = disc.devices.find(device);
    if (it == disc.devices.end() || !disc.present) return std::nullopt;
    directory = it->second->directory();
  }
  // Opens a handle of its own, so a play under way keeps its file position.
  const std::optional<TrackFile> file = OpenTrack(directory, track);
  if (!file) return std::nullopt;
  return TimeOf(file->frames);
}

bool SeekCdAudio(CdDeviceId device, CdPosition position) {
  CatchUpMix();
  const std::shared_ptr<DiscVoice> voice = Find(device);
  return voice && voice->Seek(position);
}

bool PlayCdAudio(CdDeviceId device, CdPosition from, CdPosition to) {
  CatchUpMix();
  const std::shared_ptr<DiscVoice> voice = Find(device);
  return voice && voice->Play(from, to);
}

void StopCdAudio(CdDeviceId device) {
  CatchUpMix();
  if (const std::shared_ptr<DiscVoice> voice = Find(device)) voice->Stop(kCdPlayAborted);
}

std::optional<uint32_t> CdAudioVolume() {
  if (!AudioIsOpen()) return std::nullopt;
  return output_volume.load();
}

void SetCdAudioVolume(uint32_t volume) {
  if (!AudioIsOpen()) return;
  CatchUpMix();
  output_volume = volume;
}

void SetCdAudioDiscPresent(bool present) {
  CatchUpMix();
  std::vector<std::shared_ptr<DiscVoice>> voices;
  {
    Disc& disc = TheDisc();
    std::lock_guard lock(disc.mutex);
    // Setting the same state again posts nothing.
    if (disc.present == present) return;
    disc.present = present;
    // Copied so that the voices are stopped without holding the disc's lock. The devices stay in
    // the map, and their ids work again when the disc returns, but their plays do not resume.
    for (const auto& [id, voice] : disc.devices) voices.push_back(voice);
  }
  if (!present) {
    // Runs before the DeviceChange event is posted, so these failure notices are queued ahead of
    // it.
    for (const auto& voice : voices) voice->Stop(kCdPlayFailed);
  }
  Event event;
  event.type = EventType::DeviceChange;
  event.code = present ? kDeviceArrived : kDeviceRemoved;
  PostEvent(event);
}

}  // namespace platform
