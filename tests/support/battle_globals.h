// Every hook and routine table the battle tests replace, the script block they run, the game
// state, the random sequence and the battle field's origin and collision and pass maps, saved
// when a battle fixture is built and put back when it ends (a member of the fixture: it outlives
// TearDown): a block the test freed must not stay the script base of the next test, nor its walls
// in the next test's field, nor a damage report it raised stop the next test's battle set-up.
#pragma once

#include "battle/actors/actor_state_table.h"
#include "battle/actors/battle_counters.h"
#include "battle/data/battle_data.h"
#include "battle/grid/collision_maps.h"
#include "battle/magic/cast_magic.h"
#include "battle/magic/magic_hooks.h"
#include "battle/magic/magic_tasks.h"
#include "engine/hooks.h"
#include "engine/random.h"
#include "field/battle_hooks.h"
#include "field/script/script.h"
#include "state/battle_state.h"
#include "state/game_state.h"
#include "tests/support/item_tables.h"
#include "tests/support/saved_globals.h"

namespace zr3 {

// The battle data's damage report, forgotten again when the fixture ends unless it was already
// raised when the fixture began (a report cannot be put back without being made again).
class SavedBattleDataReport {
 public:
  SavedBattleDataReport() : raised_(BattleDataDamaged()) {}
  ~SavedBattleDataReport() {
    if (!raised_) ResetBattleDataDamage();
  }
  SavedBattleDataReport(const SavedBattleDataReport&) = delete;
  SavedBattleDataReport& operator=(const SavedBattleDataReport&) = delete;

 private:
  bool raised_;
};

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
  SavedGlobal<decltype(ScriptBase)> script_base{ScriptBase};
  SavedGlobal<GameState> state{CurrentState};
  SavedGlobal<uint32_t> random{RandomState};
  SavedContentTables tables;
  // A time-stop turn a test left running would hold every other participant of the next.
  SavedGlobal<uint32_t> exclusive_frames{ExclusiveTurnFrames};
  SavedGlobal<int32_t> exclusive_actor{ExclusiveActor};
  SavedGlobal<int32_t> origin_x{BattleOriginX};
  SavedGlobal<int32_t> origin_y{BattleOriginY};
  SavedGlobal<BattleGrid> collision_map{CollisionMap};
  SavedGlobal<decltype(PassMap)> pass_maps{PassMap};
  SavedGlobal<BattleGrid> move_area_map{MoveAreaMap};
  SavedBattleDataReport data_report;
};

}  // namespace zr3
