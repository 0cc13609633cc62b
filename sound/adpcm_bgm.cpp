#include "sound/adpcm_bgm.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/log.h"
#include "engine/path.h"
#include "engine/settings.h"
#include "engine/shell.h"
#include "engine/ui/sjis.h"
#include "platform/files.h"
#include "platform/riff.h"
#include "sound/music_volume.h"
#include "sound/sound_effects.h"

namespace zr3 {

namespace {

const SjisLiteral kBufferFailed("セカンド・バッファの作成に失敗");
const SjisLiteral kLockMisplaced("バッファのロック位置がおかしい");
const SjisLiteral kCountWrong("m_dwWaveCountがおかしい");
const SjisLiteral kChunkError("\nチャンクエラー : ");

// The fields of the format as the log shows them: label, offset and width in the chunk.
struct FormatField {
  const char* label;
  size_t offset;
  size_t width;
};
constexpr std::array<FormatField, 8> kFormatFields = {{
    {"\nFormatTag : ", 0, 2},
    {"\nChannels : ", 2, 2},
    {"\nSamplesPerSec : ", 4, 4},
    {"\nAvgBytesPerSec : ", 8, 4},
    {"\nBlockAlign : ", 12, 2},
    {"\nBitsPerSample : ", 14, 2},
    {"\nSize : ", 16, 2},
    {"\nSamplesPerBlock : ", 18, 2},
}};

void TraceFormat(const uint8_t* format) {
  for (const FormatField& field : kFormatFields) {
    uint32_t value = 0;
    for (size_t i = 0; i < field.width; ++i) value |= uint32_t{format[field.offset + i]} << (8 * i);
    DebugPrint(field.label);
    DebugPrintInt(static_cast<int>(value));
  }
}

void TraceValue(const char* label, uint32_t value) {
  DebugPrint(label);
  DebugPrintInt(static_cast<int>(value));
}

}  // namespace

AdpcmBgm AdpcmBgmPlayer;

platform::SoundBufferId AdpcmBgm::buffer() const {
  std::lock_guard lock(mutex_);
  return buffer_;
}

uint32_t AdpcmBgm::segment_size() const {
  std::lock_guard lock(mutex_);
  return segment_size_;
}

// Opening a track.

std::optional<std::string> AdpcmBgm::FindBgmWaveFile(int32_t track) const {
  char name[24];
  std::snprintf(name, sizeof name, "WAVE\\ZR3AD%03d.WAV", static_cast<int>(track));
  // The disc's copy first, then the program directory's (found or not).
  const std::optional<std::string> media = LoadSettingText("MediaRoot");
  if (media && !media->empty()) {
    const std::optional<std::string> path = MakePath(std::string("ZR3_WIN\\") + name, *media);
    if (path && platform::FileExists(*path)) return path;
  }
  return MakePath(name, ProgramDirectory());
}

bool AdpcmBgm::OpenWave(const std::string& path) {
  if (!file_.OpenRead(path)) return false;
  const int64_t size = file_.Size();
  auto read = [this](uint64_t offset, uint8_t* out, size_t bytes) {
    return offset <= UINT32_MAX && file_.Seek(static_cast<uint32_t>(offset)) &&
           file_.Read(out, static_cast<uint32_t>(bytes)) == bytes;
  };
  std::optional<platform::RiffWalker> chunks =
      size > 0 ? platform::OpenRiff(read, static_cast<uint64_t>(size), platform::FourCc("WAVE"))
               : std::nullopt;
  const std::optional<platform::RiffChunk> fmt =
      chunks ? chunks->Find(platform::FourCc("fmt ")) : std::nullopt;
  std::array<uint8_t, platform::kImaAdpcmFormatBytes> format{};
  std::optional<platform::ImaAdpcmFormat> parsed;
  if (fmt && fmt->size >= format.size() && read(fmt->offset, format.data(), format.size())) {
    TraceFormat(format.data());
    parsed = platform::ParseImaAdpcmFormat(format);
  }
  // The streaming buffer plays 44.1 kHz 16-bit stereo only.
  if (!parsed || parsed->channels != 2 || parsed->rate != platform::kOutputRate) {
    ReportDamagedMusicFile(path, "not IMA ADPCM at 44.1 kHz in stereo");
    file_.Close();
    return false;
  }
  const std::optional<platform::RiffChunk> data = chunks->Find(platform::FourCc("data"));
  // Reads are placed by 32-bit offsets from the start of the file.
  if (!data || data->offset > UINT32_MAX - uint64_t{data->size}) {
    DebugPrint(kChunkError.c_str());
    ReportDamagedMusicFile(path, "no data chunk within the file");
    file_.Close();
    return false;
  }
  format_ = *parsed;
  data_size_ = data->size;
  data_offset_ = static_cast<uint32_t>(data->offset);
  TraceValue("\nWaveOffset : ", data_offset_);
  TraceValue("\nWaveSize : ", data_size_);
  DebugPrint("\n");
  if (!OpenAcm()) {
    file_.Close();
    return false;
  }
  DebugPrint("\n ACM STREAM Ready!\n ");
  return true;
}

bool AdpcmBgm::OpenAcm() {
  FreeConversion();
  DebugPrint("AcmSrc     : ");
  if (source_.Alloc(format_.block_align) == nullptr) return false;
  DebugPrint("AcmDst     : ");
  return decoded_.Alloc(format_.DecodedBlockBytes()) != nullptr;
}

void AdpcmBgm::FreeConversion() {
  source_.Free();
  decoded_.Free();
}

bool AdpcmBgm::Open(int32_t track) {
  return Locked([&] { return OpenLocked(track); });
}

bool AdpcmBgm::OpenLocked(int32_t track) {
  // A track opened before and never started gives its file back first.
  if (state_ != kBgmIdle) StopLocked();
  const std::optional<std::string> path = FindBgmWaveFile(track);
  if (!path || !OpenWave(*path)) return false;
  looping_ = GetBgmLoopRecord(track).loop != kBgmPlayOnce;
  platform::ReleaseSoundBuffer(buffer_);
  buffer_ = 0;
  segment_size_ = kBlocksPerSegment * format_.DecodedBlockBytes();
  if (SoundAvailable) {
    buffer_ = platform::CreateSoundBuffer(format_.Decoded(), kSegments * segment_size_);
    if (buffer_ == 0) NoteDiagnostic(kBufferFailed);
  }
  if (buffer_ == 0) {
    file_.Close();
    return false;
  }
  // The track is the current one only once it can play, so that a failed one can be tried again.
  current_track_ = track;
  ApplyVolume(BgmLevelVolume(static_cast<int32_t>(Settings.BgmVolume)));
  wave_count_ = 0;
  written_ = 0;
  played_ = 0;
  last_play_ = 0;
  data_end_ = UINT64_MAX;
  platform::SetSoundBufferPosition(buffer_, 0);
  for (int32_t n = 0; n < kPrefillSegments; ++n) FillSegment(n);
  next_segment_ = kPrefillSegments;
  state_ = kBgmOpened;
  return true;
}

// Playing.

bool AdpcmBgm::Play(int32_t track) {
  DropQueuedPlay();
  return Locked([&] {
    // Track numbers outside the table name no file.
    if (!SoundAvailable || track == current_track_ || track < 0 || track >= kBgmTracks) {
      return false;
    }
    if (state_ == kBgmPlaying) StopLocked();
    return OpenLocked(track) && StartLocked();
  });
}

bool AdpcmBgm::Start() {
  return Locked([&] { return StartLocked(); });
}

bool AdpcmBgm::StartLocked() {
  if (state_ != kBgmOpened) return false;
  platform::PlaySoundBuffer(buffer_, true);
  state_ = kBgmPlaying;
  return true;
}

void AdpcmBgm::StopLocked() {
  if (state_ == kBgmIdle) return;
  state_ = kBgmIdle;
  data_end_ = UINT64_MAX;
  current_track_ = -1;
  file_.Close();
  // The buffer stays until the next track or Release.
  platform::StopSoundBuffer(buffer_);
  fading_ = false;
}

// Filling the buffer.

bool AdpcmBgm::FillSegment(int32_t n) {
  if (wave_count_ > data_size_) {
    NoteDiagnostic(kCountWrong);
    return false;
  }
  const std::optional<platform::SoundLock> lock =
      platform::LockSoundBuffer(buffer_, static_cast<uint32_t>(n) * segment_size_, segment_size_);
  if (!lock) return false;
  if (lock->second_bytes != 0) {
    platform::UnlockSoundBuffer(buffer_);
    NoteDiagnostic(kLockMisplaced);
    return false;
  }
  const bool filled = DecodeSegment(lock->first);
  platform::UnlockSoundBuffer(buffer_);
  return filled;
}

// Decodes up to four blocks into a segment and fills the rest with silence. When the data ends
// in it, a looping track starts again from the data's first block in the next segment and a
// once-only track notes where its data ends. Reads are placed by their own seeks, and the
// counts change only when the whole segment was filled, so a failed segment is filled again
// from the same place at the next tick.
bool AdpcmBgm::DecodeSegment(uint8_t* out) {
  uint32_t count = wave_count_;
  uint32_t filled = 0;
  for (uint32_t block = 0; block < kBlocksPerSegment && count < data_size_; ++block) {
    const uint32_t part = std::min(format_.block_align, data_size_ - count);
    if (!file_.Seek(data_offset_ + count)) return false;
    const uint32_t read = file_.Read(source_.Pointer(), part);
    if (read == 0) {
      // The file ended before its data did: the data ends here.
      data_size_ = count;
      break;
    }
    const size_t bytes = platform::DecodeImaAdpcmBlock(format_, {source_.Pointer(), read},
                                                       {decoded_.Pointer(), decoded_.Size()});
    const auto copied = static_cast<uint32_t>(std::min<size_t>(bytes, segment_size_ - filled));
    std::memcpy(out + filled, decoded_.Pointer(), copied);
    filled += copied;
    count += read;
  }
  std::fill(out + filled, out + segment_size_, uint8_t{0});
  if (count == data_size_) {
    if (looping_) {
      count = 0;
    } else if (data_end_ == UINT64_MAX) {
      data_end_ = written_ + filled;
    }
  }
  wave_count_ = count;
  written_ += segment_size_;
  return true;
}

// One tick: stops once the play has passed the end of the data, refills every segment behind
// the play position, and advances a fade; the track queued by the fade is handed to the main
// thread.
void AdpcmBgm::Tick() {
  if (state_ == kBgmIdle || buffer_ == 0) return;
  const std::optional<platform::SoundPositions> positions = platform::SoundBufferPositions(buffer_);
  if (!positions) return;
  const uint32_t ring = kSegments * segment_size_;
  played_ += (positions->play + ring - last_play_) % ring;
  last_play_ = positions->play;
  if (played_ >= data_end_) {
    StopLocked();
    return;
  }
  const auto play_segment = static_cast<int32_t>(positions->play / segment_size_);
  const auto write_segment = static_cast<int32_t>(positions->write / segment_size_);
  // One segment a tick would fall behind: a segment plays for less than a tick.
  while (next_segment_ != play_segment && next_segment_ != write_segment &&
         FillSegment(next_segment_)) {
    next_segment_ = (next_segment_ + 1) % kSegments;
  }
  if (fading_ && !AdvanceFade(volume_, fade_step_, kSeVolumeFloor)) {
    platform::SetSoundBufferVolume(buffer_, volume_);
  }
}

// Fades and volumes.

bool AdpcmBgm::StartFadeLocked(int32_t next_track, int32_t ms) {
  if (next_track == current_track_) return false;
  if (state_ == kBgmIdle) return true;
  // A fade under way takes the new track and a new step from the present volume.
  current_track_ = next_track;
  fading_ = true;
  fade_step_ = FadeStep(volume_, kSeVolumeFloor, ms, kTimerMs);
  return false;
}

void AdpcmBgm::ApplyVolume(int32_t volume) {
  volume_ = volume;
  platform::SetSoundBufferVolume(buffer_, volume_);
}

void AdpcmBgm::SetVolume(int32_t level) {
  Locked([&] { ApplyVolume(BgmLevelVolume(level)); });
}

// Life of the timer and the buffer.

bool AdpcmBgm::Init() {
  DebugPrint("InitADPCM\n");
  return StartTimer(kTimerMs);
}

void AdpcmBgm::Release() {
  busy_ = true;
  KillTimer();
  busy_ = false;
  Locked([&] {
    StopLocked();
    file_.Close();
    platform::ReleaseSoundBuffer(buffer_);
    buffer_ = 0;
    FreeConversion();
  });
}

}  // namespace zr3
