#include "tools/sample_data/tune.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/riff.h"
#include "tools/midi_writer.h"

namespace zr3::sample {

namespace {

constexpr uint16_t kTicksPerQuarter = 480;
constexpr uint32_t kEighth = kTicksPerQuarter / 2;
constexpr uint32_t kBar = 8 * kEighth;
constexpr uint32_t kBars = 8;
constexpr uint32_t kTempo = 625000;  // 96 beats a minute

constexpr int kMelody = 0, kBass = 1, kChords = 2;
constexpr int kFlute = 73, kBassGuitar = 32, kStrings = 48;
constexpr int kChordsVolume = 70;  // strings a little quieter

struct Step {
  int key;  // 0: a rest
  int eighths;
};

// D minor, ending on D major.
constexpr Step kTune[] = {
    {69, 2}, {74, 2}, {76, 2}, {77, 2},           // Dm
    {77, 3}, {76, 1}, {74, 2}, {70, 2},           // Bb
    {72, 2}, {77, 2}, {81, 3}, {79, 1},           // F
    {79, 6}, {0, 2},                              // C
    {81, 2}, {79, 1}, {77, 1}, {76, 2}, {74, 2},  // Dm
    {77, 3}, {74, 1}, {70, 4},                    // Bb
    {72, 2}, {76, 2}, {79, 2}, {76, 2},           // C
    {78, 8},                                      // D
};

constexpr int kBassRoots[kBars] = {38, 34, 41, 36, 38, 34, 36, 38};
constexpr int kTriads[kBars][3] = {{62, 65, 69}, {58, 62, 65}, {60, 65, 69}, {60, 64, 67},
                                   {62, 65, 69}, {58, 62, 65}, {60, 64, 67}, {62, 66, 69}};

struct Note {
  uint32_t tick;
  uint32_t length;
  int channel;
  int key;
  int velocity;
};

std::vector<Note> TuneNotes() {
  std::vector<Note> notes;
  uint32_t tick = 0;
  for (const Step& s : kTune) {
    const uint32_t length = s.eighths * kEighth;
    if (s.key != 0) notes.push_back({tick, length - 20, kMelody, s.key, 96});
    tick += length;
  }
  for (uint32_t bar = 0; bar < kBars; ++bar) {
    const uint32_t start = bar * kBar;
    const int root = kBassRoots[bar];
    notes.push_back({start, 4 * kEighth - 20, kBass, root, 100});
    notes.push_back({start + 4 * kEighth, 2 * kEighth - 20, kBass, root + 7, 90});
    notes.push_back({start + 6 * kEighth, 2 * kEighth - 20, kBass, root + 12, 90});
    for (int key : kTriads[bar]) notes.push_back({start, kBar - 10, kChords, key, 64});
  }
  return notes;
}

// The synthesiser: each voice a few sine partials under an attack and release envelope.
constexpr uint32_t kRate = 44100;
constexpr double kSecondsPerTick = kTempo / 1e6 / kTicksPerQuarter;
constexpr double kAttack = 0.01;
constexpr double kRelease = 0.08;

double Partials(int channel, double phase) {
  switch (channel) {
    case kMelody:  // a soft flute
      return std::sin(phase) + 0.2 * std::sin(2 * phase);
    case kBass:  // round, with a little edge
      return std::sin(phase) + 0.35 * std::sin(2 * phase) + 0.1 * std::sin(3 * phase);
    default:  // strings
      return 0.6 * std::sin(phase) + 0.3 * std::sin(2 * phase) + 0.2 * std::sin(3 * phase);
  }
}

// Left and right weights of each channel: the melody in the middle, bass and strings apart.
constexpr double kPanLeft[3] = {0.5, 0.6, 0.4};

void AddNote(const Note& note, std::vector<double>& left, std::vector<double>& right) {
  const double frequency = 440.0 * std::pow(2.0, (note.key - 69) / 12.0);
  const double gain = note.velocity / 127.0 *
                      (note.channel == kChords ? kChordsVolume / 127.0 : 1) *
                      (note.channel == kChords ? 0.2 : 0.35);
  const double held = note.length * kSecondsPerTick;
  const auto first = static_cast<size_t>(note.tick * kSecondsPerTick * kRate);
  const auto count = static_cast<size_t>((held + kRelease) * kRate);
  for (size_t i = 0; i < count && first + i < left.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    double envelope = std::min(1.0, t / kAttack);
    if (t > held) envelope *= std::max(0.0, 1.0 - (t - held) / kRelease);
    const double sample =
        gain * envelope * Partials(note.channel, 2 * std::numbers::pi * frequency * t);
    left[first + i] += sample * kPanLeft[note.channel];
    right[first + i] += sample * (1 - kPanLeft[note.channel]);
  }
}

int16_t ToSample(double value) {
  return static_cast<int16_t>(std::lround(std::clamp(value, -1.0, 1.0) * 32767));
}

}  // namespace

std::vector<uint8_t> TitleTune() {
  tools::MidiTrack track;
  track.Tempo(0, kTempo);
  track.Program(0, kMelody, kFlute);
  track.Program(0, kBass, kBassGuitar);
  track.Program(0, kChords, kStrings);
  track.Controller(0, kChords, 7, kChordsVolume);
  for (const Note& n : TuneNotes()) track.Note(n.tick, n.length, n.channel, n.key, n.velocity);
  return tools::StandardMidiFile(kTicksPerQuarter, {track});
}

std::vector<uint8_t> TitleTuneWave() {
  const auto frames = static_cast<size_t>(kBars * kBar * kSecondsPerTick * kRate);
  std::vector<double> left(frames), right(frames);
  for (const Note& n : TuneNotes()) AddNote(n, left, right);
  std::vector<uint8_t> samples;
  samples.reserve(frames * 4);
  for (size_t i = 0; i < frames; ++i) {
    for (const int16_t s : {ToSample(left[i]), ToSample(right[i])}) {
      samples.push_back(static_cast<uint8_t>(s));
      samples.push_back(static_cast<uint8_t>(static_cast<uint16_t>(s) >> 8));
    }
  }
  return platform::MakeWavImage(platform::AudioFormat{}, samples);
}

}  // namespace zr3::sample
