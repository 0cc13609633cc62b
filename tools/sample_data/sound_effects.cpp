#include "tools/sample_data/sound_effects.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/riff.h"

namespace zr3::sample {

namespace {

constexpr int kEffects = 229;
constexpr uint32_t kRate = 22050;
constexpr double kSeconds = 0.08;

// The menu sounds, the most heard, get tones of their own: cursor, confirm, cancel, refused.
constexpr double kMenuTones[4][2] = {{1320, 1320}, {880, 1760}, {880, 440}, {220, 180}};

// A tone gliding from one pitch to another, fading out; unsigned 8-bit samples.
std::vector<uint8_t> Tone(double from_hz, double to_hz) {
  const auto count = static_cast<size_t>(kSeconds * kRate);
  std::vector<uint8_t> samples(count);
  double phase = 0;
  for (size_t i = 0; i < count; ++i) {
    const double progress = static_cast<double>(i) / count;
    phase += 2 * std::numbers::pi * (from_hz + (to_hz - from_hz) * progress) / kRate;
    const double value = 0.5 * (1 - progress) * std::sin(phase);
    samples[i] = static_cast<uint8_t>(std::clamp(std::lround(128 + 127 * value), 0L, 255L));
  }
  return samples;
}

}  // namespace

std::vector<std::vector<uint8_t>> SoundEffectEntries() {
  std::vector<std::vector<uint8_t>> entries;
  for (int n = 0; n < kEffects; ++n) {
    // The others climb through three octaves, so that each effect sounds apart.
    const double hz = 220 * std::pow(2.0, (n % 37) / 12.0);
    const std::vector<uint8_t> samples =
        n < 4 ? Tone(kMenuTones[n][0], kMenuTones[n][1]) : Tone(hz, hz * 1.25);
    entries.push_back(platform::MakeWavImage({.channels = 1, .bits = 8, .rate = kRate}, samples));
  }
  return entries;
}

}  // namespace zr3::sample
