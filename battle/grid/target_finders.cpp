/*
 * Picks opponents by scanning the battle slots in ascending order and testing each against the
 * same fight and side conditions. The Find functions only return a slot, while the Choose
 * functions also write it into the participant through SetTarget, which IsTargetValid reads back
 * later. Path distances come from the shared working map, so the flood has to run for the same
 * participant just before they are read.
 */
#include "battle/grid/target_finders.h"

#include <cstddef>
#include <cstdint>

#include "battle/grid/battle_bodies.h"
#include "battle/grid/collision_maps.h"
#include "battle/grid/route_floods.h"
#include "engine/random.h"
#include "field/actors/actors.h"
#include "state/battle_actors.h"
#include "state/battle_sides.h"

namespace zr3 {

namespace {

constexpr uint16_t kOutOfFight = 0x00C0;    // battleFlags: dying, dead
constexpr uint16_t kNotChoosable = 0x0020;  // battleFlags
constexpr uint32_t kUntargetable = 0x0800;  // status
constexpr uint16_t kNoTarget = 0xFFFF;
constexpr uint8_t kTargetIsCell = 0x40;

bool InFight(const BattleChar& c) {
  return Occupied(c) && (c.U16(BattleChar::kBattleFlags) & (kOutOfFight | kNotChoosable)) == 0 &&
         c.U32(BattleChar::kHp) > 0;
}

// Self is recognised by address, so callers must pass the element of BattleChars itself; a copy
// would count as its own candidate.
bool Candidate(const BattleChar& self, const BattleChar& c, uint32_t side_mask) {
  return &c != &self && InFight(c) && InSideMask(c, side_mask);
}

bool Collides(const BattleChar& c) {
  return (BodyAttributes(BodyRecord(c)) & kBodyIgnoresCollisions) == 0;
}

// The first candidate that `better` prefers to every earlier one.
template <typename Better>
int BestCandidate(const BattleChar& self, uint32_t side_mask, Better better) {
  int best = kNoSlot;
  for (size_t s = 0; s < kBattleSlots; ++s) {
    if (!Candidate(self, BattleChars[s], side_mask)) continue;
    // The comparisons passed in are strict, so of two candidates with equal HP the lower slot
    // stays.
    if (best == kNoSlot || better(BattleChars[s], BattleChars[static_cast<size_t>(best)])) {
      best = static_cast<int>(s);
    }
  }
  return best;
}

// Random (count) among the slots that pass; kNoSlot without drawing when none does.
template <typename Pass>
int DrawAmong(Pass pass) {
  // Two passes over the slots: the first counts, the second walks to the drawn one. The test must
  // therefore answer the same both times.
  int count = 0;
  for (const BattleChar& c : BattleChars) count += pass(c) ? 1 : 0;
  if (count == 0) return kNoSlot;
  int pick = Random(static_cast<uint32_t>(count));
  for (size_t s = 0; s < kBattleSlots; ++s) {
    // The countdown moves only on slots that pass. With slots 2, 5 and 7 passing and a pick of 1,
    // slot 2 lowers it to 0 and slot 5 is returned.
    if (pass(BattleChars[s]) && pick-- == 0) return static_cast<int>(s);
  }
  return kNoSlot;
}

// The opponents that the nearest and random choices consider.
bool Opponent(const BattleChar& actor, const BattleChar& c) {
  return InFight(c) && InSideMask(c, GetOpponentMask(actor)) && Collides(c);
}

void SetTarget(BattleChar& actor, int slot) {
  // The cell flag has to go whenever a slot is stored, because IsTargetValid rejects a target
  // while it is set.
  actor.SetU8(BattleChar::kTactics,
              static_cast<uint8_t>(actor.U8(BattleChar::kTactics) & ~kTargetIsCell));
  actor.SetU16(BattleChar::kTarget, slot == kNoSlot ? kNoTarget : static_cast<uint16_t>(slot));
}

}  // namespace

int FindNearestTargetByPath(const BattleChar& self, uint32_t side_mask) {
  int best = kNoSlot;
  uint32_t best_distance = 0;
  for (size_t s = 0; s < kBattleSlots; ++s) {
    const BattleChar& c = BattleChars[s];
    if (!Candidate(self, c, side_mask) || !Collides(c)) continue;
    const int32_t index = FieldIndexOf(ParticipantCell(c));
    // A cell without a field index has no entry in the working map and must be skipped before
    // WorkCell is read.
    if (index < 0) continue;
    const uint16_t v = WorkCell(index);
    // The top bit marks a reached cell and the other 15 hold the distance: 0x8005 is reached at
    // distance 5. Without this test an unreached cell's value would be taken for a distance.
    if ((v & kWorkReached) == 0) continue;
    const uint32_t distance = v & 0x7FFFu;
    if (best == kNoSlot || distance < best_distance) {
      best = static_cast<int>(s);
      best_distance = distance;
    }
  }
  return best;
}

int FindWeakestTarget(const BattleChar& self, uint32_t side_mask) {
  return BestCandidate(self, side_mask, [](const BattleChar& c, const BattleChar& best) {
    return c.U32(BattleChar::kHp) < best.U32(BattleChar::kHp);
  });
}

int FindStrongestTarget(const BattleChar& self, uint32_t side_mask) {
  return BestCandidate(self, side_mask, [](const BattleChar& c, const BattleChar& best) {
    return c.U32(BattleChar::kHp) > best.U32(BattleChar::kHp);
  });
}

int FindRandomTarget(const BattleChar& self, uint32_t side_mask) {
  return DrawAmong([&](const BattleChar& c) { return Candidate(self, c, side_mask); });
}

bool IsTargetValid(const BattleChar& actor) {
  const uint16_t t = actor.U16(BattleChar::kTarget);
  // The range check comes before the slot is used as an index into BattleChars.
  if (t == kNoTarget || t >= kBattleSlots) return false;
  if ((actor.U8(BattleChar::kTactics) & kTargetIsCell) != 0) return false;
  const BattleChar& target = BattleChars[t];
  return InFight(target) && (target.U32(BattleChar::kStatus) & kUntargetable) == 0 &&
         InSideMask(target, GetOpponentMask(actor));
}

bool ChooseTargetByPath(BattleChar& actor) {
  // The flood overwrites the working map, so anything another search left there is lost. When no
  // opponent is reached, the old target is still replaced by kNoTarget.
  ComputeDistanceMap(actor);
  const int slot = FindNearestTargetByPath(actor, GetOpponentMask(actor));
  SetTarget(actor, slot);
  return slot != kNoSlot;
}

// Counts cells straight across, walls ignored, so it needs no flood and can pick an opponent that
// no route reaches. With nobody to pick, the target becomes kNoTarget.
void ChooseNearestTarget(BattleChar& actor) {
  const FieldCell at = ParticipantCell(actor);
  int best = kNoSlot;
  int64_t best_distance = 0;
  for (size_t s = 0; s < kBattleSlots; ++s) {
    const BattleChar& c = BattleChars[s];
    if (!Opponent(actor, c)) continue;
    const FieldCell there = ParticipantCell(c);
    const int64_t distance = DistManhattan(at.x, at.y, there.x, there.y);
    if (best == kNoSlot || distance < best_distance) {
      best = static_cast<int>(s);
      best_distance = distance;
    }
  }
  SetTarget(actor, best);
}

void ChooseRandomTarget(BattleChar& actor) {
  SetTarget(actor, DrawAmong([&](const BattleChar& c) { return Opponent(actor, c); }));
}

}  // namespace zr3
