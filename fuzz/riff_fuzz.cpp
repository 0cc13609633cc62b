// Input: byte 0 chooses the reader, the rest is a RIFF file.
//   0: the chunk walk over bytes in memory and through a reader (every chunk, then "fmt " and
//      "data" found), the PCM format of the "fmt " chunk and of the bytes themselves;
//   1: a sound effect's WAV image;
//   2: a disc track file ("TRACK01.WAV"), opened for its length;
//   3: the ADPCM music player's file ("WAVE\ZR3AD007.WAV"), opened and stopped;
//   4: the WAV stream player's file ("WAVEDVD\ZR3WV007.WAV"), opened and stopped.
// Files go into a program directory of the target's own. Every chunk found must lie inside the
// file and inside its parent; a format taken must be one the sound device plays.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "engine/shell.h"
#include "fuzz/data_dir.h"
#include "platform/audio.h"
#include "platform/backend.h"
#include "platform/cd_audio.h"
#include "platform/riff.h"
#include "sound/adpcm_bgm.h"
#include "sound/bgm.h"
#include "sound/sound_effects.h"
#include "sound/wave_bgm.h"
#include "tools/archive_writer.h"

namespace {

using platform::FourCc;

constexpr int kTrack = 7;

struct Setup {
  zr3::fuzz::DataDir dir{"riff"};
  platform::CdDeviceId disc = 0;
  Setup() {
    platform::BackendOptions options;
    options.headless = true;
    std::string error;
    if (!platform::StartBackend(options, &error) || !zr3::InitDirectSound()) std::abort();
    zr3::SoundAvailable = 1;
    for (const char* sub : {"disc", "WAVE", "WAVEDVD"}) {
      std::filesystem::create_directories(dir.path() + sub);
    }
    disc = platform::OpenCdAudio(dir.path() + "disc");
    if (disc == 0) std::abort();
  }
};

void Check(bool ok) {
  if (!ok) std::abort();
}

void CheckFormat(const std::optional<platform::AudioFormat>& format) {
  if (!format) return;
  Check(format->channels == 1 || format->channels == 2);
  Check(format->bits == 8 || format->bits == 16);
}

// Walks every chunk of a WAVE file of size bytes; each lies inside the file.
void Walk(std::optional<platform::RiffWalker> chunks, uint64_t size) {
  if (!chunks) return;
  while (const std::optional<platform::RiffChunk> chunk = chunks->Next()) {
    Check(chunk->offset <= size && chunk->size <= size - chunk->offset);
    Check(chunk->size <= chunk->declared);
  }
}

void WalkInMemory(std::span<const uint8_t> image) {
  const uint64_t size = image.size();
  Walk(platform::OpenRiff(image, FourCc("WAVE")), size);
  auto read = [image](uint64_t offset, uint8_t* out, size_t bytes) {
    if (offset > image.size() || bytes > image.size() - offset) return false;
    std::memcpy(out, image.data() + offset, bytes);
    return true;
  };
  Walk(platform::OpenRiff(read, size, FourCc("WAVE")), size);
  std::optional<platform::RiffWalker> chunks = platform::OpenRiff(image, FourCc("WAVE"));
  if (chunks) {
    if (const std::optional<platform::RiffChunk> format = chunks->Find(FourCc("fmt "))) {
      CheckFormat(platform::ParsePcmFormat(image.subspan(format->offset, format->size)));
    }
    chunks->Find(FourCc("data"));
  }
  CheckFormat(platform::ParsePcmFormat(image));
}

void ParseEffect(std::span<const uint8_t> image) {
  const std::optional<zr3::WavImage> wav = zr3::ParseWav(image);
  if (!wav) return;
  CheckFormat(wav->format);
  Check(wav->data.data() >= image.data() &&
        wav->data.data() + wav->data.size() <= image.data() + image.size());
}

void OpenWith(int32_t mode, zr3::BgmPlayer& player) {
  if (zr3::BgmMode != mode) Check(zr3::InitBgm(mode));
  player.Open(kTrack);
  player.Stop();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup setup;
  if (size == 0) return 0;
  const std::span<const uint8_t> image(data + 1, size - 1);
  const std::string& dir = setup.dir.path();
  switch (data[0] % 5) {
    case 0:
      WalkInMemory(image);
      break;
    case 1:
      ParseEffect(image);
      break;
    case 2:
      Check(zr3::tools::WriteFileBytes(dir + "disc/TRACK01.WAV", image));
      platform::CdTrackLength(setup.disc, 1);
      break;
    case 3:
      Check(zr3::tools::WriteFileBytes(dir + "WAVE/ZR3AD007.WAV", image));
      OpenWith(5, zr3::AdpcmBgmPlayer);
      break;
    default:
      Check(zr3::tools::WriteFileBytes(dir + "WAVEDVD/ZR3WV007.WAV", image));
      OpenWith(1, zr3::WaveBgmPlayer);
      break;
  }
  return 0;
}
