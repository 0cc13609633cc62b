// The MIDI output: one voice of the mixer that owns the synthesiser and plays the stream's and
// the sequencer's records at their output frames.
#include "platform/midi.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "platform/audio.h"
#include "platform/audio_mixer.h"
#include "platform/backend.h"
#include "platform/events.h"
#include "platform/files.h"
#include "platform/midi_file.h"
#include "platform/midi_synth.h"

namespace platform {

namespace detail {

namespace {

constexpr uint32_t kOpeningTempo = 500000;  // microseconds a quarter note: 120 a minute
constexpr uint64_t kMicrosecondsPerSecond = 1000000;
constexpr uint32_t kMaxDeviceId = 0xFFFF;
// How long the synthesiser is still rendered after its last note has ended.
constexpr uint64_t kQuietTailFrames = 2 * kOutputRate;

uint32_t Little32(const uint8_t* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// A record's bytes after its three words.
uint32_t MessageBytes(uint32_t event) {
  return (event & kMidiEventLong) != 0 ? ((event & 0xFFFFFF) + 3) / 4 * 4 : 0;
}

Event Notice(uint32_t flags, uint32_t device) {
  Event event;
  event.type = EventType::Notify;
  event.param1 = flags;
  event.param2 = device;
  return event;
}

}  // namespace

// Records played in order on a clock of output frames: queued blocks, the division and tempo
// that turn ticks into frames, and the blocks that have finished.
class Sequence {
 public:
  void Queue(std::vector<uint8_t> records, uint32_t user) {
    blocks_.push_back({std::move(records), user, 0});
  }

  // Drops every queued block and goes back to time 0, paused.
  std::vector<uint32_t> Stop() {
    std::vector<uint32_t> users;
    for (const Block& block : blocks_) users.push_back(block.user);
    blocks_.clear();
    playing_ = false;
    next_timed_ = false;
    tempo_ = kOpeningTempo;
    finished_.clear();
    return users;
  }

  void Restart() {
    if (playing_) return;
    playing_ = true;
    clock_unset_ = true;
  }

  bool playing() const { return playing_; }
  bool empty() const { return blocks_.empty(); }

  bool SetDivision(uint32_t division) {
    if (playing_ || !ValidMidiDivision(division)) return false;
    division_ = division;
    return true;
  }

  // The output frame of the next record; nullopt while paused or with nothing queued. The
  // clock starts at the first frame rendered after a restart.
  std::optional<uint64_t> NextDue(uint64_t first_frame) {
    if (!playing_) return std::nullopt;
    if (clock_unset_) {
      clock_unset_ = false;
      base_frame_ = first_frame;
      whole_frames_ = 0;
      frame_fraction_ = 0;
    }
    FinishSpentBlocks();
    if (blocks_.empty()) return std::nullopt;
    if (!next_timed_) {
      const Block& block = blocks_.front();
      Advance(Little32(block.bytes.data() + block.pos));
      next_timed_ = true;
    }
    return base_frame_ + whole_frames_;
  }

  // Sounds the next record (NextDue has timed it) at output frame `frame`.
  void PlayNext(Synthesiser& synth, uint64_t frame) {
    Block& block = blocks_.front();
    const uint8_t* record = block.bytes.data() + block.pos;
    const uint32_t event = Little32(record + 8);
    if ((event & kMidiEventLong) != 0) {
      synth.LongMessage({record + kMidiRecordBytes, event & 0xFFFFFF}, frame);
    } else if ((event & 0xFF000000) == kMidiEventTempo) {
      tempo_ = event & 0xFFFFFF;
    } else if ((event & 0xFF000000) == kMidiEventShort) {
      const uint32_t status = event & 0xFF;
      if (status >= 0x80 && status < 0xF0) synth.ShortMessage(event & 0xFFFFFF, frame);
    }
    block.pos += kMidiRecordBytes + MessageBytes(event);
    next_timed_ = false;
    FinishSpentBlocks();
  }

  std::vector<uint32_t> TakeFinished() { return std::exchange(finished_, {}); }

 private:
  struct Block {
    std::vector<uint8_t> bytes;
    uint32_t user;
    size_t pos;  // of the next record
  };

