#include "battle/commands/command_menus.h"

namespace zr3 {

bool SkillListMenu(int32_t /*character_id*/, int32_t /*group*/) {
  return false;
}

bool BattleItemMenu(int32_t /*character_id*/) {
  return false;
}

void AutoTacticsMenu(int32_t /*character_id*/) {}

void BattleSystemMenu() {}

bool ConfirmRetreat() {
  return false;
}

int ShowSkillHelpLine(int32_t /*user_value*/, int32_t /*row*/, int32_t /*zero*/) {
  return 0;
}

int ShowItemHelpLine(int32_t /*user_value*/, int32_t /*row*/, int32_t /*zero*/) {
  return 0;
}

}  // namespace zr3
