/*
 * Defines the battle-wide shared values, zero until something sets them.
 */
#include "state/battle_state.h"

namespace zr3 {

uint32_t ExclusiveTurnFrames = 0;
int32_t BattleOriginX = 0;
int32_t BattleOriginY = 0;
uint8_t RouteSearchToken = 0;

}  // namespace zr3
