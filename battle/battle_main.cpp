#include "battle/battle_main.h"

#include "engine/log.h"

namespace zr3 {

uint32_t BattleNumber = 0;
uint32_t VictoryFlag = 0;
uint32_t BattleDirection = 0;

namespace detail {
void (*BattleMainStandIn)() = nullptr;
}  // namespace detail

void BattleMain() {
  static bool said = false;
  if (detail::BattleMainStandIn != nullptr) {
    detail::BattleMainStandIn();
  } else {
    ReportStandIn(said, "the battle (BattleMain returns at once)");
  }
}

}  // namespace zr3
