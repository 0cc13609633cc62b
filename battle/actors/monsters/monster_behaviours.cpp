/*
 * Chooses the frame routine of a special participant by its monster id, 141 and 142 sharing one,
 * and writes one frame number to a whole chain of body records.
 */
#include "battle/actors/monsters/monster_behaviours.h"

#include "battle/actors/actor_states.h"
#include "battle/actors/monsters/boss_steps.h"

namespace zr3 {

void UpdateSpecialActor(BattleChar& actor) {
  switch (actor.U16(BattleChar::kCharId)) {
    case 109:
      return UpdateBoss109(actor);
    case 112:
      return UpdateBoss112(actor);
    case 138:
      return UpdateBoss138(actor);
    case 139:
      return UpdateBoss139(actor);
    case 140:
      return UpdateBoss140(actor);
    case 141:
    case 142:
      return UpdateBoss141(actor);
    case 146:
      return UpdateBoss146(actor);
    default:
      return UpdateBattleActor(actor);
  }
}

// The head needs its own write because ForEachPart begins with the record behind it.
void SetSpriteChainValue(const BattleChar& actor, int32_t frame) {
  const int32_t head = HeadOf(actor);
  SetSpriteField(head, EffectField::kFrame, frame);
  ForEachPart(head, [&](int32_t part) { SetSpriteField(part, EffectField::kFrame, frame); });
}

}  // namespace zr3
