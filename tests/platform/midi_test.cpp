// The MIDI output on the headless sound device: stream records at exact output frames under
// tempo changes and every kind of time division, finished blocks reported in order, reset
// handing back the queued blocks, one stream at a time, the sequencer's notifications, and
// FluidSynth rendering sound when a soundfont is installed.
#include "platform/midi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/audio.h"
#include "platform/events.h"
#include "platform/headless/audio_capture.h"
#include "platform/headless/headless.h"
#include "platform/midi_file.h"
#include "platform/midi_synth.h"
#include "tests/support/headless_backend.h"
#include "tests/support/midi_bytes.h"
#include "tests/support/temp_dir.h"
#include "tools/archive_writer.h"
#include "tools/midi_writer.h"

namespace platform {
namespace {

using headless::AdvanceClock;
using midi_bytes::Bytes;
using midi_bytes::Join;
using midi_bytes::Record;
using midi_bytes::Short;

Bytes Tempo(uint32_t delta, uint32_t microseconds) {
  return Record(delta, 0xFFFFFFFF, 0x01000000 | microseconds);
}

class MidiTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    ASSERT_TRUE(StartHeadless());
    detail::UseSynthesiser(synth_);
    ASSERT_TRUE(OpenMidiOutput(""));
  }
  void TearDown() override {
    CloseMidiStream();
    StopBackend();
    detail::ForgetMidiOutput();
    TempDirTest::TearDown();
  }

  void OpenStream() {
    ASSERT_TRUE(OpenMidiStream([this](uint32_t user) { done_.push_back(user); }));
  }

  // Output frames of the recorded messages (resets left out), counted from the first.
  std::vector<uint64_t> Frames() const {
    std::vector<uint64_t> frames;
    for (const auto& m : synth_->Messages()) {
      if (!m.bytes.empty()) frames.push_back(m.frame);
    }
    const uint64_t first = frames.empty() ? 0 : frames.front();
    for (uint64_t& f : frames) f -= first;
    return frames;
  }

  static std::vector<Event> Notices() {
    std::vector<Event> notices;
    Event event;
    while (PollEvent(&event)) {
      if (event.type == EventType::Notify) notices.push_back(event);
    }
    return notices;
  }

  std::shared_ptr<detail::RecordingSynthesiser> synth_ =
      std::make_shared<detail::RecordingSynthesiser>();
  std::vector<uint32_t> done_;
};

TEST_F(MidiTest, RecordsSoundAtExactFramesAcrossTempoChangesAndBlocks) {
  OpenStream();
  ASSERT_TRUE(SetMidiStreamDivision(96));
  // 500,000 us a quarter at 96 ticks: 229.6875 frames a tick; 250,000: 114.84375.
  ASSERT_TRUE(QueueMidiBlock(
      Join({Short(0, 0x90, 60, 100), Short(1, 0x90, 61, 100), Short(1, 0x90, 62, 100),
            Short(1, 0x90, 63, 100), Tempo(0, 250000), Short(96, 0x80, 60, 0)}),
      7));
  ASSERT_TRUE(QueueMidiBlock(Short(48, 0x90, 64, 90), 8));
  ASSERT_TRUE(RestartMidiStream());
  AdvanceClock(200);
  EXPECT_TRUE(done_.empty()) << "block 7 ends with its last record, at 266 ms";
  AdvanceClock(100);
  EXPECT_EQ(done_, (std::vector<uint32_t>{7}));
  AdvanceClock(200);
  EXPECT_EQ(done_, (std::vector<uint32_t>{7, 8}));
  EXPECT_EQ(Frames(), (std::vector<uint64_t>{0, 229, 459, 689, 11714, 17226}));
  const auto messages = synth_->Messages();
  EXPECT_EQ(messages[4].bytes, (Bytes{0x80, 60, 0}));
  EXPECT_EQ(messages[5].bytes, (Bytes{0x90, 64, 90}));
}

