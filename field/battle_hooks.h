// Calls from the field up into the battle: the camp menu's field magic, an item used in battle,
// the battle renderer's layers. The battle installs them at start-up (InstallBattleHooks); until
// then each does nothing, so the field runs without a battle.
#pragma once

#include <cstdint>

#include "state/battle_char.h"

namespace zr3 {

// Side masks of the battle target picker.
constexpr uint16_t kTargetParty = 0x10;
constexpr uint16_t kTargetEnemies = 0x20;
// Target of a magic without a single target.
constexpr int32_t kNoMagicTarget = 0xFFFF;

struct FieldBattleHooks {
  // Uses the magic chosen in the camp menu (GameState +0xF8) from the member with that record
  // index.
  void (*use_field_magic)(int32_t member);
  // Starts the magic from caster at target; true when it started (see CastMagic).
  bool (*cast_magic)(BattleChar& caster, int32_t target, int32_t magic, bool pay_cost);
  // The target cursor for the member with character id: the chosen battle slot + 1, or -2 for
  // cancel (see SelectBattleTarget).
  int (*select_battle_target)(int32_t character_id, uint16_t side_mask, uint8_t allow_protected,
                              uint8_t item_test, uint8_t magic_test);
  // The battle renderer's layers over the play view.
  void (*draw_magic_effects)();
  void (*draw_battle_hud)();
  void (*draw_selected_command_icon)();
};

extern FieldBattleHooks BattleHooks;

// Puts every entry back to its do-nothing default.
void ResetBattleHooks();

}  // namespace zr3
