// Every hook and routine table the battle tests replace, saved when a battle fixture is built and
// put back when it ends (a member of the fixture: it outlives TearDown).
#pragma once

#include "battle/actors/actor_state_table.h"
#include "battle/magic/cast_magic.h"
#include "battle/magic/magic_hooks.h"
#include "battle/magic/magic_tasks.h"
#include "engine/hooks.h"
#include "field/battle_hooks.h"
#include "field/script/script.h"
#include "tests/support/saved_globals.h"

namespace zr3 {

struct SavedBattleGlobals {
  SavedGlobal<EngineHooks> hooks{Hooks};
  SavedGlobal<FieldBattleHooks> battle_hooks{BattleHooks};
  SavedGlobal<MagicBattleHooks> magic_hooks{MagicHooks};
  SavedGlobal<decltype(MagicCastTable)> cast_table{MagicCastTable};
  SavedGlobal<decltype(MagicUpdateTable)> update_table{MagicUpdateTable};
  SavedGlobal<decltype(MagicDrawTable)> draw_table{MagicDrawTable};
  SavedGlobal<decltype(ActorStateTable)> state_table{ActorStateTable};
  SavedGlobal<ActorStateHandler> decide{DecideActionRoutine};
  SavedGlobal<ActorStateHandler> update_unique{UpdateSpecialActorRoutine};
  SavedGlobal<decltype(ScriptOpTable)> script_ops{ScriptOpTable};
};

}  // namespace zr3
