// What the battle's magic menus ask of a magic: the status bit it sets, and the target of a
// magic chosen from a member's battle move list.
#pragma once

#include <cstdint>

namespace zr3 {

// The bit that a status magic sets in its target's status word; 0 for every other id.
uint32_t GetMagicStatusBit(int32_t magic);

// After the member with character id chose the magic: the target by the magic's target type
// (the target cursor, a destination cell, or none), then the member's next state, saved move
// and target, and its command. False when the player cancelled or the character is not in the
// party.
bool ChooseBattleMagicTarget(int32_t character_id, int32_t magic);

}  // namespace zr3
