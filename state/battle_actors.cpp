#include "state/battle_actors.h"

namespace zr3 {

std::array<BattleChar, kBattleSlots> BattleChars{};

void SetActorNextState(BattleChar& actor, uint8_t state) {
  actor.SetU8(BattleChar::kNextState, state);
}

}  // namespace zr3
