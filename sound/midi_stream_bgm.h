// The MIDI stream player ("BGM" 3): each track's standard MIDI file, "MIDI_GM\ZR3GMnnn.MID",
// converted into stream blocks that the MIDI stream plays two at a time: each block that
// finishes queues the one two further on, looping back to the first blocks without a gap or
// ending the song. A fade lowers every channel's volume controller over the fade's ticks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sound/bgm_back_end.h"
#include "sound/midi_stream.h"

namespace zr3 {

class MidiStreamBgm : public BgmBackEnd {
 public:
  static constexpr uint32_t kTimerMs = 100;
  static constexpr uint32_t kStartWaitMs = 800;

  bool Open(int32_t track) override;
  bool Play(int32_t track) override;
  bool Start() override;
  void WaitFade() override;
  int32_t GetState() override;
  bool Init() override;
  void Release() override;

  // A block of the stream opened as `serial` has played (the audio thread).
  void OnMidiBufferDone(uint64_t serial, uint32_t block);
  // The blocks of the song opened, and each channel's fade start.
  size_t block_count() const;
  MidiChannelVolumes channel_volumes() const;

 private:
  // Each of these runs under the lock.
  bool Refused(int32_t track) const;
  bool LoadFile(const std::string& path);
  void QueueBlock(uint32_t block);
  void StopLocked() override;
  void CloseStream();
  // Closes the stream of a song that ended.
  void FinishPending() override;
  bool StartFadeLocked(int32_t next_track, int32_t ms) override;
  void Tick() override;
  void StepFade();

  // The last block played once: the stream is closed by the next tick or main-thread call.
  bool end_pending_ = false;
  MidiStream stream_;
  MidiChannelVolumes channel_volumes_{};
  bool stream_open_ = false;
  uint64_t stream_serial_ = 0;  // of the stream opened last
  bool looping_ = false;
  int32_t fade_total_ = 0;
  int32_t fade_ticks_left_ = 0;
};

extern MidiStreamBgm MidiStreamBgmPlayer;

}  // namespace zr3
