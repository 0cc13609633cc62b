/*
 * Walks the chunks of a RIFF source through a read callback and builds WAV images in memory. Both
 * OpenRiff forms check the 12-byte file header and return a walker placed just behind it. Each
 * Next call reads one chunk header and moves next_ forward, so Find uses up the chunks it passes
 * and cannot return to an earlier one. Chunk bodies are not read during the walk; the caller gets
 * their offset and size.
 */
#include "platform/riff.h"

#include <algorithm>
#include <cstring>

namespace platform {
namespace {

constexpr uint32_t kPcmTag = 1;
constexpr uint32_t kChunkHeaderBytes = 8;

uint32_t U32(const uint8_t* p) {
  // The top byte is widened to unsigned before the shift, since 0x80 or more would reach the sign
  // bit of an int.
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint16_t U16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

void PutU32(std::vector<uint8_t>* out, uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out->push_back(static_cast<uint8_t>(v >> shift));
}
void PutU16(std::vector<uint8_t>* out, uint32_t v) {
  out->push_back(static_cast<uint8_t>(v));
  out->push_back(static_cast<uint8_t>(v >> 8));
}

}  // namespace

std::optional<RiffChunk> RiffWalker::Next() {
  uint8_t header[kChunkHeaderBytes];
  // next_ can lie past end_ after an overlong chunk; testing that first keeps the unsigned
  // subtraction from wrapping.
  if (next_ > end_ || end_ - next_ < kChunkHeaderBytes) return std::nullopt;
  if (!read_(next_, header, sizeof header)) {
    next_ = end_;
    return std::nullopt;
  }
  RiffChunk chunk;
  chunk.id = U32(header);
  chunk.declared = U32(header + 4);
  chunk.offset = next_ + kChunkHeaderBytes;
  // With end_ at 100 and a body at 44 that declares 80 bytes, size is 56 and next_ becomes 124, so
  // the next call ends the walk.
  chunk.size = static_cast<uint32_t>(std::min<uint64_t>(chunk.declared, end_ - chunk.offset));
  next_ = chunk.offset + chunk.declared + (chunk.declared & 1);
  return chunk;
}

std::optional<RiffChunk> RiffWalker::Find(uint32_t id) {
  while (std::optional<RiffChunk> chunk = Next()) {
    if (chunk->id == id) return chunk;
  }
  return std::nullopt;
}

std::optional<RiffWalker> OpenRiff(RiffReader read, uint64_t source_size, uint32_t form) {
  uint8_t header[12];
  if (source_size < sizeof header || !read(0, header, sizeof header)) return std::nullopt;
  if (U32(header) != FourCc("RIFF") || U32(header + 8) != form) return std::nullopt;
  const uint64_t end =
      std::min<uint64_t>(kChunkHeaderBytes + uint64_t{U32(header + 4)}, source_size);
  return RiffWalker(std::move(read), sizeof header, end);
}

std::optional<RiffWalker> OpenRiff(std::span<const uint8_t> image, uint32_t form) {
  auto read = [image](uint64_t offset, uint8_t* out, size_t bytes) {
    if (offset > image.size() || bytes > image.size() - offset) return false;
    std::memcpy(out, image.data() + offset, bytes);
    return true;
  };
  return OpenRiff(read, image.size(), form);
}

std::optional<AudioFormat> ParsePcmFormat(std::span<const uint8_t> body) {
  if (body.size() < 16 || U16(body.data()) != kPcmTag) return std::nullopt;
  AudioFormat format;
  format.channels = U16(body.data() + 2);
  format.rate = U32(body.data() + 4);
  format.bits = U16(body.data() + 14);
  if (!format.Valid()) return std::nullopt;
  return format;
}

std::vector<uint8_t> MakeWavImage(const AudioFormat& format, std::span<const uint8_t> samples) {
  const auto data_bytes = static_cast<uint32_t>(samples.size());
  const uint32_t pad = data_bytes & 1;
  std::vector<uint8_t> out;
  out.reserve(44 + data_bytes + pad);
  PutU32(&out, FourCc("RIFF"));
  // 36 is the form id (4), the whole format chunk (24) and the data chunk's header (8). Three
  // sample bytes need one pad byte, giving 40 here and an image of 48 bytes.
  PutU32(&out, 36 + data_bytes + pad);
  PutU32(&out, FourCc("WAVE"));
  PutU32(&out, FourCc("fmt "));
  PutU32(&out, 16);
  PutU16(&out, kPcmTag);
  PutU16(&out, static_cast<uint32_t>(format.channels));
  PutU32(&out, format.rate);
  PutU32(&out, format.rate * format.FrameBytes());
  PutU16(&out, format.FrameBytes());
  PutU16(&out, static_cast<uint32_t>(format.bits));
  PutU32(&out, FourCc("data"));
  PutU32(&out, data_bytes);
  out.insert(out.end(), samples.begin(), samples.end());
  if (pad) out.push_back(0);
  return out;
}

}  // namespace platform
