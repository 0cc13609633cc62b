// What an item does when it is used: from the camp menu's item screen (the consumables heal,
// cure or revive a party member; some key items open lists, documents, the defeated monsters
// and the world map) and in battle, where the consumables become battle actions. The item in
// use travels in GameState +0xF4.
#pragma once

#include <cstdint>

#include "engine/ui/select_menu.h"
#include "state/battle_char.h"

namespace zr3 {

// The list of owned collection items, documents and the like, and the defeated monsters.
extern ScrollMenu OwnedItemList;
extern ScrollMenu MonsterList;

// Runs the map's use script (map script header word +0x06) when it names one.
void RunMapUseScript();

// Uses the item in GameState +0xF4 from the item screen; true when the item screen must close
// (after the world map).
bool UseItemInField();
// Sets the battle command of the member with character id for the item in use; true when a
// command was set, false when there is none for the item or the target choice was cancelled.
bool UseItemInBattle(int32_t character_id);
// Uses up one of the item and casts its battle action from the record at the target; false when
// the item has no battle action or none of it is left.
bool ItemBattleAction(BattleChar& record, int32_t target, int32_t item);

}  // namespace zr3
