// The battle's entry point and what the battle opcodes hand it.
#pragma once

#include <cstdint>

namespace zr3 {

// The archive entry of the battle's data block.
extern uint32_t BattleNumber;
// The flag that a won battle sets (0: none).
extern uint32_t VictoryFlag;
// The party's direction at the battle start (the units digit of the position byte).
extern uint32_t BattleDirection;

// Runs the battle. It never returns: it ends by raising BattleOver (victory or retreat) or
// ReturnToTitle (defeat).
void BattleMain();

namespace detail {
// Test seam: when set, BattleMain calls it in place of the battle.
extern void (*BattleMainFake)();
}  // namespace detail

}  // namespace zr3
