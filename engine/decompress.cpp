#include "engine/decompress.h"

#include <algorithm>
#include <array>
#include <bit>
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
  if (count == 0) return true;  // the output may have no address at all
  std::memcpy(ctx.out, from, count);
  ctx.out += count;
  return true;
}

// Far from the destination's end, most literal runs, fills and matches are a few bytes long,
// too short to pay for a library call or a loop with an exact end. Such a copy writes whole
// 16-byte pieces and may spoil up to kReach bytes past the output; those bytes are put back from
// a copy of the destination taken before any piece reached them (an epoch of kEpoch bytes), so
// in the end no byte past the output changes, on success or failure alike.
constexpr size_t kReach = 128;
constexpr size_t kEpoch = 4096;

void Copy16(uint8_t* dst, const uint8_t* from) {
  uint8_t piece[16];
  std::memcpy(piece, from, 16);
  std::memcpy(dst, piece, 16);
}

// 32 bytes as two pieces, the second read after the first is written: a match copy may take
// only its first offset bytes from a piece that runs into the output.
void Copy32(uint8_t* dst, const uint8_t* from) {
  Copy16(dst, from);
  Copy16(dst + 16, from + 16);
}

// The destination's bytes as they were, from the output up to limit: pieces may spoil those
// bytes while they lie past the output, never those past limit.
class SpoilGuard {
 public:
  explicit SpoilGuard(const DecompressContext& ctx)
      : end_(ctx.out_end), epoch_(ctx.out), limit(ctx.out + std::min(kEpoch, Left(ctx.out, end_))) {
    // An empty destination may have no address at all.
    if (limit != epoch_) std::memcpy(saved_, epoch_, static_cast<size_t>(limit - epoch_));
  }
  SpoilGuard(const SpoilGuard&) = delete;
  SpoilGuard& operator=(const SpoilGuard&) = delete;

  // Whether kReach bytes past out may be spoiled; starts a new epoch at out when this one is
  // spent, false only near the destination's end.
  bool Room(uint8_t* out) {
    if (out < limit && Left(out, limit) >= kReach) return true;
    if (limit == end_) return false;
    // The bytes of [out, limit) as they were are in saved_; those past limit are untouched.
    size_t kept = 0;
    if (out < limit) {
      kept = Left(out, limit);
      std::memmove(saved_, saved_ + (out - epoch_), kept);
    }
    uint8_t* const next_limit = out + std::min(kEpoch, Left(out, end_));
    std::memcpy(saved_ + kept, out + kept, static_cast<size_t>(next_limit - (out + kept)));
    epoch_ = out;
    limit = next_limit;
    return Left(out, limit) >= kReach;
  }

  // Puts back the bytes past out that pieces may have spoiled.
  void Restore(uint8_t* out) const {
    if (out < limit) std::memcpy(out, saved_ + (out - epoch_), std::min(kReach, Left(out, limit)));
  }

 private:
  uint8_t* end_;
  uint8_t* epoch_;

 public:
  uint8_t* limit;

 private:
  uint8_t saved_[kEpoch];
};

// count bytes of value at out, exactly when pieces would pass limit.
uint8_t* FillAt(uint8_t* out, const uint8_t* limit, uint8_t value, size_t count) {
  if (count + 32 > Left(out, limit)) {
    std::memset(out, value, count);
  } else {
    uint8_t piece[16];
    std::memset(piece, value, 16);
    for (size_t i = 0; i < count; i += 16) std::memcpy(out + i, piece, 16);
  }
  return out + count;
}

// A match under 16 bytes back: the repeated bytes are copied in pieces that double what is there
// until it spans 16 bytes, then 16 at a time.
void CopyPattern(uint8_t* out, const uint8_t* from, size_t length) {
  uint8_t* const stop = out + length;
  while (out - from < 16) {
    Copy16(out, from);
    out += out - from;
    if (out >= stop) return;
  }
  const size_t span = static_cast<size_t>(out - from);
  for (; out < stop; out += 16) Copy16(out, out - span);
}

// A valid match (offset within the output, length within the room) at out, exactly when pieces
// would pass limit.
uint8_t* LongerMatchAt(uint8_t* out, const uint8_t* limit, size_t offset, size_t length) {
  if (length + 32 > Left(out, limit)) {
    CopyMatch(out, offset, length);
    return out + length;
  }
  const uint8_t* from = out - offset;
  if (offset >= 16) {
    for (size_t i = 0; i < length; i += 16) Copy16(out + i, from + i);
  } else if (offset == 1) {
    return FillAt(out, limit, *from, length);
  } else {
    CopyPattern(out, from, length);
  }
  return out + length;
}

