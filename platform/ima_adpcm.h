// IMA ADPCM, format tag 0x11: 4-bit samples in blocks of a fixed size. Each block starts with a
// header per channel (the first sample and the step index), then groups of 4 bytes per channel
// that hold 8 samples each, low nibble first. Decoded here in place of the system's audio
// compression service, to 16-bit PCM of the same channels and rate.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/audio.h"

namespace platform {

constexpr uint16_t kImaAdpcmTag = 0x11;
// The "fmt " chunk's bytes that describe the format (its extra field holds the samples per
// block).
constexpr size_t kImaAdpcmFormatBytes = 20;

struct ImaAdpcmFormat {
  int channels = 2;
  uint32_t rate = 44100;
  uint32_t block_align = 0;        // bytes of one block
  uint32_t samples_per_block = 0;  // frames one whole block decodes to

  AudioFormat Decoded() const { return {channels, 16, rate}; }
  uint32_t DecodedBlockBytes() const { return samples_per_block * Decoded().FrameBytes(); }
};

// The format of a "fmt " chunk body: tag 0x11, 1 or 2 channels, 4 bits, a rate the sound device
// takes, a block of the headers and whole groups, and the samples per block that such a block
// holds; nullopt for anything else.
std::optional<ImaAdpcmFormat> ParseImaAdpcmFormat(std::span<const uint8_t> body);

// Decodes one block into 16-bit little-endian PCM and returns the bytes written. A last block
// that the data cuts short decodes as far as its whole groups go (nothing without its headers);
// no more than out holds is written.
size_t DecodeImaAdpcmBlock(const ImaAdpcmFormat& format, std::span<const uint8_t> block,
                           std::span<uint8_t> out);

}  // namespace platform
