// RIFF files (WAV images and files): chunks walked inside their parent and the bytes present,
// the PCM "fmt " chunk, and WAV images of samples.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "platform/audio.h"

namespace platform {

// A chunk id as it is stored: the first character in the low byte.
constexpr uint32_t FourCc(const char (&id)[5]) {
  return static_cast<uint8_t>(id[0]) | static_cast<uint8_t>(id[1]) << 8 |
         static_cast<uint8_t>(id[2]) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(id[3])) << 24;
}

struct RiffChunk {
  uint32_t id = 0;
  uint64_t offset = 0;    // of the body, from the start of the source
  uint32_t size = 0;      // bytes of the body that lie inside the parent (and the source)
  uint32_t declared = 0;  // the chunk's size field
};

// Reads bytes at an offset of the source; false unless all of them were read.
using RiffReader = std::function<bool(uint64_t offset, uint8_t* out, size_t bytes)>;

// The chunks of a parent's body [begin, end), in order: each follows the previous one's body
// and its pad byte (after an odd length). A chunk runs to the parent's end at most; the walk
// ends when no whole header is left.
class RiffWalker {
 public:
  RiffWalker(RiffReader read, uint64_t begin, uint64_t end)
      : read_(std::move(read)), next_(begin), end_(end) {}
  std::optional<RiffChunk> Next();
  // The next chunk with this id.
  std::optional<RiffChunk> Find(uint32_t id);

 private:
  RiffReader read_;
  uint64_t next_;
  uint64_t end_;
};

// The chunks of a "RIFF" file of the given form ("WAVE"), up to the end its size field gives
// or the end of the source, whichever comes first; nullopt when it is not such a file.
std::optional<RiffWalker> OpenRiff(RiffReader read, uint64_t source_size, uint32_t form);
// The same over bytes in memory, which must outlive the walker.
std::optional<RiffWalker> OpenRiff(std::span<const uint8_t> image, uint32_t form);

// The format of a "fmt " chunk body: plain PCM of at least 16 bytes, 1 or 2 channels, 8 or 16
// bits, a rate the sound device takes; nullopt for anything else.
std::optional<AudioFormat> ParsePcmFormat(std::span<const uint8_t> body);

// A WAV image: "RIFF" "WAVE", a 16-byte PCM "fmt " chunk and a "data" chunk of samples.
std::vector<uint8_t> MakeWavImage(const AudioFormat& format, std::span<const uint8_t> samples);

}  // namespace platform