// The same with at least 64 bytes that pieces may spoil at out: most matches are one or two
// pieces of 32.
inline uint8_t* MatchAt(uint8_t* out, const uint8_t* limit, size_t offset, size_t length) {
  const uint8_t* from = out - offset;
  if (length <= 32 && offset >= length) {
    Copy32(out, from);
  } else if (length <= 64 && offset >= 16) {
    Copy32(out, from);
    Copy32(out + 32, from + 32);
  } else {
    return LongerMatchAt(out, limit, offset, length);
  }
  return out + length;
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

  // The whole state, for a loop that keeps it in registers while the source lasts.
  const uint8_t*& Source() { return src_; }
  uint32_t& Group() { return bits_; }
  int& Count() { return count_; }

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

// The n-bit field whose first bit (the most significant) is the lowest of v.
constexpr unsigned Reversed(unsigned v, int n) {
  unsigned r = 0;
  for (int i = 0; i < n; ++i) r = r << 1 | (v >> i & 1);
  return r;
}

// The head of a match command from its first seven flag bits (first bit lowest, always 1): how
// many bits it takes (2 for a short offset, 7 for the long form) and the offset's high bits.
struct MatchHead {
  uint8_t bits;
  uint8_t high;
};

constexpr std::array<MatchHead, 128> MakeMatchHeads() {
  std::array<MatchHead, 128> heads{};
  for (unsigned v = 0; v < 128; ++v) {
    heads[v] = (v & 2) ? MatchHead{7, static_cast<uint8_t>(Reversed(v >> 2, 5))} : MatchHead{2, 0};
  }
  return heads;
}

constexpr std::array<MatchHead, 128> kMatchHeads = MakeMatchHeads();

// A match length code from the next eight flag bits (first bit lowest): how many bits it takes,
// the length, and whether a length byte follows (the length is then 14 + the byte).
struct LengthCode {
  uint8_t bits;
  uint8_t length;
  uint8_t byte;
};

constexpr std::array<LengthCode, 256> MakeLengthCodes() {
  std::array<LengthCode, 256> codes{};
  for (unsigned v = 0; v < 256; ++v) {
    LengthCode code{5, 14, 1};
    for (unsigned i = 0; i < 4; ++i) {
      if (v >> i & 1) {
        code = {static_cast<uint8_t>(i + 1), static_cast<uint8_t>(2 + i), 0};
        break;
      }
    }
    if (code.byte && (v >> 4 & 1)) code = {8, static_cast<uint8_t>(6 + Reversed(v >> 5, 3)), 0};
    codes[v] = code;
  }
  return codes;
}

constexpr std::array<LengthCode, 256> kLengthCodes = MakeLengthCodes();

// Bit-flag commands while the source holds every byte a command and a piece of literals can
// read (two groups, three data bytes, a piece past a group).
constexpr size_t kBitFarSource = 4 + 3 + 32 + 8;

// The flag bits in hand and the source as the far loop keeps them. A group is taken exactly when
// a bit is wanted and none is left; the loop reads no data byte between asking for n bits and
// reading them, so taking the group when fewer than n are in hand puts it where it lies.
struct FarBits {
  const uint8_t* p;
  uint32_t bits;
  int count;

  void TakeGroup() {
    bits |= (uint32_t{p[0]} | uint32_t{p[1]} << 8) << count;
    p += 2;
    count += 16;
  }
  void Need(int n) {
    if (count < n) TakeGroup();
  }

  void Drop(int n) {
    bits >>= n;
    count -= n;
  }
};

// Runs bit-flag commands while far from both ends; Next when it stops near one of them. The
// state is kept in locals: stores through the output could alias anything reached by pointer.
Step BitCommandsFar(DecompressContext& ctx, FarBits& state) {
  SpoilGuard guard(ctx);
  uint8_t* out = ctx.out;
  FarBits in = state;
  Step step = Step::Next;
  while (Left(in.p, ctx.src_end) >= kBitFarSource && guard.Room(out)) {
    in.Need(1);
    // The literals whose flags are in hand, as one piece (possibly of none).
    const int literals = std::countr_zero(in.bits | 1u << in.count);
    std::memcpy(out, in.p, 32);
    out += literals;
    in.p += literals;
    in.Drop(literals);
    if (in.count == 0) continue;
    // A match or the long form.
    // Two bits, or seven for the long form, with no data byte among them.
    if ((in.count < 2) | ((in.count < 7) & ((in.bits >> 1) & 1))) in.TakeGroup();
    const MatchHead head = kMatchHeads[in.bits & 0x7F];
    in.Drop(head.bits);
    const size_t offset = size_t{head.high} << 8 | *in.p++;
    if (offset < 2 && (head.bits == 7 || offset == 0)) {
      if (head.bits != 7 || offset == 0) {
        step = head.bits != 7 ? Step::Damaged : Step::End;
        break;
      }
      // A fill: x, four bits, maybe a count byte, the value.
      in.Need(5);
      const unsigned field = Reversed(in.bits >> 1 & 0x0F, 4);
      const bool long_form = in.bits & 1;
      in.Drop(5);
      size_t count = field;
      if (long_form) count = count << 8 | *in.p++;
      count += 14;
      const uint8_t value = *in.p++;
      if (count > Left(out, ctx.out_end)) {
        step = Step::Damaged;
        break;
      }
      out = FillAt(out, guard.limit, value, count);
      continue;
    }
    // Missing bits read as zeros; a code that needs more bits than are in hand is so with any
    // bits in their place, so taking the next group then is exact.
    LengthCode code = kLengthCodes[in.bits & 0xFF];
    if (code.bits > in.count) {
      in.TakeGroup();
      code = kLengthCodes[in.bits & 0xFF];
    }
    in.Drop(code.bits);
    const size_t length = code.length + (*in.p & (0u - code.byte));
    in.p += code.byte;
    if (offset > static_cast<size_t>(out - ctx.out_begin) || length > Left(out, ctx.out_end)) {
      step = Step::Damaged;
      break;
    }
    out = MatchAt(out, guard.limit, offset, length);
  }
  guard.Restore(out);
  ctx.out = out;
  state = in;
  return step;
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

// The extension bytes (0x60..0x7F) at p, eight at a time while the block holds eight: adds
// their low five bits to length and leaves p after them.
void TakeExtensions(const uint8_t*& p, const uint8_t* end, size_t& length) {
  if constexpr (std::endian::native == std::endian::little) {
    constexpr uint64_t kOnes = 0x0101010101010101;
    while (Left(p, end) >= 8) {
      uint64_t word;
      std::memcpy(&word, p, 8);
      // Bit 7 of a byte of others is set where that byte is not an extension byte.
      const uint64_t marks = (word ^ 0x60 * kOnes) & 0xE0 * kOnes;
      const uint64_t others = (marks | marks << 1 | marks << 2) & 0x80 * kOnes;
      const int count = others == 0 ? 8 : std::countr_zero(others) / 8;
      const uint64_t taken = count == 8 ? ~uint64_t{0} : (uint64_t{1} << 8 * count) - 1;
      length += (word & taken & 0x1F * kOnes) * kOnes >> 56;
      p += count;
      if (count < 8) return;
    }
  }
  while (p != end && (*p & 0xE0) == 0x60) length += *p++ & 0x1F;
}

// Byte-tokens while the block holds a whole header, a piece of literals and eight extension
// bytes past the token.
constexpr size_t kByteFarSource = 2 + 32 + 8;

bool ByteTokensFar(DecompressContext& ctx, const uint8_t*& source, const uint8_t* end) {
  SpoilGuard guard(ctx);
  uint8_t* out = ctx.out;
  const uint8_t* p = source;
  bool ok = true;
  while (Left(p, end) >= kByteFarSource && guard.Room(out)) {
    const unsigned b = *p;
    if (b < 0x20) {  // short literal run
      std::memcpy(out, p + 1, 32);
      out += b;
      p += 1 + b;
    } else if (b >= 0x80) {  // back-reference
      const size_t offset = (b & 0x1F) << 8 | p[1];
      size_t length = ((b >> 5) & 3) + 4;
      p += 2;
      TakeExtensions(p, end, length);
      ok = offset != 0 && offset <= static_cast<size_t>(out - ctx.out_begin) &&
           length <= Left(out, ctx.out_end);
      if (!ok) break;
      out = MatchAt(out, guard.limit, offset, length);
    } else if (b < 0x40) {  // long literal run
      const size_t n = (b & 0x1F) << 8 | p[1];
      p += 2;
      ok = n <= Left(p, end) && n <= Left(out, ctx.out_end);
      if (!ok) break;
      std::memcpy(out, p, n);
      out += n;
      p += n;
    } else {  // fill
      size_t count = (b & 0x0F) + 4;
      ++p;
      if (b & 0x10) count = ((b & 0x0F) << 8) + *p++ + 4;
      const uint8_t value = *p++;
      ok = count <= Left(out, ctx.out_end);
      if (!ok) break;
      out = FillAt(out, guard.limit, value, count);
    }
  }
  guard.Restore(out);
  ctx.out = out;
  source = p;
  return ok;
}

}  // namespace

bool DecompressBlockByteLz(DecompressContext& ctx) {
  if (ctx.length < 3 || ctx.length - 2u > Left(ctx.src, ctx.src_end)) return false;
  const uint8_t* p = ctx.src;
  const uint8_t* end = p + (ctx.length - 2);
  if (!ByteTokensFar(ctx, p, end)) return false;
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
  if (!in.failed()) {
    FarBits far{p, in.Group(), in.Count()};
    const Step step = BitCommandsFar(ctx, far);
    p = far.p;
    in.Group() = far.bits;
    in.Count() = far.count;
    if (step == Step::Damaged) return false;
    if (step == Step::End) {
      ctx.src = p;
      return true;
    }
  }
  for (;;) {
    const Step step = BitCommand(ctx, in);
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
