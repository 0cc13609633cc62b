// The music API and the WAV stream player on the headless sound device and the virtual clock:
// streamed output sample for sample, loops, once-only ends, fades, volumes, the nominal lengths
// while no music plays, and the player's refusals.
#include "sound/bgm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/loaders.h"
#include "engine/settings.h"
#include "engine/shell.h"
#include "engine/timers.h"
#include "platform/audio.h"
#include "platform/config_store.h"
#include "platform/headless/audio_capture.h"
#include "platform/headless/headless.h"
#include "platform/riff.h"
#include "platform/system.h"
#include "sound/sound_effects.h"
#include "sound/wave_bgm.h"
#include "state/game_state.h"
#include "tests/support/music.h"
#include "tests/support/pcm.h"
#include "tests/support/ui_fixture.h"
#include "tools/archive_writer.h"

namespace zr3 {
namespace {

using Bytes = std::vector<uint8_t>;
using platform::headless::AdvanceClock;
using platform::headless::VirtualNow;

constexpr uint32_t kBlock = WaveBgm::kBlockSize;
constexpr uint32_t kNoMusicSwitch = 0x4;

std::vector<int32_t> Banners;

// data, then data from loop_start (in samples) round and round, count samples in all.
Samples Looped(const Samples& data, size_t loop_start, size_t count) {
  Samples out;
  for (size_t i = 0; out.size() < count;) {
    out.push_back(data[i]);
    if (++i == data.size()) i = loop_start;
  }
  return out;
}

platform::SoundBufferId Buffer() {
  return WaveBgmPlayer.buffer();
}

int BufferVolume() {
  return platform::SoundBufferVolume(Buffer()).value_or(1);
}

class BgmTest : public MusicTest {
 protected:
  void SetUp() override {
    MusicTest::SetUp();
    Banners.clear();
    StartTrackBannerHook = [](int32_t track) { Banners.push_back(track); };
  }

  void WriteTrack(int track, const Bytes& data, const std::string& root = {}) const {
    char name[32];
    std::snprintf(name, sizeof name, "WAVEDVD/ZR3WV%03d.WAV", track);
    const std::string path = (root.empty() ? dir_ : root) + name;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ASSERT_TRUE(tools::WriteFileBytes(path, platform::MakeWavImage(platform::AudioFormat{}, data)));
  }

