/*
 * Moves a hit participant's body at once on the field grid and leaves it in a hurt pose, turned
 * against the push. Both entry points test MayBeKnocked first, turn the body, note its old place,
 * snap it to a cell and then let the attached parts follow from that old place. Entering the slide
 * or hop state is left to the caller.
 */
#include "battle/combat/hit_effects.h"

#include <cmath>

#include "battle/actors/battle_field.h"
#include "battle/grid/battle_bodies.h"
#include "battle/grid/collision_maps.h"
#include "field/actors/actors.h"
#include "field/map/map_blocks.h"
#include "state/game_state.h"

namespace zr3 {

namespace {

using BC = BattleChar;
using GS = GameState;

constexpr int32_t kHurtPose = 16;
constexpr int32_t kKnockCells = 2;
constexpr double kPi = 3.1415926535;
constexpr double kHopHeight = 48;

bool MayBeKnocked(const BC& who) {
  // The knocked flag is read but not set in these functions; while it stands, a second knock is
  // refused.
  return (who.U16(BC::kBattleFlags) & (BattleFlag::kNoKnockback | BattleFlag::kKnockedBack)) == 0 &&
         (who.U32(BC::kStatus) & BattleStatus::kPetrified) == 0 && BodyRecord(who) != kNoBody;
}

struct BodyPlace {
  int32_t x, y, z;
};
BodyPlace PlaceOf(uint32_t body) {
  return {ActorField(body, GS::kActorFineX), ActorField(body, GS::kActorFineY),
          ActorField(body, GS::kActorFineZ)};
}

// Puts the body on the cell at once (the caller moves its parts after).
void SnapBody(uint32_t body, FieldCell cell) {
  SetBodyCell(body, cell);
  // Read after SetBodyCell, so that the fine position and block follow the new cell; column 10
  // gives fine x 160.
  const int64_t x = ActorField(body, GS::kActorX);
  const int64_t y = ActorField(body, GS::kActorY);
  SetActorField(body, GS::kActorFineX, x * 16);
  SetActorField(body, GS::kActorFineY, y * 16);
  SetActorField(body, GS::kActorBlockX, x / kBlockWidth);
  SetActorField(body, GS::kActorBlockY, y / kBlockHeight);
}

void MoveParts(uint32_t body, const BodyPlace& from) {
  MoveActorChain(body, from.x, from.y, from.z);
}

void EndKnock(BC& who) {
  who.SetU8(BC::kSubCounter, 0);
  who.SetU16(BC::kWait, 0);
}

}  // namespace

bool KnockBack(BC& who, uint32_t direction) {
  if (!MayBeKnocked(who)) return false;
  const uint32_t dir = direction & 7;
  const uint32_t body = BodyRecord(who);
  who.SetU16(BC::kPushDir, static_cast<uint16_t>(dir));
  // Flipping bit 2 gives the opposite of eight directions: a push towards 1 leaves the body facing
  // 5.
  SetActorField(body, GS::kActorDirection, dir ^ 4);
  SetActorField(body, GS::kActorPattern, dir / 2 + kHurtPose);
  LoadWorkMap(BodySizeClass(body));
  MarkOccupiedCells(who);
  const DirVector v = GetDirVector(dir);
  FieldCell cell = BodyCell(body);
  for (int i = 0; i < kKnockCells; ++i) {
    const FieldCell next{cell.x + v.dx, cell.y + v.dy};
    // Bounds are tested before the cell becomes an index. A blocked second step keeps the first
    // one; a blocked first step leaves the body on its cell, still turned and posed.
    if (next.x < 0 || next.x >= kRouteColumns || next.y < 0 || next.y >= kRouteRows ||
        WorkCell(FieldIndexOf(next)) != 0) {
      break;
    }
    cell = next;
  }
  const BodyPlace from = PlaceOf(body);
  SnapBody(body, cell);
  MoveParts(body, from);
  EndKnock(who);
  return true;
}

bool KnockUp(BC& who, uint32_t direction) {
  if (!MayBeKnocked(who)) return false;
  const uint32_t body = BodyRecord(who);
  who.SetU16(BC::kPushDir, static_cast<uint16_t>(direction));
  SetActorField(body, GS::kActorDirection, (direction ^ 4) & 7);
  SetActorField(body, GS::kActorPattern, (ActorField(body, GS::kActorPattern) & 3) + kHurtPose);
  const BodyPlace from = PlaceOf(body);
  SnapBody(body, BodyCell(body));
  who.SetU32(BC::kHopFrame, 1);
  // Height of hop frame 1: sin(pi / 16) * 48 is about 9.36, stored as 9. It is set before
  // MoveParts so that the parts follow the raised body.
  SetActorField(body, GS::kActorFineZ, static_cast<int32_t>(std::sin(kPi / 16) * kHopHeight));
  MoveParts(body, from);
  EndKnock(who);
  return true;
}

}  // namespace zr3
