// The two MIDI players with a recording synthesiser on the virtual clock: the stream player's
// block queue when looping and playing once, its fade of every channel's volume, the sequencer
// player's loops and ends, and what both refuse.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/loaders.h"
#include "engine/shell.h"
#include "platform/backend.h"
#include "platform/headless/audio_capture.h"
#include "platform/headless/headless.h"
#include "platform/midi.h"
#include "platform/midi_synth.h"
#include "platform/system.h"
#include "sound/bgm.h"
#include "sound/mci_midi_bgm.h"
#include "sound/midi_stream.h"
#include "sound/midi_stream_bgm.h"
#include "state/game_state.h"
#include "tests/support/headless_backend.h"
#include "tests/support/sound_globals.h"
#include "tests/support/temp_dir.h"
#include "tools/archive_writer.h"
#include "tools/midi_writer.h"

namespace zr3 {
namespace {

using platform::headless::AdvanceClock;
using Bytes = std::vector<uint8_t>;

constexpr uint32_t kMusicOn = 0x2;
constexpr int kMarker = 16;  // the controller whose value names a record's block
constexpr int kRecordsPerBlock = 341;

// records controller messages one tick apart from tick 1, each carrying its block's number;
// at 960 ticks a quarter a tick is about 23 frames.
tools::MidiTrack Marked(int records) {
  tools::MidiTrack track;
  for (int i = 0; i < records; ++i) track.Controller(1 + i, 0, kMarker, i / kRecordsPerBlock);
  return track;
}

class MidiBgmTest : public TempDirTest {
  SavedSoundGlobals saved_sound_;

 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    platform::SetProgramDirectory(dir_);
    ASSERT_TRUE(StartHeadless());
    platform::detail::UseSynthesiser(synth_);
    ASSERT_TRUE(IsMidiStreamAvailable());
    MidiAvailable = 1;
    CurrentState.SetU32(GameState::kSystemFlags, kMusicOn);
    InstallSoundHooks();
  }
  void TearDown() override {
    ShutDownSound();
    platform::StopBackend();
    TempDirTest::TearDown();
  }

  void WriteSong(int track, const Bytes& file, bool once = false) const {
    char name[32];
    std::snprintf(name, sizeof name, "MIDI_GM/ZR3GM%03d.MID", track);
    WriteText(name, "");
    ASSERT_TRUE(tools::WriteFileBytes(At(name), file));
    for (int i = 4; i < 8; ++i) BgmLoopTime[track * kBgmLoopRecordBytes + i] = once ? 0xFF : 0;
  }

  void WriteSong(int track, const tools::MidiTrack& events, bool once) const {
    WriteSong(track, tools::StandardMidiFile(960, {events}), once);
  }

  // The values of the marker controller heard so far, and their frames.
  std::vector<int> Markers(std::vector<uint64_t>* frames = nullptr) const {
    std::vector<int> values;
    for (const auto& m : synth_->Messages()) {
      if (m.bytes.size() != 3 || m.bytes[0] != 0xB0 || m.bytes[1] != kMarker) continue;
      values.push_back(m.bytes[2]);
      if (frames != nullptr) frames->push_back(m.frame);
    }
    return values;
  }

  // Volume controllers sent outside the song, 16 a fade tick.
  std::vector<Bytes> VolumeMessages() const {
    std::vector<Bytes> messages;
    for (const auto& m : synth_->Messages()) {
      if (m.bytes.size() == 3 && (m.bytes[0] & 0xF0) == 0xB0 && m.bytes[1] == 7) {
        messages.push_back(m.bytes);
      }
    }
    return messages;
  }

  // Advances the clock in small steps and delivers the posted notices on the way.
  static void Run(uint32_t ms) {
    for (uint32_t t = 0; t < ms; t += 10) {
      AdvanceClock(10);
      PumpMessages();
    }
  }

