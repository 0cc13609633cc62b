// Input: a standard MIDI file. A file that converts gives blocks of whole records, none longer
// than a block, each long message starting with 0xF0 and ending in zero padding; every record
// comes from an event of at least two bytes of the file and takes at most 16 bytes more than
// the event's data, so the blocks hold at most eight times the file's bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "platform/midi_file.h"

namespace {

uint32_t Little32(const uint8_t* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

void CheckBlock(const std::vector<uint8_t>& block) {
  if (block.empty() || block.size() > platform::kMidiBlockBytes) std::abort();
  size_t pos = 0;
  while (pos < block.size()) {
    if (block.size() - pos < platform::kMidiRecordBytes) std::abort();
    const uint32_t event = Little32(block.data() + pos + 8);
    pos += platform::kMidiRecordBytes;
    if ((event & platform::kMidiEventLong) == 0) continue;
    const uint32_t length = event & 0xFFFFFF;
    const size_t padded = (length + 3) / 4 * 4;
    if (length == 0 || padded > block.size() - pos || block[pos] != 0xF0) std::abort();
    for (size_t i = length; i < padded; ++i) {
      if (block[pos + i] != 0) std::abort();
    }
    pos += padded;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  const auto song = platform::ConvertMidiFile(std::span<const uint8_t>(data, size), &error);
  if (!song) {
    if (error.empty()) std::abort();
    return 0;
  }
  size_t total = 0;
  for (const auto& block : song->blocks) {
    CheckBlock(block);
    total += block.size();
  }
  if (total > 8 * size) std::abort();
  return 0;
}
