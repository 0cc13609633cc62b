// The battle data block's header, position records, names and records, read from blocks the
// fixture builder makes.
#include "battle/data/battle_data.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/script_run.h"
#include "tools/battle_data_builder.h"

namespace zr3 {
namespace {

using Bytes = std::vector<uint8_t>;
using tools::BattleDataBuilder;
using tools::BattlePositionRecord;

// The block that three of the tests below start from: music 23, two positions, two names and a
// set-up script holding only End. The second position leaves its chip banks and chip sets out and
// has 0xFFFF as its x, the largest value a 16-bit field can hold.
Bytes TwoPositionBlock() {
  BattleDataBuilder b(
      23, {{3, 4, 300, 25, uint16_t{0x0102}, uint16_t{0x0304}}, {0xFFFF, 0, 1, 100, {}, {}}},
      {"スライム", "A"});
  b.StartSetupScript();
  b.Script().End();
  return b.Finish();
}

std::string Text(std::span<const uint8_t> s) {
  return {s.begin(), s.end()};
}

TEST(BattleData, HeaderPositionsAndNamesOfABuiltBlock) {
  const ScriptBlock block(TwoPositionBlock());
  std::string error;
  const std::optional<BattleData> data = BattleData::Open(block.Span(), &error);
  ASSERT_TRUE(data) << error;
  EXPECT_EQ(data->Music(), 23);
  // The name table follows the two positions: the positions end there.
  EXPECT_EQ(data->PositionCount(), 2u);
  const std::optional<BattlePosition> first = data->Position(0);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->field_x, 3);
  EXPECT_EQ(first->field_y, 4);
  EXPECT_EQ(first->drop_item, 300);
  EXPECT_EQ(first->drop_chance, 25);
  // The two bytes differ, so a read in the wrong byte order would give 0x0201.
  EXPECT_EQ(first->chip_banks, 0x0102);
  EXPECT_EQ(first->chip_sets, 0x0304);
  const std::optional<BattlePosition> last = data->Position(1);
  ASSERT_TRUE(last);
  // The field has to be read as unsigned; a signed 16-bit read would give -1 and fail here.
  EXPECT_EQ(last->field_x, 0xFFFF);
  EXPECT_EQ(last->drop_chance, 100);
  EXPECT_FALSE(data->Position(2));
  EXPECT_FALSE(data->Position(SIZE_MAX));

