// RIFF chunks walked inside their parent and the bytes present; the PCM format chunk.
#include "platform/riff.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

using Bytes = std::vector<uint8_t>;

// Least significant byte first, as RIFF stores its numbers: 22050 (0x5622) becomes 22 56 00 00 in
// hex.
void PutU32(Bytes* out, uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out->push_back(static_cast<uint8_t>(v >> shift));
}

// A chunk as written: id, the given size field, the body, a pad byte after an odd body.
Bytes Chunk(const std::string& id, const Bytes& body, std::optional<uint32_t> size = {}) {
  Bytes out(id.begin(), id.end());
  // The size counts the body without its pad byte. Passing another size makes a chunk whose header
  // disagrees with its contents.
  PutU32(&out, size.value_or(static_cast<uint32_t>(body.size())));
  out.insert(out.end(), body.begin(), body.end());
  if (body.size() % 2) out.push_back(0);
  return out;
}

// The form and the chunks together are the body of one outer chunk, so the default RIFF size
// includes the four bytes of the form.
Bytes Riff(const std::string& form, const std::vector<Bytes>& chunks,
           std::optional<uint32_t> size = {}) {
  Bytes body(form.begin(), form.end());
  for (const Bytes& chunk : chunks) body.insert(body.end(), chunk.begin(), chunk.end());
  return Chunk("RIFF", body, size);
}

// A RiffChunk reduced to comparable values: size is what lies within the parent, declared is what
// the header says.
struct Seen {
  uint32_t id;
  uint64_t offset;
  uint32_t size;
  uint32_t declared;
  bool operator==(const Seen&) const = default;
};

// An image that OpenRiff refuses gives the same empty list as one without chunks.
std::vector<Seen> Walk(const Bytes& image) {
  std::vector<Seen> seen;
  std::optional<RiffWalker> chunks = OpenRiff(image, FourCc("WAVE"));
  if (!chunks) return seen;
  while (std::optional<RiffChunk> c = chunks->Next()) {
    seen.push_back({c->id, c->offset, c->size, c->declared});
  }
  return seen;
}

TEST(Riff, WalksChunksPastPadBytesAndCutsThemAtTheParentsEnd) {
  // The first body is at 20, after 12 bytes of RIFF header and form and 8 of chunk header. Its 3
  // bytes and the pad end at 24, so the second body is at 32.
  const Bytes image = Riff("WAVE", {Chunk("LIST", Bytes(3, 'x')), Chunk("data", Bytes(4, 1))});
  EXPECT_EQ(Walk(image),
            (std::vector<Seen>{{FourCc("LIST"), 20, 3, 3}, {FourCc("data"), 32, 4, 4}}));

  // The RIFF size ends the walk inside the file: the second chunk is left out.
  Bytes short_riff = image;
  // Room for the form and for the first chunk with its pad: 8 + 3 + 1 = 12. The whole size, 28,
  // fits in the low byte, so changing that byte is enough.
  short_riff[4] = 4 + 12;
  EXPECT_EQ(Walk(short_riff), (std::vector<Seen>{{FourCc("LIST"), 20, 3, 3}}));

  // Sizes past the end of what is there: cut at the parent's end, never wrapped round.
  const Bytes huge = Riff("WAVE", {Chunk("data", Bytes(10, 2), 0xFFFFFFFF)}, 0xFFFFFFF0);
  EXPECT_EQ(Walk(huge), (std::vector<Seen>{{FourCc("data"), 20, 10, 0xFFFFFFFF}}));

  // A header cut short is no chunk.
  Bytes cut = Riff("WAVE", {Chunk("fmt ", Bytes(2, 0))});
  // Of 22 bytes 18 are left, which is 12 of RIFF header and form and only 6 of the 8 of the chunk
  // header.
  cut.resize(cut.size() - 4);
  EXPECT_TRUE(Walk(cut).empty());
}

