/*
 * Builds compressed streams in two layers. The two writers append single tokens to a body and
 * check their ranges; on top of them, Compress cuts the input into slices, turns each into a block
 * and chains the blocks. One Matcher serves all slices in order, so a match may start in an
 * earlier block but never runs past the end of its own. Both block builders must call Insert with
 * the current position before Find, which keeps every candidate behind that position.
 */
#include "tools/stream_encoder.h"

#include <algorithm>
#include <stdexcept>

namespace zr3::tools {
namespace {

void Require(bool condition, const char* what) {
  if (!condition) throw std::invalid_argument(what);
}

void Append(std::vector<uint8_t>& out, std::span<const uint8_t> bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}

}  // namespace

std::vector<uint8_t> MakeBlock(std::span<const uint8_t> body) {
  Require(body.size() + 2 <= 0xFFFF, "block longer than its u16 length");
  const size_t length = body.size() + 2;
  std::vector<uint8_t> block;
  block.reserve(length);
  block.push_back(static_cast<uint8_t>(length));
  block.push_back(static_cast<uint8_t>(length >> 8));
  Append(block, body);
  return block;
}

std::vector<uint8_t> ChainBlocks(const std::vector<std::vector<uint8_t>>& blocks,
                                 uint8_t continuation) {
  Require(continuation != 0, "a continuation byte is not 0");
  std::vector<uint8_t> stream;
  for (size_t i = 0; i < blocks.size(); ++i) {
    Append(stream, blocks[i]);
    stream.push_back(i + 1 < blocks.size() ? continuation : 0);
  }
  return stream;
}

void ByteTokenWriter::ShortRun(std::span<const uint8_t> bytes) {
  Require(bytes.size() <= 31, "short run of 0..31 bytes");
  body_.push_back(static_cast<uint8_t>(bytes.size()));
  Append(body_, bytes);
}

void ByteTokenWriter::LongRun(std::span<const uint8_t> bytes) {
  Require(bytes.size() <= 8191, "long run of 0..8191 bytes");
  body_.push_back(static_cast<uint8_t>(0x20 | bytes.size() >> 8));
  body_.push_back(static_cast<uint8_t>(bytes.size()));
  Append(body_, bytes);
}

void ByteTokenWriter::ShortFill(uint8_t value, int count, bool bit5) {
  Require(count >= 4 && count <= 19, "short fill of 4..19");
  body_.push_back(static_cast<uint8_t>((bit5 ? 0x60 : 0x40) | (count - 4)));
  body_.push_back(value);
}

void ByteTokenWriter::LongFill(uint8_t value, int count, bool bit5) {
  Require(count >= 4 && count <= 4099, "long fill of 4..4099");
  const int n = count - 4;
  body_.push_back(static_cast<uint8_t>((bit5 ? 0x70 : 0x50) | n >> 8));
  body_.push_back(static_cast<uint8_t>(n));
  body_.push_back(value);
}

// Splits the length into a base of up to 7 and extension bytes of up to 31 each: 50 is 7 + 31 +
// 12, so the extensions are 0x7F and 0x6C.
void ByteTokenWriter::BackRef(int offset, int length) {
  Require(length >= 4, "back-reference of 4 or more");
  const int base = std::min(length, 7);
  std::vector<uint8_t> extensions;
  for (int rest = length - base; rest > 0; rest -= std::min(rest, 31)) {
    extensions.push_back(static_cast<uint8_t>(0x60 | std::min(rest, 31)));
  }
  BackRefWithExtensions(offset, base, extensions);
}

void ByteTokenWriter::BackRefWithExtensions(int offset, int base_length,
                                            std::span<const uint8_t> extensions) {
  Require(offset >= 0 && offset <= 8191, "back-reference offset of 0..8191");
  Require(base_length >= 4 && base_length <= 7, "base length of 4..7");
  // Bit 7 marks a back-reference, bits 5 and 6 hold the base length less 4, and the low five bits
  // the offset's high part: offset 300 with base 7 gives 0xE1, 0x2C.
  body_.push_back(static_cast<uint8_t>(0x80 | (base_length - 4) << 5 | offset >> 8));
  body_.push_back(static_cast<uint8_t>(offset));
  Append(body_, extensions);
}

void ByteTokenWriter::Raw(std::span<const uint8_t> bytes) {
  Append(body_, bytes);
}

// The first byte is the block kind, the second the 8-bit flag group that group_at_ = 1 points to.
BitFlagWriter::BitFlagWriter() : body_{0x00, 0x00} {}

// Groups fill from the lowest bit up. A new word is reserved only when a bit needs it, not when
// the old group fills, so it lands after the data of earlier tokens: eight literals come before
// the first 16-bit word, and the ninth literal's byte follows that word.
void BitFlagWriter::PutBit(unsigned bit) {
  if (group_used_ == group_size_) {
    group_at_ = body_.size();
    group_size_ = 16;
    group_used_ = 0;
    body_.push_back(0);
    body_.push_back(0);
  }
  if (bit) body_[group_at_ + group_used_ / 8] |= static_cast<uint8_t>(1u << group_used_ % 8);
  ++group_used_;
}

// Highest of the count bits first: PutBits(2, 2) puts 1, then 0.
void BitFlagWriter::PutBits(unsigned value, int count) {
  while (count-- > 0) PutBit(value >> count & 1);
}

// A prefix code in which short lengths take fewer bits: 2 is 1, 5 is 0001, 9 is 00001 then 011,
// and 100 is five zeros with the data byte 86.
void BitFlagWriter::PutLength(int length) {
  Require(length >= 2 && length <= 269, "match length of 2..269");
  if (length <= 5) {
    PutBits(1, length - 1);  // length - 2 zeros, then a one
  } else if (length <= 13) {
    PutBits(1, 5);
    PutBits(length - 6, 3);
  } else {
    PutBits(0, 5);
    body_.push_back(static_cast<uint8_t>(length - 14));
  }
}

void BitFlagWriter::Literal(uint8_t value) {
  PutBit(0);
  body_.push_back(value);
}

void BitFlagWriter::ShortMatch(int offset, int length) {
  Require(offset >= 0 && offset <= 255, "short match offset of 0..255");
  PutBits(2, 2);
  // The offset byte goes in before the length's flags, because those may open a new group, which
  // must lie behind it.
  body_.push_back(static_cast<uint8_t>(offset));
  PutLength(length);
}

void BitFlagWriter::LongMatch(int offset, int length) {
  // Offsets 0 and 1 in this form are taken: End uses 0 and Fill uses 1.
  Require(offset >= 2 && offset <= 8191, "long match offset of 2..8191");
  PutBits(3, 2);
  PutBits(offset >> 8, 5);
  body_.push_back(static_cast<uint8_t>(offset));
  PutLength(length);
}

void BitFlagWriter::Fill(uint8_t value, int count, bool long_form) {
  long_form = long_form || count > 29;
  Require(count >= 14 && count <= (long_form ? 4109 : 29), "fill of 14..29 or 14..4109");
  PutBits(3, 2);
  PutBits(0, 5);
  body_.push_back(1);
  // n has 4 bits in the short form and 12 in the long: a count of 300 gives n = 286 = 0x11E, so
  // the flags 1 and 0001, then the byte 0x1E.
  const int n = count - 14;
  PutBit(long_form ? 1 : 0);
  PutBits(long_form ? n >> 8 : n, 4);
  if (long_form) body_.push_back(static_cast<uint8_t>(n));
  body_.push_back(value);
}

void BitFlagWriter::End() {
  PutBits(3, 2);
  PutBits(0, 5);
  body_.push_back(0);
}

namespace {

// Greedy longest-match search over hash chains of three-byte keys.
class Matcher {
 public:
  // Hash yields 15 bits, hence 1 << 15 chain heads; head_ holds the newest position for a hash and
  // prev_ links each position to the one before it. The span does not own the data, which must
  // outlive the matcher.
  explicit Matcher(std::span<const uint8_t> data)
      : data_(data), head_(1 << 15, kNone), prev_(data.size(), kNone) {}

