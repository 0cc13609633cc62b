// The battle data block: one archive entry per battle, loaded into Scenario at 0xF000, holding
// the battle's music, its set-up and event scripts, its position records, names, monster and
// object records. Every offset is relative to the block, which is also the scripts' base; every
// read is checked against the block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "battle/data/battle_records.h"

namespace zr3 {

// The 12-byte position record chosen by the battle command's position index.
struct BattlePosition {
  uint16_t field_x = 0;  // added to the origin of the leader's map block
  uint16_t field_y = 0;
  uint16_t drop_item = 0;
  uint16_t drop_chance = 0;  // percent
  uint16_t chip_banks = 0;   // list offsets in the block
  uint16_t chip_sets = 0;
};

class BattleData {
 public:
  static constexpr size_t kMusic = 0x00;
  static constexpr size_t kEventScript = 0x02;
  static constexpr size_t kSetupScript = 0x04;
  static constexpr size_t kNameTable = 0x06;
  static constexpr size_t kPositions = 0x0A;
  static constexpr size_t kPositionSize = 12;

  // The block with its header checked: nullopt, with the reason in *error, when it cannot hold
  // the header and one position record, the set-up script lies in the header, or a script or
  // the name table lies outside the block. An event script at offset 0 is none.
  static std::optional<BattleData> Open(std::span<const uint8_t> block, std::string* error);

  std::span<const uint8_t> Block() const { return block_; }
  uint16_t Music() const;
  uint16_t EventScript() const;
  uint16_t SetupScript() const;

  // The position records run from 0x0A to the first script or table the header names (or to
  // the block's end): whole records only.
  size_t PositionCount() const { return position_count_; }
  std::optional<BattlePosition> Position(size_t index) const;
  // Name nameIndex of the name table, CP932 without its terminator; nullopt when its entry or
  // its text is not inside the block, or the text has no terminator there.
  std::optional<std::span<const uint8_t>> Name(size_t index) const;

 private:
  explicit BattleData(std::span<const uint8_t> block);

  std::span<const uint8_t> block_;
  size_t position_count_ = 0;
};

// Records and texts at an offset of a block; nullopt when they do not lie whole inside it.
std::optional<MonsterRecord> ReadMonsterRecord(std::span<const uint8_t> block, size_t offset);
std::optional<BattleObjectRecord> ReadBattleObjectRecord(std::span<const uint8_t> block,
                                                         size_t offset);
// The zero-terminated text at offset, without its terminator.
std::optional<std::span<const uint8_t>> ReadBattleText(std::span<const uint8_t> block,
                                                       size_t offset);

// Loads the archive entry BattleNumber into the battle data buffer; false (after the bad-entry
// screen) when it cannot be read.
bool LoadBattleEntry();
// The loaded block with its header checked; a damaged header is reported.
std::optional<BattleData> OpenBattleData();

// One line on stderr naming the battle and what is damaged; later reports of the same set-up
// stay silent. The set-up that sees one starts no battle.
void ReportDamagedBattleData(const std::string& what);
bool BattleDataDamaged();
// Forgets an earlier report: a new battle's set-up starts.
void ResetBattleDataDamage();

}  // namespace zr3
