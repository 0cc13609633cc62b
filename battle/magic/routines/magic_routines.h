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

// Element 4: ids 13, 14, 16 and 84.
bool StartMagic013(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic013(MagicEffectTask& task);
bool StartMagic014(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic014(MagicEffectTask& task);
bool StartMagic016(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic016(MagicEffectTask& task);
bool StartMagic084(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic084(MagicEffectTask& task);

// Element 5: ids 17 to 20 and 85 (17 and 20 share their cast).
bool StartMagic017(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic017(MagicEffectTask& task);
void UpdateMagic020(MagicEffectTask& task);
bool StartMagic018(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic018(MagicEffectTask& task);
bool StartMagic019(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic019(MagicEffectTask& task);
bool StartMagic085(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic085(MagicEffectTask& task);

// Element 6: ids 21 to 24 and 86.
bool StartMagic021(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic021(MagicEffectTask& task);
bool StartMagic022(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic022(MagicEffectTask& task);
bool StartMagic023(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic023(MagicEffectTask& task);
bool StartMagic024(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic024(MagicEffectTask& task);
bool StartMagic086(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic086(MagicEffectTask& task);

}  // namespace zr3
