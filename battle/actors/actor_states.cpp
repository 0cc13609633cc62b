/*
 * Advances the battle participants by one frame through a table-driven state machine.
 * UpdateBattleActors applies the periodic HP changes and then runs a participant's whole update
 * before going on to the next slot. Within that update a standing command may replace the state,
 * then a queued next state may, then the automatic decision runs, and the handler steps whatever
 * state results; walking comes last. Handlers steer later frames through shared fields: the state
 * counter, the wait, the control bits and the saved move and target, which the command states load
 * into the live ones.
 */
#include "battle/actors/actor_states.h"

#include <algorithm>

#include "battle/actors/action_queue.h"
#include "battle/actors/actor_animation.h"
#include "battle/actors/actor_state_table.h"
#include "battle/actors/battle_counters.h"
#include "battle/actors/participants.h"
#include "battle/combat/actor_death.h"
#include "battle/combat/damage.h"
#include "battle/combat/enemy_panels.h"
#include "battle/grid/approach.h"
#include "battle/grid/battle_movement.h"
#include "battle/ui/battle_hud.h"
#include "field/actors/actors.h"
#include "state/battle_state.h"
#include "state/game_state.h"

namespace zr3 {

namespace {

using BC = BattleChar;
namespace S = ActorState;

constexpr int32_t kPoisonPeriod = 180;
constexpr int32_t kRegenPeriod = 200;
// Regeneration falls on frames 100, 300, 500 and so on, poison on 180, 360, 540; they meet at
// frame 900, where poison goes first.
constexpr int32_t kRegenPhase = 100;
constexpr uint16_t kPoisonFlash = 64;
constexpr uint16_t kRecoverFlash = 0x105;
constexpr uint8_t kFlashFrames = 6;
constexpr int32_t kRestPeriod = 14;
constexpr int32_t kWalkPeriod = 8;
constexpr uint16_t kCountWait = 3;  // a rest count lasts 4 frames
constexpr uint8_t kRecoverCycle = 64;

uint16_t Control(const BC& a) {
  return a.U16(BC::kControl);
}
void SetControl(BC& a, uint16_t v) {
  a.SetU16(BC::kControl, v);
}
void AddControl(BC& a, uint16_t bits) {
  SetControl(a, Control(a) | bits);
}
void DropControl(BC& a, uint16_t bits) {
  SetControl(a, static_cast<uint16_t>(Control(a) & ~bits));
}
void AddTactics(BC& a, uint8_t bits) {
  a.SetU8(BC::kTactics, a.U8(BC::kTactics) | bits);
}
void DropTactics(BC& a, uint8_t bits) {
  a.SetU8(BC::kTactics, static_cast<uint8_t>(a.U8(BC::kTactics) & ~bits));
}
bool Queued(const BC& a) {
  return (a.U8(BC::kTactics) & BattleTactics::kQueued) != 0;
}
int32_t Slot(const BC& a) {
  return a.U16(BC::kIdWord) & BC::kSlotBits;
}

void SetWalkPeriod(const BC& a, int32_t period) {
  const int32_t body = BodyOf(a);
  if (body != BC::kNoBody) SetActorAnimPeriod(static_cast<uint32_t>(body), period);
}

// The running state of a command: the state it leads to once carried out.
uint8_t RunningState(uint8_t command) {
  switch (command) {
    case S::kRedecide:
    case S::kAttackCommand:
      return S::kPursue;
    case S::kMoveCommand:
      return S::kMoveRunning;
    case S::kMagicCommand:
      return S::kPrepareMagic;
    case S::kItemCommand:
      return S::kUseItem;
    default:
      return command;
  }
}

// The states that a standing command interrupts.
bool CommandMayInterrupt(uint8_t s) {
  // The states left alone are 1, 10-15, 21-24, 32, 35 and 37. The command stays in its fields
  // meanwhile, so it can take hold on a later update.
  return s == 0 || s > S::kHeld || (s >= 2 && s <= 9) || (s >= 16 && s <= 20) ||
         (s >= 25 && s <= 31) || s == 33 || s == 34 || s == 36;
}

void ApplyStandingCommand(BC& a) {
  const uint8_t command = a.U8(BC::kCommand);
  const uint8_t state = a.U8(BC::kState);
  if (command == 0 || !CommandMayInterrupt(state)) return;
  const uint16_t target = a.U16(BC::kCommandTarget);
  const uint16_t param = a.U16(BC::kCommandParam);
  // The command is not cleared when taken, so it is compared with what already runs; otherwise an
  // attack order would throw a pursuing participant (20) back to state 4 on each update.
  const bool running = state == command || state == RunningState(command) || state == S::kCasting;
  const bool same_order = a.U16(BC::kTarget) == target && a.U16(BC::kMove) == param;
  if (running && same_order) return;
  // Here the target alone decides: the move may differ from the command's.
  if (state == S::kComboCasting && a.U16(BC::kTarget) == target) return;
  // With the bit left on, the automatic decision would run later in this same update and could
  // replace the order.
  DropControl(a, BattleControl::kAutomatic);
  a.SetU8(BC::kState, command);
  a.SetU8(BC::kNextState, 0);
  a.SetU16(BC::kTarget, target);
  // The handlers of states 3-6 load the live target from the saved one, so both must hold the
  // order.
  a.SetU16(BC::kSavedTarget, target);
  a.SetU16(BC::kMove, param);
  a.SetU16(BC::kSavedMove, param);
}

// States that keep a queued next state until they end by themselves.
bool KeepsNextState(uint8_t s) {
  return s == S::kCountdown || (s >= S::kDying && s <= S::kVanish) || s == S::kMeleeAttack ||
         s == S::kRangedAttack || s == S::kCastEnd || s == S::kCastAtOnce;
}

constexpr uint8_t kQueuedMagicCommand = 5;
constexpr uint16_t kHeldMagic = 146;

void TakeNextState(BC& a) {
  const uint8_t next = a.U8(BC::kNextState);
  const uint8_t state = a.U8(BC::kState);
  if (next == 0 || KeepsNextState(state)) return;
  // A held participant is released by one queued entry: state 5 with saved move 146. Anything else
  // stays queued.
  if (state == S::kHeld && (next != kQueuedMagicCommand || a.U16(BC::kSavedMove) != kHeldMagic)) {
    return;
  }
  a.SetU8(BC::kState, next);
  a.SetU8(BC::kNextState, 0);
  // The saved target is kept, so that a queued command state can still load it.
  a.SetU16(BC::kTarget, BC::kNone);
}

bool RunsWhileUnableToAct(uint8_t s) {
  return s == S::kDying || s == S::kKnockedBack || s == S::kVanish;
}

// Differs from RunsWhileUnableToAct by state 12: a hop goes on during another participant's
// exclusive turn.
bool RunsDuringExclusiveTurn(uint8_t s) {
  return s == S::kDying || s == S::kKnockedBack || s == S::kKnockedUp || s == S::kVanish;
}

void UpdateOne(BC& a) {
  // A special participant skips UpdateBattleActor altogether, including its death check, wait and
  // standing command.
  if (a.U16(BC::kKind) == ActorKind::kSpecial) {
    UpdateSpecialActorRoutine(a);
  } else {
    UpdateBattleActor(a);
  }
}

void PoisonTick(BC& a) {
  const uint32_t hp = a.U32(BC::kHp);
  // A twentieth of the maximum, held to 1-15 and then to the HP left: a maximum of 100 loses 5,
  // one of 400 loses 15 instead of 20, and with 3 HP left at most 3 go, so the subtraction cannot
  // wrap.
  const uint32_t loss = std::min(std::clamp<uint32_t>(a.U32(BC::kMaxHp) / 20, 1, 15), hp);
  a.SetU32(BC::kHp, hp - loss);
  a.SetU16(BC::kFlashColour, kPoisonFlash);
  a.SetU8(BC::kFlashFrames, kFlashFrames);
  ShowDamageNumber(a, static_cast<int32_t>(loss));
  MirrorHpLoss(a, static_cast<int32_t>(loss));
  RefreshEnemyPanel(a, false);
}

void RegenerationTick(BC& a) {
  const uint32_t hp = a.U32(BC::kHp);
  const uint32_t max_hp = a.U32(BC::kMaxHp);
  // HP at or above the maximum leaves no room: the gain is 0 and the HP is not lowered. The test
  // also keeps the unsigned subtraction from wrapping.
  const uint32_t room = max_hp > hp ? max_hp - hp : 0;
  const uint32_t gain = std::min(std::clamp<uint32_t>(max_hp / 50, 1, 5), room);
  a.SetU32(BC::kHp, hp + gain);
  ShowHealNumber(a, static_cast<int32_t>(gain));
  RefreshEnemyPanel(a, false);
}

// Counts a rest down by one count of 4 frames; true when it is over. 0xFFFF holds forever.
bool RestOver(BC& a) {
  const uint16_t left = a.U16(BC::kStateFrame);
  if (left == kHoldForever) return false;
  if (left == 0) return true;
  a.SetU16(BC::kStateFrame, static_cast<uint16_t>(left - 1));
  // The counting step and three waiting frames make four: a rest of 2 counts on frames 1 and 5 and
  // is over on frame 9.
  a.SetU16(BC::kWait, kCountWait);
  return false;
}

// The end of an action or a recovery: a rest of the given length, then acting alone again.
void RestAfter(BC& a, uint16_t counts) {
  SetActorState(a, S::kRest);
  a.SetU16(BC::kStateFrame, counts);
  ResetSpriteFrame(a);
  a.SetU16(BC::kTarget, BC::kNone);
  // The automatic bit goes off so that no decision is made during the rest; StepWait sees the
  // acts-alone bit at the end and goes to re-decide, which turns it on again.
  SetControl(a, static_cast<uint16_t>(
                    (Control(a) & ~(BattleControl::kApproaching | BattleControl::kAutomatic)) |
                    BattleControl::kActsAlone));
}

// The factor sets the rest's length in counts of 4 frames: class 3 with factor 12 gives 36 counts,
// 144 frames. The largest class, 255, still stays far below kHoldForever.
uint16_t SpeedCounts(const BC& a, int factor) {
  return static_cast<uint16_t>(a.U8(BC::kSpeedClass) * factor);
}

// States 5 and 6: the command's move and target, then walking to use it.
void TakeMoveCommand(BC& a, uint8_t state) {
  DropTactics(a, BattleTactics::kTargetIsCell);
  a.SetU16(BC::kTarget, a.U16(BC::kSavedTarget));
  a.SetU16(BC::kMove, a.U16(BC::kSavedMove));
  // The saved pair is emptied once loaded, so a later queued state does not find this order again.
  a.SetU16(BC::kSavedMove, 0);
  a.SetU16(BC::kSavedTarget, BC::kNone);
  AddControl(a, BattleControl::kApproaching);
  SetActorState(a, state);
  ResetSpriteFrame(a);
}

void ResetFrameUnlessShared(BC& a) {
  if ((a.U16(BC::kBattleFlags) & BattleFlag::kSharesHp) == 0) ResetSpriteFrame(a);
}

}  // namespace

void UpdateBattleActors() {
  ++BattleFrameCounter;
  for (BC& a : BattleChars) {
    if (!IsOccupied(a) || a.U16(BC::kCharId) == BC::kNone) continue;
    const uint32_t status = a.U32(BC::kStatus);
    if ((status & BattleStatus::kPoison) != 0 && BattleFrameCounter % kPoisonPeriod == 0 &&
        a.U32(BC::kHp) > 0) {
      PoisonTick(a);
    }
    // The HP is read afresh, so a participant whom poison has just brought to 0 does not
    // regenerate.
    if ((status & BattleStatus::kRegeneration) != 0 &&
        BattleFrameCounter % kRegenPeriod == kRegenPhase && a.U32(BC::kHp) > 0) {
      RegenerationTick(a);
    }
    UpdateOne(a);
    // Slots after the one that started an action skip this frame, along with any poison or
    // regeneration tick due on it.
    if (ActionInProgress != 0) break;
  }
}

// Neither the frame counter nor the poison and regeneration ticks advance here. Queue entries
// outside the slot range count as empty.
void UpdateQueuedActors() {
  for (const int32_t slot : ActionQueue) {
    if (slot < 0 || static_cast<size_t>(slot) >= BattleChars.size()) continue;
    BC& a = BattleChars[static_cast<size_t>(slot)];
    if (IsOccupied(a) && a.U16(BC::kCharId) != BC::kNone) UpdateOne(a);
  }
}

void UpdateBattleActor(BC& a) {
  if (CheckActorDeath(a)) return;
  // The death check comes before the wait, so a waiting participant can still die; commands and
  // queued states are not looked at until the wait has run out.
  if (const uint16_t wait = a.U16(BC::kWait); wait > 0) {
    a.SetU16(BC::kWait, static_cast<uint16_t>(wait - 1));
    return;
  }
  // While one participant has the exclusive turn, the others get at most a bare state step, with
  // no commands, decisions or walking.
  if (ExclusiveTurnFrames != 0 && Slot(a) != ExclusiveActor) {
    if (RunsDuringExclusiveTurn(a.U8(BC::kState))) StepActorState(a);
    return;
  }
  if (ContinueStep(a)) return;
  ApplyStandingCommand(a);
  TakeNextState(a);
  if ((Control(a) & BattleControl::kAutomatic) != 0) DecideActionRoutine(a);
  // Cleared just before the step, so that the test after it sees a change made by the handler and
  // not one made by a command or decision above.
  a.SetU16(BC::kBattleFlags,
           static_cast<uint16_t>(a.U16(BC::kBattleFlags) & ~BattleFlag::kStateChanged));
  if ((a.U32(BC::kStatus) & BattleStatus::kCannotAct) == 0 ||
      RunsWhileUnableToAct(a.U8(BC::kState))) {
    StepActorState(a);
  }
  // After a change of state the walk is left to the next update, when the new state's handler has
  // set its own control bits.
  if ((a.U16(BC::kBattleFlags) & BattleFlag::kStateChanged) != 0) return;
  if ((Control(a) & BattleControl::kApproaching) == 0) return;
  const uint16_t behaviour = a.U16(BC::kBehaviour);
  if ((behaviour & (BattleBehaviour::kNeverWalks | BattleBehaviour::kStandsStill)) != 0) return;
  SetWalkPeriod(a, (behaviour & BattleBehaviour::kSlow) != 0 ? kRestPeriod : kWalkPeriod);
  ApproachPosition(a);
}

void StepActorState(BC& a) {
  if (!IsOccupied(a)) return;
  const uint8_t state = a.U8(BC::kState);
  // The state is a raw byte and may exceed the table; such a value is ignored like a null entry.
  if (state >= ActorStateTable.size()) return;
  if (const ActorStateHandler handler = ActorStateTable[state]; handler != nullptr) handler(a);
}

void PushActorState(BC& a, uint8_t state) {
  if (a.U8(BC::kState) != S::kCasting) {
    a.SetU8(BC::kNextState, a.U8(BC::kState));
    a.SetU16(BC::kSavedMove, a.U16(BC::kMove));
    a.SetU16(BC::kSavedTarget, a.U16(BC::kTarget));
  } else {
    // An interrupted cast is not to be resumed, so the queue is emptied instead of keeping an
    // older entry.
    a.SetU8(BC::kNextState, 0);
    a.SetU16(BC::kSavedTarget, BC::kNone);
    a.SetU16(BC::kSavedMove, 0);
  }
  a.SetU8(BC::kState, state);
  a.SetU16(BC::kStateFrame, 0);
}

void SetActorCommand(BC& a, int32_t command, int32_t target, int32_t param) {
  a.SetU8(BC::kCommand, static_cast<uint8_t>(command));
  a.SetU16(BC::kCommandTarget, static_cast<uint16_t>(target));
  a.SetU16(BC::kCommandParam, static_cast<uint16_t>(param));
}

// Command 0 is what ApplyStandingCommand reads as no command.
void ClearActorCommand(BC& a) {
  SetActorCommand(a, 0, BC::kNone, 0);
}

void StepState0(BC& a) {
  SetWalkPeriod(a, kRestPeriod);
  ResetSpriteFrame(a);
  if ((Control(a) & BattleControl::kActsAlone) != 0) {
    // Without the acts-alone bit the participant stays ready until a command or a queued state
    // moves it.
    SetActorState(a, S::kPursue);
    AddControl(a, BattleControl::kApproaching);
  }
}

void StepState1(BC& a) {
  DropControl(a, BattleControl::kApproaching);
  if (!RestOver(a)) return;
  ResetSpriteFrame(a);
  SetActorState(a, S::kPursue);
  AddControl(a,
             BattleControl::kActsAlone | BattleControl::kApproaching | BattleControl::kAutomatic);
  a.SetU8(BC::kSubCounter, 0);
}

void StepState2(BC& a) {
  ResetFrameUnlessShared(a);
  // Gives back the automatic bit that RestAfter took away, so decisions start again with the next
  // update.
  AddControl(a,
             BattleControl::kActsAlone | BattleControl::kApproaching | BattleControl::kAutomatic);
  SetActorState(a, S::kPursue);
  a.SetU8(BC::kSubCounter, 0);
}

void StepState3(BC& a) {
  // Marks the target as a cell, not a participant; the attack, magic and item commands take the
  // mark off again.
  AddTactics(a, BattleTactics::kTargetIsCell);
  AddControl(a, BattleControl::kApproaching);
  a.SetU16(BC::kTarget, a.U16(BC::kSavedTarget));
  a.SetU16(BC::kSavedTarget, BC::kNone);
  SetActorState(a, S::kReady);
  ResetSpriteFrame(a);
}

void StepState4(BC& a) {
  AddControl(a, BattleControl::kApproaching);
  DropTactics(a, BattleTactics::kTargetIsCell);
  a.SetU16(BC::kTarget, a.U16(BC::kSavedTarget));
  a.SetU16(BC::kSavedTarget, BC::kNone);
  SetActorState(a, S::kPursue);
  ResetSpriteFrame(a);
}

void StepState5(BC& a) {
  TakeMoveCommand(a, S::kPrepareMagic);
}

void StepState6(BC& a) {
  TakeMoveCommand(a, S::kUseItem);
}

void StepWait(BC& a) {
  DropControl(a, BattleControl::kApproaching);
  SetWalkPeriod(a, kRestPeriod);
  ResetSpriteFrame(a);
  if (!RestOver(a)) return;
  // A participant not acting alone goes straight to pursuit, without the automatic bit that
  // re-deciding would set.
  if ((Control(a) & BattleControl::kActsAlone) != 0) {
    SetActorState(a, S::kRedecide);
  } else {
    SetActorState(a, S::kPursue);
    AddControl(a, BattleControl::kApproaching);
  }
  ResetFrameUnlessShared(a);
}

void StepStand(BC& a) {
  DropControl(a, BattleControl::kApproaching);
  SetWalkPeriod(a, kRestPeriod);
  // The rest starts once the participant has left the action queue.
  if (Queued(a)) return;
  RestAfter(a, SpeedCounts(a, 12));
  // A command given earlier would otherwise take hold again as soon as the rest gives way to an
  // interruptible state.
  ClearActorCommand(a);
}

void StepRecover(BC& a) {
  DropControl(a, BattleControl::kApproaching | BattleControl::kAutomatic);
  SetWalkPeriod(a, kRestPeriod);
  // HP comes back once in 64 steps, when the counter wraps to 0: a fortieth of the maximum, held
  // to 1-10, so 5 for a maximum of 200.
  const uint8_t counter = static_cast<uint8_t>((a.U8(BC::kSubCounter) + 1) % kRecoverCycle);
  a.SetU8(BC::kSubCounter, counter);
  const uint32_t max_hp = a.U32(BC::kMaxHp);
  if (counter == 0 && a.U32(BC::kHp) > 0) {
    const uint32_t gain = std::clamp<uint32_t>(max_hp / 40, 1, 10);
    const uint32_t hp = a.U32(BC::kHp);
    a.SetU32(BC::kHp, hp >= max_hp ? hp : std::min(hp + gain, max_hp));
    RefreshEnemyPanel(a, false);
    a.SetU16(BC::kFlashColour, kRecoverFlash);
    a.SetU8(BC::kFlashFrames, kFlashFrames);
  }
  // Recovery ends at 60 percent, 150 HP of 250, and is tested on each step, so a participant who
  // enters above that leaves at once. The 64-bit product cannot overflow.
  if (uint64_t{a.U32(BC::kHp)} >= uint64_t{max_hp} * 60 / 100) {
    RestAfter(a, SpeedCounts(a, 4));
    ClearActorCommand(a);
  }
}

void StepState32(BC& a) {
  DropControl(a, BattleControl::kApproaching);
  if (Queued(a)) return;
  RestAfter(a, SpeedCounts(a, 6));
  const int32_t body = BodyOf(a);
  if (body != BC::kNoBody) {
    const uint32_t b = static_cast<uint32_t>(body);
    // Shows the body again if it was hidden for the cast; the other flags stay.
    SetActorField(b, GameState::kActorFlags,
                  ActorField(b, GameState::kActorFlags) & ~ActorFlag::kHidden);
  }
}

void StepState33(BC& a) {
  DropControl(a, BattleControl::kApproaching);
  if (Queued(a)) return;
  RestAfter(a, SpeedCounts(a, 6));
}

// Has no exit of its own: TakeNextState decides which queued entry may end the hold.
void StepState37(BC& a) {
  DropControl(a, BattleControl::kApproaching);
}

}  // namespace zr3
