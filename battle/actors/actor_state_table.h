// The state dispatch: the handler of each actor state 0-39, and the two routines of the actor
// update that other pieces own (the automatic decisions and the monster behaviours). The action
// states (pursuit, attacks, casting, dying, sliding, ...) are those of battle/actions/.
#pragma once

#include <array>

#include "battle/actors/actor_states.h"
#include "state/battle_char.h"

namespace zr3 {

using ActorStateHandler = void (*)(BattleChar& actor);

// Indexed by state; null: the state has no handler (the participant does nothing in its step).
// Tests may swap an entry and put it back.
extern std::array<ActorStateHandler, kActorStateCount> ActorStateTable;

// Step 7 of the actor update while control bit 0x04 is set (DecideAction), and the update of a
// participant of kind 0xFF00 (UpdateSpecialActor).
extern ActorStateHandler DecideActionRoutine;
extern ActorStateHandler UpdateSpecialActorRoutine;

}  // namespace zr3
