/*
 * A record leaves a singly linked chain when its predecessor is pointed at its successor; both
 * indices are range-checked before any record is read.
 */
#include "battle/combat/body_parts.h"

#include "field/actors/actors.h"
#include "state/game_state.h"

namespace zr3 {

namespace {

using GS = GameState;
constexpr int32_t kFree = 0x80;

bool IsRecord(int32_t k) {
  return k >= 0 && static_cast<size_t>(k) < GS::kActorSlots;
}

}  // namespace

void UnlinkSpritePart(int32_t body, int32_t index) {
  if (!IsRecord(index) || !IsRecord(body)) return;
  if ((ActorField(static_cast<uint32_t>(body), GS::kActorFlags) & kFree) != 0) return;
  const uint32_t removed = static_cast<uint32_t>(index);
  // Read before the link is overwritten with -1 below, or the rest of the chain would be lost.
  const int32_t after = ActorField(removed, GS::kActorNextLinked);
  // A chain that comes back on itself is walked once over the records at most.
  int32_t k = body;
  for (size_t n = 0; IsRecord(k) && n < GS::kActorSlots; ++n) {
    const uint32_t r = static_cast<uint32_t>(k);
    const int32_t next = ActorField(r, GS::kActorNextLinked);
    // Removing 7 from 4, 7, 9 gives record 4 the link 9, and the walk goes on from 9.
    if (next == index) SetActorField(r, GS::kActorNextLinked, after);
    k = next == index ? after : next;
  }
  SetActorField(removed, GS::kActorFlags, kFree);
  SetActorField(removed, GS::kActorNextLinked, -1);
}

}  // namespace zr3
