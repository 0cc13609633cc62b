// The disc-audio player and the WAV stream player's CD mode on the headless disc device: whole
// disc tracks heard sample for sample, loops and once-only ends on the device's notification,
// the disc track a loop record names, the disc leaving, volumes and fades on the disc's volume
// control.
#include "sound/cdda_bgm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/cd_audio.h"
#include "platform/config_store.h"
#include "platform/events.h"
#include "platform/headless/audio_capture.h"
#include "platform/headless/headless.h"
#include "platform/riff.h"
#include "sound/wave_bgm.h"
#include "tests/support/music.h"
#include "tests/support/pcm.h"
#include "tools/archive_writer.h"

namespace zr3 {
namespace {

using platform::headless::AdvanceClock;
using platform::headless::VirtualNow;

constexpr size_t kTrackFrames = 44100 / 2;
constexpr uint32_t kTrackMs = 500;

// The two players that play from the disc: "BGM" 4, and 1 for tracks whose loop record names a
// disc track.
struct Player {
  const char* name;
  int32_t mode;
  BgmPlayer* player;
};
const Player kPlayers[] = {{"disc player", 4, &CddaBgmPlayer},
                           {"WAV stream player", 1, &WaveBgmPlayer}};

// The disc volume with both sides at 65535 × level / 256.
uint32_t VolumeAt(uint32_t level) {
  const uint32_t side = 0xFFFF * level / 256;
  return side | side << 16;
}

// The capture holds the track once, from its first sample, and silence after it.
::testing::AssertionResult HeardOnce(const Samples& track) {
  const Samples heard = Heard();
  if (heard.size() < track.size()) return ::testing::AssertionFailure() << "too short";
  if (const long at = FirstDifference(heard, track); at != -1) {
    return ::testing::AssertionFailure() << "differs at sample " << at;
  }
  if (!std::all_of(heard.begin() + static_cast<long>(track.size()), heard.end(),
                   [](int16_t s) { return s == 0; })) {
    return ::testing::AssertionFailure() << "not silent after the track";
  }
  return ::testing::AssertionSuccess();
}

uint32_t DiscVolume() {
  return platform::CdAudioVolume().value_or(0);
}

class CdBgmTest : public MusicTest {
 protected:
  void SetUp() override {
    MusicTest::SetUp();
    for (int track = 1; track <= 4; ++track) WriteDiscTrack(track);
    SetCdRoot(At("disc"));
  }

  static void SetCdRoot(const std::string& directory) {
    ASSERT_TRUE(platform::WriteValue(
        "SOFTWARE\\DOVMAR\\ZR3_WIN", "CdRoot",
        {platform::ValueType::String, std::vector<uint8_t>(directory.begin(), directory.end())}));
  }

  void WriteDiscTrack(int track) const {
    char name[32];
    std::snprintf(name, sizeof name, "disc/TRACK%02d.WAV", track);
    std::filesystem::create_directories(At("disc"));
    ASSERT_TRUE(tools::WriteFileBytes(
        At(name), platform::MakeWavImage({}, Pcm16(Noise(kTrackFrames, track)))));
  }

  // Starts track (whose record names disc_track) on the player with the capture cleared just
  // before.
  static void Start(const Player& p, int track, uint32_t disc_track, uint32_t loop) {
    SetLoop(track, disc_track, loop, 0);
    ASSERT_TRUE(InitBgm(p.mode));
    platform::headless::ClearCapturedAudio();
    PlayBgm(track);
    ASSERT_EQ(p.player->GetState(), kBgmPlaying);
  }

