#include "battle/grid/approach.h"

#include "battle/battle_main.h"
#include "battle/grid/battle_movement.h"
#include "battle/grid/collision_maps.h"
#include "battle/grid/route_floods.h"
#include "battle/grid/step_timing.h"
#include "engine/random.h"
#include "field/actors/actors.h"
#include "state/battle_actors.h"
#include "state/battle_sides.h"
#include "state/battle_state.h"
#include "state/game_state.h"

namespace zr3 {

namespace {

using GS = GameState;

constexpr uint32_t kCannotAct = 0x3006;  // status
constexpr uint32_t kQuickStatus = 0x0100;
constexpr uint16_t kWanders = 0x0010;  // behaviour
constexpr uint16_t kFastBehaviour = 0x0200;
constexpr uint8_t kKeepOutOfFront = 0x08;  // tactics
constexpr uint8_t kKeepToRear = 0x10;
constexpr uint8_t kTargetIsCell = 0x40;
constexpr uint16_t kActsOnItsOwn = 0x0001;  // control
constexpr uint16_t kNoTarget = 0xFFFF;

// The side zones by BattleDirection / 2: the field edge, the limit outside the opponents' third
// and the limit of the own rear third, on one axis.
struct SideZone {
  int32_t limits[3];
  bool x_axis;
  bool at_least;  // the coordinate stays >= the limit, else <=
};
constexpr SideZone kSideZones[4] = {
    {{0, 12, 27}, true, true},
    {{0, 8, 17}, false, true},
    {{36, 23, 8}, true, false},
    {{22, 14, 5}, false, false},
};

bool FreeFor(uint32_t size_class, FieldCell c) {
  const int32_t index = FieldIndexOf(c);
  return index >= 0 && PassMapOf(size_class)[static_cast<size_t>(index)] == 0;
}

void SetSpeedIndex(const BattleChar& actor) {
  const bool fast = (actor.U16(BattleChar::kBehaviour) & kFastBehaviour) != 0 ||
                    (actor.U32(BattleChar::kStatus) & kQuickStatus) != 0;
  SetActorField(BodyRecord(actor), GS::kActorSpeed, fast ? 1 : 0);
}

// One step at the participant's speed; false when it was refused. left_cell tells whether the
// step started on a whole cell (and so took the next one).
bool StepOn(BattleChar& actor, uint32_t direction, bool& left_cell) {
  SetSpeedIndex(actor);
  left_cell = ActorOnCell(BodyRecord(actor));
  return TryMoveActorStep(actor, direction) == kStepMoved;
}

// The step toward the goal, with the target's own body out of the way during the search.
uint32_t RouteStep(const BattleChar& actor, FieldCell goal, int target_body) {
  if (target_body < 0) return StepTowards(actor, goal.x, goal.y);
  const auto body = static_cast<uint32_t>(target_body);
  const int32_t attributes = ActorField(body, GS::kActorFlags);
  SetActorField(body, GS::kActorFlags, static_cast<int64_t>(attributes) | kBodyIgnoresCollisions);
  const uint32_t d = StepTowards(actor, goal.x, goal.y);
  SetActorField(body, GS::kActorFlags, attributes);
  return d;
}

}  // namespace

FieldCell ClampToSideZone(const BattleChar& actor, FieldCell cell) {
  if ((actor.U32(BattleChar::kStatus) & kSidesSwapped) != 0) return cell;
  uint32_t d = (BattleDirection / 2) & 3;
  if ((actor.U16(BattleChar::kIdWord) & BattleChar::kEnemySide) != 0) d ^= 2;
  const SideZone& zone = kSideZones[d];
  const uint8_t tactics = actor.U8(BattleChar::kTactics);
  const int32_t limit = (tactics & kKeepToRear) != 0       ? zone.limits[2]
                        : (tactics & kKeepOutOfFront) != 0 ? zone.limits[1]
                                                           : zone.limits[0];
  int32_t& v = zone.x_axis ? cell.x : cell.y;
  if (zone.at_least ? v < limit : v > limit) v = limit;
  const uint32_t size_class = BodySizeClass(BodyRecord(actor));
  if (FreeFor(size_class, cell)) return cell;
  // Across the zone's axis: i before (from row or column 1), then i after (up to row 21 or
  // column 34).
  const int32_t count = zone.x_axis ? 22 : 36;
  const int32_t last = zone.x_axis ? 21 : 34;
  for (int32_t i = 0; i < count; ++i) {
    for (const int32_t step : {-i, i}) {
      FieldCell c = cell;
      int32_t& w = zone.x_axis ? c.y : c.x;
      w += step;
      if (w < 1 || w > last) continue;
      if (FreeFor(size_class, c)) return c;
    }
  }
  return cell;
}

int ApproachPosition(BattleChar& actor) {
  if ((actor.U32(BattleChar::kStatus) & kCannotAct) != 0) return 0;
  if ((actor.U16(BattleChar::kBehaviour) & kWanders) != 0) return WanderStep(actor);
  const uint16_t target = actor.U16(BattleChar::kTarget);
  const uint8_t tactics = actor.U8(BattleChar::kTactics);
  const bool zoned = (tactics & (kKeepOutOfFront | kKeepToRear)) != 0 &&
                     (actor.U16(BattleChar::kControl) & kActsOnItsOwn) != 0;
  const FieldCell here = ParticipantCell(actor);
  FieldCell goal;
  int target_body = -1;
  if (target == kNoTarget) {
    if (!zoned) return 0;
    goal = ClampToSideZone(actor, here);
  } else if ((tactics & kTargetIsCell) != 0) {
    goal = {target >> 8, target & 0xFF};
  } else {
    if (target >= kBattleSlots) return 0;
    // A target slot is also the index of the target's body.
    target_body = target;
    goal = BodyCell(target);
    if (zoned) goal = ClampToSideZone(actor, goal);
  }
  if (goal == here) return 0;
  if (RouteSearchToken == 0) return 2;
  uint32_t d = RouteStep(actor, goal, target_body);
  if (d == kNoDirection) {
    d = DirectionTo(here.x, here.y, goal.x, goal.y);
  } else {
    RouteSearchToken = 0;
  }
  bool left_cell = false;
  if (!StepOn(actor, d, left_cell)) return WanderStep(actor);
  if (left_cell) SetStepWait(actor);
  return 1;
}

int WanderStep(BattleChar& actor) {
  const uint32_t r = Random(10);
  auto direction = static_cast<uint32_t>(ActorField(BodyRecord(actor), GS::kActorDirection));
  if (direction < kNoDirection) {
    if (r < 3) direction = (direction + 2) & 7;
    if (r >= 3 && r < 6) direction = (direction + 6) & 7;
  }
  bool left_cell = false;
  if (!StepOn(actor, direction, left_cell)) {
    SetShortWait(actor);
    return 2;
  }
  if (left_cell) SetStepWait(actor);
  return 1;
}

}  // namespace zr3