  struct Found {
    size_t offset = 0;
    size_t length = 0;
  };

  // Best match at pos of at most max_length bytes and at most max_offset back; for offsets
  // above short_offset the length must reach long_min to count.
  Found Find(size_t pos, size_t max_length, size_t max_offset, size_t short_offset,
             size_t long_min) const {
    Found best;
    if (pos + 3 > data_.size()) return best;
    int steps = 64;
    for (size_t cand = head_[Hash(pos)]; cand != kNone && steps-- > 0; cand = prev_[cand]) {
      const size_t offset = pos - cand;
      // Chains run from newest to oldest, so all further candidates are too far as well.
      if (offset > max_offset) break;
      size_t length = 0;
      while (length < max_length && data_[cand + length] == data_[pos + length]) ++length;
      if (offset > short_offset && length < long_min) continue;
      // Strictly longer, so among equals the nearest wins. The length may exceed the offset, as in
      // a repeat that overlaps itself, and may be under 3 when different keys share a hash.
      if (length > best.length) best = {offset, length};
    }
    return best;
  }

  size_t RunLength(size_t pos, size_t max_length) const {
    size_t length = 1;
    while (length < max_length && data_[pos + length] == data_[pos]) ++length;
    return length;
  }

  // Records positions up to end in the chains.
  void Insert(size_t end) {
    for (; inserted_ < end; ++inserted_) {
      if (inserted_ + 3 > data_.size()) continue;
      const size_t h = Hash(inserted_);
      prev_[inserted_] = head_[h];
      head_[h] = inserted_;
    }
  }

