// Plain files and archive entries of the cut-scene player, and damaged archives.
#include "cutscene/pack_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/system.h"
#include "tests/support/temp_dir.h"
#include "tools/archive_writer.h"
#include "tools/cutscene_archive.h"

namespace zr3 {
namespace {

using Bytes = std::vector<uint8_t>;
using tools::CutsceneEntryName;

class PackFileTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    platform::SetProgramDirectory(dir_);
    DemoArchiveNames = {"ZR3_DT07.DAT", "second.dat", "third.dat"};
  }

  void WriteBytes(const std::string& name, const Bytes& bytes) {
    ASSERT_TRUE(tools::WriteFileBytes(At(name), bytes));
  }

  // Entry i holds i + 1 bytes of the value 10 * i.
  static Bytes Archive(int entries) {
    std::vector<tools::CutsceneArchiveEntry> list;
    for (int i = 0; i < entries; ++i) {
      list.push_back({"e" + std::to_string(i), Bytes(i + 1, static_cast<uint8_t>(10 * i))});
    }
    return tools::BuildCutsceneArchive(list);
  }

  static Bytes ReadAll(PackFile& file) {
    Bytes bytes(file.size() + 8);
    bytes.resize(file.Read(bytes));
    return bytes;
  }
};

TEST_F(PackFileTest, AnEntryNameOpensItsArchiveSlotAtThatEntry) {
  WriteBytes("ZR3_DT07.DAT", Archive(12));
  WriteBytes("third.dat", Archive(3));
  struct Case {
    std::string name;
    Bytes data;
  };
  const Case cases[] = {
      {dir_ + CutsceneEntryName(0, 7), Bytes(8, 70)},
      {dir_ + CutsceneEntryName(0, 11), Bytes(12, 110)},  // a decimal index
      {dir_ + CutsceneEntryName(2, 2), Bytes(3, 20)},
      {CutsceneEntryName(0, 0), Bytes(1, 0)},  // relative to the program directory
      {dir_ + "0ab12.", Bytes(1, 0)},          // the index's conversion stops at a non-digit
  };
  for (const Case& c : cases) {
    PackFile file;
    ASSERT_TRUE(file.Open(c.name)) << c.name;
    EXPECT_FALSE(file.IsPlainFile());
    EXPECT_EQ(file.size(), c.data.size()) << c.name;
    EXPECT_EQ(ReadAll(file), c.data) << "reads end with the entry: " << c.name;
    EXPECT_FALSE(file.Open(c.name)) << "already open";
  }
}

TEST_F(PackFileTest, APlainFileIsReadWholeAndSeeksWithinIt) {
  WriteBytes("PIC.BMP", {1, 2, 3, 4, 5});
  PackFile file;
  ASSERT_TRUE(file.Open(dir_ + "pic.bmp"));
  EXPECT_TRUE(file.IsPlainFile());
  EXPECT_EQ(file.size(), 5u);
  EXPECT_EQ(file.ReadByte(), 1);
  ASSERT_TRUE(file.Seek(file.Tell() - 1));
  EXPECT_EQ(ReadAll(file), (Bytes{1, 2, 3, 4, 5}));
  EXPECT_EQ(file.ReadByte(), std::nullopt);
  EXPECT_TRUE(file.AtEnd());
  EXPECT_TRUE(file.Seek(5));
  EXPECT_FALSE(file.Seek(6));
  file.Close();
  EXPECT_FALSE(file.IsOpen());
}

// An entry whose offset is 0 starts at the directory itself; reads and seeks stay inside it.
TEST_F(PackFileTest, AnEntryAtOffsetZeroReadsTheDirectory) {
  Bytes archive = Archive(2);
  tools::PutU32(archive, 20, 4);
  tools::PutU32(archive, 24, 0);
  WriteBytes("ZR3_DT07.DAT", archive);
  PackFile file;
  ASSERT_TRUE(file.Open(CutsceneEntryName(0, 0)));
  EXPECT_EQ(ReadAll(file), (Bytes{'e', '0', 0, 0}));
  EXPECT_FALSE(file.Seek(5));
}

TEST_F(PackFileTest, DamagedNamesAndArchivesAreRefused) {
  Bytes archive = Archive(3);
  tools::PutU32(archive, 28 + 24, static_cast<uint32_t>(archive.size()));  // entry 1 past the end
  tools::PutU32(archive, 56 + 20, 0xFFFFFFF0u);                            // entry 2 too long
  WriteBytes("ZR3_DT07.DAT", archive);
  const std::string refused[] = {
      CutsceneEntryName(3, 0),  // archive digits 3 to 9 name no slot
      CutsceneEntryName(9, 1),
      "0012.",  // shorter than digit, index and full stop
      ".",
      "0-001.",                 // a negative index
      CutsceneEntryName(0, 3),  // beyond the directory: a short directory read
      CutsceneEntryName(0, 1),
      CutsceneEntryName(0, 2),
      CutsceneEntryName(1, 0),  // the archive is missing
      "missing.bmp",
      "../outside.bmp",  // a name never leaves the program directory
  };
  for (const std::string& name : refused) {
    PackFile file;
    EXPECT_FALSE(file.Open(name)) << name;
    EXPECT_FALSE(file.IsOpen()) << name;
  }
}

}  // namespace
}  // namespace zr3
