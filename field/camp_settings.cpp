#include "field/camp_settings.h"

namespace zr3 {

// Stand-ins until the equipment, settings and system screens exist: the camp menu calls them
// and returns to its main menu.
void EquipScreen() {}
void BattleSettingsScreen() {}
void SystemMenuScreen() {}
void RamLoad() {}

}  // namespace zr3
