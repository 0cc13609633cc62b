// CastMagic, the one entry through which the battle, the monsters, the item actions and running
// effects start a magic, and the table of cast routines by magic id.
#pragma once

#include <array>
#include <cstdint>

#include "field/battle_hooks.h"
#include "rules/magic_table.h"
#include "state/battle_char.h"

namespace zr3 {

// Starts the visible effect of the magic from caster at target; true when it started. The table
// is filled in magic_tables.cpp.
using MagicCastRoutine = bool (*)(BattleChar& caster, int32_t target, int32_t magic);
extern std::array<MagicCastRoutine, kMagicCount> MagicCastTable;

// Starts the magic from caster at target (a battle slot 0-15 or kNoMagicTarget). With pay_cost
// the caster must have the MP cost (GetMagicMpCost) and pays it when the routine starts the
// effect. False, nothing paid, for an id outside 0-199, too little MP or a routine that did not
// start; also for another target, which is logged and shown in the diagnostic box first.
bool CastMagic(BattleChar& caster, int32_t target, int32_t magic, bool pay_cost);

}  // namespace zr3
