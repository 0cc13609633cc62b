// The battle's sixteen participant records and the state requests that the actor state machine
// acts on at its next step.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "state/battle_char.h"

namespace zr3 {

// Slots 0-5 the party, 6-13 the enemies, 14 a summon, 15 an extra.
constexpr size_t kBattleSlots = 16;
constexpr size_t kPartyBattleSlots = 6;
extern std::array<BattleChar, kBattleSlots> BattleChars;

// Actor states that other subsystems request.
constexpr uint8_t kActorUseItem = 6;

// The state the participant enters at its next step.
void SetActorNextState(BattleChar& actor, uint8_t state);
// Enters the state at once: its counter restarts, the knockback mark is cleared and the change
// is marked for this frame's step.
void SetActorState(BattleChar& actor, uint8_t state);

}  // namespace zr3
