/*
 * Compares the MIDI writer's output with hand-encoded bytes, from single variable-length numbers
 * up to a whole file whose delta times use them, and checks that out-of-range values throw.
 */
#include "tools/midi_writer.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace zr3::tools {
namespace {

using Bytes = std::vector<uint8_t>;

// Seven bits go in a byte, highest group first, and bit 7 marks that another byte follows: 0x2000
// is 64 x 128 + 0, hence C0 00. Four bytes hold 28 bits, so 0x10000000 is refused.
TEST(MidiWriter, VariableLengthNumbersAtTheirGroupEdges) {
  const struct {
    uint32_t value;
    Bytes encoded;
  } cases[] = {
      {0, {0x00}},
      {0x7F, {0x7F}},
      {0x80, {0x81, 0x00}},
      {0x2000, {0xC0, 0x00}},
      {0x3FFF, {0xFF, 0x7F}},
      {0x4000, {0x81, 0x80, 0x00}},
      {0x0FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}},
  };
  for (const auto& c : cases) {
    Bytes out;
    PutVariableLength(out, c.value);
    EXPECT_EQ(out, c.encoded) << c.value;
  }
  Bytes out;
  EXPECT_THROW(PutVariableLength(out, 0x10000000), std::invalid_argument);
}

TEST(MidiWriter, OneTrackFileWithDeltaTimesAndNoteOffsFirst) {
  MidiTrack track;
  // Added out of time order on purpose: the writer must sort by tick, and at tick 96 put the first
  // note's end before the second's start. An end is written as a note on with velocity 0.
  track.Note(96, 96, 1, 62, 80);  // starts where the first note ends
  track.Tempo(0, 500000);
  track.Note(0, 96, 1, 60, 100);
  const Bytes expected = {
      'M',  'T',  'h',  'd',  0,    0,    0,    6,
      0,    0,    0,    1,    0x01, 0xE0,            // format 0, one track, 480
      'M',  'T',  'r',  'k',  0,    0,    0,    27,  // 27 bytes of events
      0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,      // tempo 500,000
      0x00, 0x91, 60,   100,                         // note on
      0x60, 0x91, 60,   0,                           // its end, then the next note
      0x00, 0x91, 62,   80,                          //
      0x60, 0x91, 62,   0,                           //
      0x00, 0xFF, 0x2F, 0x00,                        // end of track
  };
  EXPECT_EQ(StandardMidiFile(480, {track}), expected);
  const Bytes two = StandardMidiFile(96, {track, track});
  EXPECT_EQ(two[9], 1);   // format 1
  EXPECT_EQ(two[11], 2);  // two tracks
  // Channels run from 0 to 15 and keys from 0 to 127, so these are the first values past each
  // range.
  EXPECT_THROW(track.Note(0, 1, 16, 60, 100), std::invalid_argument);
  EXPECT_THROW(track.Note(0, 1, 0, 128, 100), std::invalid_argument);
}

}  // namespace
}  // namespace zr3::tools
