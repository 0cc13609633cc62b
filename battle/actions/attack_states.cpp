/*
 * Carries out physical, ranged and dash attacks as state steps, each call moving one participant
 * on by a little. StepPursue checks the target and, once the participant's kind is in range,
 * switches it to an attack state or casts at once. The attack steps then use kStateFrame as their
 * place in the pose row or as a counter, and kWait as the pause before the next step. They finish
 * in Rest, with a length scaled by the participant's speed class, or hand over to the cast state
 * when a magic takes over.
 */
#include "battle/actions/attack_states.h"

#include <cstdint>

#include "battle/actions/actor_parts.h"
#include "battle/actions/attack_poses.h"
#include "battle/actors/action_queue.h"
#include "battle/actors/actor_animation.h"
#include "battle/actors/actor_states.h"
#include "battle/actors/participants.h"
#include "battle/combat/damage.h"
#include "battle/combat/hit_effects.h"
#include "battle/grid/battle_bodies.h"
#include "battle/grid/battle_movement.h"
#include "battle/grid/reach.h"
#include "battle/grid/target_finders.h"
#include "battle/magic/cast_magic.h"
#include "engine/hooks.h"
#include "engine/random.h"
#include "field/actors/actors.h"
#include "state/battle_actors.h"
#include "state/game_state.h"