  static bool HasRecord(const Block& block) {
    const size_t left = block.bytes.size() - block.pos;
    if (left < kMidiRecordBytes) return false;
    const uint32_t event = Little32(block.bytes.data() + block.pos + 8);
    return MessageBytes(event) <= left - kMidiRecordBytes;
  }

  void FinishSpentBlocks() {
    while (!blocks_.empty() && !HasRecord(blocks_.front())) {
      finished_.push_back(blocks_.front().user);
      blocks_.pop_front();
    }
  }

  // Moves the clock on by ticks at the present tempo, keeping the exact remainder.
  void Advance(uint32_t ticks) {
    uint64_t per_tick = 0;  // frames a tick, over `over`
    uint64_t over = 0;
    if ((division_ & 0x8000) == 0) {
      per_tick = uint64_t{tempo_} * kOutputRate;
      over = uint64_t{division_} * kMicrosecondsPerSecond;
    } else {
      // SMPTE: frames a second times ticks a frame; 29 stands for 30,000 / 1,001.
      const int fps = -static_cast<int8_t>(division_ >> 8);
      const uint64_t ticks_per_frame = division_ & 0xFF;
      per_tick = uint64_t{kOutputRate} * (fps == 29 ? 1001 : 1);
      over = (fps == 29 ? 30000 : static_cast<uint64_t>(fps)) * ticks_per_frame;
    }
    const unsigned __int128 sum =
        static_cast<unsigned __int128>(ticks) * per_tick + frame_fraction_;
    whole_frames_ += static_cast<uint64_t>(sum / over);
    frame_fraction_ = static_cast<uint64_t>(sum % over);
  }

  std::deque<Block> blocks_;
  std::vector<uint32_t> finished_;
  uint32_t division_ = kMidiOpeningDivision;
  uint32_t tempo_ = kOpeningTempo;
  bool playing_ = false;
  bool clock_unset_ = false;
  bool next_timed_ = false;  // the next record's delta is already on the clock
  uint64_t base_frame_ = 0;
  uint64_t whole_frames_ = 0;
  uint64_t frame_fraction_ = 0;
};

class MidiOutput : public MixVoice {
 public:
  void Mix(float* out, size_t frames, uint64_t first_frame) override;
  void AfterMix() override;
  // Renders the synthesiser only while a note sounds and for a while after the last one, so
  // that its reverb dies away; a quiet synthesiser costs nothing.
  void RenderSynth(float* out, size_t frames);

  std::mutex mutex;
  std::shared_ptr<Synthesiser> synth;
  // The soundfont is still loading in the background: the output is open, and what is sent
  // waits in the queues until the synthesiser arrives.
  bool loading = false;
  // Messages and resets sent outside the sequences, sounded at the next frame rendered; a
  // reset is an empty message.
  std::vector<std::optional<uint32_t>> immediate;

  Sequence stream;
  bool stream_open = false;
  MidiBlockDone done;

  Sequence sequencer;
  uint32_t device = 0;  // 0: no sequencer device open
  uint32_t last_device = 0;
  bool notify_pending = false;  // a play waits to report its end
  std::vector<std::vector<uint8_t>> song;
  std::vector<Event> notices;  // posted after the mix

