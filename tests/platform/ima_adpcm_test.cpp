// The IMA ADPCM decoder against the independent encoder and reference decoder of the test
// support: whole blocks of both channel counts, clamping at the sample limits, the step index
// held inside its table, blocks cut short, and the formats it takes.
#include "platform/ima_adpcm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/support/ima_adpcm.h"
#include "tests/support/pcm.h"

namespace platform {
namespace {

using Bytes = std::vector<uint8_t>;
using Samples = std::vector<int16_t>;

ImaAdpcmFormat Format(int channels, uint32_t block_align) {
  ImaAdpcmFormat format;
  format.channels = channels;
  format.block_align = block_align;
  format.samples_per_block = static_cast<uint32_t>(ima::SamplesPerBlock(channels, block_align));
  return format;
}

// Every block of data decoded in turn.
Bytes DecodeAll(const ImaAdpcmFormat& format, const Bytes& data) {
  Bytes out;
  Bytes block_out(format.DecodedBlockBytes());
  for (size_t start = 0; start < data.size(); start += format.block_align) {
    const size_t size = std::min<size_t>(format.block_align, data.size() - start);
    const size_t bytes = DecodeImaAdpcmBlock(format, {data.data() + start, size}, block_out);
    out.insert(out.end(), block_out.begin(), block_out.begin() + bytes);
  }
  return out;
}

// A loud sweep with noise on top, which drives the step index over its whole range.
Samples Sweep(size_t frames, int channels) {
  Samples out;
  uint32_t x = 7;
  for (size_t i = 0; i < frames; ++i) {
    for (int c = 0; c < channels; ++c) {
      x = x * 1103515245u + 12345u;
      const double tone = 30000.0 * std::sin(static_cast<double>(i * i) * 1e-5 + c);
      const double noise = static_cast<int16_t>(x >> 16) / 8.0;
      out.push_back(static_cast<int16_t>(std::clamp(tone + noise, -32768.0, 32767.0)));
    }
  }
  return out;
}

TEST(ImaAdpcm, AStereoBlockOf1024BytesDecodesTo1017Frames) {
  const ImaAdpcmFormat format = Format(2, 1024);
  EXPECT_EQ(format.samples_per_block, 1017u);
  EXPECT_EQ(format.DecodedBlockBytes(), 1017u * 4);
  const Bytes block = ima::Encode(Sweep(1017, 2), 2, 1024);
  ASSERT_EQ(block.size(), 1024u);
  Bytes out(format.DecodedBlockBytes() + 64, 0xAA);
  EXPECT_EQ(DecodeImaAdpcmBlock(format, block, out), 1017u * 4);
  EXPECT_EQ(out[1017 * 4], 0xAA) << "nothing past the block's frames";
}

TEST(ImaAdpcm, DecodesAsTheReferenceDoes) {
  struct Case {
    int channels;
    uint32_t block_align;
    size_t frames;
  };
  const Case cases[] = {{2, 1024, 20000}, {1, 1024, 20000}, {2, 2048, 9000},
                        {1, 256, 3000},   {2, 8, 10},       {1, 12, 40}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.channels << " channels, blocks of " << c.block_align);
    const Samples input = Sweep(c.frames, c.channels);
    const Bytes data = ima::Encode(input, c.channels, c.block_align);
    const Samples expected = ima::ReferenceDecode(data, c.channels, c.block_align);
    EXPECT_EQ(DecodeAll(Format(c.channels, c.block_align), data), Pcm16(expected));
    // The encoding follows its input closely wherever the steps have settled.
    const size_t settled = expected.size() / 2;
    EXPECT_NEAR(expected[settled], input[settled], 4000);
  }
}

TEST(ImaAdpcm, ClampsAtTheSampleLimitsAndHoldsTheStepIndexInItsTable) {
  struct Case {
    const char* what;
    Bytes block;  // one mono block: header and one group
    Samples frames;
  };
  const Case cases[] = {
      // From index 86, the largest steps: up into the top limit, down into the bottom one, then
      // the index falls one at a time from 88.
      {"limits",
       {0x00, 0x00, 86, 0, 0x77, 0xFF, 0x80, 0x00},
       {0, 32767, 32767, -28669, -32768, -28673, -32397, -29012, -25935}},
      // Index 0 with the smallest nibble stays at 0 (a step of 7, a change of 0).
      {"index floor",
       {100, 0x00, 0, 0, 0x00, 0x00, 0x00, 0x10},
       {100, 100, 100, 100, 100, 100, 100, 100, 101}},
      // A header index past the table is the table's last.
      {"header index",
       {0x00, 0x00, 200, 0, 0x01, 0x00, 0x00, 0x00},
       {0, 12286, 16010, 19395, 22472, 25270, 27813, 30125, 32227}},
  };
  const ImaAdpcmFormat format = Format(1, 8);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ima::ReferenceDecode(c.block, 1, 8), c.frames) << "the reference agrees";
    Bytes out(format.DecodedBlockBytes());
    ASSERT_EQ(DecodeImaAdpcmBlock(format, c.block, out), 18u);
    EXPECT_EQ(out, Pcm16(c.frames));
  }
}

