/*
 * Holds the magic records in one vector, filled from a content table, and answers lookups on it.
 * LoadMagicTable passes the schema to the content loader, and the accept step builds a full set of
 * records before it replaces the stored one; until then default records are read. The record
 * accessors go through GetMagicData, so an id outside the table gives record 0 and no caller needs
 * a range check. Cost, cast time and power are then scaled by what the caster wears, in
 * whole-number arithmetic that rounds down.
 */
#include "rules/magic_table.h"

#include <vector>

#include "engine/text_table.h"
#include "engine/work_areas.h"
#include "rules/equipment.h"
#include "state/game_state.h"

namespace zr3 {

namespace {

using GS = GameState;

constexpr int32_t kCostItem80 = 279;
constexpr int32_t kCostItem60 = 280;
constexpr int32_t kCastTimeItem = 281;
constexpr int32_t kPowerItem = 282;
constexpr uint16_t kQuickKindA = 0x1002;
constexpr uint16_t kQuickKindB = 0x1009;
constexpr uint16_t kPartySide = BattleChar::kPartySide;
constexpr uint16_t kSlotBits = 0x0F;

// A lone terminator. MagicHelpText starts here and comes back here for an id outside the table, so
// its reader finds an empty text and not a null pointer.
const uint8_t kNoText[1] = {0};

using MagicRecords = std::vector<MagicRecord>;

// The vector is built at the first call and holds kMagicCount records from then on; GetMagicData
// relies on that size when it indexes.
MagicRecords& Records() {
  static MagicRecords records(kMagicCount);
  return records;
}

// The values are positions in kMagicColumns, so both lists must keep the same order.
enum Column {
  kId,
  kName,
  kFlags,
  kCategory,
  kRange,
  kTarget,
  kCastTime,
  kMpCost,
  kLevel,
  kAnim,
  kPower
};

// AcceptMagic indexes by id with no check of its own, so the id bounds must stay within
// kMagicCount.
constexpr TableColumn kMagicColumns[] = {
    {.name = "id", .type = ColumnType::Int, .min = 0, .max = kMagicCount - 1},
    {.name = "name", .type = ColumnType::Text, .min = 0, .max = 32},
    {.name = "flags", .type = ColumnType::Int, .min = 0, .max = 0xFF},
    {.name = "category", .type = ColumnType::Int, .min = 0, .max = 7},
    {.name = "range", .type = ColumnType::Int, .min = 0, .max = 0xFF},
    {.name = "target", .type = ColumnType::Int, .min = 0, .max = 3},
    {.name = "cast_time", .type = ColumnType::Int, .min = 0, .max = 0xFF},
    {.name = "mp_cost", .type = ColumnType::Int, .min = 0, .max = 0xFF},
    {.name = "level", .type = ColumnType::Int, .min = 0, .max = 0xFF},
    {.name = "anim", .type = ColumnType::Int, .min = 0, .max = 0xFF},
    {.name = "power", .type = ColumnType::Int, .min = 0, .max = 0xFFFF},
};

MagicRecord ReadMagic(const TableRow& row) {
  // The narrowing loses nothing: the widest column ends at 0xFFFF.
  auto value = [&](Column c) { return static_cast<int32_t>(row.Int(c)); };
  return MagicRecord{.id = value(kId),
                     .name = row.Text(kName),
                     .flags = value(kFlags),
                     .category = value(kCategory),
                     .range = value(kRange),
                     .target = value(kTarget),
                     .cast_time = value(kCastTime),
                     .mp_cost = value(kMpCost),
                     .level = value(kLevel),
                     .anim = value(kAnim),
                     .power = value(kPower)};
}

// Record 0, given or not, stands in for every id the file leaves out.
bool AcceptMagic(const ContentTable& table, std::string* /*error*/) {
  MagicRecord empty;
  // A pass of its own finds row 0 first, because the vector is filled with it before the other
  // rows are placed, wherever row 0 stands in the file.
  for (const TableRow& row : table.rows()) {
    if (row.Int(kId) == 0) empty = ReadMagic(row);
  }
  MagicRecords records(kMagicCount, empty);
  for (const TableRow& row : table.rows()) {
    MagicRecord record = ReadMagic(row);
    // std::move is only a cast and ids are plain integers, so the index is still the record's own
    // id.
    records[static_cast<size_t>(record.id)] = std::move(record);
  }
  // The old records go here, and with them any reference from GetMagicData or pointer from
  // GetMagicName taken before.
  Records() = std::move(records);
  return true;
}

// A modifier item counts for a caster on the party side that wears it in its party slot.
bool CasterWears(const BattleChar& caster, int32_t item) {
  const uint16_t word = caster.U16(BattleChar::kIdWord);
  // For a caster off the party side the test stops early, so its low four bits are not taken for a
  // party slot.
  return (word & kPartySide) != 0 && IsEquippedBy(item, word & kSlotBits);
}

}  // namespace

const uint8_t* MagicHelpText = kNoText;

constexpr TableSchema kMagicTableSchema{.file = "magic.txt",
                                        .columns = kMagicColumns,
                                        .max_rows = kMagicCount,
                                        .keyed = true,
                                        .accept = AcceptMagic};

bool LoadMagicTable() {
  return LoadContentTable(kMagicTableSchema);
}

const MagicRecord& GetMagicData(int32_t id) {
  return Records()[id >= 0 && id < kMagicCount ? static_cast<size_t>(id) : 0];
}

const char* GetMagicName(int32_t id) {
  return GetMagicData(id).name.c_str();
}

int32_t GetMagicMpCost(int32_t id, const BattleChar& caster) {
  int32_t percent = 100;
  // Item 279 is tested first, so a caster with both items pays 80 %, not 60 %. A cost of 7 becomes
  // 560 / 100 = 5.
  if (CasterWears(caster, kCostItem80)) {
    percent = 80;
  } else if (CasterWears(caster, kCostItem60)) {
    percent = 60;
  }
  return GetMagicData(id).mp_cost * percent / 100;
}

int32_t GetMagicCastTime(int32_t id, const BattleChar& caster) {
  int32_t percent = CasterWears(caster, kCastTimeItem) ? 60 : 100;
  const uint16_t kind = caster.U16(BattleChar::kKind);
  // The percentage is halved, not the time: with the item 60 becomes 30, and a cast time of 25
  // gives 750 / 100 = 7.
  if (kind == kQuickKindA || kind == kQuickKindB) percent /= 2;
  return GetMagicData(id).cast_time * percent / 100;
}

int32_t GetMagicPower(int32_t id, const BattleChar& caster) {
  const int32_t power = GetMagicData(id).power;
  // Multiplying first keeps the half: 33 gives 4950 / 100 = 49. The largest power, 65,535, stays
  // far inside 32 bits.
  return CasterWears(caster, kPowerItem) ? power * 150 / 100 : power;
}

int32_t GetMagicAnim(int32_t id) {
  return GetMagicData(id).anim;
}

int32_t GetMagicCategoryColor(int32_t id) {
  return 16 + GetMagicData(id).category;
}

void SelectMagicMessage(int32_t id) {
  // Callers pass ids of the move lists; an id outside the table or an offset outside the texts
  // reads as empty.
  MagicHelpText =
      id >= 0 && id < kMagicCount
          ? TableTextOrEmpty(WorkAreaBytes(WorkArea::MagicMessage), static_cast<size_t>(id))
          : kNoText;
}

int FindPartySlot(int32_t character_id) {
  for (size_t slot = 0; slot < GS::kPartySlotCount; ++slot) {
    if (CurrentState.I32(GS::PartySlot(slot)) == character_id) return static_cast<int>(slot);
  }
  return -1;
}

namespace detail {

void ForgetMagicTable() {
  // A full set of default records, not an empty vector, since lookups index without asking for the
  // size.
  Records() = MagicRecords(kMagicCount);
}

}  // namespace detail

}  // namespace zr3
