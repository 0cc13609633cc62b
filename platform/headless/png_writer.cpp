// Indexed 8-bit PNG files of recorded frames, for a person to look at.
#include <zlib.h>

#include <cstring>
#include <fstream>

#include "platform/display.h"
#include "platform/headless/headless.h"

namespace platform::headless {
namespace {

// Most significant byte first, the order PNG uses for its integers: 0x280 is written as 00 00 02
// 80.
void PutU32(std::vector<uint8_t>* out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out->push_back(static_cast<uint8_t>(v >> shift));
}

// The length counts the data alone, while the checksum covers the type and the data.
void PutChunk(std::vector<uint8_t>* out, const char type[4], const std::vector<uint8_t>& data) {
  PutU32(out, static_cast<uint32_t>(data.size()));
  // Kept as an offset because the inserts below may move the vector's storage.
  const size_t type_at = out->size();
  out->insert(out->end(), type, type + 4);
  out->insert(out->end(), data.begin(), data.end());
  const uLong crc = crc32(0, out->data() + type_at, static_cast<uInt>(4 + data.size()));
  PutU32(out, static_cast<uint32_t>(crc));
}

}  // namespace

bool WriteFramePng(const PresentRecord& frame, const std::string& path) {
  constexpr size_t kWidth = kScreenWidth;
  constexpr size_t kHeight = kScreenHeight;
  // The row copies below read exactly this many pixels, and a full palette gives every 8-bit index
  // a colour.
  if (frame.pixels.size() != kWidth * kHeight || frame.palette.size() != 256) return false;

  std::vector<uint8_t> header;
  PutU32(&header, kWidth);
  PutU32(&header, kHeight);
  header.insert(header.end(),
                {8, 3, 0, 0, 0});  // 8 bits, indexed, deflate, no filter, no interlace

  std::vector<uint8_t> colours;
  for (const PaletteEntry& e : frame.palette)
    colours.insert(colours.end(), {e.red, e.green, e.blue});

  // Each row starts with filter type 0 (none).
  std::vector<uint8_t> raw((kWidth + 1) * kHeight, 0);
  for (size_t y = 0; y < kHeight; ++y) {
    // The extra 1 skips the row's filter byte, which stays 0 from the vector's initial fill.
    std::memcpy(&raw[y * (kWidth + 1) + 1], &frame.pixels[y * kWidth], kWidth);
  }
  // compressBound gives the worst case. compress2 takes packed_size as the room available and
  // replaces it with the length used, to which the buffer is then cut.
  uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> packed(packed_size);
  if (compress2(packed.data(), &packed_size, raw.data(), static_cast<uLong>(raw.size()),
                Z_BEST_SPEED) != Z_OK) {
    return false;
  }
  packed.resize(packed_size);

  std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  PutChunk(&file, "IHDR", header);
  // The palette has to come before the image data in an indexed PNG.
  PutChunk(&file, "PLTE", colours);
  PutChunk(&file, "IDAT", packed);
  PutChunk(&file, "IEND", {});

  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  // A failed open or write leaves the stream in a failed state, so this one test after the flush
  // covers all three steps.
  return static_cast<bool>(out.flush());
}

}  // namespace platform::headless
