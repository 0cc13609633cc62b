// The 116-byte character record: the battle's participants and, in the same layout, the member
// records of the game state that save files store.
#pragma once

#include <cstddef>
#include <cstdint>

#include "state/byte_record.h"

namespace zr3 {

class BattleChar : public ByteRecord<116> {
 public:
  static constexpr size_t kIdWord = 0x00;  // battle slot, side bits, 0x80 absent, member id
  static constexpr size_t kBattleFlags = 0x02;
  static constexpr size_t kNameIndex = 0x04;  // members: the character id
  static constexpr size_t kLevel = 0x06;
  static constexpr size_t kAttack = 0x08;
  static constexpr size_t kDefence = 0x0A;
  static constexpr size_t kLuck = 0x0C;
  static constexpr size_t kSpeed = 0x0E;
  static constexpr size_t kMagicPower = 0x10;
  static constexpr size_t kMagicDefence = 0x12;
  static constexpr size_t kKind = 0x14;
  static constexpr size_t kCommandTarget = 0x16;  // 0xFFFF none
  static constexpr size_t kHp = 0x18;
  static constexpr size_t kMaxHp = 0x1C;
  static constexpr size_t kMp = 0x20;
  static constexpr size_t kMaxMp = 0x24;
  static constexpr size_t kExp = 0x28;
  static constexpr size_t kElementMask = 0x2C;
  static constexpr size_t kRewardR = 0x30;
  static constexpr size_t kTintIndex = 0x34;
  static constexpr size_t kHopFrame = 0x38;
  static constexpr size_t kMagicCell = 0x3C;
  static constexpr size_t kStatus = 0x40;
  static constexpr size_t kPartner = 0x44;
  static constexpr size_t kBodyHeight = 0x48;
  static constexpr size_t kBehaviour = 0x4A;
  static constexpr size_t kFlashColour = 0x4C;
  static constexpr size_t kWait = 0x4E;
  static constexpr size_t kStateFrame = 0x50;
  static constexpr size_t kCharId = 0x52;
  static constexpr size_t kMoves = 0x54;  // four bytes
  static constexpr size_t kMove = 0x58;
  static constexpr size_t kSavedMove = 0x5A;
  static constexpr size_t kTarget = 0x5C;  // 0xFFFF none
  static constexpr size_t kSavedTarget = 0x5E;
  static constexpr size_t kSpeedClass = 0x60;
  static constexpr size_t kStepPhase = 0x61;
  static constexpr size_t kControl = 0x62;
  static constexpr size_t kPushDir = 0x64;
  static constexpr size_t kState = 0x66;
  static constexpr size_t kNextState = 0x67;
  static constexpr size_t kElementClass = 0x68;
  static constexpr size_t kSubCounter = 0x69;
  static constexpr size_t kTactics = 0x6A;
  static constexpr size_t kFlashFrames = 0x6B;
  static constexpr size_t kCommand = 0x6C;
  static constexpr size_t kCommandParam = 0x6E;
  // The index (0-127) of the ActorRecord that shows the participant; never an address, so the
  // member records survive a save file unchanged.
  static constexpr size_t kActorLink = 0x70;

  // Bits of the id word.
  static constexpr uint16_t kPartySide = 0x0010;
  static constexpr uint16_t kEnemySide = 0x0020;
  static constexpr uint16_t kThirdSide = 0x0040;
  static constexpr uint16_t kAbsent = 0x0080;
};

}  // namespace zr3
