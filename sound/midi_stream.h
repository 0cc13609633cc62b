// A standard MIDI file read into stream blocks for the MIDI stream player, with each channel's
// average volume, the start of its fades.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/midi_file.h"

namespace zr3 {

struct MidiStream {
  uint32_t division = 0;  // the file's time-division word
  std::vector<std::vector<uint8_t>> blocks;
};

using MidiChannelVolumes = std::array<uint8_t, platform::kMidiChannels>;

// Converts the file at path (a host path). False when it cannot be read ("StreamNoRead" in the
// debug log) or is damaged (a line on stderr); the stream is then empty.
bool LoadMidiStream(const std::string& path, MidiChannelVolumes& channel_volumes,
                    MidiStream& stream);
void FreeMidiStream(MidiStream& stream);

// "MIDI_GM\ZR3GMnnn.MID" under the program directory; nullopt for a track outside 0 to 199.
std::optional<std::string> MidiTrackPath(int32_t track);

// Loads the MIDI output's synthesiser with the soundfont file that the "SoundFont" setting
// names (the usual places when it is not set); false when there is no MIDI output.
bool OpenMidiDevice();

}  // namespace zr3
