// The camp menu's entries that lead to the settings, system and equipment screens, and the F10
// restart of the map visit.
#pragma once

namespace zr3 {

void EquipScreen();
// "戦闘設定": behaviour and formation.
void BattleSettingsScreen();
// "そ の 他": save, load, options, leader, sound, return to title, quit.
void SystemMenuScreen();
// F10 in the field: the question whether to restart from the map-entry snapshot.
void RamLoad();

}  // namespace zr3