TEST(ImaAdpcm, ABlockCutShortDecodesItsWholeGroups) {
  const ImaAdpcmFormat format = Format(2, 1024);
  const Bytes block = ima::Encode(Sweep(1017, 2), 2, 1024);
  Bytes out(format.DecodedBlockBytes());
  struct Case {
    size_t bytes;
    size_t frames;
  };
  const Case cases[] = {{1024, 1017}, {8 + 80 + 5, 81}, {8, 1}, {7, 0}, {0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    const Bytes part(block.begin(), block.begin() + static_cast<long>(c.bytes));
    ASSERT_EQ(DecodeImaAdpcmBlock(format, part, out), c.frames * 4);
    const Samples expected = ima::ReferenceDecode(part, 2, 1024);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + static_cast<long>(c.frames * 4)), Pcm16(expected));
  }
  // An output too small for the block takes what fits, in whole groups.
  Bytes small(4 * 20);
  EXPECT_EQ(DecodeImaAdpcmBlock(format, block, small), 4u * 17);
}

TEST(ImaAdpcm, TakesOnlyFormatsWhoseBlocksHoldTheirSamplesPerBlock) {
  auto body = [](uint16_t tag, uint16_t channels, uint32_t rate, uint16_t align, uint16_t bits,
                 uint16_t extra, uint16_t per_block) {
    Bytes b;
    auto u16 = [&b](uint32_t v) {
      b.push_back(static_cast<uint8_t>(v));
      b.push_back(static_cast<uint8_t>(v >> 8));
    };
    u16(tag);
    u16(channels);
    u16(rate & 0xFFFF);
    u16(rate >> 16);
    u16(0);  // bytes a second: not read
    u16(0);
    u16(align);
    u16(bits);
    u16(extra);
    u16(per_block);
    return b;
  };
  struct Case {
    Bytes body;
    bool taken;
  };
  const Case cases[] = {
      {body(0x11, 2, 44100, 1024, 4, 2, 1017), true},
      {body(0x11, 1, 22050, 512, 4, 2, 1017), true},
      {body(0x11, 2, 44100, 8, 4, 2, 1), true},
      {body(0x01, 2, 44100, 1024, 4, 2, 1017), false},  // plain PCM
      {body(0x11, 2, 44100, 1024, 3, 2, 1017), false},  // 3 bits
      {body(0x11, 2, 44100, 1024, 4, 2, 1016), false},  // one short of the rule
      {body(0x11, 2, 44100, 1024, 4, 2, 1018), false},
      {body(0x11, 2, 44100, 1020, 4, 2, 1013), false},  // a part group
      {body(0x11, 2, 44100, 4, 4, 2, 0), false},        // shorter than its headers
      {body(0x11, 3, 44100, 1036, 4, 2, 1017), false},  // three channels
      {body(0x11, 2, 0, 1024, 4, 2, 1017), false},      // no rate
      {body(0x11, 2, 44100, 1024, 4, 0, 1017), false},  // no room for the samples per block
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ParseImaAdpcmFormat(cases[i].body).has_value(), cases[i].taken);
  }
  const std::optional<ImaAdpcmFormat> format = ParseImaAdpcmFormat(cases[1].body);
  ASSERT_TRUE(format);
  EXPECT_EQ(format->channels, 1);
  EXPECT_EQ(format->rate, 22050u);
  EXPECT_EQ(format->block_align, 512u);
  EXPECT_EQ(format->samples_per_block, 1017u);
  EXPECT_EQ(format->Decoded().bits, 16);
  const Bytes short_body(cases[0].body.begin(), cases[0].body.end() - 1);
  EXPECT_FALSE(ParseImaAdpcmFormat(short_body));
}

}  // namespace
}  // namespace platform
