/*
 * Advances the states in which a participant has lost control of itself, one step per call.
 * StepDying plays the collapse and ends in Revive or Die, StepMoveAlong pushes the body cell by
 * cell until EndSlide picks what follows, StepState12 runs the hop and StepVanish fades the body
 * out. kStateFrame changes meaning with the state: frames played when dying or vanishing, cells
 * left when sliding; the hop counts in kHopFrame instead. Each step first clears kApproaching.
 */
#include "battle/actions/forced_states.h"

#include <cmath>
#include <cstdint>

#include "battle/actions/actor_parts.h"
#include "battle/actors/action_queue.h"
#include "battle/actors/actor_animation.h"
#include "battle/actors/actor_states.h"
#include "battle/actors/battle_field.h"
#include "battle/actors/participants.h"
#include "battle/grid/battle_bodies.h"
#include "battle/grid/collision_maps.h"
#include "battle/magic/cast_magic.h"
#include "engine/hooks.h"
#include "field/actors/actors.h"
#include "rules/equipment.h"
#include "state/battle_actors.h"

namespace zr3 {

namespace {

constexpr uint16_t kDyingFrames = 96;
constexpr int32_t kLyingPose = 20;           // frame of the fallen body
constexpr int32_t kSharedBodyFrames = 0x48;  // a body whose HP slot 15 mirrors
constexpr int32_t kSharedBodyLying = 0x4C;
constexpr int32_t kRevivalItem = 278;
constexpr int32_t kRevival = 37;
constexpr int32_t kCastFlash = 57;
constexpr int32_t kDeathEffect = 59;
constexpr int32_t kDeathSound = 37;

constexpr uint16_t kSlideWait = 2;
constexpr uint16_t kAfterSlideWait = 12;

constexpr uint32_t kHopRise = 16;  // frames up and down
constexpr uint32_t kHopLanding = 17;
constexpr uint32_t kHopEnd = 41;
constexpr double kPi = 3.1415926535;
constexpr double kHopHeight = 48;
constexpr int32_t kHurtPose = 20;

constexpr uint16_t kVanishFrames = 56;
constexpr uint8_t kFlashForever = 255;
constexpr uint16_t kVanishColours = 32;

bool SharesHp(const BattleChar& a) {
  return (a.U16(BattleChar::kBattleFlags) & BattleFlag::kSharesHp) != 0;
}

// Swaps kDying for kDead in a single write, so the record does not pass through a moment with
// neither; DecideAction refuses to act on both.
void MarkDead(BattleChar& a) {
  const uint16_t flags = a.U16(BattleChar::kBattleFlags);
  a.SetU16(BattleChar::kBattleFlags,
           static_cast<uint16_t>((flags & ~BattleFlag::kDying) | BattleFlag::kDead));
  a.SetU32(BattleChar::kStatus, 0);
}

// A party member wearing the revival charm stands up again and loses the charm.
bool Revive(BattleChar& a) {
  const uint16_t slot = OwnSlot(a);
  if ((a.U16(BattleChar::kIdWord) & BattleChar::kPartySide) == 0 ||
      !IsEquippedBy(kRevivalItem, slot)) {
    return false;
  }
  a.SetU16(BattleChar::kTarget, slot);
  a.SetU16(BattleChar::kMove, kRevival);
  a.SetU32(BattleChar::kStatus, 0);
  // A failed cast leaves before the state changes and before Unequip, so the charm stays on and
  // StepDying goes on to Die.
  if (!CastMagic(a, slot, kRevival, false)) return false;
  QueueActorAction(a);
  SetActorState(a, ActorState::kStandUp);
  ClearActorCommand(a);
  a.SetU16(BattleChar::kStateFrame, 1);
  CastMagic(a, slot, kCastFlash, false);
  Unequip(kRevivalItem, slot);
  return true;
}

void Die(BattleChar& a) {
  MarkDead(a);
  SetBodyAttributes(a, kBodyIgnoresCollisions);
  // The summoned kind gets no death effect; its body is made visible instead.
  if (a.U16(BattleChar::kKind) == ActorKind::kSummoned) {
    ClearBodyAttributes(a, kBodyHidden);
  } else {
    CastMagic(a, a.U16(BattleChar::kTarget), kDeathEffect, false);
  }
  Hooks.play_se(kDeathSound, true, false, 0);
}

// The cell one step in the push direction when it is inside the slide area and free.
bool NextSlideCell(const BattleChar& a, FieldCell& cell) {
  const uint32_t body = BodyRecord(a);
  // The map for this body's size class is loaded and occupied cells are then marked on it, so the
  // single nonzero test below covers both kinds of obstacle.
  LoadWorkMap(BodySizeClass(body));
  MarkOccupiedCells(a);
  const DirVector v = GetDirVector(a.U16(BattleChar::kPushDir) & 7u);
  const FieldCell at = BodyCell(body);
  const FieldCell next{at.x + v.dx, at.y + v.dy};
  // The bounds are tested first so that no index is formed from a cell outside the area.
  if (next.x < 0 || next.x >= kRouteColumns || next.y < 0 || next.y >= kRouteRows ||
      WorkCell(FieldIndexOf(next)) != 0) {
    return false;
  }
  cell = next;
  return true;
}

// The slide is over: back to what was interrupted, or to deciding afresh.
void EndSlide(BattleChar& a) {
  ResetSpriteFrame(a);
  SetControlBits(a, BattleControl::kActsAlone);
  // kNextState tells what the slide interrupted: a cast is taken up again from the saved target
  // and move.
  switch (a.U8(BattleChar::kNextState)) {
    case ActorState::kPrepareMagic:
    case ActorState::kCastAtOnce:
      // The magic command again; state 5 takes the saved move, so it is kept for it.
      SetActorState(a, ActorState::kMagicCommand);
      a.SetU16(BattleChar::kTarget, a.U16(BattleChar::kSavedTarget));
      a.SetU16(BattleChar::kMove, a.U16(BattleChar::kSavedMove));
      a.SetU8(BattleChar::kNextState, 0);
      return;
    // These states are left in kNextState untouched, so the slide does not cancel them.
    case ActorState::kDying:
    case ActorState::kVanish:
    case ActorState::kHeld:
      return;
    default:
      SetActorState(a, ActorState::kRedecide);
      // Target and saved command are wiped together, so the new decision cannot pick up the
      // interrupted one.
      a.SetU16(BattleChar::kTarget, BattleChar::kNone);
      a.SetU16(BattleChar::kSavedTarget, BattleChar::kNone);
      a.SetU8(BattleChar::kNextState, 0);
      a.SetU16(BattleChar::kSavedMove, 0);
  }
}

}  // namespace

void StepDying(BattleChar& a) {
  ClearControlBits(a, BattleControl::kApproaching);
  const uint16_t count = a.U16(BattleChar::kStateFrame);
  // The collapse ends on the last pose of a cycle, not simply at 96. Counting from 0, step 96
  // shows pose 0 again and pose 3 returns at 120, so the next call finishes. The shared-body
  // offset is a multiple of 4 and leaves this test intact.
  if (count < kDyingFrames || (BodyFrame(a) & 3) != 3) {
    const uint16_t next = static_cast<uint16_t>(count + 1);
    a.SetU16(BattleChar::kStateFrame, next);
    SetBodyFrame(a, (next / 8) % 4 + (SharesHp(a) ? kSharedBodyFrames : 0));
    return;
  }
  SetBodyFrame(a, SharesHp(a) ? kSharedBodyLying : kLyingPose);
  if (!Revive(a)) Die(a);
}

void StepMoveAlong(BattleChar& a) {
  ClearControlBits(a, BattleControl::kApproaching);
  const uint16_t cells = a.U16(BattleChar::kStateFrame);
  if (cells == 0) {
    EndSlide(a);
    return;
  }
  FieldCell cell;
  if (NextSlideCell(a, cell)) {
    SnapBodyToCell(a, cell);
    a.SetU16(BattleChar::kStateFrame, static_cast<uint16_t>(cells - 1));
  } else {
    // An obstacle cancels all the cells that were left, not just this one.
    a.SetU16(BattleChar::kStateFrame, 0);
  }
  // Three free cells give waits of 2, 2 and 12, and the fourth call finds 0 and ends the slide.
  a.SetU16(BattleChar::kWait, a.U16(BattleChar::kStateFrame) > 0 ? kSlideWait : kAfterSlideWait);
}

void StepState12(BattleChar& a) {
  ClearControlBits(a, BattleControl::kApproaching);
  const uint32_t hop = a.U32(BattleChar::kHopFrame) + 1;
  a.SetU32(BattleChar::kHopFrame, hop);
  if (hop <= kHopRise) {
    // Half a sine wave: height 33 at frame 4, 48 at frame 8 and 0 again at frame 16.
    SetBodyHeight(a, static_cast<int32_t>(std::sin(hop * kPi / 16) * kHopHeight));
  } else if (hop == kHopLanding) {
    SetBodyFrame(a, (BodyFrame(a) & 3) + kHurtPose);
    SetBodyHeight(a, 0);
  } else if (hop == kHopEnd) {
    ClearControlBits(a, BattleControl::kApproaching | BattleControl::kAutomatic);
    Rest(a, a.U8(BattleChar::kSpeedClass) * 4u);
  }
}

void StepVanish(BattleChar& a) {
  ClearControlBits(a, BattleControl::kApproaching);
  const uint16_t count = static_cast<uint16_t>(a.U16(BattleChar::kStateFrame) + 1);
  a.SetU16(BattleChar::kStateFrame, count);
  // Renewed on each call because TintStatusSprites counts it down; the flash colour thus stays in
  // place of the status tint.
  a.SetU8(BattleChar::kFlashFrames, kFlashForever);
  // The colour moves on every 8 frames, from 32 at the start to 39 at frame 56.
  a.SetU16(BattleChar::kFlashColour, static_cast<uint16_t>(kVanishColours + count / 8));
  if (count >= kVanishFrames) {
    MarkDead(a);
    a.SetU8(BattleChar::kFlashFrames, 0);
    SetBodyAttributes(a, kBodyHidden | kBodyIgnoresCollisions);
    return;
  }
  SetBodyFrame(a, (count / 8) % 4 + (SharesHp(a) ? kSharedBodyFrames : 0));
}

}  // namespace zr3
