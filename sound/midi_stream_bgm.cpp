#include "sound/midi_stream_bgm.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "engine/log.h"
#include "engine/shell.h"
#include "platform/midi.h"

namespace zr3 {

namespace {

constexpr uint32_t kControlChange = 0xB0;
constexpr uint32_t kVolumeController = 7;

// The diagnostic of a failing stream operation: what failed and the block (or stream) it
// concerned.
std::string StreamFailure(const char* what, uint64_t data) {
  char text[64];
  std::snprintf(text, sizeof text, "%s DATA=%d", what, static_cast<int>(data));
  return text;
}

}  // namespace

MidiStreamBgm MidiStreamBgmPlayer;

size_t MidiStreamBgm::block_count() const {
  std::lock_guard lock(mutex_);
  return stream_.blocks.size();
}

MidiChannelVolumes MidiStreamBgm::channel_volumes() const {
  std::lock_guard lock(mutex_);
  return channel_volumes_;
}

// Playing.

bool MidiStreamBgm::Refused(int32_t track) const {
  return !MidiAvailable || track == current_track_ || track < 0 || track >= kBgmTracks;
}

bool MidiStreamBgm::Play(int32_t track) {
  DropQueuedPlay();
  if (Locked([&] { return Refused(track); })) return false;
  // A running fade finishes first.
  WaitFade();
  Stop();
  return Open(track) && Start();
}

bool MidiStreamBgm::Open(int32_t track) {
  return Locked([&] {
    const std::optional<std::string> path = MidiTrackPath(track);
    DebugPrint("StreamSetupStart\n");
    if (!path || stream_open_) return false;
    const uint64_t serial = ++stream_serial_;
    if (!platform::OpenMidiStream(
            [this, serial](uint32_t block) { OnMidiBufferDone(serial, block); })) {
      return false;
    }
    stream_open_ = true;
    DebugPrint("StreamOpenOk\n");
    if (!LoadFile(*path)) {
      DebugPrint("StreamErrClose\n");
      CloseStream();
      return false;
    }
    DebugPrint("StreamXchageOk\n");
    platform::SetMidiStreamDivision(stream_.division);
    current_track_ = track;
    state_ = kBgmOpened;
    looping_ = GetBgmLoopRecord(track).loop != kBgmPlayOnce;
    return true;
  });
}

// A song without a single record would never report an end.
bool MidiStreamBgm::LoadFile(const std::string& path) {
  return LoadMidiStream(path, channel_volumes_, stream_) && !stream_.blocks.empty();
}

bool MidiStreamBgm::Start() {
  const bool started = Locked([&] {
    if (state_ != kBgmOpened || !stream_open_) return false;
    QueueBlock(0);
    if (stream_.blocks.size() > 1) QueueBlock(1);
    // Playing before the restart, so that a song that ends during the wait below ends the
    // player.
    state_ = kBgmPlaying;
    if (!platform::RestartMidiStream()) {
      NoteDiagnostic(StreamFailure("StreamRestart", stream_serial_));
      state_ = kBgmOpened;
      return false;
    }
    return true;
  });
  if (!started) return false;
  Wait(kStartWaitMs);
  return true;
}

void MidiStreamBgm::QueueBlock(uint32_t block) {
  if (!platform::QueueMidiBlock(stream_.blocks[block], block)) {
    NoteDiagnostic(StreamFailure("StreamOut", block));
  }
}

// Each finished block queues the one two further on, so that two are always in flight.
void MidiStreamBgm::OnMidiBufferDone(uint64_t serial, uint32_t block) {
  {
    std::lock_guard lock(mutex_);
    if (serial != stream_serial_ || !stream_open_ || state_ != kBgmPlaying) return;
    const size_t count = stream_.blocks.size();
    const size_t next = size_t{block} + 2;
    if (looping_) {
      QueueBlock(static_cast<uint32_t>(next % count));
    } else if (next < count) {
      QueueBlock(static_cast<uint32_t>(next));
    } else if (next > count) {
      // The last block has played. The stream cannot be closed from here: the next tick or
      // main-thread call closes it. A fade's queued track still follows.
      if (fading_) QueuePlay(current_track_);
      state_ = kBgmIdle;
      current_track_ = -1;
      fading_ = false;
      end_pending_ = true;
    }
  }
  PostNoticeIfNoted();
}

void MidiStreamBgm::FinishPending() {
  if (std::exchange(end_pending_, false) && stream_open_) CloseStream();
}

// Also closes the stream that a failed Start left open.
void MidiStreamBgm::StopLocked() {
  if (!stream_open_) return;
  // Blocks that the stream still reports are not queued again.
  state_ = kBgmOpened;
  current_track_ = -1;
  CloseStream();
  state_ = kBgmIdle;
  fading_ = false;
}

void MidiStreamBgm::CloseStream() {
  platform::StopMidiStream();
  platform::ResetMidiOutput();
  platform::CloseMidiStream();
  stream_open_ = false;
  FreeMidiStream(stream_);
}

// Read under the lock: the sound thread marks the end and makes the player idle in one locked
// step, and the song is closed before its end is reported, also while a tick is closing it.
int32_t MidiStreamBgm::GetState() {
  return Locked([&] { return state_.load(); });
}

// The fade.

// A fade under way ignores the call.
bool MidiStreamBgm::StartFadeLocked(int32_t next_track, int32_t ms) {
  if (next_track == current_track_) return false;
  if (state_ != kBgmPlaying) return true;
  if (fading_) return false;
  if (timer_ == 0) {
    // Without ticks the fade would never end: the change is immediate.
    StopLocked();
    return true;
  }
  current_track_ = next_track;
  fade_total_ = std::max(ms / static_cast<int32_t>(kTimerMs), 1);
  fade_ticks_left_ = fade_total_;
  fading_ = true;
  return false;
}

void MidiStreamBgm::Tick() {
  if (fading_ && state_ == kBgmPlaying) StepFade();
}

// Every channel's volume falls from its average in equal steps; the last tick stops the song
// and hands the queued track to the main thread.
void MidiStreamBgm::StepFade() {
  --fade_ticks_left_;
  const auto left = static_cast<uint32_t>(std::max(fade_ticks_left_, 0));
  for (uint32_t channel = 0; channel < channel_volumes_.size(); ++channel) {
    const uint32_t value = channel_volumes_[channel] / static_cast<uint32_t>(fade_total_) * left;
    platform::SendMidiShortMessage(kControlChange | channel | kVolumeController << 8 | value << 16);
  }
  if (fade_ticks_left_ <= 0) EndFade();
}

void MidiStreamBgm::WaitFade() {
  PumpMessages();
  PumpWhileFading(fading_);
}

// Life of the timer.

bool MidiStreamBgm::Init() {
  DebugPrint("InitMidiStream\n");
  OpenMidiDevice();
  const bool timed = StartTimer(kTimerMs);
  DebugPrint("InitMidiStream\n");
  return timed;
}

void MidiStreamBgm::Release() {
  KillTimer();
}

}  // namespace zr3
