// Standard MIDI files into stream blocks: the exact records of merged tracks, running status,
// system-exclusive padding, tempo records, dropped meta events, the block split, the channel
// volumes, and the files that are refused.
#include "platform/midi_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/midi_bytes.h"
#include "tools/midi_writer.h"

namespace platform {
namespace {

using midi_bytes::Bytes;
using midi_bytes::Join;
using midi_bytes::Record;
using midi_bytes::Short;
using midi_bytes::Smf;

const Bytes kEnd = {0x00, 0xFF, 0x2F, 0x00};

MidiSong Convert(const Bytes& file) {
  std::string error;
  std::optional<MidiSong> song = ConvertMidiFile(file, &error);
  EXPECT_TRUE(song.has_value()) << error;
  return song.value_or(MidiSong{});
}

Bytes Tempo(uint32_t delta, uint32_t microseconds) {
  return Record(delta, 0xFFFFFFFF, 0x01000000 | microseconds);
}

TEST(MidiFile, TracksMergeByTimeWithTheLowerTrackFirstOnTies) {
  zr3::tools::MidiTrack tempo;
  tempo.Tempo(0, 500000);
  tempo.Tempo(960, 400000);
  zr3::tools::MidiTrack notes;
  notes.Controller(0, 2, 10, 1);
  notes.Controller(480, 2, 10, 2);
  notes.Controller(960, 2, 10, 3);
  const MidiSong song = Convert(zr3::tools::StandardMidiFile(480, {tempo, notes}));
  EXPECT_EQ(song.division, 480);
  ASSERT_EQ(song.blocks.size(), 1u);
  EXPECT_EQ(song.blocks[0], Join({Tempo(0, 500000), Short(0, 0xB2, 10, 1), Short(480, 0xB2, 10, 2),
                                  Tempo(480, 400000), Short(0, 0xB2, 10, 3)}));
}

TEST(MidiFile, RunningStatusSysExPaddingAndDroppedMetaEventsKeepTheirTime) {
  const Bytes track = {
      0x00, 0x90, 60,   100,                           // note on
      0x10, 62,   90,                                  // running status: note on at 16
      0x00, 0xC3, 5,                                   // program change: one data byte
      0x08, 6,                                         // running status program change at 24
      0x00, 0xD4, 64,                                  // channel pressure: one data byte
      0x04, 70,                                        // running status channel pressure at 28
      0x10, 0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7,  // six-byte message at 44
      0x04, 0xF7, 0x02, 0xAA, 0xBB,                    // a continuation: 0xF0 put first, at 48
      0x38, 0xFF, 0x01, 0x03, 'a',  'b',  'c',         // text at 104: nothing written
      0x64, 0xFF, 0x51, 0x02, 0x07, 0xA1,              // a tempo too short at 204: nothing
      0x64, 0x80, 60,   0,                             // note off at 304
      0x00, 0xFF, 0x2F, 0x00,
  };
  const MidiSong song = Convert(Smf(96, {track}));
  ASSERT_EQ(song.blocks.size(), 1u);
  EXPECT_EQ(song.blocks[0],
            Join({Short(0, 0x90, 60, 100), Short(16, 0x90, 62, 90), Short(0, 0xC3, 5),
                  Short(8, 0xC3, 6), Short(0, 0xD4, 64), Short(4, 0xD4, 70),
                  Record(16, 0, 0x80000006, {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7, 0, 0}),
                  Record(4, 0, 0x80000003, {0xF0, 0xAA, 0xBB, 0}), Short(256, 0x80, 60, 0)}));
}

TEST(MidiFile, The342ndRecordStartsASecondBlock) {
  for (const int records : {341, 342}) {
    zr3::tools::MidiTrack track;
    for (int i = 0; i < records; ++i) track.Controller(i, 0, 10, i % 128);
    const MidiSong song = Convert(zr3::tools::StandardMidiFile(96, {track}));
    ASSERT_EQ(song.blocks.size(), records == 341 ? 1u : 2u);
    EXPECT_EQ(song.blocks[0].size(), 4092u);
    if (records == 342) {
      EXPECT_EQ(song.blocks[1], Short(1, 0xB0, 10, 341 % 128));
    }
  }
}

// A message of 4,084 bytes and its record fill a block; a longer one is left out and its time
// passes to the next record.
TEST(MidiFile, ASysExOfAWholeBlockFitsAndALongerOneIsLeftOut) {
  for (const uint32_t data : {4083u, 4084u}) {
    Bytes track = {0x00, 0x90, 60, 100, 0x10, 0xF0};
    zr3::tools::PutVariableLength(track, data);
    track.insert(track.end(), data, 0x11);
    track.insert(track.end(), {0x10, 0x80, 60, 0});
    track.insert(track.end(), kEnd.begin(), kEnd.end());
    const MidiSong song = Convert(Smf(96, {track}));
    if (data == 4084) {
      ASSERT_EQ(song.blocks.size(), 1u);
      EXPECT_EQ(song.blocks[0], Join({Short(0, 0x90, 60, 100), Short(32, 0x80, 60, 0)}));
      continue;
    }
    ASSERT_EQ(song.blocks.size(), 3u);
    EXPECT_EQ(song.blocks[1].size(), 4096u) << "4,084 message bytes and the record";
    EXPECT_EQ(song.blocks[1][12], 0xF0);
    EXPECT_EQ(song.blocks[2], Short(16, 0x80, 60, 0));
  }
}

TEST(MidiFile, ChannelVolumesAreTheAverageOfController7) {
  const Bytes track = {
      0x00, 0xB0, 7,    100,  // channel 0: 100 and 50
      0x00, 7,    50,         // running status
      0x00, 0xB5, 7,    127,  // channel 5: 127, 126 and 0
      0x00, 0xB5, 7,    126,  //
      0x00, 0xB5, 7,    0,    //
      0x00, 0xB9, 8,    10,   // channel 9: another controller only
      0x00, 0xFF, 0x2F, 0x00,
  };
  const MidiSong song = Convert(Smf(96, {track}));
  std::array<uint8_t, 16> expected;
  expected.fill(100);
  expected[0] = 75;
  expected[5] = 84;
  EXPECT_EQ(song.channel_volumes, expected);
}

// An event that its track's end cuts short is sent on with what it holds: missing data bytes
// read as 0, a system-exclusive message with the bytes that are there. A tempo without its three
// bytes and other meta events write nothing; a delta time that ends the bytes leads to no event.
TEST(MidiFile, TracksEndWhereTheirBytesEndAndTheEventCutShortIsSent) {
  const Bytes no_end = {0x00, 0x90, 60, 100, 0x10, 0x80, 60, 0};
  const Bytes cut_note = {0x00, 0xC0, 1, 0x05, 0x90, 61};           // the note lacks a byte
  const Bytes cut_sysex = {0x00, 0xC1, 2, 0x05, 0xF0, 0x09, 1, 2};  // 9 bytes announced
  const Bytes cut_delta = {0x00, 0xC2, 3, 0x81};                    // a delta without its end
  const Bytes cut_volume = {0x00, 0xB3, 7, 100, 0x06, 7};           // running status, no value
  const Bytes cut_tempo = {0x00, 0xC4, 4, 0x07, 0xFF, 0x51, 0x03, 0x07, 0xA1};
  const Bytes cut_meta = {0x00, 0xC5, 5, 0x07, 0xFF};          // no type
  const Bytes cut_length = {0x00, 0xC6, 6, 0x08, 0xF0, 0x81};  // a length without its end
  const Bytes last_delta = {0x00, 0xC7, 7, 0x05};              // nothing after the delta
  const MidiSong song = Convert(Smf(96, {no_end, cut_note, cut_sysex, cut_delta, cut_volume,
                                         cut_tempo, cut_meta, cut_length, last_delta}));
  ASSERT_EQ(song.blocks.size(), 1u);
  EXPECT_EQ(song.blocks[0],
            Join({Short(0, 0x90, 60, 100), Short(0, 0xC0, 1), Short(0, 0xC1, 2), Short(0, 0xC2, 3),
                  Short(0, 0xB3, 7, 100), Short(0, 0xC4, 4), Short(0, 0xC5, 5), Short(0, 0xC6, 6),
                  Short(0, 0xC7, 7), Short(5, 0x90, 61, 0),
                  Record(0, 0, 0x80000003, {0xF0, 1, 2, 0}), Short(1, 0xB3, 7, 0),
                  Record(2, 0, 0x80000001, {0xF0, 0, 0, 0}), Short(8, 0x80, 60, 0)}));
  EXPECT_EQ(song.channel_volumes[3], 50) << "the cut controller counts as 0";
  EXPECT_TRUE(Convert(Smf(96, {Bytes{}, kEnd})).blocks.empty()) << "no records at all";
}

// A data byte before a track's first status byte reuses status 0, which takes two data bytes;
// each track starts afresh.
TEST(MidiFile, EveryTrackStartsWithRunningStatus0) {
  const Bytes first = {0x00, 0xC1, 9, 0x03, 10, 0x00, 0xFF, 0x2F, 0x00};
  const Bytes second = {0x00, 60, 100, 0x05, 7, 8, 0x00, 0xC2, 4, 0x00, 5};
  const MidiSong song = Convert(Smf(96, {first, second}));
  ASSERT_EQ(song.blocks.size(), 1u);
  EXPECT_EQ(song.blocks[0], Join({Short(0, 0xC1, 9), Short(0, 0x00, 60, 100), Short(3, 0xC1, 10),
                                  Short(2, 0x00, 7, 8), Short(0, 0xC2, 4), Short(0, 0xC2, 5)}));
}

// Delta times and lengths of any number of bytes; their values, and the time, count in 32 bits.
TEST(MidiFile, VariableLengthNumbersOfAnyLengthAndTimesKeepTheirLow32Bits) {
  const Bytes track = {
      0x80, 0x80, 0x80, 0x80, 0x01, 0x90, 60,   100,  // five bytes of delta 1
      0x9F, 0xFF, 0xFF, 0xFF, 0x7F, 0x80, 60,   0,    // 0x1FFFFFFFF: 0xFFFFFFFF ticks on
      0x02, 0xF0, 0x80, 0x80, 0x80, 0x80, 0x80, 0x02, 0xAA, 0xBB,  // six bytes of length 2
  };
  const MidiSong song = Convert(Smf(96, {track}));
  ASSERT_EQ(song.blocks.size(), 1u);
  EXPECT_EQ(song.blocks[0], Join({Short(1, 0x90, 60, 100), Short(0xFFFFFFFF, 0x80, 60, 0),
                                  Record(2, 0, 0x80000003, {0xF0, 0xAA, 0xBB, 0})}));

  // Seventeen empty text events of 2^28 - 1 ticks each between two notes: the second note's
  // delta is their sum less 2^32.
  const Bytes note = {0x00, 0x90, 60, 100};
  Bytes late = note;
  for (int i = 0; i < 17; ++i) late.insert(late.end(), {0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0x01, 0x00});
  late.insert(late.end(), note.begin(), note.end());
  constexpr uint64_t kSum = 17 * ((uint64_t{1} << 28) - 1);
  static_assert(kSum > UINT32_MAX);
  const MidiSong wrapped = Convert(Smf(96, {late}));
  ASSERT_EQ(wrapped.blocks.size(), 1u);
  EXPECT_EQ(wrapped.blocks[0],
            Join({Short(0, 0x90, 60, 100),
                  Short(static_cast<uint32_t>(kSum - (uint64_t{1} << 32)), 0x90, 60, 100)}));
}

// The stream judges the division; the file is converted whatever it holds.
TEST(MidiFile, TheDivisionGoesToTheSongUnchanged) {
  for (const uint16_t division : {0, 1, 0x7FFF, 0x8000, 0xE800, 0xE901, 0xFFFF}) {
    const MidiSong song = Convert(Smf(division, {Bytes{0x00, 0xC0, 1}}));
    EXPECT_EQ(song.division, division);
    ASSERT_EQ(song.blocks.size(), 1u) << division;
    EXPECT_EQ(song.blocks[0], Short(0, 0xC0, 1)) << division;
  }
}

TEST(MidiFile, DamagedFilesAreRefused) {
  const Bytes note = {0x00, 0x90, 60, 100};
  Bytes long_header = Smf(96, {kEnd});
  long_header[7] = 7;  // a seventh header byte: the track id moves by one
  Bytes extra_header = {'M', 'T', 'h', 'd', 0, 0, 0, 8, 0, 0, 0, 1, 0, 96, 0xAB, 0xCD};
  const Bytes track_chunk = {'M', 'T', 'r', 'k', 0, 0, 0, 4, 0x00, 0xFF, 0x2F, 0x00};
  extra_header.insert(extra_header.end(), track_chunk.begin(), track_chunk.end());
  EXPECT_TRUE(ConvertMidiFile(extra_header, nullptr)) << "header bytes past six are skipped";
  Bytes past_end = Smf(96, {kEnd});
  past_end[21] = 5;  // the track claims a byte more than the file has
  Bytes missing_track = Smf(96, {kEnd});
  missing_track[11] = 2;
  const struct {
    const char* name;
    Bytes file;
  } cases[] = {
      {"no header", {'M', 'T', 'h'}},
      {"another id", Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96}},
      {"header of 5", Bytes{'M', 'T', 'h', 'd', 0, 0, 0, 5, 0, 0, 0, 1, 0}},
      {"header past the end", Bytes{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0}},
      {"header length shifts the track", long_header},
      {"track past the end", past_end},
      {"a track missing", missing_track},
      {"first delta cut", Smf(96, {Bytes{0x80}})},
      {"first long delta cut", Smf(96, {kEnd, Bytes{0x80, 0x80, 0x80, 0x80, 0x80}})},
      {"status 0xF1", Smf(96, {Join({note, {0x00, 0xF1, 0x00}})})},
      {"status 0xFE", Smf(96, {Bytes{0x00, 0xFE}})},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(ConvertMidiFile(c.file, &error)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
  }
}

TEST(MidiFile, TimeDivisions) {
  for (const uint32_t valid : {1u, 96u, 0x7FFFu, 0xE801u, 0xE7FFu, 0xE328u, 0xE228u}) {
    EXPECT_TRUE(ValidMidiDivision(valid)) << valid;
  }
  for (const uint32_t invalid : {0u, 0xE800u, 0xE901u, 0xE401u, 0x8001u, 0x10060u}) {
    EXPECT_FALSE(ValidMidiDivision(invalid)) << invalid;
  }
}

}  // namespace
}  // namespace platform
