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
  static constexpr uint16_t kSlotBits = 0x000F;
  static constexpr uint16_t kPartySide = 0x0010;
  static constexpr uint16_t kEnemySide = 0x0020;
  static constexpr uint16_t kThirdSide = 0x0040;
  static constexpr uint16_t kSideBits = 0x0070;
  static constexpr uint16_t kAbsent = 0x0080;
  static constexpr uint16_t kDrawnAsMonster = 0x2000;
  static constexpr uint16_t kPlacedInFormation = 0x4000;

  // No ActorRecord shows the participant (kActorLink).
  static constexpr int32_t kNoBody = -1;
  // No target, command target or monster id.
  static constexpr uint16_t kNone = 0xFFFF;
};

// Bits of the battleFlags word.
namespace BattleFlag {
constexpr uint16_t kVanishes = 0x0004;
constexpr uint16_t kStateChanged = 0x0010;
constexpr uint16_t kUntargetable = 0x0020;
constexpr uint16_t kDying = 0x0040;
constexpr uint16_t kDead = 0x0080;
constexpr uint16_t kNoKnockback = 0x0100;
constexpr uint16_t kKnockedBack = 0x0200;
constexpr uint16_t kTinted = 0x0400;
constexpr uint16_t kNoSleep = 0x0800;
constexpr uint16_t kNoStatusMagic = 0x1000;
constexpr uint16_t kSharesHp = 0x4000;  // HP mirrored to slot 15
constexpr uint16_t kImmune = 0x8000;
}  // namespace BattleFlag

// Bits of the status word.
namespace BattleStatus {
constexpr uint32_t kPoison = 0x0001;
constexpr uint32_t kAsleep = 0x0002;
constexpr uint32_t kStopped = 0x0004;
constexpr uint32_t kSidesSwapped = 0x0008;
constexpr uint32_t kAttackUp = 0x0010;
constexpr uint32_t kStrongHits = 0x0020;
constexpr uint32_t kDefenceUp = 0x0040;
constexpr uint32_t kEvasion = 0x0080;
constexpr uint32_t kQuick = 0x0100;
constexpr uint32_t kSlow = 0x0200;
constexpr uint32_t kReflect = 0x0400;
constexpr uint32_t kHidden = 0x0800;
constexpr uint32_t kDeepSleep = 0x1000;
constexpr uint32_t kPetrified = 0x2000;
constexpr uint32_t kRegeneration = 0x4000;
// The groups the rules test.
constexpr uint32_t kCannotAct = 0x3006;
constexpr uint32_t kFrozen = 0x2004;
constexpr uint32_t kCurable = 0x200F;
}  // namespace BattleStatus

// Bits of the control word.
namespace BattleControl {
constexpr uint16_t kActsAlone = 0x0001;
constexpr uint16_t kApproaching = 0x0002;
constexpr uint16_t kAutomatic = 0x0004;
}  // namespace BattleControl

// Bits of the tactics byte.
namespace BattleTactics {
constexpr uint8_t kMagicTactic = 0x03;
constexpr uint8_t kMayHeal = 0x04;
constexpr uint8_t kKeepOutOfOpponentsThird = 0x08;
constexpr uint8_t kKeepInOwnRearThird = 0x10;
constexpr uint8_t kTargetIsCell = 0x40;
constexpr uint8_t kQueued = 0x80;
}  // namespace BattleTactics

// Bits of the behaviour word.
namespace BattleBehaviour {
constexpr uint16_t kRetreatBelow60 = 0x0002;
constexpr uint16_t kRetreatBelow100 = 0x0008;
constexpr uint16_t kWanders = 0x0010;
constexpr uint16_t kRests = 0x0020;
constexpr uint16_t kNeverRetreats = 0x0080;
constexpr uint16_t kNeverWalks = 0x0100;
constexpr uint16_t kFast = 0x0200;
constexpr uint16_t kStandsStill = 0x0400;
constexpr uint16_t kRetreatKeepsTargeting = 0x0800;
constexpr uint16_t kSlow = 0x1000;
}  // namespace BattleBehaviour

}  // namespace zr3
