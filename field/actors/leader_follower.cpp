#include "field/actors/leader_follower.h"

#include <algorithm>
#include <cstdlib>

#include "engine/hooks.h"
#include "engine/input.h"
#include "engine/mouse.h"
#include "engine/random.h"
#include "engine/ui/debug_mess.h"
#include "engine/ui/sjis.h"
#include "field/actors/actors.h"
#include "field/actors/route_search.h"
#include "field/map/map_blocks.h"
#include "platform/input.h"
#include "state/game_state.h"

namespace zr3 {

int32_t FollowDistance = kDefaultFollowDistance;
uint32_t IdleCounter = 0;

namespace {

using GS = GameState;

constexpr uint32_t kLeader = 0;
const SjisLiteral kCounterUpText("上！DEBUG");

constexpr int32_t kDoorSound = 6;
constexpr int32_t kDoorWalkLock = 10;

// Speeds of the leader: walking, and with the pointer near it or running.
constexpr int32_t kSlowSpeed = 1;
constexpr int32_t kWalkSpeed = 2;
constexpr int32_t kRunSpeed = 3;
constexpr int32_t kTopSpeed = 4;  // the last entry of the step table

constexpr int32_t kRestPeriod = 14;
constexpr int32_t kFollowPeriod = 4;

// The follower walks straight within this many cells of the leader, searches a route within
// the second box and walks straight again beyond it.
constexpr int64_t kStraightCells = 8;
constexpr int64_t kRouteCellsX = 36;
constexpr int64_t kRouteCellsY = 22;

// Pattern words of the idle poses; the last two keep the facing bits.
constexpr uint32_t kFirstIdlePose = 88;
constexpr uint32_t kIdlePose = 88;
constexpr uint32_t kIdlePoseLookLeft = 90;
constexpr uint32_t kIdlePoseLookRight = 91;
constexpr uint32_t kIdlePoseSit = 92;
constexpr uint32_t kIdlePoseSitNod = 96;
// The members who play idle poses.
constexpr int32_t kIdleMembers[] = {3, 14};

// IdleCounter's marks: the poses start after a minute, a cycle of them repeats from 3600 to 7200,
// and the sitting cycle runs from 7600 to 7780.
constexpr uint32_t kIdleStart = 3600;
constexpr uint32_t kSitStart = 7600;
constexpr uint32_t kSitEnd = 7780;

uint32_t Pattern(uint32_t actor) {
  return static_cast<uint32_t>(ActorField(actor, GS::kActorPattern));
}

uint32_t Direction(uint32_t actor) {
  return static_cast<uint32_t>(ActorField(actor, GS::kActorDirection));
}

void SetPattern(uint32_t actor, uint32_t word) {
  SetActorField(actor, GS::kActorPattern, word);
}

void KeepFacingOnly(uint32_t actor) {
  SetPattern(actor, Pattern(actor) & 3);
}

// One step in a direction, with the slide bits updated for it.
MoveResult StepInDirection(uint32_t actor, uint32_t direction, uint16_t mask) {
  const DirVector v = SetActorDirection(actor, direction);
  UpdateSubCellBits(v, actor);
  return TryMoveActor(v, actor, mask);
}

bool Refused(MoveResult r) {
  return r == kBlockedByActor || r == kBlockedByMap;
}

// Keys released: the walk cycle runs on to the next even phase, then shows the facing alone.
void SettleWalkCycle(uint32_t actor) {
  if ((Pattern(actor) >> 2 & 1) != 0) {
    StepActorAnim(actor);
    return;
  }
  SetActorField(actor, GS::kActorAnimCountdown, 0);
  KeepFacingOnly(actor);
}

// A door in the cell above or below opens when the leader walks up or down into it from exactly
// its cell; the leader then waits while the door opens.
bool OpenDoorAhead(uint32_t actor, uint32_t direction) {
  if (direction != 2 && direction != 6) return false;
  const bool exact = ActorField(actor, GS::kActorFineX) == ActorField(actor, GS::kActorX) * 16 &&
                     ActorField(actor, GS::kActorFineY) == ActorField(actor, GS::kActorY) * 16;
  const int64_t row = direction == 2 ? -kFieldMapWidth : kFieldMapWidth;
  if (!exact || !OpenDoorTiles(ActorFieldIndex(actor) + row)) return false;
  SetActorField(actor, GS::kActorDirection, direction);
  SetPattern(actor, FacingOfDirection(direction));
  CurrentState.SetI32(GS::kWalkLock, kDoorWalkLock);
  Hooks.play_se(kDoorSound, 1, 0, 0);
  return true;
}

int32_t LeaderSpeed() {
  if (PointerInUse) return MouseNear ? kSlowSpeed : MouseFar ? kRunSpeed : kWalkSpeed;
  return platform::KeyIsDown(platform::Key::Ctrl) ? kRunSpeed : kWalkSpeed;
}

uint32_t FollowIndex(uint32_t follower) {
  return DirMaskToIndex(FollowDirection(follower, kLeader));
}

bool FollowerMemberIdles() {
  const int32_t slot = CurrentState.I32(GS::kFollower);
  if (slot < 0 || static_cast<size_t>(slot) >= GS::kPartySlotCount) return false;
  const int32_t member = CurrentState.I32(GS::PartySlot(static_cast<size_t>(slot)));
  return std::find(std::begin(kIdleMembers), std::end(kIdleMembers), member) !=
         std::end(kIdleMembers);
}

uint32_t FacingBits(uint32_t actor) {
  return Pattern(actor) & 3;
}

// The follower with nowhere to go: it turns toward the leader, and members 3 and 14 play their
// idle poses when the leader has stood still long enough.
void IdleRule(uint32_t actor) {
  uint32_t& c = IdleCounter;
  if (c < kIdleStart) {
    FaceActorToward(actor, kLeader);
    SetActorFacing(actor, Direction(actor) / 2);
    SetActorField(actor, GS::kActorAnimPeriod, kRestPeriod);
  } else if (c == kIdleStart) {
    if (Random(20) == 0) {
      c = kSitStart;
      SetPattern(actor, kIdlePoseSit | FacingBits(actor));
    }
  } else if (c < 3780) {
    SetPattern(actor, kIdlePose);
  } else if (c < 3840) {
    SetPattern(actor, kIdlePoseLookLeft);
  } else if (c < 3846) {
    SetPattern(actor, kIdlePoseLookRight);
  } else if (c < 7200) {
    SetPattern(actor, kIdlePose);
  } else if (c < kSitStart) {
    c = kIdleStart;
  } else if (c < kSitEnd) {
    const bool nod = (CurrentState.U32(GS::kFrameCount) & 2) != 0;
    SetPattern(actor, (nod ? kIdlePoseSitNod : kIdlePoseSit) | FacingBits(actor));
  } else {
    c = 0;
    KeepFacingOnly(actor);
  }
  if (FollowerMemberIdles()) ++c;
}

// A refused straight step: a route around, then the straight direction again, then sliding.
void FollowAround(uint32_t actor, uint16_t mask, int32_t lx, int32_t ly, int32_t fx, int32_t fy) {
  PrepareRouteWindow(lx, ly);
  const uint32_t around = FindRoute(fx, fy, lx, ly);
  if (around != kNoDirection &&
      !Refused(TryMoveActor(SetActorDirection(actor, around), actor, mask))) {
    return;
  }
  const uint32_t straight = FollowIndex(actor);
  if (straight == kNoDirection) return;
  const DirVector v = SetActorDirection(actor, straight);
  if (Refused(TryMoveActor(v, actor, mask))) TryMoveActorSliding(v, actor, mask, true);
}

// The follower on a cell: which way to go toward the leader, and the step.
void FollowOnCell(uint32_t actor, uint16_t mask) {
  const int32_t ox = CurrentState.I32(GS::kOriginX);
  const int32_t oy = CurrentState.I32(GS::kOriginY);
  const int32_t fx = ActorField(actor, GS::kActorX) - ox;
  const int32_t fy = ActorField(actor, GS::kActorY) - oy;
  if (fx < 0 || fx >= kFieldMapWidth || fy < 0 || fy >= kFieldMapHeight) {
    IdleRule(actor);
    return;
  }
  const int32_t lx = ActorField(kLeader, GS::kActorX) - ox;
  const int32_t ly = ActorField(kLeader, GS::kActorY) - oy;
  const int64_t adx = std::abs(int64_t{fx} - lx);
  const int64_t ady = std::abs(int64_t{fy} - ly);
  bool routed = false;
  uint32_t d = kNoDirection;
  if (adx < kStraightCells && ady < kStraightCells) {
    d = FollowIndex(actor);
  } else if (adx < kRouteCellsX && ady < kRouteCellsY) {
    PrepareRouteWindow(lx, ly);
    d = FindRoute(fx, fy, lx, ly);
    if (d == kNoDirection) d = FollowIndex(actor);
    routed = true;
    SetActorField(actor, GS::kActorSpeed, kTopSpeed);
  } else {
    d = FollowIndex(actor);
  }
  if (d == kNoDirection) {
    IdleRule(actor);
    return;
  }
  if (Pattern(actor) >= kFirstIdlePose) {
    IdleCounter = 0;
    KeepFacingOnly(actor);
  }
  if (Refused(StepInDirection(actor, d, mask)) && !routed)
    FollowAround(actor, mask, lx, ly, fx, fy);
}

}  // namespace

int32_t FollowerActor() {
  const int32_t follower = CurrentState.I32(GS::kFollower);
  return follower >= 0 && static_cast<size_t>(follower) < GS::kActorSlots ? follower : kNoActor;
}

void MoveLeader(uint32_t actor) {
  const uint16_t mask = GetActorCollisionMask(actor);
  const int32_t counter = ActorField(actor, GS::kActorCounter);
  if (counter != 0) {
    CountDownActorTimer(actor);
    // The probe only tries the leader's step: the frame's keys stay for the frame script.
    if (counter < 0 && actor != kProbeActorIndex) DropHeldInput();
    return;
  }
  if (!ActorOnCell(actor)) {
    const uint32_t d = Direction(actor) & 7;
    StepInDirection(actor, d, mask);
    StepActorAnimDir(actor, d);
    return;
  }
  const uint32_t d = DirMaskToIndex(InputRaw & 15);
  if (d == kNoDirection) {
    SettleWalkCycle(actor);
    return;
  }
  IdleCounter = 0;
  if (actor != kProbeActorIndex && OpenDoorAhead(actor, d)) return;
  const DirVector v = SetActorDirection(actor, d);
  UpdateSubCellBits(v, actor);
  SetActorField(actor, GS::kActorSpeed, LeaderSpeed());
  if (Refused(TryMoveActor(v, actor, mask))) TryMoveActorSliding(v, actor, mask, true);
  StepActorAnimDir(actor, Direction(actor));
}

void MoveFollower(uint32_t actor) {
  const uint16_t mask = GetActorCollisionMask(actor);
  if (Pattern(actor) >= kFirstIdlePose && IdleCounter == 0) KeepFacingOnly(actor);
  const int32_t counter = ActorField(actor, GS::kActorCounter);
  if (counter > 0) {
    // Nothing should make the follower wait.
    DebugMess(kCounterUpText);
    CountDownActorTimer(actor);
  } else if (counter < 0) {
    VerticalStep(actor);  // which reports the fall
  } else if (!ActorOnCell(actor)) {
    StepInDirection(actor, Direction(actor) & 7, mask);
  } else {
    FollowOnCell(actor, mask);
  }
  if (!ActorOnCell(actor)) SetActorAnimPeriod(actor, kRestPeriod);
}

uint16_t FollowDirection(uint32_t follower, uint32_t leader) {
  const int64_t dx =
      int64_t{ActorField(leader, GS::kActorFineX)} - ActorField(follower, GS::kActorFineX);
  const int64_t dy =
      int64_t{ActorField(leader, GS::kActorFineY)} - ActorField(follower, GS::kActorFineY);
  const int64_t dist = std::max(std::abs(dx), std::abs(dy));
  const int32_t leader_speed = ActorField(leader, GS::kActorSpeed);
  int64_t speed = leader_speed;
  int32_t period = kRestPeriod;
  uint16_t bits = 0;
  if (dist > FollowDistance) {
    period = kFollowPeriod;
    if (std::abs(dx) + std::abs(dy) >= 145) {
      speed = kTopSpeed;
    } else if (dist >= 51) {
      speed = kRunSpeed;
    } else if (dist > 40) {
      // Never past the step table's last speed.
      speed = std::min<int64_t>(int64_t{leader_speed} + 1, kTopSpeed);
    }
    if (dx > 0) bits |= kInputRight;
    if (dx < 0) bits |= kInputLeft;
    if (dy < 0) bits |= kInputUp;
    if (dy > 0) bits |= kInputDown;
  }
  SetActorField(follower, GS::kActorSpeed, speed);
  SetActorField(follower, GS::kActorAnimPeriod, period);
  return bits;
}

}  // namespace zr3
