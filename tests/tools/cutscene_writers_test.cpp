// The cut-scene fixture builders write the formats byte for byte.
#include <gtest/gtest.h>

#include <vector>

#include "tools/cutscene_archive.h"
#include "tools/cutscene_script_writer.h"

namespace zr3::tools {
namespace {

using Bytes = std::vector<uint8_t>;

TEST(CutsceneScriptWriter, WritesBothFormsOfEachCommand) {
  CutsceneScriptWriter w;
  w.Add("Load", {1, -2, 0, 0, "ab"}).Device(4, "CD", "d\\", 9);
  w.Add("Matome", {3, -1}, CutsceneForm::TextOnly).Raw("; end\r\n");
  EXPECT_EQ(w.Text(),
            "Load(1, -2, 0, 0, ab)\r\nDevice(4, CD, d\\, 9)\r\nMatome(3, -1)\r\n; end\r\n");
  // The binary form opens with BI and packs the commands after it without gaps.
  Bytes expected = {'B', 'I'};
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) expected.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  // Load is its opcode 20 and four numbers, with -2 stored as 0xFFFFFFFE, then the length 2 of
  // "ab", which does not count the zero written after the letters.
  for (uint32_t v : {20u, 1u, 0xFFFFFFFEu, 0u, 0u, 2u}) u32(v);
  expected.insert(expected.end(), {'a', 'b', 0});
  // Device keeps its 4 and its path here, while CD and 9 appear in the text form alone. The
  // TextOnly Matome and the raw line add no bytes.
  for (uint32_t v : {5u, 4u, 2u}) u32(v);
  expected.insert(expected.end(), {'d', '\\', 0});
  EXPECT_EQ(w.Binary(), expected);
  // A command without an opcode leaves the script with no binary form at all.
  EXPECT_EQ(CutsceneScriptWriter().Add("LoadBat2", {0, 0, "x", 0, 0, 1}).Binary(), std::nullopt)
      << "no opcode";
  EXPECT_EQ(CutsceneScriptWriter::Opcode("Play"), 1);
  EXPECT_EQ(CutsceneScriptWriter::Opcode("LoadBat"), 21);
}

TEST(CutsceneArchive, AllEntriesFollowTheirDirectory) {
  // A directory record is 20 bytes of name, 4 of size and 4 of offset from the archive's start, so
  // two records put the first data at 56 and its 2 bytes put the second at 58.
  const Bytes archive = BuildCutsceneArchive({{"first", {7, 8}}, {"a-name-of-twenty-chars", {9}}});
  ASSERT_EQ(archive.size(), 2u * 28 + 3);
  EXPECT_EQ(Bytes(archive.begin(), archive.begin() + 6), (Bytes{'f', 'i', 'r', 's', 't', 0}));
  EXPECT_EQ(Bytes(archive.begin() + 20, archive.begin() + 28), (Bytes{2, 0, 0, 0, 56, 0, 0, 0}));
  // The name has 22 characters and is cut to fit the field.
  EXPECT_EQ(archive[28 + 19], 0) << "a name keeps its terminating zero";
  EXPECT_EQ(Bytes(archive.begin() + 48, archive.begin() + 56), (Bytes{1, 0, 0, 0, 58, 0, 0, 0}));
  EXPECT_EQ(Bytes(archive.begin() + 56, archive.end()), (Bytes{7, 8, 9}));
  EXPECT_EQ(CutsceneEntryName(0, 12), "00012.");
  EXPECT_EQ(CutsceneEntryName(2, 9999), "29999.");
}

}  // namespace
}  // namespace zr3::tools
