#include "field/actors/move_primitives.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/input.h"
#include "engine/random.h"
#include "field/actors/actors.h"
#include "field/actors/leader_follower.h"
#include "field/map/map_blocks.h"
#include "rules/curve_paths.h"
#include "state/game_state.h"

namespace zr3 {

namespace {

using GS = GameState;

constexpr int32_t kRestPeriod = 14;
constexpr int32_t kCurveEndSpeed = 1;
// The follower shows its idle poses from here on, which the walk cycle must not disturb.
constexpr uint32_t kIdlePosesFrom = 3600;

// Wandering: a pause counts down from 178..209 to 128 (50 to 81 frames), then a walk of 4 to 11
// steps; the countdown is a byte.
constexpr uint32_t kPauseBase = 178;
constexpr uint32_t kPauseSpread = 32;
constexpr uint32_t kPauseEnd = 128;
constexpr uint32_t kPauseLimit = 210;
constexpr uint32_t kWalkBase = 4;
constexpr uint32_t kWalkSpread = 8;
constexpr uint8_t kAllDirections = 8;

uint32_t Direction(uint32_t actor) {
  return static_cast<uint32_t>(ActorField(actor, GS::kActorDirection));
}

// The counter's low byte: above 0 frames to wait, below 0 a fall.
int8_t CounterByte(uint32_t actor) {
  return static_cast<int8_t>(ActorField(actor, GS::kActorCounter) & 0xFF);
}

void AddArrival(uint32_t actor) {
  SetActorField(actor, GS::kActorArrivals, int64_t{ActorField(actor, GS::kActorArrivals)} + 1);
}

bool Refused(MoveResult r) {
  return r == kBlockedByActor || r == kBlockedByMap;
}

// One frame of a step; true when the walk cycle should advance.
bool StepFrame(uint32_t actor, uint16_t mask, uint32_t direction) {
  const int8_t counter = CounterByte(actor);
  if (counter > 0) {
    CountDownActorTimer(actor);
    return false;
  }
  if (counter < 0) {
    VerticalStep(actor);
    return false;
  }
  if (!ActorOnCell(actor)) {
    const DirVector v = SetActorDirection(actor, Direction(actor));
    UpdateSubCellBits(v, actor);
    TryMoveActor(v, actor, mask);
    return true;
  }
  if (direction >= kNoDirection) return false;
  const DirVector v = SetActorDirection(actor, direction);
  UpdateSubCellBits(v, actor);
  const bool slides = (ActorField(actor, GS::kActorFlags) & ActorFlag::kNoSliding) == 0;
  if (Refused(TryMoveActor(v, actor, mask)) && slides) {
    TryMoveActorSliding(v, actor, mask, false);
  }
  return true;
}

// The direction of a step under way: from the fine position toward the destination cell.
uint32_t StepUnderWay(uint32_t actor, uint32_t otherwise) {
  const int64_t dx =
      int64_t{ActorField(actor, GS::kActorX)} * 16 - ActorField(actor, GS::kActorFineX);
  const int64_t dy =
      int64_t{ActorField(actor, GS::kActorY)} * 16 - ActorField(actor, GS::kActorFineY);
  uint16_t bits = 0;
  if (dx > 0) bits |= kInputRight;
  if (dx < 0) bits |= kInputLeft;
  if (dy > 0) bits |= kInputDown;
  if (dy < 0) bits |= kInputUp;
  const uint32_t d = DirMaskToIndex(bits);
  return d < kNoDirection ? d : otherwise;
}

enum class Axes { kBoth, kXOnly, kYOnly };

struct WalkGoal {
  int32_t fine_x = 0;
  int32_t fine_y = 0;
  Axes axes = Axes::kBoth;
};

bool Reached(uint32_t actor, const WalkGoal& goal) {
  const bool x = ActorField(actor, GS::kActorFineX) == goal.fine_x;
  const bool y = ActorField(actor, GS::kActorFineY) == goal.fine_y;
  return goal.axes == Axes::kXOnly ? x : goal.axes == Axes::kYOnly ? y : x && y;
}

// The input bits toward the goal along the goal's axes.
uint16_t BitsToward(uint32_t actor, const WalkGoal& goal) {
  const int32_t fx = ActorField(actor, GS::kActorFineX);
  const int32_t fy = ActorField(actor, GS::kActorFineY);
  uint16_t bits = 0;
  if (goal.axes != Axes::kYOnly) {
    if (fx < goal.fine_x) bits |= kInputRight;
    if (fx > goal.fine_x) bits |= kInputLeft;
  }
  if (goal.axes != Axes::kXOnly) {
    if (fy < goal.fine_y) bits |= kInputDown;
    if (fy > goal.fine_y) bits |= kInputUp;
  }
  return bits;
}

// One frame toward a goal; a new direction is taken only on a cell.
void WalkFrame(uint32_t actor, const WalkGoal& goal, bool keep_facing, bool counts_arrival) {
  const uint16_t mask = GetActorCollisionMask(actor);
  auto step = [&](uint32_t direction) {
    if (keep_facing) {
      ActorStepKeepFacing(actor, mask, direction);
    } else {
      ActorStep(actor, mask, direction);
    }
  };
  if (CounterByte(actor) < 0) {
    VerticalStep(actor);
  } else if (ActorOnCell(actor)) {
    const uint16_t bits = BitsToward(actor, goal);
    if (bits != 0) step(DirMaskToIndex(bits));
  } else {
    step(Direction(actor));
  }
  if (counts_arrival && Reached(actor, goal)) AddArrival(actor);
}

// A curve value as a fine position, truncated toward zero; a value that is no number or does not
// fit keeps the old position.
int32_t CurveFine(double v, int32_t old) {
  if (!std::isfinite(v) || v <= std::numeric_limits<int32_t>::min() - 1.0 ||
      v >= std::numeric_limits<int32_t>::max() + 1.0) {
    return old;
  }
  return static_cast<int32_t>(v);
}

// The curve move: the slot in the counter at elapsed frames / frame count.
void CurveStep(uint32_t actor) {
  const int32_t frames = ActorField(actor, GS::kActorSpeed);
  int32_t elapsed = ActorField(actor, GS::kActorArc);
  if (elapsed > frames) {
    elapsed = frames;
    SetActorField(actor, GS::kActorArc, elapsed);
  }
  // A move of no frames ends at once instead of dividing by zero.
  const double t = frames > 0 ? static_cast<double>(elapsed) / frames : 1.0;
  const int32_t slot = ActorField(actor, GS::kActorCounter);
  const int32_t old_x = ActorField(actor, GS::kActorFineX);
  const int32_t old_y = ActorField(actor, GS::kActorFineY);
  double x = old_x;
  double y = old_y;
  EvalSpline(slot, t, &x, &y);
  const int32_t fine_x = CurveFine(x, old_x);
  const int32_t fine_y = CurveFine(y, old_y);
  SetActorField(actor, GS::kActorFineX, fine_x);
  SetActorField(actor, GS::kActorFineY, fine_y);
  SetActorField(actor, GS::kActorX, fine_x / 16);
  SetActorField(actor, GS::kActorY, fine_y / 16);
  if (t < 1.0) return;
  FreeSplineWork(slot);
  AddArrival(actor);
  SetActorField(actor, GS::kActorCounter, 0);
  SetActorField(actor, GS::kActorSpeed, kCurveEndSpeed);
}

// The fields a refused ActorTryMove puts back; the block too, which the refused step may have
// refreshed, so that it stays the block of the cell the actor is put back on.
struct SavedPlace {
  int32_t fine_x, fine_y, fine_z, x, y, z, direction, speed, block_x, block_y;
};

SavedPlace Remember(uint32_t actor) {
  auto f = [actor](size_t field) { return ActorField(actor, field); };
  return {f(GS::kActorFineX),  f(GS::kActorFineY), f(GS::kActorFineZ),     f(GS::kActorX),
          f(GS::kActorY),      f(GS::kActorZ),     f(GS::kActorDirection), f(GS::kActorSpeed),
          f(GS::kActorBlockX), f(GS::kActorBlockY)};
}

void PutBack(uint32_t actor, const SavedPlace& s) {
  SetActorField(actor, GS::kActorFineX, s.fine_x);
  SetActorField(actor, GS::kActorFineY, s.fine_y);
  SetActorField(actor, GS::kActorFineZ, s.fine_z);
  SetActorField(actor, GS::kActorX, s.x);
  SetActorField(actor, GS::kActorY, s.y);
  SetActorField(actor, GS::kActorZ, s.z);
  SetActorField(actor, GS::kActorDirection, s.direction);
  SetActorField(actor, GS::kActorSpeed, s.speed);
  SetActorField(actor, GS::kActorBlockX, s.block_x);
  SetActorField(actor, GS::kActorBlockY, s.block_y);
}

// The area's box, in cells of the actor's block after the step: a step that starts on a cell
// refreshes the block, so a box that runs past the block's edge ends at that edge.
bool InsideBox(uint32_t actor, const MoveArea& area) {
  const int64_t left = int64_t{ActorField(actor, GS::kActorBlockX)} * kBlockWidth;
  const int64_t top = int64_t{ActorField(actor, GS::kActorBlockY)} * kBlockHeight;
  const int64_t fx = ActorField(actor, GS::kActorFineX);
  const int64_t fy = ActorField(actor, GS::kActorFineY);
  return fx >= (left + area.x0) * 16 && fx <= (left + area.x1) * 16 && fy >= (top + area.y0) * 16 &&
         fy <= (top + area.y1) * 16;
}

void PauseAnew(uint32_t actor) {
  SetActorField(actor, GS::kActorAnimPeriod, kRestPeriod);
  SetActorField(actor, GS::kActorWander, kPauseBase + Random(kPauseSpread));
}

// A new direction among the area's, other than the last one.
void TurnForWalk(uint32_t actor, const MoveArea& area) {
  const uint32_t old = Direction(actor);
  uint32_t d = 0;
  do {
    d = Random(8);
    if (area.kind != kAllDirections) d &= 6;
  } while (d == old);
  SetActorField(actor, GS::kActorDirection, d);
  SetActorField(actor, GS::kActorWander, kWalkBase + Random(kWalkSpread));
  StepActorAnim(actor);
}

// A wanderer on a cell: the countdown byte decides between pausing, turning and walking.
bool WanderOnCell(uint32_t actor, const MoveArea& area) {
  const uint32_t t = static_cast<uint32_t>(ActorField(actor, GS::kActorWander)) & 0xFF;
  const uint32_t w = (t - 1) & 0xFF;
  SetActorField(actor, GS::kActorWander, w);
  if (t == 1) {
    PauseAnew(actor);
    return true;
  }
  if (t == kPauseEnd) {
    TurnForWalk(actor, area);
    return true;
  }
  if ((w & 0x80) != 0) {
    SetActorField(actor, GS::kActorAnimPeriod, kRestPeriod);
    if (w < kPauseLimit) {
      StepActorAnim(actor);
    } else {
      PauseAnew(actor);
    }
    return true;
  }
  SetActorField(actor, GS::kActorAnimPeriod, AnimPeriodBySpeed(area.speed));
  if (ActorTryMove(actor, area)) {
    StepActorAnim(actor);
  } else {
    SetActorField(actor, GS::kActorWander, kPauseBase + Random(kPauseSpread));
  }
  return ActorOnCell(actor);
}

}  // namespace

void ActorStep(uint32_t actor, uint16_t mask, uint32_t direction) {
  if (StepFrame(actor, mask, direction)) StepActorAnim(actor);
}

void ActorStepKeepFacing(uint32_t actor, uint16_t mask, uint32_t direction) {
  const uint32_t old = Direction(actor);
  // Between cells the record's direction is the facing, not the step under way, which heads for
  // the destination cell.
  if (!ActorOnCell(actor)) SetActorField(actor, GS::kActorDirection, StepUnderWay(actor, old));
  const bool animate = StepFrame(actor, mask, direction);
  SetActorField(actor, GS::kActorDirection, old);
  if (animate) StepActorAnimDir(actor, old);
}

void WalkToFine(uint32_t actor, int32_t fine_x, int32_t fine_y) {
  WalkFrame(actor, {fine_x, fine_y, Axes::kBoth}, false, true);
}

void WalkToFineKeepFacing(uint32_t actor, int32_t fine_x, int32_t fine_y) {
  WalkFrame(actor, {fine_x, fine_y, Axes::kBoth}, true, true);
}

void WalkToFineX(uint32_t actor, int32_t fine_x) {
  WalkFrame(actor, {fine_x, 0, Axes::kXOnly}, false, true);
}

void WalkToFineY(uint32_t actor, int32_t fine_y) {
  WalkFrame(actor, {0, fine_y, Axes::kYOnly}, false, true);
}

void StepToward(uint32_t actor, int32_t fine_x, int32_t fine_y) {
  WalkFrame(actor, {fine_x, fine_y, Axes::kBoth}, false, false);
}

void RunMoveCommand(uint32_t actor, uint32_t kind) {
  switch (kind) {
    case kMoveIdle:
      IdleAnimStep(actor);
      break;
    case kMoveArc:
      ArcStep(actor);
      break;
    case kMoveCurve:
      CurveStep(actor);
      break;
    default:
      break;
  }
}

void IdleAnimStep(uint32_t actor) {
  if ((ActorField(actor, GS::kActorFlags) & ActorFlag::kNoIdleWalk) != 0) return;
  if (static_cast<int32_t>(actor) == FollowerActor() && IdleCounter > kIdlePosesFrom) return;
  if (Direction(actor) < kNoDirection) StepActorAnim(actor);
}

void ArcStep(uint32_t actor) {
  int64_t arc = ActorField(actor, GS::kActorArc);
  const int64_t counter = ActorField(actor, GS::kActorCounter);
  const int64_t divisor = arc % 100;
  const int64_t z = ActorField(actor, GS::kActorFineZ);
  const int64_t h = divisor != 0 ? z + counter / divisor : z;
  if (arc / 100 != 0) arc -= 100;
  SetActorField(actor, GS::kActorArc, arc);
  if (h <= 0) {
    SetActorField(actor, GS::kActorX, ActorField(actor, GS::kActorFineX) / 16);
    SetActorField(actor, GS::kActorY, ActorField(actor, GS::kActorFineY) / 16);
    AddArrival(actor);
    SetActorField(actor, GS::kActorFineZ, 0);
    SetActorField(actor, GS::kActorCounter, 0);
    return;
  }
  const bool rising = arc / 100 != 0;
  if (counter == 0) {
    // The arc's first frame while it still waits to rise stores nothing.
    if (rising) return;
    SetActorField(actor, GS::kActorFineZ, h);
    SetActorField(actor, GS::kActorCounter, -1);
  } else if (counter > 0 && !rising) {
    SetActorField(actor, GS::kActorCounter, -counter);
    SetActorField(actor, GS::kActorFineZ, h);
    SetActorField(actor, GS::kActorArc, divisor);
  } else {
    SetActorField(actor, GS::kActorFineZ, h);
    CountDownActorTimer(actor);
  }
}

bool ActorTryMove(uint32_t actor, const MoveArea& area) {
  const SavedPlace start = Remember(actor);
  const uint32_t direction = Direction(actor);
  if (direction >= kNoDirection) return false;
  SetActorField(actor, GS::kActorSpeed, area.speed);
  const DirVector v = SetActorDirection(actor, direction);
  UpdateSubCellBits(v, actor);
  const uint16_t mask = GetActorCollisionMask(actor);
  const MoveResult r = TryMoveActor(v, actor, mask);
  bool stepped = !Refused(r);
  if (!stepped && (ActorField(actor, GS::kActorFlags) & ActorFlag::kNoSliding) == 0) {
    stepped = TryMoveActorSliding(v, actor, mask, false);
  }
  if (!stepped || !InsideBox(actor, area)) {
    PutBack(actor, start);
    return false;
  }
  SetActorField(actor, GS::kActorSpeed, start.speed);
  return true;
}

bool FieldWanderStep(uint32_t actor, const MoveArea& area) {
  const int8_t counter = CounterByte(actor);
  if (counter != 0) {
    SetActorField(actor, GS::kActorAnimPeriod, AnimPeriodBySpeed(area.speed));
    if (counter > 0) {
      CountDownActorTimer(actor);
    } else {
      VerticalStep(actor);
    }
    return false;
  }
  if (ActorOnCell(actor)) return WanderOnCell(actor, area);
  ActorTryMove(actor, area);
  StepActorAnim(actor);
  return ActorOnCell(actor);
}

}  // namespace zr3
