// General MIDI output: a synthesiser mixed into the sound device (audio.h), played by one MIDI
// stream of queued blocks (records as midi_file.h describes them) and by a sequencer device
// that plays a standard MIDI file. Events sound at exact output frames: the mixer renders the
// synthesiser up to each event's frame, then hands it the event. Every function may be called
// from any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/midi_file.h"

namespace platform {

// Opens the sound device when it is not open and loads the synthesiser once: FluidSynth with
// the soundfont file given, or with the first General MIDI soundfont found in the usual places
// when it is empty. False, with a line on stderr, when there is no sound device, no soundfont
// or the synthesiser cannot start; the MIDI services then refuse to open.
bool OpenMidiOutput(const std::string& soundfont);

// The stream's and the sequencer's division until one is set: ticks a quarter note.
constexpr uint32_t kMidiOpeningDivision = 96;

// A standard MIDI file converted (midi_file.h) for the stream or the sequencer. A file that
// cannot be converted is named on stderr with the reason, and so is one whose time division
// they do not take (it then plays at the opening division). path only names the file.
std::optional<MidiSong> ConvertMidiSong(const std::string& path, std::span<const uint8_t> file);

// The stream. Opened paused at stream time 0 with the opening division and a tempo of 500,000
// microseconds a quarter note. One stream is open at a time.
// done(user) reports each block that has played to its end, in order, from the thread that
// renders the sound (never while a service function runs on that thread's behalf). It may
// queue further blocks but must not close the stream.
using MidiBlockDone = std::function<void(uint32_t user)>;
bool OpenMidiStream(MidiBlockDone done);
// Stops, resets and closes; blocks still queued are dropped without a report.
void CloseMidiStream();
bool MidiStreamIsOpen();
// A time-division word as a standard MIDI file's header holds it; false for an invalid one, while
// the stream plays, or with no stream open.
bool SetMidiStreamDivision(uint32_t division);
// Appends a copy of the block's records to the stream's queue; its first delta counts from the
// previous record played, across blocks. A record that runs past the block's end ends the
// block. False with no stream open or a block longer than kMidiBlockBytes.
bool QueueMidiBlock(std::span<const uint8_t> records, uint32_t user);
// Starts (or resumes) playing from the next queued record, from the next output frame.
bool RestartMidiStream();
// Pauses at stream time 0 and silences every note; returns the users of the blocks that were
// queued and had not finished, which are dropped without a report.
std::vector<uint32_t> StopMidiStream();
// Silences every note at once and sets the controllers back to their defaults; returns the
// queued blocks as StopMidiStream does.
std::vector<uint32_t> ResetMidiOutput();
// A channel message (status | data1 << 8 | data2 << 16), sounded at the next output frame.
// False with no stream open.
bool SendMidiShortMessage(uint32_t message);

// The sequencer device. Device ids are never 0 and stay below 0x10000; one device is open at a
// time. When a play reaches the end of the file, a Notify event {param1 =
// kMediaNotifySuccessful, param2 = device} is posted; a play cut short by a stop, a close or a
// newer play posts kMediaNotifyAborted or kMediaNotifySuperseded instead.
constexpr uint32_t kMediaNotifySuccessful = 0x1;
constexpr uint32_t kMediaNotifySuperseded = 0x2;
constexpr uint32_t kMediaNotifyAborted = 0x4;
// Reads and converts the file (a host path); nullopt, with a line on stderr for a damaged file,
// when it cannot be played or the output or another device is not ready.
std::optional<uint32_t> OpenSequencer(const std::string& path);
// Plays the file from its start.
bool PlaySequencer(uint32_t device);
void StopSequencer(uint32_t device);
void CloseSequencer(uint32_t device);

}  // namespace platform
