// What each music player writes to the debug log over its life: the start of its device, the
// opening and playing of tracks, the steps of a fade and of the release, in order and byte for
// byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/log.h"
#include "platform/cd_audio.h"
#include "platform/config_store.h"
#include "platform/headless/headless.h"
#include "platform/midi_synth.h"
#include "platform/riff.h"
#include "platform/text_encoding.h"
#include "sound/bgm.h"
#include "tests/support/ima_adpcm.h"
#include "tests/support/music.h"
#include "tests/support/pcm.h"
#include "tests/support/program_run.h"
#include "tests/support/saved_environment.h"
#include "tools/archive_writer.h"
#include "tools/midi_writer.h"

namespace zr3 {
namespace {

using Pieces = std::vector<std::string>;
using platform::headless::VirtualNow;

std::string Cp932(const char* utf8) {
  return platform::Utf8ToCp932(utf8).value_or("");
}

class MusicTracesTest : public MusicTest {
  SavedVariable log_id_{"LOG_ID"};
  SavedGlobal<uint8_t> log_enabled_{LogEnabled};

 protected:
  void SetUp() override {
    MusicTest::SetUp();
    ::unsetenv("LOG_ID");
    LogEnabled = 1;
    OpenDebugLog();
  }
  void TearDown() override {
    MusicTest::TearDown();
    CloseDebugLog();
  }

  // The pieces written since the last call, without the log's header and the memory lines of
  // the blocks the players allocate.
  Pieces Traces() {
    const Pieces all = testing::LogPieces(At("ZR3TXT.LOG"));
    const std::string memory = Cp932("メモリ");
    Pieces traces;
    for (size_t i = std::max(read_, kHeaderPieces); i < all.size(); ++i) {
      if (!all[i].starts_with(memory)) traces.push_back(all[i]);
    }
    read_ = all.size();
    return traces;
  }

  void WriteWaveTrack(int track) const {
    char name[32];
    std::snprintf(name, sizeof name, "WAVEDVD/ZR3WV%03d.WAV", track);
    WriteText(name, "");
    ASSERT_TRUE(tools::WriteFileBytes(
        At(name), platform::MakeWavImage(platform::AudioFormat{}, Pcm16(Noise(44100, 1)))));
  }

  void UseDisc() const {
    std::filesystem::create_directories(At("disc"));
    ASSERT_TRUE(tools::WriteFileBytes(At("disc/TRACK03.WAV"),
                                      platform::MakeWavImage({}, Pcm16(Noise(44100, 3)))));
    const std::string disc = At("disc");
    ASSERT_TRUE(platform::WriteValue("SOFTWARE\\DOVMAR\\ZR3_WIN", "CdRoot",
                                     {platform::ValueType::String, {disc.begin(), disc.end()}}));
    platform::SetCdAudioVolume(0x4000C000);
  }

