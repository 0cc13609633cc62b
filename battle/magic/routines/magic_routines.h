// The cast and update routines built so far; MagicCastTable and MagicUpdateTable reach them by
// magic id (magic_tables.cpp).
#pragma once

#include <cstdint>

#include "battle/magic/magic_tasks.h"
#include "state/battle_char.h"

namespace zr3 {

// Ids without magic: nothing starts.
bool StartMagicNone(BattleChar& caster, int32_t target, int32_t magic);

// Ids 1 and 81: a bolt on an arc from the caster to the target, element 1.
bool StartMagic001(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic001(MagicEffectTask& task);

// Ids whose effect is the task alone (the update routine does the rest).
bool StartMagic055(BattleChar& caster, int32_t target, int32_t magic);

// Id 77: the rebound of a reflected magic, which turns the blocked magic on its caster.
bool StartMagic077(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic077(MagicEffectTask& task);

}  // namespace zr3
