// Builders of compressed streams for fixtures: token-by-token writers for both block kinds
// (they emit exactly what they are told, so tests can also build edge and damaged forms), a
// block chainer, and a greedy matcher for realistic data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace zr3::tools {

// A block: u16 L (counting its own two bytes) followed by the body.
std::vector<uint8_t> MakeBlock(std::span<const uint8_t> body);

// Blocks joined into a stream: the continuation byte after every block but the last, 0 after
// the last.
std::vector<uint8_t> ChainBlocks(const std::vector<std::vector<uint8_t>>& blocks,
                                 uint8_t continuation = 1);

// Byte-token block body. Arguments outside a token's range throw std::invalid_argument.
class ByteTokenWriter {
 public:
  void ShortRun(std::span<const uint8_t> bytes);  // 0..31 bytes
  void LongRun(std::span<const uint8_t> bytes);   // 0..8191 bytes
  // Counts 4..19 and 4..4099; bit5 sets the ignored bit 5 of the token (0x60..0x7F).
  void ShortFill(uint8_t value, int count, bool bit5 = false);
  void LongFill(uint8_t value, int count, bool bit5 = false);
  // Offset 1..8191, length 4 or more: base length up to 7, the rest in extension bytes.
  void BackRef(int offset, int length);
  // Base length 4..7 followed by the given bytes verbatim (extensions are 0x60..0x7F).
  void BackRefWithExtensions(int offset, int base_length, std::span<const uint8_t> extensions);
  void Raw(std::span<const uint8_t> bytes);

  const std::vector<uint8_t>& Body() const { return body_; }
  std::vector<uint8_t> Block() const { return MakeBlock(body_); }

 private:
  std::vector<uint8_t> body_;
};

// Bit-flag block body: the kind byte 0, then flag groups (8 bits first, then 16-bit words placed
// where the decoder will need them) interleaved with data bytes.
class BitFlagWriter {
 public:
  BitFlagWriter();
  void Literal(uint8_t value);
  void ShortMatch(int offset, int length);  // offset 0..255, length 2..269
  void LongMatch(int offset, int length);   // offset 2..8191, length 2..269
  // Counts 14..29 in the short form, 14..4109 in the long form (forced by long_form).
  void Fill(uint8_t value, int count, bool long_form = false);
  void End();

  const std::vector<uint8_t>& Body() const { return body_; }
  std::vector<uint8_t> Block() const { return MakeBlock(body_); }

 private:
  void PutBit(unsigned bit);
  void PutBits(unsigned value, int count);
  void PutLength(int length);

  std::vector<uint8_t> body_;
  size_t group_at_ = 1;  // where the current flag group lies in body_
  int group_size_ = 8;
  int group_used_ = 0;
};

enum class BlockKind { ByteToken, BitFlag, Alternating };

// A whole stream for data, split into blocks of at most block_input input bytes, with greedy
// matches that may reach into earlier blocks. Alternating starts with a byte-token block.
std::vector<uint8_t> Compress(std::span<const uint8_t> data, BlockKind kind,
                              size_t block_input = 0x4000);

}  // namespace zr3::tools
