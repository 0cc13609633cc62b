// The battle's entry point and what the battle opcodes hand it. Stand-in until the real-time
// battle exists: BattleMain returns at once, nothing to run.
#pragma once

#include <cstdint>

namespace zr3 {

// The archive entry of the battle's data block.
extern uint32_t BattleNumber;
// The flag that a won battle sets (0: none).
extern uint32_t VictoryFlag;
// The party's direction at the battle start (the units digit of the position byte).
extern uint32_t BattleDirection;

// Runs the battle. The battle ends by raising BattleOver (victory or retreat) or ReturnToTitle
// (defeat); the stand-in returns without either.
void BattleMain();

namespace detail {
// Test seam: when set, BattleMain calls it in place of the stand-in's empty run.
extern void (*BattleMainStandIn)();
}  // namespace detail

}  // namespace zr3
