// The moves that event scripts and the formation walks run one frame at a time until the actor's
// arrival counter says the goal was reached: a step in a direction, walks toward a fine position,
// the move commands (idle animation, an arc in height, a curve path), a step held inside a box,
// and wandering at random inside a box. Their progress lives in the actor record alone.
#pragma once

#include <cstdint>

namespace zr3 {

// The six-byte area record of a script: a box in cells relative to the actor's block, the
// directions allowed for wandering (8: all eight, else the straight ones) and the speed index of
// the move.
struct MoveArea {
  uint8_t x0 = 0;
  uint8_t y0 = 0;
  uint8_t x1 = 0;
  uint8_t y1 = 0;
  uint8_t kind = 0;
  uint8_t speed = 0;
  static MoveArea FromBytes(const uint8_t* bytes) {
    return {bytes[0], bytes[1], bytes[2], bytes[3], bytes[4], bytes[5]};
  }
};

// Move command kinds.
constexpr uint32_t kMoveIdle = 0;
constexpr uint32_t kMoveArc = 2;
constexpr uint32_t kMoveCurve = 3;

// One frame's step in direction (8 or more: only a step already under way goes on), waiting out
// a positive counter and falling with a negative one. The keep-facing form walks backwards or
// sideways: the old direction is put back and animated.
void ActorStep(uint32_t actor, uint16_t mask, uint32_t direction);
void ActorStepKeepFacing(uint32_t actor, uint16_t mask, uint32_t direction);

// One frame toward a fine position; the arrival counter grows each frame the goal is held.
// StepToward counts no arrival; the X and Y forms move along that axis alone.
void WalkToFine(uint32_t actor, int32_t fine_x, int32_t fine_y);
void WalkToFineKeepFacing(uint32_t actor, int32_t fine_x, int32_t fine_y);
void WalkToFineX(uint32_t actor, int32_t fine_x);
void WalkToFineY(uint32_t actor, int32_t fine_y);
void StepToward(uint32_t actor, int32_t fine_x, int32_t fine_y);

// One frame of move command kind (kMoveIdle, kMoveArc, kMoveCurve; others do nothing).
void RunMoveCommand(uint32_t actor, uint32_t kind);
// The walk cycle in place, unless the actor's flags forbid it, it has no direction, or it is the
// follower in its idle poses.
void IdleAnimStep(uint32_t actor);
// One frame of an arc in height: the arc parameter (+0x38) holds rise frames x 100 + the speed
// divisor, the counter the vertical speed.
void ArcStep(uint32_t actor);

// One step in the actor's direction at the area's speed; false, with the actor put back, when
// the step is refused or leaves the area's box.
bool ActorTryMove(uint32_t actor, const MoveArea& area);
// One frame of wandering inside the area: walks of 4 to 11 steps between pauses. True when the
// actor stands on a cell (or made a choice) this frame, false while it waits or falls.
bool FieldWanderStep(uint32_t actor, const MoveArea& area);

}  // namespace zr3
