// One step of a participant's body on the battle field and what stops it, the step carried on
// between cells, and the step finished onto a whole cell.
#pragma once

#include <cstdint>

#include "state/battle_char.h"

namespace zr3 {

// What stopped a step that started on a whole cell.
enum BattleStepResult : int {
  kStepMoved = 0,
  kStepBlockedByOpponent = 1,
  kStepBlockedByWall = 2,  // or by a third-side participant
  kStepOutsideField = 3,
  kStepBlockedByAlly = 4,
  kStepBlockedByTarget = 5,
};

// Faces the body in direction (0-7) and moves it by its speed index; a step that starts on a
// whole cell takes the next cell, unless something there stops it, in which case the body is put
// back. A direction of 8 or more does nothing.
int MoveActorStep(BattleChar& actor, uint32_t direction);
int TryMoveActorStep(BattleChar& actor, uint32_t direction);

// The walk between cells, once a frame: false when the participant cannot act, is not walking or
// stands on a whole cell; true when it moved on (and its step wait is set), and true without
// moving for a slow participant on an even game tick.
bool ContinueStep(BattleChar& actor);
// Brings a walking body onto a whole cell; then wait := the speed class and speed index 0.
void FinishStep(BattleChar& actor);

}  // namespace zr3