  uint64_t quiet_frames = kQuietTailFrames;  // rendered since the last note ended
};

void MidiOutput::Mix(float* out, size_t frames, uint64_t first_frame) {
  std::lock_guard lock(mutex);
  if (!synth) return;
  for (const std::optional<uint32_t>& message : immediate) {
    if (message) {
      synth->ShortMessage(*message, first_frame);
    } else {
      synth->Reset(first_frame);
    }
  }
  immediate.clear();
  const uint64_t end = first_frame + frames;
  uint64_t now = first_frame;  // rendered up to here
  for (;;) {
    // The stream goes first on equal frames.
    Sequence* next = nullptr;
    uint64_t due = 0;
    for (Sequence* sequence : {&stream, &sequencer}) {
      const std::optional<uint64_t> at = sequence->NextDue(first_frame);
      if (at && (next == nullptr || *at < due)) {
        next = sequence;
        due = *at;
      }
    }
    if (next == nullptr || due >= end) break;
    // A record queued late sounds at once.
    due = std::max(due, now);
    RenderSynth(out + 2 * (now - first_frame), due - now);
    now = due;
    next->PlayNext(*synth, now);
  }
  RenderSynth(out + 2 * (now - first_frame), end - now);
  if (notify_pending && sequencer.playing() && sequencer.empty()) {
    notify_pending = false;
    sequencer.Stop();
    notices.push_back(Notice(kMediaNotifySuccessful, device));
  }
}

void MidiOutput::RenderSynth(float* out, size_t frames) {
  if (frames == 0) return;
  if (synth->Sounding()) {
    quiet_frames = 0;
  } else if (quiet_frames >= kQuietTailFrames) {
    return;
  } else {
    quiet_frames += frames;
  }
  synth->Render(out, frames);
}

void MidiOutput::AfterMix() {
  std::vector<uint32_t> finished;
  MidiBlockDone report;
  std::vector<Event> posts;
  {
    std::lock_guard lock(mutex);
    finished = stream.TakeFinished();
    sequencer.TakeFinished();
    if (!finished.empty()) report = done;
    posts.swap(notices);
  }
  for (uint32_t user : finished) {
    if (report) report(user);
  }
  for (const Event& event : posts) PostEvent(event);
}

namespace {

std::shared_ptr<MidiOutput>& Output() {
  // Never destroyed: the audio thread may still render while static objects go away at exit.
  static auto* output = new std::shared_ptr<MidiOutput>(std::make_shared<MidiOutput>());
  return *output;
}

std::mutex& OpeningMutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}

std::shared_ptr<Synthesiser>& InstalledSynthesiser() {
  static auto* synth = new std::shared_ptr<Synthesiser>;
  return *synth;
}

std::thread& SynthLoader() {
  static auto* loader = new std::thread;
  return *loader;
}

// A General MIDI soundfont takes about a second to load, so a player's window does not wait for
// it: the synthesiser loads on a thread of its own. Headless runs load at once, so that the
// virtual clock sees the same sound every run.
void LoadSynthesiserInBackground(const std::string& file) {
  JoinSynthesiserLoader();
  {
    std::lock_guard lock(Output()->mutex);
    Output()->loading = true;
  }
  SynthLoader() = std::thread([file] {
    std::string error;
    std::shared_ptr<Synthesiser> synth = MakeFluidSynthesiser(file, &error);
    if (!synth) std::fprintf(stderr, "zr3: MIDI music is off: %s\n", error.c_str());
    std::lock_guard lock(Output()->mutex);
    Output()->loading = false;
    if (!Output()->synth) Output()->synth = std::move(synth);
  });
}

// The output is heard when the device is open and a synthesiser is loaded or loading; the
// voice goes back into the mixer, which forgets its voices whenever the device closes.
bool OutputReady() {
  MidiOutput& output = *Output();
  {
    std::lock_guard lock(output.mutex);
    if ((!output.synth && !output.loading) || !AudioIsOpen()) return false;
  }
  AudioMixer().RemoveVoice(&output);
  AudioMixer().AddVoice(Output());
  return true;
}

}  // namespace

void JoinSynthesiserLoader() {
  if (SynthLoader().joinable()) SynthLoader().join();
}

void UseSynthesiser(std::shared_ptr<Synthesiser> synth) {
  std::lock_guard opening(OpeningMutex());
  InstalledSynthesiser() = synth;
  std::lock_guard lock(Output()->mutex);
  Output()->synth = std::move(synth);
}

void ForgetMidiOutput() {
  JoinSynthesiserLoader();
  std::lock_guard opening(OpeningMutex());
  InstalledSynthesiser() = nullptr;
  MidiOutput& output = *Output();
  std::lock_guard lock(output.mutex);
  output.synth = nullptr;
  output.loading = false;
  output.immediate.clear();
  output.stream = Sequence();
  output.stream_open = false;
  output.done = nullptr;
  output.sequencer = Sequence();
  output.device = 0;
  output.notify_pending = false;
  output.song.clear();
  output.notices.clear();
  output.quiet_frames = kQuietTailFrames;
}

void RecordingSynthesiser::ShortMessage(uint32_t message, uint64_t frame) {
  const uint8_t status = message & 0xFF;
  const size_t length = status >= 0xC0 && status <= 0xDF ? 2 : 3;
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i < length; ++i) bytes.push_back(static_cast<uint8_t>(message >> (8 * i)));
  const uint32_t note = (message & 0x0F) << 8 | (message >> 8 & 0x7F);
  const bool note_on = (status & 0xF0) == 0x90 && (message >> 16 & 0x7F) != 0;
  const bool note_off = (status & 0xF0) == 0x80 || ((status & 0xF0) == 0x90 && !note_on);
  std::lock_guard lock(mutex_);
  messages_.push_back({frame, std::move(bytes)});
  if (note_on) notes_.insert(note);
  if (note_off) notes_.erase(note);
}

void RecordingSynthesiser::LongMessage(std::span<const uint8_t> message, uint64_t frame) {
  std::lock_guard lock(mutex_);
  messages_.push_back({frame, std::vector<uint8_t>(message.begin(), message.end())});
}

void RecordingSynthesiser::Reset(uint64_t frame) {
  std::lock_guard lock(mutex_);
  messages_.push_back({frame, {}});
  notes_.clear();
}

void RecordingSynthesiser::Render(float* /*out*/, size_t frames) {
  std::lock_guard lock(mutex_);
  rendered_frames_ += frames;
}

bool RecordingSynthesiser::Sounding() {
  std::lock_guard lock(mutex_);
  return !notes_.empty();
}

uint64_t RecordingSynthesiser::RenderedFrames() const {
  std::lock_guard lock(mutex_);
  return rendered_frames_;
}

std::vector<RecordingSynthesiser::Message> RecordingSynthesiser::Messages() const {
  std::lock_guard lock(mutex_);
  return messages_;
}

void RecordingSynthesiser::Clear() {
  std::lock_guard lock(mutex_);
  messages_.clear();
}

}  // namespace detail

