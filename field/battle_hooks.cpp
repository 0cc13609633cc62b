/*
 * Gives each slot of the table of calls into the battle a callable default, so that field code can
 * call through it without a null test, before an install or after a reset.
 */
#include "field/battle_hooks.h"

namespace zr3 {

namespace {

void NoFieldMagic(int32_t) {}
bool NoMagic(BattleChar&, int32_t, int32_t, bool) {
  return false;
}
int NoTarget(int32_t, uint16_t, uint8_t, uint8_t, uint8_t) {
  return 0;
}
void DrawNothing() {}

constexpr FieldBattleHooks kDefaultBattleHooks = {
    NoFieldMagic, NoMagic, NoTarget, DrawNothing, DrawNothing, DrawNothing,
};

}  // namespace

FieldBattleHooks BattleHooks = kDefaultBattleHooks;

void ResetBattleHooks() {
  BattleHooks = kDefaultBattleHooks;
}

}  // namespace zr3
