/*
 * Ties a participant to the actor record that stands for it on the field and finds which other
 * body is in its way. BodyRecord turns the participant's link into a body index, and the readers
 * of cell and attributes work from that index. Records hold absolute map cells, so BodyCell takes
 * off the field's origin and SetBodyCell adds it back. FindActorCollision judges the body where
 * its record places it now, so a caller testing another cell writes that cell first.
 */
#include "battle/grid/battle_bodies.h"

#include <cstdlib>

#include "field/actors/actors.h"
#include "state/battle_actors.h"
#include "state/battle_state.h"
#include "state/game_state.h"

namespace zr3 {

namespace {

using GS = GameState;

// Bodies whose heights differ by more than this pass over each other.
constexpr int64_t kCollisionHeight = 48;

}  // namespace

int32_t FieldIndexOf(FieldCell c) {
  if (c.x < 0 || c.x >= kFieldColumns || c.y < 0 || c.y >= kFieldRows) return -1;
  // The last cell, (36, 22), gives 22 x 37 + 36 = 850.
  return c.y * kFieldColumns + c.x;
}

int SlotOf(const BattleChar& actor) {
  return actor.U16(BattleChar::kIdWord) & 0x0F;
}

bool Occupied(const BattleChar& actor) {
  return (actor.U16(BattleChar::kIdWord) & BattleChar::kAbsent) == 0;
}

uint32_t BodyRecord(const BattleChar& actor) {
  const uint32_t link = actor.U32(BattleChar::kActorLink);
  return link < GS::kActorSlots ? link : kNoBody;
}

uint32_t BodyAttributes(uint32_t body) {
  return static_cast<uint32_t>(ActorField(body, GS::kActorFlags));
}

uint32_t BodySizeClass(uint32_t body) {
  return static_cast<uint32_t>(ActorField(body, GS::kActorSizeClass)) & 15;
}

FieldCell BodyCell(uint32_t body) {
  return {ActorField(body, GS::kActorX) - BattleOriginX,
          ActorField(body, GS::kActorY) - BattleOriginY};
}

void SetBodyCell(uint32_t body, FieldCell c) {
  SetActorField(body, GS::kActorX, int64_t{c.x} + BattleOriginX);
  SetActorField(body, GS::kActorY, int64_t{c.y} + BattleOriginY);
}

FieldCell ParticipantCell(const BattleChar& actor) {
  return BodyCell(BodyRecord(actor));
}

// Slots are tried in ascending order, so the lowest one is returned when several bodies overlap.
int FindActorCollision(const BattleChar& actor, int ignore) {
  const uint32_t body = BodyRecord(actor);
  if (body == kNoBody || (BodyAttributes(body) & kBodyIgnoresCollisions) != 0) return kNoSlot;
  const uint16_t mask = GetActorCollisionMask(body);
  const int64_t height = ActorField(body, GS::kActorFineZ);
  for (size_t s = 0; s < kBattleSlots; ++s) {
    const BattleChar& other = BattleChars[s];
    const int slot = static_cast<int>(s);
    if (&other == &actor || slot == ignore || !Occupied(other)) continue;
    if ((other.U16(BattleChar::kBattleFlags) & 0xC0) != 0) continue;
    const uint32_t other_body = BodyRecord(other);
    if (other_body == kNoBody || other_body == body) continue;
    if ((BodyAttributes(other_body) & (kBodyIgnoresCollisions | kBodyFree)) != 0) continue;
    if (std::abs(ActorField(other_body, GS::kActorFineZ) - height) > kCollisionHeight) continue;
    // ActorsOverlap gives false when the two bodies do overlap, hence the negation.
    if (!ActorsOverlap(body, mask, other_body)) return slot;
  }
  return kNoSlot;
}

}  // namespace zr3
