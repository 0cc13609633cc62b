#include "engine/decompress.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace zr3 {
namespace {

size_t Left(const uint8_t* p, const uint8_t* end) {
  return static_cast<size_t>(end - p);
}

// out[i] := out[i - offset] for length bytes, in effect byte by byte. Each memcpy copies at most
// out - from bytes, so source and destination never overlap; the distance doubles as the repeated
// pattern grows, which gives the byte-wise result in wide units.
void CopyMatch(uint8_t* out, size_t offset, size_t length) {
  const uint8_t* from = out - offset;
  while (length > 0) {
    const size_t chunk = std::min(length, static_cast<size_t>(out - from));
    std::memcpy(out, from, chunk);
    out += chunk;
    length -= chunk;
  }
}

// A match is valid when it reaches back no further than this stream's output and fits the
// destination.
bool ValidMatch(const DecompressContext& ctx, size_t offset, size_t length) {
  return offset != 0 && offset <= ctx.Written() && length <= Left(ctx.out, ctx.out_end);
}

bool Match(DecompressContext& ctx, size_t offset, size_t length) {
  if (!ValidMatch(ctx, offset, length)) return false;
  CopyMatch(ctx.out, offset, length);
  ctx.out += length;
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

// The bit-flag kind's matches are mostly a few bytes long, too short to pay for a library call.
// Such a copy writes one 16-byte piece instead: the bytes of the piece past the copy are written
// back as they were read, so no byte after the output ever changes. It needs 16 bytes of room in
// the destination (which covers the 16 bytes read from the match's source).
constexpr size_t kPiece = 16;

// Row n: n bytes 0xFF, then zeros; the bytes a piece of n takes from its source.
constexpr std::array<std::array<uint8_t, kPiece>, kPiece + 1> MakePieceMasks() {
  std::array<std::array<uint8_t, kPiece>, kPiece + 1> masks{};
  for (size_t n = 0; n <= kPiece; ++n) {
    for (size_t i = 0; i < n; ++i) masks[n][i] = 0xFF;
  }
  return masks;
}

constexpr auto kPieceMasks = MakePieceMasks();

// Whole words and a mask from the table, so that no byte loop is left for the compiler to make.
void StorePiece(uint8_t* dst, const uint8_t* src, size_t n) {
  uint64_t from[2];
  uint64_t to[2];
  uint64_t take[2];
  std::memcpy(from, src, kPiece);
  std::memcpy(to, dst, kPiece);
  std::memcpy(take, kPieceMasks[n].data(), kPiece);
  for (int i = 0; i < 2; ++i) to[i] = (from[i] & take[i]) | (to[i] & ~take[i]);
  std::memcpy(dst, to, kPiece);
}

bool ShortMatch(DecompressContext& ctx, size_t offset, size_t length) {
  if (!ValidMatch(ctx, offset, length)) return false;
  // A piece reads 16 bytes from out - offset: only the first offset of them are output yet.
  if (length <= kPiece && offset >= length && Left(ctx.out, ctx.out_end) >= kPiece) {
    StorePiece(ctx.out, ctx.out - offset, length);
  } else {
    CopyMatch(ctx.out, offset, length);
  }
  ctx.out += length;
  return true;
}

// Flag bits, least significant first; a new 16-bit group is read from the source exactly when a
// bit is needed and the current group is used up. Reading past the end sets failed and yields
// zeros, so callers check failed before acting on what they read. The bits not yet used sit at
// the bottom of a 32-bit word, zeros above them.
class BitReader {
 public:
  BitReader(const uint8_t*& src, const uint8_t* end) : src_(src), end_(end) {}

  bool failed() const { return failed_; }
  size_t SourceLeft() const { return Left(src_, end_); }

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

  // Unchecked reads for a caller that knows the source holds them. The next group lies where
  // the source stands when a bit is wanted and none is left, so a caller may only take it ahead
  // of time for a run of bits it will read with no data byte in between: Need(n) before n such
  // bits, or TakeGroup when the bits in hand do not settle how long the run is.
  void Need(int n) {
    if (count_ < n) TakeGroup();
  }
  void TakeGroup() {
    bits_ |= (uint32_t{src_[0]} | uint32_t{src_[1]} << 8) << count_;
    src_ += 2;
    count_ += 16;
  }
  uint32_t Peek() const { return bits_; }
  int Count() const { return count_; }
  void Drop(int n) {
    bits_ >>= n;
    count_ -= n;
  }
  unsigned NextByte() { return *src_++; }

 private:
  const uint8_t*& src_;
  const uint8_t* end_;
  uint32_t bits_ = 0;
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

// The n-bit field whose first bit (the most significant) is the lowest of v.
constexpr unsigned Reversed(unsigned v, int n) {
  unsigned r = 0;
  for (int i = 0; i < n; ++i) r = r << 1 | (v >> i & 1);
  return r;
}

// A match length code read from the next eight flag bits (first bit lowest): how many bits it
// takes, and the length, or 0 when a length byte follows (14 + the byte).
struct LengthCode {
  uint8_t bits;
  uint8_t length;
};

constexpr std::array<LengthCode, 256> MakeLengthCodes() {
  std::array<LengthCode, 256> codes{};
  for (unsigned v = 0; v < 256; ++v) {
    LengthCode code{5, 0};
    for (unsigned i = 0; i < 4; ++i) {
      if (v >> i & 1) {
        code = {static_cast<uint8_t>(i + 1), static_cast<uint8_t>(2 + i)};
        break;
      }
    }
    if (code.bits == 5 && (v >> 4 & 1)) code = {8, static_cast<uint8_t>(6 + Reversed(v >> 5, 3))};
    codes[v] = code;
  }
  return codes;
}

constexpr std::array<LengthCode, 256> kLengthCodes = MakeLengthCodes();

// The length code from the bits in hand. Missing bits read as zeros; a code that needs more bits
// than are in hand is so with any bits in their place, so taking the next group then is exact.
unsigned FastMatchLength(BitReader& in) {
  LengthCode code = kLengthCodes[in.Peek() & 0xFF];
  if (code.bits > in.Count()) {
    in.TakeGroup();
    code = kLengthCodes[in.Peek() & 0xFF];
  }
  in.Drop(code.bits);
  return code.length != 0 ? code.length : in.NextByte() + 14;
}

enum class Step { Next, End, Damaged };

// A bit-flag command; the source may end anywhere in it.
Step BitCommand(DecompressContext& ctx, BitReader& in) {
  if (!in.Bit()) {
    const uint8_t value = static_cast<uint8_t>(in.Byte());
    return !in.failed() && Fill(ctx, value, 1) ? Step::Next : Step::Damaged;
  }
  unsigned offset = 0;
  if (!in.Bit()) {
    offset = in.Byte();
  } else {
    const unsigned high = in.Bits(5);
    offset = high << 8 | in.Byte();
    if (in.failed()) return Step::Damaged;
    if (offset == 0) return Step::End;
    if (offset == 1) {
      const unsigned count = FillCount(in);
      const uint8_t value = static_cast<uint8_t>(in.Byte());
      return !in.failed() && Fill(ctx, value, count) ? Step::Next : Step::Damaged;
    }
  }
  const unsigned length = MatchLength(in);
  return !in.failed() && Match(ctx, offset, length) ? Step::Next : Step::Damaged;
}

// The longest command takes two groups and three data bytes.
constexpr size_t kBitCommandBytes = 8;

// A bit-flag command with at least kBitCommandBytes of source left: no source checks. Literals
// whose flags are already in hand follow one another without a return to the command loop.
Step BitCommandFar(DecompressContext& ctx, BitReader& in) {
  in.Need(1);
  if ((in.Peek() & 1) == 0) {
    do {
      in.Drop(1);
      if (ctx.out == ctx.out_end) return Step::Damaged;
      *ctx.out++ = static_cast<uint8_t>(in.NextByte());
    } while (in.Count() > 0 && (in.Peek() & 1) == 0 && in.SourceLeft() > 0);
    return Step::Next;
  }
  in.Need(2);
  unsigned offset = 0;
  if ((in.Peek() & 2) == 0) {
    in.Drop(2);
    offset = in.NextByte();
  } else {
    in.Need(7);
    const unsigned high = Reversed(in.Peek() >> 2 & 0x1F, 5);
    in.Drop(7);
    offset = high << 8 | in.NextByte();
    if (offset == 0) return Step::End;
    if (offset == 1) {
      in.Need(5);
      const unsigned field = Reversed(in.Peek() >> 1 & 0x0F, 4);
      const bool long_form = in.Peek() & 1;
      in.Drop(5);
      const unsigned count = (long_form ? field << 8 | in.NextByte() : field) + 14;
      const uint8_t value = static_cast<uint8_t>(in.NextByte());
      return Fill(ctx, value, count) ? Step::Next : Step::Damaged;
    }
  }
  const unsigned length = FastMatchLength(in);
  return ShortMatch(ctx, offset, length) ? Step::Next : Step::Damaged;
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

// The longest token header: a long fill's three bytes.
constexpr size_t kTokenHeaderBytes = 3;

// A byte-token with more than a header's worth of source left: the header needs no checks.
bool ByteTokenFar(DecompressContext& ctx, const uint8_t*& p, const uint8_t* end) {
  const uint8_t b = *p++;
  if (b < 0x40) {  // literal run
    size_t n = b & 0x1F;
    if (b >= 0x20) n = n << 8 | *p++;
    if (n > Left(p, end) || !Literals(ctx, p, n)) return false;
    p += n;
    return true;
  }
  if (b < 0x80) {  // fill
    size_t count = (b & 0x0F) + 4;
    if (b & 0x10) count = ((b & 0x0F) << 8) + *p++ + 4;
    return Fill(ctx, *p++, count);
  }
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
  while (Left(p, end) > kTokenHeaderBytes) {
    if (!ByteTokenFar(ctx, p, end)) return false;
  }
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
    const Step step =
        in.SourceLeft() >= kBitCommandBytes ? BitCommandFar(ctx, in) : BitCommand(ctx, in);
    if (step == Step::Damaged) return false;
    if (step == Step::End) break;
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
