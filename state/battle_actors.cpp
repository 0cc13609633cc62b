/*
 * Keeps the participant records and writes state changes into them, either left for the next step
 * or entered at once.
 */
#include "state/battle_actors.h"

namespace zr3 {

std::array<BattleChar, kBattleSlots> BattleChars{};

void SetActorNextState(BattleChar& actor, uint8_t state) {
  actor.SetU8(BattleChar::kNextState, state);
}

void SetActorState(BattleChar& actor, uint8_t state) {
  actor.SetU8(BattleChar::kState, state);
  actor.SetU16(BattleChar::kStateFrame, 0);
  // Read, changed and written back so the other flags survive: 0x0280 becomes 0x0090.
  const uint16_t flags = actor.U16(BattleChar::kBattleFlags);
  actor.SetU16(BattleChar::kBattleFlags, static_cast<uint16_t>((flags & ~BattleFlag::kKnockedBack) |
                                                               BattleFlag::kStateChanged));
}

}  // namespace zr3
