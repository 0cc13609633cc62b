// The sound device open over an archive 5 in which every effect is a short run of one sample
// value, for tests that read which effects a step leaves sounding.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/archive.h"
#include "engine/shell.h"
#include "platform/audio.h"
#include "platform/riff.h"
#include "sound/sound_effects.h"
#include "tools/archive_writer.h"

namespace zr3 {

// Writes archive 5 into the program directory `dir` with every effect `ms` milliseconds long,
// reads the archives' tables and opens the sound device with the effects loaded.
inline void OpenSoundOverShortEffects(const std::string& dir, int ms) {
  const std::vector<uint8_t> samples(44100 * ms / 1000 * 4, 0x20);
  const std::vector<uint8_t> effect = platform::MakeWavImage(platform::AudioFormat{}, samples);
  ASSERT_TRUE(tools::WriteFileBytes(dir + tools::ArchiveFileName(5),
                                    tools::BuildArchive(std::vector(kSeCount, effect))));
  LoadArchiveIndexes();
  ASSERT_TRUE(InitDirectSound());
  SoundAvailable = 1;
  LoadSE();
  ClearSECache();
}

}  // namespace zr3