 private:
  static constexpr size_t kNone = static_cast<size_t>(-1);

  size_t Hash(size_t pos) const {
    const uint32_t key = data_[pos] | data_[pos + 1] << 8 | data_[pos + 2] << 16;
    return (key * 2654435761u) >> 17;
  }

  std::span<const uint8_t> data_;
  std::vector<size_t> head_;
  std::vector<size_t> prev_;
  size_t inserted_ = 0;
};

void FlushLiterals(ByteTokenWriter& out, std::span<const uint8_t> literals) {
  while (!literals.empty()) {
    const size_t n = std::min<size_t>(literals.size(), 8191);
    if (n <= 31) {
      out.ShortRun(literals.first(n));
    } else {
      out.LongRun(literals.first(n));
    }
    literals = literals.subspan(n);
  }
}

// Fill tokens keep bit 5 clear and literal runs are 0x00..0x3F, so no token after a
// back-reference can be taken for one of its extension bytes.
std::vector<uint8_t> ByteTokenBlockFor(std::span<const uint8_t> data, Matcher& matcher,
                                       size_t begin, size_t end) {
  // The nine bytes abcabcabc give a short run of a, b, c (token 0x03), then a back-reference of
  // offset 3 and length 6: 0xC0, 0x03.
  ByteTokenWriter out;
  size_t literal_start = begin;
  size_t pos = begin;
  while (pos < end) {
    matcher.Insert(pos);
    const size_t limit = end - pos;
    const size_t run = matcher.RunLength(pos, std::min<size_t>(limit, 4099));
    // Passing 8191 for both offset limits switches the long_min rule off.
    const Matcher::Found match = matcher.Find(pos, std::min<size_t>(limit, 4096), 8191, 8191, 4);
    if (run < 4 && match.length < 4) {
      ++pos;
      continue;
    }
    FlushLiterals(out, data.subspan(literal_start, pos - literal_start));
    if (run >= 4 && run >= match.length) {
      if (run <= 19) {
        out.ShortFill(data[pos], static_cast<int>(run));
      } else {
        out.LongFill(data[pos], static_cast<int>(run));
      }
      pos += run;
    } else {
      out.BackRef(static_cast<int>(match.offset), static_cast<int>(match.length));
      pos += match.length;
    }
    literal_start = pos;
  }
  FlushLiterals(out, data.subspan(literal_start, pos - literal_start));
  // A body must start with a non-zero byte; an empty block is one empty long run.
  if (out.Body().empty()) out.LongRun({});
  return out.Block();
}

std::vector<uint8_t> BitFlagBlockFor(std::span<const uint8_t> data, Matcher& matcher, size_t begin,
                                     size_t end) {
  BitFlagWriter out;
  size_t pos = begin;
  while (pos < end) {
    matcher.Insert(pos);
    const size_t limit = end - pos;
    const size_t run = matcher.RunLength(pos, std::min<size_t>(limit, 4109));
    const Matcher::Found match = matcher.Find(pos, std::min<size_t>(limit, 269), 8191, 255, 3);
    // Shorter runs turn into matches: an input of ten equal bytes becomes a literal and a match of
    // offset 1, length 9.
    if (run >= 14 && run >= match.length) {
      out.Fill(data[pos], static_cast<int>(run));
      pos += run;
    } else if (match.length >= 2) {
      if (match.offset <= 255) {
        out.ShortMatch(static_cast<int>(match.offset), static_cast<int>(match.length));
      } else {
        out.LongMatch(static_cast<int>(match.offset), static_cast<int>(match.length));
      }
      pos += match.length;
    } else {
      out.Literal(data[pos]);
      ++pos;
    }
  }
  out.End();
  return out.Block();
}

}  // namespace

std::vector<uint8_t> Compress(std::span<const uint8_t> data, BlockKind kind, size_t block_input) {
  Require(block_input > 0 && block_input <= 0x4000, "block input of 1..16384 bytes");
  Matcher matcher(data);
  std::vector<std::vector<uint8_t>> blocks;
  size_t begin = 0;
  // Runs once even for empty data, so the stream still has a block: 04 00 20 00 and the closing 0
  // in the byte-token form.
  do {
    const size_t end = std::min(data.size(), begin + block_input);
    // blocks.size() is the index of the block being built: with Alternating and the default size,
    // 40000 bytes give byte-token, bit-flag and byte-token blocks of 16384, 16384 and 7232 input
    // bytes.
    const bool byte_token =
        kind == BlockKind::ByteToken || (kind == BlockKind::Alternating && blocks.size() % 2 == 0);
    blocks.push_back(byte_token ? ByteTokenBlockFor(data, matcher, begin, end)
                                : BitFlagBlockFor(data, matcher, begin, end));
    begin = end;
  } while (begin < data.size());
  return ChainBlocks(blocks);
}

}  // namespace zr3::tools
