#include "tools/video_encoders.h"

#include <algorithm>
#include <array>
#include <map>

namespace zr3::tools {

namespace {

using Bytes = std::vector<uint8_t>;
using Block = std::array<uint8_t, 16>;

constexpr size_t kMaxSkip = 0x3FF;  // blocks one MS Video 1 skip code passes over
constexpr uint8_t kSkipCode = 0x84;
constexpr uint8_t kOneColourCode = 0x80;
constexpr size_t kCodebookEntries = 256;

// The 4 x 4 block at (bx, by) in blocks; row r of the block counts from its top when top_first,
// else from its bottom.
Block BlockAt(const Bytes& pixels, int width, int bx, int by, bool top_first) {
  Block block{};
  for (int r = 0; r < 4; ++r) {
    const int y = by * 4 + (top_first ? r : 3 - r);
    for (int x = 0; x < 4; ++x) block[r * 4 + x] = pixels[y * width + bx * 4 + x];
  }
  return block;
}

void PutSkips(Bytes& out, size_t& skipped) {
  while (skipped > 0) {
    const size_t n = std::min(skipped, kMaxSkip);
    out.insert(out.end(),
               {static_cast<uint8_t>(n & 0xFF), static_cast<uint8_t>(kSkipCode + (n >> 8))});
    skipped -= n;
  }
}

// Pixel i (row i / 4 from the block's bottom, column i % 4) has flag bit i set when it shows
// the first colour of its pair.
void PutMsVideo1Block(Bytes& out, const Block& block) {
  Bytes colours(block.begin(), block.end());
  std::sort(colours.begin(), colours.end());
  colours.erase(std::unique(colours.begin(), colours.end()), colours.end());
  if (colours.size() == 1) {
    out.insert(out.end(), {block[0], kOneColourCode});
    return;
  }
  if (colours.size() == 2) {
    // The top right pixel shows the second colour, so that the flags' high bit stays clear.
    const uint8_t second = block[15];
    const uint8_t first = colours[0] == second ? colours[1] : colours[0];
    uint32_t flags = 0;
    for (int i = 0; i < 16; ++i) flags |= uint32_t{block[i] == first} << i;
    out.insert(out.end(),
               {static_cast<uint8_t>(flags), static_cast<uint8_t>(flags >> 8), first, second});
    return;
  }
  // Quarter q (0 bottom left, 1 bottom right, 2 top left, 3 top right) has colours 2q and
  // 2q + 1. The top quarters' first colours are their top left and top right pixels, which
  // sets bits 12 and 15: the high byte is 0x90 or more, the mark of this kind of block.
  std::array<uint8_t, 8> pairs{};
  for (int q = 0; q < 4; ++q) {
    const int r0 = q / 2 * 2;
    const int x0 = q % 2 * 2;
    const uint8_t first = q == 2 ? block[12] : q == 3 ? block[15] : block[r0 * 4 + x0];
    uint8_t second = first;
    for (int r = r0; r < r0 + 2; ++r) {
      for (int x = x0; x < x0 + 2; ++x) {
        if (block[r * 4 + x] != first) second = block[r * 4 + x];
      }
    }
    pairs[2 * q] = first;
    pairs[2 * q + 1] = second;
  }
  uint32_t flags = 0;
  for (int i = 0; i < 16; ++i) {
    const int q = i / 8 * 2 + i % 4 / 2;
    flags |= uint32_t{block[i] == pairs[2 * q]} << i;
  }
  out.insert(out.end(), {static_cast<uint8_t>(flags), static_cast<uint8_t>(flags >> 8)});
  out.insert(out.end(), pairs.begin(), pairs.end());
}

void Put16Be(Bytes& out, uint32_t value) {
  out.insert(out.end(), {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)});
}

void Put24BeAt(Bytes& out, size_t at, size_t value) {
  out[at] = static_cast<uint8_t>(value >> 16);
  out[at + 1] = static_cast<uint8_t>(value >> 8);
  out[at + 2] = static_cast<uint8_t>(value);
}

// Flag bits read 32 at a time, most significant first, each word just before the data of the
// block that needs its first bit.
class FlagWriter {
 public:
  explicit FlagWriter(Bytes& out) : out_(out) {}
  void Put(bool bit) {
    if (used_ == 32) {
      word_at_ = out_.size();
      out_.insert(out_.end(), 4, 0);
      used_ = 0;
    }
    if (bit) out_[word_at_ + used_ / 8] |= static_cast<uint8_t>(0x80 >> (used_ % 8));
    ++used_;
  }

