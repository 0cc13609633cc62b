// Sound effects on the headless sound device: volumes, static buffers and their duplicates,
// the cache and its ranks, loops, stops, malformed images and the device's life.
#include "sound/sound_effects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "engine/archive.h"
#include "engine/log.h"
#include "engine/settings.h"
#include "engine/shell.h"
#include "engine/work_areas.h"
#include "platform/audio.h"
#include "platform/backend.h"
#include "platform/headless/audio_capture.h"
#include "platform/headless/headless.h"
#include "platform/riff.h"
#include "platform/system.h"
#include "tests/support/headless_backend.h"
#include "tests/support/saved_globals.h"
#include "tests/support/sound_globals.h"
#include "tests/support/temp_dir.h"
#include "tools/archive_writer.h"

namespace zr3 {
namespace {

using Bytes = std::vector<uint8_t>;
using platform::SoundBufferId;
using platform::SoundBufferPlaying;
using platform::SoundBufferVolume;
using platform::headless::AdvanceClock;

// The default effect lasts 50 ms, that is 2205 frames, so advancing the clock by kEffectMs lets a
// started one run out.
constexpr int kEffectMs = 50;
constexpr int kEffectFrames = 44100 * kEffectMs / 1000;

// An effect image: 44.1 kHz 16-bit stereo holding one sample value throughout.
Bytes Effect(int16_t value, int frames = kEffectFrames) {
  Bytes samples;
  for (int i = 0; i < frames * 2; ++i) {
    samples.push_back(static_cast<uint8_t>(value));
    samples.push_back(static_cast<uint8_t>(static_cast<uint16_t>(value) >> 8));
  }
  return platform::MakeWavImage(platform::AudioFormat{}, samples);
}

// Effect n's level in the fixture archive.
int16_t LevelOf(int n) {
  // Each effect has a level of its own and none is 0, so a heard sample tells which effect sounds
  // and how often: three voices of effect 1 add up to 33.
  return static_cast<int16_t>(10 + n);
}

// The left sample of the last frame heard.
int Heard() {
  const std::vector<int16_t>& samples = platform::headless::CapturedAudio().samples;
  // Tests advance the clock by 1 ms before they listen, so that the frame read here was mixed
  // after their last call.
  return samples.size() < 2 ? 0 : samples[samples.size() - 2];
}

int SoundingDuplicates() {
  int count = 0;
  // A finished voice keeps its buffer until it is taken again, so the playing state is counted and
  // not the filled entries.
  for (SoundBufferId voice : DupEfcWork) count += SoundBufferPlaying(voice);
  return count;
}

class SoundEffectsTest : public TempDirTest {
  SavedSoundGlobals saved_sound_;
  SavedGlobal<uint8_t> log_enabled_{LogEnabled};

 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    platform::SetProgramDirectory(dir_);
    ASSERT_TRUE(AllocWorkAreas());
    ASSERT_TRUE(StartHeadless());
    Settings.SE = 1;
    Settings.SEVolume = 9;
  }
  void TearDown() override {
    // Undoes SetUp from the end: the sound goes before the backend that holds its buffers, and the
    // log is closed before the temporary directory that contains it is given up.
    ShutDownSound();
    platform::StopBackend();
    CloseDebugLog();
    FreeWorkAreas();
    TempDirTest::TearDown();
  }

  // Archive 5 with all 229 effects; effect n holds LevelOf(n) unless replaced.
  void WriteEffects(const std::map<int, Bytes>& replaced = {}) {
    std::vector<Bytes> entries;
    for (int n = 0; n < kSeCount; ++n) {
      entries.push_back(replaced.count(n) ? replaced.at(n) : Effect(LevelOf(n)));
    }
    ASSERT_TRUE(tools::WriteFileBytes(ArchivePath(), tools::BuildArchive(entries)));
    LoadArchiveIndexes();
  }

  // The start-up steps of the sound effects.
  void StartSound(const std::map<int, Bytes>& replaced = {}) {
    // The order matters: LoadSE reads the archive and creates buffers on the device, so both must
    // be there first. After these steps the cache slots have id -1 and rank 0, from which the
    // tests count.
    WriteEffects(replaced);
    ASSERT_TRUE(InitDirectSound());
    SoundAvailable = 1;
    LoadSE();
    ClearSECache();
  }

