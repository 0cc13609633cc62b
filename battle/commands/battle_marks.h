// What every battle cursor shares: the marks on actors and status panels, where the party
// panels lie for the pointer, and the actor hit boxes that find the participant under the
// pointer on the battle field.
#pragma once

#include <cstddef>
#include <cstdint>

#include "state/battle_char.h"

namespace zr3 {

// Bits of an actor record's display word.
constexpr int32_t kActorMarkPointed = 0x8000;    // under the cursor
constexpr int32_t kActorMarkCommanded = 0x4000;  // the member whose command is being chosen

// Clears bits 14 and 15 of the actor records 0-15 in use, every enemy panel border and the
// target bit of the six party panel marks.
void ClearBattleMarks();
// Sets the bit in the display word of the record when it is in use (state word bit 7 clear).
void MarkActorRecord(int32_t record, int32_t bit);

// The party slot's panel: 216 x 35 pixels from its corner, both edges included.
bool PartyPanelContains(size_t slot, int32_t px, int32_t py);

struct ActorHitBox {
  int32_t left = 0;
  int32_t top = 0;
  int32_t width = 0;
  int32_t height = 0;
  // left < px <= left + width and top < py <= top + height.
  bool Contains(int32_t px, int32_t py) const;
};
// The box of the participant's body on the screen; empty when it has no body.
ActorHitBox HitBoxOf(const BattleChar& who);

// Among the battle slots whose bit is set in slots, the one whose box holds the pointer with
// its centre nearest (horizontal plus vertical distance; the lower slot on a tie); -1 for none.
int32_t PickActorByHitBoxes(uint32_t slots, int32_t px, int32_t py);

}  // namespace zr3
