#include "engine/archive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/palette.h"
#include "engine/work_areas.h"
#include "platform/system.h"
#include "state/little_endian.h"
#include "tests/support/temp_dir.h"
#include "tools/archive_writer.h"
#include "tools/stream_encoder.h"

namespace zr3 {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

Bytes Text(const std::string& s) {
  return Bytes(s.begin(), s.end());
}

Bytes Concat(const Bytes& a, const Bytes& b) {
  Bytes out = a;
  out.insert(out.end(), b.begin(), b.end());
  return out;
}

// Archive 5 of fixture entries, in a program directory of the test's own.
class ArchiveTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    platform::SetProgramDirectory(dir_);
    ASSERT_TRUE(AllocWorkAreas());

    for (int i = 0; i < 1024; ++i) palette_.push_back(static_cast<uint8_t>(i * 7));
    for (int i = 0; i < 5000; ++i) picture_.push_back(static_cast<uint8_t>(i / 40 % 13));
    entries_ = {
        Text("RIFF raw sound"),                                                           // 0x5000
        tools::Compress(Text("compressed text text text"), tools::BlockKind::ByteToken),  // 0x5001
        Concat(tools::Compress(palette_, tools::BlockKind::BitFlag),
               tools::Compress(picture_, tools::BlockKind::Alternating, 1000)),  // 0x5002
        {0x00, 0x00, 0x03, 'a', 'b', 'c', 0x00},                                 // 0x5003: L = 0
        {0x08, 0x00, 0x03, 'a', 'b', 'c', 0x00},                                 // 0x5004: L > size
        {0x0A, 0x00, 0x00, 0x72, 0x61, 0x01, 0x00, 0x00, 0x00, 0x00},            // 0x5005: L = size
        {0x06, 0x00, 0x01, 'a', 0x80, 0x05, 0x00},  // 0x5006: bad offset
    };
  }
  void TearDown() override {
    FreeWorkAreas();
    TempDirTest::TearDown();
  }

  void WriteArchive(int number, const Bytes& bytes) {
    ASSERT_TRUE(tools::WriteFileBytes(At(tools::ArchiveFileName(number)), bytes));
  }

  Bytes palette_;
  Bytes picture_;
  std::vector<Bytes> entries_;
};

TEST_F(ArchiveTest, ReadsEntriesVerbatimDecompressedAndWithPalette) {
  WriteArchive(5, tools::BuildArchive(entries_));
  LoadArchiveIndexes();
  EXPECT_EQ(ArchiveOffsetCount[5], entries_.size() + 1);

  Bytes raw(64, 0xEE);
  ASSERT_EQ(ReadEntryRaw(raw, 0x5000), entries_[0].size());
  EXPECT_EQ(Bytes(raw.begin(), raw.begin() + entries_[0].size()), entries_[0]);

  Bytes text(25);
  ASSERT_TRUE(LoadEntry(text, 0x5001));
  EXPECT_EQ(text, Text("compressed text text text"));

  Bytes picture(picture_.size());
  ASSERT_TRUE(LoadEntryWithPalette(picture, 0x5002));
  EXPECT_EQ(picture, picture_);
  const uint8_t* palette = reinterpret_cast<const uint8_t*>(ScratchPalette.data());
  EXPECT_TRUE(std::equal(palette_.begin(), palette_.end(), palette));
}

