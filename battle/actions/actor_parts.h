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

// Puts the body on a field cell at once (cell, fine position and map block); the parts linked
// behind it move with it.
struct FieldCell;
void SnapBodyToCell(const BattleChar& actor, FieldCell cell);
// Sets the body's height above the ground; the linked parts follow.
void SetBodyHeight(const BattleChar& actor, int32_t height);
// Sets or clears bits of the body's attribute word.
void SetBodyAttributes(const BattleChar& actor, int32_t bits);
void ClearBodyAttributes(const BattleChar& actor, int32_t bits);

// Turns the body to a direction (0, 2, 4, 6): its facing and the facing bits of its frame.
void FaceDirection(const BattleChar& actor, uint32_t direction);

// Sets or clears bits of the control word.
void SetControlBits(BattleChar& actor, uint16_t bits);
void ClearControlBits(BattleChar& actor, uint16_t bits);
// Enters state 13 for a rest of so many counts.
void Rest(BattleChar& actor, uint32_t counts);
// Gives the action up: state 33, which ends it.
void Abandon(BattleChar& actor);

// The participant's target slot when it names one (not a cell, not none), else -1.
int32_t TargetSlot(const BattleChar& actor);
// The target's record; a participant without a target slot gets an empty record (HP 0).
const BattleChar& TargetOf(const BattleChar& actor);
bool IsQueued(const BattleChar& actor);

// The counts of the casting wait of the participant's move: its cast time, at least 1 so that
// the wait ends.
uint16_t CastCountOf(const BattleChar& actor);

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
