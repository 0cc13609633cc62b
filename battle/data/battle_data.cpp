/*
 * Reads the parts of a battle data block, testing each offset against the block before its bytes
 * are used. LoadBattleEntry has to fill the buffer first; OpenBattleData then checks the header
 * and returns a BattleData, a view that owns no bytes and is good only as long as the buffer keeps
 * them. Damage is latched in one flag: the first report sets it and prints, and
 * ResetBattleDataDamage clears it for the next set-up.
 */
#include "battle/data/battle_data.h"

#include <algorithm>
#include <cstdio>

#include "battle/battle_main.h"
#include "engine/archive.h"
#include "engine/loaders.h"
#include "state/little_endian.h"

namespace zr3 {

namespace {

bool Damaged = false;

// Written as a subtraction so that a large offset plus size cannot wrap round; the first test
// keeps the subtraction from going below zero. In a 100-byte block, offset 98 with size 4 fails
// because 4 > 2.
bool Fits(std::span<const uint8_t> block, size_t offset, size_t size) {
  return offset <= block.size() && size <= block.size() - offset;
}

uint16_t WordAt(std::span<const uint8_t> block, size_t offset) {
  return Fits(block, offset, 2) ? LoadLe16(block.data() + offset) : 0;
}

template <typename Record>
std::optional<Record> ReadRecord(std::span<const uint8_t> block, size_t offset) {
  if (!Fits(block, offset, Record::kSize)) return std::nullopt;
  Record r;
  std::copy_n(block.begin() + static_cast<std::ptrdiff_t>(offset), Record::kSize, r.Bytes());
  return r;
}

}  // namespace

BattleData::BattleData(std::span<const uint8_t> block) : block_(block) {
  size_t end = block.size();
  // Offsets below 0x0A, such as an event script of 0, do not bound the records. With the others at
  // 0x2E and 0x60 the records end at 46, giving (46 - 10) / 12 = 3. Open has made sure of 22
  // bytes, so the difference cannot wrap.
  for (size_t field : {kEventScript, kSetupScript, kNameTable}) {
    const size_t offset = WordAt(block, field);
    if (offset >= kPositions) end = std::min(end, offset);
  }
  position_count_ = (end - kPositions) / kPositionSize;
}

// error must point at a string: each failure writes its reason there, and success leaves it alone.
std::optional<BattleData> BattleData::Open(std::span<const uint8_t> block, std::string* error) {
  if (!Fits(block, 0, kPositions + kPositionSize)) {
    *error = "the block is shorter than its header and one position record";
    return std::nullopt;
  }
  constexpr struct {
    size_t field;
    const char* name;
  } kOffsets[] = {{kEventScript, "the event script"},
                  {kSetupScript, "the set-up script"},
                  {kNameTable, "the name table"}};
  if (WordAt(block, kSetupScript) < kPositions) {
    *error = "the set-up script lies inside the header";
    return std::nullopt;
  }
  for (const auto& o : kOffsets) {
    if (WordAt(block, o.field) >= block.size()) {
      *error = std::string(o.name) + " lies outside the block";
      return std::nullopt;
    }
  }
  return BattleData(block);
}

uint16_t BattleData::Music() const {
  return WordAt(block_, kMusic);
}

uint16_t BattleData::EventScript() const {
  return WordAt(block_, kEventScript);
}

uint16_t BattleData::SetupScript() const {
  return WordAt(block_, kSetupScript);
}

std::optional<BattlePosition> BattleData::Position(size_t index) const {
  if (index >= position_count_) return std::nullopt;
  const size_t at = kPositions + index * kPositionSize;
  return BattlePosition{WordAt(block_, at),     WordAt(block_, at + 2), WordAt(block_, at + 4),
                        WordAt(block_, at + 6), WordAt(block_, at + 8), WordAt(block_, at + 10)};
}

std::optional<std::span<const uint8_t>> BattleData::Name(size_t index) const {
  const size_t entry = size_t{WordAt(block_, kNameTable)} + 2 * index;
  // The index itself is bounded because 2 * index could wrap for a huge one and land on an entry
  // that fits.
  if (index > block_.size() || !Fits(block_, entry, 2)) return std::nullopt;
  return ReadBattleText(block_, WordAt(block_, entry));
}

std::optional<MonsterRecord> ReadMonsterRecord(std::span<const uint8_t> block, size_t offset) {
  return ReadRecord<MonsterRecord>(block, offset);
}

std::optional<BattleObjectRecord> ReadBattleObjectRecord(std::span<const uint8_t> block,
                                                         size_t offset) {
  return ReadRecord<BattleObjectRecord>(block, offset);
}

std::optional<std::span<const uint8_t>> ReadBattleText(std::span<const uint8_t> block,
                                                       size_t offset) {
  // The result is a view into the block. A zero as the first byte gives an empty text, which is
  // not nullopt.
  if (offset >= block.size()) return std::nullopt;
  const std::span<const uint8_t> rest = block.subspan(offset);
  const auto end = std::find(rest.begin(), rest.end(), uint8_t{0});
  if (end == rest.end()) return std::nullopt;
  return rest.first(static_cast<size_t>(end - rest.begin()));
}

bool LoadBattleEntry() {
  return LoadEntry(BattleDataBuffer(), static_cast<int32_t>(BattleNumber));
}

std::optional<BattleData> OpenBattleData() {
  std::string error;
  std::optional<BattleData> data = BattleData::Open(BattleDataBuffer(), &error);
  if (!data) ReportDamagedBattleData(error);
  return data;
}

void ReportDamagedBattleData(const std::string& what) {
  if (Damaged) return;
  Damaged = true;
  std::fprintf(stderr, "zr3: battle data 0x%04X is damaged: %s; the battle does not start\n",
               BattleNumber, what.c_str());
}

bool BattleDataDamaged() {
  return Damaged;
}

void ResetBattleDataDamage() {
  Damaged = false;
}

}  // namespace zr3
