// The ADPCM player on the headless sound device and the virtual clock: tracks decoded and heard
// sample for sample for ten seconds, loops, once-only ends wherever the data ends, fades, where
// the files are looked for, and the files it refuses.
#include "sound/adpcm_bgm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/config_store.h"
#include "platform/headless/audio_capture.h"
#include "platform/headless/headless.h"
#include "platform/riff.h"
#include "tests/support/ima_adpcm.h"
#include "tests/support/music.h"
#include "tests/support/pcm.h"
#include "tools/archive_writer.h"

namespace zr3 {
namespace {

using Bytes = std::vector<uint8_t>;
using platform::headless::AdvanceClock;
using platform::headless::VirtualNow;

constexpr size_t kBlockAlign = 1024;
constexpr size_t kBlockFrames = 1017;
constexpr size_t kSegmentFrames = 4 * kBlockFrames;

int BufferVolume() {
  return platform::SoundBufferVolume(AdpcmBgmPlayer.buffer()).value_or(1);
}

class AdpcmBgmTest : public MusicTest {
 protected:
  // Writes blocks of stereo noise as track's file (under root, else the program directory),
  // cut to data_bytes when that is given; returns what the data decodes to.
  Samples WriteTrack(int track, size_t blocks, uint32_t seed, size_t data_bytes = 0,
                     const std::string& root = {}) const {
    Bytes data = ima::Encode(Noise(blocks * kBlockFrames, seed), 2, kBlockAlign);
    if (data_bytes != 0) data.resize(data_bytes);
    WriteFile(track, ima::WavImage(data, 2, 44100, kBlockAlign), root);
    return ima::ReferenceDecode(data, 2, kBlockAlign);
  }

  void WriteFile(int track, const Bytes& image, const std::string& root = {}) const {
    char name[32];
    std::snprintf(name, sizeof name, "WAVE/ZR3AD%03d.WAV", track);
    const std::string path = (root.empty() ? dir_ : root) + name;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ASSERT_TRUE(tools::WriteFileBytes(path, image));
  }

