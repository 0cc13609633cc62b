/*
 * Steps a battle participant through casting a magic or using an item, from the approach to the
 * rest afterwards. The handlers pass control on by changing the participant's state:
 * StepPrepareMagic leads to the casting wait, the cast at once, a combination or a dash.
 * StepState28 and StepCasting share kStateFrame as a counter, where 0 means the aura has not
 * started, 1 means cast now and larger values count down. A successful cast or item use queues the
 * participant's action.
 */
#include "battle/actions/cast_states.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "battle/actions/actor_parts.h"
#include "battle/actions/combo_magic.h"
#include "battle/actors/action_queue.h"
#include "battle/actors/actor_animation.h"
#include "battle/actors/actor_states.h"
#include "battle/flow/battle_flow.h"
#include "battle/actors/participants.h"
#include "battle/grid/battle_bodies.h"
#include "battle/grid/reach.h"
#include "battle/grid/target_finders.h"
#include "battle/magic/cast_magic.h"
#include "engine/hooks.h"
#include "engine/log.h"
#include "field/actors/actors.h"
#include "field/menus/item_use.h"
#include "rules/magic_table.h"
#include "state/battle_actors.h"

namespace zr3 {

namespace {

// Magic table flags.
constexpr int32_t kCastsAtOnce = 0x02;
constexpr int32_t kAimed = 0x04;
constexpr int32_t kArea = 0x10;
constexpr int32_t kAtOpponents = 0x20;

constexpr int32_t kHealSet28[] = {31,  32,  33,  34,  35,  36,  37,  87,  88,
                                  129, 132, 133, 136, 138, 139, 150, 151, 152};
// Unlike the set for StepState28, this one lacks 33 and 132. StepCasting therefore does not refuse
// those two for full HP; without kArea it refuses them, like other magics, on a target with no HP.
constexpr int32_t kHealSet31[] = {31,  32,  34,  35,  36,  37,  87,  88,
                                  129, 133, 136, 138, 139, 150, 151, 152};

constexpr int32_t kCastAura = 60;
constexpr int32_t kCastFlash = 57;
constexpr int32_t kDashMagic = 155;   // paid before a dash
constexpr int32_t kQuietMagic = 173;  // cast at once without the flash
constexpr int32_t kCastingFrame = 56;
constexpr uint16_t kAuraWait = 40;
constexpr uint16_t kCountWait = 3;
constexpr uint16_t kCastingCountWait = 5;
constexpr int32_t kStandingPeriod = 14;
constexpr uint32_t kDashLineWidth = 4;

constexpr int32_t kItemReach = 4;
constexpr int32_t kFarItemReach = 10;  // items 322-324

constexpr int32_t kAuraSound = 26;
constexpr int32_t kCastSound = 28;
constexpr int32_t kCastAtOnceSound = 21;
constexpr int32_t kItemSound = 25;


bool Among(int32_t id, const auto& ids) {
  return std::find(std::begin(ids), std::end(ids), id) != std::end(ids);
}

int32_t Move(const BattleChar& a) {
  return a.U16(BattleChar::kMove);
}

int32_t Target(const BattleChar& a) {
  return a.U16(BattleChar::kTarget);
}

bool PaysCost(const BattleChar& a) {
  return (a.U16(BattleChar::kIdWord) & BattleChar::kPartySide) != 0;
}

bool HpFull(const BattleChar& t) {
  return t.U32(BattleChar::kHp) >= t.U32(BattleChar::kMaxHp);
}

bool Charging(const BattleChar& t) {
  return t.U8(BattleChar::kState) == ActorState::kInvulnerableCharge;
}

bool BeingKnockedBack(const BattleChar& t) {
  return (t.U16(BattleChar::kBattleFlags) & BattleFlag::kKnockedBack) != 0;
}

void Queue(BattleChar& a) {
  QueueActorAction(a);
}

// The aura that starts every casting wait.
void StartCastingWait(BattleChar& a) {
  SetControlBits(a, BattleControl::kActsAlone);
  a.SetU16(BattleChar::kWait, kAuraWait);
  // The count must be at least 1, since 0 would start the aura again. With a count of 4, three
  // steps lower it to 1 and the following one casts; in StepCasting that sets waits of 40 + 3 * 5
  // = 55.
  a.SetU16(BattleChar::kStateFrame, CastCountOf(a));
  CastMagic(a, Target(a), kCastAura, false);
  Hooks.play_se(kAuraSound, true, false, 0);
}

void CountDown(BattleChar& a, uint16_t wait) {
  a.SetU16(BattleChar::kStateFrame, static_cast<uint16_t>(a.U16(BattleChar::kStateFrame) - 1));
  a.SetU16(BattleChar::kWait, wait);
}

// A summoned participant casts through state 29, its action queued from now on.
void StartSummonedCast(BattleChar& a) {
  SetActorState(a, ActorState::kSummonCast);
  Queue(a);
}

// Giving up the approach: as a pursuit whose target is gone, with a rest of frames.
void GiveUpApproach(BattleChar& a) {
  a.SetU8(BattleChar::kSubCounter, 0);
  const uint16_t control = a.U16(BattleChar::kControl);
  a.SetU16(BattleChar::kControl, static_cast<uint16_t>((control & ~BattleControl::kAutomatic) |
                                                       BattleControl::kActsAlone));
  a.SetU16(BattleChar::kTarget, BattleChar::kNone);
  ResetSpriteFrame(a);
  SetWalkCyclePeriod(a, kStandingPeriod);
  ClearActorCommand(a);
  SetActorState(a, ActorState::kRest);
  a.SetU16(BattleChar::kWait, static_cast<uint16_t>(a.U8(BattleChar::kSpeedClass) * 4));
}

// Tells whether the approach must end once the target is no longer valid. Flags 0x02 or 0x24 say
// yes; 0x12 says no, because the area flag lifts the first condition.
bool MustStayValid(int32_t flags) {
  return ((flags & kCastsAtOnce) != 0 && (flags & kArea) == 0) ||
         ((flags & kAtOpponents) != 0 && (flags & kAimed) != 0);
}

// Move 155: paid now, then a dash once the target stands in an open line.
void PrepareDash(BattleChar& a, uint32_t direction) {
  const int32_t cost = GetMagicMpCost(kDashMagic, a);
  if (static_cast<int64_t>(a.U32(BattleChar::kMp)) < cost) {
    Abandon(a);
    return;
  }
  const BattleChar& t = TargetOf(a);
  const FieldCell from = ParticipantCell(a);
  const FieldCell to = ParticipantCell(t);
  // A target outside the line is no failure: returning here keeps the state and the approaching
  // bit, so the test is made again on a later step, with no MP spent yet.
  if (DistMinAxis(from.x, from.y, to.x, to.y) >= kDashLineWidth || !IsTargetInLine(a, t)) return;
  // Taken without asking PaysCost, so a participant outside the party side pays too. The test
  // above keeps this from wrapping below zero.
  a.SetU32(BattleChar::kMp, a.U32(BattleChar::kMp) - static_cast<uint32_t>(cost));
  FaceDirection(a, direction);
  SetActorState(a, ActorState::kChargeUp);
  ClearControlBits(a, BattleControl::kApproaching | BattleControl::kAutomatic);
}

void EnterCasting(BattleChar& a) {
  SetActorState(a, ActorState::kCasting);
  const int32_t facing = BodyFrame(a) & 3;
  SetBodyFrame(a, IsPlainPartyMember(a) ? facing + kCastingFrame : facing);
}

// A cast that has failed after its participant was queued (a summoned participant) must not
// leave it queued, or the battle would wait for it for good.
void AbandonQueued(BattleChar& a) {
  if (IsQueued(a)) DequeueActorAction(a);
  Abandon(a);
}

}  // namespace

void StepState28(BattleChar& a) {
  ClearControlBits(a, BattleControl::kApproaching);
  SetWalkCyclePeriod(a, kStandingPeriod);
  const BattleChar& t = TargetOf(a);
  const bool heal = Among(Move(a), kHealSet28);
  // Tested on every step, so the cast can still be given up after the aura has begun. A heal stops
  // only for full HP; having no HP left stops the other magics.
  if (heal ? HpFull(t) : t.U32(BattleChar::kHp) == 0) {
    Abandon(a);
    return;
  }
  const uint16_t count = a.U16(BattleChar::kStateFrame);
  if (count == 0) {
    StartCastingWait(a);
  } else if (count == 1) {
    // Returning without touching the count leaves it at 1, so the cast is tried again on the next
    // step until the knockback is over.
    if (BeingKnockedBack(t)) return;
    if (a.U16(BattleChar::kKind) == ActorKind::kSummoned) {
      StartSummonedCast(a);
    } else if (CastMagic(a, Target(a), Move(a), PaysCost(a))) {
      Queue(a);
      SetActorState(a, ActorState::kCastAtOnce);
      // StepCastMagic takes a frame of 0 as not yet cast. With 1 it skips its own cast and goes on
      // to the queue and the rest; otherwise the magic would be cast twice.
      a.SetU16(BattleChar::kStateFrame, 1);
    } else {
      Abandon(a);
    }
  } else {
    CountDown(a, kCountWait);
  }
}

// Animates up to count 15, casts at 16 and does nothing on later counts. StartSummonedCast has
// already queued the participant, which is why a failed cast goes through AbandonQueued.
void StepState29(BattleChar& a) {
  ClearControlBits(a, BattleControl::kApproaching);
  const uint16_t count = static_cast<uint16_t>(a.U16(BattleChar::kStateFrame) + 1);
  a.SetU16(BattleChar::kStateFrame, count);
  if (count <= 15) {
    // The added terms are multiples of 4, so the facing in the low two bits survives. Count 5 with
    // facing 2 gives 2 + 2 * 4 + 24 = 34.
    SetBodyFrame(a, (BodyFrame(a) & 3) + (count / 2) * 4 + 24);
    return;
  }
  if (count != 16) return;
  if (!CastMagic(a, Target(a), Move(a), PaysCost(a))) {
    AbandonQueued(a);
    return;
  }
  Queue(a);
  SetActorState(a, ActorState::kCastEnd);
  Hooks.play_se(kCastSound, true, false, 0);
  SetBodyAttributes(a, kBodyHidden);
}

void StepPrepareMagic(BattleChar& a) {
  const MagicRecord& magic = GetMagicData(Move(a));
  if (TargetSlot(a) < 0 ||
      GetMagicMpCost(Move(a), a) > static_cast<int64_t>(a.U32(BattleChar::kMp)) ||
      (MustStayValid(magic.flags) && !IsTargetValid(a))) {
    GiveUpApproach(a);
    return;
  }
  SetControlBits(a, BattleControl::kApproaching);
  // The distance is in the low byte and the direction above it: 0x0203 is direction 2, distance 3.
  // The distance must be below the range, so a range of 3 is not enough here but 4 is.
  const uint32_t measure = MeasureToTarget(a, TargetOf(a));
  const uint32_t direction = measure >> 8;
  if (static_cast<int64_t>(measure & 0xFF) >= magic.range) return;
  if (Move(a) == kDashMagic) {
    PrepareDash(a, direction);
    return;
  }
  FaceDirection(a, direction);
  ClearControlBits(a, BattleControl::kApproaching);
  if ((magic.flags & kCastsAtOnce) != 0) {
    SetActorState(a, ActorState::kCastAtOnce);
    ResetSpriteFrame(a);
  } else if (!TryComboMagic(a)) {
    EnterCasting(a);
  }
}

void StepCasting(BattleChar& a) {
  ClearControlBits(a, BattleControl::kApproaching);
  SetWalkCyclePeriod(a, kStandingPeriod);
  const BattleChar& t = TargetOf(a);
  const int32_t flags = GetMagicData(Move(a)).flags;
  const bool heal = Among(Move(a), kHealSet31);
  if (heal && (HpFull(t) || Charging(t))) {
    Abandon(a);
    return;
  }
  // An area magic is judged by whether an enemy still lives, not by its own target's HP. With a
  // single target, a magic outside the heal set stops when the target has no HP or is charging; a
  // heal is not stopped by 0 HP.
  if ((flags & kArea) != 0 ? CountLivingEnemies() == 0
                           : !heal && (t.U32(BattleChar::kHp) == 0 || Charging(t))) {
    ClearActorCommand(a);
    Abandon(a);
    return;
  }
  const uint16_t count = a.U16(BattleChar::kStateFrame);
  if (count == 0) {
    StartCastingWait(a);
  } else if (count == 1) {
    if (BeingKnockedBack(t)) return;
    if (a.U16(BattleChar::kKind) == ActorKind::kSummoned) {
      StartSummonedCast(a);
    } else if (CastMagic(a, Target(a), Move(a), PaysCost(a))) {
      Queue(a);
      SetActorState(a, ActorState::kCastEnd);
      CastMagic(a, Target(a), kCastFlash, false);
      Hooks.play_se(kCastSound, true, false, 0);
    } else {
      Abandon(a);
    }
  } else {
    CountDown(a, kCastingCountWait);
  }
}

void StepUseItem(BattleChar& a) {
  if (TargetSlot(a) < 0) {
    ClearActorCommand(a);
    return;
  }
  const int32_t item = Move(a);
  const int64_t reach = item >= 322 && item <= 324 ? kFarItemReach : kItemReach;
  SetControlBits(a, BattleControl::kApproaching);
  const uint32_t measure = MeasureToTarget(a, TargetOf(a));
  if ((measure & 0xFF) >= reach) return;
  FaceDirection(a, measure >> 8);
  if (!ItemBattleAction(a, Target(a), item)) {
    Abandon(a);
    return;
  }
  Queue(a);
  Hooks.play_se(kItemSound, true, false, 0);
  ClearControlBits(a, BattleControl::kApproaching);
  SetActorState(a, ActorState::kItemEnd);
  ResetSpriteFrame(a);
}

// Runs in two phases told apart by kStateFrame: at 0 it casts and queues, afterwards it waits
// until the action has left the queue and then sets the rest. StepState28 enters directly at the
// second phase.
void StepCastMagic(BattleChar& a) {
  SetWalkCyclePeriod(a, kStandingPeriod);
  ClearControlBits(a, BattleControl::kApproaching);
  if (a.U16(BattleChar::kStateFrame) == 0) {
    if (!CastMagic(a, Target(a), Move(a), true)) {
      Abandon(a);
      return;
    }
    Queue(a);
    if (Move(a) != kQuietMagic) {
      CastMagic(a, Target(a), kCastFlash, false);
      Hooks.play_se(kCastAtOnceSound, true, false, 0);
    }
    a.SetU16(BattleChar::kStateFrame, 1);
    return;
  }
  if (IsQueued(a)) return;
  const int32_t flags = GetMagicData(Move(a)).flags;
  const int32_t speed = a.U8(BattleChar::kSpeedClass);
  // With a cast time of 30 and a speed class of 5, a magic with kCastsAtOnce rests 30 + 60 = 90,
  // another 30 + 20 = 50. The clamp below keeps the sum from wrapping in its 16-bit field.
  const int32_t rest =
      GetMagicCastTime(Move(a), a) + speed * ((flags & kCastsAtOnce) != 0 ? 12 : 4);
  SetActorState(a, ActorState::kRest);
  ResetSpriteFrame(a);
  a.SetU16(BattleChar::kStateFrame, static_cast<uint16_t>(std::clamp(rest, 0, 0xFFFF)));
  a.SetU16(BattleChar::kTarget, BattleChar::kNone);
  const uint16_t control = a.U16(BattleChar::kControl);
  a.SetU16(
      BattleChar::kControl,
      static_cast<uint16_t>((control & ~(BattleControl::kApproaching | BattleControl::kAutomatic)) |
                            BattleControl::kActsAlone));
}

}  // namespace zr3
