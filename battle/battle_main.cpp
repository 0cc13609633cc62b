#include "battle/battle_main.h"

namespace zr3 {

uint32_t BattleNumber = 0;
uint32_t VictoryFlag = 0;
uint32_t BattleDirection = 0;

namespace detail {
void (*BattleMainStandIn)() = nullptr;
}  // namespace detail

void BattleMain() {
  if (detail::BattleMainStandIn != nullptr) detail::BattleMainStandIn();
}

}  // namespace zr3
