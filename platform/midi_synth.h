// The synthesiser behind the MIDI output (midi.h): FluidSynth for players, and a recording one
// that tests install to see every message with the output frame it sounded at.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace platform::detail {

// Called only from the thread that renders the sound, with the mixer locked.
class Synthesiser {
 public:
  virtual ~Synthesiser() = default;
  // A channel message (status | data1 << 8 | data2 << 16) or a system-exclusive message
  // (0xF0 and its data) due at output frame `frame`: everything before it has been rendered.
  virtual void ShortMessage(uint32_t message, uint64_t frame) = 0;
  virtual void LongMessage(std::span<const uint8_t> message, uint64_t frame) = 0;
  // Every note silenced at once, every controller back to its default.
  virtual void Reset(uint64_t frame) = 0;
  // Adds the next frames of 44.1 kHz stereo (left, right, ... on the 16-bit scale) into out.
  virtual void Render(float* out, size_t frames) = 0;
  // A note still sounds (also while it is released); a synthesiser that sounds nothing is not
  // rendered.
  virtual bool Sounding() = 0;
};

// FluidSynth with one soundfont; null, with the reason in *error, when it cannot start.
std::unique_ptr<Synthesiser> MakeFluidSynthesiser(const std::string& soundfont, std::string* error);
// The first soundfont of the usual General MIDI places that exists; empty when none does.
std::string DefaultSoundFont();

// Records what it is sent and renders silence; a note sounds from its note-on to its note-off
// or a reset.
class RecordingSynthesiser : public Synthesiser {
 public:
  struct Message {
    uint64_t frame = 0;
    std::vector<uint8_t> bytes;  // a short message's 1 to 3 bytes; empty for a reset
  };

  void ShortMessage(uint32_t message, uint64_t frame) override;
  void LongMessage(std::span<const uint8_t> message, uint64_t frame) override;
  void Reset(uint64_t frame) override;
  void Render(float* out, size_t frames) override;
  bool Sounding() override;

  // A copy of what has been sent so far, and forgetting it.
  std::vector<Message> Messages() const;
  void Clear();
  // The frames it was asked to render since it was made.
  uint64_t RenderedFrames() const;

 private:
  mutable std::mutex mutex_;
  std::vector<Message> messages_;
  std::set<uint32_t> notes_;  // channel << 8 | key of each note sounding
  uint64_t rendered_frames_ = 0;
};

// From now on the MIDI output plays through synth (a test's recording synthesiser); null goes
// back to loading FluidSynth at the next OpenMidiOutput.
void UseSynthesiser(std::shared_ptr<Synthesiser> synth);
// Waits for a soundfont still loading in the background (the audio device closes).
void JoinSynthesiserLoader();
// Closes the stream and the sequencer device, drops what waits to be sounded, the synthesiser
// and its reverb tail, as before the first OpenMidiOutput: the tests open the output one after
// another in a process, the game once. Called with the audio device closed.
void ForgetMidiOutput();

}  // namespace platform::detail
