// Standard MIDI files turned into stream blocks: every track merged into one time-ordered
// sequence of records, written into blocks of 4,096 bytes that the MIDI stream (midi.h) plays.
//
// A record is three little-endian u32 words, {delta ticks since the previous record, stream id,
// event}, where the event's top byte gives its kind:
//   0x00 a channel message: bits 0-7 status, 8-15 first data byte, 16-23 second data byte;
//   0x01 a tempo: bits 0-23 microseconds a quarter note (stream id 0xFFFFFFFF);
//   0x80 a system-exclusive message: bits 0-23 its length m; m bytes follow (0xF0 and the
//        event's data), padded with zeros to a multiple of 4.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform {

constexpr uint32_t kMidiBlockBytes = 4096;
constexpr uint32_t kMidiRecordBytes = 12;  // a record without message bytes
constexpr uint32_t kMidiEventShort = 0x00000000;
constexpr uint32_t kMidiEventTempo = 0x01000000;
constexpr uint32_t kMidiEventLong = 0x80000000;
constexpr uint32_t kMidiTempoStreamId = 0xFFFFFFFF;
constexpr int kMidiChannels = 16;
// A channel without volume controllers.
constexpr uint8_t kMidiDefaultVolume = 100;

struct MidiSong {
  uint16_t division = 0;  // the header's time-division word, unchanged
  // The bytes written into each block, at most kMidiBlockBytes each.
  std::vector<std::vector<uint8_t>> blocks;
  // Each channel's average controller-7 value (truncated), kMidiDefaultVolume without any.
  std::array<uint8_t, kMidiChannels> channel_volumes{};
};

// Converts a whole file. Tracks are merged by the time of their events, the lower track first
// on equal times; end-of-track and meta events other than tempo write nothing, and their time
// passes to the next record. A track ends at its end-of-track event or where its bytes end; an
// event that its track's end cuts short is still written, its missing data bytes read as 0 and
// a system-exclusive message holding the bytes that are there. Every track starts with running
// status 0, so a data byte before its first status byte makes a record of status 0 (which the
// stream does not sound). Times and variable-length numbers keep their low 32 bits, as the
// records' words do; a system-exclusive message longer than a block is left out like a meta
// event. The division goes to the song as the header holds it, whatever its value.
// nullopt, with the reason in *error, for a file that is not a standard MIDI file or is
// damaged: a header shorter than 6 bytes, a header or chunk running past the end, a chunk other
// than "MTrk" where a track is expected, a track shorter than its first delta time, or a status
// from 0xF1 to 0xFE.
std::optional<MidiSong> ConvertMidiFile(std::span<const uint8_t> file, std::string* error);

// The time-division word is one the MIDI stream takes: ticks a quarter note (1 to 32,767), or
// SMPTE frames a second (24, 25, 29 or 30 in the negated high byte) with ticks a frame (1 to
// 255).
bool ValidMidiDivision(uint32_t division);

}  // namespace platform
