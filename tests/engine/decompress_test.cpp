/*
 * Runs the decompressor on hand-written streams, on blocks built with the encoder's writers and on
 * whole encoder output, and checks the bytes, the count and how far both pointers moved. Good and
 * bad streams sit in tables that a test walks through the same Decode helper, which gives the
 * decoder buffers of exactly the stated sizes. Success must move the source just past the stream
 * and the destination past the output, so that a second call can carry on from there. Failure must
 * leave both pointers unmoved.
 */
#include "engine/decompress.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tools/stream_encoder.h"

namespace zr3 {
namespace {

using Bytes = std::vector<uint8_t>;
using tools::BitFlagWriter;
using tools::ByteTokenWriter;
using tools::ChainBlocks;

// The bytes of the string without a terminating null, so sizes compare directly with decoded
// output.
Bytes Text(const std::string& s) {
  return Bytes(s.begin(), s.end());
}

// Exact-size heap copies, so the sanitizers see any access past either end.
struct Decoded {
  // Empty when the decoder refuses the stream; output then stays empty too, while the two
  // distances below are filled in either way.
  std::optional<uint32_t> written;
  Bytes output;
  size_t consumed = 0;
  size_t advanced = 0;  // how far the destination pointer moved
};

Decoded Decode(const Bytes& stream, size_t capacity) {
  std::unique_ptr<uint8_t[]> src(new uint8_t[stream.size()]);
  // An empty vector may return a null data pointer, which memcpy must not be given even for zero
  // bytes.
  if (!stream.empty()) std::memcpy(src.get(), stream.data(), stream.size());
  std::unique_ptr<uint8_t[]> dst(new uint8_t[capacity]());
  const uint8_t* source = src.get();
  // Decompress moves the pointers it is given, so it gets these two variables, and the owners keep
  // the start addresses from which the distances are measured.
  uint8_t* destination = dst.get();
  Decoded result;
  result.written = Decompress(destination, capacity, source, src.get() + stream.size());
  result.consumed = static_cast<size_t>(source - src.get());
  result.advanced = static_cast<size_t>(destination - dst.get());
  if (result.written) result.output.assign(dst.get(), dst.get() + *result.written);
  return result;
}

// The size of expected is also the capacity given to the decoder, so a correct decode fills the
// destination to its last byte.
struct GoodCase {
  const char* name;
  Bytes stream;
  Bytes expected;
};

Bytes Repeat(const std::string& s, size_t times) {
  Bytes out;
  for (size_t i = 0; i < times; ++i) out.insert(out.end(), s.begin(), s.end());
  return out;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

std::vector<GoodCase> GoodCases() {
  std::vector<GoodCase> cases;
  // The length 06 00 is 6 and counts its own two bytes: four bytes of tokens follow, the run token
  // 0x03 and its three literals. The last 0x00 lies outside the block and ends the stream; another
  // value there means that a further block follows.
  cases.push_back({"byte-token example", {0x06, 0x00, 0x03, 0x61, 0x62, 0x63, 0x00}, Text("abc")});
  // A block whose first byte after the length is 0x00 is of the bit-flag kind. Here one literal
  // 'a' and a copy of three bytes from distance 1 give four.
  cases.push_back({"bit-flag example",
                   {0x09, 0x00, 0x00, 0x72, 0x61, 0x01, 0x00, 0x00, 0x00, 0x00},
                   Text("aaaa")});
  // Back-reference of base length 7 with extension bytes 0x65 (+5) and 0x61 (+1): 13 bytes.
  cases.push_back({"extension bytes",
                   {0x09, 0x00, 0x02, 'x', 'y', 0xE0, 0x02, 0x65, 0x61, 0x00},
                   Concat({Text("xy"), Repeat("xy", 6), Text("x")})});
  // Extension bytes at both ends of 0x60..0x7F add 0 and 31: length 7 + 0 + 31 = 38; the
  // back-reference token 0x80 that follows is not an extension (offset 1, length 4).
  cases.push_back({"extension bytes 0x60 and 0x7F",
                   {0x0B, 0x00, 0x02, 'x', 'y', 0xE0, 0x02, 0x60, 0x7F, 0x80, 0x01, 0x00},
                   Concat({Repeat("xy", 20), Text("yyyy")})});
  // The block ends after the back-reference; the continuation byte 0x65 is not an extension.
  cases.push_back({"back-reference ends block before 0x60..0x7F",
                   {0x06, 0x00, 0x01, 'q', 0x80, 0x01, 0x65, 0x04, 0x00, 0x01, 'r', 0x00},
                   Text("qqqqqr")});
  {
    ByteTokenWriter w;
    Bytes long_run(4100);
    // The values repeat after 251 bytes, so a copy from a slightly wrong distance gives different
    // bytes.
    for (size_t i = 0; i < long_run.size(); ++i) long_run[i] = static_cast<uint8_t>(i % 251);
    w.LongRun(long_run);
    // The lengths are the ends of each form: 4 and 19 for the short fill (4 plus 0..15), 4099 for
    // the long one (4 plus 4095). Setting bit5 must not change what is written.
    w.ShortFill(0x22, 4);
    w.ShortFill(0x23, 19, /*bit5=*/true);
    w.LongFill(0x33, 4099);
    w.LongFill(0x34, 20, /*bit5=*/true);
    w.ShortRun(Text("abc"));
    w.BackRef(3, 10);  // overlap: repeats "abc"
    // 8255 bytes are out at this point, so distance 8191 reaches back to index 64, inside the long
    // run at the start.
    w.BackRef(8191, 4);
    Bytes expected = Concat({long_run, Bytes(4, 0x22), Bytes(19, 0x23), Bytes(4099, 0x33),
                             Bytes(20, 0x34), Text("abc"), Text("abcabcabca")});
    // Taken as a separate copy because a vector must not be given a range of itself to insert.
    const Bytes tail(expected.end() - 8191, expected.end() - 8191 + 4);
    expected.insert(expected.end(), tail.begin(), tail.end());
    cases.push_back({"every byte token", ChainBlocks({w.Block()}), expected});
  }
  {
    BitFlagWriter w;
    for (char c : std::string("0123456789")) w.Literal(static_cast<uint8_t>(c));
    Bytes expected = Text("0123456789");
    // One match per length code form: 2, 3, 4, 5, 6..13 and 14..269.
    const int lengths[] = {2, 3, 4, 5, 6, 13, 14, 269};
    // The expected bytes are added one at a time, each read relative to the current end. A copy
    // longer than its distance thus reads bytes it has just added: length 269 at distance 10 goes
    // round the ten digits again and again.
    for (int length : lengths) {
      w.ShortMatch(10, length);
      for (int i = 0; i < length; ++i) expected.push_back(expected[expected.size() - 10]);
    }
    w.ShortMatch(1, 3);  // repeats the last byte
    for (int i = 0; i < 3; ++i) expected.push_back(expected.back());
    // The matches before this one have brought the output to 329 bytes, so distance 300 lies
    // within it.
    w.LongMatch(300, 7);
    for (int i = 0; i < 7; ++i) expected.push_back(expected[expected.size() - 300]);
    // The three lengths are 14 plus 15, 14 plus 0 and 14 plus 4095. The long form is asked for on
    // the middle one, and the output must be the same run of 14 bytes.
    w.Fill(0x44, 29);
    w.Fill(0x45, 14, /*long_form=*/true);
    w.Fill(0x46, 4109);
    w.End();
    for (auto [v, n] : {std::pair{0x44, 29}, {0x45, 14}, {0x46, 4109}}) {
      expected.insert(expected.end(), n, static_cast<uint8_t>(v));
    }
    cases.push_back({"every bit-flag command", ChainBlocks({w.Block()}), expected});
  }
  {
    // The second block (bit-flag) copies from the first (byte-token) block's output.
    ByteTokenWriter first;
    first.ShortRun(Text("abcdefgh"));
    BitFlagWriter second;
    // Distances count back over the output of all blocks so far. With 8 bytes out this copies
    // abcdefgh; with 16 out the next match takes abcd from the start; with 20 out the third block
    // takes abcdef from there.
    second.ShortMatch(8, 8);
    second.LongMatch(16, 4);
    second.End();
    ByteTokenWriter third;
    third.BackRef(20, 6);
    cases.push_back({"kinds share output across blocks",
                     ChainBlocks({first.Block(), second.Block(), third.Block()}, 0x7F),
                     Text("abcdefghabcdefghabcdabcdef")});
  }
  return cases;
}

TEST(Decompress, DecodesEveryTokenAndStopsAfterTheStream) {
  for (const GoodCase& c : GoodCases()) {
    SCOPED_TRACE(c.name);
    Bytes stream = c.stream;
    stream.push_back(0xEE);  // whatever follows the stream is left alone
    const Decoded d = Decode(stream, c.expected.size());
    ASSERT_TRUE(d.written.has_value());
    EXPECT_EQ(d.output, c.expected);
    // The count includes the 0x00 that ends the stream but not the 0xEE added after it.
    EXPECT_EQ(d.consumed, c.stream.size());
    EXPECT_EQ(d.advanced, c.expected.size());
  }
}

// The first call writes 25 bytes and leaves both pointers ready for the second. The caller must
// take those 25 off the capacity itself, since the destination has moved but the array has not
// grown.
TEST(Decompress, SecondStreamFollowsTheFirst) {
  const Bytes first = tools::Compress(Text("first stream first stream"), tools::BlockKind::BitFlag);
  const Bytes second = tools::Compress(Text("second"), tools::BlockKind::ByteToken);
  const Bytes both = Concat({first, second});
  uint8_t out[64] = {};
  const uint8_t* source = both.data();
  uint8_t* destination = out;
  ASSERT_EQ(Decompress(destination, sizeof out, source, both.data() + both.size()), 25u);
  EXPECT_EQ(source, both.data() + first.size());
  ASSERT_EQ(Decompress(destination, sizeof out - 25, source, both.data() + both.size()), 6u);
  EXPECT_EQ(source, both.data() + both.size());
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 31), "first stream first streamsecond");
}

// Structured data (repeats at many distances, runs, a gradient) and random bytes.
std::vector<Bytes> RoundTripInputs() {
  // With a fixed seed this generator gives the same numbers on each run, so a failure can be
  // repeated.
  std::mt19937 rng(7);
  Bytes random(40000);
  for (uint8_t& b : random) b = static_cast<uint8_t>(rng());
  Bytes structured;
  for (int row = 0; row < 200; ++row) {
    for (int x = 0; x < 160; ++x) {
      // Each seventh row is one flat value. In the others the value rises by one every 8 pixels
      // and every 3 rows: row 3, x 8 gives 1 + 1 = 2.
      structured.push_back(static_cast<uint8_t>(row % 7 == 0 ? 16 : (x / 8 + row / 3) % 40));
    }
  }
  Bytes cells;
  for (int i = 0; i < 20000; ++i)
    cells.push_back(static_cast<uint8_t>(rng() % 4 == 0 ? rng() : i % 64));
  // The empty input checks that a stream for no bytes decodes with capacity 0, and the 70000 equal
  // bytes are far longer than a single fill of 4109 can cover.
  return {{}, Text("a"), random, structured, cells, Bytes(70000, 0x5A)};
}

TEST(Decompress, RoundTripsEncoderOutputInEveryBlockKind) {
  for (tools::BlockKind kind :
       {tools::BlockKind::ByteToken, tools::BlockKind::BitFlag, tools::BlockKind::Alternating}) {
    for (const Bytes& input : RoundTripInputs()) {
      SCOPED_TRACE(::testing::Message()
                   << "kind " << static_cast<int>(kind) << " size " << input.size());
      const Bytes stream = tools::Compress(input, kind, 4000);
      const Decoded d = Decode(stream, input.size());
      ASSERT_TRUE(d.written.has_value());
      EXPECT_EQ(d.output, input);
      EXPECT_EQ(d.consumed, stream.size());
    }
  }
}

// A stream that decodes to nothing may go to a destination with no address at all: an empty
// picture's buffer. Long enough for the decoders' fast loops, and in each block kind.
TEST(Decompress, AnEmptyOutputNeedsNoDestination) {
  // The length 0x34 is 52: two bytes for itself and 25 runs of two bytes each.
  Bytes runs = {0x34, 0x00};  // 25 literal runs of no bytes, in the long form
  for (int i = 0; i < 25; ++i) runs.insert(runs.end(), {0x20, 0x00});
  runs.push_back(0x00);
  const Bytes cases[] = {
      {0x04, 0x00, 0x20, 0x00, 0x00},        // one such run
      {0x05, 0x00, 0x00, 0x03, 0x00, 0x00},  // bit flags: the end command alone
      runs,
  };
  for (const Bytes& stream : cases) {
    const uint8_t* source = stream.data();
    uint8_t* destination = nullptr;
    EXPECT_EQ(Decompress(destination, 0, source, stream.data() + stream.size()), 0u);
    EXPECT_EQ(source, stream.data() + stream.size());
  }
  // The counterpart: a single literal needs one byte of room, so it must be refused before
  // anything is written through the null pointer.
  const Bytes literal = {0x04, 0x00, 0x01, 'a', 0x00};
  const uint8_t* source = literal.data();
  uint8_t* destination = nullptr;
  EXPECT_FALSE(Decompress(destination, 0, source, literal.data() + literal.size()));
}

struct BadCase {
  const char* name;
  Bytes stream;
  size_t capacity;
};

// Most capacities leave ample room, so the damage in the stream is what must be caught. Where the
// room is the fault, it is short by one: 0x4F fills 19 bytes into 18, and one literal plus a copy
// of 4 goes into 4. In "short run overruns L" the block of 5 holds the token, 'a' and 'b', so the
// third literal lies outside it although the source goes on.
std::vector<BadCase> BadCases() {
  std::vector<BadCase> cases = {
      {"empty source", {}, 16},
      {"lone length byte", {0x06}, 16},
      {"length 0", {0x00, 0x00, 0x00}, 16},
      {"length 2: no kind byte", {0x02, 0x00, 0x00}, 16},
      {"length beyond the source", {0x08, 0x00, 0x03, 'a', 'b', 'c', 0x00}, 16},
      {"no continuation byte", {0x06, 0x00, 0x03, 'a', 'b', 'c'}, 16},
      {"short run overruns L", {0x05, 0x00, 0x03, 'a', 'b', 'c', 0x00}, 16},
      {"long run without count", {0x03, 0x00, 0x20, 0x00}, 16},
      {"fill without value", {0x03, 0x00, 0x40, 0x00}, 16},
      {"long fill without value", {0x04, 0x00, 0x50, 0x00, 0x00}, 16},
      {"back-reference without low byte", {0x05, 0x00, 0x01, 'a', 0x80, 0x00}, 16},
      {"back-reference offset 0", {0x06, 0x00, 0x01, 'a', 0x80, 0x00, 0x00}, 16},
      {"back-reference before the start", {0x06, 0x00, 0x01, 'a', 0x80, 0x02, 0x00}, 16},
      {"literal run over capacity", {0x06, 0x00, 0x03, 'a', 'b', 'c', 0x00}, 2},
      {"fill over capacity", {0x04, 0x00, 0x4F, 'v', 0x00}, 18},
      {"back-reference over capacity", {0x06, 0x00, 0x01, 'a', 0x80, 0x01, 0x00}, 4},
      {"bit-flag truncated in the first group", {0x03, 0x00, 0x00}, 16},
      {"bit-flag literal past the end", {0x04, 0x00, 0x00, 0x00}, 16},
      {"bit-flag half a flag word",
       {0x0D, 0x00, 0x00, 0x00, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 0x01},
       16},
      {"bit-flag short match offset 0", {0x06, 0x00, 0x00, 0x0A, 'a', 0x00, 0x00}, 16},
      {"bit-flag short match before the start", {0x06, 0x00, 0x00, 0x0A, 'a', 0x02, 0x00}, 16},
  };
  // Matches and fills of the bit-flag kind that overrun the capacity.
  BitFlagWriter match;
  match.Literal('a');
  // One literal and 20 copied bytes make 21, one more than the capacity of 20.
  match.ShortMatch(1, 20);
  match.End();
  cases.push_back({"bit-flag match over capacity", ChainBlocks({match.Block()}), 20});
  BitFlagWriter fill;
  fill.Fill('f', 4109);
  fill.End();
  cases.push_back({"bit-flag fill over capacity", ChainBlocks({fill.Block()}), 4108});
  BitFlagWriter long_match;
  long_match.Literal('a');
  // Just one byte is out, so distance 300 points before the output; the capacity of 64 would hold
  // the result.
  long_match.LongMatch(300, 4);
  long_match.End();
  cases.push_back({"bit-flag long match before the start", ChainBlocks({long_match.Block()}), 64});
  return cases;
}

TEST(Decompress, RejectsDamagedDataWithoutTouchingOutsideItsBuffers) {
  for (const BadCase& c : BadCases()) {
    SCOPED_TRACE(c.name);
    const Decoded d = Decode(c.stream, c.capacity);
    EXPECT_FALSE(d.written.has_value());
    // Both pointers are left where they were.
    EXPECT_EQ(d.consumed, 0u);
    // This must hold even where good commands came first, as in the cases that write 'a' before a
    // bad back-reference.
    EXPECT_EQ(d.advanced, 0u);
  }
}

TEST(Decompress, RejectsEveryTruncationOfAValidStream) {
  std::mt19937 rng(3);
  Bytes input;
  // About two thirds of the bytes follow a pattern of period 50 and the rest are random, so the
  // stream mixes copies and literals.
  for (int i = 0; i < 3000; ++i) input.push_back(static_cast<uint8_t>(rng() % 3 ? i % 50 : rng()));
  for (tools::BlockKind kind : {tools::BlockKind::ByteToken, tools::BlockKind::BitFlag}) {
    const Bytes stream = tools::Compress(input, kind, 1000);
    // Each cut removes at least the final 0x00, so even a head that holds all the blocks must
    // fail: running out of source does not count as the end of the stream.
    for (size_t cut = 0; cut < stream.size(); ++cut) {
      const Bytes head(stream.begin(), stream.begin() + cut);
      EXPECT_FALSE(Decode(head, input.size()).written.has_value()) << "cut at " << cut;
    }
    // The stream is whole here, but the destination is one byte too small.
    EXPECT_FALSE(Decode(stream, input.size() - 1).written.has_value());
  }
}

}  // namespace
}  // namespace zr3
