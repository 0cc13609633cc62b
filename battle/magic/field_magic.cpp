/*
 * Applies healing, reviving and curing magic straight to the member records in CurrentState.
 * UseFieldMagic picks the target, checks the caster's MP, takes the cost and then hands the magic
 * either to Apply, for one member, or to HealAllParty, for the party slots. A cancel or a refusal
 * returns before any MP is taken, so the order of checks, payment and effect must be kept. Small
 * accessors turn a member index and a field into an offset in the shared state, and a paid use
 * ends by redrawing the party panels.
 */
#include "battle/magic/field_magic.h"

#include <algorithm>
#include <cstddef>
#include <initializer_list>

#include "engine/display.h"
#include "engine/hooks.h"
#include "engine/timers.h"
#include "engine/ui/select_menu.h"
#include "engine/ui/window_list.h"
#include "field/menus/choice_windows.h"
#include "field/menus/item_use.h"
#include "field/view/status_panels.h"
#include "rules/magic_table.h"
#include "state/battle_char.h"
#include "state/game_state.h"

namespace zr3 {

namespace {

using GS = GameState;
using BC = BattleChar;

constexpr int32_t kBuzzer = 3;
constexpr int32_t kHealSound = 11;
constexpr int32_t kReviveSound = 12;
constexpr int32_t kCureSound = 30;
constexpr uint16_t kPauseUnits = 30;
constexpr int32_t kFirstFieldMagic = 31;
constexpr int32_t kLastFieldMagic = 152;
// A revive clears both bits at once, so neither mark stays on the member.
constexpr uint16_t kDownFlags = BattleFlag::kDying | BattleFlag::kDead;

enum class Effect { None, Heal, HealAll, Revive, Cure };

struct FieldMagic {
  std::initializer_list<int32_t> ids;
  Effect effect;
  uint32_t status;  // the status bits a cure clears
};

// No id stands in two rows, so row order is free. The ids must also stay within kFirstFieldMagic
// and kLastFieldMagic, which UseFieldMagic checks separately.
const FieldMagic kFieldMagic[] = {
    {{31, 32, 34, 87, 88, 129, 133, 136, 150, 151, 152}, Effect::Heal, 0},
    {{33, 89, 132}, Effect::HealAll, 0},
    {{35, 36, 37, 138, 139}, Effect::Revive, 0},
    {{38, 90, 134}, Effect::Cure, BattleStatus::kPoison},
    {{39, 137}, Effect::Cure, BattleStatus::kStopped | BattleStatus::kSidesSwapped},
    {{91}, Effect::Cure, BattleStatus::kStopped},
};

const FieldMagic kNotFieldMagic{{}, Effect::None, 0};

// An unknown id gives the kNotFieldMagic row, so callers can read the effect without a null check.
// The rows live as long as the program, which keeps the reference valid. Id 137 finds the row that
// clears both kStopped and kSidesSwapped.
const FieldMagic& FieldMagicOf(int32_t id) {
  for (const FieldMagic& row : kFieldMagic) {
    if (std::find(row.ids.begin(), row.ids.end(), id) != row.ids.end()) return row;
  }
  return kNotFieldMagic;
}

void PlaySound(int32_t n) {
  Hooks.play_se(n, 1, 0, 0);
}

// The sign is tested before the cast, because -1 as size_t would become a huge number.
bool IsMember(int32_t m) {
  return m >= 0 && static_cast<size_t>(m) < GS::kMemberCount;
}

size_t MemberField(int32_t m, size_t field) {
  return GS::Member(static_cast<size_t>(m)) + field;
}

uint32_t Field(int32_t m, size_t field) {
  return CurrentState.U32(MemberField(m, field));
}

void SetField(int32_t m, size_t field, uint32_t value) {
  CurrentState.SetU32(MemberField(m, field), value);
}

// HP + amount, never above max HP.
void AddHp(int32_t m, int32_t amount) {
  // The sum is 64-bit so that it cannot wrap before the cap, and a negative amount counts as 0. HP
  // 90 of 100 plus 30 gives 120, stored as 100.
  const uint64_t sum = uint64_t{Field(m, BC::kHp)} + static_cast<uint64_t>(std::max(amount, 0));
  SetField(m, BC::kHp, static_cast<uint32_t>(std::min<uint64_t>(sum, Field(m, BC::kMaxHp))));
}

// The changed values on both display pages.
void ShowPartyPanels() {
  for (int page = 0; page < 2; ++page) {
    DrawPartyStatus();
    PresentWithCursor();
  }
}

// The party's members by slot, -1 for an empty slot.
int32_t PartyMember(size_t slot) {
  const int32_t m = CurrentState.I32(GS::PartySlot(slot));
  return IsMember(m) ? m : -1;
}

bool AnyoneToHeal() {
  for (size_t slot = 0; slot < GS::kPartySlotCount; ++slot) {
    const int32_t m = PartyMember(slot);
    if (m < 0) continue;
    const uint32_t hp = Field(m, BC::kHp);
    // Members at 0 HP or at full HP do not count: a party of 0/50 and 80/80 gives false.
    if (hp != 0 && hp < Field(m, BC::kMaxHp)) return true;
  }
  return false;
}

// What the member choice gives besides a member: no target (the magic asks for none), or the end
// of the use (a cancel, or nobody offered).
constexpr int32_t kNoTarget = -1;
constexpr int32_t kUseEnds = -2;

int32_t ChooseTarget(int32_t id) {
  if (GetMagicData(id).target != kMagicTargetAlly) return kNoTarget;
  const int chosen = SelectPartyMember(408, 16, true, false, false, true, false);
  // Nobody chosen (0) names no member: a cancel, before anything is paid.
  if (chosen == kMenuCancelled || chosen <= 0 || !IsMember(chosen - 1)) return kUseEnds;
  // The picker counts from 1, so a choice of 3 means member 2.
  return chosen - 1;
}

// The effect on the target's record; false when it changed nothing (a heal or cure of a member
// without HP).
bool Apply(const FieldMagic& magic, int32_t id, int32_t caster, int32_t target) {
  const bool alive = Field(target, BC::kHp) != 0;
  switch (magic.effect) {
    case Effect::Heal:
      if (!alive) return false;
      AddHp(target, GetMagicPower(id, CurrentState.MemberRecord(static_cast<size_t>(caster))));
      return true;
    // Unlike a heal, this does not look at the target's HP first, and the amount is the magic's
    // own power, not one worked out from the caster.
    case Effect::Revive: {
      const size_t flags = MemberField(target, BC::kBattleFlags);
      CurrentState.SetU16(flags, CurrentState.U16(flags) & ~kDownFlags);
      AddHp(target, GetMagicData(id).power);
      return true;
    }
    case Effect::Cure:
      if (!alive) return false;
      SetField(target, BC::kStatus, Field(target, BC::kStatus) & ~magic.status);
      return true;
    default:
      return false;
  }
}

int32_t SoundOf(Effect effect) {
  switch (effect) {
    case Effect::Revive:
      return kReviveSound;
    case Effect::Cure:
      return kCureSound;
    default:
      return kHealSound;
  }
}

}  // namespace

void UseFieldMagic(int32_t member) {
  RunMapUseScript();
  const int32_t id = CurrentState.I32(GS::kLastMove);
  if (id == 0 || !IsMember(member)) return;
  const int32_t target = ChooseTarget(id);
  if (target == kUseEnds) return;
  const int32_t cost = GetMagicMpCost(id, CurrentState.MemberRecord(static_cast<size_t>(member)));
  const uint32_t mp = Field(member, BC::kMp);
  // This test also keeps the unsigned subtraction below from wrapping: 5 MP against a cost of 8
  // stops here. A negative cost counts as 0 in both places.
  if (mp < static_cast<uint32_t>(std::max(cost, 0))) {
    PlaySound(kBuzzer);
    return;
  }
  const FieldMagic& magic = FieldMagicOf(id);
  if (id < kFirstFieldMagic || id > kLastFieldMagic || magic.effect == Effect::None) return;
  if (magic.effect == Effect::HealAll) {
    // Checked before payment, so a party with nobody to heal costs the caster nothing.
    if (!AnyoneToHeal()) {
      PlaySound(kBuzzer);
      return;
    }
    SetField(member, BC::kMp, mp - static_cast<uint32_t>(std::max(cost, 0)));
    HealAllParty(id, member);
    return;
  }
  SetField(member, BC::kMp, mp - static_cast<uint32_t>(std::max(cost, 0)));
  CloseAutoWindows();
  // Without a target the MP is still spent and the panels redrawn, but no record changes and no
  // sound plays.
  if (target != kNoTarget) {
    StartTimerC(kPauseUnits);
    if (Apply(magic, id, member, target)) PlaySound(SoundOf(magic.effect));
    WaitTimerCPresent();
  }
  ShowPartyPanels();
}

// Takes no MP, so the caller must have done that. The power is worked out once, before the loop,
// so healing the caster cannot change what later slots get; an invalid member gives a power of 0.
void HealAllParty(int32_t magic, int32_t member) {
  CloseAutoWindows();
  StartTimerC(kPauseUnits);
  const int32_t power =
      IsMember(member)
          ? GetMagicPower(magic, CurrentState.MemberRecord(static_cast<size_t>(member)))
          : 0;
  bool healed = false;
  for (size_t slot = 0; slot < GS::kPartySlotCount; ++slot) {
    const int32_t m = PartyMember(slot);
    if (m < 0 || Field(m, BC::kHp) == 0) continue;
    AddHp(m, power);
    // Set for a living member even when its HP was already full.
    healed = true;
  }
  if (healed) PlaySound(kHealSound);
  WaitTimerCPresent();
  ShowPartyPanels();
}

}  // namespace zr3