  std::string ArchivePath() const { return At(tools::ArchiveFileName(5)); }

  void StartLog() {
    std::filesystem::current_path(dir_);
    LogEnabled = 1;
    OpenDebugLog();
  }
  // The pieces written to the debug log since it opened, without its three header pieces.
  std::vector<std::string> LogPieces() const {
    std::ifstream in(At("ZR3TXT.LOG"), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    std::vector<std::string> pieces;
    // Each piece in the file ends with a zero byte, and text after the last one is left out.
    for (size_t at = 0, end; (end = text.find('\0', at)) != std::string::npos; at = end + 1) {
      pieces.push_back(text.substr(at, end - at));
    }
    return pieces.size() > 3 ? std::vector<std::string>(pieces.begin() + 3, pieces.end())
                             : std::vector<std::string>{};
  }
};

TEST(SeVolume, FollowsTheLevelTableAndTheAttenuationFormula) {
  struct Case {
    int level;
    int attenuation;
    int32_t volume;
  };
  // The volume runs in a straight line from the level's base at attenuation 0 to -4000 at 256:
  // base + (-4000 - base) x attenuation / 256, with the fraction cut off. Level 9 at 1 gives -4000
  // / 256 = -15.6, so -15. Level 0 starts at -6000, below -4000, so there a higher attenuation
  // makes the effect louder: at 1 it gains 7, giving -5993. The result is then held between -10000
  // and 0.
  const Case cases[] = {
      {0, 0, -6000},
      {0, 1, -5993},
      {0, 128, -5000},
      {0, 255, -4008},
      {0, 256, -4000},
      {3, 0, -2000},
      {3, 1, -2007},
      {3, 128, -3000},
      {3, 255, -3992},
      {3, 256, -4000},
      {9, 0, 0},
      {9, 1, -15},
      {9, 128, -2000},
      {9, 255, -3984},
      {9, 256, -4000},
      // Script operands past the range: the device's limits hold.
      {9, 512, -8000},
      {9, 100000, -10000},
      {9, -256, 0},
      // A damaged level setting reads the nearer end of the table.
      {12, 0, 0},
      {-1, 0, -6000},
  };
  for (const Case& c : cases) {
    SeVolumeLevel = c.level;
    EXPECT_EQ(SeVolume(c.attenuation), c.volume) << "level " << c.level << ", " << c.attenuation;
  }
  const int32_t table[] = {-6000, -4000, -3000, -2000, -1500, -1000, -750, -500, -250, 0};
  for (int level = 0; level < kSeVolumeLevels; ++level) {
    SeVolumeLevel = level;
    EXPECT_EQ(SeVolume(0), table[level]);
    EXPECT_EQ(SeVolume(256), kSeVolumeFloor) << "level " << level;
  }
}

TEST(SeTables, TwentySevenStaticEffectsOneLoopingEffectAndAnEntryEach) {
  const std::vector<int> statics = {0,  1,  2,  3,  4,  5,  6,  7,  9,  11, 12, 13, 15, 21,
                                    22, 23, 25, 26, 27, 28, 30, 36, 37, 43, 46, 47, 53};
  // A load flag of 1 marks an effect that LoadSE loads at the start; the rest are loaded into the
  // cache on demand. Play flag 1 makes an effect loop. The ids hold the archive number 5 above the
  // entry number.
  for (int n = 0; n < kSeCount; ++n) {
    const bool is_static = std::find(statics.begin(), statics.end(), n) != statics.end();
    EXPECT_EQ(SeLoadFlags[n], is_static ? 1 : 0) << n;
    EXPECT_EQ(SePlayFlags[n], n == 76 ? 1u : 0u) << n;
    EXPECT_EQ(SeArchiveIds[n], 0x5000 + n) << n;
  }
  EXPECT_EQ(SeArchiveIds[228], 0x50E4);
}

TEST_F(SoundEffectsTest, StaticEffectsSoundAtTheVolumeOfTheFormula) {
  // Full scale keeps the quietest case audible: at -6000 the factor is 0.001, which leaves 33 of
  // 32767 but would round the usual level 17 to 0.
  StartSound({{7, Effect(32767)}});
  for (int n = 0; n < kSeCount; ++n) EXPECT_EQ(SeBuffers[n] != 0, SeLoadFlags[n] == 1) << n;
  EXPECT_EQ(SoundBufferVolume(SeBuffers[7]), 0);

  struct Case {
    int level;
    int attenuation;
    int volume;
    int heard;  // 32767 x 10^(volume / 2000), rounded
  };
  const Case cases[] = {{9, 0, 0, 32767},
                        {9, 128, -2000, 3277},
                        {0, 0, -6000, 33},
                        {0, 256, -4000, 328}};  // louder than attenuation 0 at this level
  for (const Case& c : cases) {
    SetSEVolumeLevel(c.level);
    // PlaySE takes the effect, whether it may overlap itself, whether it is only to be loaded, and
    // the attenuation.
    ASSERT_TRUE(PlaySE(7, 1, 0, c.attenuation));
    AdvanceClock(1);
    EXPECT_EQ(SoundBufferVolume(SeBuffers[7]), c.volume);
    EXPECT_EQ(Heard(), c.heard) << "level " << c.level << ", attenuation " << c.attenuation;
    // The effect must run out first, or the next play would start a duplicate and two voices would
    // add up in Heard.
    AdvanceClock(kEffectMs);
  }
}

TEST_F(SoundEffectsTest, AStaticEffectOverlapsItselfThroughDuplicateVoices) {
  StartSound();
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(PlaySE(1, 1, 0, 0));
  AdvanceClock(1);
  EXPECT_EQ(Heard(), 3 * LevelOf(1));
  EXPECT_TRUE(SoundBufferPlaying(SeBuffers[1]));
  EXPECT_EQ(SoundingDuplicates(), 2);
  EXPECT_EQ(DupEfcIds[0], 1);
  EXPECT_EQ(DupEfcIds[1], 1);

  EXPECT_FALSE(PlaySE(1, 0, 0, 0)) << "no overlap asked for";
  AdvanceClock(1);
  EXPECT_EQ(Heard(), 3 * LevelOf(1));
  EXPECT_EQ(SoundingDuplicates(), 2);
}

TEST_F(SoundEffectsTest, Effect26SoundsAtMostFiveTimesAtOnce) {
  StartSound();
  // One static buffer and four duplicates make five. The sixth play is refused although duplicate
  // voices remain, as the plays of effect 1 show.
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(PlaySE(26, 1, 0, 0)) << i;
  EXPECT_FALSE(PlaySE(26, 1, 0, 0));
  AdvanceClock(1);
  EXPECT_EQ(Heard(), 5 * LevelOf(26));
  EXPECT_TRUE(PlaySE(1, 1, 0, 0));
  EXPECT_TRUE(PlaySE(1, 1, 0, 0)) << "other effects still get duplicates";
  AdvanceClock(kEffectMs);
  EXPECT_TRUE(PlaySE(26, 1, 0, 0));
  EXPECT_TRUE(PlaySE(26, 1, 0, 0)) << "finished voices count no more";
}

TEST_F(SoundEffectsTest, SixteenSoundingDuplicatesLeaveNoVoice) {
  StartSound();
  StartLog();
  for (int i = 0; i < 17; ++i) ASSERT_TRUE(PlaySE(1, 1, 0, 0)) << i;
  const SoundBufferId first_voice = DupEfcWork[0];
  EXPECT_TRUE(PlaySE(2, 1, 0, 0)) << "its own static buffer";
  EXPECT_FALSE(PlaySE(2, 1, 0, 0));
  EXPECT_EQ(LogPieces(), std::vector<std::string>{"SearchDupEfcWork not found\n"});
  AdvanceClock(kEffectMs);
  // A finished voice is released and taken again.
  ASSERT_TRUE(PlaySE(2, 1, 0, 0));
  // The play before this one used the static buffer of effect 2, so only this one needs a voice,
  // and it takes number 0, the first that has finished.
  ASSERT_TRUE(PlaySE(2, 1, 0, 0));
  EXPECT_EQ(DupEfcIds[0], 2);
  EXPECT_NE(DupEfcWork[0], first_voice);
  // The buffer of a voice taken again is released and not rewound: the old id no longer has a
  // volume, whereas a live buffer at volume 0 would still report one.
  EXPECT_FALSE(SoundBufferVolume(first_voice));
  EXPECT_EQ(DupEfcIds[1], 1);
}

TEST_F(SoundEffectsTest, StopSEStopsTheStaticBufferButNotItsDuplicates) {
  StartSound();
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(PlaySE(5, 1, 0, 0));
  AdvanceClock(10);
  EXPECT_TRUE(StopSE(5));
  EXPECT_FALSE(SoundBufferPlaying(SeBuffers[5]));
  EXPECT_EQ(platform::SoundBufferPositions(SeBuffers[5])->play, 0u);
  EXPECT_EQ(SoundingDuplicates(), 2);
  AdvanceClock(1);
  EXPECT_EQ(Heard(), 2 * LevelOf(5));
  EXPECT_TRUE(StopSE(150)) << "an effect that holds no buffer";
}

TEST_F(SoundEffectsTest, Effect76LoopsUntilStopped) {
  StartSound();
  ASSERT_TRUE(PlaySE(76, 0, 0, 0));
  EXPECT_EQ(SeCacheIds[0], 76);
  // Ten times the length of the sample, so only a loop can still be sounding.
  AdvanceClock(10 * kEffectMs);
  EXPECT_TRUE(SoundBufferPlaying(SeCacheBuffers[0]));
  EXPECT_EQ(Heard(), LevelOf(76));
  EXPECT_TRUE(StopSE(76));
  AdvanceClock(1);
  EXPECT_EQ(Heard(), 0);
  EXPECT_EQ(SeCacheIds[0], 76) << "StopSE keeps the slot";

  ASSERT_TRUE(PlaySE(76, 0, 0, 0));
  ASSERT_TRUE(PlaySE(5, 1, 0, 0));
  ASSERT_TRUE(PlaySE(5, 1, 0, 0));
  // StopAllSE forgets the effect ids of slots and voices but keeps their buffers and the ranks.
  StopAllSE();
  AdvanceClock(1);
  EXPECT_EQ(Heard(), 0);
  EXPECT_NE(SeCacheBuffers[0], 0u) << "buffers stay loaded";
  EXPECT_EQ(SeCacheIds[0], -1);
  EXPECT_EQ(SeCacheRank[0], 100);
  EXPECT_EQ(DupEfcIds[0], -1);
  EXPECT_NE(DupEfcWork[0], 0u);
  // A forgotten slot is reloaded like any other miss.
  ASSERT_TRUE(PlaySE(76, 0, 0, 0));
  // Slot 0 has lost its id, so the search misses. Its buffer still makes it count as filled, and
  // the load goes to slot 1, the first without one.
  EXPECT_EQ(SeCacheIds[1], 76);
}

TEST_F(SoundEffectsTest, LoadOnlyFillsASlotSilentlyAndALaterPlayReadsNothing) {
  StartSound();
  ASSERT_TRUE(PlaySE(100, 0, 1, 0));
  EXPECT_EQ(SeCacheIds[0], 100);
  EXPECT_EQ(SeCacheRank[0], 100);
  AdvanceClock(10);
  EXPECT_EQ(Heard(), 0);
  EXPECT_TRUE(PlaySE(3, 1, 1, 0)) << "a static effect is loaded already";
  AdvanceClock(1);
  EXPECT_EQ(Heard(), 0);

  std::filesystem::remove(ArchivePath());
  ASSERT_TRUE(PlaySE(100, 0, 0, 0));
  AdvanceClock(1);
  EXPECT_EQ(Heard(), LevelOf(100));
  EXPECT_FALSE(PlaySE(101, 0, 0, 0)) << "needs the archive";
}

TEST_F(SoundEffectsTest, TheSeventeenthEffectEvictsTheSlotUsedFirst) {
  StartSound();
  for (int n = 100; n < 116; ++n) {
    // Each use gives its slot rank 100 and lowers the slots used before by 1. After sixteen
    // effects slot 0 has lost 15 and stands at 85, slot 15 at 100.
    ASSERT_TRUE(PlaySE(n, 1, 0, 0));
    AdvanceClock(kEffectMs + 1);
  }
  for (int slot = 0; slot < kSeCacheSlots; ++slot) {
    EXPECT_EQ(SeCacheIds[slot], 100 + slot);
    EXPECT_EQ(SeCacheRank[slot], 85 + slot);
  }
  // Slot 0 is lowest at 85, so it is reloaded and gets 100; slot 1 falls from 86 to 85 and slot 15
  // from 100 to 99.
  ASSERT_TRUE(PlaySE(116, 1, 0, 0));
  EXPECT_EQ(SeCacheIds[0], 116);
  EXPECT_EQ(SeCacheRank[0], 100);
  EXPECT_EQ(SeCacheRank[1], 85);
  EXPECT_EQ(SeCacheRank[15], 99);

  std::filesystem::remove(ArchivePath());
  EXPECT_TRUE(PlaySE(101, 1, 0, 0)) << "still cached";
  EXPECT_FALSE(PlaySE(100, 1, 0, 0)) << "evicted: needs the archive";
}

// Slots ranked below the one used keep their ranks.
TEST_F(SoundEffectsTest, AUseMovesDownOnlyTheSlotsRankedAtOrAboveTheOneUsed) {
  StartSound();
  for (int n = 100; n < 104; ++n) {
    ASSERT_TRUE(PlaySE(n, 1, 0, 0));
    AdvanceClock(kEffectMs + 1);
  }
  EXPECT_EQ(std::vector<int32_t>(SeCacheRank.begin(), SeCacheRank.begin() + 5),
            (std::vector<int32_t>{97, 98, 99, 100, 0}));
  // Effect 101 sits in slot 1 at rank 98. Slots 2 and 3 stand above it and drop from 99 and 100 to
  // 98 and 99; slot 0 at 97 keeps its rank. The ranks of filled slots thus stay distinct and keep
  // the order of use.
  ASSERT_TRUE(PlaySE(101, 1, 0, 0));
  EXPECT_EQ(std::vector<int32_t>(SeCacheRank.begin(), SeCacheRank.begin() + 5),
            (std::vector<int32_t>{97, 100, 98, 99, 0}));
}

// A miss with no empty slot takes the lowest-ranked slot that is silent, the first of equals.
TEST_F(SoundEffectsTest, AMissReplacesTheLowestRankedSilentSlotTheFirstOfEquals) {
  StartSound();
  for (int n = 100; n < 116; ++n) {
    ASSERT_TRUE(PlaySE(n, 1, 0, 0));
    AdvanceClock(kEffectMs + 1);
  }
  // No time passes from here on, so slot 3 is still sounding during both misses.
  ASSERT_TRUE(PlaySE(103, 1, 0, 0));
  SeCacheRank.fill(60);
  SeCacheRank[3] = 5;  // lowest, but sounding
  SeCacheRank[7] = 20;
  SeCacheRank[12] = 20;
  // Slots 7 and 12 tie at 20 and the first wins. Slot 7 held rank 20, so the 20 in slot 12 falls
  // to 19, while slot 3 at 5 stays. That makes slot 12 the next to be replaced, for slot 3 still
  // sounds.
  ASSERT_TRUE(PlaySE(116, 1, 0, 0));
  EXPECT_EQ(SeCacheIds[7], 116);
  EXPECT_EQ(SeCacheIds[3], 103);
  EXPECT_EQ(SeCacheRank[12], 19);
  EXPECT_EQ(SeCacheRank[3], 5);
  ASSERT_TRUE(PlaySE(117, 1, 0, 0));
  EXPECT_EQ(SeCacheIds[12], 117);
}

TEST_F(SoundEffectsTest, ADuplicateStartsAtTheVolumeOfItsPlay) {
  StartSound();
  ASSERT_TRUE(PlaySE(1, 1, 0, 0));
  // 128 at level 9 gives -2000. The static buffer, still sounding from the first play, takes on
  // the new volume along with the duplicate.
  ASSERT_TRUE(PlaySE(1, 1, 0, 128));
  EXPECT_EQ(SoundBufferVolume(DupEfcWork[0]), -2000);
  EXPECT_EQ(SoundBufferVolume(SeBuffers[1]), -2000);
}

TEST_F(SoundEffectsTest, ASoundingCachedEffectTakesASecondSlotOnlyWhenAllowed) {
  StartSound();
  ASSERT_TRUE(PlaySE(100, 1, 0, 0));
  ASSERT_TRUE(PlaySE(100, 1, 0, 0));
  EXPECT_EQ(SeCacheIds[1], 100);
  AdvanceClock(1);
  EXPECT_EQ(Heard(), 2 * LevelOf(100));
  // Before this call slot 0 stands at 99 and slot 1 at 100; the refused play swaps them.
  EXPECT_FALSE(PlaySE(100, 0, 0, 0));
  EXPECT_EQ(SeCacheRank[0], 100) << "the refused play still counts as a use";
  EXPECT_EQ(SeCacheRank[1], 99);
  EXPECT_EQ(SeCacheIds[2], -1);
}

TEST_F(SoundEffectsTest, NoLoadWhileEveryCacheSlotSounds) {
  StartSound();
  for (int n = 100; n < 116; ++n) ASSERT_TRUE(PlaySE(n, 0, 0, 0));
  EXPECT_FALSE(PlaySE(116, 0, 0, 0));
  for (int slot = 0; slot < kSeCacheSlots; ++slot) EXPECT_EQ(SeCacheIds[slot], 100 + slot);
}

TEST_F(SoundEffectsTest, EffectNumbersOutsideTheTableAreRefused) {
  StartSound();
  EXPECT_FALSE(PlaySE(229, 1, 0, 0));
  EXPECT_FALSE(PlaySE(-1, 1, 0, 0));
  EXPECT_FALSE(PlaySE(1 << 20, 1, 0, 0));
  EXPECT_FALSE(StopSE(229));
  SetSEVolume(-5, 0);
  EXPECT_TRUE(PlaySE(228, 1, 0, 0)) << "the last effect";
  EXPECT_TRUE(PlaySE(0, 1, 0, 0)) << "the first";
}

TEST_F(SoundEffectsTest, VolumesFollowTheLevelAndTheAttenuation) {
  StartSound();
  ASSERT_TRUE(PlaySE(1, 1, 0, 0));
  ASSERT_TRUE(PlaySE(1, 1, 0, 0));
  ASSERT_TRUE(PlaySE(100, 1, 0, 0));
  SetSEVolume(100, 128);
  EXPECT_EQ(SoundBufferVolume(SeCacheBuffers[0]), -2000);
  SetSEVolume(1, 256);
  EXPECT_EQ(SoundBufferVolume(SeBuffers[1]), -4000);
  EXPECT_EQ(SoundBufferVolume(DupEfcWork[0]), 0) << "only the static buffer";

  // At level 9, 64 of 256 is a quarter of the way from 0 to -4000, so -1000, for static, cached
  // and duplicate buffers alike.
  SetAllSEVolume(64);
  for (SoundBufferId buffer : {SeBuffers[0], SeBuffers[53], SeCacheBuffers[0], DupEfcWork[0]}) {
    EXPECT_EQ(SoundBufferVolume(buffer), -1000);
  }
  // A new level starts again from attenuation 0: base -2000 for level 3. Had the 64 been kept, the
  // result would be -2500.
  SetSEVolumeLevel(3);
  EXPECT_EQ(SeVolumeLevel, 3);
  for (SoundBufferId buffer : {SeBuffers[0], SeBuffers[53], SeCacheBuffers[0], DupEfcWork[0]}) {
    EXPECT_EQ(SoundBufferVolume(buffer), -2000);
  }

  SoundAvailable = 0;
  SetSEVolumeLevel(5);
  EXPECT_EQ(SeVolumeLevel, 5);
  EXPECT_EQ(SoundBufferVolume(SeBuffers[0]), -2000) << "sound off: no buffer touched";
  SetAllSEVolume(256);
  EXPECT_EQ(SoundBufferVolume(SeBuffers[0]), -2000);
}

TEST_F(SoundEffectsTest, TheSettingAndTheFlagTurnEffectsOff) {
  StartSound();
  ASSERT_TRUE(PlaySE(76, 0, 0, 0));
  // With the setting off the calls do nothing, not even to a sound under way: effect 76 goes on
  // looping at its old volume.
  Settings.SE = 0;
  EXPECT_FALSE(PlaySE(1, 1, 0, 0));
  EXPECT_FALSE(StopSE(76));
  StopAllSE();
  SetSEVolume(76, 256);
  EXPECT_TRUE(SoundBufferPlaying(SeCacheBuffers[0]));
  EXPECT_EQ(SoundBufferVolume(SeCacheBuffers[0]), 0);
  Settings.SE = 1;
  SoundAvailable = 0;
  EXPECT_FALSE(PlaySE(1, 1, 0, 0));
  EXPECT_FALSE(StopSE(76));
}

TEST_F(SoundEffectsTest, MalformedImagesAreRefused) {
  // Builds an image from chunks in the given order. Without riff_size the outer size is the true
  // one; a given value replaces it to put a wrong size in the header.
  auto wav = [](const std::vector<std::pair<std::string, Bytes>>& chunks,
                std::optional<uint32_t> riff_size = {}) {
    Bytes image = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    for (const auto& [id, body] : chunks) {
      image.insert(image.end(), id.begin(), id.end());
      for (int shift = 0; shift < 32; shift += 8) {
        image.push_back(static_cast<uint8_t>(body.size() >> shift));
      }
      image.insert(image.end(), body.begin(), body.end());
      // An odd body is padded to an even length, and the size already written does not count the
      // pad byte.
      if (body.size() % 2) image.push_back(0);
    }
    tools::PutU32(image, 4, riff_size.value_or(static_cast<uint32_t>(image.size() - 8)));
    return image;
  };
  const Bytes valid = Effect(0);
  const Bytes pcm(valid.begin() + 20, valid.begin() + 36);  // its "fmt " body
  // Changes one byte of the format, or none when at lies past the end, and then sets the body's
  // length. Byte 0 holds the format tag, 2 the channels and 14 the bits per sample.
  auto fmt = [&](size_t at, uint8_t value, size_t size = 16) {
    Bytes body = pcm;
    if (at < body.size()) body[at] = value;
    body.resize(size, 0);
    return body;
  };
  const Bytes data(100, 1);
  struct Case {
    const char* what;
    Bytes image;
    std::optional<size_t> data_size;
  };
  Bytes truncated_data = wav({{"fmt ", pcm}, {"data", Bytes(1000, 1)}});
  // Cutting 900 bytes leaves 100 of the data, while the chunk header still says 1000.
  truncated_data.resize(truncated_data.size() - 900);
  Bytes not_riff = wav({{"fmt ", pcm}, {"data", data}});
  not_riff[3] = 'X';
  Bytes not_wave = wav({{"fmt ", pcm}, {"data", data}});
  not_wave[11] = 'X';
  // An expected size of nullopt means refused. Sizes past the end of the image are cut to what is
  // there, but a RIFF size that ends early is obeyed: 4 bytes for WAVE and 24 for the format chunk
  // leave the data chunk outside.
  const Case cases[] = {
      {"plain", wav({{"fmt ", pcm}, {"data", data}}), 100},
      {"data before fmt", wav({{"data", data}, {"fmt ", pcm}}), 100},
      {"odd chunk before them", wav({{"LIST", Bytes(3, 7)}, {"fmt ", pcm}, {"data", data}}), 100},
      {"data cut short by the image", truncated_data, 100},
      {"riff size past the image", wav({{"fmt ", pcm}, {"data", data}}, 0xFFFFFFF0), 100},
      {"riff size ends before data", wav({{"fmt ", pcm}, {"data", data}}, 4 + 24), std::nullopt},
      {"not riff", not_riff, std::nullopt},
      {"not wave", not_wave, std::nullopt},
      {"fmt of 14 bytes", wav({{"fmt ", fmt(99, 0, 14)}, {"data", data}}), std::nullopt},
      {"compressed", wav({{"fmt ", fmt(0, 2)}, {"data", data}}), std::nullopt},
      {"three channels", wav({{"fmt ", fmt(2, 3)}, {"data", data}}), std::nullopt},
      {"24 bits", wav({{"fmt ", fmt(14, 24)}, {"data", data}}), std::nullopt},
      {"no data", wav({{"fmt ", pcm}}), std::nullopt},
      {"no fmt", wav({{"data", data}}), std::nullopt},
      {"empty", Bytes{}, std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<WavImage> parsed = ParseWav(c.image);
    ASSERT_EQ(parsed.has_value(), c.data_size.has_value()) << c.what;
    if (parsed) {
      EXPECT_EQ(parsed->data.size(), *c.data_size) << c.what;
    }
  }

  // A damaged static effect has no buffer; a play tries the cache, fails and leaves it empty.
  StartSound({{2, wav({{"fmt ", fmt(0, 2)}, {"data", data}})}});
  EXPECT_EQ(SeBuffers[2], 0u);
  EXPECT_FALSE(PlaySE(2, 1, 0, 0));
  EXPECT_EQ(SeCacheBuffers[0], 0u);
  EXPECT_EQ(SeCacheIds[0], -1);
  EXPECT_EQ(SeCacheRank[0], 0);
}

TEST_F(SoundEffectsTest, WithoutADeviceTheGameRunsSilent) {
  WriteEffects();
  StartLog();
  platform::headless::RefuseAudioDevice(true);
  EXPECT_FALSE(InitDirectSound());
  EXPECT_FALSE(SoundDevice);
  EXPECT_EQ(LogPieces(), (std::vector<std::string>{"DirectSoundEnable\n", "DirectSoundCreate\n",
                                                   "DirectSoundCreateError\n"}));
  LoadSE();
  for (SoundBufferId buffer : SeBuffers) EXPECT_EQ(buffer, 0u);
  SoundAvailable = 1;  // even so
  EXPECT_FALSE(PlaySE(1, 1, 0, 0));
  EXPECT_FALSE(StopSE(1));
  EXPECT_FALSE(ReleaseSE());
}

TEST_F(SoundEffectsTest, ReleaseSEForgetsEverythingOfTheDevice) {
  StartLog();
  StartSound();
  EXPECT_TRUE(SoundDevice);
  ASSERT_TRUE(PlaySE(1, 1, 0, 0));
  ASSERT_TRUE(PlaySE(1, 1, 0, 0));
  ASSERT_TRUE(PlaySE(100, 1, 0, 0));
  // Kept aside because ReleaseSE clears the table; the id then shows that the device's buffer is
  // gone too.
  const SoundBufferId duplicate = DupEfcWork[0];
  ASSERT_TRUE(ReleaseSE());
  EXPECT_FALSE(SoundDevice);
  EXPECT_EQ(SoundAvailable, 0);
  EXPECT_FALSE(platform::AudioIsOpen());
  EXPECT_FALSE(SoundBufferVolume(duplicate));
  for (SoundBufferId buffer : SeBuffers) EXPECT_EQ(buffer, 0u);
  for (int slot = 0; slot < kSeCacheSlots; ++slot) {
    EXPECT_EQ(SeCacheBuffers[slot], 0u);
    EXPECT_EQ(SeCacheIds[slot], -1);
  }
  for (int voice = 0; voice < kDupEfcVoices; ++voice) {
    EXPECT_EQ(DupEfcWork[voice], 0u);
    EXPECT_EQ(DupEfcIds[voice], -1);
  }
  EXPECT_FALSE(PlaySE(1, 1, 0, 0));
  EXPECT_FALSE(ReleaseSE());
  // The comparison is exact and in order: loads and plays add no pieces between start and release.
  const std::vector<std::string> expected = {"DirectSoundEnable\n",
                                             "DirectSoundCreate\n",
                                             "SetCooperativeLevel\n",
                                             "CreateSoundBuffer\n",
                                             "CreateSoundBuffer OK\n",
                                             "Destroy Effect1\n",
                                             "Destroy Effect2\n",
                                             "Destroy Effect3\n",
                                             "Effect4\n",
                                             "Effect5\n",
                                             "Effect6\n",
                                             "Non Destroy Effect\n"};
  EXPECT_EQ(LogPieces(), expected);
}

}  // namespace
}  // namespace zr3
