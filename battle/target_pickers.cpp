#include "battle/target_pickers.h"

#include "engine/log.h"

namespace zr3 {

// Stand-in until the battle field and its cursor marks exist: nobody can be pointed at, which
// every caller treats as a cancel.
int SelectBattleTarget(int32_t /*character_id*/, uint16_t /*side_mask*/,
                       uint8_t /*allow_protected*/, uint8_t /*item_test*/, uint8_t /*magic_test*/) {
  static bool said = false;
  ReportStandIn(said, "the battle's target picker (nobody can be pointed at: a cancel)");
  return 0;
}

}  // namespace zr3
