#include "engine/decompress.h"

#include <algorithm>
#include <cstring>

namespace zr3 {
namespace {

size_t Left(const uint8_t* p, const uint8_t* end) {
  return static_cast<size_t>(end - p);
}

// out[i] := out[i - offset] for length bytes, in effect byte by byte. Each memcpy copies at most
// out - from bytes, so source and destination never overlap; the distance doubles as the repeated
// pattern grows, which gives the byte-wise result in wide units.
void CopyMatch(DecompressContext& ctx, size_t offset, size_t length) {
  const uint8_t* from = ctx.out - offset;
  while (length > 0) {
    const size_t chunk = std::min(length, static_cast<size_t>(ctx.out - from));
    std::memcpy(ctx.out, from, chunk);
    ctx.out += chunk;
    length -= chunk;
  }
}

// A match is valid when it reaches back no further than this stream's output and fits the
// destination.
bool Match(DecompressContext& ctx, size_t offset, size_t length) {
  if (offset == 0 || offset > ctx.Written() || length > Left(ctx.out, ctx.out_end)) return false;
  CopyMatch(ctx, offset, length);
  return true;
}

bool Fill(DecompressContext& ctx, uint8_t value, size_t count) {
  if (count > Left(ctx.out, ctx.out_end)) return false;
  std::memset(ctx.out, value, count);
  ctx.out += count;
  return true;
}

bool Literals(DecompressContext& ctx, const uint8_t* from, size_t count) {
  if (count > Left(ctx.out, ctx.out_end)) return false;
  std::memcpy(ctx.out, from, count);
  ctx.out += count;
  return true;
}

// Flag bits, least significant first; a new 16-bit group is read from the source exactly when a
// bit is needed and the current group is used up. Reading past the end sets failed and yields
// zeros, so callers check failed before acting on what they read.
class BitReader {
 public:
  BitReader(const uint8_t*& src, const uint8_t* end) : src_(src), end_(end) {}

  bool failed() const { return failed_; }

  void StartGroup8() {
    bits_ = Byte();
    count_ = 8;
  }

  unsigned Bit() {
    if (count_ == 0) {
      bits_ = Byte();
      bits_ |= Byte() << 8;
      count_ = 16;
    }
    const unsigned bit = bits_ & 1;
    bits_ >>= 1;
    --count_;
    return bit;
  }

  // A field of n bits, the first bit read the most significant.
  unsigned Bits(int n) {
    unsigned value = 0;
    while (n-- > 0) value = value << 1 | Bit();
    return value;
  }

  unsigned Byte() {
    if (src_ == end_) {
      failed_ = true;
      return 0;
    }
    return *src_++;
  }

 private:
  const uint8_t*& src_;
  const uint8_t* end_;
  unsigned bits_ = 0;
  int count_ = 0;
  bool failed_ = false;
};

unsigned MatchLength(BitReader& in) {
  for (unsigned length = 2; length <= 5; ++length) {
    if (in.Bit()) return length;
  }
  if (in.Bit()) return in.Bits(3) + 6;
  return in.Byte() + 14;
}

unsigned FillCount(BitReader& in) {
  if (!in.Bit()) return in.Bits(4) + 14;
  const unsigned high = in.Bits(4);
  return (high << 8 | in.Byte()) + 14;
}

// One byte-token; p stays inside [p, end) and ends after the token.
bool ByteToken(DecompressContext& ctx, const uint8_t*& p, const uint8_t* end) {
  const uint8_t b = *p++;
  if (b < 0x40) {  // literal run
    size_t n = b & 0x1F;
    if (b >= 0x20) {
      if (p == end) return false;
      n = n << 8 | *p++;
    }
    if (n > Left(p, end) || !Literals(ctx, p, n)) return false;
    p += n;
    return true;
  }
  if (b < 0x80) {  // fill; bit 5 is ignored, bit 4 selects the long form
    size_t count = (b & 0x0F) + 4;
    if (b & 0x10) {
      if (p == end) return false;
      count = ((b & 0x0F) << 8) + *p++ + 4;
    }
    if (p == end) return false;
    return Fill(ctx, *p++, count);
  }
  if (p == end) return false;  // back-reference
  const size_t offset = (b & 0x1F) << 8 | *p++;
  size_t length = ((b >> 5) & 3) + 4;
  while (p != end && (*p & 0xE0) == 0x60) length += *p++ & 0x1F;
  return Match(ctx, offset, length);
}

}  // namespace

bool DecompressBlockByteLz(DecompressContext& ctx) {
  if (ctx.length < 3 || ctx.length - 2u > Left(ctx.src, ctx.src_end)) return false;
  const uint8_t* p = ctx.src;
  const uint8_t* end = p + (ctx.length - 2);
  while (p != end) {
    if (!ByteToken(ctx, p, end)) return false;
  }
  ctx.src = end;
  return true;
}

bool DecompressBlockBitLz(DecompressContext& ctx) {
  const uint8_t* p = ctx.src;
  BitReader in(p, ctx.src_end);
  in.Byte();  // the kind byte 0
  in.StartGroup8();
  for (;;) {
    if (!in.Bit()) {
      const uint8_t value = static_cast<uint8_t>(in.Byte());
      if (in.failed() || !Fill(ctx, value, 1)) return false;
      continue;
    }
    unsigned offset = 0;
    if (!in.Bit()) {
      offset = in.Byte();
    } else {
      const unsigned high = in.Bits(5);
      offset = high << 8 | in.Byte();
      if (in.failed()) return false;
      if (offset == 0) break;
      if (offset == 1) {
        const unsigned count = FillCount(in);
        const uint8_t value = static_cast<uint8_t>(in.Byte());
        if (in.failed() || !Fill(ctx, value, count)) return false;
        continue;
      }
    }
    const unsigned length = MatchLength(in);
    if (in.failed() || !Match(ctx, offset, length)) return false;
  }
  ctx.src = p;
  return true;
}

std::optional<uint32_t> Decompress(uint8_t*& destination, size_t capacity, const uint8_t*& source,
                                   const uint8_t* source_end) {
  DecompressContext ctx;
  ctx.out_begin = ctx.out = destination;
  ctx.out_end = destination + capacity;
  ctx.src = source;
  ctx.src_end = source_end;
  for (;;) {
    if (Left(ctx.src, ctx.src_end) < 2) return std::nullopt;
    ctx.length = static_cast<uint16_t>(ctx.src[0] | ctx.src[1] << 8);
    // A block holds at least its kind byte and lies inside the source.
    if (ctx.length < 3 || ctx.length > Left(ctx.src, ctx.src_end)) return std::nullopt;
    ctx.src += 2;
    const bool ok = ctx.src[0] != 0 ? DecompressBlockByteLz(ctx) : DecompressBlockBitLz(ctx);
    if (!ok || ctx.src == ctx.src_end) return std::nullopt;
    if (*ctx.src++ == 0) break;
  }
  destination = ctx.out;
  source = ctx.src;
  return ctx.Written();
}

}  // namespace zr3