TEST_F(MidiTest, TicksBecomeFramesForEveryKindOfDivision) {
  const struct {
    uint32_t division;
    uint32_t delta;
    uint64_t frames;
  } cases[] = {
      {96, 96, 22050},                              // a quarter note at 120 a minute
      {1, 1, 22050},                                //
      {0x7FFF, 32767, 22050}, {0xE728, 100, 4410},  // 25 frames of 40 ticks: 44.1 frames a tick
      {0xE31E, 100, 4904},    // 29.97 frames of 30 ticks: 49.049 frames a tick
      {0xE801, 3, 5512},      // 24 frames of 1 tick: 1,837.5 frames a tick
      {0xE2FF, 7650, 44100},  // 30 frames of 255 ticks
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.division);
    synth_->Clear();
    OpenStream();
    ASSERT_TRUE(SetMidiStreamDivision(c.division));
    ASSERT_TRUE(QueueMidiBlock(Join({Short(0, 0xC0, 1), Short(c.delta, 0xC0, 2)}), 0));
    ASSERT_TRUE(RestartMidiStream());
    EXPECT_FALSE(SetMidiStreamDivision(96)) << "not while playing";
    AdvanceClock(1100);
    EXPECT_EQ(Frames(), (std::vector<uint64_t>{0, c.frames}));
    CloseMidiStream();
  }
  OpenStream();
  for (const uint32_t invalid : {0u, 0xE800u, 0x10000u}) {
    EXPECT_FALSE(SetMidiStreamDivision(invalid)) << invalid;
  }
}

TEST_F(MidiTest, ResetHandsBackTheQueuedBlocksUnreported) {
  OpenStream();
  // Five seconds apart.
  for (uint32_t block = 0; block < 3; ++block) {
    ASSERT_TRUE(QueueMidiBlock(Short(block == 0 ? 0 : 960, 0x90, 60 + block, 100), block));
  }
  ASSERT_TRUE(RestartMidiStream());
  AdvanceClock(100);
  EXPECT_EQ(done_, (std::vector<uint32_t>{0}));
  EXPECT_EQ(ResetMidiOutput(), (std::vector<uint32_t>{1, 2}));
  EXPECT_TRUE(StopMidiStream().empty());
  AdvanceClock(12000);
  EXPECT_EQ(done_, (std::vector<uint32_t>{0}));
  const auto messages = synth_->Messages();
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[0].bytes, (Bytes{0x90, 60, 100}));
  EXPECT_TRUE(messages[1].bytes.empty()) << "every note silenced";
}

TEST_F(MidiTest, OneStreamAtATimeAndNothingWithoutOne) {
  EXPECT_FALSE(SendMidiShortMessage(0x7B0B0));
  EXPECT_FALSE(QueueMidiBlock(Short(0, 0x90, 60, 100), 0));
  EXPECT_FALSE(RestartMidiStream());
  OpenStream();
  EXPECT_TRUE(MidiStreamIsOpen());
  EXPECT_FALSE(OpenMidiStream(nullptr));
  EXPECT_FALSE(QueueMidiBlock(Bytes(kMidiBlockBytes + 1), 0)) << "longer than a block";
  // An empty block and a record cut short by its block's end play nothing but are reported.
  ASSERT_TRUE(QueueMidiBlock({}, 1));
  ASSERT_TRUE(QueueMidiBlock(Record(0, 0, 0x80000010, {0xF0, 1, 2, 3}), 2));
  ASSERT_TRUE(SendMidiShortMessage(0x64'07'B3));
  ASSERT_TRUE(RestartMidiStream());
  AdvanceClock(20);
  EXPECT_EQ(done_, (std::vector<uint32_t>{1, 2}));
  ASSERT_EQ(synth_->Messages().size(), 1u);
  EXPECT_EQ(synth_->Messages()[0].bytes, (Bytes{0xB3, 7, 100}));
  CloseMidiStream();
  EXPECT_FALSE(MidiStreamIsOpen());
  EXPECT_TRUE(OpenMidiStream(nullptr));
}

TEST_F(MidiTest, TheSequencerPlaysAFileAndReportsHowEachPlayEnded) {
  zr3::tools::MidiTrack track;
  track.Note(0, 96, 0, 60, 100);  // half a second at 96 ticks a quarter
  ASSERT_TRUE(
      zr3::tools::WriteFileBytes(At("song.mid"), zr3::tools::StandardMidiFile(96, {track})));
  WriteText("bad.mid", "MThd");
  EXPECT_FALSE(OpenSequencer(At("bad.mid")));
  EXPECT_FALSE(OpenSequencer(At("missing.mid")));
  const std::optional<uint32_t> device = OpenSequencer(At("song.mid"));
  ASSERT_TRUE(device);
  EXPECT_GT(*device, 0u);
  EXPECT_LT(*device, 0x10000u);
  EXPECT_FALSE(OpenSequencer(At("song.mid"))) << "one device at a time";
  EXPECT_FALSE(PlaySequencer(*device + 1));

  ASSERT_TRUE(PlaySequencer(*device));
  AdvanceClock(480);
  EXPECT_TRUE(Notices().empty());
  AdvanceClock(40);
  std::vector<Event> notices = Notices();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].param1, kMediaNotifySuccessful);
  EXPECT_EQ(notices[0].param2, *device);
  EXPECT_EQ(synth_->Messages().size(), 3u) << "reset, note on, note off";

  ASSERT_TRUE(PlaySequencer(*device));
  ASSERT_TRUE(PlaySequencer(*device));
  AdvanceClock(100);
  StopSequencer(*device);
  notices = Notices();
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_EQ(notices[0].param1, kMediaNotifySuperseded);
  EXPECT_EQ(notices[1].param1, kMediaNotifyAborted);
  CloseSequencer(*device);
  AdvanceClock(1000);
  EXPECT_TRUE(Notices().empty());
  const std::optional<uint32_t> next = OpenSequencer(At("song.mid"));
  ASSERT_TRUE(next);
  EXPECT_NE(*next, *device) << "a new id for each opening";
}

