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

TEST(MidiFile, ASysExOfAWholeBlockFitsAndOneByteMoreIsRefused) {
  for (const uint32_t data : {4083u, 4084u}) {
    Bytes track = {0x00, 0x90, 60, 100, 0x00, 0xF0};
    zr3::tools::PutVariableLength(track, data);
    track.insert(track.end(), data, 0x11);
    track.insert(track.end(), kEnd.begin(), kEnd.end());
    std::string error;
    const std::optional<MidiSong> song = ConvertMidiFile(Smf(96, {track}), &error);
    if (data == 4084) {
      EXPECT_FALSE(song);
      EXPECT_NE(error.find("system-exclusive"), std::string::npos);
      continue;
    }
    ASSERT_TRUE(song);
    ASSERT_EQ(song->blocks.size(), 2u);
    EXPECT_EQ(song->blocks[1].size(), 4096u) << "4,084 message bytes and the record";
    EXPECT_EQ(song->blocks[1][12], 0xF0);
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

TEST(MidiFile, TracksEndWhereTheirBytesEnd) {
  const Bytes no_end = {0x00, 0x90, 60, 100, 0x10, 0x80, 60, 0};
  const Bytes cut_short = {0x00, 0xC0, 1, 0x05, 0x90, 61};          // the note lacks a byte
  const Bytes cut_sysex = {0x00, 0xC1, 2, 0x05, 0xF0, 0x09, 1, 2};  // 9 bytes announced
  const Bytes cut_delta = {0x00, 0xC2, 3, 0x81};                    // a delta without its end
  const MidiSong song = Convert(Smf(96, {no_end, cut_short, cut_sysex, cut_delta}));
  ASSERT_EQ(song.blocks.size(), 1u);
  EXPECT_EQ(song.blocks[0], Join({Short(0, 0x90, 60, 100), Short(0, 0xC0, 1), Short(0, 0xC1, 2),
                                  Short(0, 0xC2, 3), Short(16, 0x80, 60, 0)}));
  EXPECT_TRUE(Convert(Smf(96, {Bytes{}, kEnd})).blocks.empty()) << "no records at all";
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
  // Seventeen empty text events of 2^28 - 1 ticks each, then a note.
  Bytes late = note;
  for (int i = 0; i < 17; ++i) late.insert(late.end(), {0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0x01, 0x00});
  late.insert(late.end(), note.begin(), note.end());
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
      {"division 0", Smf(0, {kEnd})},
      {"SMPTE of 23 frames", Smf(0xE901, {kEnd})},
      {"first delta cut", Smf(96, {Bytes{0x80}})},
      {"five-byte delta", Smf(96, {Bytes{0x80, 0x80, 0x80, 0x80, 0x00, 0xC0, 1}})},
      {"five-byte later delta", Smf(96, {Join({note, {0x80, 0x80, 0x80, 0x80, 0x00}})})},
      {"five-byte length", Smf(96, {Bytes{0x00, 0xF0, 0x80, 0x80, 0x80, 0x80, 0x01, 0x00}})},
      {"running status first", Smf(96, {Bytes{0x00, 60, 100}})},
      {"status 0xF1", Smf(96, {Join({note, {0x00, 0xF1, 0x00}})})},
      {"status 0xFE", Smf(96, {Bytes{0x00, 0xFE}})},
      {"past 2^32 ticks", Smf(96, {late})},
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
