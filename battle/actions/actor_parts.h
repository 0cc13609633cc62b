// What the action states and the decisions read and change of a participant besides its record:
// its body's frame and walk cycle, its move list, its HP as a percentage, and which side it is on.
#pragma once

#include <cstdint>
#include <vector>

#include "state/battle_char.h"

namespace zr3 {

// The body's frame: the facing in the low two bits, pose p shown as 4 x p + facing.
int32_t BodyFrame(const BattleChar& actor);
void SetBodyFrame(const BattleChar& actor, int32_t frame);
// The facing (0-3) that the body's frame holds.
int32_t BodyFacing(const BattleChar& actor);
// Frames per phase of the body's walk cycle.
void SetWalkCyclePeriod(const BattleChar& actor, int32_t period);

// A party member that is drawn and counted as itself, not like a monster.
bool IsPlainPartyMember(const BattleChar& actor);
bool IsEnemy(const BattleChar& actor);
// The participant's own battle slot.
uint16_t OwnSlot(const BattleChar& actor);

// The moves the participant may choose from, in order, id 0 included: a plain party member's
// battle move list (the row of its member index), else the four moves bytes.
std::vector<int32_t> ActorMoveList(const BattleChar& actor);

// HP x 100 / max HP; a participant without max HP counts as unhurt (100).
uint32_t HpPercent(const BattleChar& actor);

}  // namespace zr3
