/*
 * An HP of 0 becomes the start of a dying or vanishing state, and later calls tell whether that
 * state is over. kDying lets the start happen once, and kDead turns the answer to true.
 */
#include "battle/combat/actor_death.h"

#include "battle/actors/actor_states.h"
#include "battle/grid/battle_bodies.h"
#include "battle/grid/battle_movement.h"
#include "field/actors/actors.h"
#include "state/game_state.h"

namespace zr3 {

bool CheckActorDeath(BattleChar& who) {
  using BC = BattleChar;
  if (who.U32(BC::kHp) > 0) return false;
  if (const uint32_t body = BodyRecord(who); body != kNoBody) {
    SetActorField(body, GameState::kActorFineZ, 0);
  }
  const uint16_t flags =
      static_cast<uint16_t>(who.U16(BC::kBattleFlags) & ~BattleFlag::kKnockedBack);
  who.SetU16(BC::kBattleFlags, flags);
  if ((flags & BattleFlag::kDead) != 0) return true;
  if ((flags & BattleFlag::kDying) != 0) return false;
  const uint16_t control = who.U16(BC::kControl);
  // A participant caught between cells completes its step before the control bits that drive it
  // are cleared.
  if ((control & BattleControl::kApproaching) != 0 && BodyRecord(who) != kNoBody) FinishStep(who);
  who.SetU16(BC::kControl, static_cast<uint16_t>(control & ~0x07));
  who.SetU16(BC::kTarget, BC::kNone);
  SetActorState(who,
                (flags & BattleFlag::kVanishes) != 0 ? ActorState::kVanish : ActorState::kDying);
  // The flags are read again, not taken from the local copy, so a change made by SetActorState
  // survives.
  who.SetU16(BC::kBattleFlags, who.U16(BC::kBattleFlags) | BattleFlag::kDying);
  who.SetU32(BC::kStatus, 0);
  who.SetU16(BC::kWait, 0);
  return false;
}

}  // namespace zr3
