#include "sound/mci_midi_bgm.h"

#include <optional>
#include <string>

#include "engine/log.h"
#include "engine/shell.h"
#include "platform/midi.h"
#include "sound/midi_stream.h"

namespace zr3 {

MciMidiBgm MciMidiBgmPlayer;

bool MciMidiBgm::Play(int32_t track) {
  if (!MidiAvailable || track == current_track_ || track < 0 || track >= kBgmTracks) return false;
  if (state_ == kBgmPlaying) Stop();
  return Open(track) && Start();
}

bool MciMidiBgm::Open(int32_t track) {
  const std::optional<std::string> path = MidiTrackPath(track);
  const std::optional<uint32_t> device = path ? platform::OpenSequencer(*path) : std::nullopt;
  if (!device) return false;
  device_ = *device;
  opened_ = true;
  current_track_ = track;
  state_ = kBgmOpened;
  looping_ = GetBgmLoopRecord(track).loop != kBgmPlayOnce;
  return true;
}

bool MciMidiBgm::PlayFromStart() {
  if (!platform::PlaySequencer(device_)) {
    Stop();
    return false;
  }
  state_ = kBgmPlaying;
  return true;
}

// Playing before the wait: a song that ends during it ends the player (or loops).
bool MciMidiBgm::Start() {
  if (state_ != kBgmOpened || !PlayFromStart()) return false;
  Wait(kStartWaitMs);
  return true;
}

void MciMidiBgm::StopLocked() {
  if (state_ == kBgmIdle) return;
  state_ = kBgmIdle;
  current_track_ = -1;
  platform::StopSequencer(device_);
  platform::CloseSequencer(device_);
  opened_ = false;
  fading_ = false;
}

bool MciMidiBgm::StartFadeLocked(int32_t next_track, int32_t /*ms*/) {
  if (next_track == current_track_) return false;
  if (state_ != kBgmIdle) {
    current_track_ = next_track;
    fading_ = true;
    StopLocked();
  }
  return true;
}

bool MciMidiBgm::Init() {
  DebugPrint("InitMidi\n");
  OpenMidiDevice();
  return true;
}

// The end of the file: a looping track starts again at once (without the start's wait, which
// a song shorter than the wait would nest without end), a once-only track stops.
void MciMidiBgm::OnMciNotify(uint32_t flags, uint32_t device_id) {
  if (!opened_ || device_id != device_ || (flags & platform::kMediaNotifySuccessful) == 0) return;
  if (looping_) {
    state_ = kBgmOpened;
    PlayFromStart();
  } else {
    Stop();
  }
}

}  // namespace zr3
