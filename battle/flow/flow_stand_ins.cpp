/*
 * Returns no selected member, reporting this through one static flag, and ignores the command
 * calls.
 */
#include "battle/flow/flow_stand_ins.h"

#include "engine/log.h"

namespace zr3 {

int32_t SelectBattleMember() {
  static bool said = false;
  ReportStandIn(said, "the battle commands (the party acts on its own)");
  return -1;
}

void CommandPartyMember(int32_t) {}
void ClearCommandMemory() {}

}  // namespace zr3
