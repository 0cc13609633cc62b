// The participants' state machine: the per-frame update of every participant (poison and
// regeneration ticks, the standing command, the queued next state, the state step and the walk),
// the state changes, and the simple states (ready, re-deciding, the commands, resting, standing
// up, recovering and the ends of actions). The action states are reached through
// ActorStateTable (actor_state_table.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "state/battle_actors.h"
#include "state/battle_char.h"

namespace zr3 {

// State numbers 0-39; a command is the number of the state to enter.
constexpr size_t kActorStateCount = 40;
namespace ActorState {
constexpr uint8_t kReady = 0;
constexpr uint8_t kCountdown = 1;
constexpr uint8_t kRedecide = 2;
constexpr uint8_t kMoveCommand = 3;
constexpr uint8_t kAttackCommand = 4;
constexpr uint8_t kMagicCommand = 5;
constexpr uint8_t kItemCommand = 6;
constexpr uint8_t kMoveRunning = 7;  // the move command's running state (no handler)
constexpr uint8_t kDying = 10;
constexpr uint8_t kKnockedBack = 11;
constexpr uint8_t kKnockedUp = 12;
constexpr uint8_t kRest = 13;
constexpr uint8_t kSplinePath = 14;
constexpr uint8_t kVanish = 15;
constexpr uint8_t kStandUp = 16;
constexpr uint8_t kRecover = 17;
constexpr uint8_t kPursue = 20;
constexpr uint8_t kMeleeAttack = 21;
constexpr uint8_t kRangedAttack = 22;
constexpr uint8_t kChargeUp = 23;
constexpr uint8_t kDashAttack = 24;
constexpr uint8_t kInvulnerableCharge = 25;
constexpr uint8_t kSupportCast = 28;
constexpr uint8_t kSummonCast = 29;
constexpr uint8_t kPrepareMagic = 30;
constexpr uint8_t kCasting = 31;
constexpr uint8_t kCastEnd = 32;
constexpr uint8_t kActionEnd = 33;
constexpr uint8_t kUseItem = 34;
constexpr uint8_t kCastAtOnce = 35;
constexpr uint8_t kComboCasting = 36;
constexpr uint8_t kHeld = 37;
constexpr uint8_t kItemEnd = 38;
}  // namespace ActorState

// A rest or countdown of this many counts never ends.
constexpr uint16_t kHoldForever = 0xFFFF;

// One frame of running time for every participant in slot order; it stops after the first one
// that starts an action (ActionInProgress).
void UpdateBattleActors();
// One frame for the queued participants only, in queue order.
void UpdateQueuedActors();
// The default per-frame logic of one participant.
void UpdateBattleActor(BattleChar& actor);
// Runs the handler of the participant's state (ActorStateTable); nothing for an empty slot.
void StepActorState(BattleChar& actor);

// SetActorState and SetActorNextState are in state/battle_actors.h.
// Enters the state and keeps the current one (its move and target) as the next state; from the
// casting state nothing is kept. The state-changed mark is left as it is.
void PushActorState(BattleChar& actor, uint8_t state);
// The standing command: the state to enter, its target slot and its move.
void SetActorCommand(BattleChar& actor, int32_t command, int32_t target, int32_t param);
void ClearActorCommand(BattleChar& actor);

// The simple states.
void StepState0(BattleChar& actor);   // ready
void StepState1(BattleChar& actor);   // countdown before pursuing
void StepState2(BattleChar& actor);   // re-decide
void StepState3(BattleChar& actor);   // move command
void StepState4(BattleChar& actor);   // attack command
void StepState5(BattleChar& actor);   // magic command
void StepState6(BattleChar& actor);   // item command
void StepWait(BattleChar& actor);     // 13 rest
void StepStand(BattleChar& actor);    // 16 standing up after a revival
void StepRecover(BattleChar& actor);  // 17 recovering HP in the rear
void StepState32(BattleChar& actor);  // end of a cast
void StepState33(BattleChar& actor);  // 33 and 38: end of an action or an item use
void StepState37(BattleChar& actor);  // held by a script

}  // namespace zr3
