// The battle's pickers: the participant a command is aimed at.
#pragma once

#include <cstdint>

#include "field/battle_hooks.h"

namespace zr3 {

// The target cursor for the member with character id: the chosen battle slot + 1, 0 for none,
// -2 for cancel. item_test and magic_test check the item (GameState +0xF4) or magic (+0xF8) in
// use against each participant.
int SelectBattleTarget(int32_t character_id, uint16_t side_mask, uint8_t allow_protected,
                       uint8_t item_test, uint8_t magic_test);

}  // namespace zr3