using detail::MidiOutput;
using detail::Output;

bool OpenMidiOutput(const std::string& soundfont) {
  // Without a sound device the backend has said once that sound is off.
  if (!OpenAudio()) return false;
  std::lock_guard opening(detail::OpeningMutex());
  std::shared_ptr<detail::Synthesiser> synth = detail::InstalledSynthesiser();
  {
    std::lock_guard lock(Output()->mutex);
    if (Output()->synth) synth = Output()->synth;
    if (!synth && Output()->loading) return detail::OutputReady();
  }
  if (!synth) {
    std::string error;
    std::string file = soundfont.empty() ? detail::DefaultSoundFont() : soundfont;
    std::error_code missing;
    if (!soundfont.empty() && !std::filesystem::is_regular_file(soundfont, missing) &&
        !detail::DefaultSoundFont().empty()) {
      file = detail::DefaultSoundFont();
      std::fprintf(stderr, "zr3: the soundfont %s is missing; MIDI music plays with %s\n",
                   soundfont.c_str(), file.c_str());
    }
    std::error_code unreadable;
    if (!IsHeadless() && std::filesystem::is_regular_file(file, unreadable)) {
      detail::LoadSynthesiserInBackground(file);
      return detail::OutputReady();
    }
    synth = detail::MakeFluidSynthesiser(file, &error);
    if (!synth) {
      std::fprintf(stderr, "zr3: MIDI music is off: %s\n", error.c_str());
      return false;
    }
  }
  {
    std::lock_guard lock(Output()->mutex);
    Output()->synth = synth;
  }
  return detail::OutputReady();
}

std::optional<MidiSong> ConvertMidiSong(const std::string& path, std::span<const uint8_t> file) {
  std::string error;
  std::optional<MidiSong> song = ConvertMidiFile(file, &error);
  if (!song) {
    std::fprintf(stderr, "zr3: %s: %s\n", path.c_str(), error.c_str());
  } else if (!ValidMidiDivision(song->division)) {
    std::fprintf(stderr,
                 "zr3: %s: the time division 0x%04X cannot be played; the song plays at %u ticks a "
                 "quarter note\n",
                 path.c_str(), song->division, kMidiOpeningDivision);
  }
  return song;
}

