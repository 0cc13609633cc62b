// The MIDI stream player with its blocks reported on the sound device's thread and its fade
// ticking on the timer thread (the SDL backend under SDL's dummy drivers), while the main
// thread plays, fades and stops: scripts/tsan.sh runs it under ThreadSanitizer. Every wait
// ends on what the other threads do, never on a time.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "engine/loaders.h"
#include "engine/shell.h"
#include "platform/backend.h"
#include "platform/midi.h"
#include "platform/midi_synth.h"
#include "platform/system.h"
#include "sound/bgm.h"
#include "sound/midi_stream_bgm.h"
#include "state/game_state.h"
#include "tests/support/headless_backend.h"
#include "tests/support/sound_globals.h"
#include "tests/support/temp_dir.h"
#include "tools/archive_writer.h"
#include "tools/midi_writer.h"

namespace zr3 {
namespace {

class MidiThreads : public TempDirTest {
  SavedSoundGlobals saved_sound_;

 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    platform::SetProgramDirectory(dir_);
    ASSERT_TRUE(StartDummySdl());
    platform::detail::UseSynthesiser(std::make_shared<platform::detail::RecordingSynthesiser>());
    ASSERT_TRUE(IsMidiStreamAvailable());
    MidiAvailable = 1;
    InstallSoundHooks();
    CurrentState.SetU32(GameState::kSystemFlags, 0x2);
  }
  void TearDown() override {
    ShutDownSound();
    platform::StopBackend();
    TempDirTest::TearDown();
  }

  // Five blocks of records a tick apart: 0.9 s at 960 ticks a quarter.
  void WriteSong(int track, bool once) {
    tools::MidiTrack events;
    for (int i = 0; i < 5 * 341; ++i) events.Controller(1 + i, i % 16, 16, i % 128);
    char name[32];
    std::snprintf(name, sizeof name, "MIDI_GM/ZR3GM%03d.MID", track);
    WriteText(name, "");
    ASSERT_TRUE(tools::WriteFileBytes(At(name), tools::StandardMidiFile(960, {events})));
    uint8_t* record = BgmLoopTime.data() + track * kBgmLoopRecordBytes;
    record[4] = record[5] = record[6] = record[7] = once ? 0xFF : 0;
  }
};

TEST_F(MidiThreads, TheSoundThreadTheTimerThreadAndTheMainThreadShareThePlayer) {
  WriteSong(1, false);
  WriteSong(2, false);
  WriteSong(3, true);
  ASSERT_TRUE(InitBgm(3));

  // A fade that the ticks carry out and the queued track the main thread starts.
  PlayBgm(1);
  FadeOutBgm(2, 300);
  while (GetBgmNo() != 2 || MidiStreamBgmPlayer.GetState() != kBgmPlaying) {
    IsBgmEnd();
    PumpMessages();
  }
  // A once-only song that the sound thread ends.
  PlayBgm(3);
  while (!IsBgmEnd()) PumpMessages();
  EXPECT_FALSE(platform::MidiStreamIsOpen());
  PlayBgm(1);
  StopBgm();
  PlayBgm(2);
  FadeOutBgm(-1, 200);
  WaitBgmFade();
  EXPECT_EQ(GetBgmNo(), -1);
  ReleaseBgm();
  EXPECT_FALSE(platform::MidiStreamIsOpen());
}

}  // namespace
}  // namespace zr3