  // The player's notices until the queue is empty: the play ends of the disc.
  static std::vector<platform::Event> TakeNotices() {
    std::vector<platform::Event> notices;
    platform::Event event;
    while (platform::PollEvent(&event)) {
      if (event.type == platform::EventType::Notify) notices.push_back(event);
    }
    return notices;
  }
};

TEST_F(CdBgmTest, ALoopingDiscTrackPlaysWholeAndStartsAgainWhenItsEndIsReported) {
  const Samples track3 = Noise(kTrackFrames, 3);
  for (const Player& p : kPlayers) {
    SCOPED_TRACE(p.name);
    Start(p, 5, 3, 0);
    AdvanceClock(kTrackMs + 20);
    EXPECT_TRUE(HeardOnce(track3));
    const std::vector<platform::Event> notices = TakeNotices();
    ASSERT_EQ(notices.size(), 1u);
    const platform::Event end = notices[0];
    EXPECT_EQ(end.param1, platform::kCdPlayFinished);

    // Other results and other devices change nothing.
    platform::headless::ClearCapturedAudio();
    BgmOnMciNotify(platform::kCdPlayAborted, end.param2);
    BgmOnMciNotify(platform::kCdPlayFinished, end.param2 + 1);
    AdvanceClock(100);
    EXPECT_EQ(p.player->GetState(), kBgmPlaying);
    EXPECT_TRUE(Heard().empty()) << "no restart";

    BgmOnMciNotify(end.param1, end.param2);
    EXPECT_EQ(p.player->GetState(), kBgmPlaying);
    EXPECT_EQ(GetBgmNo(), 5);
    AdvanceClock(kTrackMs - 20);
    EXPECT_EQ(FirstDifference(Heard(), track3), -1) << "again from the start";
    StopBgm();
  }
}

TEST_F(CdBgmTest, AOnceOnlyDiscTrackStopsWhenItsEndIsReported) {
  for (const Player& p : kPlayers) {
    SCOPED_TRACE(p.name);
    Start(p, 5, 4, kBgmPlayOnce);
    AdvanceClock(kTrackMs - 20);
    PumpMessages();
    EXPECT_FALSE(IsBgmEnd());
    AdvanceClock(40);
    PumpMessages();
    EXPECT_EQ(p.player->GetState(), kBgmIdle);
    EXPECT_TRUE(IsBgmEnd());
    EXPECT_EQ(GetBgmNo(), -1);
    EXPECT_TRUE(HeardOnce(Noise(kTrackFrames, 4)));
  }
}

TEST_F(CdBgmTest, PlayingOrFadingToTheTrackThatPlaysChangesNothing) {
  const Samples track3 = Noise(kTrackFrames, 3);
  for (const Player& p : kPlayers) {
    SCOPED_TRACE(p.name);
    Start(p, 5, 3, 0);
    AdvanceClock(200);
    const uint32_t volume = DiscVolume();
    EXPECT_FALSE(p.player->Play(5));
    PlayBgm(5);
    FadeOutBgm(5, 1000);
    AdvanceClock(250);
    EXPECT_EQ(p.player->GetState(), kBgmPlaying);
    EXPECT_EQ(DiscVolume(), volume) << "no fade";
    const Samples heard = Heard();
    ASSERT_GE(heard.size(), track3.size() * 4 / 5) << "400 ms of the track at least";
    EXPECT_EQ(FirstDifference(heard, track3), -1) << "no restart";
    StopBgm();
  }
}

TEST_F(CdBgmTest, TheDiscTrackIsTheLoopRecordsAndTrack2WithoutOne) {
  struct Case {
    int track;
    uint32_t disc_track;
    uint32_t heard;
  };
  const Case cases[] = {{7, 0, 2}, {8, 1, 1}, {9, 4, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.track);
    Start(kPlayers[0], c.track, c.disc_track, 0);
    AdvanceClock(200);
    EXPECT_EQ(FirstDifference(Heard(), Noise(kTrackFrames, c.heard)), -1);
    StopBgm();
  }
  // A track past the loop table's records.
  ASSERT_TRUE(InitBgm(4));
  platform::headless::ClearCapturedAudio();
  PlayBgm(150);
  AdvanceClock(200);
  EXPECT_EQ(FirstDifference(Heard(), Noise(kTrackFrames, 2)), -1);
}

TEST_F(CdBgmTest, TheDiscLeavingStopsTheMusicAndItsReturnDoesNotRestartIt) {
  for (const Player& p : kPlayers) {
    SCOPED_TRACE(p.name);
    platform::SetCdAudioVolume(0x80008000);
    Start(p, 5, 3, 0);
    SetBgmVolume(4);
    platform::SetCdAudioDiscPresent(false);
    PumpMessages();
    EXPECT_EQ(p.player->GetState(), kBgmIdle);
    EXPECT_TRUE(IsBgmEnd());
    EXPECT_EQ(GetBgmNo(), -1);
    EXPECT_EQ(DiscVolume(), 0x80008000u) << "the saved volume is put back";
    platform::SetCdAudioDiscPresent(true);
    PumpMessages();
    EXPECT_EQ(p.player->GetState(), kBgmIdle);
    PlayBgm(5);
    EXPECT_EQ(p.player->GetState(), kBgmPlaying);
    StopBgm();
  }
}

TEST_F(CdBgmTest, WithoutADiscOrItsTrackNothingPlays) {
  for (const Player& p : kPlayers) {
    SCOPED_TRACE(p.name);
    SetLoop(5, 9, 0, 0);  // not on the disc
    ASSERT_TRUE(InitBgm(p.mode));
    EXPECT_FALSE(p.player->Play(5));
    EXPECT_EQ(p.player->GetState(), kBgmIdle);
    EXPECT_EQ(GetBgmNo(), -1);
    SetLoop(5, 3, 0, 0);
    for (const std::string& root : {At("nowhere"), std::string()}) {
      SetCdRoot(root);
      EXPECT_FALSE(p.player->Play(5));
      EXPECT_TRUE(IsBgmEnd());
    }
    SetCdRoot(At("disc"));
  }
}

TEST_F(CdBgmTest, TheSettingsLevelScalesTheSavedVolume) {
  struct Case {
    const Player& player;
    uint32_t saved;       // left in the low half, right in the high half
    uint32_t setting;     // "BgmVolumeCD"
    uint32_t at_start;    // the disc player opens at level 256, the other at the setting's
    uint32_t at_level_4;  // 4 × 256 / 9 = 113
  };
  const Case cases[] = {
      {kPlayers[0], 0xC000C000, 9, 0xC000C000, 0x54C054C0},
      {kPlayers[1], 0xC000C000, 9, 0xC000C000, 0x54C054C0},
      // Each half scaled on its own side: left 49,152 × 113 / 256 = 21,696 (0x54C0), right
      // 16,384 × 113 / 256 = 7,232 (0x1C40).
      {kPlayers[0], 0x4000C000, 4, 0x4000C000, 0x1C4054C0},
      {kPlayers[1], 0x4000C000, 4, 0x1C4054C0, 0x1C4054C0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.player.name << " " << std::hex << c.saved);
    Settings.BgmVolumeCD = c.setting;
    platform::SetCdAudioVolume(c.saved);
    Start(c.player, 5, 3, 0);
    EXPECT_EQ(DiscVolume(), c.at_start) << "at the start";
    SetBgmVolume(4);
    EXPECT_EQ(DiscVolume(), c.at_level_4);
    SetBgmVolume(12);
    EXPECT_EQ(DiscVolume(), c.saved) << "at most the saved volume";
    SetBgmVolume(0);
    EXPECT_EQ(DiscVolume(), 0u);
    StopBgm();
    EXPECT_EQ(DiscVolume(), c.saved) << "put back by the stop";
  }
}

// The disc volume after each tick of a fade, to the tick that stopped the music.
struct FadeRun {
  std::vector<uint32_t> volumes;
  int stop_tick = 0;
};

FadeRun RunFade(const Player& p) {
  FadeRun run;
  uint32_t last = DiscVolume();
  for (int ms = 0; ms < 5000; ++ms) {
    AdvanceClock(1);
    if (p.player->GetState() == kBgmIdle) {
      run.stop_tick = static_cast<int>(run.volumes.size()) + 1;
      break;
    }
    if (DiscVolume() != last) run.volumes.push_back(last = DiscVolume());
  }
  return run;
}

TEST_F(CdBgmTest, AFadeLowersTheLevelEachTickAndEndsAtTheFloor) {
  std::vector<uint32_t> from_full;
  for (int level = 231; level > 0; level -= 25) from_full.push_back(VolumeAt(level));
  struct Case {
    const Player& player;
    int32_t setting;  // the start level: setting × 256 / 9
    int32_t ms;
    int stop_tick;
  };
  const Case cases[] = {
      // From 256 by -25: 231, 206, ..., 6; the eleventh tick reaches -19.
      {kPlayers[0], 9, 1000, 11},
      {kPlayers[1], 9, 1000, 11},
      // From 56 by -8: the disc player stops at 0, the WAV stream player below it.
      {kPlayers[0], 2, 700, 7},
      {kPlayers[1], 2, 700, 8},
      // From 28 over 30 ticks: a step of at least -1, so the fade still ends.
      {kPlayers[0], 1, 3000, 28},
      {kPlayers[1], 1, 3000, 29},
      // Below one tick: the next tick ends it.
      {kPlayers[0], 9, 50, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.player.name << " " << c.setting << " " << c.ms);
    Settings.BgmVolumeCD = static_cast<uint32_t>(c.setting);
    platform::SetCdAudioVolume(0xFFFFFFFF);
    Start(c.player, 5, 3, 0);
    SetBgmVolume(c.setting);
    FadeOutBgm(-1, c.ms);
    EXPECT_EQ(GetBgmNo(), -1);
    const FadeRun run = RunFade(c.player);
    EXPECT_EQ(run.stop_tick, c.stop_tick);
    if (c.setting == 9 && c.ms == 1000) {
      EXPECT_EQ(run.volumes, from_full);
    }
    EXPECT_EQ(DiscVolume(), 0xFFFFFFFFu) << "the saved volume is put back";
    WaitBgmFade();
    EXPECT_TRUE(IsBgmEnd());
  }
}

TEST_F(CdBgmTest, AFadeDuringAFadeTakesANewStepOnTheDiscPlayerOnly) {
  struct Case {
    const Player& player;
    std::vector<uint32_t> levels;  // after each tick, to the stop
  };
  const Case cases[] = {
      // Three ticks of -25, then 181 / -5 = -36 a tick.
      {kPlayers[0], {231, 206, 181, 145, 109, 73, 37, 1}},
      // The step stays -25.
      {kPlayers[1], {231, 206, 181, 156, 131, 106, 81, 56, 31, 6}},
  };
  SetLoop(6, 2, 0, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.player.name);
    Start(c.player, 5, 3, 0);
    FadeOutBgm(-1, 1000);
    FadeRun run;
    uint32_t last = DiscVolume();
    while (run.volumes.size() < 3) {
      AdvanceClock(1);
      if (DiscVolume() != last) run.volumes.push_back(last = DiscVolume());
    }
    FadeOutBgm(6, 500);
    EXPECT_EQ(GetBgmNo(), 6);
    const FadeRun rest = RunFade(c.player);
    run.volumes.insert(run.volumes.end(), rest.volumes.begin(), rest.volumes.end());
    std::vector<uint32_t> expected;
    for (uint32_t level : c.levels) expected.push_back(VolumeAt(level));
    EXPECT_EQ(run.volumes, expected);
    EXPECT_EQ(GetBgmNo(), 6) << "queued for the main thread";
    WaitBgmFade();
    EXPECT_EQ(c.player.player->GetState(), kBgmPlaying) << "track 6 follows";
    EXPECT_EQ(GetBgmNo(), 6);
    StopBgm();
  }
}

}  // namespace
}  // namespace zr3