  const std::optional<std::span<const uint8_t>> slime = data->Name(0);
  ASSERT_TRUE(slime);
  EXPECT_EQ(Text(*slime), "\x83\x58\x83\x89\x83\x43\x83\x80");  // スライム in CP932
  ASSERT_TRUE(data->Name(1));
  EXPECT_EQ(Text(*data->Name(1)), "A");
  // Twice this index is SIZE_MAX - 1, so adding it to the table's offset wraps round to two bytes
  // before the table, inside the block. A bound checked on that sum alone would let it through.
  EXPECT_FALSE(data->Name(SIZE_MAX / 2));
  // The header takes 10 bytes and each position 12, so nothing can start before byte 34.
  EXPECT_GE(data->SetupScript(), 0x0A + 2 * 12);
  EXPECT_GT(data->EventScript(), data->SetupScript());  // the empty one the builder adds
}

TEST(BattleData, DamagedHeadersAreRefusedWithTheReason) {
  const Bytes good = TwoPositionBlock();
  struct Case {
    size_t field;
    uint16_t value;
    const char* reason;
  };
  const uint16_t size = static_cast<uint16_t>(good.size());
  // The values sit on the edges: 9 is the last offset inside the 10-byte header, and the block's
  // own size is the first offset past its end.
  const Case cases[] = {
      {BattleData::kSetupScript, 0, "set-up script lies inside the header"},
      {BattleData::kSetupScript, 9, "set-up script lies inside the header"},
      {BattleData::kSetupScript, size, "set-up script lies outside"},
      {BattleData::kEventScript, size, "event script lies outside"},
      {BattleData::kNameTable, 0xFFFF, "name table lies outside"},
  };
  for (const Case& c : cases) {
    Bytes bytes = good;
    // Header fields are little-endian, low byte first.
    bytes[c.field] = static_cast<uint8_t>(c.value);
    bytes[c.field + 1] = static_cast<uint8_t>(c.value >> 8);
    const ScriptBlock block(bytes);
    std::string error;
    EXPECT_FALSE(BattleData::Open(block.Span(), &error)) << c.reason;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
  // The header and one position record: 22 bytes.
  const ScriptBlock shortest(Bytes(good.begin(), good.begin() + 21));
  std::string error;
  EXPECT_FALSE(BattleData::Open(shortest.Span(), &error));
  EXPECT_NE(error.find("shorter than its header"), std::string::npos);
}

TEST(BattleData, PositionsRunToTheFirstThingTheHeaderNames) {
  Bytes bytes(0x0A + 12 * 3 + 5, 0);
  // The set-up script starts at 37, which leaves 27 bytes behind the header: two records of 12,
  // with the 3 left over not counted.
  bytes[BattleData::kSetupScript] = 0x0A + 12 * 2 + 3;  // mid-record: two whole records
  std::string error;
  const ScriptBlock a(bytes);
  ASSERT_TRUE(BattleData::Open(a.Span(), &error)) << error;
  EXPECT_EQ(BattleData::Open(a.Span(), &error)->PositionCount(), 2u);
  // Now the script starts at 50, the last byte of the 51-byte block, and the 40 bytes before it
  // hold three whole records.
  bytes[BattleData::kSetupScript] = 0x0A + 12 * 3 + 4;
  bytes[BattleData::kNameTable] = 3;  // inside the header: not an end of the positions
  const ScriptBlock b(bytes);
  EXPECT_EQ(BattleData::Open(b.Span(), &error)->PositionCount(), 3u);
}

TEST(BattleData, RecordsAndTextsMustLieWholeInsideTheBlock) {
  Bytes bytes(100, 0x11);
  bytes[99] = 0;
  const ScriptBlock block(bytes);
  // A monster record is 56 bytes, so offset 44 is the last that fits. SIZE_MAX + 56 would wrap to
  // 55, which looks inside the block and must still be refused.
  EXPECT_TRUE(ReadMonsterRecord(block.Span(), 100 - 56));
  EXPECT_FALSE(ReadMonsterRecord(block.Span(), 100 - 55));
  EXPECT_FALSE(ReadMonsterRecord(block.Span(), SIZE_MAX));
  const std::optional<MonsterRecord> m = ReadMonsterRecord(block.Span(), 44);
  // The value's zero top byte is the terminator at 99, so this field is the record's last four
  // bytes.
  EXPECT_EQ(m->U32(MonsterRecord::kRewardR), 0x00111111u);
  EXPECT_TRUE(ReadBattleObjectRecord(block.Span(), 100 - 18));
  EXPECT_FALSE(ReadBattleObjectRecord(block.Span(), 100 - 17));
  EXPECT_EQ(ReadBattleText(block.Span(), 97)->size(), 2u);
  // A text that starts on its terminator is empty, which differs from the missing text one byte
  // further on.
  EXPECT_EQ(ReadBattleText(block.Span(), 99)->size(), 0u);
  EXPECT_FALSE(ReadBattleText(block.Span(), 100));
  bytes[99] = 0x11;
  const ScriptBlock unterminated(bytes);
  EXPECT_FALSE(ReadBattleText(unterminated.Span(), 0));
}

TEST(BattleData, ANameWhoseEntryOrTextLeavesTheBlockIsNone) {
  Bytes bytes = TwoPositionBlock();
  const size_t table = bytes[BattleData::kNameTable] | bytes[BattleData::kNameTable + 1] << 8;
  bytes[table] = 0xF0;  // entry 0 points past the block
  bytes[table + 1] = 0xFF;
  const ScriptBlock block(bytes);
  std::string error;
  const std::optional<BattleData> data = BattleData::Open(block.Span(), &error);
  // A bad name entry does not stop the block from opening; it shows only when that name is asked
  // for, and its neighbour still reads.
  ASSERT_TRUE(data);
  EXPECT_FALSE(data->Name(0));
  EXPECT_TRUE(data->Name(1));
  // Entries are two bytes. With 7 bytes left from the table on, this gives index 3, whose second
  // byte would already be outside.
  EXPECT_FALSE(data->Name((bytes.size() - table) / 2));  // the entry itself past the end
}

}  // namespace
}  // namespace zr3
