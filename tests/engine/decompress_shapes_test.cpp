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

// Longer copies around the widths the decoder copies in (16, 32, 64 bytes), at distances on
// both sides of them, each after a few fresh bytes.
Bytes LongerRepeats() {
  std::mt19937 rng(14);
  Bytes out;
  for (size_t distance : {1, 2, 3, 5, 15, 16, 17, 31, 32, 33, 63, 64, 65, 200}) {
    for (size_t length : {31, 32, 33, 63, 64, 65, 100, 269}) {
      for (size_t i = 0; i < distance + 3; ++i) out.push_back(static_cast<uint8_t>(rng()));
      for (size_t i = 0; i < length; ++i) out.push_back(out[out.size() - distance]);
    }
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
  Bytes destination;  // all of it, also on failure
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
  r.destination.assign(dst.get(), dst.get() + capacity);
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
                {"short repeats", ShortRepeats()},
                {"longer repeats", LongerRepeats()}};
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

Bytes Fresh(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  Bytes out(n);
  for (uint8_t& b : out) b = static_cast<uint8_t>(rng());
  return out;
}

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

struct DamagedCase {
  const char* name;
  Bytes stream;
  size_t capacity;
  Bytes written;  // what the commands before the damaged one write
};

// A damaged command with plenty of source after it and room in the destination: each decodes up
// to it, some after outputs longer than the decoder's wide copies look ahead or jump over.
std::vector<DamagedCase> DamagedFarFromTheEnds() {
  const Bytes head = Fresh(600, 21);
  const Bytes tail = Fresh(100, 22);
  std::vector<DamagedCase> cases;
  {
    tools::ByteTokenWriter w;
    w.LongRun(head);
    w.BackRef(601, 4);  // one byte before the output
    w.LongRun(tail);
    cases.push_back(
        {"back-reference before the start", tools::ChainBlocks({w.Block()}), 5000, head});
  }
  {
    tools::ByteTokenWriter w;
    w.ShortRun(std::span(head).first(20));
    w.LongFill(0x33, 4099);
    w.ShortRun(std::span(head).first(10));
    w.ShortFill(0x44, 5);
    w.BackRef(8000, 7);
    w.LongRun(tail);
    const Bytes written = Join({Bytes(head.begin(), head.begin() + 20), Bytes(4099, 0x33),
                                Bytes(head.begin(), head.begin() + 10), Bytes(5, 0x44)});
    cases.push_back(
        {"back-reference after a long fill", tools::ChainBlocks({w.Block()}), 9000, written});
  }
  {
    tools::ByteTokenWriter w;
    w.ShortRun(std::span(head).first(20));
    w.BackRef(4, 12);
    w.Raw(Bytes{0x3F, 0xFF});  // a run of 8191 bytes in a block of about 140
    w.LongRun(tail);
    Bytes written(head.begin(), head.begin() + 20);
    for (int i = 0; i < 12; ++i) written.push_back(written[written.size() - 4]);
    cases.push_back({"literal run past the block", tools::ChainBlocks({w.Block()}), 9000, written});
  }
  {
    tools::ByteTokenWriter w;
    w.LongRun(head);
    w.LongFill(0x55, 300);  // the room after the head is 250
    w.LongRun(tail);
    cases.push_back({"fill past the room", tools::ChainBlocks({w.Block()}), 850, head});
  }
  const auto bit_flag = [&](const char* name, size_t capacity, auto&& damaged) {
    tools::BitFlagWriter w;
    for (size_t i = 0; i < 40; ++i) w.Literal(head[i]);
    w.Fill(0x66, 4109);
    for (size_t i = 0; i < 10; ++i) w.Literal(head[i]);
    damaged(w);
    for (uint8_t b : tail) w.Literal(b);
    w.End();
    const Bytes written = Join({Bytes(head.begin(), head.begin() + 40), Bytes(4109, 0x66),
                                Bytes(head.begin(), head.begin() + 10)});
    cases.push_back({name, tools::ChainBlocks({w.Block()}), capacity, written});
  };
  bit_flag("match before the start", 9000, [](tools::BitFlagWriter& w) {
    w.LongMatch(4160, 3);  // one byte before the output
  });
  bit_flag("short match offset 0", 9000, [](tools::BitFlagWriter& w) { w.ShortMatch(0, 5); });
  bit_flag("match past the room", 4159 + 200,
           [](tools::BitFlagWriter& w) { w.ShortMatch(30, 201); });
  bit_flag("fill past the room", 4159 + 200,
           [](tools::BitFlagWriter& w) { w.Fill(0x77, 201, /*long_form=*/true); });
  return cases;
}

TEST(DecompressShapes, ADamagedCommandFarFromTheEndsLeavesEverythingAfterWhatCameBefore) {
  for (const DamagedCase& c : DamagedFarFromTheEnds()) {
    SCOPED_TRACE(c.name);
    const Result r = Decode(c.stream, c.capacity);
    EXPECT_FALSE(r.ok);
    Bytes expected = c.written;
    expected.resize(c.capacity, 0xEE);
    EXPECT_TRUE(r.destination == expected);
  }
}

// A back-reference with runs of extension bytes on both sides of the eight the decoder reads at
// once, followed in its block by other tokens, or ending the block: then neither the continuation
// byte 0x65 nor the next block's first bytes are extensions.
TEST(DecompressShapes, ExtensionBytesStopAtTheFirstOtherByteAndAtTheBlockEnd) {
  const Bytes head = Fresh(50, 23);
  const Bytes fresh = Fresh(40, 24);
  for (size_t extensions : {7, 8, 9, 16, 40, 41}) {
    for (bool block_end : {false, true}) {
      SCOPED_TRACE(::testing::Message()
                   << extensions << " extension bytes, block end " << block_end);
      tools::ByteTokenWriter first;
      first.LongRun(head);
      // Base length 7, extension bytes 0x61, 0x62, ... 0x7F, 0x60, 0x61, ...
      Bytes ext;
      size_t length = 7;
      for (size_t i = 0; i < extensions; ++i) {
        ext.push_back(static_cast<uint8_t>(0x60 | (i + 1) % 32));
        length += (i + 1) % 32;
      }
      first.BackRefWithExtensions(50, 7, ext);
      tools::ByteTokenWriter second;
      tools::ByteTokenWriter& rest = block_end ? second : first;
      rest.ShortFill(0x12, 4);
      rest.BackRef(4, 4);  // a token of 0x80..0xFF: not an extension either
      rest.LongRun(fresh);
      const Bytes stream = block_end ? tools::ChainBlocks({first.Block(), second.Block()}, 0x65)
                                     : tools::ChainBlocks({first.Block()});
      Bytes expected = head;
      for (size_t i = 0; i < length; ++i) expected.push_back(expected[expected.size() - 50]);
      expected.insert(expected.end(), 8, 0x12);
      expected.insert(expected.end(), fresh.begin(), fresh.end());
      const Result r = Decode(stream, expected.size() + 300);
      ASSERT_TRUE(r.ok);
      EXPECT_TRUE(r.output == expected);
      EXPECT_EQ(r.after, Bytes(300, 0xEE));
    }
  }
}

}  // namespace
}  // namespace zr3
