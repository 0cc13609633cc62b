// The save and load lists of the camp menu's system entries: twenty pages of ten save slots.
#pragma once

#include "engine/ui/list_menus.h"

namespace zr3 {

extern PagedMenu SlotMenu;

// Lays the list out on the page and row of the last manual save; for loading, the slots
// without a file cannot be chosen.
void SetupSlotMenu(bool for_save);
// Saves into chosen slots until cancelled; kMenuCancelled.
int SaveGameMenu();
// True when a chosen slot's game was loaded into StagingState; false on cancel or when the file
// could not be read.
bool LoadGameMenu();

}  // namespace zr3
