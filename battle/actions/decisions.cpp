/*
 * Picks the next action of a battle participant that acts for itself. DecideAction tries a fixed
 * chain of options, rolling a percentage for most of them, and the first one that commits ends the
 * decision. The three Choose functions take a move from the actor's own list, check its cost, look
 * for a target and pass both to ApproachToCast or CastFromHere, which write move, target and state
 * into the actor's record. An option that fails its roll or a check falls through to the next,
 * down to picking an opponent to go for. kSubCounter holds the wait between two decisions.
 */
#include "battle/actions/decisions.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

#include "battle/actions/actor_parts.h"
#include "battle/actions/magic_target_finders.h"
#include "battle/actors/action_queue.h"
#include "battle/actors/actor_states.h"
#include "battle/actors/battle_field.h"
#include "battle/actors/participants.h"
#include "battle/grid/battle_bodies.h"
#include "battle/grid/route_floods.h"
#include "battle/grid/target_finders.h"
#include "battle/magic/cast_magic.h"
#include "engine/random.h"
#include "rules/magic_table.h"
#include "state/battle_actors.h"
#include "state/battle_sides.h"
#include "state/game_state.h"

namespace zr3 {

namespace {

// Magic table flags.
constexpr int32_t kCastsAtOnce = 0x02;  // approached first by enemies; never chosen by members
// Splits the move list between two choosers: ChooseMagicMove draws only moves with this bit,
// ChooseAnyMove only moves without it.
constexpr int32_t kAimed = 0x04;
constexpr int32_t kNotForAllies = 0x08;
constexpr int32_t kArea = 0x10;
constexpr int32_t kAtOpponents = 0x20;

// The camp menu's battle tactics word: 1 no automatic aimed magic below id 25 for members, 2 none
// below id 56 for anyone.
constexpr uint32_t kNoLowMagicForMembers = 1;
// The word is compared as a whole value, not bit by bit, so only one of the two settings can be in
// force.
constexpr uint32_t kNoLowMagic = 2;
constexpr int32_t kFirstMemberMagic = 25;
constexpr int32_t kFirstMagicAllowed = 56;

constexpr uint16_t kNoTarget = 0xFFFF;
constexpr int32_t kCastingFrame = 56;  // party members' first casting frame
constexpr uint32_t kRearThird = 2;     // zone limit c

// BestHeal passes over a move that is not listed here, whatever its power.
constexpr int32_t kHealMoves[] = {31, 32, 34, 87, 88, 129, 133, 136, 150, 151, 152};
constexpr int32_t kRevivalMoves[] = {35, 36, 37, 92, 138, 139};
constexpr int32_t kSelfCastSkills[] = {99, 100};

// Percentages, each rolled on its own with Random(100) < value, so they need not add up to 100: 0
// rules an option out and 100 lets it through each time.
struct Chances {
  uint32_t heal, magic, other, skill;
};

bool Among(int32_t id, const auto& ids) {
  return std::find(std::begin(ids), std::end(ids), id) != std::end(ids);
}

uint32_t TacticsWord() {
  return CurrentState.U32(GameState::kMoveRestriction);
}

// The result indexes the four-entry table in ChancesOf, so the mask must leave no value above 3.
uint32_t MagicTactic(const BattleChar& a) {
  return a.U8(BattleChar::kTactics) & BattleTactics::kMagicTactic;
}

Chances ChancesOf(const BattleChar& a) {
  Chances c{};
  const uint16_t kind = a.U16(BattleChar::kKind);
  if ((a.U16(BattleChar::kIdWord) & BattleChar::kPartySide) != 0) {
    constexpr uint32_t kByTactic[] = {0, 100, 40, 40};
    // The 0 for other keeps party-side actors out of ChooseAnyMove. Tactic 0 gives magic no
    // chance, tactic 1 tries it at each decision, tactics 2 and 3 at 40 percent.
    c = {80, kByTactic[MagicTactic(a)], 0, 5};
  } else if (kind == ActorKind::kStraightDistance) {
    c = {60, 100, 40, 5};
  } else {
    c = {60, 40, 20, 5};
  }
  // Comes after the branches so that it replaces the 5 that each of them sets.
  if (kind == ActorKind::kSummoned || kind == ActorKind::kRanged176) c.skill = 20;
  return c;
}

// Percent of max HP below which an enemy pulls back; 0 for never.
uint32_t RetreatThreshold(const BattleChar& a) {
  const uint16_t b = a.U16(BattleChar::kBehaviour);
  // The tests run in rising priority, each overwriting the last: with the 60 and 100 bits both set
  // the result is 100, and kNeverRetreats beats both.
  uint32_t threshold = 40;
  if ((b & BattleBehaviour::kRetreatBelow60) != 0) threshold = 60;
  if ((b & BattleBehaviour::kRetreatBelow100) != 0) threshold = 100;
  if ((b & BattleBehaviour::kNeverRetreats) != 0) threshold = 0;
  return threshold;
}

void ClearBits16(BattleChar& a, size_t field, uint16_t bits) {
  a.SetU16(field, static_cast<uint16_t>(a.U16(field) & ~bits));
}

void ClearTactics(BattleChar& a, uint8_t bits) {
  a.SetU8(BattleChar::kTactics, static_cast<uint8_t>(a.U8(BattleChar::kTactics) & ~bits));
}

bool CanPay(const BattleChar& a, int32_t magic) {
  // Both sides are compared as signed 64-bit values, so a large unsigned MP value cannot turn
  // negative.
  return static_cast<int64_t>(a.U32(BattleChar::kMp)) >= GetMagicMpCost(magic, a);
}

int32_t Flags(int32_t magic) {
  return GetMagicData(magic).flags;
}

// Takes the move and the target and walks to cast (state 30): heals, revivals, and enemies'
// magic that must be cast from close.
void ApproachToCast(BattleChar& a, int32_t move, int32_t target) {
  // With kAutomatic cleared, DecideAction returns at its first test, so no fresh decision replaces
  // this move while it is carried out.
  ClearBits16(a, BattleChar::kControl, BattleControl::kApproaching | BattleControl::kAutomatic);
  a.SetU16(BattleChar::kTarget, static_cast<uint16_t>(target));
  // The target field now holds a slot number; with this bit left on it would be marked as a cell.
  ClearTactics(a, BattleTactics::kTargetIsCell);
  a.SetU16(BattleChar::kMove, static_cast<uint16_t>(move));
  SetActorState(a, ActorState::kPrepareMagic);
  // Folds the frame into the first sixteen and keeps its low two bits, the facing: 58 becomes 10,
  // both with facing 2.
  SetBodyFrame(a, BodyFrame(a) % 16);
}

// Takes the move and the target and starts casting where it stands (state 31, aura first).
void CastFromHere(BattleChar& a, int32_t move, int32_t target) {
  ClearBits16(a, BattleChar::kControl, BattleControl::kApproaching | BattleControl::kAutomatic);
  a.SetU16(BattleChar::kMove, static_cast<uint16_t>(move));
  a.SetU16(BattleChar::kTarget, static_cast<uint16_t>(target));
  SetActorState(a, ActorState::kCasting);
  // Frame 14 gives facing 2, so a plain party member starts casting at frame 58 and others at
  // frame 2.
  const int32_t facing = BodyFrame(a) & 3;
  SetBodyFrame(a, IsPlainPartyMember(a) ? facing + kCastingFrame : facing);
}

// Revival and healing both filter through this, so these two kinds get neither from a decision.
bool HealCandidate(const BattleChar& c) {
  const uint16_t kind = c.U16(BattleChar::kKind);
  return IsOccupied(c) && kind != ActorKind::kSummoned && kind != ActorKind::kRanged163;
}

bool Hurt(const BattleChar& c) {
  // Either test is enough: 390 of 500 HP is 78 percent but lacks 110, and 30 of 80 lacks only 50
  // but is below 40 percent. The 64-bit 100 keeps the sum from wrapping.
  return HpPercent(c) <= 40 || c.U32(BattleChar::kMaxHp) >= c.U32(BattleChar::kHp) + uint64_t{100};
}

bool ChooseRevival(BattleChar& a) {
  const uint32_t allies = GetAllyMask(a);
  for (size_t s = 0; s < kBattleSlots; ++s) {
    const BattleChar& c = BattleChars[s];
    if (!HealCandidate(c) || !InSideMask(c, allies) || c.U32(BattleChar::kHp) != 0) continue;
    const std::vector<int32_t> moves = ActorMoveList(a);
    // Goes through the list from its end, so of several payable revivals the one listed last is
    // taken.
    for (auto m = moves.rbegin(); m != moves.rend(); ++m) {
      if (!Among(*m, kRevivalMoves) || !CanPay(a, *m)) continue;
      ApproachToCast(a, *m, static_cast<int32_t>(s));
      return true;
    }
    // Stops at the first fallen ally: the move list and the MP cost depend on the caster alone, so
    // another fallen ally would fail the same way.
    return false;
  }
  return false;
}

// The hurt ally with the least HP (the first in slot order on a tie), or kNoSlot.
int WeakestHurtAlly(const BattleChar& a) {
  const uint32_t allies = GetAllyMask(a);
  int weakest = kNoSlot;
  for (size_t s = 0; s < kBattleSlots; ++s) {
    const BattleChar& c = BattleChars[s];
    // The fallen are left to ChooseRevival, and an ally with kReflect is passed over however badly
    // hurt.
    if (!HealCandidate(c) || !InSideMask(c, allies) || c.U32(BattleChar::kHp) == 0 ||
        (c.U32(BattleChar::kStatus) & BattleStatus::kReflect) != 0 || !Hurt(c)) {
      continue;
    }
    if (weakest == kNoSlot ||
        c.U32(BattleChar::kHp) < BattleChars[static_cast<size_t>(weakest)].U32(BattleChar::kHp)) {
      weakest = static_cast<int>(s);
    }
  }
  return weakest;
}

// The heal whose power comes closest to what is missing; a big heal for a big loss.
int32_t BestHeal(const BattleChar& a, int64_t missing) {
  int32_t best = 0;
  int64_t best_gap = std::numeric_limits<int64_t>::max();
  for (const int32_t m : ActorMoveList(a)) {
    const int64_t power = GetMagicData(m).power;
    if (!Among(m, kHealMoves) || power <= 0 || !CanPay(a, m)) continue;
    const int64_t gap = std::llabs(missing - power);
    // The second test ignores the gap. With 130 missing and powers 100 then 200, the gaps are 30
    // and 70, yet 200 replaces 100. best_gap is then 70, so a later power of 120, with gap 10,
    // would win in turn: the order of the move list matters.
    if (gap < best_gap || (missing >= 121 && power >= 151)) {
      best = m;
      best_gap = gap;
    }
  }
  return best;
}

// A random one of the moves that pass, or 0 when none does.
template <typename Pass>
int32_t DrawMove(const BattleChar& a, Pass pass) {
  // Callers check MP and further flags on the drawn move only, so an unpayable draw ends the
  // option for this decision instead of leading to a second draw.
  std::vector<int32_t> candidates;
  for (const int32_t m : ActorMoveList(a)) {
    if (pass(m)) candidates.push_back(m);
  }
  // 0 stands for no move, which is why the callers' filters refuse id 0. Returning here also
  // avoids indexing an empty list.
  if (candidates.empty()) return 0;
  return candidates[Random(static_cast<uint32_t>(candidates.size()))];
}

bool FoundTarget(int32_t t) {
  return t != kNoMagicTargetFound && t != kMagicTargetTooClose;
}

bool CastSelfSkill(BattleChar& a, uint32_t chance) {
  const uint32_t status = a.U32(BattleChar::kStatus);
  if ((status & BattleStatus::kFrozen) != 0) return false;
  // Only the second entry of the move list is looked at; a self-cast skill elsewhere in it is not
  // used here.
  const int32_t skill = a.U8(BattleChar::kMoves + 1);
  if (!Among(skill, kSelfCastSkills) || Random(100) >= chance ||
      (status & BattleStatus::kCannotAct) != 0) {
    return false;
  }
  const uint16_t self = OwnSlot(a);
  a.SetU16(BattleChar::kMove, static_cast<uint16_t>(skill));
  a.SetU16(BattleChar::kTarget, self);
  // The actor is queued and changes state only after the cast has succeeded. On failure the
  // decision goes on with the next option.
  if (!CastMagic(a, self, skill, false)) return false;
  QueueActorAction(a);
  SetActorState(a, ActorState::kCastAtOnce);
  ClearBits16(a, BattleChar::kControl, BattleControl::kApproaching | BattleControl::kAutomatic);
  a.SetU16(BattleChar::kStateFrame, 1);
  return true;
}

// An enemy hurt past its threshold makes for its rear third and recovers there; true when it
// goes no further this frame.
bool PullBack(BattleChar& a) {
  // A threshold of 0 always ends here, as no unsigned percentage is below it. Clearing both bits
  // lifts the zone limits once HP is back up.
  if (HpPercent(a) >= RetreatThreshold(a)) {
    ClearTactics(a, BattleTactics::kKeepOutOfOpponentsThird | BattleTactics::kKeepInOwnRearThird);
    return false;
  }
  ComputeDistanceMap(a);
  const int nearest = FindNearestTargetByPath(a, GetOpponentMask(a));
  a.SetU16(BattleChar::kTarget, nearest == kNoSlot ? kNoTarget : static_cast<uint16_t>(nearest));
  const uint8_t tactics = a.U8(BattleChar::kTactics);
  a.SetU8(BattleChar::kTactics,
          static_cast<uint8_t>((tactics & ~(BattleTactics::kTargetIsCell |
                                            BattleTactics::kKeepOutOfOpponentsThird)) |
                               BattleTactics::kKeepInOwnRearThird));
  // Returning false lets DecideAction go on to ChooseOpponent, while the rear-third limit set
  // above stays in force.
  if ((a.U16(BattleChar::kBehaviour) & BattleBehaviour::kRetreatKeepsTargeting) != 0) return false;
  const FieldCell at = ParticipantCell(a);
  // The state test keeps a recovery already under way from being started again. The zeroed counter
  // lets the next call decide without a wait.
  if (EnemyZone.Holds(at.x, at.y, kRearThird) && a.U8(BattleChar::kState) != ActorState::kRecover) {
    SetActorNextState(a, ActorState::kRecover);
    a.SetU8(BattleChar::kSubCounter, 0);
  }
  return true;
}

void ChooseOpponent(BattleChar& a) {
  if (a.U16(BattleChar::kKind) == ActorKind::kStraightDistance) {
    ChooseNearestTarget(a);
    return;
  }
  ComputeDistanceMap(a);
  const int nearest = FindNearestTargetByPath(a, GetOpponentMask(a));
  ClearTactics(a, BattleTactics::kTargetIsCell);
  if (nearest != kNoSlot) {
    a.SetU16(BattleChar::kTarget, static_cast<uint16_t>(nearest));
    return;
  }
  // Written before the fallback so that the old slot is gone whatever ChooseNearestTarget does.
  a.SetU16(BattleChar::kTarget, kNoTarget);
  ChooseNearestTarget(a);
}

}  // namespace

void DecideAction(BattleChar& a) {
  constexpr uint16_t kBothControls = BattleControl::kActsAlone | BattleControl::kAutomatic;
  // Both bits must be set; having just one of them is not enough.
  if ((a.U16(BattleChar::kControl) & kBothControls) != kBothControls) return;
  if ((a.U16(BattleChar::kBattleFlags) &
       (BattleFlag::kDying | BattleFlag::kDead | BattleFlag::kKnockedBack)) != 0) {
    return;
  }
  const uint8_t counter = a.U8(BattleChar::kSubCounter);
  // The decrement is stored before the test. A counter of 2 skips two calls and decides on the
  // third, where 0 wraps to 255; that value stands until a later step writes a new wait.
  a.SetU8(BattleChar::kSubCounter, static_cast<uint8_t>(counter - 1));
  if (counter > 0) return;

  const Chances chances = ChancesOf(a);
  // The heal roll is made only for actors with kMayHeal.
  if ((a.U8(BattleChar::kTactics) & BattleTactics::kMayHeal) != 0 && Random(100) < chances.heal &&
      ChooseHealMove(a)) {
    return;
  }
  if (Random(100) < chances.magic && ChooseMagicMove(a)) return;
  if (Random(100) < chances.other && ChooseAnyMove(a)) return;
  if (CastSelfSkill(a, chances.skill)) return;
  if (IsEnemy(a) && PullBack(a)) return;
  ChooseOpponent(a);
  // Tactic 1 decides again on the next call; the others wait 2 to 5 calls.
  a.SetU8(BattleChar::kSubCounter, MagicTactic(a) == 1 ? 0 : static_cast<uint8_t>(2 + Random(4)));
}

bool ChooseHealMove(BattleChar& a) {
  // A fallen ally comes before a hurt one, however low the hurt one's HP is.
  if (ChooseRevival(a)) return true;
  const int ally = WeakestHurtAlly(a);
  if (ally == kNoSlot) return false;
  const BattleChar& c = BattleChars[static_cast<size_t>(ally)];
  // The subtraction is done in 64 bits, so HP above the maximum gives a negative loss, not a huge
  // one.
  const int32_t move = BestHeal(a, int64_t{c.U32(BattleChar::kMaxHp)} - c.U32(BattleChar::kHp));
  if (move == 0) return false;
  ApproachToCast(a, move, ally);
  return true;
}

bool ChooseMagicMove(BattleChar& a) {
  const bool member = IsPlainPartyMember(a);
  // This setting removes low ids before the draw, so another move can still come up. kNoLowMagic
  // is tested after the draw, where a low id uses up the attempt.
  const bool no_low_magic = member && TacticsWord() == kNoLowMagicForMembers;
  const int32_t m = DrawMove(a, [&](int32_t id) {
    return id != 0 && (Flags(id) & kAimed) != 0 && !(no_low_magic && id < kFirstMemberMagic);
  });
  if (m == 0) return false;
  const int32_t flags = Flags(m);
  if (!CanPay(a, m) || (member && (flags & kCastsAtOnce) != 0) ||
      (m < kFirstMagicAllowed && TacticsWord() == kNoLowMagic) ||
      (!IsEnemy(a) && (flags & kAtOpponents) == 0)) {
    return false;
  }
  const int32_t t = FindMagicTarget(a, m);
  if (!FoundTarget(t)) return false;
  if ((flags & kCastsAtOnce) == 0) {
    CastFromHere(a, m, t);
    return true;
  }
  // Only enemies get this far, since members were turned away above and others need no such
  // approach unless they pass the same checks; 30 percent of the attempts are dropped here.
  if (Random(100) < 30) return false;
  ApproachToCast(a, m, t);
  return true;
}

bool ChooseAnyMove(BattleChar& a) {
  const int32_t m = DrawMove(a, [](int32_t id) {
    return id != 0 && !Among(id, kSelfCastSkills) && (Flags(id) & kAimed) == 0;
  });
  if (m == 0) return false;
  const int32_t flags = Flags(m);
  if (!CanPay(a, m) || (flags & kCastsAtOnce) != 0) return false;
  // A move without kAtOpponents but with kNotForAllies or kArea gets no search at all, keeps this
  // value and is given up below.
  int32_t t = kNoMagicTargetFound;
  if ((flags & kAtOpponents) != 0) {
    t = FindMagicTarget(a, m);
  } else if ((flags & (kNotForAllies | kArea)) == 0) {
    t = FindMagicTarget2(a, m);
  }
  if (!FoundTarget(t)) return false;
  CastFromHere(a, m, t);
  return true;
}

}  // namespace zr3
