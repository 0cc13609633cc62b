// The MIDI output's synthesiser on FluidSynth, rendering at the device's rate.
#include <fluidsynth.h>

#include <array>
#include <filesystem>
#include <system_error>

#include "platform/audio.h"
#include "platform/midi_synth.h"

namespace platform::detail {

namespace {

// MIDI has sixteen channels, numbered 0 to 15 in the low four bits of a status byte.
constexpr int kChannels = 16;
constexpr int kResetAllControllers = 121;
// The length of left_ and right_, so Render must never ask FluidSynth for more frames than this in
// one call.
constexpr size_t kChunkFrames = 512;
// The factor takes a sample to the 16-bit range: 0.5 becomes 16384.
constexpr float kSampleScale = 32768.0f;  // FluidSynth renders -1..1

// The General MIDI soundfonts Debian installs, the fuller first.
constexpr std::array<const char*, 3> kSoundFontPlaces = {
    "/usr/share/sounds/sf2/FluidR3_GM.sf2",
    "/usr/share/sounds/sf2/default-GM.sf2",
    "/usr/share/sounds/sf2/TimGM6mb.sf2",
};

// Owns both FluidSynth handles from construction on. Messages change the synth's state at once and
// ignore their frame argument, so they are heard from the next Render call onwards.
class FluidSynthesiser : public Synthesiser {
 public:
  FluidSynthesiser(fluid_settings_t* settings, fluid_synth_t* synth)
      : settings_(settings), synth_(synth) {}
  ~FluidSynthesiser() override {
    // The synth goes first because it still refers to the settings it was built from.
    delete_fluid_synth(synth_);
    delete_fluid_settings(settings_);
  }
  // A copy would delete the same two handles a second time.
  FluidSynthesiser(const FluidSynthesiser&) = delete;
  FluidSynthesiser& operator=(const FluidSynthesiser&) = delete;

  // The status byte is lowest, then the two data bytes. 0x00643C90 splits into status 0x90,
  // channel 0, data1 0x3C (key 60) and data2 0x64 (velocity 100): a note-on.
  void ShortMessage(uint32_t message, uint64_t /*frame*/) override {
    const int channel = static_cast<int>(message & 0x0F);
    const int data1 = static_cast<int>(message >> 8 & 0x7F);
    const int data2 = static_cast<int>(message >> 16 & 0x7F);
    switch (message & 0xF0) {
      case 0x80:
        fluid_synth_noteoff(synth_, channel, data1);
        break;
      case 0x90:
        // A note-on with velocity 0 is MIDI's other way to end a note, and FluidSynth treats it
        // so.
        fluid_synth_noteon(synth_, channel, data1, data2);
        break;
      case 0xA0:
        fluid_synth_key_pressure(synth_, channel, data1, data2);
        break;
      case 0xB0:
        fluid_synth_cc(synth_, channel, data1, data2);
        break;
      case 0xC0:
        fluid_synth_program_change(synth_, channel, data1);
        break;
      case 0xD0:
        fluid_synth_channel_pressure(synth_, channel, data1);
        break;
      case 0xE0:
        // The bend is a 14-bit number with its low seven bits in data1. The centre position
        // arrives as 0 and 64, which gives 64 * 128 = 8192.
        fluid_synth_pitch_bend(synth_, channel, data1 | data2 << 7);
        break;
      // System messages (0xF0 and up) and words without a status byte are dropped.
      default:
        break;
    }
  }

  // FluidSynth takes the bytes between 0xF0 and 0xF7.
  void LongMessage(std::span<const uint8_t> message, uint64_t /*frame*/) override {
    if (!message.empty() && message.front() == 0xF0) message = message.subspan(1);
    // Each end is tested by itself, so a message lacking either mark passes with its other bytes
    // whole. A bare 0xF0 0xF7 shrinks to nothing and is not sent.
    if (!message.empty() && message.back() == 0xF7) message = message.first(message.size() - 1);
    if (message.empty()) return;
    fluid_synth_sysex(synth_, reinterpret_cast<const char*>(message.data()),
                      static_cast<int>(message.size()), nullptr, nullptr, nullptr, 0);
  }

