#include "sound/wave_bgm.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "engine/log.h"
#include "engine/path.h"
#include "engine/settings.h"
#include "engine/shell.h"
#include "engine/timers.h"
#include "engine/ui/sjis.h"
#include "platform/files.h"
#include "platform/riff.h"
#include "sound/music_volume.h"
#include "sound/sound_effects.h"

namespace zr3 {

namespace {

constexpr uint32_t kFrameBytes = 4;  // one 16-bit stereo frame
constexpr int32_t kReleaseWaitUnits = 60;

const SjisLiteral kBufferFailed("セカンド・バッファの作成に失敗");
const SjisLiteral kLockMisplaced("バッファのロック位置がおかしい");

// The second place the music files are looked for: the "MediaRoot" setting, else the program
// directory.
std::string MediaRoot() {
  std::string root = LoadSettingText("MediaRoot").value_or("");
  if (root.empty()) return ProgramDirectory();
  if (root.back() != '/') root += '/';
  return root;
}

void TracePath(const std::optional<std::string>& path) {
  DebugPrint(path ? path->c_str() : "");
  DebugPrint("\n");
}

}  // namespace

WaveBgm WaveBgmPlayer;

platform::SoundBufferId WaveBgm::buffer() const {
  std::lock_guard lock(mutex_);
  return buffer_;
}

bool WaveBgm::cd_mode() const {
  std::lock_guard lock(mutex_);
  return cd_mode_;
}

// Playing.

bool WaveBgm::Refused(int32_t track) const {
  // Track numbers outside the table name no file.
  return !SoundAvailable || track == current_track_ || track < 0 || track >= kBgmTracks;
}

bool WaveBgm::Play(int32_t track) {
  DropQueuedPlay();
  std::optional<bool> cd_track = Locked([&]() -> std::optional<bool> {
    if (Refused(track)) return std::nullopt;
    if (state_ == kBgmPlaying) StopLocked();
    return GetBgmLoopRecord(track).cd_track != 0;
  });
  if (!cd_track) return false;
  if (*cd_track != cd_mode()) {
    Release();
    Locked([&] { cd_mode_ = *cd_track; });
    Init();
  }
  return Open(track) && Start();
}

bool WaveBgm::Open(int32_t track) {
  return Locked([&] {
    const bool opened = cd_mode_ ? OpenCd(track) : OpenWave(track);
    if (opened) state_ = kBgmOpened;
    return opened;
  });
}

std::optional<std::string> WaveBgm::MakeWavePath(int32_t track) const {
  char name[24];
  std::snprintf(name, sizeof name, "WAVEDVD\\ZR3WV%03d.WAV", static_cast<int>(track));
  std::optional<std::string> path = MakePath(name, ProgramDirectory());
  TracePath(path);
  if (path && platform::FileExists(*path)) return path;
  path = MakePath(std::string("ZR3_WIN\\") + name, MediaRoot());
  TracePath(path);
  return path;
}

bool WaveBgm::OpenWaveFile(const std::string& path) {
  if (!file_.OpenRead(path)) return false;
  const int64_t size = file_.Size();
  auto read = [this](uint64_t offset, uint8_t* out, size_t bytes) {
    return offset <= UINT32_MAX && file_.Seek(static_cast<uint32_t>(offset)) &&
           file_.Read(out, static_cast<uint32_t>(bytes)) == bytes;
  };
  std::optional<platform::RiffWalker> chunks =
      size > 0 ? platform::OpenRiff(read, static_cast<uint64_t>(size), platform::FourCc("WAVE"))
               : std::nullopt;
  std::optional<platform::RiffChunk> data =
      chunks ? chunks->Find(platform::FourCc("data")) : std::nullopt;
  // Reads are placed by 32-bit offsets from the start of the file.
  if (!data || data->offset > UINT32_MAX - uint64_t{data->size}) {
    ReportDamagedMusicFile(path, "no RIFF WAVE data chunk within the file");
    file_.Close();
    return false;
  }
  // Whole frames only: a stray byte at the end would shift every sample after the loop.
  data_size_ = data->size / kFrameBytes * kFrameBytes;
  data_offset_ = static_cast<uint32_t>(data->offset);
  return true;
}

bool WaveBgm::OpenWave(int32_t track) {
  if (buffer_ == 0) return false;
  const std::optional<std::string> path = MakeWavePath(track);
  if (!path || !OpenWaveFile(*path)) return false;
  current_track_ = track;
  const BgmLoopRecord record = GetBgmLoopRecord(track);
  // 176.4 bytes a millisecond, on a frame boundary.
  loop_start_ = static_cast<uint32_t>(uint64_t{record.loop_start_ms} * 1764 / 10) & ~3u;
  looping_ = record.loop != kBgmPlayOnce && data_size_ > 0;
  // A loop start that the data does not reach loops the whole track.
  if (loop_start_ >= data_size_) loop_start_ = 0;
  wave_count_ = 0;
  end_block_ = -1;
  platform::SetSoundBufferPosition(buffer_, 0);
  for (int32_t n = 0; n < kPrefillBlocks; ++n) FillWaveBlock(n);
  next_block_ = kPrefillBlocks;
  ApplyVolume(BgmLevelVolume(static_cast<int32_t>(Settings.BgmVolume)));
  return true;
}

bool WaveBgm::Start() {
  return Locked([&] { return StartLocked(); });
}

bool WaveBgm::StartLocked() {
  if (cd_mode_) return StartCd();
  if (state_ != kBgmOpened) return false;
  platform::PlaySoundBuffer(buffer_, true);
  state_ = kBgmPlaying;
  DebugPrint("WavePlayOk\n");
  return true;
}

void WaveBgm::StopLocked() {
  if (state_ == kBgmIdle) return;
  if (cd_mode_) {
    cd_.Close();
  } else {
    platform::StopSoundBuffer(buffer_);
    DebugPrint(platform::SoundBufferPlaying(buffer_) ? "Wave Stop Error\n" : "WaveStopOk\n");
    file_.Close();
    end_block_ = -1;
  }
  current_track_ = -1;
  fading_ = false;
  state_ = kBgmIdle;
}

// Filling the buffer.

bool WaveBgm::FillWaveBlock(int32_t n) {
  if (!file_.IsOpen()) {
    DebugPrint("not open mmio\n");
    return false;
  }
  const std::optional<platform::SoundLock> lock =
      platform::LockSoundBuffer(buffer_, static_cast<uint32_t>(n) * kBlockSize, kBlockSize);
  if (!lock) return false;
  if (lock->second_bytes != 0) {
    platform::UnlockSoundBuffer(buffer_);
    NoteDiagnostic(kLockMisplaced);
    return false;
  }
  const bool filled = ReadBlock(lock->first, n);
  platform::UnlockSoundBuffer(buffer_);
  return filled;
}

// Fills one block from the data, going on from the loop start as often as the data ends inside
// it; a once-only track pads with silence and marks its end block. Every read is placed by its
// own seek, and the read count changes only when the whole block was read, so a failed block is
// read again from the same place at the next tick.
bool WaveBgm::ReadBlock(uint8_t* out, int32_t n) {
  uint32_t count = wave_count_;
  uint32_t filled = 0;
  while (filled < kBlockSize) {
    if (count == data_size_) {
      if (!looping_) {
        std::fill(out + filled, out + kBlockSize, uint8_t{0});
        if (end_block_ == -1) end_block_ = n;
        break;
      }
      count = loop_start_;
    }
    const uint32_t part = std::min(data_size_ - count, kBlockSize - filled);
    if (!file_.Seek(data_offset_ + count) || file_.Read(out + filled, part) != part) return false;
    count += part;
    filled += part;
  }
  wave_count_ = count;
  return true;
}

void WaveBgm::Tick() {
  if (cd_mode_ && state_ == kBgmPlaying) {
    UpdateCd();
  } else if (!cd_mode_ && state_ == kBgmPlaying && buffer_ != 0) {
    UpdateWave();
  }
}

// One tick: stops at the end block, refills the block behind the play position, and advances a
// fade; the track queued by the fade is handed to the main thread.
void WaveBgm::UpdateWave() {
  const std::optional<platform::SoundPositions> positions = platform::SoundBufferPositions(buffer_);
  if (!positions) return;
  const auto play_block = static_cast<int32_t>(positions->play / kBlockSize);
  const auto write_block = static_cast<int32_t>(positions->write / kBlockSize);
  if (play_block == end_block_) {
    StopLocked();
    return;
  }
  if (next_block_ != play_block && next_block_ != write_block && FillWaveBlock(next_block_)) {
    next_block_ = (next_block_ + 1) % kBlocks;
  }
  if (fading_ && !AdvanceFade(volume_, fade_step_, kSeVolumeFloor, "WaveFadeOutEnd\n")) {
    platform::SetSoundBufferVolume(buffer_, volume_);
  }
}

// Fades and volumes.

// A fade under way only takes the new track.
bool WaveBgm::StartFadeLocked(int32_t next_track, int32_t ms) {
  if (fading_) {
    current_track_ = next_track;
    return false;
  }
  if (next_track == current_track_) return false;
  if (state_ == kBgmIdle) return true;
  current_track_ = next_track;
  if (cd_mode_) {
    // Without a volume control on the disc's output the fade is an immediate stop, which
    // forgets the queued track.
    if (!cd_.HasVolumeControl()) {
      StopLocked();
      return false;
    }
    fading_ = true;
    cd_fade_step_ = FadeStep(cd_level_, 0, ms, kTimerMs);
    DebugPrint("CDFadeOutStart\n");
    return false;
  }
  fading_ = true;
  fade_step_ = FadeStep(volume_, kSeVolumeFloor, ms, kTimerMs);
  DebugPrint("WaveFadeOutStart\n");
  return false;
}

void WaveBgm::WaitFade() {
  DebugPrint("WaveFadeOutWaitStart\n");
  PumpWhileFading(fading_);
  DebugPrint("WaveFadeOutWaitEnd\n");
}

void WaveBgm::ApplyVolume(int32_t volume) {
  volume_ = volume;
  platform::SetSoundBufferVolume(buffer_, volume_);
}

void WaveBgm::SetVolume(int32_t level) {
  Locked([&] {
    if (cd_mode_) {
      if (cd_.HasVolumeControl()) cd_level_ = cd_.SetLevel(CdSettingLevel(level));
    } else if (buffer_ != 0) {
      ApplyVolume(BgmLevelVolume(level));
    }
  });
}

void WaveBgm::SetFadeLevel(int32_t level) {
  Locked([&] {
    if (cd_mode_ || buffer_ == 0) return;
    const int64_t top = BgmLevelVolume(static_cast<int32_t>(Settings.BgmVolume));
    const int64_t volume = top - (top - kSeVolumeFloor) * level / 256;
    ApplyVolume(static_cast<int32_t>(
        std::clamp<int64_t>(volume, platform::kVolumeMin, platform::kVolumeMax)));
  });
}

// Life of the buffer and the timer.

bool WaveBgm::Init() {
  return cd_mode() ? InitCd() : InitWave();
}

void WaveBgm::Release() {
  if (cd_mode()) {
    ReleaseCd();
  } else {
    ReleaseWave();
  }
}

bool WaveBgm::InitWave() {
  if (!SoundAvailable) return false;
  DebugPrint("InitWave\n");
  const bool made = Locked([&] {
    if (buffer_ == 0) {
      buffer_ = platform::CreateSoundBuffer(platform::AudioFormat{}, kBlocks * kBlockSize);
    }
    if (buffer_ == 0) NoteDiagnostic(kBufferFailed);
    return buffer_ != 0;
  });
  if (!made) return false;
  if (StartTimer(kTimerMs)) return true;
  // Without its timer the player could never end a fade.
  Locked([&] {
    platform::ReleaseSoundBuffer(buffer_);
    buffer_ = 0;
  });
  return false;
}

void WaveBgm::ReleaseWave() {
  DebugPrint("TimerWaitChk\n");
  busy_ = true;
  DebugPrint("TimerWaitOk\n");
  if (KillTimer()) {
    DebugPrint("TimerKillOk\n");
    DebugPrint("TimerEndOk\n");
  } else {
    DebugPrint("TimerKillError\n");
  }
  StartTimerC(kReleaseWaitUnits);
  WaitTimerC();
  Locked([&] {
    StopLocked();
    file_.Close();
    DebugPrint("mmioCloseOk\n");
    platform::ReleaseSoundBuffer(buffer_);
    buffer_ = 0;
  });
  DebugPrint("WaveReleaseOk\n");
  busy_ = false;
}

// CD mode: the disc track of the loop record, played through the disc-audio device; the fade
// lowers the disc's volume control.

bool WaveBgm::InitCd() {
  DebugPrint("InitCDDA\n");
  Locked([&] { cd_.FindVolumeControl(true); });
  StartTimer(kTimerMs);
  return true;
}

void WaveBgm::ReleaseCd() {
  busy_ = true;
  KillTimer();
  busy_ = false;
}

bool WaveBgm::OpenCd(int32_t track) {
  if (!cd_.Open()) return false;
  current_track_ = track;
  cd_track_ = DiscTrack(track);
  if (cd_.HasVolumeControl()) cd_level_ = cd_.SetLevel(CdSettingLevel(Settings.BgmVolumeCD));
  looping_ = GetBgmLoopRecord(track).loop != kBgmPlayOnce;
  return true;
}

bool WaveBgm::StartCd() {
  if (state_ != kBgmOpened) return false;
  if (!cd_.PlayTrack(cd_track_)) {
    StopLocked();
    return false;
  }
  state_ = kBgmPlaying;
  DebugPrint("CDPlayOk\n");
  return true;
}

// One tick in CD mode: the fade lowers the level and ends below 0.
void WaveBgm::UpdateCd() {
  if (!fading_ || AdvanceFade(cd_level_, cd_fade_step_, -1, "CDFadeOutEnd\n")) return;
  if (cd_.HasVolumeControl()) cd_level_ = cd_.SetLevel(cd_level_);
}

void WaveBgm::OnMciNotify(uint32_t flags, uint32_t device_id) {
  Locked([&] {
    if (!cd_mode_ || !cd_.Sent(device_id) || (flags & platform::kCdPlayFinished) == 0) return;
    // The end of a looping disc track plays it again from its start.
    if (looping_) {
      state_ = kBgmOpened;
      StartCd();
    } else {
      StopLocked();
    }
  });
}

void WaveBgm::OnDeviceChange(uint32_t event) {
  Locked([&] {
    if (cd_mode_ && event == platform::kDeviceRemoved && state_ == kBgmPlaying) StopLocked();
  });
}

}  // namespace zr3
