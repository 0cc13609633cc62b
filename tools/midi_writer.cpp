/*
 * Encodes timed events as standard MIDI bytes. The event methods check their values and file
 * finished message bytes under an absolute tick and a rank; Chunk() sorts a copy of them and turns
 * the ticks into deltas, and StandardMidiFile puts the header before the chunks. Events may
 * therefore be added in any time order, and a track can be rendered more than once.
 */
#include "tools/midi_writer.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace zr3::tools {

namespace {

// The declaration order is the sort order within a tick. Ends precede starts so that a key struck
// again at once is released first, not cut off; tempo and program changes are in place before the
// notes they affect.
enum Rank { kNoteEnds, kMeta, kControl, kNoteStarts };

uint8_t Channel(int channel) {
  // The channel is ORed into the status byte, where 16 would change the message itself: 0xC0 | 16
  // is 0xD0.
  if (channel < 0 || channel > 15) throw std::invalid_argument("MIDI channel 0..15");
  return static_cast<uint8_t>(channel);
}

uint8_t Data(int value) {
  // A data byte with its top bit set would read as a status byte.
  if (value < 0 || value > 127) throw std::invalid_argument("MIDI data byte 0..127");
  return static_cast<uint8_t>(value);
}

void PutBig32(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

void PutChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& body) {
  out.insert(out.end(), type, type + 4);
  PutBig32(out, static_cast<uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
}

}  // namespace

void PutVariableLength(std::vector<uint8_t>& out, uint32_t value) {
  // 28 bits are four groups of 7, which is all that groups can hold.
  if (value > 0x0FFFFFFF) throw std::invalid_argument("variable-length numbers hold 28 bits");
  uint8_t groups[4];
  int n = 0;
  // Groups come out lowest first and are written in reverse, all but the last with the top bit
  // set: 200 gives 0x48 and 0x01, written as 0x81 0x48. Zero still yields one byte.
  do {
    groups[n++] = value & 0x7F;
    value >>= 7;
  } while (value != 0);
  while (n > 1) out.push_back(static_cast<uint8_t>(groups[--n] | 0x80));
  out.push_back(groups[0]);
}

void MidiTrack::Add(uint32_t tick, int rank, std::vector<uint8_t> bytes) {
  events_.push_back({tick, rank, std::move(bytes)});
}

void MidiTrack::Tempo(uint32_t tick, uint32_t microseconds_per_quarter) {
  if (microseconds_per_quarter == 0 || microseconds_per_quarter > 0xFFFFFF) {
    throw std::invalid_argument("tempo of 1..16777215 microseconds a quarter note");
  }
  const uint32_t t = microseconds_per_quarter;
  // The tempo is three bytes, highest first: 500000 becomes 07 A1 20.
  Add(tick, kMeta,
      {0xFF, 0x51, 0x03, static_cast<uint8_t>(t >> 16), static_cast<uint8_t>(t >> 8),
       static_cast<uint8_t>(t)});
}

void MidiTrack::Program(uint32_t tick, int channel, int program) {
  Add(tick, kControl, {static_cast<uint8_t>(0xC0 | Channel(channel)), Data(program)});
}

void MidiTrack::Controller(uint32_t tick, int channel, int controller, int value) {
  Add(tick, kControl,
      {static_cast<uint8_t>(0xB0 | Channel(channel)), Data(controller), Data(value)});
}

void MidiTrack::Note(uint32_t tick, uint32_t length, int channel, int key, int velocity) {
  // A note on of velocity 0 means note off, as used for the end below.
  if (velocity < 1) throw std::invalid_argument("a sounding note has a velocity of 1..127");
  const uint8_t status = static_cast<uint8_t>(0x90 | Channel(channel));
  // All arguments are checked before this first Add, so a bad one leaves no half note in the
  // track.
  Add(tick, kNoteStarts, {status, Data(key), Data(velocity)});
  Add(tick + length, kNoteEnds, {status, Data(key), 0});
}

std::vector<uint8_t> MidiTrack::Chunk() const {
  std::vector<Event> events = events_;
  // Stable, so that events of equal tick and rank keep their call order.
  std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
    return a.tick != b.tick ? a.tick < b.tick : a.rank < b.rank;
  });
  std::vector<uint8_t> body;
  uint32_t now = 0;
  for (const Event& e : events) {
    // The sort keeps this difference from going below zero: ticks 0, 96, 96 give deltas 0, 96, 0.
    // A gap over 28 bits throws.
    PutVariableLength(body, e.tick - now);
    body.insert(body.end(), e.bytes.begin(), e.bytes.end());
    now = e.tick;
  }
  body.insert(body.end(), {0x00, 0xFF, 0x2F, 0x00});
  std::vector<uint8_t> chunk;
  PutChunk(chunk, "MTrk", body);
  return chunk;
}

std::vector<uint8_t> StandardMidiFile(uint16_t ticks_per_quarter,
                                      const std::vector<MidiTrack>& tracks) {
  if (tracks.empty() || tracks.size() > 0xFFFF) throw std::invalid_argument("1..65535 tracks");
  // The top bit of the division would select SMPTE time instead of ticks a quarter note.
  if (ticks_per_quarter == 0 || ticks_per_quarter > 0x7FFF) {
    throw std::invalid_argument("a division of 1..32767 ticks a quarter note");
  }
  const uint16_t count = static_cast<uint16_t>(tracks.size());
  const std::vector<uint8_t> header = {0,
                                       static_cast<uint8_t>(count == 1 ? 0 : 1),
                                       static_cast<uint8_t>(count >> 8),
                                       static_cast<uint8_t>(count),
                                       static_cast<uint8_t>(ticks_per_quarter >> 8),
                                       static_cast<uint8_t>(ticks_per_quarter)};
  std::vector<uint8_t> file;
  PutChunk(file, "MThd", header);
  for (const MidiTrack& track : tracks) {
    const std::vector<uint8_t> chunk = track.Chunk();
    file.insert(file.end(), chunk.begin(), chunk.end());
  }
  return file;
}

}  // namespace zr3::tools
