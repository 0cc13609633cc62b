/*
 * Connects the battle code to the field by filling the BattleHooks function pointers and two
 * entries of the script opcode table, then letting the setup opcodes install themselves. It has to
 * run before the field calls a hook or a script reaches a battle opcode.
 */
#include "battle/install_hooks.h"

#include <cstdint>

#include "battle/commands/command_ring.h"
#include "battle/commands/target_pickers.h"
#include "battle/data/setup_opcodes.h"
#include "battle/magic/cast_magic.h"
#include "battle/magic/field_magic.h"
#include "battle/magic/magic_tasks.h"
#include "battle/script_battle.h"
#include "battle/ui/battle_hud.h"
#include "field/battle_hooks.h"
#include "field/script/script.h"

namespace zr3 {

namespace {

// Indices into ScriptOpTable, and so the opcode numbers that event scripts must use.
constexpr uint8_t kBattleOpcode = 48;
constexpr uint8_t kBattleOnceOpcode = 91;

}  // namespace

void InstallBattleHooks() {
  BattleHooks.use_field_magic = UseFieldMagic;
  BattleHooks.cast_magic = CastMagic;
  BattleHooks.select_battle_target = SelectBattleTarget;
  BattleHooks.draw_magic_effects = DrawMagicEffects;
  BattleHooks.draw_battle_hud = DrawBattleHud;
  BattleHooks.draw_selected_command_icon = DrawSelectedCommandIcon;
  ScriptOpTable[kBattleOpcode] = ScrOpBattle;
  ScriptOpTable[kBattleOnceOpcode] = ScrOpBattleOnce;
  InstallBattleSetupOpcodes();
}

}  // namespace zr3