  std::shared_ptr<platform::detail::RecordingSynthesiser> synth_ =
      std::make_shared<platform::detail::RecordingSynthesiser>();
};

// Blocks 0 to 4 in order, then again from block 0.
std::vector<int> BlockOrder(size_t count) {
  std::vector<int> values;
  for (size_t i = 0; values.size() < count; ++i) values.push_back(static_cast<int>(i / 341 % 5));
  return values;
}

TEST_F(MidiBgmTest, ALoopingSongQueuesItsBlocksInOrderRoundAndRoundWithoutAPause) {
  WriteSong(5, Marked(5 * kRecordsPerBlock), false);
  ASSERT_TRUE(InitBgm(3));
  PlayBgm(5);
  EXPECT_EQ(MidiStreamBgmPlayer.block_count(), 5u);
  EXPECT_EQ(MidiStreamBgmPlayer.GetState(), kBgmPlaying);
  Run(1500);  // about two and a half times through the song
  std::vector<uint64_t> frames;
  const std::vector<int> heard = Markers(&frames);
  ASSERT_GT(heard.size(), 2u * 5 * kRecordsPerBlock);
  EXPECT_EQ(heard, BlockOrder(heard.size()));
  for (size_t i = 1; i < frames.size(); ++i) {
    const uint64_t gap = frames[i] - frames[i - 1];
    ASSERT_TRUE(gap == 22 || gap == 23) << "record " << i << " follows after " << gap;
  }
  EXPECT_EQ(GetBgmNo(), 5);
  EXPECT_FALSE(IsBgmEnd());
}

TEST_F(MidiBgmTest, AOnceOnlySongEndsThePlayerAndItsStreamClosesAtTheNextTick) {
  WriteSong(6, Marked(5 * kRecordsPerBlock), true);
  ASSERT_TRUE(InitBgm(3));
  PlayBgm(6);  // the song lasts 0.89 s, 0.8 s of it in the start's wait
  EXPECT_FALSE(IsBgmEnd());
  AdvanceClock(150);
  EXPECT_FALSE(platform::MidiStreamIsOpen()) << "a tick closed the stream";
  EXPECT_TRUE(IsBgmEnd());
  EXPECT_EQ(GetBgmNo(), -1);
  EXPECT_EQ(Markers(), BlockOrder(5 * kRecordsPerBlock)) << "every block once";

  // A song that ends during the start's wait has ended when PlayBgm returns.
  WriteSong(7, Marked(10), true);
  PlayBgm(7);
  EXPECT_TRUE(IsBgmEnd());
  EXPECT_FALSE(platform::MidiStreamIsOpen());
  // Playing it again works: nothing was left open.
  PlayBgm(7);
  EXPECT_TRUE(IsBgmEnd());
  EXPECT_EQ(Markers().size(), 5u * kRecordsPerBlock + 20);
}

TEST_F(MidiBgmTest, AOneBlockSongAfterALongerOneRepeatsOnlyItsBlock) {
  WriteSong(5, Marked(5 * kRecordsPerBlock), false);
  tools::MidiTrack single;
  for (int i = 0; i < 100; ++i) single.Controller(1 + 5 * i, 0, kMarker, 9);
  WriteSong(8, single, false);
  ASSERT_TRUE(InitBgm(3));
  PlayBgm(5);
  Run(100);
  const size_t before = Markers().size();
  PlayBgm(8);
  EXPECT_EQ(MidiStreamBgmPlayer.block_count(), 1u);
  Run(2000);  // 500 ticks of 23 frames a round: about seven rounds
  const std::vector<int> heard = Markers();
  const std::vector<int> after(heard.begin() + static_cast<long>(before), heard.end());
  ASSERT_GT(after.size(), 300u);
  EXPECT_EQ(after, std::vector<int>(after.size(), 9));
}

TEST_F(MidiBgmTest, AFadeLowersEveryChannelOverItsTicksThenStops) {
  // Seven seconds: the song does not come round again during a fade.
  tools::MidiTrack song = Marked(40 * kRecordsPerBlock);
  song.Controller(0, 0, 7, 100);
  song.Controller(0, 1, 7, 127);
  song.Controller(0, 2, 7, 10);
  WriteSong(5, song, false);
  ASSERT_TRUE(InitBgm(3));
  const MidiChannelVolumes start = {100, 127, 10,  100, 100, 100, 100, 100,
                                    100, 100, 100, 100, 100, 100, 100, 100};
  const struct {
    int32_t ms;
    int ticks;
  } cases[] = {{1000, 10}, {1500, 15}, {50, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ms);
    PlayBgm(5);
    EXPECT_EQ(MidiStreamBgmPlayer.channel_volumes(), start);
    synth_->Clear();
    FadeOutBgm(-1, c.ms);
    EXPECT_EQ(GetBgmNo(), -1);
    FadeOutBgm(5, 100);  // ignored while the fade runs
    WaitBgmFade();
    EXPECT_TRUE(IsBgmEnd());
    EXPECT_EQ(GetBgmNo(), -1);
    EXPECT_FALSE(platform::MidiStreamIsOpen());
    AdvanceClock(20);  // the last tick's messages sound at the next frames rendered
    const std::vector<Bytes> sent = VolumeMessages();
    ASSERT_EQ(sent.size(), 16u * c.ticks);
    for (int k = 1; k <= c.ticks; ++k) {
      for (int channel = 0; channel < 16; ++channel) {
        const int value = start[channel] / c.ticks * (c.ticks - k);
        EXPECT_EQ(sent[16 * (k - 1) + channel],
                  (Bytes{static_cast<uint8_t>(0xB0 | channel), 7, static_cast<uint8_t>(value)}))
            << "tick " << k;
      }
    }
  }
  // The track queued by a fade starts on the main thread after its last tick.
  WriteSong(9, Marked(100), false);
  PlayBgm(5);
  FadeOutBgm(9, 50);
  EXPECT_EQ(GetBgmNo(), 9);
  Run(200);
  EXPECT_EQ(MidiStreamBgmPlayer.GetState(), kBgmPlaying);
  EXPECT_EQ(GetBgmNo(), 9);
}

TEST_F(MidiBgmTest, ASongThatEndsDuringAFadeStillHandsOnTheQueuedTrack) {
  WriteSong(6, Marked(5 * kRecordsPerBlock), true);
  WriteSong(9, Marked(100), false);
  ASSERT_TRUE(InitBgm(3));
  PlayBgm(6);
  FadeOutBgm(9, 5000);
  Run(300);
  EXPECT_EQ(MidiStreamBgmPlayer.GetState(), kBgmPlaying);
  EXPECT_EQ(GetBgmNo(), 9);
}

TEST_F(MidiBgmTest, SongsThatCannotPlayLeaveThePlayerIdle) {
  WriteSong(5, Marked(100), false);
  WriteSong(20, Bytes{'M', 'T', 'h', 'd', 0, 0, 0, 6});
  WriteSong(21, tools::MidiTrack(), true);  // no records at all
  for (int32_t mode : {2, 3}) {
    SCOPED_TRACE(mode);
    ASSERT_TRUE(InitBgm(mode));
    // A missing file, a damaged one, and one without records (which the sequencer plays to
    // its end at once).
    for (int track : {19, 20, 21}) {
      SCOPED_TRACE(track);
      const bool played = CurrentBgm.load()->Play(track);
      if (track != 21 || mode == 3) {
        EXPECT_FALSE(played);
      }
      EXPECT_EQ(CurrentBgm.load()->GetState(), kBgmIdle);
      EXPECT_TRUE(IsBgmEnd());
    }
    MidiAvailable = 0;
    EXPECT_FALSE(CurrentBgm.load()->Play(5)) << "no MIDI output at start-up";
    MidiAvailable = 1;
    EXPECT_FALSE(CurrentBgm.load()->Play(200));
    EXPECT_FALSE(platform::MidiStreamIsOpen());
  }
}

// The division word goes to the MIDI output as the file holds it; one the output cannot play
// leaves its opening 96 ticks a quarter note, and the file is named once.
TEST_F(MidiBgmTest, ASongWhoseDivisionCannotBePlayedPlaysAt96TicksAQuarter) {
  tools::MidiTrack markers;
  markers.Controller(0, 0, kMarker, 1);
  markers.Controller(96, 0, kMarker, 2);
  Bytes file = tools::StandardMidiFile(960, {markers});
  file[12] = file[13] = 0;  // the division word
  WriteSong(5, file, true);
  for (int32_t mode : {2, 3}) {
    SCOPED_TRACE(mode);
    synth_->Clear();
    ASSERT_TRUE(InitBgm(mode));
    testing::internal::CaptureStderr();
    PlayBgm(5);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(said.starts_with("zr3: ")) << said;
    EXPECT_TRUE(
        said.ends_with("ZR3GM005.MID: the time division 0x0000 cannot be played; the song "
                       "plays at 96 ticks a quarter note\n"))
        << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    Run(1000);
    std::vector<uint64_t> frames;
    EXPECT_EQ(Markers(&frames), (std::vector<int>{1, 2}));
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1] - frames[0], 22050u) << "a quarter note at 120 a minute";
    StopBgm();
  }
}