  // Starts track with the capture cleared just before; the virtual time it started.
  static uint32_t StartTrack(int track) {
    EXPECT_TRUE(InitBgm(5));
    platform::headless::ClearCapturedAudio();
    PlayBgm(track);
    EXPECT_EQ(AdpcmBgmPlayer.GetState(), kBgmPlaying);
    return VirtualNow();
  }
};

TEST_F(AdpcmBgmTest, ALoopingTrackPlaysBitExactForTenSecondsWithNoStaleSegment) {
  EXPECT_EQ(AdpcmBgmPlayer.segment_size(), 16272u) << "before the first track";
  // 131 blocks: the last segment holds 3 blocks, then silence; the next starts the data again.
  const Samples decoded = WriteTrack(5, 131, 5);
  SetLoop(5, 0, 0, 1000);  // a loop start is not applied: the data starts again from its start
  StartTrack(5);
  EXPECT_EQ(AdpcmBgmPlayer.segment_size(), 16272u);
  AdvanceClock(10000);
  Samples round = decoded;
  round.resize(33 * kSegmentFrames * 2, 0);
  Samples expected;
  while (expected.size() < size_t{441000} * 2)
    expected.insert(expected.end(), round.begin(), round.end());
  const Samples heard = Heard();
  ASSERT_GE(heard.size(), size_t{441000} * 2);
  EXPECT_EQ(FirstDifference(Samples(heard.begin(), heard.begin() + 441000 * 2),
                            Samples(expected.begin(), expected.begin() + 441000 * 2)),
            -1);
  EXPECT_EQ(AdpcmBgmPlayer.GetState(), kBgmPlaying);
}

TEST_F(AdpcmBgmTest, AOnceOnlyTrackStopsOnceItsDataHasPlayed) {
  struct Case {
    const char* what;
    size_t blocks;
    size_t data_bytes;  // 0: whole blocks
  };
  const Case cases[] = {
      {"inside segment 3", 14, 0},
      {"exactly 7 segments", 28, 0},
      {"a part block last", 13, 12 * kBlockAlign + 500},
      {"longer than the buffer", 70, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Samples decoded = WriteTrack(6, c.blocks, 6, c.data_bytes);
    SetLoop(6, 0, kBgmPlayOnce, 0);
    const uint32_t start = StartTrack(6);
    const uint32_t data_ms = static_cast<uint32_t>(decoded.size() / 2 * 1000 / 44100);
    uint32_t stopped = 0;
    while (stopped == 0 && VirtualNow() - start < data_ms + 500) {
      AdvanceClock(1);
      const bool idle = AdpcmBgmPlayer.GetState() == kBgmIdle;
      EXPECT_EQ(IsBgmEnd(), idle);
      if (idle) stopped = VirtualNow() - start;
    }
    EXPECT_GT(stopped, data_ms) << "not before the data has played";
    EXPECT_LE(stopped, data_ms + 102) << "at the next tick";
    EXPECT_EQ(GetBgmNo(), -1);
    AdvanceClock(300);
    const Samples heard = Heard();
    ASSERT_GE(heard.size(), decoded.size());
    EXPECT_EQ(FirstDifference(heard, decoded), -1);
    EXPECT_TRUE(std::all_of(heard.begin() + static_cast<long>(decoded.size()), heard.end(),
                            [](int16_t s) { return s == 0; }))
        << "silence after the data";
  }
}

TEST_F(AdpcmBgmTest, AFadeFallsEachTickAndAFadeDuringItTakesANewStep) {
  WriteTrack(5, 200, 5);
  WriteTrack(6, 200, 6);
  StartTrack(5);
  FadeOutBgm(-1, 1000);  // 1,000 ms are 9 ticks of 101 ms: -4000 / 9 = -444 a tick
  std::vector<int> volumes;
  std::vector<uint32_t> times;  // of each change, and of the stop
  auto note = [&] {
    AdvanceClock(1);
    if (AdpcmBgmPlayer.GetState() != kBgmPlaying) return;
    if (BufferVolume() != (volumes.empty() ? 0 : volumes.back())) {
      volumes.push_back(BufferVolume());
      times.push_back(VirtualNow());
    }
  };
  while (volumes.size() < 3) note();
  FadeOutBgm(6, 500);  // from -1332 in 500 / 101 = 4 ticks: -667 a tick
  EXPECT_EQ(GetBgmNo(), 6);
  while (AdpcmBgmPlayer.GetState() == kBgmPlaying) note();
  times.push_back(VirtualNow());
  EXPECT_EQ(volumes, (std::vector<int>{-444, -888, -1332, -1999, -2666, -3333}));
  std::vector<uint32_t> apart;
  for (size_t i = 1; i < times.size(); ++i) apart.push_back(times[i] - times[i - 1]);
  // The last: from -3333, the fourth tick of -667 reaches the floor and stops the track.
  EXPECT_EQ(apart, std::vector<uint32_t>(6, 101));
  EXPECT_EQ(GetBgmNo(), 6);
  WaitBgmFade();
  EXPECT_EQ(AdpcmBgmPlayer.GetState(), kBgmPlaying);
  EXPECT_EQ(GetBgmNo(), 6);
  EXPECT_EQ(BufferVolume(), 0) << "the next track at the setting's volume";

  // Below one tick of 101 ms: the next tick ends it.
  const uint32_t start = VirtualNow();
  FadeOutBgm(-1, 100);
  while (AdpcmBgmPlayer.GetState() == kBgmPlaying) AdvanceClock(1);
  EXPECT_LE(VirtualNow() - start, 101u);
  SetBgmVolume(3);
  EXPECT_EQ(BufferVolume(), -2000);
}

TEST_F(AdpcmBgmTest, PlayingOrFadingToTheTrackThatPlaysChangesNothing) {
  const Samples decoded = WriteTrack(5, 40, 5);
  StartTrack(5);
  AdvanceClock(300);
  EXPECT_FALSE(AdpcmBgmPlayer.Play(5));
  PlayBgm(5);
  FadeOutBgm(5, 1000);
  AdvanceClock(300);
  EXPECT_EQ(AdpcmBgmPlayer.GetState(), kBgmPlaying);
  EXPECT_EQ(BufferVolume(), 0) << "no fade";
  const Samples heard = Heard();
  ASSERT_GE(heard.size(), size_t{44100}) << "half a second of the track at least";
  EXPECT_EQ(FirstDifference(heard, decoded), -1) << "no restart";
}

TEST_F(AdpcmBgmTest, TheMediaRootsCopyComesBeforeTheProgramDirectorysOne) {
  const Samples local = WriteTrack(5, 8, 50);
  const Samples media = WriteTrack(5, 8, 51, 0, At("media/ZR3_WIN/"));
  StartTrack(5);
  AdvanceClock(100);
  EXPECT_EQ(FirstDifference(Heard(), local), -1) << "no media root set";
  StopBgm();
  const std::string root = At("media");
  ASSERT_TRUE(platform::WriteValue("SOFTWARE\\DOVMAR\\ZR3_WIN", "MediaRoot",
                                   {platform::ValueType::String, Bytes(root.begin(), root.end())}));
  StartTrack(5);
  AdvanceClock(100);
  EXPECT_EQ(FirstDifference(Heard(), media), -1);
}

TEST_F(AdpcmBgmTest, FilesThatDoNotDecodeTo44kHzStereoAreRefused) {
  const Bytes stereo = ima::Encode(Noise(8 * kBlockFrames, 1), 2, kBlockAlign);
  Bytes no_data = ima::WavImage(stereo, 2, 44100, kBlockAlign);
  std::copy_n("dat!", 4, no_data.begin() + 52);  // the "data" chunk's id
  const auto mono = ima::Encode(Noise(8 * kBlockFrames, 1), 1, kBlockAlign);
  Bytes bad_rule = ima::WavImage(stereo, 2, 44100, kBlockAlign);
  bad_rule[38] = 0xF8;  // 1,016 samples per block
  struct Case {
    const char* what;
    Bytes image;
  };
  const Case cases[] = {
      {"mono", ima::WavImage(mono, 1, 44100, kBlockAlign)},
      {"22,050 Hz", ima::WavImage(stereo, 2, 22050, kBlockAlign)},
      {"plain PCM", platform::MakeWavImage({}, Pcm16(Noise(44100, 1)))},
      {"no data chunk", no_data},
      {"samples per block off the rule", bad_rule},
      {"not RIFF", Bytes(64, 'x')},
  };
  ASSERT_TRUE(InitBgm(5));
  testing::internal::CaptureStderr();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(7, c.image);
    PlayBgm(7);
    EXPECT_EQ(AdpcmBgmPlayer.GetState(), kBgmIdle);
    EXPECT_EQ(GetBgmNo(), -1);
    EXPECT_TRUE(IsBgmEnd());
  }
  PlayBgm(8);
  EXPECT_EQ(AdpcmBgmPlayer.GetState(), kBgmIdle) << "no file";
  // The damaged file is named once, however often it is tried; a missing one is not a fault.
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_NE(said.find("ZR3AD007.WAV cannot be played"), std::string::npos) << said;
  // The same track plays once its file can be played.
  const Samples decoded = WriteTrack(7, 8, 7);
  SoundAvailable = 0;
  EXPECT_FALSE(AdpcmBgmPlayer.Play(7)) << "no sound device";
  SoundAvailable = 1;
  StartTrack(7);
  AdvanceClock(100);
  EXPECT_EQ(FirstDifference(Heard(), decoded), -1);
}

}  // namespace
}  // namespace zr3