TEST(Riff, OpensOnlyRiffFilesOfTheAskedForm) {
  EXPECT_FALSE(OpenRiff(Riff("AVI ", {}), FourCc("WAVE")));
  Bytes not_riff = Riff("WAVE", {});
  not_riff[0] = 'X';
  EXPECT_FALSE(OpenRiff(not_riff, FourCc("WAVE")));
  // Eleven bytes, one short of a full form header.
  EXPECT_FALSE(OpenRiff(Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V'}, FourCc("WAVE")));
  EXPECT_TRUE(OpenRiff(Riff("WAVE", {}), FourCc("WAVE")));
}

TEST(Riff, WalksAFileThroughItsReader) {
  const Bytes file = Riff("WAVE", {Chunk("fmt ", Bytes(16, 0)), Chunk("junk", Bytes(1000, 0)),
                                   Chunk("data", Bytes(8, 0))});
  // Counts the calls, to show that Find skips over bodies by their sizes.
  int reads = 0;
  auto read = [&](uint64_t offset, uint8_t* out, size_t bytes) {
    ++reads;
    if (offset + bytes > file.size()) return false;
    std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(offset), bytes, out);
    return true;
  };
  std::optional<RiffWalker> chunks = OpenRiff(read, file.size(), FourCc("WAVE"));
  ASSERT_TRUE(chunks);
  const std::optional<RiffChunk> data = chunks->Find(FourCc("data"));
  ASSERT_TRUE(data);
  // The form header, the whole fmt chunk (8 + 16), the whole junk chunk (8 + 1000) and the data
  // chunk's own header.
  EXPECT_EQ(data->offset, 12u + 24 + 1008 + 8);
  EXPECT_EQ(reads, 4) << "the form header and three chunk headers; no body is read";
}

TEST(Riff, TakesOnlyPlainPcmFormatsTheDevicePlays) {
  // Builds a format body from its fields, then cuts or pads it to size. For 2 channels of 16 bits
  // at 44100 the byte rate is 176400 and the block align 4.
  auto format = [](uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, size_t size) {
    Bytes body = {static_cast<uint8_t>(tag), static_cast<uint8_t>(tag >> 8),
                  static_cast<uint8_t>(channels), 0};
    PutU32(&body, rate);
    PutU32(&body, rate * channels * bits / 8);
    body.insert(body.end(),
                {static_cast<uint8_t>(channels * bits / 8), 0, static_cast<uint8_t>(bits), 0});
    body.resize(size, 0);
    return ParsePcmFormat(body);
  };
  const std::optional<AudioFormat> mono = format(1, 1, 22050, 8, 16);
  ASSERT_TRUE(mono);
  EXPECT_EQ(mono->channels, 1);
  EXPECT_EQ(mono->bits, 8);
  EXPECT_EQ(mono->rate, 22050u);
  EXPECT_TRUE(format(1, 2, 44100, 16, 18)) << "a longer chunk is fine";
  EXPECT_FALSE(format(1, 2, 44100, 16, 15)) << "shorter than 16 bytes";
  EXPECT_FALSE(format(1, 2, 44100, 16, 14));
  EXPECT_FALSE(format(2, 2, 44100, 4, 20)) << "compressed";
  EXPECT_FALSE(format(1, 3, 44100, 16, 16));
  EXPECT_FALSE(format(1, 0, 44100, 16, 16));
  EXPECT_FALSE(format(1, 2, 44100, 24, 16));
  EXPECT_FALSE(format(1, 2, 0, 16, 16));
}

TEST(Riff, MakesWavImagesThatReadBack) {
  const Bytes samples = {1, 2, 3};
  const Bytes image = MakeWavImage({1, 8, 11025}, samples);
  // 44 is 12 + 8 + 16 + 8, up to the first sample; the 3 sample bytes take 4 with their pad.
  EXPECT_EQ(image.size(), 44u + 4);
  EXPECT_EQ(Walk(image),
            (std::vector<Seen>{{FourCc("fmt "), 20, 16, 16}, {FourCc("data"), 44, 3, 3}}));
  EXPECT_EQ(Bytes(image.begin() + 44, image.begin() + 47), samples);
  const std::optional<AudioFormat> format =
      ParsePcmFormat(std::span<const uint8_t>(image).subspan(20, 16));
  ASSERT_TRUE(format);
  EXPECT_EQ(format->rate, 11025u);
  // The format body starts at 20 and block align is 12 bytes into it; one channel of 8 bits gives
  // 1.
  EXPECT_EQ(image[32], 1) << "block align";
}

}  // namespace
}  // namespace platform
