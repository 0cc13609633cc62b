// The menus the command ring opens: a skill group's special moves, the items usable in battle,
// a member's automatic tactics, and the battle system menu that offers retreat.
#pragma once

#include <cstdint>

namespace zr3 {

// The moves of skill group 0 ... 5 of the member with character id; true when a move was chosen
// and its target choice succeeded.
bool SkillListMenu(int32_t character_id, int32_t group);
// The items usable in battle; true when an item was chosen and its use succeeded.
bool BattleItemMenu(int32_t character_id);
// Edits the tactics byte of the member's battle record until cancel.
void AutoTacticsMenu(int32_t character_id);
// From the battle frame's cancel key: asks whether to retreat; a yes ends the battle.
void BattleSystemMenu();
// The yes/no question "retreat?"; a cancel is no.
bool ConfirmRetreat();

}  // namespace zr3
