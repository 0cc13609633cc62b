// Monsters 138 to 142: hovering bodies whose parts float at the hover height, that choose casts
// on a countdown (141 and 142 pursue and strike instead), and die in the white death scene.
#include <cstdint>

#include "battle/actions/actor_parts.h"
#include "battle/actors/action_queue.h"
#include "battle/actors/actor_animation.h"
#include "battle/actors/actor_states.h"
#include "battle/actors/battle_counters.h"
#include "battle/actors/monsters/boss_steps.h"
#include "battle/actors/monsters/monster_behaviours.h"
#include "battle/combat/damage.h"
#include "battle/combat/hit_effects.h"
#include "battle/flow/battle_flow.h"
#include "battle/grid/reach.h"
#include "battle/grid/target_finders.h"
#include "battle/magic/cast_magic.h"
#include "engine/hooks.h"
#include "engine/random.h"
#include "field/actors/actors.h"
#include "state/battle_actors.h"
#include "state/battle_sides.h"
#include "state/game_state.h"

namespace zr3 {

namespace {

using BC = BattleChar;
namespace S = ActorState;

// Four kinds serve five monsters, as 142 comes in through UpdateBoss141 and runs as k141.
enum class Hover { k138, k139, k140, k141 };

// Offsets to the fine y of the first part. Each entry lasts two counts, so a full swing takes 16;
// the table of 139 is the same swing with the sign turned.
constexpr int32_t kBob138[8] = {0, 1, 2, 3, 4, 3, 2, 1};
constexpr int32_t kBob139[8] = {0, -1, -2, -3, -4, -3, -2, -1};

constexpr size_t kFirstShield = 9;
constexpr size_t kShields = 3;
constexpr int32_t kBareBank = 0x478;

constexpr int32_t kSelfCast = 187;
// The reach is uneven and both ends belong to it: with the boss at fine x 1000, a member from 952
// to 1128 is in reach.
constexpr int32_t kReachLeft = 48;
constexpr int32_t kReachRight = 128;

constexpr int32_t kHitSpark = 58;
constexpr int32_t kSwingSound = 23;
constexpr int32_t kRestPeriod = 14;
constexpr int32_t kStrikeAt = 32;
constexpr int32_t kStrikeEnd = 64;

void DropControl(BC& a, uint16_t bits) {
  a.SetU16(BC::kControl, static_cast<uint16_t>(a.U16(BC::kControl) & ~bits));
}

uint16_t SpeedCounts(const BC& a, int factor) {
  return static_cast<uint16_t>(a.U8(BC::kSpeedClass) * factor);
}

// Monster 140 loses its reflection and shows its bare bank once its three shields are down.
void DropShieldsWhenDown(BC& a) {
  // One shield with HP left is enough to keep everything as it is. Once all three are at 0 the
  // steps below repeat in each frame that gets here, so a reflection gained later is taken away
  // again.
  for (size_t s = kFirstShield; s < kFirstShield + kShields; ++s) {
    if (BattleChars[s].U32(BC::kHp) != 0) return;
  }
  a.SetU32(BC::kStatus, a.U32(BC::kStatus) & ~BattleStatus::kReflect);
  size_t shown = 0;
  ForEachPart(HeadOf(a), [&](int32_t part) {
    // The count goes up for each part visited, so just the first three records behind the head
    // change their bank.
    if (shown++ < kShields) SetSpriteField(part, EffectField::kPatternBase, kBareBank);
  });
}

// The first part rides the bob table above the head's cell; the parts behind it follow.
void BobFirstPart(const BC& a, const int32_t (&bob)[8]) {
  const int32_t head = HeadOf(a);
  if (head == kNoSprite) return;
  const int32_t part = SpriteField(head, EffectField::kLink);
  if (part < 0 || part >= static_cast<int32_t>(GameState::kActorSlots)) return;
  const int32_t counter = SpriteField(head, BossField::kBobCounter) + 1;
  SetSpriteField(head, BossField::kBobCounter, counter);
  // The cast to unsigned keeps the index within 0 to 7 even for a negative counter. Counter 10
  // gives entry 5, which is 3 for monster 138 and -3 for 139. During the casting state the part
  // stays level while the counter runs on.
  const int32_t offset =
      a.U8(BC::kState) == S::kSupportCast ? 0 : bob[static_cast<uint32_t>(counter / 2) % 8];
  const auto k = static_cast<uint32_t>(part);
  // The old position has to be read before y is overwritten, because MoveActorChain receives it to
  // bring the following parts along.
  const int32_t old_x = ActorField(k, GameState::kActorFineX);
  const int32_t old_y = ActorField(k, GameState::kActorFineY);
  const int32_t old_z = ActorField(k, GameState::kActorFineZ);
  // Set from the head's cell and not added to the present y, so offsets never pile up: cell 50
  // with offset 3 gives 803.
  SetActorField(k, GameState::kActorFineY,
                int64_t{SpriteField(head, EffectField::kCellY)} * 16 + offset);
  MoveActorChain(k, old_x, old_y, old_z);
}

// Picks a target but no cast. The nearest target is the fallback when the search by path finds
// none.
void ChooseBoss141Move(BC& a) {
  if (!MayChooseMove(a)) return;
  if (!ChooseTargetByPath(a)) ChooseNearestTarget(a);
}

// Sends a state to the boss's own step where it has one. Monster 139 casts with its own variant,
// and pursuit and melee are special for k141 alone.
void RunStateStep(BC& a, Hover kind) {
  switch (a.U8(BC::kState)) {
    case S::kSupportCast:
      return kind == Hover::k139 ? BossCastMoveStep2(a) : BossCastMoveStep(a);
    case S::kPursue:
      return kind == Hover::k141 ? Boss141Pursue(a) : StepActorState(a);
    case S::kMeleeAttack:
      return kind == Hover::k141 ? Boss141Attack(a) : StepActorState(a);
    default:
      return StepActorState(a);
  }
}

void ChooseMove(BC& a, Hover kind) {
  switch (kind) {
    case Hover::k138:
      return ChooseBoss138Move(a);
    case Hover::k139:
      return ChooseBoss139Move(a);
    case Hover::k140:
      return ChooseBoss140Move(a);
    case Hover::k141:
      return ChooseBoss141Move(a);
  }
}

void UpdateHoveringBoss(BC& a, Hover kind) {
  if (kind == Hover::k138) {
    // Monster 138 is the one that advances the hover phase, which HoverParts reads for the others
    // too. The phase therefore stands still during another participant's exclusive turn and while
    // 138 is in kCastAtOnce.
    if (!PassesExclusiveGate(a)) return;
    if (a.U8(BC::kState) != S::kCastAtOnce) {
      const uint32_t phase = CurrentState.U32(GameState::kSwayPhase);
      CurrentState.SetU32(GameState::kSwayPhase, (phase + 1) % kHoverPhases);
    }
  }
  // For the other kinds this comes before the gate, so their parts are still placed at the current
  // height while an exclusive turn holds them.
  HoverParts(a);
  if (kind != Hover::k138 && !PassesExclusiveGate(a)) return;
  // Comes before the wait, so a boss at 0 HP enters the dying state even with a wait left.
  StartDyingAtZeroHp(a);
  if (kind == Hover::k140) DropShieldsWhenDown(a);
  if (CountBossWait(a)) return;
  TakeQueuedState(a, {1, 10, 11, 12, 13, 21, 22, 32, 35});
  if ((a.U16(BC::kControl) & BattleControl::kAutomatic) != 0) ChooseMove(a, kind);
  // Tested after the queue and the move choice, and it ends the frame: a dying boss neither walks
  // nor bobs.
  if (a.U8(BC::kState) == S::kDying) {
    BossFlashScreen(a);
    return;
  }
  RunStateStep(a, kind);
  if (kind == Hover::k139 && a.U8(BC::kState) == S::kCastAtOnce) return;
  AnimateChain(a);
  if (kind == Hover::k138) BobFirstPart(a, kBob138);
  if (kind == Hover::k139) BobFirstPart(a, kBob139);
}

// The blow of monsters 141 and 142 at their target, in the attack's 32nd frame.
void Strike(BC& a) {
  const int32_t slot = TargetSlot(a);
  if (slot < 0 || !IsTargetInFront(a)) return;
  BC& t = BattleChars[static_cast<size_t>(slot)];
  // Taken before the damage, since the strength of the added effect is worked out from the HP
  // actually lost.
  const uint32_t hp_before = t.U32(BC::kHp);
  const uint16_t attack = a.U16(BC::kAttack);
  Hooks.play_se(kSwingSound, true, false, 0);
  if (!PhysicalDamage(a, t, true)) return;
  a.SetU16(BC::kAttack, attack);
  CastMagic(a, slot, kHitSpark, false);
  if (Random(10) < 4) {
    const uint32_t hp_after = t.U32(BC::kHp);
    // A tenth of the loss plus 1, so the power is at least 1 when HP fell or stayed: from 500 to
    // 380 it is 13.
    const auto power = static_cast<int32_t>((int64_t{hp_before} - hp_after) / 10 + 1);
    // Goes through the four moves in order. The first whose effect takes hold and whose cast
    // starts puts the boss into kCastAtOnce and returns, so such a blow does not knock back. If
    // none succeeds, the knockback is still tried.
    for (size_t i = 0; i < 4; ++i) {
      if (!ApplyHitEffect(a, t, a.U8(BC::kMoves + i), power)) continue;
      if (!CastMagic(a, slot, a.U16(BC::kMove), false)) continue;
      QueueActorAction(a);
      SetActorState(a, S::kCastAtOnce);
      DropControl(a, BattleControl::kApproaching | BattleControl::kAutomatic);
      a.SetU16(BC::kStateFrame, 1);
      return;
    }
  }
  const auto facing = static_cast<uint32_t>(SpriteField(HeadOf(a), EffectField::kFacing));
  if (KnockBack(t, facing)) {
    PushActorState(t, S::kKnockedBack);
    t.SetU16(BC::kBattleFlags, t.U16(BC::kBattleFlags) | BattleFlag::kKnockedBack);
    t.SetU16(BC::kStateFrame, 2);
    t.SetU16(BC::kWait, 2);
  }
}

}  // namespace

void UpdateBoss138(BC& a) {
  UpdateHoveringBoss(a, Hover::k138);
}
void UpdateBoss139(BC& a) {
  UpdateHoveringBoss(a, Hover::k139);
}
void UpdateBoss140(BC& a) {
  UpdateHoveringBoss(a, Hover::k140);
}
void UpdateBoss141(BC& a) {
  UpdateHoveringBoss(a, Hover::k141);
}

void ChooseBoss138Move(BC& a) {
  // The order of the tests matters: the countdown runs only in frames in which the boss may choose
  // a move.
  if (!MayChooseMove(a) || !ChoiceCountdownWasZero(a)) return;
  const uint32_t mask = GetOpponentMask(a);
  int target = -1;
  int32_t move = 0;
  int32_t factor = 2;
  switch (Random(10)) {
    case 2:
      // Factor 1 makes this counter the plain cast time; the other three moves wait twice theirs.
      target = FindRandomTarget(a, mask), move = 54, factor = 1;
      break;
    case 3:
      target = FindRandomTarget(a, mask), move = 178;
      break;
    case 4:
      target = FindStrongestTarget(a, mask), move = 179;
      break;
    case 7:
      target = FindWeakestTarget(a, mask), move = 180;
      break;
    default:
      break;
  }
  // Reached with -1 by the draws 0, 1, 5, 6, 8 and 9, and also when a finder has no target to
  // give. Six draws in ten thus cast nothing.
  if (target < 0) return RestartChoiceCountdown(a);
  StartBossCast(a, move, target, CastCounter(a, move, factor));
}

void ChooseBoss139Move(BC& a) {
  if (!MayChooseMove(a) || !ChoiceCountdownWasZero(a)) return;
  const int32_t own_x = SpriteField(HeadOf(a), EffectField::kFineX);
  for (size_t s = 0; s < kPartyBattleSlots; ++s) {
    const BC& m = BattleChars[s];
    if (!IsOccupied(m) || m.U32(BC::kHp) == 0) continue;
    const int32_t x = SpriteField(BodyOf(m), EffectField::kFineX);
    // Distance is measured along x alone. One living member within reach is enough, and the cast
    // is aimed at the boss itself, not at the member found.
    if (x < own_x - kReachLeft || x > own_x + kReachRight) continue;
    StartBossCast(a, kSelfCast, SlotNumber(a), CastCounter(a, kSelfCast, 2));
    return;
  }
  RestartChoiceCountdown(a);
}

void ChooseBoss140Move(BC& a) {
  if (!MayChooseMove(a) || !ChoiceCountdownWasZero(a)) return;
  // Must run before EnemyCount is read, so that the test sees the enemies living now.
  CountLivingActors();
  const bool last_living = EnemyCount == 1;
  const int32_t self = SlotNumber(a);
  const uint16_t r = Random(10);
  switch (r) {
    case 4:
      return StartBossCast(a, 181, self, CastCounter(a, 181, 2));
    case 1:
    case 2:
    case 3:
      // With other enemies alive just draw 4 casts 181. As the last one living, the boss casts it
      // on draws 1 to 4, and draws 5 and 6 open up moves 182 and 183.
      if (last_living) StartBossCast(a, 181, self, CastCounter(a, 181, 2));
      return;
    case 5:
    case 6: {
      if (!last_living) return;
      const int target = FindRandomTarget(a, GetOpponentMask(a));
      const int32_t move = r == 5 ? 182 : 183;
      if (target >= 0) StartBossCast(a, move, target, CastCounter(a, move, 2));
      return;
    }
    default:
      return RestartChoiceCountdown(a);
  }
}

void Boss141Pursue(BC& a) {
  // A lost target ends the pursuit: the boss rests for four times its speed class, and kActsAlone
  // is set in place of kAutomatic.
  if (!IsTargetValid(a)) {
    a.SetU8(BC::kSubCounter, 0);
    a.SetU16(BC::kTarget, BC::kNone);
    a.SetU16(BC::kControl,
             static_cast<uint16_t>((a.U16(BC::kControl) & ~BattleControl::kAutomatic) |
                                   BattleControl::kActsAlone));
    ResetSpriteFrame(a);
    SetWalkCyclePeriod(a, kRestPeriod);
    SetActorState(a, S::kRest);
    a.SetU16(BC::kStateFrame, SpeedCounts(a, 4));
    return;
  }
  const int direction = FindAdjacentTargetDir(a);
  // No target on a neighbouring cell leaves the state as it is, and the test is made again in the
  // next step.
  if (direction < 0) return;
  SetActorState(a, S::kMeleeAttack);
  // Facings are stored doubled, so direction 3 becomes 6.
  SetSpriteField(HeadOf(a), EffectField::kFacing, 2 * direction);
  DropControl(a, BattleControl::kApproaching | BattleControl::kAutomatic);
}

void Boss141Attack(BC& a) {
  DropControl(a, BattleControl::kApproaching);
  // CountBossWait spends the next frame on this wait, so the counter advances in every second
  // frame.
  a.SetU16(BC::kWait, 1);
  const uint16_t counter = a.U16(BC::kStateFrame);
  // Steps through frames 0, 4, 8 and 12, written to the head and its parts alike.
  SetSpriteChainValue(a, (counter % 4) * 4);
  // Tested before the increment: counting from 0, the blow falls at counter 32 and the attack ends
  // at 65.
  if (counter > kStrikeEnd) {
    SetActorState(a, S::kRest);
    DropControl(a, BattleControl::kApproaching | BattleControl::kAutomatic);
    ResetSpriteFrame(a);
    a.SetU16(BC::kStateFrame, SpeedCounts(a, 7));
    return;
  }
  const uint16_t attack = a.U16(BC::kAttack);
  if (counter == kStrikeAt) {
    Strike(a);
    // Strike has then set the state frame to 1 for the new state; going on would overwrite it with
    // the attack's counter.
    if (a.U8(BC::kState) == S::kCastAtOnce) return;
  }
  a.SetU16(BC::kAttack, attack);
  a.SetU16(BC::kStateFrame, static_cast<uint16_t>(counter + 1));
}

}  // namespace zr3
