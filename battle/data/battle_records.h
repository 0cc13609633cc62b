// The fixed-size records of a battle data block: the monster record that an enemy is made from
// and the object record of a scripted participant's body.
#pragma once

#include <cstddef>
#include <cstdint>

#include "state/byte_record.h"

namespace zr3 {

class MonsterRecord : public ByteRecord<56> {
 public:
  static constexpr size_t kHp = 0x00;
  static constexpr size_t kMaxHp = 0x04;
  static constexpr size_t kMp = 0x08;
  static constexpr size_t kMaxMp = 0x0C;
  static constexpr size_t kNameIndex = 0x10;
  static constexpr size_t kLevel = 0x12;
  static constexpr size_t kAttack = 0x14;
  static constexpr size_t kDefence = 0x16;
  static constexpr size_t kLuck = 0x18;
  static constexpr size_t kSpeed = 0x1A;
  static constexpr size_t kMagicPower = 0x1C;
  static constexpr size_t kMagicDefence = 0x1E;
  static constexpr size_t kKind = 0x20;
  static constexpr size_t kMonsterId = 0x22;
  static constexpr size_t kBehaviour = 0x24;
  static constexpr size_t kSizeClass = 0x26;
  static constexpr size_t kBodyHeight = 0x27;
  static constexpr size_t kElementClass = 0x28;
  static constexpr size_t kExp = 0x2A;
  static constexpr size_t kMoves = 0x2C;  // four bytes
  static constexpr size_t kElementMask = 0x30;
  static constexpr size_t kRewardR = 0x34;
};

// Nine u16: map block x, y; cell x, y in the block; height; pattern base; frame (its low two
// bits are the facing / 2); chip bank; attribute word.
class BattleObjectRecord : public ByteRecord<18> {
 public:
  static constexpr size_t kBlockX = 0x00;
  static constexpr size_t kBlockY = 0x02;
  static constexpr size_t kCellX = 0x04;
  static constexpr size_t kCellY = 0x06;
  static constexpr size_t kHeight = 0x08;
  static constexpr size_t kPatternBase = 0x0A;
  static constexpr size_t kFrame = 0x0C;
  static constexpr size_t kChipBank = 0x0E;
  static constexpr size_t kAttributes = 0x10;
};

}  // namespace zr3
