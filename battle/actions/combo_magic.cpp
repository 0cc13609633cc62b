/*
 * Joins two party members who cast basic element magics at the same target into one combined cast.
 * TryComboMagic runs when a member is about to start casting and looks for another already in the
 * casting wait; on a match both get the combined move, each other's slot and the combination
 * state. From then on StepComboCasting runs for each of them with its own counter, and checks the
 * link in both directions before it counts or casts.
 */
#include "battle/actions/combo_magic.h"

#include <array>
#include <cstddef>

#include "battle/actions/actor_parts.h"
#include "battle/actors/action_queue.h"
#include "battle/actors/actor_states.h"
#include "battle/actors/participants.h"
#include "battle/magic/cast_magic.h"
#include "engine/hooks.h"
#include "rules/magic_table.h"
#include "state/battle_actors.h"

namespace zr3 {

namespace {

// By (id - 1) / 4 of the basic element magics 1, 5, 9, 13, 17, 21.
constexpr std::array<std::array<int32_t, 6>, 6> kComboMagicTable = {{
    {0, 61, 62, 0, 64, 65},
    {61, 0, 0, 67, 68, 69},
    {62, 0, 0, 70, 71, 72},
    {0, 67, 70, 0, 73, 74},
    {64, 68, 71, 73, 0, 0},
    {65, 69, 72, 74, 0, 0},
}};

constexpr int32_t kComboAura = 76;
constexpr int32_t kCastFlash = 57;
constexpr int32_t kComboSound = 27;
constexpr int32_t kCastSound = 28;
constexpr int32_t kCastingFrame = 56;
constexpr uint16_t kAuraWait = 40;
constexpr uint16_t kCountWait = 3;

bool IsBasicElement(int32_t id) {
  return id >= 1 && id <= 21 && (id - 1) % 4 == 0;
}

// Overwrites the member's own move with the combination, so the basic magic is not cast as well.
// Zeroing the count makes StepComboCasting begin with the aura, even for a partner already partway
// through its own wait.
void StartCombo(BattleChar& a, int32_t combo, uint16_t partner) {
  a.SetU16(BattleChar::kMove, static_cast<uint16_t>(combo));
  a.SetU16(BattleChar::kStateFrame, 0);
  a.SetU16(BattleChar::kWait, 0);
  a.SetU32(BattleChar::kPartner, partner);
  SetActorState(a, ActorState::kComboCasting);
}

// The partner that still casts the same combination with a, or null.
BattleChar* HeldPartner(const BattleChar& a) {
  // The link must hold both ways: same state, same move, and the partner's kPartner naming this
  // slot. The range test comes first because the value is used as an index.
  const uint32_t p = a.U32(BattleChar::kPartner);
  if (p >= kBattleSlots) return nullptr;
  BattleChar& partner = BattleChars[p];
  if (partner.U8(BattleChar::kState) != ActorState::kComboCasting ||
      partner.U32(BattleChar::kPartner) != OwnSlot(a) ||
      partner.U16(BattleChar::kMove) != a.U16(BattleChar::kMove)) {
    return nullptr;
  }
  const BattleChar& target = TargetOf(a);
  if (target.U32(BattleChar::kHp) == 0 ||
      target.U8(BattleChar::kState) == ActorState::kInvulnerableCharge) {
    return nullptr;
  }
  return &partner;
}

void CastForBoth(BattleChar& a, BattleChar& p) {
  // One cast serves the pair, with a as the caster. It comes before the queueing, so a failure
  // leaves neither of them queued by this function. Moving both to kCastEnd afterwards keeps the
  // partner from casting a second time.
  if (!CastMagic(a, a.U16(BattleChar::kTarget), a.U16(BattleChar::kMove), true)) {
    ClearActorCommand(a);
    Abandon(a);
    return;
  }
  QueueActorAction(a);
  QueueActorAction(p);
  SetActorState(a, ActorState::kCastEnd);
  SetActorState(p, ActorState::kCastEnd);
  CastMagic(a, a.U16(BattleChar::kTarget), kCastFlash, false);
  CastMagic(p, p.U16(BattleChar::kTarget), kCastFlash, false);
  Hooks.play_se(kCastSound, true, false, 0);
}

}  // namespace

// The order of the two does not matter, as the table is symmetric: 5 and 13 give row 1, column 3,
// which is 67, and 13 and 5 give row 3, column 1, also 67.
int32_t ComboMagicOf(int32_t first, int32_t second) {
  if (!IsBasicElement(first) || !IsBasicElement(second)) return 0;
  return kComboMagicTable[static_cast<size_t>((first - 1) / 4)]
                         [static_cast<size_t>((second - 1) / 4)];
}

bool TryComboMagic(BattleChar& a) {
  const int32_t move = a.U16(BattleChar::kMove);
  if (!IsPlainPartyMember(a) || !IsBasicElement(move)) return false;
  for (size_t s = 0; s < kPartyBattleSlots; ++s) {
    BattleChar& other = BattleChars[s];
    if (&other == &a || !IsOccupied(other) ||
        other.U8(BattleChar::kState) != ActorState::kCasting ||
        other.U16(BattleChar::kTarget) != a.U16(BattleChar::kTarget)) {
      continue;
    }
    const int32_t its = other.U16(BattleChar::kMove);
    // A member casting some other magic at the same target ends the whole search, while a basic
    // pair without a combination, such as 1 and 13, only moves on to the next slot.
    if (!IsBasicElement(its)) return false;
    const int32_t combo = ComboMagicOf(move, its);
    if (combo == 0) continue;
    StartCombo(a, combo, static_cast<uint16_t>(s));
    StartCombo(other, combo, OwnSlot(a));
    SetBodyFrame(a, (BodyFrame(a) & 3) + kCastingFrame);
    Hooks.play_se(kComboSound, true, false, 0);
    return true;
  }
  return false;
}

void StepComboCasting(BattleChar& a) {
  const uint16_t count = a.U16(BattleChar::kStateFrame);
  const int32_t target = a.U16(BattleChar::kTarget);
  if (count == 0) {
    SetControlBits(a, BattleControl::kActsAlone);
    a.SetU16(BattleChar::kWait, kAuraWait);
    a.SetU16(BattleChar::kStateFrame, static_cast<uint16_t>(CastCountOf(a)));
    CastMagic(a, target, kComboAura, false);
    return;
  }
  // Looked up again on each step after the aura, so the pair breaks up during the wait if one
  // member leaves the state or the target falls.
  BattleChar* partner = HeldPartner(a);
  if (partner == nullptr) {
    ClearActorCommand(a);
    Abandon(a);
    return;
  }
  if (count > 1) {
    a.SetU16(BattleChar::kStateFrame, static_cast<uint16_t>(count - 1));
    a.SetU16(BattleChar::kWait, kCountWait);
    return;
  }
  CastForBoth(a, *partner);
}

}  // namespace zr3