bool OpenMidiStream(MidiBlockDone done) {
  if (!detail::OutputReady()) return false;
  MidiOutput& output = *Output();
  std::lock_guard lock(output.mutex);
  if (output.stream_open) return false;
  output.stream_open = true;
  output.done = std::move(done);
  output.stream = detail::Sequence();
  return true;
}

void CloseMidiStream() {
  MidiOutput& output = *Output();
  std::lock_guard lock(output.mutex);
  if (!output.stream_open) return;
  output.stream.Stop();
  output.immediate.emplace_back();
  output.stream_open = false;
  output.done = nullptr;
}

bool MidiStreamIsOpen() {
  std::lock_guard lock(Output()->mutex);
  return Output()->stream_open;
}

bool SetMidiStreamDivision(uint32_t division) {
  MidiOutput& output = *Output();
  std::lock_guard lock(output.mutex);
  return output.stream_open && output.stream.SetDivision(division);
}

bool QueueMidiBlock(std::span<const uint8_t> records, uint32_t user) {
  if (records.size() > kMidiBlockBytes) return false;
  MidiOutput& output = *Output();
  std::lock_guard lock(output.mutex);
  if (!output.stream_open) return false;
  output.stream.Queue(std::vector<uint8_t>(records.begin(), records.end()), user);
  return true;
}

bool RestartMidiStream() {
  MidiOutput& output = *Output();
  std::lock_guard lock(output.mutex);
  if (!output.stream_open) return false;
  output.stream.Restart();
  return true;
}

std::vector<uint32_t> StopMidiStream() {
  MidiOutput& output = *Output();
  std::lock_guard lock(output.mutex);
  if (!output.stream_open) return {};
  output.immediate.emplace_back();
  return output.stream.Stop();
}

std::vector<uint32_t> ResetMidiOutput() {
  return StopMidiStream();
}

bool SendMidiShortMessage(uint32_t message) {
  MidiOutput& output = *Output();
  std::lock_guard lock(output.mutex);
  if (!output.stream_open) return false;
  output.immediate.emplace_back(message & 0xFFFFFF);
  return true;
}

std::optional<uint32_t> OpenSequencer(const std::string& path) {
  if (!detail::OutputReady()) return std::nullopt;
  const std::optional<std::vector<uint8_t>> bytes = ReadWholeFile(path);
  if (!bytes) return std::nullopt;
  std::optional<MidiSong> song = ConvertMidiSong(path, *bytes);
  if (!song) return std::nullopt;
  MidiOutput& output = *Output();
  std::lock_guard lock(output.mutex);
  if (output.device != 0) return std::nullopt;
  output.last_device = output.last_device % detail::kMaxDeviceId + 1;
  output.device = output.last_device;
  output.song = std::move(song->blocks);
  output.sequencer = detail::Sequence();
  output.sequencer.SetDivision(song->division);
  return output.device;
}

bool PlaySequencer(uint32_t device) {
  MidiOutput& output = *Output();
  bool superseded = false;
  {
    std::lock_guard lock(output.mutex);
    if (device == 0 || device != output.device) return false;
    superseded = std::exchange(output.notify_pending, true);
    output.sequencer.Stop();
    output.immediate.emplace_back();
    for (size_t i = 0; i < output.song.size(); ++i) {
      output.sequencer.Queue(output.song[i], static_cast<uint32_t>(i));
    }
    output.sequencer.Restart();
  }
  if (superseded) PostEvent(detail::Notice(kMediaNotifySuperseded, device));
  return true;
}

void StopSequencer(uint32_t device) {
  MidiOutput& output = *Output();
  bool aborted = false;
  {
    std::lock_guard lock(output.mutex);
    if (device == 0 || device != output.device) return;
    aborted = std::exchange(output.notify_pending, false);
    output.sequencer.Stop();
    output.immediate.emplace_back();
  }
  if (aborted) PostEvent(detail::Notice(kMediaNotifyAborted, device));
}

void CloseSequencer(uint32_t device) {
  StopSequencer(device);
  MidiOutput& output = *Output();
  std::lock_guard lock(output.mutex);
  if (device == 0 || device != output.device) return;
  output.device = 0;
  output.song.clear();
}

}  // namespace platform
