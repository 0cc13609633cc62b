/*
 * Checks the two block writers of the stream encoder against hand-worked bytes, the greedy
 * compressor against a size limit, and the archive builder against its layout. The writer cases
 * issue single tokens and compare the finished block, so a change in a bit field shows up
 * directly.
 */
#include "tools/stream_encoder.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "tools/archive_writer.h"

namespace zr3::tools {
namespace {

using Bytes = std::vector<uint8_t>;

// The leading 0x0009 counts its own two bytes and so covers nine of the ten; the last zero lies
// after the block.
TEST(StreamEncoder, BitFlagWriterPlacesFlagWordsWhereTheDecoderReadsThem) {
  BitFlagWriter w;
  w.Literal('a');
  w.ShortMatch(1, 3);
  w.End();  // needs a refill word after the match's offset byte
  EXPECT_EQ(ChainBlocks({w.Block()}),
            (Bytes{0x09, 0x00, 0x00, 0x72, 0x61, 0x01, 0x00, 0x00, 0x00, 0x00}));
}

// Fills store the length less 4: 19 gives 15 in a 4-bit field (0x4F), and 4099 gives 0xFFF in 12
// bits (0x7F 0xFF, bit 5 included). The back reference of length 40 is split as 7 + 31 + 2: 0xF2
// 0x34 holds distance 0x1234 and length 7, then 0x7F and 0x62 add 31 and 2.
TEST(StreamEncoder, ByteTokenWriterEncodesTokenFields) {
  const uint8_t abc[] = {'a', 'b', 'c'};
  ByteTokenWriter w;
  w.ShortRun(abc);
  w.LongFill(0x11, 4099, /*bit5=*/true);
  w.ShortFill(0x22, 19);
  w.BackRef(0x1234 & 0x1FFF, 7 + 31 + 2);
  EXPECT_EQ(w.Block(), (Bytes{0x0F, 0x00, 0x03, 'a', 'b', 'c', 0x7F, 0xFF, 0x11, 0x4F, 0x22, 0xF2,
                              0x34, 0x7F, 0x62}));
  EXPECT_THROW(w.ShortFill(0, 3), std::invalid_argument);
  EXPECT_THROW(w.BackRef(8192, 4), std::invalid_argument);
}

// Each 97-byte stretch has 60 bytes counting modulo 7 and then 37 nines, giving both matches and
// fills to find.
TEST(StreamEncoder, GreedyMatcherCompressesRepetitiveData) {
  Bytes data;
  for (int i = 0; i < 20000; ++i) data.push_back(static_cast<uint8_t>(i % 97 < 60 ? i % 7 : 9));
  for (BlockKind kind : {BlockKind::ByteToken, BlockKind::BitFlag}) {
    EXPECT_LT(Compress(data, kind).size(), data.size() / 10);
  }
}

TEST(ArchiveWriter, LaysOutHeaderTableAndEntries) {
  const Bytes archive = BuildArchive({{1, 2, 3}, {}, {4}});
  ASSERT_EQ(archive.size(), 16u + 16u + 4u);
  EXPECT_EQ(archive[8] | archive[9] << 8, 4);
  // The empty second entry shows as two equal offsets, and the fourth offset is the end of the
  // archive.
  const uint32_t offsets[] = {32, 35, 35, 36};
  for (int i = 0; i < 4; ++i) {
    const uint8_t* p = &archive[16 + 4 * i];
    EXPECT_EQ(p[0] | p[1] << 8 | p[2] << 16 | p[3] << 24, static_cast<int>(offsets[i]));
  }
  EXPECT_EQ(Bytes(archive.begin() + 32, archive.end()), (Bytes{1, 2, 3, 4}));
  EXPECT_EQ(ArchiveFileName(9), "ZR3_DT09.DAT");
}

}  // namespace
}  // namespace zr3::tools
