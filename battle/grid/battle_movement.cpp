/*
 * Moves a participant's body step by step while its cell, map block and fine position stay in
 * agreement. A walk begins in MoveActorStep on a whole cell: the next cell is written to the
 * record, tested, and taken back if something stops the body. ContinueStep then carries the body
 * on between cells without CheckStep, and FinishStep covers the rest of the way at once and clears
 * the speed. A cell is 16 fine units wide, so a body is on a whole cell when the low four bits of
 * both fine coordinates are zero.
 */
#include "battle/grid/battle_movement.h"

#include "battle/grid/battle_bodies.h"
#include "battle/grid/collision_maps.h"
#include "battle/grid/step_timing.h"
#include "field/actors/actors.h"
#include "field/map/map_blocks.h"
#include "state/battle_actors.h"
#include "state/battle_sides.h"
#include "state/game_state.h"

namespace zr3 {

namespace {

using GS = GameState;

constexpr uint32_t kCannotAct = 0x3006;  // status
constexpr uint32_t kSlowStatus = 0x0200;
constexpr uint16_t kSlowBehaviour = 0x1000;
constexpr uint16_t kWalking = 0x0002;    // control
constexpr uint8_t kTargetIsCell = 0x40;  // tactics
constexpr int32_t kLastStepRow = 21;
// Column 36 of row 21: 21 x 37 + 36 = 813.
constexpr int32_t kLastStepIndex = 813;

// The body's position fields, kept so that a refused step can be put back.
struct BodyPlace {
  int32_t fine_x, fine_y, fine_z, x, y, block_x, block_y;
};

BodyPlace PlaceOf(uint32_t body) {
  return {ActorField(body, GS::kActorFineX), ActorField(body, GS::kActorFineY),
          ActorField(body, GS::kActorFineZ), ActorField(body, GS::kActorX),
          ActorField(body, GS::kActorY),     ActorField(body, GS::kActorBlockX),
          ActorField(body, GS::kActorBlockY)};
}

// Fine z and the facing stay as they are: the step writes no height, and a refused body keeps the
// direction it was turned to.
void PutBack(uint32_t body, const BodyPlace& p) {
  SetActorField(body, GS::kActorFineX, p.fine_x);
  SetActorField(body, GS::kActorFineY, p.fine_y);
  SetActorField(body, GS::kActorX, p.x);
  SetActorField(body, GS::kActorY, p.y);
  SetActorField(body, GS::kActorBlockX, p.block_x);
  SetActorField(body, GS::kActorBlockY, p.block_y);
}

// With the cell bit set in the tactics, the target word is not taken as a slot, so no body counts
// as the target.
bool TargetsSlot(const BattleChar& actor, int slot) {
  return (actor.U8(BattleChar::kTactics) & kTargetIsCell) == 0 &&
         actor.U16(BattleChar::kTarget) == slot;
}

// The tests of a step that started on a whole cell, with the new cell in the record.
int CheckStep(const BattleChar& actor, uint32_t body) {
  // Bodies are tested before the edge and the walls, so a cell with both reports the body. Among
  // bodies the target comes first: a target that is also an ally gives kStepBlockedByTarget.
  const int o = FindActorCollision(actor);
  if (o != kNoSlot) {
    const BattleChar& other = BattleChars[static_cast<size_t>(o)];
    if (TargetsSlot(actor, o)) return kStepBlockedByTarget;
    if ((other.U16(BattleChar::kIdWord) & BattleChar::kThirdSide) != 0) return kStepBlockedByWall;
    if (InSideMask(other, GetAllyMask(actor))) return kStepBlockedByAlly;
    return kStepBlockedByOpponent;
  }
  const FieldCell c = BodyCell(body);
  const int32_t index = FieldIndexOf(c);
  // A column outside the field counts as outside too, so the pass map is never read there.
  if (index < 0 || c.y > kLastStepRow || index > kLastStepIndex) return kStepOutsideField;
  if (PassMapOf(BodySizeClass(body))[static_cast<size_t>(index)] != 0) return kStepBlockedByWall;
  return kStepMoved;
}

// Takes the place before the step, because the record already holds the new one when this runs.
void MoveChain(uint32_t body, const BodyPlace& from) {
  MoveActorChain(body, from.fine_x, from.fine_y, from.fine_z);
}

}  // namespace

int MoveActorStep(BattleChar& actor, uint32_t direction) {
  const uint32_t body = BodyRecord(actor);
  if (direction >= kNoDirection || body == kNoBody) return kStepMoved;
  const BodyPlace from = PlaceOf(body);
  const DirVector v = SetActorDirection(body, direction);
  const int64_t step = SpeedStep(static_cast<uint32_t>(ActorField(body, GS::kActorSpeed)));
  SetActorField(body, GS::kActorFineX, from.fine_x + step * v.dx);
  SetActorField(body, GS::kActorFineY, from.fine_y + step * v.dy);
  // This looks at the position before the step. Between cells (fine x 164, 164 & 15 = 4) the next
  // cell was already taken when the step began, so only the fine position advances and nothing is
  // tested.
  if ((from.fine_x & 15) != 0 || (from.fine_y & 15) != 0) {
    MoveChain(body, from);
    return kStepMoved;
  }
  // The whole next cell is taken at the first fraction of the walk, so other participants'
  // collision tests find this body there before its fine position arrives.
  const int64_t x = int64_t{from.x} + v.dx;
  const int64_t y = int64_t{from.y} + v.dy;
  SetActorField(body, GS::kActorX, x);
  SetActorField(body, GS::kActorY, y);
  SetActorField(body, GS::kActorBlockX, x / kBlockWidth);
  SetActorField(body, GS::kActorBlockY, y / kBlockHeight);
  const int result = CheckStep(actor, body);
  if (result != kStepMoved) {
    PutBack(body, from);
    return result;
  }
  // The chain follows only after the step is accepted; a refused step has returned by now.
  MoveChain(body, from);
  return kStepMoved;
}

int TryMoveActorStep(BattleChar& actor, uint32_t direction) {
  if (direction >= kNoDirection) return kStepMoved;
  return MoveActorStep(actor, direction);
}

bool ContinueStep(BattleChar& actor) {
  const uint32_t status = actor.U32(BattleChar::kStatus);
  if ((status & kCannotAct) != 0) return false;
  const bool slow =
      (status & kSlowStatus) != 0 || (actor.U16(BattleChar::kBehaviour) & kSlowBehaviour) != 0;
  // Comes before the walking test, so a slow participant gets true on even ticks even while it
  // stands on a cell.
  if (slow && (CurrentState.U32(GS::kFrameCount) & 1) == 0) return true;
  const uint32_t body = BodyRecord(actor);
  if ((actor.U16(BattleChar::kControl) & kWalking) == 0 || ActorOnCell(body)) return false;
  const DirVector v = GetDirVector(static_cast<uint32_t>(ActorField(body, GS::kActorDirection)));
  TryMoveActor(v, body, GetActorCollisionMask(body));
  SetStepWait(actor);
  return true;
}

// The wait and the speed are set even for a body that was not walking.
void FinishStep(BattleChar& actor) {
  const uint32_t body = BodyRecord(actor);
  if ((actor.U16(BattleChar::kControl) & kWalking) != 0) {
    const DirVector v = GetDirVector(static_cast<uint32_t>(ActorField(body, GS::kActorDirection)));
    // Sixteen steps of the slowest speed cross a whole cell.
    for (int i = 0; i < 16 && !ActorOnCell(body); ++i) {
      // The bound of 16 also ends the loop when the body makes no headway.
      TryMoveActor(v, body, GetActorCollisionMask(body));
    }
  }
  actor.SetU16(BattleChar::kWait, actor.U8(BattleChar::kSpeedClass));
  SetActorField(body, GS::kActorSpeed, 0);
}

}  // namespace zr3
