/*
 * BattleMain hands control to the fake when one is set, otherwise to RunBattle; the battle values
 * start at 0.
 */
#include "battle/battle_main.h"

#include "battle/flow/battle_flow.h"

namespace zr3 {

uint32_t BattleNumber = 0;
uint32_t VictoryFlag = 0;
uint32_t BattleDirection = 0;

namespace detail {
void (*BattleMainFake)() = nullptr;
}  // namespace detail

void BattleMain() {
  if (detail::BattleMainFake != nullptr) {
    detail::BattleMainFake();
    return;
  }
  RunBattle();
}

}  // namespace zr3
