// Input: the 20 bytes of an IMA ADPCM "fmt " chunk, then data. A format that is taken decodes
// each block to at most its samples per block, in whole frames, and never past a small output.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "platform/ima_adpcm.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> input(data, size);
  if (size < platform::kImaAdpcmFormatBytes) return 0;
  const auto format = platform::ParseImaAdpcmFormat(input.first(platform::kImaAdpcmFormatBytes));
  if (!format) return 0;
  const size_t frame_bytes = format->Decoded().FrameBytes();
  std::vector<uint8_t> out(format->DecodedBlockBytes());
  std::vector<uint8_t> small(frame_bytes * 9);
  const std::span<const uint8_t> blocks = input.subspan(platform::kImaAdpcmFormatBytes);
  for (size_t at = 0; at < blocks.size(); at += format->block_align) {
    const auto block = blocks.subspan(at);
    const size_t bytes = platform::DecodeImaAdpcmBlock(*format, block, out);
    if (bytes > out.size() || bytes % frame_bytes != 0) std::abort();
    if (platform::DecodeImaAdpcmBlock(*format, block, small) > small.size()) std::abort();
  }
  return 0;
}
