// The WAV stream player ticking on its real timer thread (the SDL backend under SDL's dummy
// drivers) while the main thread plays, fades, dims and stops: scripts/tsan.sh runs it under
// ThreadSanitizer. Every wait ends on what the ticks do, never on a time.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/loaders.h"
#include "engine/settings.h"
#include "engine/shell.h"
#include "platform/audio.h"
#include "platform/backend.h"
#include "platform/config_store.h"
#include "platform/riff.h"
#include "platform/system.h"
#include "sound/bgm.h"
#include "sound/sound_effects.h"
#include "sound/wave_bgm.h"
#include "state/game_state.h"
#include "tests/support/headless_backend.h"
#include "tests/support/ima_adpcm.h"
#include "tests/support/music.h"
#include "tests/support/pcm.h"
#include "tests/support/sound_globals.h"
#include "tests/support/temp_dir.h"
#include "tools/archive_writer.h"

namespace zr3 {
namespace {

class BgmThreads : public TempDirTest {
  SavedSoundGlobals saved_sound_;

 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    platform::SetProgramDirectory(dir_);
    ASSERT_TRUE(StartDummySdl());
    SoundAvailable = 1;
    ASSERT_TRUE(InitDirectSound());
    InstallSoundHooks();
    Settings.BgmVolume = 9;
    CurrentState.SetU32(GameState::kSystemFlags, 0x2);
  }
  void TearDown() override {
    ShutDownSound();
    platform::StopBackend();
    TempDirTest::TearDown();
  }

  void WriteTrack(int track, uint32_t frames, bool once) {
    std::vector<uint8_t> data(size_t{frames} * 4);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + track);
    char name[32];
    std::snprintf(name, sizeof name, "WAVEDVD/ZR3WV%03d.WAV", track);
    WriteText(name, "");
    ASSERT_TRUE(tools::WriteFileBytes(At(name), platform::MakeWavImage({}, data)));
    uint8_t* record = BgmLoopTime.data() + track * kBgmLoopRecordBytes;
    record[4] = record[5] = record[6] = record[7] = once ? 0xFF : 0;
  }

  // Tracks 1 and 2 loop, track 3 ends by itself: the current player plays, fades and stops them
  // against its ticks.
  static void PlayRound() {
    // A fade that the ticks carry out and the queued track the main thread starts.
    PlayBgm(1);
    FadeOutBgm(2, 500);
    while (GetBgmNo() != 2 || CurrentBgm.load()->GetState() != kBgmPlaying) {
      IsBgmEnd();
      PumpMessages();
    }
    // Volume changes while the ticks refill, until a once-only track ends by itself.
    PlayBgm(3);
    for (int level = 0; !IsBgmEnd(); ++level) {
      SetBgmVolume(level % 10);
      SetBgmFadeLevel(level % 257);
      GetBgmNo();
      PumpMessages();
    }
    PlayBgm(1);
    StopBgm();
    PlayBgm(2);
    FadeOutBgm(-1, 300);
    WaitBgmFade();
    EXPECT_EQ(GetBgmNo(), -1);
  }
};

TEST_F(BgmThreads, TheTimerThreadAndTheMainThreadShareThePlayer) {
  WriteTrack(1, 44100, false);
  WriteTrack(2, 44100, false);
  WriteTrack(3, 13230, true);  // 0.3 s, once
  ASSERT_TRUE(InitBgm(1));

  for (int round = 0; round < 2; ++round) PlayRound();
  ReleaseBgm();
  EXPECT_EQ(WaveBgmPlayer.buffer(), 0u);
}

TEST_F(BgmThreads, TheAdpcmAndDiscPlayersShareThemToo) {
  // Tracks 1 and 2 loop, track 3 plays 0.3 s once; each plays the disc track of its number.
  for (int track = 1; track <= 3; ++track) {
    const size_t frames = track == 3 ? 13230 : 44100;
    char name[32];
    std::snprintf(name, sizeof name, "WAVE/ZR3AD%03d.WAV", track);
    WriteText(name, "");
    const Samples samples = Noise(frames, track);
    ASSERT_TRUE(tools::WriteFileBytes(
        At(name), ima::WavImage(ima::Encode(samples, 2, 1024), 2, 44100, 1024)));
    std::snprintf(name, sizeof name, "disc/TRACK%02d.WAV", track);
    WriteText(name, "");
    ASSERT_TRUE(tools::WriteFileBytes(At(name), platform::MakeWavImage({}, Pcm16(samples))));
    SetLoop(track, track, track == 3 ? kBgmPlayOnce : 0, 0);
  }
  const std::string disc = At("disc");
  // The SDL backend keeps settings in the user's file: this test keeps its own.
  platform::SetConfigFile(At("config.txt"));
  ASSERT_TRUE(platform::WriteValue("SOFTWARE\\DOVMAR\\ZR3_WIN", "CdRoot",
                                   {platform::ValueType::String, {disc.begin(), disc.end()}}));

  for (const int32_t mode : {5, 4}) {
    SCOPED_TRACE(mode);
    ASSERT_TRUE(InitBgm(mode));
    PlayRound();
    ReleaseBgm();
  }
}

}  // namespace
}  // namespace zr3
