// Builder of standard MIDI files for fixtures and the sample data: tracks of timed events in
// ticks, written with delta times, and the header chunk around them.
#pragma once

#include <cstdint>
#include <vector>

namespace zr3::tools {

class MidiTrack {
 public:
  // Times are absolute ticks from the track's start; events of one tick keep this order: notes
  // ending, meta events, controls and programs, notes starting (then the order of the calls).
  void Tempo(uint32_t tick, uint32_t microseconds_per_quarter);
  void Program(uint32_t tick, int channel, int program);
  void Controller(uint32_t tick, int channel, int controller, int value);
  // A note on at tick and its note off (a note on of velocity 0) length ticks later.
  void Note(uint32_t tick, uint32_t length, int channel, int key, int velocity);

  // The "MTrk" chunk: the events in time order with variable-length delta times, running status
  // not used, closed by the end-of-track meta event.
  std::vector<uint8_t> Chunk() const;

 private:
  struct Event {
    uint32_t tick;
    int rank;  // order within one tick
    std::vector<uint8_t> bytes;
  };
  void Add(uint32_t tick, int rank, std::vector<uint8_t> bytes);
  std::vector<Event> events_;
};

// A quantity as a MIDI variable-length number (7 bits a byte, most significant first).
void PutVariableLength(std::vector<uint8_t>& out, uint32_t value);

// "MThd" (format 0 for one track, else 1; the division in ticks per quarter note) and the
// tracks' chunks.
std::vector<uint8_t> StandardMidiFile(uint16_t ticks_per_quarter,
                                      const std::vector<MidiTrack>& tracks);

}  // namespace zr3::tools