  void Reset(uint64_t /*frame*/) override {
    // Channel -1 means all channels. The voices are cut off here without their release phase, then
    // controller 121 resets the performance controllers channel by channel.
    fluid_synth_all_sounds_off(synth_, -1);
    for (int channel = 0; channel < kChannels; ++channel) {
      fluid_synth_cc(synth_, channel, kResetAllControllers, 0);
    }
  }

  // Adds to out rather than overwriting it, so the caller must have filled the 2 * frames
  // interleaved floats beforehand. A request of 1200 frames is served as 512, 512 and 176.
  void Render(float* out, size_t frames) override {
    while (frames > 0) {
      const size_t n = std::min(frames, kChunkFrames);
      left_.fill(0.0f);
      right_.fill(0.0f);
      fluid_synth_write_float(synth_, static_cast<int>(n), left_.data(), 0, 1, right_.data(), 0, 1);
      for (size_t i = 0; i < n; ++i) {
        out[2 * i] += left_[i] * kSampleScale;
        out[2 * i + 1] += right_[i] * kSampleScale;
      }
      out += 2 * n;
      frames -= n;
    }
  }

  // Voices in their release phase still count, so this stays true after the last note-off until
  // the tails have died away.
  bool Sounding() override { return fluid_synth_get_active_voice_count(synth_) > 0; }

 private:
  fluid_settings_t* settings_;
  fluid_synth_t* synth_;
  std::array<float, kChunkFrames> left_{};
  std::array<float, kChunkFrames> right_{};
};

// FluidSynth's default gain of 0.2 plays a tune about 14 dB below the same tune recorded as
// WAV at the same volume setting; 1.0 brings the two within a decibel and keeps headroom.
constexpr double kSynthGain = 1.0;

// Errors stay on stderr; FluidSynth's notes about the soundfont's contents do not.
void QuietFluidLog() {
  for (int level : {FLUID_WARN, FLUID_INFO, FLUID_DBG}) {
    // The log handlers belong to the whole process, not to one synth, and a null handler discards
    // the level's messages.
    fluid_set_log_function(level, nullptr, nullptr);
  }
}

}  // namespace

std::string DefaultSoundFont() {
  for (const char* place : kSoundFontPlaces) {
    std::error_code error;
    // The error_code overload does not throw, so a place that cannot be examined is passed over
    // like a missing one.
    if (std::filesystem::is_regular_file(place, error)) return place;
  }
  return {};
}

// Returns null on failure with the reason in error, which must point to a string.
std::unique_ptr<Synthesiser> MakeFluidSynthesiser(const std::string& soundfont,
                                                  std::string* error) {
  QuietFluidLog();
  std::error_code missing;
  if (soundfont.empty() || !std::filesystem::is_regular_file(soundfont, missing)) {
    *error = soundfont.empty() ? "no General MIDI soundfont found" : "no soundfont at " + soundfont;
    return nullptr;
  }
  fluid_settings_t* settings = new_fluid_settings();
  if (settings == nullptr) {
    *error = "FluidSynth cannot start";
    return nullptr;
  }
  // The rate has to be set before new_fluid_synth, which reads it when it builds the synth.
  fluid_settings_setnum(settings, "synth.sample-rate", static_cast<double>(kOutputRate));
  fluid_settings_setnum(settings, "synth.gain", kSynthGain);
  fluid_synth_t* synth = new_fluid_synth(settings);
  if (synth == nullptr) {
    // No object owns the settings yet, so they are released by hand.
    delete_fluid_settings(settings);
    *error = "FluidSynth cannot start";
    return nullptr;
  }
  // From here the object owns both handles, and the early return below frees them through its
  // destructor.
  auto result = std::make_unique<FluidSynthesiser>(settings, synth);
  // The 1 makes FluidSynth reassign the channels' presets from the newly loaded font.
  if (fluid_synth_sfload(synth, soundfont.c_str(), 1) == FLUID_FAILED) {
    *error = "FluidSynth cannot load the soundfont " + soundfont;
    return nullptr;
  }
  return result;
}

}  // namespace platform::detail