namespace zr3 {

namespace {

using GS = GameState;

// The walk cycle's normal period, put back by LoseTarget and StopDash after the quicker one of the
// dash.
constexpr int32_t kStandingPeriod = 14;
constexpr int32_t kDashPeriod = 4;

constexpr int32_t kTouchMagic = 19;  // kinds 3 and 0x1008 when adjacent
constexpr int32_t kLastStand = 171;  // kind 0x100B below a quarter of its HP
constexpr int32_t kRandomStrike = 174;
constexpr int32_t kHitSpark = 58;
constexpr uint32_t kLastStandPercent = 25;
constexpr int64_t kRangedReach = 12;
constexpr int64_t kChargeReach = 12;
constexpr int64_t kChargeLineWidth = 4;

constexpr int32_t kSwingSound = 23;
constexpr int32_t kDashSound = 32;
constexpr uint16_t kMeleeStepWait = 6;
constexpr uint16_t kRangedStepWait = 4;
constexpr uint16_t kCountWait = 3;
constexpr uint16_t kSlideCells = 2;
constexpr uint16_t kSlideWait = 2;

constexpr uint16_t kChargeFrames = 32;
constexpr uint16_t kLastDashCell = 18;
constexpr int32_t kDashSpeed = 2;

uint16_t Kind(const BattleChar& a) {
  return a.U16(BattleChar::kKind);
}

// The common measure of all rests here: speed class 5 with factor 7 rests 35 counts, so a higher
// class means a longer pause.
uint32_t RestCounts(const BattleChar& a, uint32_t factor) {
  return a.U8(BattleChar::kSpeedClass) * factor;
}

uint32_t BodyDirection(const BattleChar& a) {
  return static_cast<uint32_t>(ActorField(BodyRecord(a), GS::kActorDirection)) & 7;
}

// Turns the body toward its target's body.
void FaceTarget(const BattleChar& a) {
  const BattleChar& t = TargetOf(a);
  const uint32_t body = BodyRecord(a);
  const uint32_t other = BodyRecord(t);
  const uint32_t dir =
      DirectionTo(ActorField(body, GS::kActorFineX), ActorField(body, GS::kActorFineY),
                  ActorField(other, GS::kActorFineX), ActorField(other, GS::kActorFineY));
  FaceDirection(a, dir);
}

// Only the low six bits are the pose, the hit bits are masked off. Step 0x83 on a body facing 1
// shows frame 3 * 4 + 1 = 13.
void ShowPose(const BattleChar& a, uint8_t step) {
  SetBodyFrame(a, (step & kPoseBits) * 4 + (BodyFrame(a) & 3));
}

// The move cast at once: queued, then state 35 waits for its effect.
bool CastAtOnce(BattleChar& a, int32_t magic) {
  // kMove is overwritten even when the cast then fails; the queue entry and the state change
  // follow only on success, so a caller that gets false stays in its present state.
  a.SetU16(BattleChar::kMove, static_cast<uint16_t>(magic));
  if (!CastMagic(a, a.U16(BattleChar::kTarget), magic, false)) return false;
  QueueActorAction(a);
  SetActorState(a, ActorState::kCastAtOnce);
  a.SetU16(BattleChar::kStateFrame, 1);
  return true;
}

void EndAttack(BattleChar& a, uint32_t rest) {
  ClearControlBits(a, BattleControl::kApproaching | BattleControl::kAutomatic);
  ResetSpriteFrame(a);
  Rest(a, rest);
}

void LoseTarget(BattleChar& a) {
  a.SetU8(BattleChar::kSubCounter, 0);
  const uint16_t control = a.U16(BattleChar::kControl);
  // One write drops kAutomatic and sets kActsAlone, leaving the other control bits as they were.
  a.SetU16(BattleChar::kControl, static_cast<uint16_t>((control & ~BattleControl::kAutomatic) |
                                                       BattleControl::kActsAlone));
  a.SetU16(BattleChar::kTarget, BattleChar::kNone);
  ResetSpriteFrame(a);
  SetWalkCyclePeriod(a, kStandingPeriod);
  ClearActorCommand(a);
  Rest(a, RestCounts(a, 4));
}

int64_t CellDistance(const BattleChar& a, const BattleChar& t, bool min_axis) {
  const FieldCell from = ParticipantCell(a);
  const FieldCell to = ParticipantCell(t);
  return min_axis ? DistMinAxis(from.x, from.y, to.x, to.y)
                  : DistManhattan(from.x, from.y, to.x, to.y);
}

// Asked again at the moment of the blow, because the target can have moved since StepPursue saw it
// in range. Kinds outside the list never land a melee blow, and a true result guarantees that
// TargetSlot is a valid index.
bool InMeleeReach(BattleChar& a) {
  if (TargetSlot(a) < 0) return false;
  switch (Kind(a)) {
    case ActorKind::kMelee:
    case ActorKind::kMagicReturning:
    case ActorKind::kOwnCasting:
    case ActorKind::kSpecial:
      return IsTargetInFront(a);
    case ActorKind::kReach2:
      return IsTargetWithin2(a, TargetOf(a));
    default:
      return false;
  }
}

// After a landed blow: the spark, maybe the weapon's effect and a follow-up cast, else the
// knockback. True when a follow-up cast took over.
bool AfterBlow(BattleChar& a, BattleChar& t, uint32_t hp_before) {
  // The HP lost sets the strength: a blow of 57 gives 57 / 10 + 1 = 6, and even a blow without
  // loss gives 1. The subtraction is unsigned, so hp_before must have been read before the damage.
  const int32_t power = static_cast<int32_t>((hp_before - t.U32(BattleChar::kHp)) / 10 + 1);
  const uint16_t target = a.U16(BattleChar::kTarget);
  CastMagic(a, target, kHitSpark, false);
  if (Random(10) < 4) {
    // The first of the four move bytes whose effect applies and whose cast starts wins. It skips
    // the knockback below, as the attacker is now in the cast state; when none succeeds, the
    // knockback is tried as usual.
    for (size_t i = 0; i < 4; ++i) {
      if (!ApplyHitEffect(a, t, a.U8(BattleChar::kMoves + i), power)) continue;
      if (!CastMagic(a, target, a.U16(BattleChar::kMove), false)) continue;
      QueueActorAction(a);
      SetActorState(a, ActorState::kCastAtOnce);
      a.SetU16(BattleChar::kStateFrame, 1);
      ClearControlBits(a, BattleControl::kApproaching | BattleControl::kAutomatic);
      return true;
    }
  }
  // The target is pushed the way the attacker faces. StepState22 looks at the flag set here and
  // holds its shot while the target carries it.
  if (KnockBack(t, BodyDirection(a))) {
    PushActorState(t, ActorState::kKnockedBack);
    t.SetU16(BattleChar::kBattleFlags,
             static_cast<uint16_t>(t.U16(BattleChar::kBattleFlags) | BattleFlag::kKnockedBack));
    t.SetU16(BattleChar::kStateFrame, kSlideCells);
    t.SetU16(BattleChar::kWait, kSlideWait);
  }
  return false;
}

void Strike(BattleChar& a, uint8_t step) {
  if (!InMeleeReach(a)) return;
  BattleChar& t = BattleChars[static_cast<size_t>(TargetSlot(a))];
  const uint16_t attack = a.U16(BattleChar::kAttack);
  const uint32_t hp_before = t.U32(BattleChar::kHp);
  // A hard hit raises the attack value by half for this one blow, 101 becoming 151. It is put back
  // at the end, whatever the blow did, so that the raise does not build up.
  if ((step & kPoseHitsHard) != 0)
    a.SetU16(BattleChar::kAttack, static_cast<uint16_t>(attack * 15 / 10));
  Hooks.play_se(kSwingSound, true, false, 0);
  if (PhysicalDamage(a, t, true)) AfterBlow(a, t, hp_before);
  a.SetU16(BattleChar::kAttack, attack);
}

// The ranged kinds' shot: its sound, its magic (never paid) and its wait.
void Shoot(BattleChar& a) {
  struct Shot {
    uint16_t kind;
    int32_t sound, magic;
    uint16_t wait;
    bool queued;
  };
  // A wait of 0 keeps the short one that StepState22 has already set. The queued kinds have no
  // long wait because StepState22 does nothing while the participant is queued.
  constexpr Shot kShots[] = {
      {ActorKind::kRanged160, 47, 160, 30, false}, {ActorKind::kRanged161, 53, 161, 0, true},
      {ActorKind::kRanged162, 47, 162, 60, false}, {ActorKind::kRanged163, 47, 163, 60, false},
      {ActorKind::kRanged1, 47, 1, 0, true},       {ActorKind::kRanged176, 28, 176, 60, false},
  };
  for (const Shot& shot : kShots) {
    if (shot.kind != Kind(a)) continue;
    Hooks.play_se(shot.sound, true, false, 0);
    // Character id 122 shares the kind but fires magic 165 in place of 161.
    const int32_t magic =
        shot.kind == ActorKind::kRanged161 && a.U16(BattleChar::kCharId) == 122 ? 165 : shot.magic;
    const bool cast = CastMagic(a, a.U16(BattleChar::kTarget), magic, false);
    if (shot.wait != 0) a.SetU16(BattleChar::kWait, shot.wait);
    // Queued only when the shot started: a queued participant whose effect never runs would
    // hold the battle for good.
    if (shot.queued && cast) QueueActorAction(a);
    return;
  }
}

void StopDash(BattleChar& a) {
  const uint32_t body = BodyRecord(a);
  SetActorField(body, GS::kActorSpeed, 0);
  SetWalkCyclePeriod(a, kStandingPeriod);
  // Keeps the facing and goes back to pose 0.
  SetBodyFrame(a, BodyFrame(a) & 3);
  ClearControlBits(a, BattleControl::kApproaching | BattleControl::kAutomatic);
  Rest(a, RestCounts(a, 16));
}

// The position fields a dash step can change, kept so that a step into a member of the same side
// can be undone. The height is not among them.
struct BodyPlace {
  int32_t fine_x, fine_y, x, y, block_x, block_y;
};

BodyPlace PlaceOf(uint32_t body) {
  return {ActorField(body, GS::kActorFineX),  ActorField(body, GS::kActorFineY),
          ActorField(body, GS::kActorX),      ActorField(body, GS::kActorY),
          ActorField(body, GS::kActorBlockX), ActorField(body, GS::kActorBlockY)};
}

void PutBack(uint32_t body, const BodyPlace& p) {
  SetActorField(body, GS::kActorFineX, p.fine_x);
  SetActorField(body, GS::kActorFineY, p.fine_y);
  SetActorField(body, GS::kActorX, p.x);
  SetActorField(body, GS::kActorY, p.y);
  SetActorField(body, GS::kActorBlockX, p.block_x);
  SetActorField(body, GS::kActorBlockY, p.block_y);
}

// The dasher runs into o: a blow, and a knock-up unless o is already in the air.
void DashInto(BattleChar& a, BattleChar& o) {
  // A dasher of the party side hits with 12/10 of its attack, 100 becoming 120; the old value
  // returns after the blow.
  const uint16_t attack = a.U16(BattleChar::kAttack);
  if ((a.U16(BattleChar::kIdWord) & BattleChar::kPartySide) != 0) {
    a.SetU16(BattleChar::kAttack, static_cast<uint16_t>(attack * 12 / 10));
  }
  // The order of the tests matters: KnockUp is tried only after the damage landed and only on
  // someone not yet in the air, so a knock-up under way is not restarted.
  if (PhysicalDamage(a, o, true) && o.U8(BattleChar::kState) != ActorState::kKnockedUp &&
      KnockUp(o, BodyDirection(a))) {
    o.SetU16(BattleChar::kBattleFlags,
             static_cast<uint16_t>(o.U16(BattleChar::kBattleFlags) | 0x0210));
    o.SetU8(BattleChar::kState, ActorState::kKnockedUp);
    o.SetU16(BattleChar::kStateFrame, 0);
  }
  a.SetU16(BattleChar::kAttack, attack);
}

// One dash step from a whole cell; false when the dash stops.
bool DashFromCell(BattleChar& a) {
  const uint32_t body = BodyRecord(a);
  SetActorField(body, GS::kActorSpeed, kDashSpeed);
  const BodyPlace from = PlaceOf(body);
  const int32_t attributes = ActorField(body, GS::kActorFlags);
  // The collision flag is raised for this one step and the whole attribute word is put back right
  // after it. That way the step may enter an occupied cell, and FindActorCollision below tells who
  // stands there.
  SetActorField(body, GS::kActorFlags, attributes | kBodyIgnoresCollisions);
  const int r = TryMoveActorStep(a, BodyDirection(a));
  SetActorField(body, GS::kActorFlags, attributes);
  if (r == kStepBlockedByWall || r == kStepOutsideField) return false;
  Hooks.play_se(kDashSound, false, false, 0);
  const int o = FindActorCollision(a);
  if (o == kNoSlot) return true;
  BattleChar& other = BattleChars[static_cast<size_t>(o)];
  // Nonzero when both share a side bit. The dasher then returns to the cell it came from and
  // stops, while an opponent is struck and the dash goes on.
  if ((other.U16(BattleChar::kIdWord) & a.U16(BattleChar::kIdWord) & BattleChar::kSideBits) != 0) {
    PutBack(body, from);
    return false;
  }
  DashInto(a, other);
  return true;
}

}  // namespace

// Decides for each kind whether the attack can begin now; when it cannot, the participant stays in
// this state and the question is asked again at the next call. One that stands still returns
// before the target check, so it does not lose its target here either.
void StepPursue(BattleChar& a) {
  if ((a.U16(BattleChar::kBehaviour) & BattleBehaviour::kStandsStill) != 0) return;
  if (!IsTargetValid(a)) {
    LoseTarget(a);
    return;
  }
  const BattleChar& t = TargetOf(a);
  switch (Kind(a)) {
    case ActorKind::kMelee:
    case ActorKind::kMagicReturning:
    case ActorKind::kOwnCasting:
    case ActorKind::kSpecial: {
      const int d = FindAdjacentTargetDir(a);
      if (d < 0) return;
      // The finder counts directions 0 to 3 and the body 0 to 7 in steps of two, so d = 3 turns it
      // to direction 6.
      FaceDirection(a, static_cast<uint32_t>(2 * d));
      SetActorState(a, ActorState::kMeleeAttack);
      ClearControlBits(a, BattleControl::kApproaching | BattleControl::kAutomatic);
      return;
    }
    case ActorKind::kMagicAdjacent:
    case ActorKind::kMagicAdjacent2:
      // The approach bits go only when the cast has started; after a failed cast the participant
      // keeps approaching.
      if (FindAdjacentTargetDir(a) >= 0 && CastAtOnce(a, kTouchMagic)) {
        ClearControlBits(a, BattleControl::kApproaching | BattleControl::kAutomatic);
      }
      return;
    case ActorKind::kRanged160:
    case ActorKind::kRanged176:
    case ActorKind::kRanged161:
    case ActorKind::kRanged162:
    case ActorKind::kRanged1:
    case ActorKind::kRanged163:
      // Twelve cells is already too far for a shot, whereas the charge below still accepts a
      // distance of exactly twelve.
      if (CellDistance(a, t, false) >= kRangedReach) return;
      FaceTarget(a);
      SetActorState(a, ActorState::kRangedAttack);
      ClearControlBits(a, BattleControl::kApproaching | BattleControl::kAutomatic);
      return;
    case ActorKind::kCharge:
      if (CellDistance(a, t, false) > kChargeReach ||
          CellDistance(a, t, true) >= kChargeLineWidth || !IsTargetInLine(a, t)) {
        return;
      }
      FaceTarget(a);
      SetActorState(a, ActorState::kChargeUp);
      ClearControlBits(a, BattleControl::kApproaching | BattleControl::kAutomatic);
      return;
    case ActorKind::kDesperate:
      // The percentage is rounded down, so 99 of 400 HP counts as 24 and casts, while 100 of 400
      // is 25 and does not.
      if (HpPercent(a) < kLastStandPercent) CastAtOnce(a, kLastStand);
      return;
    case ActorKind::kReach2:
      if (IsTargetWithin2(a, t)) {
        // The body is not turned; its frame is only brought into line with the direction it
        // already has.
        SetBodyFrame(a, (BodyFrame(a) & ~3) | static_cast<int32_t>(BodyDirection(a) / 2));
        SetActorState(a, ActorState::kMeleeAttack);
      }
      return;
    default:
      return;
  }
}

void StepMeleeAttack(BattleChar& a) {
  ClearControlBits(a, BattleControl::kApproaching);
  a.SetU16(BattleChar::kWait, kMeleeStepWait);
  const uint16_t k = a.U16(BattleChar::kStateFrame);
  const uint8_t step = AttackPoseStep(a, k);
  ShowPose(a, step);
  // Advanced before the blow, because a follow-up cast in Strike sets kStateFrame for its own
  // state and a later write would destroy that.
  a.SetU16(BattleChar::kStateFrame, static_cast<uint16_t>(k + 1));
  // The end mark 0xFF also has the hit bits set, so it must be caught before the test for a hit.
  if (step == kPoseRowEnd) {
    EndAttack(a, RestCounts(a, 7));
    return;
  }
  if ((step & kPoseHits) != 0) Strike(a, step);
}

void StepState22(BattleChar& a) {
  ClearControlBits(a, BattleControl::kApproaching);
  // Holds the animation on its present step until the participant is no longer queued.
  if (IsQueued(a)) return;
  a.SetU16(BattleChar::kWait, kRangedStepWait);
  const uint16_t k = a.U16(BattleChar::kStateFrame);
  const uint8_t step = AttackPoseStep(a, k);
  if (step == kPoseRowEnd) {
    ResetSpriteFrame(a);
    ClearControlBits(a, BattleControl::kApproaching | BattleControl::kAutomatic);
    Rest(a, RestCounts(a, 6) + (Kind(a) == ActorKind::kRanged1 ? 10 : 0));
    return;
  }
  if ((step & kPoseHits) != 0) {
    FaceTarget(a);
    // Leaves without advancing the step, so the same shot is tried again after the wait, once the
    // target is no longer marked as knocked back.
    if ((TargetOf(a).U16(BattleChar::kBattleFlags) & BattleFlag::kKnockedBack) != 0) return;
    Shoot(a);
  }
  ShowPose(a, step);
  a.SetU16(BattleChar::kStateFrame, static_cast<uint16_t>(k + 1));
}

void StepState23(BattleChar& a) {
  ClearControlBits(a, BattleControl::kApproaching);
  const uint16_t count = static_cast<uint16_t>(a.U16(BattleChar::kStateFrame) + 1);
  a.SetU16(BattleChar::kStateFrame, count);
  const bool enemy = IsEnemy(a);
  // For 32 counts the body switches between two poses every four counts: frames 24 and 28 plus
  // facing for an enemy, 44 and 48 for the others. The next call starts the dash.
  if (count <= kChargeFrames) {
    SetBodyFrame(a, (BodyFrame(a) & 3) + ((count & 4) != 0 ? 4 : 0) + (enemy ? 24 : 44));
    return;
  }
  if (enemy) {
    SetBodyFrame(a, (BodyFrame(a) & 3) + 32);
  } else {
    ResetSpriteFrame(a);
  }
  SetActorState(a, ActorState::kDashAttack);
}

// Moves the dash on. Between cells the body only continues its step; on reaching a cell the count
// goes up, and the next call starts a new step from there through DashFromCell.
void StepJumpAttack(BattleChar& a) {
  ClearControlBits(a, BattleControl::kApproaching);
  SetWalkCyclePeriod(a, kDashPeriod);
  const uint32_t body = BodyRecord(a);
  if (!ActorOnCell(body)) {
    TryMoveActor(GetDirVector(BodyDirection(a)), body, GetActorCollisionMask(body));
    StepUnitAnim(a);
    if (!ActorOnCell(body)) return;
    const uint16_t cells = static_cast<uint16_t>(a.U16(BattleChar::kStateFrame) + 1);
    a.SetU16(BattleChar::kStateFrame, cells);
    // A count of 18 lets the dash continue, 19 stops it.
    if (cells > kLastDashCell) StopDash(a);
    return;
  }
  if (!DashFromCell(a)) StopDash(a);
}

// Counts kStateFrame down with a wait of 3 each time, so a count of 5 takes five calls before a
// target is chosen on the sixth. Without a target or with a failed cast the state stays, and the
// next call chooses again.
void StepState25(BattleChar& a) {
  ClearControlBits(a, BattleControl::kApproaching);
  const uint16_t count = a.U16(BattleChar::kStateFrame);
  if (count > 0) {
    a.SetU16(BattleChar::kStateFrame, static_cast<uint16_t>(count - 1));
    a.SetU16(BattleChar::kWait, kCountWait);
    return;
  }
  ChooseRandomTarget(a);
  if (a.U16(BattleChar::kTarget) == BattleChar::kNone) return;
  if (CastAtOnce(a, kRandomStrike)) {
    ClearControlBits(a, BattleControl::kApproaching | BattleControl::kAutomatic);
  }
}

}  // namespace zr3
