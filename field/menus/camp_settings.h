// The camp menu's battle settings (each member's behaviour in battle, the party formation) and
// its system entries (save, load, options, leader, sound and drawing settings, return to the
// title, quit), and the F10 restart of the map visit.
#pragma once

#include <cstdint>

#include "engine/ui/list_menus.h"

namespace zr3 {

// The formation grid that the battle settings run.
extern PartyGridMenu FormationGrid;

// "戦闘設定": behaviour and formation, until cancelled.
void BattleSettingsScreen();
void BehaviourSettings();
void FormationChange();

// The tactics menu (TacticsMenu) for a behaviour byte: bits 0-1 attack method, bit 2
// healing magic, bits 3-4 battle area. ShowBehaviour writes the byte's words into the first three
// lines; NextArea alternates between the whole field and the rear, NextMethod steps the method.
void ShowBehaviour(uint8_t behaviour);
uint8_t NextArea(uint8_t behaviour);
uint8_t NextMethod(uint8_t behaviour);

// "そ の 他": until cancelled. Loading a game throws LeaveMap, returning to the title throws
// ReturnToTitle and quitting throws QuitProgram.
void SystemMenuScreen();
// "システム": the seven game options; leaving it stores the settings.
void OptionsScreen();
void ReturnToTitleMenu();
void QuitGame();
// F10 in the field: the question whether to restart from the map-entry snapshot; yes throws
// LeaveMap.
void RamLoad();

// The member that the field shows as the leader; gives the one shown before (the first party
// slot's member when that one has left the party).
int32_t SetLeader(int32_t member);

}  // namespace zr3
