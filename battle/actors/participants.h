// The battle's participants as the rules see them: empty and occupied slots, the sides that
// every target choice works with, the speed classes, the element bits and the attack styles.
#pragma once

#include <cstddef>
#include <cstdint>

#include "state/battle_actors.h"
#include "state/battle_char.h"

namespace zr3 {

// Slots 6-13 the enemies, 14 a summoned ally, 15 the participant whose HP several bodies share.
constexpr size_t kFirstEnemySlot = 6;
constexpr size_t kLastEnemySlot = 13;
constexpr size_t kSummonSlot = 14;
constexpr size_t kSharedHpSlot = 15;

// The attack styles (the kind field).
namespace ActorKind {
constexpr uint16_t kMelee = 0;
constexpr uint16_t kMagicReturning = 2;
constexpr uint16_t kMagicAdjacent = 3;
constexpr uint16_t kOwnCasting = 4;
constexpr uint16_t kRanged160 = 0x1001;
constexpr uint16_t kRanged176 = 0x1002;
constexpr uint16_t kRanged161 = 0x1003;
constexpr uint16_t kRanged162 = 0x1004;
constexpr uint16_t kRanged1 = 0x1005;
constexpr uint16_t kRanged163 = 0x1006;  // its HP mirrored to the party slot of character 16
constexpr uint16_t kCharge = 0x1007;
constexpr uint16_t kMagicAdjacent2 = 0x1008;
constexpr uint16_t kSummoned = 0x1009;
constexpr uint16_t kStraightDistance = 0x100A;
constexpr uint16_t kDesperate = 0x100B;
constexpr uint16_t kReach2 = 0x2000;
constexpr uint16_t kSpecial = 0xFF00;  // run by the monster behaviours
}  // namespace ActorKind

// Rows of the element affinity table, and the size classes every size table has (footprints,
// pass maps, hit boxes, markers, shadows).
constexpr uint8_t kElementClasses = 7;
constexpr uint8_t kSizeClasses = 10;

// Every slot empty (id word 0x80), no monster id, no body; the rest zero.
void ClearBattleChars();
bool IsOccupied(const BattleChar& c);
// The ActorRecord that shows the participant, or BattleChar::kNoBody when it has none.
int32_t BodyOf(const BattleChar& c);

// The side masks are in state/battle_sides.h, the speed classes in battle/grid/step_timing.h.

// The bit of element digit n (digit 0 and digits past 8 have none).
uint32_t ElementMaskOf(uint32_t digit);

// The starting animation phase of a body: Random(period + 1). A period that no opcode set (below
// 0, or too large for the generator's 16-bit range) gives phase 0 after a draw of Random(1), so
// the generator advances as for any other body.
int32_t StartingAnimPhase(int32_t period);

}  // namespace zr3
