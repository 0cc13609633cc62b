// Monster 112, a body whose HP is the sum of five part actors and that answers each loss with
// magic 79, and monster 146, a walker with its own melee attack.
#include <algorithm>
#include <cstdint>

#include "battle/actions/actor_parts.h"
#include "battle/actors/action_queue.h"
#include "battle/actors/actor_animation.h"
#include "battle/actors/actor_state_table.h"
#include "battle/actors/actor_states.h"
#include "battle/actors/monsters/boss_steps.h"
#include "battle/actors/monsters/monster_behaviours.h"
#include "battle/combat/actor_death.h"
#include "battle/combat/damage.h"
#include "battle/combat/enemy_panels.h"
#include "battle/combat/hit_effects.h"
#include "battle/grid/approach.h"
#include "battle/grid/battle_movement.h"
#include "battle/grid/reach.h"
#include "battle/magic/cast_magic.h"
#include "engine/hooks.h"
#include "engine/random.h"
#include "state/battle_actors.h"

namespace zr3 {

namespace {

using BC = BattleChar;
namespace S = ActorState;

// FollowParts walks the slots from kFirstPart up to, but not including, kFirstPart + kParts, which
// is 6 to 10.
constexpr size_t kFirstPart = 6;
constexpr size_t kParts = 5;
constexpr int32_t kReaction = 79;
// Value of kNextState that React leaves for a postponed reaction. TakeQueuedOrReact knows the
// reaction by this value together with kSavedMove 79, so the two methods must agree on both.
constexpr uint8_t kQueuedMagic = 5;

constexpr int32_t kHitSpark = 58;
constexpr int32_t kSwingSound = 23;
constexpr int32_t kStrikeAt = 32;
constexpr int32_t kStrikeEnd = 64;
constexpr int32_t kWalkPeriod = 4;
constexpr int32_t kDrawnEveryFrame = 0x800;
constexpr uint16_t kStaysPut = BattleBehaviour::kNeverWalks | BattleBehaviour::kStandsStill;
constexpr uint32_t kNoAnimation =
    BattleStatus::kAsleep | BattleStatus::kStopped | BattleStatus::kPetrified;  // 0x2006
constexpr uint32_t kAsleepOrStone =
    BattleStatus::kAsleep | BattleStatus::kDeepSleep | BattleStatus::kPetrified;  // 0x3002

void DropControl(BC& a, uint16_t bits) {
  a.SetU16(BC::kControl, static_cast<uint16_t>(a.U16(BC::kControl) & ~bits));
}

// True in a frame that still had a wait to spend, including the one that takes it from 1 to 0: a
// wait of 2 costs two frames and the third one acts.
bool CountWait(BC& a) {
  const uint16_t wait = a.U16(BC::kWait);
  if (wait == 0) return false;
  a.SetU16(BC::kWait, static_cast<uint16_t>(wait - 1));
  return true;
}

// During another participant's exclusive turn only the forced states go on.
bool HeldByExclusiveTurn(BC& a) {
  if (PassesExclusiveGate(a)) return false;
  // The result stays true even when a forced state was stepped, so the caller ends its frame and
  // cannot step that state a second time.
  if (InStates(a, {10, 11, 12, 15})) StepActorState(a);
  return true;
}

// Magic 79 at once. The body stands queued in state 32 until the effect ends; a cast that does
// not start takes back what it queued, as nothing would ever end the wait. A body already queued
// for an effect still running (state 35) stays queued for that one.
void ReactAtOnce(BC& a) {
  DropControl(a, BattleControl::kApproaching | BattleControl::kAutomatic);
  const int32_t self = SlotNumber(a);
  a.SetU16(BC::kMove, kReaction);
  a.SetU16(BC::kTarget, static_cast<uint16_t>(self));
  SetActorState(a, S::kCastEnd);
  const QueuedAction queued = QueueActorActionUndoable(a);
  if (!CastMagic(a, self, kReaction, false)) TakeBackQueuedAction(a, queued);
  // Clears the request that led here, or TakeQueuedOrReact would start the same reaction again in
  // a later frame.
  a.SetU8(BC::kNextState, 0);
}

// In the listed states the magic cannot start, so it is noted in the next-state and saved fields.
// A further HP change during such a state writes the same values again, which leaves one reaction
// to run afterwards, not several.
void React(BC& a) {
  if (InStates(a, {1, 10, 11, 12, 15, 21, 22, 32})) {
    a.SetU8(BC::kNextState, kQueuedMagic);
    a.SetU16(BC::kSavedMove, kReaction);
    a.SetU16(BC::kSavedTarget, static_cast<uint16_t>(SlotNumber(a)));
    return;
  }
  ReactAtOnce(a);
}

// The HP of the body follows the sum of its parts; true when all five are defeated.
bool FollowParts(BC& a) {
  // Five 32-bit values can add up to more than 32 bits hold, so the sum is 64 bits wide and is
  // capped before it is stored.
  uint64_t sum = 0;
  size_t defeated = 0;
  bool dying = false;
  for (size_t s = kFirstPart; s < kFirstPart + kParts; ++s) {
    const BC& part = BattleChars[s];
    sum += part.U32(BC::kHp);
    const uint16_t flags = part.U16(BC::kBattleFlags);
    if ((flags & BattleFlag::kDead) != 0) ++defeated;
    if ((flags & BattleFlag::kDying) != 0) dying = true;
  }
  const auto hp = static_cast<uint32_t>(std::min<uint64_t>(sum, UINT32_MAX));
  // While a part is still dying the body keeps its old HP. The difference is not lost: it is found
  // again in the first frame without a dying part. With five parts at 100 and one hit for 30, the
  // sum 470 differs from 500, so the body takes 470, its panel is redrawn and it reacts once.
  if (!dying && hp != a.U32(BC::kHp)) {
    a.SetU32(BC::kHp, hp);
    RefreshEnemyPanel(a, false);
    React(a);
  }
  return defeated == kParts;
}

void TakeQueuedOrReact(BC& a) {
  const uint8_t next = a.U8(BC::kNextState);
  if (next == 0 || InStates(a, {1, 10, 11, 12, 13, 15, 21, 22, 32})) return;
  // A queued reaction must go through ReactAtOnce to get its undoable queue entry. Anything else
  // queued is taken as usual, with an empty kept list because the states to keep were already
  // ruled out above.
  if (next == kQueuedMagic && a.U16(BC::kSavedMove) == kReaction) return ReactAtOnce(a);
  TakeQueuedState(a, {});
}

// Monster 146's blow in the attack's 32nd frame.
void Strike146(BC& a) {
  const int32_t slot = TargetSlot(a);
  if (slot < 0 || !IsTargetInFront(a)) return;
  BC& t = BattleChars[static_cast<size_t>(slot)];
  // The attack value is put back after the damage and again at the end, so nothing the calls below
  // leave in it carries over to the next blow.
  const uint16_t attack = a.U16(BC::kAttack);
  Hooks.play_se(kSwingSound, true, false, 0);
  if (PhysicalDamage(a, t, true)) {
    a.SetU16(BC::kAttack, attack);
    CastMagic(a, slot, kHitSpark, false);
    const auto facing = static_cast<uint32_t>(SpriteField(HeadOf(a), EffectField::kFacing));
    if (KnockBack(t, facing)) {
      PushActorState(t, S::kKnockedBack);
      t.SetU16(BC::kBattleFlags, t.U16(BC::kBattleFlags) | BattleFlag::kKnockedBack);
      t.SetU16(BC::kWait, 2);
      // Draws 0 to 3 of ten give the target a state frame of 2, the other six give 40.
      t.SetU16(BC::kStateFrame, Random(10) < 4 ? 2 : 40);
    }
  }
  a.SetU16(BC::kAttack, attack);
}

// The walk frames of monster 146 cycle through three pose groups, keeping the facing.
void StepPoseGroup(const BC& a) {
  const int32_t head = HeadOf(a);
  const int32_t frame = SpriteField(head, EffectField::kFrame);
  // The remainder by 4 holds the facing and the quotient the pose group: frame 1 goes to 5, then
  // 9, then back to 1.
  SetSpriteField(head, EffectField::kFrame, frame % 4 + ((frame / 4 + 1) % 3) * 4);
}

}  // namespace

void UpdateBoss112(BC& a) {
  // Runs ahead of the wait and the exclusive gate, so the body's HP follows its parts even in
  // frames where the body itself may not act.
  if (FollowParts(a)) {
    a.SetU16(BC::kBattleFlags, a.U16(BC::kBattleFlags) | BattleFlag::kDead);
    return;
  }
  // The wait is tested first and therefore also runs down during another participant's exclusive
  // turn.
  if (CountWait(a) || HeldByExclusiveTurn(a)) return;
  TakeQueuedOrReact(a);
  if ((a.U16(BC::kControl) & BattleControl::kAutomatic) != 0) DecideActionRoutine(a);
  if ((a.U32(BC::kStatus) & kAsleepOrStone) != 0 && !InStates(a, {10, 11, 15})) return;
  StepActorState(a);
}

void UpdateBoss146(BC& a) {
  const int32_t head = HeadOf(a);
  SetSpriteField(head, BossField::kStateWord,
                 SpriteField(head, BossField::kStateWord) | kDrawnEveryFrame);
  if (CheckActorDeath(a)) return;
  if (CountWait(a) || HeldByExclusiveTurn(a)) return;
  // Frames spent waiting have already returned, so the walk pose stands still in them. A melee
  // attack writes its own frame further down and replaces the one set here.
  if ((a.U32(BC::kStatus) & kNoAnimation) == 0 && a.U8(BC::kState) != S::kCastEnd) {
    StepPoseGroup(a);
  }
  if (ContinueStep(a)) return;
  TakeQueuedState(a, {1, 10, 11, 12, 13, 14, 15, 21, 22, 32, 35});
  if ((a.U16(BC::kControl) & BattleControl::kAutomatic) != 0) DecideActionRoutine(a);
  // Cleared before the state step so that the test below sees just the changes made in this frame;
  // a flag left from earlier would keep the monster from walking.
  a.SetU16(BC::kBattleFlags,
           static_cast<uint16_t>(a.U16(BC::kBattleFlags) & ~BattleFlag::kStateChanged));
  if ((a.U32(BC::kStatus) & BattleStatus::kCannotAct) == 0 || InStates(a, {10, 11, 15})) {
    if (a.U8(BC::kState) == S::kMeleeAttack) {
      Boss146Attack(a);
    } else {
      StepActorState(a);
    }
  }
  if ((a.U16(BC::kBattleFlags) & BattleFlag::kStateChanged) != 0) return;
  if ((a.U16(BC::kControl) & BattleControl::kApproaching) == 0) return;
  if ((a.U16(BC::kBehaviour) & kStaysPut) != 0) return;
  SetWalkCyclePeriod(a, kWalkPeriod);
  ApproachPosition(a);
}

void Boss146Attack(BC& a) {
  DropControl(a, BattleControl::kApproaching);
  // The next frame is used up by CountWait in UpdateBoss146, so the attack advances in every
  // second frame.
  a.SetU16(BC::kWait, 1);
  const int32_t head = HeadOf(a);
  const uint16_t counter = a.U16(BC::kStateFrame);
  const int32_t facing = SpriteField(head, EffectField::kFacing);
  // Facing 6 at counter 4 gives 3 + 24 + 4 = 31: one of three swing poses, each with four facings.
  SetSpriteField(head, EffectField::kFrame, facing / 2 + 24 + (counter % 3) * 4);
  const auto next = static_cast<uint16_t>(counter + 1);
  a.SetU16(BC::kStateFrame, next);
  // Counted from 0, the blow falls in the step that raises the counter to 32, and the step that
  // reaches 65 ends the attack. The rest then lasts by speed class: class 5 gives a count of 35.
  if (next > kStrikeEnd) {
    SetActorState(a, S::kRest);
    DropControl(a, BattleControl::kApproaching | BattleControl::kAutomatic);
    ResetSpriteFrame(a);
    a.SetU16(BC::kStateFrame, static_cast<uint16_t>(a.U8(BC::kSpeedClass) * 7));
    return;
  }
  if (next == kStrikeAt) Strike146(a);
}

}  // namespace zr3