 private:
  Bytes& out_;
  size_t word_at_ = 0;
  int used_ = 32;
};

}  // namespace

Bytes MsVideo1Frame(int width, int height, const Bytes& pixels, const Bytes* previous) {
  Bytes out;
  size_t skipped = 0;
  for (int by = height / 4 - 1; by >= 0; --by) {
    for (int bx = 0; bx < width / 4; ++bx) {
      const Block block = BlockAt(pixels, width, bx, by, false);
      if (previous && BlockAt(*previous, width, bx, by, false) == block) {
        ++skipped;
        continue;
      }
      PutSkips(out, skipped);
      PutMsVideo1Block(out, block);
    }
  }
  PutSkips(out, skipped);
  out.insert(out.end(), {0, 0});  // the end of the frame
  return out;
}

// The frame header (flags, size, width, height, strips), one strip (key or inter, its size,
// its rectangle), a codebook chunk of 2 x 2 vectors (top left, top right, bottom left, bottom
// right) and a chunk of blocks, each four codebook indexes for its quarters.
Bytes CinepakFrame(int width, int height, const Bytes& pixels, const Bytes* previous) {
  std::map<std::array<uint8_t, 4>, uint8_t> codebook;
  Bytes vectors;
  FlagWriter flags(vectors);
  for (int by = 0; by < height / 4; ++by) {
    for (int bx = 0; bx < width / 4; ++bx) {
      const Block block = BlockAt(pixels, width, bx, by, true);
      const bool coded = !previous || BlockAt(*previous, width, bx, by, true) != block;
      if (previous) flags.Put(coded);
      if (!coded) continue;
      flags.Put(true);  // four vectors
      for (const int q : {0, 2, 8, 10}) {
        const std::array<uint8_t, 4> vector = {block[q], block[q + 1], block[q + 4], block[q + 5]};
        const auto [it, added] = codebook.emplace(vector, static_cast<uint8_t>(codebook.size()));
        if (added && codebook.size() > kCodebookEntries) return {};
        vectors.push_back(it->second);
      }
    }
  }
  Bytes entries(codebook.size() * 4);
  for (const auto& [vector, index] : codebook)
    std::copy(vector.begin(), vector.end(), &entries[index * 4]);

  Bytes out = {0, 0, 0, 0};
  Put16Be(out, static_cast<uint32_t>(width));
  Put16Be(out, static_cast<uint32_t>(height));
  Put16Be(out, 1);
  const size_t strip_at = out.size();
  out.insert(out.end(), {static_cast<uint8_t>(previous ? 0x11 : 0x10), 0, 0, 0});
  Put16Be(out, 0);
  Put16Be(out, 0);
  Put16Be(out, static_cast<uint32_t>(height));
  Put16Be(out, static_cast<uint32_t>(width));
  for (const auto& [id, body] : {std::pair<uint8_t, const Bytes*>{0x24, &entries},
                                 {static_cast<uint8_t>(previous ? 0x31 : 0x30), &vectors}}) {
    const size_t at = out.size();
    out.insert(out.end(), {id, 0, 0, 0});
    out.insert(out.end(), body->begin(), body->end());
    Put24BeAt(out, at + 1, out.size() - at);
  }
  Put24BeAt(out, strip_at + 1, out.size() - strip_at);
  Put24BeAt(out, 1, out.size());
  return out;
}

}  // namespace zr3::tools
