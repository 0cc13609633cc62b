#include "battle/commands/target_pickers.h"

namespace zr3 {

int SelectBattleTarget(int32_t /*character_id*/, uint16_t /*side_mask*/,
                       uint8_t /*allow_protected*/, uint8_t /*item_test*/, uint8_t /*magic_test*/) {
  return kTargetCancelled;
}

uint16_t SelectMoveDestination(int32_t /*character_id*/, int32_t /*radius*/) {
  return kNoDestination;
}

}  // namespace zr3