TEST_F(MidiBgmTest, StopClosesAStreamThatWasOpenedButNotStarted) {
  WriteSong(5, Marked(100), false);
  ASSERT_TRUE(InitBgm(3));
  ASSERT_TRUE(MidiStreamBgmPlayer.Open(5));
  EXPECT_EQ(MidiStreamBgmPlayer.GetState(), kBgmOpened);
  StopBgm();
  EXPECT_FALSE(platform::MidiStreamIsOpen());
  PlayBgm(5);
  EXPECT_EQ(MidiStreamBgmPlayer.GetState(), kBgmPlaying);
  ReleaseBgm();
  EXPECT_FALSE(platform::MidiStreamIsOpen());
}

TEST_F(MidiBgmTest, TheSequencerPlayerLoopsFromTheStartOrStopsAtTheEnd) {
  WriteSong(5, Marked(5 * kRecordsPerBlock), false);
  WriteSong(6, Marked(5 * kRecordsPerBlock), true);
  WriteSong(7, Marked(10), true);
  ASSERT_TRUE(InitBgm(2));
  PlayBgm(5);
  EXPECT_EQ(MciMidiBgmPlayer.GetState(), kBgmPlaying);
  Run(1200);
  const std::vector<int> heard = Markers();
  ASSERT_GT(heard.size(), 7u * kRecordsPerBlock) << "the second round plays";
  EXPECT_EQ(heard, BlockOrder(heard.size()));
  EXPECT_FALSE(IsBgmEnd());

  // A fade changes the track at once.
  FadeOutBgm(6, 1000);
  EXPECT_EQ(GetBgmNo(), 6);
  EXPECT_EQ(MciMidiBgmPlayer.GetState(), kBgmPlaying);
  WaitBgmFade();
  Run(300);
  EXPECT_TRUE(IsBgmEnd());
  EXPECT_EQ(GetBgmNo(), -1);
  EXPECT_EQ(MciMidiBgmPlayer.device(), 0u);

  // A song that ends during the start's wait has ended when PlayBgm returns.
  PlayBgm(7);
  EXPECT_TRUE(IsBgmEnd());
  PlayBgm(5);
  EXPECT_EQ(GetBgmNo(), 5);
  StopBgm();
  EXPECT_TRUE(IsBgmEnd());
  EXPECT_EQ(MciMidiBgmPlayer.device(), 0u);
}

TEST(MidiBgm, NoMidiStreamWithoutASoundDevice) {
  ASSERT_TRUE(StartHeadless());
  platform::detail::UseSynthesiser(std::make_shared<platform::detail::RecordingSynthesiser>());
  platform::headless::RefuseAudioDevice(true);
  EXPECT_FALSE(IsMidiStreamAvailable());
}

}  // namespace
}  // namespace zr3
