/*
 * Builds a track's file path and turns that file into blocks which the player queues by index,
 * replacing whatever song the stream held.
 */
#include "sound/midi_stream.h"

#include <cstdio>
#include <optional>

#include "engine/log.h"
#include "engine/path.h"
#include "engine/settings.h"
#include "platform/files.h"
#include "platform/midi.h"
#include "sound/bgm.h"

namespace zr3 {

bool LoadMidiStream(const std::string& path, MidiChannelVolumes& channel_volumes,
                    MidiStream& stream) {
  // Emptied first, so that a failed read or conversion leaves no blocks of the previous song;
  // channel_volumes keeps its old values in that case.
  FreeMidiStream(stream);
  const std::optional<std::vector<uint8_t>> bytes = platform::ReadWholeFile(path);
  if (!bytes) {
    DebugPrint("StreamNoRead\n");
    return false;
  }
  std::optional<platform::MidiSong> song = platform::ConvertMidiSong(path, *bytes);
  if (!song) return false;
  stream.division = song->division;
  stream.blocks = std::move(song->blocks);
  channel_volumes = song->channel_volumes;
  return true;
}

void FreeMidiStream(MidiStream& stream) {
  stream = MidiStream();
}

std::optional<std::string> MidiTrackPath(int32_t track) {
  if (track < 0 || track >= kBgmTracks) return std::nullopt;
  // Track 7 gives MIDI_GM\ZR3GM007.MID; with the track limited to three digits, the name takes 21
  // bytes including its terminator.
  char name[24];
  std::snprintf(name, sizeof name, "MIDI_GM\\ZR3GM%03d.MID", static_cast<int>(track));
  return MakePath(name, ProgramDirectory());
}

bool OpenMidiDevice() {
  return platform::OpenMidiOutput(LoadSettingText("SoundFont").value_or(""));
}

}  // namespace zr3
