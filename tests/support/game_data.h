// A data directory that the whole program starts on: archive 9's start-up entries, the content
// tables, the sound effects of archive 5 and a short WAV title tune, all in their real formats.
#pragma once

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/riff.h"
#include "tools/archive_writer.h"
#include "tools/content_tables.h"
#include "tools/start_up_archive.h"

namespace zr3::testing {

// 229 effects of a few 8-bit samples each.
inline std::vector<tools::Bytes> SoundEffectEntries() {
  const std::vector<uint8_t> samples = {128, 160, 128, 96};
  return std::vector<tools::Bytes>(229, platform::MakeWavImage({1, 8, 11025}, samples));
}

// Half a second of a quiet tone in the WAV stream player's format.
inline tools::Bytes TitleTuneWave() {
  std::vector<uint8_t> samples;
  for (int i = 0; i < 22050; ++i) {
    const auto s = static_cast<int16_t>(1000 * std::sin(i * 0.05));
    for (int channel = 0; channel < 2; ++channel) {
      samples.push_back(static_cast<uint8_t>(s));
      samples.push_back(static_cast<uint8_t>(static_cast<uint16_t>(s) >> 8));
    }
  }
  return platform::MakeWavImage({}, samples);
}

// Writes the data set into directory (ending in '/'); false when a file cannot be written.
inline bool WriteGameData(const std::string& directory,
                          const tools::StartUpContent& content = tools::MinimalStartUpContent()) {
  std::filesystem::create_directories(directory + "WAVEDVD");
  return tools::WriteFileBytes(directory + tools::ArchiveFileName(5),
                               tools::BuildArchive(SoundEffectEntries())) &&
         tools::WriteFileBytes(directory + "WAVEDVD/ZR3WV001.WAV", TitleTuneWave()) &&
         tools::WriteStartUpData(directory, content) && tools::WriteSampleTables(directory);
}

}  // namespace zr3::testing
