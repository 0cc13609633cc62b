/*
 * Lets two participants pay for and power one magic: the cast charges the partner and takes a
 * task, the hits run with the caster's magic power replaced for a moment, and the end takes the
 * partner out of the queue. What ties these steps together is the slot number in the caster's
 * kPartner field, looked up afresh each time, so it has to stay right from cast to end. Solo forms
 * store the caster's own slot there, which makes the mean equal to its own power and spares the
 * later steps a special case.
 */
#include "battle/magic/routines/combination_steps.h"

#include "battle/grid/reach.h"
#include "battle/magic/effect_steps.h"
#include "battle/magic/magic_hooks.h"
#include "battle/magic/routines/element_spell_steps.h"
#include "rules/magic_table.h"

namespace zr3 {

namespace {

constexpr uint32_t kAreaReach = 4;  // cells: the distance below which the area hit reaches

// Runs hit with the caster's magic power the mean of the two casters', then puts it back.
template <class Hit>
void WithComboPower(MagicEffectTask& task, Hit hit) {
  BattleChar& caster = *task.caster;
  const BattleChar* partner = ComboPartner(caster);
  const uint16_t own = caster.U16(BattleChar::kMagicPower);
  const uint32_t other = partner == nullptr ? own : partner->U16(BattleChar::kMagicPower);
  // Powers of 100 and 61 give 80, the half being dropped. Without a partner the caster's own value
  // is counted twice, so the mean leaves it unchanged.
  caster.SetU16(BattleChar::kMagicPower, static_cast<uint16_t>((own + other) / 2));
  hit();
  // Anything hit itself writes to this field is lost here.
  caster.SetU16(BattleChar::kMagicPower, own);
}

}  // namespace

bool IsSoloCombination(int32_t magic) {
  return magic == 182 || magic == 183 || (magic >= 190 && magic <= 195);
}

BattleChar* ComboPartner(const BattleChar& caster) {
  const uint32_t slot = caster.U32(BattleChar::kPartner);
  if (slot >= kBattleSlots) return nullptr;
  BattleChar& partner = BattleChars[slot];
  return IsOccupied(partner) ? &partner : nullptr;
}

MagicEffectTask* TakeComboTask(BattleChar& caster, int32_t magic, int32_t cost_record) {
  if (IsSoloCombination(magic)) {
    caster.SetU32(BattleChar::kPartner, static_cast<uint32_t>(BattleSlot(caster)));
    return TakeMagicTask();
  }
  BattleChar* partner = ComboPartner(caster);
  if (partner == nullptr) return nullptr;
  const auto cost = static_cast<uint32_t>(GetMagicMpCost(cost_record, caster));
  const uint32_t mp = partner->U32(BattleChar::kMp);
  // Tested before the subtraction because MP is unsigned and would wrap round.
  if (mp < cost) return nullptr;
  partner->SetU32(BattleChar::kMp, mp - cost);
  return TakeMagicTask();  // a full pool leaves the partner's MP spent
}

void ComboMagicHit(MagicEffectTask& task, int32_t element, bool with_sound) {
  if (task.caster == nullptr) return;
  WithComboPower(task, [&] { MagicHit(task, element, with_sound); });
}

void ComboAreaHit(MagicEffectTask& task, int32_t element) {
  if (task.caster == nullptr || task.target == nullptr) return;
  if (MagicHooks.is_immune(*task.target, element)) return;
  WithComboPower(task, [&] {
    for (BattleChar& who : BattleChars) {
      if (!spell::Opposes(*task.caster, who)) continue;
      // Only the low byte of the measure counts as the distance: 3 is hit, 4 is passed over.
      if ((MeasureToTarget(*task.target, who) & 0xFF) >= kAreaReach) continue;
      if (MagicHooks.is_immune(who, element)) continue;
      MagicHooks.magic_damage(*task.caster, who, element, TaskPower(task), true);
    }
  });
}

void ComboEnd(MagicEffectTask& task) {
  EndMagicEffect(task);
  if (task.caster == nullptr) return;
  BattleChar* partner = ComboPartner(*task.caster);
  // For a solo form the partner found here is the caster itself.
  if (partner != nullptr) MagicHooks.dequeue_actor_action(partner);
}

}  // namespace zr3