  // Starts the WAV stream player on track with the capture cleared just before.
  static void StartTrack(int track) {
    ASSERT_TRUE(InitBgm(1));
    platform::headless::ClearCapturedAudio();
    PlayBgm(track);
    ASSERT_EQ(WaveBgmPlayer.GetState(), kBgmPlaying);
  }
};

TEST_F(BgmTest, ALoopingTrackPlaysItsDataThenTheLoopRegionRoundAndRoundBitExact) {
  struct Case {
    int track;
    uint32_t data_bytes;
    uint32_t loop_start_ms;        // kBgmPlayOnce: no record at all
    uint32_t expected_loop_start;  // bytes
    uint32_t heard_bytes;          // data size used, in whole frames
  };
  const Case cases[] = {
      {5, 529200, 1000, 176400, 529200},  // three seconds, loop from one second
      {6, 529200, 1, 176, 529200},        // 1 ms is 176.4 bytes, cut to 176
      {7, 529200, 3, 528, 529200},
      // Shorter than a block and its loop region shorter than the rest of the block: the fill
      // goes round the loop region several times inside one block.
      {8, 10000, 1, 176, 10000},
      // The loop start lies past the data (and a stray byte ends it): the whole track loops.
      {9, 40002, 1000, 0, 40000},
      // A track without a record loops from its start.
      {120, 88200, kBgmPlayOnce, 0, 88200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.track);
    const Samples data = Noise(c.data_bytes / 4 + 1, c.track);
    Bytes bytes = Pcm16(data);
    bytes.resize(c.data_bytes);
    WriteTrack(c.track, bytes);
    if (c.loop_start_ms != kBgmPlayOnce) SetLoop(c.track, 0, 0, c.loop_start_ms);
    StartTrack(c.track);
    AdvanceClock(8000);
    const Samples heard = Heard();
    ASSERT_GE(heard.size(), size_t{44100} * 2 * 7);
    const Samples used(data.begin(), data.begin() + c.heard_bytes / 2);
    const Samples expected = Looped(used, c.expected_loop_start / 2, heard.size());
    EXPECT_EQ(FirstDifference(heard, expected), -1);
    StopBgm();
  }
}

TEST_F(BgmTest, AOnceOnlyTrackStopsWithin100MsOfReachingItsEndBlock) {
  // The data ends inside block 3, or fills blocks 0 to 2 exactly so that block 3 is silent.
  for (const size_t data_bytes : {size_t{3} * kBlock + 1000, size_t{3} * kBlock}) {
    SCOPED_TRACE(data_bytes);
    const Samples data = Noise(data_bytes / 4, 11);
    WriteTrack(11, Pcm16(data));
    SetLoop(11, 0, kBgmPlayOnce, 0);
    StartTrack(11);
    int64_t reached = -1;
    int64_t stopped = -1;
    for (int ms = 0; ms < 2000 && stopped < 0; ++ms) {
      AdvanceClock(1);
      const auto positions = platform::SoundBufferPositions(Buffer());
      ASSERT_TRUE(positions);
      if (reached < 0 && positions->play >= 3 * kBlock) reached = ms;
      const bool idle = WaveBgmPlayer.GetState() == kBgmIdle;
      EXPECT_EQ(IsBgmEnd(), idle) << ms;
      if (idle) stopped = ms;
    }
    ASSERT_GE(reached, 0);
    ASSERT_GE(stopped, reached);
    EXPECT_LT(stopped - reached, 100);
    EXPECT_FALSE(platform::SoundBufferPlaying(Buffer()));
    EXPECT_EQ(GetBgmNo(), -1);
    AdvanceClock(500);
    const Samples heard = Heard();
    const size_t full = 3 * kBlock / 2;
    ASSERT_GT(heard.size(), full);
    EXPECT_EQ(FirstDifference(heard, Samples(data.begin(), data.begin() + full)), -1);
    EXPECT_TRUE(std::all_of(heard.end() - 44100, heard.end(), [](int16_t s) { return s == 0; }))
        << "silence after the stop";
  }
}

TEST_F(BgmTest, FadeOutFalls400ATickToTheFloorThenStops) {
  WriteTrack(5, Pcm16(Noise(44100 * 3, 5)));
  SetLoop(5, 0, 0, 0);
  StartTrack(5);
  AdvanceClock(250);
  FadeOutBgm(-1, 1000);
  EXPECT_EQ(GetBgmNo(), -1) << "from the call on";
  std::vector<int> volumes = {BufferVolume()};
  const uint32_t start = VirtualNow();
  while (WaveBgmPlayer.GetState() != kBgmIdle && VirtualNow() - start < 2000) {
    AdvanceClock(1);
    if (WaveBgmPlayer.GetState() != kBgmIdle && BufferVolume() != volumes.back()) {
      volumes.push_back(BufferVolume());
    }
  }
  const uint32_t took = VirtualNow() - start;
  EXPECT_EQ(volumes,
            (std::vector<int>{0, -400, -800, -1200, -1600, -2000, -2400, -2800, -3200, -3600}));
  EXPECT_GT(took, 900u);
  EXPECT_LE(took, 1000u) << "the tenth tick reaches -4000 and stops";
  EXPECT_FALSE(platform::SoundBufferPlaying(Buffer()));
  WaitBgmFade();
  EXPECT_EQ(GetBgmNo(), -1);
  EXPECT_TRUE(IsBgmEnd());
}

TEST_F(BgmTest, AFadeEndsByPlayingTheQueuedTrackOnTheMainThread) {
  WriteTrack(5, Pcm16(Noise(44100 * 3, 5)));
  WriteTrack(7, Pcm16(Noise(44100 * 3, 7)));
  WriteTrack(9, Pcm16(Noise(44100 * 3, 9)));
  StartTrack(5);
  // Below one tick: the next tick ends the fade.
  FadeOutBgm(7, 50);
  EXPECT_EQ(GetBgmNo(), 7);
  AdvanceClock(100);
  EXPECT_EQ(WaveBgmPlayer.GetState(), kBgmIdle) << "the tick stopped the old track";
  EXPECT_EQ(GetBgmNo(), 7) << "the queued track waits for the main thread";
  EXPECT_FALSE(IsBgmEnd());
  PumpMessages();
  EXPECT_EQ(WaveBgmPlayer.GetState(), kBgmPlaying);
  EXPECT_EQ(GetBgmNo(), 7);

  // During a fade a second fade only replaces the queued track, keeping the step.
  FadeOutBgm(-1, 1000);
  const int before = BufferVolume();
  AdvanceClock(100);
  EXPECT_EQ(BufferVolume(), before - 400);
  FadeOutBgm(9, 100);
  EXPECT_EQ(GetBgmNo(), 9);
  AdvanceClock(100);
  EXPECT_EQ(BufferVolume(), before - 800);
  FadeOutBgm(9, 100);
  AdvanceClock(100);
  EXPECT_EQ(BufferVolume(), before - 1200);
  platform::headless::ClearCapturedAudio();
  WaitBgmFade();
  EXPECT_EQ(GetBgmNo(), 9);
  EXPECT_EQ(WaveBgmPlayer.GetState(), kBgmPlaying);
  AdvanceClock(100);
  // The faded old track, silence, then the new one from its start.
  const Samples track9 = Noise(44100 * 3, 9);
  const Samples heard = Heard();
  const auto start = std::search(heard.begin(), heard.end(), track9.begin(), track9.begin() + 64);
  ASSERT_NE(start, heard.end());
  EXPECT_EQ(FirstDifference(Samples(start, heard.end()), track9), -1);

  // A fade of nothing that plays does nothing.
  StopBgm();
  FadeOutBgm(-1, 1000);
  EXPECT_EQ(GetBgmNo(), -1);
  EXPECT_EQ(WaveBgmPlayer.GetState(), kBgmIdle);
}

TEST_F(BgmTest, AFadeFromNearTheFloorStillEnds) {
  WriteTrack(5, Pcm16(Noise(44100 * 3, 5)));
  StartTrack(5);
  SetBgmFadeLevel(254);
  EXPECT_EQ(BufferVolume(), -3968);
  // 255 ticks for 32 hundredths of a decibel: a step of at least 1 a tick.
  FadeOutBgm(-1, 25500);
  AdvanceClock(3300);
  EXPECT_EQ(WaveBgmPlayer.GetState(), kBgmIdle);
}

TEST_F(BgmTest, VolumesFollowTheLevelTableAndTheFadeLevel) {
  WriteTrack(5, Pcm16(Noise(44100, 5)));
  struct Case {
    uint32_t setting;
    int32_t fade_level;
    int volume;
  };
  const Case cases[] = {
      {9, 0, 0},     {9, 128, -2000}, {9, 256, -4000}, {9, 1, -15},
      {3, 0, -2000}, {3, 128, -3000}, {3, 256, -4000}, {0, 128, -5000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.setting << " " << c.fade_level);
    Settings.BgmVolume = c.setting;
    StartTrack(5);
    EXPECT_EQ(BufferVolume(), SeVolumeTable[c.setting]) << "the setting's volume at the start";
    SetBgmFadeLevel(c.fade_level);
    EXPECT_EQ(BufferVolume(), c.volume);
    StopBgm();
  }
  SetBgmVolume(4);
  EXPECT_EQ(BufferVolume(), -1500);
  // Only the WAV stream player's mode dims.
  InitBgm(0);
  SetBgmFadeLevel(256);
  EXPECT_EQ(BufferVolume(), -1500);
}

TEST_F(BgmTest, PlayingTheSameTrackAgainRestartsOnlyTheBanner) {
  WriteTrack(5, Pcm16(Noise(44100 * 3, 5)));
  StartTrack(5);
  AdvanceClock(300);
  const uint32_t position = platform::SoundBufferPositions(Buffer())->play;
  PlayBgm(5);
  EXPECT_GE(platform::SoundBufferPositions(Buffer())->play, position);
  EXPECT_EQ(Banners, (std::vector<int32_t>{5, 5}));
  AdvanceClock(200);
  const Samples heard = Heard();
  EXPECT_EQ(FirstDifference(heard, Noise(44100 * 3, 5)), -1) << "no restart";
}

TEST_F(BgmTest, WithMusicOffTheNominalLengthEndsTheTrack) {
  CurrentState.SetU32(GameState::kSystemFlags, 0);
  ASSERT_TRUE(InitBgm(1));
  const uint32_t start = VirtualNow();
  PlayBgm(61);
  EXPECT_EQ(GetBgmNo(), -1);
  EXPECT_TRUE(Banners.empty());
  AdvanceClock(start + 11999 - VirtualNow());
  EXPECT_FALSE(IsBgmEnd()) << "at 11,999 ms";
  EXPECT_TRUE(IsBgmEnd()) << "at 12,000 ms";
}

TEST_F(BgmTest, IgnoredPlaysLeaveTheNominalTimerAlone) {
  CurrentState.SetU32(GameState::kSystemFlags, 0);
  const uint32_t start = VirtualNow();
  PlayBgm(61);  // 12 s
  CurrentState.SetU32(GameState::kEngineSwitches, kNoMusicSwitch);
  PlayBgm(5);  // would restart it with 7 s
  CurrentState.SetU32(GameState::kEngineSwitches, 0);
  PlayBgm(200);
  PlayBgm(-1);
  CurrentState.SetU32(GameState::kSystemFlags, kMusicOn);
  CurrentState.SetU32(GameState::kEngineSwitches, kNoMusicSwitch);
  PlayBgm(5);
  EXPECT_TRUE(Banners.empty());
  AdvanceClock(start + 11999 - VirtualNow());
  CurrentState.SetU32(GameState::kSystemFlags, 0);
  EXPECT_FALSE(IsBgmEnd());
  EXPECT_TRUE(IsBgmEnd());
  // The nominal lengths: 7 s, 12 s for tracks 61 and 99, 10 s for 100 to 108.
  for (int track = 0; track < kBgmTracks; ++track) {
    const int expected = track == 61 || track == 99 ? 12 : track >= 100 && track <= 108 ? 10 : 7;
    EXPECT_EQ(NominalBgmLength[track], expected) << track;
  }
}

// While no music plays a stop ends the tune at once and a fade after 3 s, whatever the length
// the last play started.
TEST_F(BgmTest, WithMusicOffAStopEndsTheTuneAtOnceAndAFadeAfterThreeSeconds) {
  CurrentState.SetU32(GameState::kSystemFlags, 0);
  ASSERT_TRUE(InitBgm(1));
  PlayBgm(61);
  StopBgm();
  EXPECT_TRUE(IsBgmEnd());
  PlayBgm(61);
  const uint32_t start = VirtualNow();
  FadeOutBgm(-1, 1000);
  AdvanceClock(start + 2999 - VirtualNow());
  EXPECT_FALSE(IsBgmEnd()) << "at 2,999 ms";
  EXPECT_TRUE(IsBgmEnd()) << "at 3,000 ms";
}

// The time a play takes to open its track does not count against the frame under way.
TEST_F(BgmTest, APlayStartsTheFrameWaitAfresh) {
  WriteTrack(5, Pcm16(Noise(44100, 5)));
  ASSERT_TRUE(InitBgm(1));
  StartFrameWait(0);
  AdvanceClock(100);
  CurrentState.SetU32(GameState::kSystemFlags, 0);
  PlayBgm(5);
  EXPECT_LT(FrameTimeLeft(), 0) << "no play, no new wait";
  CurrentState.SetU32(GameState::kSystemFlags, kMusicOn);
  PlayBgm(5);
  EXPECT_GT(FrameTimeLeft(), 0);
}

TEST_F(BgmTest, TheSilentPlayerServesEveryOtherMode) {
  EXPECT_EQ(CurrentBgm.load(), &NullBgmPlayer) << "before InitBgm";
  BgmOnDeviceChange(0x8004);
  ASSERT_TRUE(InitBgm(9));
  EXPECT_EQ(CurrentBgm.load(), &NullBgmPlayer);
  EXPECT_EQ(BgmMode, 9);
  EXPECT_TRUE(IsBgmEnd());
  PlayBgm(5);
  EXPECT_EQ(GetBgmNo(), 5);
  EXPECT_TRUE(IsBgmEnd());
  StopBgm();
  EXPECT_EQ(GetBgmNo(), -1);
}

TEST_F(BgmTest, TracksThatCannotPlayLeaveThePlayerIdle) {
  WriteText("WAVEDVD/ZR3WV020.WAV", "not a RIFF file at all");
  Bytes no_data = platform::MakeWavImage(platform::AudioFormat{}, Bytes(64, 1));
  no_data[no_data.size() - 64 - 8] = 'D';  // the "data" chunk becomes "Data"
  ASSERT_TRUE(tools::WriteFileBytes(At("WAVEDVD/ZR3WV021.WAV"), no_data));
  ASSERT_TRUE(InitBgm(1));
  for (int track : {19, 20, 21}) {
    SCOPED_TRACE(track);
    EXPECT_FALSE(WaveBgmPlayer.Play(track));
    PlayBgm(track);
    EXPECT_EQ(WaveBgmPlayer.GetState(), kBgmIdle);
    EXPECT_TRUE(IsBgmEnd());
  }
  EXPECT_FALSE(WaveBgmPlayer.Play(200)) << "no file name for a track past the table";
}

TEST_F(BgmTest, TheMediaRootIsSearchedAfterTheProgramDirectory) {
  const std::string media = At("disc/");
  WriteTrack(5, Pcm16(Noise(44100, 5)), media + "ZR3_WIN/");
  ASSERT_TRUE(InitBgm(1));
  PlayBgm(5);
  EXPECT_EQ(WaveBgmPlayer.GetState(), kBgmIdle) << "the default root is the program directory";
  const std::string text = media;
  ASSERT_TRUE(platform::WriteValue("SOFTWARE\\DOVMAR\\ZR3_WIN", "MediaRoot",
                                   {platform::ValueType::String, Bytes(text.begin(), text.end())}));
  PlayBgm(5);
  EXPECT_EQ(WaveBgmPlayer.GetState(), kBgmPlaying);
}

TEST_F(BgmTest, WithoutItsBufferThePlayerDoesNothing) {
  // A sound device that failed after start-up found one.
  platform::CloseAudio();
  WriteTrack(5, Pcm16(Noise(44100, 5)));
  // The diagnostic box comes up; "go on" is chosen.
  ASSERT_TRUE(Script(Presses(Press(300, "down"), Press(500, "return"))));
  const uint32_t start = VirtualNow();
  EXPECT_FALSE(InitBgm(1));
  EXPECT_GE(VirtualNow() - start, 500u) << "the box waited for its answer";
  EXPECT_EQ(Buffer(), 0u);
  PlayBgm(5);
  SetBgmVolume(3);
  AdvanceClock(300);
  EXPECT_EQ(WaveBgmPlayer.GetState(), kBgmIdle);
  EXPECT_TRUE(IsBgmEnd());
  SoundAvailable = 0;
  EXPECT_FALSE(InitBgm(1)) << "no sound device at start-up";
}

TEST_F(BgmTest, ADiscTrackPlaysNothingWithoutADiscAndTheNextFileTrackPlays) {
  WriteTrack(5, Pcm16(Noise(44100 * 3, 5)));
  WriteTrack(30, Pcm16(Noise(44100, 30)));
  SetLoop(30, 4, 0, 0);
  StartTrack(5);
  PlayBgm(30);
  EXPECT_TRUE(WaveBgmPlayer.cd_mode());
  EXPECT_EQ(Buffer(), 0u) << "the stream's buffer goes with its mode";
  EXPECT_EQ(WaveBgmPlayer.GetState(), kBgmIdle);
  EXPECT_TRUE(IsBgmEnd());
  platform::headless::ClearCapturedAudio();
  PlayBgm(5);
  EXPECT_FALSE(WaveBgmPlayer.cd_mode());
  EXPECT_EQ(WaveBgmPlayer.GetState(), kBgmPlaying);
  AdvanceClock(500);
  EXPECT_EQ(FirstDifference(Heard(), Noise(44100 * 3, 5)), -1);
}

TEST_F(BgmTest, ReleaseStopsTheTimerAndTheNextInitPlaysAgain) {
  WriteTrack(5, Pcm16(Noise(44100 * 3, 5)));
  StartTrack(5);
  ReleaseBgm();
  EXPECT_EQ(BgmMode, 0);
  EXPECT_EQ(Buffer(), 0u);
  EXPECT_EQ(WaveBgmPlayer.GetState(), kBgmIdle);
  ReleaseBgm();  // with BgmMode 0: nothing
  StartTrack(5);
  AdvanceClock(3000);
  EXPECT_EQ(WaveBgmPlayer.GetState(), kBgmPlaying);
}

}  // namespace
}  // namespace zr3
