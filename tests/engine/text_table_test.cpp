/*
 * Checks reading entries from a byte area that opens with 16-bit little-endian offsets, entry n at
 * byte 2n. An index or offset that cannot be used gives a span with null data, while an empty text
 * has size 0 and non-null data, so the tests look at data() to tell them apart.
 */
#include "engine/text_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zr3 {
namespace {

std::string AsString(std::span<const uint8_t> text) {
  return std::string(text.begin(), text.end());
}

TEST(TextTable, TextsAndEntriesStayInsideTheirArea) {
  // Offsets 6, 9, 11: "ab", "", "xy" without a terminator at the area's end.
  std::vector<uint8_t> area = {6, 0, 9, 0, 11, 0, 'a', 'b', 0, 0, 0, 'x', 'y'};
  EXPECT_EQ(AsString(TableText(area, 0)), "ab");
  EXPECT_NE(TableText(area, 1).data(), nullptr) << "an empty text is a text";
  EXPECT_TRUE(TableText(area, 1).empty());
  EXPECT_EQ(TableText(area, 2).data(), nullptr) << "no terminator before the end";
  // Entry 6 would take bytes 12 and 13 of a 13-byte area, so only its first half lies inside.
  EXPECT_EQ(TableText(area, 6).data(), nullptr) << "the offset entry lies outside";
  EXPECT_EQ(TableText(area, 1000).data(), nullptr);
  EXPECT_EQ(TableEntry(std::span<const uint8_t>(area), 2).size(), 2u) << "x, y up to the end";
  // Byte 4 is the low half of entry 2's offset.
  area[4] = 13;  // one past the end
  EXPECT_EQ(TableEntry(std::span<const uint8_t>(area), 2).data(), nullptr);
  // Even for an entry that cannot be used, this variant gives a zero byte to read.
  EXPECT_EQ(TableTextOrEmpty(area, 2)[0], 0);
  EXPECT_EQ(TableText(std::span<const uint8_t>(), 0).data(), nullptr);
  const std::vector<uint8_t> odd = {2};  // half an offset entry
  EXPECT_EQ(TableEntry(std::span<const uint8_t>(odd), 0).data(), nullptr);
}

TEST(TextTable, AWritableEntryIsTheSameBytes) {
  std::vector<uint8_t> area = {2, 0, 'q', 0};
  const std::span<uint8_t> entry = TableEntry(std::span<uint8_t>(area), 0);
  ASSERT_EQ(entry.size(), 2u);
  entry[0] = 'r';
  EXPECT_EQ(area[2], 'r');
  // The length stops before the zero: of 'r' and 0 only 'r' counts.
  EXPECT_EQ(ZeroTerminated(entry).size(), 1u);
}

}  // namespace
}  // namespace zr3