TEST_F(ArchiveTest, FirstBlockLengthCheck) {
  WriteArchive(5, tools::BuildArchive(entries_));
  LoadArchiveIndexes();
  const struct {
    int32_t id;
    bool accepted;
  } cases[] = {{0x5003, false}, {0x5004, false}, {0x5005, true}, {0x5006, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    Bytes out(16, 0xEE);
    EXPECT_EQ(LoadEntry(out, c.id), c.accepted);
    if (c.id != 0x5006) {
      EXPECT_EQ(out, c.accepted ? Concat(Text("aaaa"), Bytes(12, 0xEE)) : Bytes(16, 0xEE));
    }
    EXPECT_EQ(LoadEntryWithPalette(out, c.id), false);  // no second stream in any of them
  }
}

TEST_F(ArchiveTest, RefusesIdsOutsideTheIndexedTables) {
  WriteArchive(5, tools::BuildArchive(entries_));
  WriteArchive(7, tools::BuildArchive(entries_));  // a cut-scene archive is never indexed
  LoadArchiveIndexes();
  const int32_t ids[] = {0x5007, 0x5FFF, 0x7000, 0x0000, -1, 0x10000, 0x9000};
  for (int32_t id : ids) {
    SCOPED_TRACE(id);
    Bytes out(64, 0xEE);
    EXPECT_EQ(ReadEntryRaw(out, id), 0u);
    EXPECT_FALSE(LoadEntry(out, id));
    EXPECT_EQ(out, Bytes(64, 0xEE));
  }
  Bytes small(4);
  EXPECT_EQ(ReadEntryRaw(small, 0x5000), 0u);  // larger than its destination
  Bytes too_small(24);
  EXPECT_FALSE(LoadEntry(too_small, 0x5001));  // output overruns the destination
}

TEST_F(ArchiveTest, DamagedTablesGiveFailedReads) {
  Bytes unordered = tools::BuildArchive(entries_);
  tools::PutU32(unordered, 16 + 4 * 1, 10);  // entry 0 ends before it starts
  Bytes truncated_table = tools::BuildArchive(entries_);
  tools::PutU16(truncated_table, 8, 400);  // more offsets than the file holds
  Bytes beyond_file = tools::BuildArchive(entries_);
  tools::PutU32(beyond_file, 16 + 4 * 7, 0x7FFFFFFF);  // last entry runs past the end
  WriteArchive(0, unordered);
  WriteArchive(1, truncated_table);
  WriteArchive(2, beyond_file);
  WriteArchive(3, Bytes(10, 0));  // shorter than a header
  LoadArchiveIndexes();
  EXPECT_EQ(ArchiveOffsetCount[1], 0);
  EXPECT_EQ(ArchiveOffsetCount[3], 0);
  EXPECT_EQ(ArchiveOffsetCount[4], 0);  // missing archive
  Bytes out(0x100, 0);
  EXPECT_EQ(ReadEntryRaw(out, 0x0000), 0u);
  EXPECT_EQ(ReadEntryRaw(out, 0x1000), 0u);
  EXPECT_EQ(ReadEntryRaw(out, 0x2006), 0u);
  EXPECT_EQ(ReadEntryRaw(out, 0x2000), entries_[0].size());  // the rest stays readable
  EXPECT_EQ(ReadEntryRaw(out, 0x4000), 0u);
}

TEST_F(ArchiveTest, TableSlotHoldsAt1024Offsets) {
  Bytes archive = tools::BuildArchive(std::vector<Bytes>(1023, Text("e")));
  tools::PutU16(archive, 8, 0xFFFF);
  WriteArchive(6, archive);
  LoadArchiveIndexes();
  EXPECT_EQ(ArchiveOffsetCount[6], 1024);
  Bytes out(4);
  EXPECT_EQ(ReadEntryRaw(out, 0x63FE), 1u);  // entry 1022, the last one a slot can hold
  EXPECT_EQ(ReadEntryRaw(out, 0x63FF), 0u);
  EXPECT_EQ(ArchiveOffsetCount[5], 0);  // the neighbouring slot is untouched
}

// A table read again over a longer one leaves the old offsets in the slot after it: the entry
// one past the new table is refused by the table's count, not by what that slot holds.
TEST_F(ArchiveTest, TheEntryOnePastATableIsRefusedWhateverTheSlotAfterItHolds) {
  WriteArchive(9, tools::BuildArchive({Text("aaaa"), Text("bbbb"), Text("cccc")}));
  LoadArchiveIndexes();
  ASSERT_EQ(ArchiveOffsetCount[9], 4);
  // Offsets 28, 29, 30 and 20 bytes after the last entry, which the old offset 44 lies within.
  Bytes shorter = tools::BuildArchive({Text("x"), Text("y")});
  shorter.resize(shorter.size() + 20, 'z');
  WriteArchive(9, shorter);
  detail::ForgetArchiveIndexes();
  LoadArchiveIndexes();
  ASSERT_EQ(ArchiveOffsetCount[9], 3);
  ASSERT_EQ(LoadLe32(ArchiveIndex[9] + 4 * 3), 44u);  // the slot after the table
  EXPECT_EQ(EntrySize(0x9001), 1u);
  EXPECT_EQ(EntrySize(0x9002), std::nullopt);
  Bytes out(64, 0xEE);
  EXPECT_EQ(ReadEntryRaw(out, 0x9001), 1u);
  EXPECT_EQ(out[0], 'y');
  EXPECT_EQ(ReadEntryRaw(out, 0x9002), 0u);
  EXPECT_FALSE(LoadEntry(out, 0x9002));
  EXPECT_EQ(out[1], 0xEE);
}

TEST_F(ArchiveTest, IndexesAreReadOnce) {
  WriteArchive(9, tools::BuildArchive({Text("one")}));
  LoadArchiveIndexes();
  WriteArchive(9, tools::BuildArchive({Text("one"), Text("two")}));
  LoadArchiveIndexes();
  EXPECT_EQ(ArchiveOffsetCount[9], 2);
  Bytes out(8);
  EXPECT_EQ(ReadEntryRaw(out, 0x9001), 0u);
}

}  // namespace
}  // namespace zr3
