/*
 * Gives the battle code one place to read and change a participant together with its body on the
 * field. The body helpers look up the record through BodyRecord and edit its actor fields, while
 * the others work on the participant's own record: control bits, state, target, side, moves and
 * HP. A move of the body reads the old fine position first, writes the new one and then calls
 * MoveActorChain, so that the linked parts can follow by the difference.
 */
#include "battle/actions/actor_parts.h"

#include <algorithm>
#include <cstddef>

#include "battle/actors/actor_states.h"
#include "battle/grid/battle_bodies.h"
#include "field/actors/actors.h"
#include "field/map/map_blocks.h"
#include "rules/magic_table.h"
#include "state/battle_actors.h"
#include "state/game_state.h"

namespace zr3 {

namespace {

using GS = GameState;

// The battle move lists: 16 rows of 32 move ids, one row per member index.
constexpr size_t kSkillRowBytes = 32;
constexpr uint32_t kSkillRows = 16;
constexpr uint32_t kMemberIndexShift = 8;
constexpr uint32_t kMemberIndexBits = 0x1F;

}  // namespace

int32_t BodyFrame(const BattleChar& actor) {
  return ActorField(BodyRecord(actor), GS::kActorPattern);
}

void SetBodyFrame(const BattleChar& actor, int32_t frame) {
  SetActorField(BodyRecord(actor), GS::kActorPattern, frame);
}

int32_t BodyFacing(const BattleChar& actor) {
  return BodyFrame(actor) & 3;
}

void SetWalkCyclePeriod(const BattleChar& actor, int32_t period) {
  SetActorAnimPeriod(BodyRecord(actor), period);
}

// The old fine position has to be read before SetBodyCell changes the body. The new fine position
// and map block are then derived from the x and y that call leaves: an x of 100 gives a fine x of
// 1600, sixteen fine units to one. A participant without a body is left as it is.
void SnapBodyToCell(const BattleChar& actor, FieldCell cell) {
  const uint32_t body = BodyRecord(actor);
  if (body == kNoBody) return;
  const int32_t from_x = ActorField(body, GS::kActorFineX);
  const int32_t from_y = ActorField(body, GS::kActorFineY);
  const int32_t from_z = ActorField(body, GS::kActorFineZ);
  SetBodyCell(body, cell);
  const int64_t x = ActorField(body, GS::kActorX);
  const int64_t y = ActorField(body, GS::kActorY);
  SetActorField(body, GS::kActorFineX, x * 16);
  SetActorField(body, GS::kActorFineY, y * 16);
  SetActorField(body, GS::kActorBlockX, x / kBlockWidth);
  SetActorField(body, GS::kActorBlockY, y / kBlockHeight);
  MoveActorChain(body, from_x, from_y, from_z);
}

void SetBodyHeight(const BattleChar& actor, int32_t height) {
  const uint32_t body = BodyRecord(actor);
  if (body == kNoBody) return;
  const int32_t from_x = ActorField(body, GS::kActorFineX);
  const int32_t from_y = ActorField(body, GS::kActorFineY);
  const int32_t from_z = ActorField(body, GS::kActorFineZ);
  SetActorField(body, GS::kActorFineZ, height);
  MoveActorChain(body, from_x, from_y, from_z);
}

void SetBodyAttributes(const BattleChar& actor, int32_t bits) {
  const uint32_t body = BodyRecord(actor);
  SetActorField(body, GS::kActorFlags, ActorField(body, GS::kActorFlags) | bits);
}

void ClearBodyAttributes(const BattleChar& actor, int32_t bits) {
  const uint32_t body = BodyRecord(actor);
  SetActorField(body, GS::kActorFlags, ActorField(body, GS::kActorFlags) & ~bits);
}

// An odd direction shares the facing of the even one below it, as the halving drops the low bit.
// With pose 3 and facing 1 (frame 13), direction 6 gives 12 + 3 = 15: the pose stays and only the
// facing changes.
void FaceDirection(const BattleChar& actor, uint32_t direction) {
  const uint32_t body = BodyRecord(actor);
  SetActorField(body, GS::kActorDirection, direction & 7);
  SetActorField(
      body, GS::kActorPattern,
      (ActorField(body, GS::kActorPattern) & ~3) | static_cast<int32_t>((direction & 7) / 2));
}

void SetControlBits(BattleChar& actor, uint16_t bits) {
  actor.SetU16(BattleChar::kControl, static_cast<uint16_t>(actor.U16(BattleChar::kControl) | bits));
}

void ClearControlBits(BattleChar& actor, uint16_t bits) {
  actor.SetU16(BattleChar::kControl,
               static_cast<uint16_t>(actor.U16(BattleChar::kControl) & ~bits));
}

void Rest(BattleChar& actor, uint32_t counts) {
  SetActorState(actor, ActorState::kRest);
  // The count shares kStateFrame with the other states, so it is written after the state change
  // and belongs to the rest.
  actor.SetU16(BattleChar::kStateFrame, static_cast<uint16_t>(counts));
}

void Abandon(BattleChar& actor) {
  SetActorState(actor, ActorState::kActionEnd);
}

// kTarget holds either a slot or a cell, and only the kTargetIsCell bit tells which, so a small
// cell value must not be taken for a slot. Callers index BattleChars with the result once it is
// not negative.
int32_t TargetSlot(const BattleChar& actor) {
  const uint16_t t = actor.U16(BattleChar::kTarget);
  if ((actor.U8(BattleChar::kTactics) & BattleTactics::kTargetIsCell) != 0) return -1;
  return t < kBattleSlots ? t : -1;
}

const BattleChar& TargetOf(const BattleChar& actor) {
  static const BattleChar kNobody;
  const int32_t t = TargetSlot(actor);
  return t < 0 ? kNobody : BattleChars[static_cast<size_t>(t)];
}

bool IsQueued(const BattleChar& actor) {
  return (actor.U8(BattleChar::kTactics) & BattleTactics::kQueued) != 0;
}

// Clamped before it is narrowed: a time of 0 becomes 1, and 70000 becomes 65535 where a bare cast
// would wrap to 4464.
uint16_t CastCountOf(const BattleChar& actor) {
  const int32_t time = GetMagicCastTime(actor.U16(BattleChar::kMove), actor);
  return static_cast<uint16_t>(std::clamp(time, 1, 0xFFFF));
}

bool IsPlainPartyMember(const BattleChar& actor) {
  const uint16_t id = actor.U16(BattleChar::kIdWord);
  return (id & BattleChar::kPartySide) != 0 && (id & BattleChar::kDrawnAsMonster) == 0;
}

bool IsEnemy(const BattleChar& actor) {
  return (actor.U16(BattleChar::kIdWord) & BattleChar::kEnemySide) != 0;
}

uint16_t OwnSlot(const BattleChar& actor) {
  return actor.U16(BattleChar::kIdWord) & BattleChar::kSlotBits;
}

std::vector<int32_t> ActorMoveList(const BattleChar& actor) {
  std::vector<int32_t> moves;
  if (!IsPlainPartyMember(actor)) {
    for (size_t i = 0; i < 4; ++i) moves.push_back(actor.U8(BattleChar::kMoves + i));
    return moves;
  }
  const uint32_t member = (actor.U16(BattleChar::kIdWord) >> kMemberIndexShift) & kMemberIndexBits;
  // The five index bits can hold up to 31 but there are only 16 rows; a higher member gets an
  // empty list instead of bytes from behind the table.
  if (member >= kSkillRows) return moves;
  // Member 3 reads the 32 bytes that start 96 past kSkillLists.
  const size_t row = GS::kSkillLists + kSkillRowBytes * member;
  for (size_t i = 0; i < kSkillRowBytes; ++i) moves.push_back(CurrentState.U8(row + i));
  return moves;
}

// Multiplies in 64 bits, since 100 times a large HP overflows 32. The division rounds down, so 1
// of 300 HP gives 0 although the participant still has HP.
uint32_t HpPercent(const BattleChar& actor) {
  const uint64_t max_hp = actor.U32(BattleChar::kMaxHp);
  if (max_hp == 0) return 100;
  return static_cast<uint32_t>(uint64_t{actor.U32(BattleChar::kHp)} * 100 / max_hp);
}

}  // namespace zr3
