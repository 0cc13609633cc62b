// The music players' test set-up: the headless sound device with music on and at full volume,
// fixed noise for track data, what the capture heard, and records of the loop table.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/loaders.h"
#include "engine/settings.h"
#include "engine/shell.h"
#include "platform/backend.h"
#include "platform/headless/audio_capture.h"
#include "platform/system.h"
#include "sound/bgm.h"
#include "sound/sound_effects.h"
#include "state/game_state.h"
#include "tests/support/headless_backend.h"
#include "tests/support/sound_globals.h"
#include "tests/support/temp_dir.h"

namespace zr3 {

using Samples = std::vector<int16_t>;

// Frames of a fixed noise; the first sample is never 0, so that the start can be found.
inline Samples Noise(size_t frames, uint32_t seed) {
  Samples samples(frames * 2);
  uint32_t x = seed;
  for (int16_t& s : samples) {
    x = x * 1103515245u + 12345u;
    s = static_cast<int16_t>(x >> 16);
  }
  samples[0] = 1000;
  return samples;
}

// The samples heard since the capture was cleared, from the first frame that is not silent.
inline Samples Heard() {
  const Samples& all = platform::headless::CapturedAudio().samples;
  const auto first = std::find_if(all.begin(), all.end(), [](int16_t s) { return s != 0; });
  const auto start = (first - all.begin()) / 2 * 2;
  return Samples(all.begin() + start, all.end());
}

// Index of the first difference, or -1.
inline long FirstDifference(const Samples& heard, const Samples& expected) {
  const size_t n = std::min(heard.size(), expected.size());
  for (size_t i = 0; i < n; ++i) {
    if (heard[i] != expected[i]) return static_cast<long>(i);
  }
  return -1;
}

// Writes track's record of the loop table.
inline void SetLoop(int track, uint32_t cd_track, uint32_t loop, uint32_t start_ms) {
  uint8_t* p = BgmLoopTime.data() + track * kBgmLoopRecordBytes;
  for (uint32_t v : {cd_track, loop, start_ms}) {
    for (int i = 0; i < 4; ++i) *p++ = static_cast<uint8_t>(v >> (8 * i));
  }
}

class MusicTest : public TempDirTest {
  SavedSoundGlobals saved_sound_;

 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    platform::SetProgramDirectory(dir_);
    ASSERT_TRUE(StartHeadless());
    SoundAvailable = 1;
    ASSERT_TRUE(InitDirectSound());
    Settings.BgmVolume = 9;
    Settings.BgmVolumeCD = 9;
    CurrentState.SetU32(GameState::kSystemFlags, kMusicOn);
    InstallSoundHooks();
  }
  void TearDown() override {
    ShutDownSound();
    platform::StopBackend();
    TempDirTest::TearDown();
  }

  static constexpr uint32_t kMusicOn = 0x2;
};

}  // namespace zr3
