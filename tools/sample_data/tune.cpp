/*
 * Turns short tunes held as constant tables into bytes, either a standard MIDI file or a WAV image
 * mixed by a small sine synthesiser. TuneNotes expands a TuneSpec into timed notes, and both
 * MidiOf and WaveOf start from that one list, so the two forms agree on notes and timing. Times
 * stay in ticks until AddNote turns them into sample positions with the factor from
 * SecondsPerTick. The public functions only pick a tune and a form, and no state is kept between
 * calls.
 */
#include "tools/sample_data/tune.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <span>

#include "platform/riff.h"
#include "tools/midi_writer.h"

namespace zr3::sample {

namespace {

constexpr uint16_t kTicksPerQuarter = 480;
constexpr uint32_t kEighth = kTicksPerQuarter / 2;
// Eight eighths of 240 ticks make a bar of 1920.
constexpr uint32_t kBar = 8 * kEighth;

// These numbers are also the indexes into kPanLeft and the cases of Partials, so a new voice needs
// an entry in both.
constexpr int kMelody = 0, kBass = 1, kChords = 2;
constexpr int kFlute = 73, kBassGuitar = 32, kStrings = 48, kTrumpet = 56;
constexpr int kChordsVolume = 70;  // strings a little quieter

struct Step {
  int key;  // 0: a rest
  int eighths;
};
using Triad = std::array<int, 3>;

// A tune: its melody, one bass root and one triad a bar, its tempo and the melody's instrument.
struct TuneSpec {
  // The eighths must add up to eight a bar: the title has 64 for its eight roots. The WAV's length
  // follows the roots, so a longer melody would be cut off there.
  std::span<const Step> melody;
  std::span<const int> bass_roots;
  // TuneNotes reads one triad for each bass root without checking, so there must be at least as
  // many.
  std::span<const Triad> triads;
  uint32_t tempo;  // microseconds a quarter
  // Reaches the MIDI form alone; the WAV melody has the same partials whatever the program.
  int melody_program;
};

// The title: D minor, ending on D major, 96 beats a minute.
constexpr Step kTitleMelody[] = {
    {69, 2}, {74, 2}, {76, 2}, {77, 2},           // Dm
    {77, 3}, {76, 1}, {74, 2}, {70, 2},           // Bb
    {72, 2}, {77, 2}, {81, 3}, {79, 1},           // F
    {79, 6}, {0, 2},                              // C
    {81, 2}, {79, 1}, {77, 1}, {76, 2}, {74, 2},  // Dm
    {77, 3}, {74, 1}, {70, 4},                    // Bb
    {72, 2}, {76, 2}, {79, 2}, {76, 2},           // C
    {78, 8},                                      // D
};
constexpr int kTitleRoots[] = {38, 34, 41, 36, 38, 34, 36, 38};
constexpr Triad kTitleTriads[] = {{62, 65, 69}, {58, 62, 65}, {60, 65, 69}, {60, 64, 67},
                                  {62, 65, 69}, {58, 62, 65}, {60, 64, 67}, {62, 66, 69}};

// The battle: A minor, driving eighths, 150 beats a minute.
constexpr Step kBattleMelody[] = {
    {69, 1}, {72, 1}, {76, 1}, {72, 1}, {81, 2}, {79, 1}, {76, 1},  // Am
    {77, 1}, {76, 1}, {74, 1}, {72, 1}, {71, 2}, {74, 2},           // Dm
    {76, 1}, {72, 1}, {69, 1}, {72, 1}, {76, 2}, {79, 2},           // C
    {80, 3}, {76, 1}, {71, 2}, {68, 2},                             // E
};
constexpr int kBattleRoots[] = {45, 38, 36, 40};
constexpr Triad kBattleTriads[] = {{57, 60, 64}, {57, 62, 65}, {55, 60, 64}, {56, 59, 64}};

// The victory: a short fanfare in C major, 120 beats a minute.
constexpr Step kVictoryMelody[] = {
    {72, 1}, {72, 1}, {72, 1}, {72, 3}, {68, 2},  // C
    {70, 2}, {72, 1}, {70, 1}, {72, 4},           // C
};
constexpr int kVictoryRoots[] = {36, 36};
constexpr Triad kVictoryTriads[] = {{60, 64, 67}, {60, 64, 67}};

// The logo's chime: two bars rising to D major, 96 beats a minute.
constexpr Step kChimeMelody[] = {{62, 1}, {66, 1}, {69, 1}, {74, 1}, {78, 4}, {81, 8}};
constexpr int kChimeRoots[] = {38, 38};
constexpr Triad kChimeTriads[] = {{62, 66, 69}, {62, 66, 69}};

constexpr TuneSpec kTitle{kTitleMelody, kTitleRoots, kTitleTriads, 625000, kFlute};
constexpr TuneSpec kBattle{kBattleMelody, kBattleRoots, kBattleTriads, 400000, kTrumpet};
constexpr TuneSpec kVictory{kVictoryMelody, kVictoryRoots, kVictoryTriads, 500000, kTrumpet};
constexpr TuneSpec kChime{kChimeMelody, kChimeRoots, kChimeTriads, 625000, kFlute};

struct Note {
  uint32_t tick;
  uint32_t length;
  int channel;
  int key;
  int velocity;
};

// The notes come out grouped, not sorted by tick: the whole melody first, then the bass and chord
// of each bar.
std::vector<Note> TuneNotes(const TuneSpec& tune) {
  std::vector<Note> notes;
  uint32_t tick = 0;
  for (const Step& s : tune.melody) {
    const uint32_t length = s.eighths * kEighth;
    // A note stops 20 ticks early, so an eighth sounds for 220 of its 240 ticks and a repeated key
    // is released before it is struck again. A rest adds no note but still moves the tick on.
    if (s.key != 0) notes.push_back({tick, length - 20, kMelody, s.key, 96});
    tick += length;
  }
  for (uint32_t bar = 0; bar < tune.bass_roots.size(); ++bar) {
    const uint32_t start = bar * kBar;
    const int root = tune.bass_roots[bar];
    notes.push_back({start, 4 * kEighth - 20, kBass, root, 100});
    // After half a bar on the root come its fifth and its octave, a quarter each: root 38 gives 45
    // at tick 960 and 50 at tick 1440.
    notes.push_back({start + 4 * kEighth, 2 * kEighth - 20, kBass, root + 7, 90});
    notes.push_back({start + 6 * kEighth, 2 * kEighth - 20, kBass, root + 12, 90});
    for (int key : tune.triads[bar]) notes.push_back({start, kBar - 10, kChords, key, 64});
  }
  return notes;
}

// The synthesiser: each voice a few sine partials under an attack and release envelope.
constexpr uint32_t kRate = 44100;
double SecondsPerTick(const TuneSpec& tune) {
  return tune.tempo / 1e6 / kTicksPerQuarter;
}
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

void AddNote(const Note& note, double seconds_per_tick, std::vector<double>& left,
             std::vector<double>& right) {
  // Equal temperament around key 69 at 440 Hz: key 81, twelve steps up, gives 880 Hz.
  const double frequency = 440.0 * std::pow(2.0, (note.key - 69) / 12.0);
  // The MIDI form sends the chords' volume as a controller, which the synthesiser never sees, so
  // it is multiplied in here.
  const double gain = note.velocity / 127.0 *
                      (note.channel == kChords ? kChordsVolume / 127.0 : 1) *
                      (note.channel == kChords ? 0.2 : 0.35);
  const double held = note.length * seconds_per_tick;
  const auto first = static_cast<size_t>(note.tick * seconds_per_tick * kRate);
  const auto count = static_cast<size_t>((held + kRelease) * kRate);
  // The release outlasts the held time and can run into the next note, so samples are added to
  // what is there. A tail that would pass the tune's end is dropped, which keeps the buffer's
  // length fixed.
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
  // Clamping first keeps a loud sum from overflowing the 16-bit range; the results lie in
  // -32767..32767.
  return static_cast<int16_t>(std::lround(std::clamp(value, -1.0, 1.0) * 32767));
}

std::vector<uint8_t> MidiOf(const TuneSpec& tune) {
  tools::MidiTrack track;
  track.Tempo(0, tune.tempo);
  track.Program(0, kMelody, tune.melody_program);
  track.Program(0, kBass, kBassGuitar);
  track.Program(0, kChords, kStrings);
  track.Controller(0, kChords, 7, kChordsVolume);
  for (const Note& n : TuneNotes(tune)) track.Note(n.tick, n.length, n.channel, n.key, n.velocity);
  return tools::StandardMidiFile(kTicksPerQuarter, {track});
}

std::vector<uint8_t> WaveOf(const TuneSpec& tune) {
  const double seconds_per_tick = SecondsPerTick(tune);
  // For the title, 8 bars * 1920 ticks at about 0.0013 seconds each make about 20 seconds, or
  // 882000 frames.
  const auto frames = static_cast<size_t>(tune.bass_roots.size() * kBar * seconds_per_tick * kRate);
  std::vector<double> left(frames), right(frames);
  for (const Note& n : TuneNotes(tune)) AddNote(n, seconds_per_tick, left, right);
  std::vector<uint8_t> samples;
  samples.reserve(frames * 4);
  for (size_t i = 0; i < frames; ++i) {
    for (const int16_t s : {ToSample(left[i]), ToSample(right[i])}) {
      samples.push_back(static_cast<uint8_t>(s));
      // Low byte first, then high. The shift works on the unsigned form, so -2 is written as FE
      // FF.
      samples.push_back(static_cast<uint8_t>(static_cast<uint16_t>(s) >> 8));
    }
  }
  return platform::MakeWavImage(platform::AudioFormat{}, samples);
}

}  // namespace

std::vector<uint8_t> TitleTune() {
  return MidiOf(kTitle);
}
std::vector<uint8_t> TitleTuneWave() {
  return WaveOf(kTitle);
}
std::vector<uint8_t> BattleTune() {
  return MidiOf(kBattle);
}
std::vector<uint8_t> BattleTuneWave() {
  return WaveOf(kBattle);
}
std::vector<uint8_t> VictoryTune() {
  return MidiOf(kVictory);
}
std::vector<uint8_t> VictoryTuneWave() {
  return WaveOf(kVictory);
}

std::vector<uint8_t> LogoChime() {
  return MidiOf(kChime);
}
std::vector<uint8_t> LogoChimeWave() {
  return WaveOf(kChime);
}

}  // namespace zr3::sample