// The synthesiser is rendered from a note-on to its note-off and for two seconds after, never
// while nothing sounds: neither before a song, nor while a song sends no note, nor after a reset.
TEST_F(MidiTest, TheSynthesiserRendersOnlyWhileANoteSoundsAndTwoSecondsAfter) {
  AdvanceClock(1000);
  EXPECT_EQ(synth_->RenderedFrames(), 0u) << "the output open, nothing played";
  OpenStream();
  ASSERT_TRUE(SetMidiStreamDivision(96));
  // 229.6875 frames a tick: the note sounds from frame 22,050 to 44,100 of the stream.
  ASSERT_TRUE(QueueMidiBlock(
      Join({Short(0, 0xB0, 7, 100), Short(96, 0x90, 60, 100), Short(96, 0x80, 60, 0)}), 0));
  ASSERT_TRUE(RestartMidiStream());
  AdvanceClock(500);
  EXPECT_EQ(synth_->RenderedFrames(), 0u) << "a controller sounds no note";
  AdvanceClock(500);
  EXPECT_EQ(synth_->RenderedFrames(), 22050u);
  AdvanceClock(2000);
  EXPECT_EQ(synth_->RenderedFrames(), 22050u + 88200u) << "the reverb's two seconds";
  AdvanceClock(5000);
  EXPECT_EQ(synth_->RenderedFrames(), 22050u + 88200u);
  CloseMidiStream();
  AdvanceClock(1000);
  EXPECT_EQ(synth_->RenderedFrames(), 22050u + 88200u) << "a reset sounds nothing";
}

// Each test loads the synthesiser afresh and leaves none behind.
class MidiFluidSynth : public testing::Test {
 protected:
  void SetUp() override { Forget(); }
  void TearDown() override { Forget(); }
  static void Forget() {
    StopBackend();
    detail::ForgetMidiOutput();
  }
};

// Real sound: FluidSynth with the General MIDI soundfont that scripts/deps.sh installs.
TEST_F(MidiFluidSynth, ANoteRendersSound) {
  if (detail::DefaultSoundFont().empty()) GTEST_SKIP() << "no General MIDI soundfont installed";
  ASSERT_TRUE(StartHeadless());
  ASSERT_TRUE(OpenMidiOutput(""));
  ASSERT_TRUE(OpenMidiStream(nullptr));
  ASSERT_TRUE(QueueMidiBlock(Join({Short(0, 0xC0, 0), Short(0, 0x90, 60, 110)}), 0));
  headless::ClearCapturedAudio();
  ASSERT_TRUE(RestartMidiStream());
  AdvanceClock(500);
  const std::vector<int16_t>& samples = headless::CapturedAudio().samples;
  ASSERT_FALSE(samples.empty());
  const int16_t loudest = *std::max_element(samples.begin(), samples.end());
  EXPECT_GT(loudest, 500);
  std::string error;
  EXPECT_FALSE(detail::MakeFluidSynthesiser("/nonexistent.sf2", &error));
  EXPECT_FALSE(error.empty());
}

// A soundfont setting that names a missing file falls back to the installed one, saying so.
TEST_F(MidiFluidSynth, AMissingSoundFontFallsBackToTheInstalledOne) {
  if (detail::DefaultSoundFont().empty()) GTEST_SKIP() << "no General MIDI soundfont installed";
  ASSERT_TRUE(StartHeadless());
  testing::internal::CaptureStderr();
  EXPECT_TRUE(OpenMidiOutput("/nonexistent.sf2"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "zr3: the soundfont /nonexistent.sf2 is missing; MIDI music plays with " +
                detail::DefaultSoundFont() + "\n");
}

}  // namespace
}  // namespace platform