  static constexpr size_t kHeaderPieces = 3;
  size_t read_ = 0;
};

// The steps of a release after the stop: 320 ms, then the WAV stream player's own release,
// which waits 960 ms for a tick under way.
const Pieces kWaveRelease = {"StopBgmOk\n",   "WaitOk\n",        "TimerWaitChk\n",
                             "TimerWaitOk\n", "TimerKillOk\n",   "TimerEndOk\n",
                             "mmioCloseOk\n", "WaveReleaseOk\n", "ReleaseOk\n"};

TEST_F(MusicTracesTest, TheWavStreamPlayerTracesItsPlaysFadesAndRelease) {
  WriteWaveTrack(5);
  ASSERT_TRUE(InitBgm(1));
  PlayBgm(5);
  EXPECT_EQ(Traces(), (Pieces{"InitWave\n", At("WAVEDVD/ZR3WV005.WAV"), "\n", "WavePlayOk\n"}));
  FadeOutBgm(-1, 300);
  WaitBgmFade();
  EXPECT_EQ(Traces(), (Pieces{"WaveFadeOutStart\n", "WaveFadeOutWaitStart\n", "WaveFadeOutEnd\n",
                              "WaveStopOk\n", "WaveFadeOutWaitEnd\n"}));

  // A track under neither root: both places are traced.
  PlayBgm(19);
  EXPECT_EQ(Traces(),
            (Pieces{At("WAVEDVD/ZR3WV019.WAV"), "\n", At("ZR3_WIN/WAVEDVD/ZR3WV019.WAV"), "\n"}));

  PlayBgm(5);
  Traces();
  const uint32_t start = VirtualNow();
  ReleaseBgm();
  const uint32_t took = VirtualNow() - start;
  Pieces release = {"WaveStopOk\n"};
  release.insert(release.end(), kWaveRelease.begin(), kWaveRelease.end());
  EXPECT_EQ(Traces(), release);
  EXPECT_GE(took, 320u + 960u);
  EXPECT_LT(took, 320u + 960u + 17u);
  ReleaseBgm();
  EXPECT_EQ(Traces(), Pieces{"Non StopBgmOk\n"});
}

TEST_F(MusicTracesTest, TheWavStreamPlayersDiscModeTracesTheVolumeControlItFinds) {
  UseDisc();
  SetLoop(5, 3, 0, 0);
  ASSERT_TRUE(InitBgm(1));
  Traces();
  PlayBgm(5);
  // Leaving the WAV mode releases its buffer and timer; the volume found is saved, then its
  // left half (low 16 bits) and right half.
  Pieces expected(kWaveRelease.begin() + 2, kWaveRelease.end() - 1);
  const Pieces disc = {"InitCDDA\n", "CD Found!\n", "1073790976", "49152", "16384", "CDPlayOk\n"};
  expected.insert(expected.end(), disc.begin(), disc.end());
  EXPECT_EQ(Traces(), expected);
  FadeOutBgm(-1, 300);
  WaitBgmFade();
  EXPECT_EQ(Traces(), (Pieces{"CDFadeOutStart\n", "WaveFadeOutWaitStart\n", "CDFadeOutEnd\n",
                              "WaveFadeOutWaitEnd\n"}));
}

TEST_F(MusicTracesTest, TheDiscPlayerTracesOnlyItsStart) {
  UseDisc();
  SetLoop(5, 3, 0, 0);
  ASSERT_TRUE(InitBgm(4));
  PlayBgm(5);
  FadeOutBgm(-1, 300);
  WaitBgmFade();
  ReleaseBgm();
  EXPECT_EQ(Traces(), (Pieces{"InitCDDA\n", "StopBgmOk\n", "WaitOk\n", "ReleaseOk\n"}));
}

TEST_F(MusicTracesTest, TheMidiPlayersTraceTheirStartAndEachStreamTheyOpen) {
  platform::detail::UseSynthesiser(std::make_shared<platform::detail::RecordingSynthesiser>());
  ASSERT_TRUE(IsMidiStreamAvailable());
  MidiAvailable = 1;
  tools::MidiTrack song;
  song.Controller(0, 0, 7, 100);
  WriteText("MIDI_GM/ZR3GM005.MID", "");
  ASSERT_TRUE(
      tools::WriteFileBytes(At("MIDI_GM/ZR3GM005.MID"), tools::StandardMidiFile(96, {song})));
  ASSERT_TRUE(InitBgm(3));
  PlayBgm(5);
  PlayBgm(19);
  EXPECT_EQ(Traces(), (Pieces{"InitMidiStream\n", "InitMidiStream\n", "StreamSetupStart\n",
                              "StreamOpenOk\n", "StreamXchageOk\n", "StreamSetupStart\n",
                              "StreamOpenOk\n", "StreamNoRead\n", "StreamErrClose\n"}));
  ReleaseBgm();
  Traces();
  ASSERT_TRUE(InitBgm(2));
  PlayBgm(5);
  EXPECT_EQ(Traces(), Pieces{"InitMidi\n"});
}

TEST_F(MusicTracesTest, TheAdpcmPlayerTracesTheFormatAndChunksOfEachFile) {
  const std::vector<uint8_t> data = ima::Encode(Noise(8 * 1017, 1), 2, 1024);
  std::vector<uint8_t> image = ima::WavImage(data, 2, 44100, 1024);
  WriteText("WAVE/ZR3AD005.WAV", "");
  ASSERT_TRUE(tools::WriteFileBytes(At("WAVE/ZR3AD005.WAV"), image));
  std::copy_n("dat!", 4, image.begin() + 52);  // the "data" chunk's id
  ASSERT_TRUE(tools::WriteFileBytes(At("WAVE/ZR3AD006.WAV"), image));
  // The fields of the "fmt " chunk that the fixture wrote: IMA ADPCM (0x11), 2 channels,
  // 44,100 Hz, 44100 × 1024 / 1017 = 44,403 bytes a second, blocks of 1,024 bytes, 4 bits, 2 bytes
  // more, 1,017 samples a block; its "fact" chunk, then "data" from byte 60.
  const Pieces format = {"\nFormatTag : ",     "17",    "\nChannels : ",        "2",
                         "\nSamplesPerSec : ", "44100", "\nAvgBytesPerSec : ",  "44403",
                         "\nBlockAlign : ",    "1024",  "\nBitsPerSample : ",   "4",
                         "\nSize : ",          "2",     "\nSamplesPerBlock : ", "1017"};
  ASSERT_TRUE(InitBgm(5));
  PlayBgm(5);
  Pieces expected = {"InitADPCM\n"};
  expected.insert(expected.end(), format.begin(), format.end());
  const Pieces opened = {"\nWaveOffset : ",
                         "60",
                         "\nWaveSize : ",
                         std::to_string(data.size()),
                         "\n",
                         "AcmSrc     : ",
                         "AcmDst     : ",
                         "\n ACM STREAM Ready!\n "};
  expected.insert(expected.end(), opened.begin(), opened.end());
  EXPECT_EQ(Traces(), expected);

  ::testing::internal::CaptureStderr();
  PlayBgm(6);
  ::testing::internal::GetCapturedStderr();
  expected = format;
  expected.push_back(Cp932("\nチャンクエラー : "));
  EXPECT_EQ(Traces(), expected);
}

}  // namespace
}  // namespace zr3
