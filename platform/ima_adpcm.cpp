/*
 * Checks a wave format header and expands its ADPCM blocks to interleaved 16-bit PCM.
 * ParseImaAdpcmFormat accepts a format only when its block size and sample count agree, and
 * DecodeImaAdpcmBlock relies on that format for its layout. Decoding runs each 4-bit code through
 * a Channel, which carries the last sample and step index from one code to the next. Every block
 * reloads both from its headers, so blocks do not depend on each other.
 */
#include "platform/ima_adpcm.h"

#include <algorithm>
#include <array>

namespace platform {
namespace {

constexpr uint32_t kBitsPerSample = 4;
constexpr uint32_t kGroupBytes = 4;  // per channel: 8 samples
constexpr uint32_t kSamplesPerGroup = 8;
constexpr uint32_t kHeaderBytes = 4;  // per channel
constexpr int kLastStepIndex = 88;

constexpr std::array<int32_t, kLastStepIndex + 1> kSteps = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,   21,    23,
    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,   73,    80,
    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,  253,   279,
    307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,  876,   963,
    1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749, 3024,  3327,
    3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493, 10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
// Indexed by a code's low three bits: small changes lower the step index by one, large ones raise
// it by up to 8.
constexpr std::array<int, 8> kIndexShift = {-1, -1, -1, -1, 2, 4, 6, 8};

uint16_t U16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}
uint32_t U32(const uint8_t* p) {
  // The top byte is made unsigned before the shift, so that it is not shifted into the sign bit of
  // an int.
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

struct Channel {
  int32_t sample = 0;
  int index = 0;

  // From sample 0 and index 0, code 7 uses step 7: the difference is 0 + 7 + 3 + 1 = 11, the
  // sample becomes 11 and the index 8, so the next step is 16. Code 15 has the sign bit set and
  // gives -11.
  int16_t Next(uint8_t nibble) {
    const int32_t step = kSteps[index];
    // Each part is shifted on its own and loses its own fraction; one multiplication would round
    // differently and the error would carry into later samples.
    int32_t diff = step >> 3;
    if (nibble & 4) diff += step;
    if (nibble & 2) diff += step >> 1;
    if (nibble & 1) diff += step >> 2;
    sample = std::clamp(nibble & 8 ? sample - diff : sample + diff, -32768, 32767);
    index = std::clamp(index + kIndexShift[nibble & 7], 0, kLastStepIndex);
    return static_cast<int16_t>(sample);
  }
};

void Put(uint8_t* out, int16_t sample) {
  out[0] = static_cast<uint8_t>(sample);
  out[1] = static_cast<uint8_t>(static_cast<uint16_t>(sample) >> 8);
}

}  // namespace

std::optional<ImaAdpcmFormat> ParseImaAdpcmFormat(std::span<const uint8_t> body) {
  // The size is tested first, so the fixed offsets read below all lie inside body.
  if (body.size() < kImaAdpcmFormatBytes || U16(body.data()) != kImaAdpcmTag) return std::nullopt;
  ImaAdpcmFormat format;
  format.channels = U16(body.data() + 2);
  format.rate = U32(body.data() + 4);
  format.block_align = U16(body.data() + 12);
  const uint32_t bits = U16(body.data() + 14);
  const uint32_t extra = U16(body.data() + 16);
  format.samples_per_block = U16(body.data() + 18);
  // The extra field must hold at least the two bytes of the samples per block.
  if (bits != kBitsPerSample || extra < 2 || !format.Decoded().Valid()) return std::nullopt;
  const auto headers = static_cast<uint32_t>(format.channels) * kHeaderBytes;
  const auto group = static_cast<uint32_t>(format.channels) * kGroupBytes;
  // Testing for the headers first keeps the unsigned subtraction from wrapping.
  if (format.block_align < headers || (format.block_align - headers) % group != 0) {
    return std::nullopt;
  }
  // The 1 is the sample stored in the header. A stereo block of 2048 bytes has 8 header bytes and
  // 255 groups of 8, so it must state 255 * 8 + 1 = 2041.
  if (format.samples_per_block != (format.block_align - headers) / group * kSamplesPerGroup + 1) {
    return std::nullopt;
  }
  return format;
}

size_t DecodeImaAdpcmBlock(const ImaAdpcmFormat& format, std::span<const uint8_t> block,
                           std::span<uint8_t> out) {
  const auto channels = static_cast<size_t>(format.channels);
  const size_t headers = channels * kHeaderBytes;
  const size_t group = channels * kGroupBytes;
  const size_t frame_bytes = channels * 2;
  block = block.first(std::min<size_t>(block.size(), format.block_align));
  // Room for one frame is also what keeps the subtraction of 1 below from wrapping.
  if (block.size() < headers || out.size() < frame_bytes) return 0;
  const size_t groups =
      std::min((block.size() - headers) / group, (out.size() / frame_bytes - 1) / kSamplesPerGroup);

  std::array<Channel, 2> state;
  for (size_t c = 0; c < channels; ++c) {
    const uint8_t* header = block.data() + c * kHeaderBytes;
    // The cast to int16_t restores the sign that U16 drops.
    state[c].sample = static_cast<int16_t>(U16(header));
    // A header index above 88 is capped, since it would read past the step table.
    state[c].index = std::min<int>(header[2], kLastStepIndex);
    Put(out.data() + c * 2, static_cast<int16_t>(state[c].sample));
  }
  for (size_t g = 0; g < groups; ++g) {
    const uint8_t* in = block.data() + headers + g * group;
    // Frame 0 came from the headers, so group g starts at frame 1 + 8g.
    uint8_t* frames = out.data() + (1 + g * kSamplesPerGroup) * frame_bytes;
    for (size_t c = 0; c < channels; ++c) {
      for (size_t k = 0; k < kSamplesPerGroup; ++k) {
        // A channel's 4 bytes lie together within the group: for k = 5 in the second channel this
        // is byte 4 + 2, and its high half is used.
        const uint8_t byte = in[c * kGroupBytes + k / 2];
        const auto nibble = static_cast<uint8_t>(k % 2 == 0 ? byte & 0x0F : byte >> 4);
        Put(frames + k * frame_bytes + c * 2, state[c].Next(nibble));
      }
    }
  }
  return (1 + groups * kSamplesPerGroup) * frame_bytes;
}

}  // namespace platform
