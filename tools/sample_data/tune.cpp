#include "tools/sample_data/tune.h"

#include "tools/midi_writer.h"

namespace zr3::sample {

namespace {

constexpr uint16_t kTicksPerQuarter = 480;
constexpr uint32_t kEighth = kTicksPerQuarter / 2;
constexpr uint32_t kBar = 8 * kEighth;
constexpr uint32_t kTempo = 625000;  // 96 beats a minute

constexpr int kMelody = 0, kBass = 1, kChords = 2;
constexpr int kFlute = 73, kBassGuitar = 32, kStrings = 48;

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

constexpr int kBassRoots[8] = {38, 34, 41, 36, 38, 34, 36, 38};
constexpr int kTriads[8][3] = {{62, 65, 69}, {58, 62, 65}, {60, 65, 69}, {60, 64, 67},
                               {62, 65, 69}, {58, 62, 65}, {60, 64, 67}, {62, 66, 69}};

}  // namespace

std::vector<uint8_t> TitleTune() {
  tools::MidiTrack track;
  track.Tempo(0, kTempo);
  track.Program(0, kMelody, kFlute);
  track.Program(0, kBass, kBassGuitar);
  track.Program(0, kChords, kStrings);
  track.Controller(0, kChords, 7, 70);  // strings a little quieter
  uint32_t tick = 0;
  for (const Step& s : kTune) {
    const uint32_t length = s.eighths * kEighth;
    if (s.key != 0) track.Note(tick, length - 20, kMelody, s.key, 96);
    tick += length;
  }
  for (int bar = 0; bar < 8; ++bar) {
    const uint32_t start = bar * kBar;
    const int root = kBassRoots[bar];
    track.Note(start, 4 * kEighth - 20, kBass, root, 100);
    track.Note(start + 4 * kEighth, 2 * kEighth - 20, kBass, root + 7, 90);
    track.Note(start + 6 * kEighth, 2 * kEighth - 20, kBass, root + 12, 90);
    for (int key : kTriads[bar]) track.Note(start, kBar - 10, kChords, key, 64);
  }
  return tools::StandardMidiFile(kTicksPerQuarter, {track});
}

}  // namespace zr3::sample
