// The sequencer player ("BGM" 2): each track's standard MIDI file, "MIDI_GM\ZR3GMnnn.MID",
// handed whole to the sequencer device, which reports the end of the file; a looping track
// starts again from its beginning. No volume control and no fade: a fade changes the track at
// once.
#pragma once

#include <atomic>
#include <cstdint>

#include "sound/bgm.h"

namespace zr3 {

class MciMidiBgm : public BgmPlayer {
 public:
  static constexpr uint32_t kStartWaitMs = 800;

  bool Open(int32_t track) override;
  bool Play(int32_t track) override;
  bool Start() override;
  void Stop() override;
  void FadeOut(int32_t next_track, int32_t ms) override;
  void WaitFade() override;
  int32_t GetState() override;
  bool Init() override;
  void OnMciNotify(uint32_t flags, uint32_t device_id) override;

  // The sequencer device while a track is open, else 0.
  uint32_t device() const { return opened_ ? device_ : 0; }

 private:
  bool PlayFromStart();

  uint32_t device_ = 0;
  bool opened_ = false;
  int32_t state_ = kBgmIdle;
  bool looping_ = false;
  std::atomic<bool> switching_{false};
};

extern MciMidiBgm MciMidiBgmPlayer;

}  // namespace zr3
