// What the combination magics share: the partner who pays at the cast, the two casters' magic
// power joined for the hit, the hit on the area around the target, and the end that releases
// both casters. The solo forms (182, 183, 190-195) run the same routines with the caster as its
// own partner.
#pragma once

#include <cstdint>

#include "battle/magic/magic_tasks.h"
#include "state/battle_char.h"

namespace zr3 {

bool IsSoloCombination(int32_t magic);

// The participant in the caster's combination-partner slot, when that slot is 0-15 and
// occupied; else null.
BattleChar* ComboPartner(const BattleChar& caster);

// The first step of every combination cast. A solo form makes the caster its own partner and
// pays nothing here. A combination needs a partner in an occupied slot 0-15 with the MP for the
// cost of cost_record (with the caster's equipment percent); the partner pays at once, and only
// then is a task taken. Null when any of them is missing: with nothing changed when the partner
// or its MP is, with the partner's MP spent when only the task is.
MagicEffectTask* TakeComboTask(BattleChar& caster, int32_t magic, int32_t cost_record);

// The hit with the caster's magic power the mean of its own and the partner's for the damage
// calls alone.
void ComboMagicHit(MagicEffectTask& task, int32_t element, bool with_sound = true);
// Unless the target is immune: every opponent of the caster within three cells of the target,
// in slot order, that is not immune takes the damage, with the joined power.
void ComboAreaHit(MagicEffectTask& task, int32_t element);

// The end steps, and the partner taken out of the action queue.
void ComboEnd(MagicEffectTask& task);

}  // namespace zr3
