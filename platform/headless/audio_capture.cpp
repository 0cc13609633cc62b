/*
 * Renders the mixer's output into memory as virtual time passes. The 10 ms timer, the capture's
 * readers and the backend all go through CatchUp, which turns elapsed time into a target frame
 * count, renders the shortfall in chunks and hands them to Keep. Nothing is rendered before Open
 * or after Close. When the clock is set, CatchUp must run before the jump and ClockSet after it.
 * The free functions act on the live instance, which each constructor replaces and the destructor
 * restores.
 */
#include "platform/headless/audio_capture.h"

#include <algorithm>
#include <fstream>

#include "platform/audio.h"
#include "platform/audio_mixer.h"
#include "platform/backend_impl.h"
#include "platform/headless/virtual_clock.h"
#include "platform/riff.h"

namespace platform::headless {
namespace {

constexpr uint32_t kRenderPeriodMs = 10;
// One timer period of output: 441 frames at 44100 Hz.
constexpr size_t kChunkFrames = kOutputRate * kRenderPeriodMs / 1000;

HeadlessAudio* live = nullptr;

// The hooks act on the live headless backend, the default one when none was started.
HeadlessAudio* Live() {
  detail::CurrentBackend();
  return live;
}

}  // namespace

// kept_samples_ counts single samples, two a frame: 1000 ms gives 88200.
HeadlessAudio::HeadlessAudio(VirtualClock& clock, uint32_t kept_ms)
    : previous_live_(live),
      clock_(clock),
      kept_samples_(uint64_t{kept_ms} * kOutputRate / 1000 * 2) {
  live = this;
}

HeadlessAudio::~HeadlessAudio() {
  Close();
  if (live == this) live = previous_live_;
}

bool HeadlessAudio::Open(detail::Mixer* mixer) {
  if (refuse_) return false;
  std::lock_guard lock(mutex_);
  mixer_ = mixer;
  last_ms_ = clock_.Now();
  elapsed_ms_ = 0;
  frames_ = 0;
  capture_ = {};
  timer_ = clock_.StartTimer(kRenderPeriodMs, [this] { CatchUp(); });
  return true;
}

void HeadlessAudio::Close() {
  std::lock_guard lock(mutex_);
  if (mixer_ == nullptr) return;
  clock_.StopTimer(timer_);
  timer_ = 0;
  mixer_ = nullptr;
}

void HeadlessAudio::CatchUp() {
  std::lock_guard lock(mutex_);
  // The recursive mutex lets a voice call back in on the same thread during Render; rendering_
  // stops that call from starting a nested render.
  if (mixer_ == nullptr || rendering_) return;
  const uint64_t now = clock_.Now();
  if (now > last_ms_) elapsed_ms_ += now - last_ms_;
  last_ms_ = now;
  // Worked out from the total, so rounding does not add up: 15 ms gives 661 frames, and 30 ms
  // gives 1323, not 1322.
  const uint64_t target = elapsed_ms_ * kOutputRate / 1000;
  rendering_ = true;
  while (frames_ < target) {
    const size_t frames = std::min<uint64_t>(target - frames_, kChunkFrames);
    chunk_.resize(frames * 2);
    mixer_->Render(chunk_.data(), frames);
    Keep(chunk_);
    frames_ += frames;
  }
  rendering_ = false;
}

void HeadlessAudio::ClockSet() {
  std::lock_guard lock(mutex_);
  last_ms_ = clock_.Now();
}

void HeadlessAudio::Keep(const std::vector<int16_t>& samples) {
  std::vector<int16_t>& kept = capture_.samples;
  if (kept_samples_ == 0) {
    // With nothing kept, first_frame still moves on, so the frame count stays true.
    capture_.first_frame += samples.size() / 2;
    return;
  }
  kept.insert(kept.end(), samples.begin(), samples.end());
  // Dropped in large steps so that keeping stays cheap.
  if (kept.size() > 2 * kept_samples_) {
    // Both sizes are even, so whole frames go and left stays first.
    const size_t drop = kept.size() - kept_samples_;
    kept.erase(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(drop));
    capture_.first_frame += drop / 2;
  }
}

const AudioCapture& HeadlessAudio::Capture() {
  CatchUp();
  return capture_;
}

void HeadlessAudio::ClearCapture() {
  CatchUp();
  std::lock_guard lock(mutex_);
  // The cleared frames are counted, so the next sample keeps its place in the output.
  capture_.first_frame += capture_.samples.size() / 2;
  capture_.samples.clear();
}

const AudioCapture& CapturedAudio() {
  static const AudioCapture none;
  HeadlessAudio* audio = Live();
  return audio != nullptr ? audio->Capture() : none;
}

void ClearCapturedAudio() {
  if (HeadlessAudio* audio = Live()) audio->ClearCapture();
}

bool WriteCapturedAudio(const std::string& path) {
  const AudioCapture& capture = CapturedAudio();
  const auto* bytes = reinterpret_cast<const uint8_t*>(capture.samples.data());
  const std::vector<uint8_t> image =
      MakeWavImage(AudioFormat{}, {bytes, capture.samples.size() * sizeof(int16_t)});
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(image.data()),
            static_cast<std::streamsize>(image.size()));
  return static_cast<bool>(out);
}

void RefuseAudioDevice(bool refuse) {
  if (HeadlessAudio* audio = Live()) audio->set_refuse(refuse);
}

}  // namespace platform::headless
