// What a fight takes from its participants: a physical hit, a single-target magic and an area
// magic, with the luck bands of weak, normal and strong hits, the element affinities, immunity,
// reflection and resistance, the hit flash, the hit sounds, the numbers and the HP mirrors.
#pragma once

#include <cstdint>

#include "state/battle_char.h"

namespace zr3 {

// Percent of the damage an element digit (0-6) does to a target of an element class (0-6); 0
// outside the table.
int32_t ElementAffinity(uint32_t element_class, uint32_t digit);

// A physical hit of attacker on target; true when the target was hit and still lives.
bool PhysicalDamage(BattleChar& attacker, BattleChar& target, bool with_sound);
// A single-target magic of the element code (two decimal digits) and power; true when the one
// that took the damage (the target, or the caster when it turned back) was hit and lives.
bool MagicDamage(BattleChar& caster, BattleChar& target, int32_t element, int32_t power,
                 bool with_sound);
// An area magic of one element digit on every opponent of the caster.
void AreaMagicDamage(BattleChar& caster, int32_t digit, int32_t power, bool with_sound);
// After an HP loss of the participant: kind 0x1006 copies its HP to the party slot of character
// 16 (when the character is in the party), a body that shares its HP (battleFlags 0x4000) to
// slot 15; the copy flashes and shows the amount.
void MirrorHpLoss(const BattleChar& who, int32_t amount);
// Reflects (status 0x0400), or is immune to a digit of the element code.
bool IsImmune(const BattleChar& who, int32_t element);

}  // namespace zr3
