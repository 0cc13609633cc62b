// The sequencer player ("BGM" 2): each track's standard MIDI file, "MIDI_GM\ZR3GMnnn.MID",
// handed whole to the sequencer device, which reports the end of the file; a looping track
// starts again from its beginning. No volume control and no fade: a fade changes the track at
// once.
#pragma once

#include <cstdint>

#include "sound/bgm_back_end.h"

namespace zr3 {

class MciMidiBgm : public BgmBackEnd {
 public:
  static constexpr uint32_t kStartWaitMs = 800;

  bool Open(int32_t track) override;
  bool Play(int32_t track) override;
  bool Start() override;
  bool Init() override;
  void OnMciNotify(uint32_t flags, uint32_t device_id) override;

  // The sequencer device while a track is open, else 0.
  uint32_t device() const { return opened_ ? device_ : 0; }

 private:
  bool PlayFromStart();
  // Stop takes the lock around it; nothing else here needs it, as the player has no timer.
  void StopLocked() override;
  // Stops at once; the fading flag stands for the switch to the next track.
  bool StartFadeLocked(int32_t next_track, int32_t ms) override;

  uint32_t device_ = 0;
  bool opened_ = false;
  bool looping_ = false;
};

extern MciMidiBgm MciMidiBgmPlayer;

}  // namespace zr3
