// The headless sound output: the mix is rendered on the virtual clock, as time passes, into a
// capture that tests read.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/clock.h"

namespace platform::detail {
class Mixer;
}

namespace platform::headless {

class VirtualClock;

struct AudioCapture {
  uint64_t first_frame = 0;      // output frame of samples[0], counted from the device's opening
  std::vector<int16_t> samples;  // left, right, left, ...
};

// Test hooks on the live headless backend.
// Renders up to the present virtual time and returns what the device put out since it opened
// (at least the latest BackendOptions::kept_audio_ms, and at most twice that).
const AudioCapture& CapturedAudio();
void ClearCapturedAudio();
// Writes the capture as a 44.1 kHz 16-bit stereo WAV file.
bool WriteCapturedAudio(const std::string& path);
// While set, opening the sound device fails, as on a machine without one.
void RefuseAudioDevice(bool refuse);

// The headless backend's sound output. Output frame f belongs to virtual millisecond
// f * 1000 / 44100 after the opening; the mix is rendered up to the present whenever the audio
// service is used and every 10 ms of virtual time, so timed reactions happen on time.
class HeadlessAudio {
 public:
  // Keeps the latest kept_ms of the output readable.
  HeadlessAudio(VirtualClock& clock, uint32_t kept_ms);
  ~HeadlessAudio();
  HeadlessAudio(const HeadlessAudio&) = delete;
  HeadlessAudio& operator=(const HeadlessAudio&) = delete;

  bool Open(detail::Mixer* mixer);
  void Close();
  void CatchUp();
  // The clock jumped (after a CatchUp): the output goes on from the new time.
  void ClockSet();

  const AudioCapture& Capture();
  void ClearCapture();
  void set_refuse(bool refuse) { refuse_ = refuse; }

 private:
  void Keep(const std::vector<int16_t>& samples);

  HeadlessAudio* previous_live_;
  VirtualClock& clock_;
  size_t kept_samples_;
  detail::Mixer* mixer_ = nullptr;
  TimerId timer_ = 0;
  bool refuse_ = false;
  // The output counts the virtual milliseconds that passed since the opening, across jumps.
  uint64_t last_ms_ = 0;
  uint64_t elapsed_ms_ = 0;
  uint64_t frames_ = 0;
  // A voice reporting after its mix may use the audio service again on the same thread.
  std::recursive_mutex mutex_;
  bool rendering_ = false;
  std::vector<int16_t> chunk_;
  AudioCapture capture_;
};

}  // namespace platform::headless
