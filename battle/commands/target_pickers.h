// The battle's pickers: the participant a command is aimed at, and the cell a member walks to or
// centres an area magic on. Each runs its own frame loop over the frozen battle.
#pragma once

#include <cstdint>

namespace zr3 {

// Results of SelectBattleTarget other than a slot + 1, and of SelectMoveDestination.
constexpr int kTargetCancelled = -2;
constexpr uint16_t kNoDestination = 0xFFFF;

// The target cursor for the member with character id: the chosen battle slot + 1 (1 ... 16), or
// kTargetCancelled. side_mask is 0x10 (party) or 0x20 (enemies); item_test and magic_test check
// the item (GameState +0xF4) or magic (+0xF8) in use against each participant; allow_protected
// lets a participant with battle flag 0x20 be chosen.
int SelectBattleTarget(int32_t character_id, uint16_t side_mask, uint8_t allow_protected,
                       uint8_t item_test, uint8_t magic_test);

// The destination cursor for the member with character id: x * 256 + y of the chosen cell
// relative to the battle field's origin, or kNoDestination. radius -1 is the move command's
// (the member's own cell may be chosen); a radius limits the cells of an area magic.
uint16_t SelectMoveDestination(int32_t character_id, int32_t radius);

}  // namespace zr3
