// The camp menu: the field's pause menu with the party's money, the place name and four
// pictures, and its screens for magic and special moves, items and gems; the other entries lead
// to the equipment, settings and system screens.
#pragma once

#include <array>
#include <cstdint>

#include "engine/ui/select_menu.h"
#include "engine/ui/window.h"

namespace zr3 {

// The camp menu's exit request: every camp screen checks it after each action. Script opcode
// 106 sets it (a map's use script can close the menu that way), and so does cancel in the main
// menu.
extern uint8_t CloseCampMenu;

extern Window MoneyWindow;
extern std::array<IconPart, 4> CampPictures;

// Called every free-walk frame with the filtered input word: opens the menu on cancel when the
// leader (and the follower) stand on whole cells, and asks the F10 restart question while F10
// is held. 1 when the menu or the question ran, else 0.
int CampMenu(uint16_t input);

void ItemScreen();
void GemList();
void MagicSkillMenu();

// Fills the member's row of the move lists (GameState +0x428, 32 bytes a member) with the moves
// its level allows, and the usable flag of each listed move.
void BuildFieldSkillList(int32_t member);

// The list cursor hooks: the description of the magic or item id of the row (ids below 1 close
// the box).
int ShowSkillDescriptionAtRow(int32_t user_value, int32_t row, int32_t zero);
int ShowItemDescriptionAtRow(int32_t user_value, int32_t row, int32_t zero);

// Puts the cursor of a list that shrank to rows on its last row.
void FitListCursor(SelectMenu& list, int32_t rows);

}  // namespace zr3
