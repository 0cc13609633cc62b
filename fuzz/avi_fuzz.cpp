// The AVI reader (FFmpeg's demuxer and decoders behind it). Input: an AVI file. What opens gives
// pictures of its size for each frame, and refuses the frame past its last.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/avi_reader.h"

namespace {

void Read(platform::AviReader& reader, uint32_t frame) {
  reader.ReadFrame(frame);
  if (reader.pixels().size() != static_cast<size_t>(reader.width()) * reader.height()) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  const std::unique_ptr<platform::AviReader> reader =
      platform::AviReader::OpenBytes(std::vector<uint8_t>(data, data + size), &error);
  if (!reader) {
    if (error.empty()) std::abort();
    return 0;
  }
  const uint32_t count = reader->frame_count();
  if (count == 0) std::abort();
  for (uint32_t k = 0; k < count && k < 16; ++k) Read(*reader, k);
  for (const uint32_t k : {count - 1, 0u, count / 2}) Read(*reader, k);
  if (reader->ReadFrame(count)) std::abort();
  return 0;
}
