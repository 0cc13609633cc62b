// Round trips through the encoder of data shaped like the hard cases of the decoder: a noisy
// picture, mostly literals, short copies at every small distance, in each block kind and in a
// stream that alternates them. The output must match with the destination sized exactly (the
// last bytes then take the careful paths) and with room to spare, where no byte after the output
// may change.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "engine/decompress.h"
#include "tools/stream_encoder.h"

namespace zr3 {
namespace {

using Bytes = std::vector<uint8_t>;

// A 160 x 120 picture: gradient rows, a dithered floor, a disc; a third of the pixels one step
// up or down.
Bytes NoisyPicture() {
  std::mt19937 rng(11);
  Bytes pixels;
  for (int y = 0; y < 120; ++y) {
    for (int x = 0; x < 160; ++x) {
      auto c = static_cast<uint8_t>(y < 50 ? 32 + y / 6 : 64 + ((x ^ y) & 1) * 3);
      if ((x - 80) * (x - 80) + (y - 70) * (y - 70) < 900) c = 140;
      const unsigned r = rng() % 6;
      if (r == 0) ++c;
      if (r == 1) --c;
      pixels.push_back(c);
    }
  }
  return pixels;
}

// Runs of 1..40 random bytes between copies of 4..12 bytes from up to 300 back.
Bytes MostlyLiterals() {
  std::mt19937 rng(12);
  Bytes out;
  while (out.size() < 24000) {
    const size_t run = 1 + rng() % 40;
    for (size_t i = 0; i < run; ++i) out.push_back(static_cast<uint8_t>(rng()));
    const size_t back = 1 + rng() % std::min<size_t>(300, out.size());
    const size_t length = 4 + rng() % 9;
    for (size_t i = 0; i < length; ++i) out.push_back(out[out.size() - back]);
  }
  return out;
}

// Copies of 2..40 bytes at every distance from 1 to 24, each after a few fresh bytes.
Bytes ShortRepeats() {
  std::mt19937 rng(13);
  Bytes out;
  for (size_t distance = 1; distance <= 24; ++distance) {
    for (size_t length = 2; length <= 40; length += 3) {
      for (size_t i = 0; i < distance + 3; ++i) out.push_back(static_cast<uint8_t>(rng()));
      for (size_t i = 0; i < length; ++i) out.push_back(out[out.size() - distance]);
    }
  }
  return out;
}

struct Result {
  bool ok = false;
  Bytes output;  // the written bytes
  Bytes after;   // the destination after them
  size_t consumed = 0;
};

// Decodes from an exact-size heap copy into a heap buffer of capacity bytes filled with 0xEE.
Result Decode(const Bytes& stream, size_t capacity) {
  std::unique_ptr<uint8_t[]> src(new uint8_t[stream.size()]);
  std::memcpy(src.get(), stream.data(), stream.size());
  std::unique_ptr<uint8_t[]> dst(new uint8_t[capacity]);
  std::memset(dst.get(), 0xEE, capacity);
  const uint8_t* source = src.get();
  uint8_t* destination = dst.get();
  const auto written = Decompress(destination, capacity, source, src.get() + stream.size());
  Result r;
  if (!written) return r;
  r.ok = true;
  r.output.assign(dst.get(), dst.get() + *written);
  r.after.assign(dst.get() + *written, dst.get() + capacity);
  r.consumed = static_cast<size_t>(source - src.get());
  return r;
}

TEST(DecompressShapes, HardCasesRoundTripInEveryKindAndLeaveTheRestOfTheDestination) {
  const struct {
    const char* name;
    Bytes data;
  } inputs[] = {{"noisy picture", NoisyPicture()},
                {"mostly literals", MostlyLiterals()},
                {"short repeats", ShortRepeats()}};
  for (const auto& in : inputs) {
    for (tools::BlockKind kind :
         {tools::BlockKind::ByteToken, tools::BlockKind::BitFlag, tools::BlockKind::Alternating}) {
      SCOPED_TRACE(::testing::Message() << in.name << ", kind " << static_cast<int>(kind));
      const Bytes stream = tools::Compress(in.data, kind, 3000);
      Bytes followed = stream;  // more source after the stream: fast paths up to its end
      followed.insert(followed.end(), 16, 0x55);
      for (size_t spare : {size_t{0}, size_t{1}, size_t{100}}) {
        for (const Bytes* source : {&stream, static_cast<const Bytes*>(&followed)}) {
          const Result r = Decode(*source, in.data.size() + spare);
          ASSERT_TRUE(r.ok) << "spare " << spare;
          EXPECT_TRUE(r.output == in.data) << "spare " << spare;
          EXPECT_EQ(r.after, Bytes(spare, 0xEE));
          EXPECT_EQ(r.consumed, stream.size());
        }
      }
    }
  }
}

// A short copy last in the stream, with room after it and more source after the stream (another
// stream, say), so that it takes the fast path: the wide copies write nothing past it.
TEST(DecompressShapes, AShortCopyEndingTheStreamLeavesTheBytesAfterIt) {
  for (int length = 2; length <= 17; ++length) {
    tools::BitFlagWriter w;
    Bytes expected;
    for (int i = 0; i < 20; ++i) {
      w.Literal(static_cast<uint8_t>('a' + i));
      expected.push_back(static_cast<uint8_t>('a' + i));
    }
    w.ShortMatch(20, length);
    w.End();
    for (int i = 0; i < length; ++i) expected.push_back(expected[i]);
    Bytes source = tools::ChainBlocks({w.Block()});
    const size_t stream_size = source.size();
    source.insert(source.end(), 32, 0x55);
    const Result r = Decode(source, expected.size() + 32);
    ASSERT_TRUE(r.ok) << "length " << length;
    EXPECT_EQ(r.output, expected) << "length " << length;
    EXPECT_EQ(r.after, Bytes(32, 0xEE)) << "length " << length;
    EXPECT_EQ(r.consumed, stream_size);
  }
}

}  // namespace
}  // namespace zr3
