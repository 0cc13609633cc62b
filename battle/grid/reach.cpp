/*
 * Answers whether a participant can reach its target from where it stands, and how far apart two
 * bodies are. The adjacency, line and two-cell tests work by trial: they write a shifted cell into
 * the actor's own record, ask for an overlap or a collision there, and put the cell back. They
 * therefore change shared records while they run, even though the participant is const.
 * MeasureToTarget moves nothing and calculates from the footprint table.
 */
#include "battle/grid/reach.h"

#include <cstdlib>
#include <iterator>

#include "battle/grid/battle_bodies.h"
#include "battle/grid/collision_maps.h"
#include "field/actors/actors.h"
#include "state/battle_actors.h"
#include "state/game_state.h"

namespace zr3 {

namespace {

using GS = GameState;

// Width, height, then the offset from the anchor to the left column and the top row. Class 9 is 6
// wide from x - 2, so it covers x - 2 to x + 3, as its shape mask does.
constexpr Footprint kFootprints[15] = {
    {2, 1, 0, 0}, {2, 1, 0, 0},  {1, 1, 0, 0}, {1, 1, 1, 0},  {3, 1, -1, 0},
    {3, 1, 0, 0}, {3, 2, -1, 0}, {3, 2, 0, 0}, {4, 2, -1, 0}, {6, 2, -2, 0},
    {2, 1, 0, 0}, {2, 1, 0, 0},  {2, 1, 0, 0}, {2, 1, 0, 0},  {2, 1, 0, 0},
};

constexpr uint16_t kNoTarget = 0xFFFF;
constexpr uint8_t kTargetIsCell = 0x40;
constexpr uint16_t kNotChoosable = 0x0020;
constexpr int32_t kLineColumns = 36;
constexpr int32_t kLineRows = 22;

// The target participant's body, or kNoBody when it has none that can be touched.
uint32_t TouchableTargetBody(const BattleChar& actor) {
  const uint16_t t = actor.U16(BattleChar::kTarget);
  if (t == kNoTarget || t >= kBattleSlots) return kNoBody;
  if ((actor.U8(BattleChar::kTactics) & kTargetIsCell) != 0) return kNoBody;
  const BattleChar& target = BattleChars[t];
  if ((target.U16(BattleChar::kBattleFlags) & kNotChoosable) != 0) return kNoBody;
  const uint32_t body = BodyRecord(target);
  // An out-of-range record link reads attributes of 0, passes this test and is returned as kNoBody
  // all the same.
  if ((BodyAttributes(body) & (kBodyFree | kBodyIgnoresCollisions)) != 0) return kNoBody;
  return body;
}

// Whether the body shifted one cell in direction overlaps the other body.
bool OverlapsAfterShift(uint32_t body, uint32_t direction, uint32_t other) {
  const FieldCell at = BodyCell(body);
  const DirVector v = GetDirVector(direction);
  SetBodyCell(body, {at.x + v.dx, at.y + v.dy});
  // ActorsOverlap gives false on an overlap. The result is kept in a variable so that the cell can
  // be put back before returning.
  const bool overlaps = !ActorsOverlap(body, GetActorCollisionMask(body), other);
  SetBodyCell(body, at);
  return overlaps;
}

// Walks the body from its cell in its facing direction over cells the map says are open, at
// most `cells` of them; the slot of the first body met, kNoSlot when the walk ends first. The
// body's cell is put back.
template <typename OpenCell>
int FirstBodyAhead(const BattleChar& actor, int32_t cells, OpenCell open) {
  const uint32_t body = BodyRecord(actor);
  const DirVector v = GetDirVector(static_cast<uint32_t>(ActorField(body, GS::kActorDirection)));
  // Without a direction the walk would test its own cell again and again.
  if (v.dx == 0 && v.dy == 0) return kNoSlot;
  const FieldCell start = BodyCell(body);
  FieldCell c = start;
  int met = kNoSlot;
  for (int32_t i = 0; i < cells; ++i) {
    c = {c.x + v.dx, c.y + v.dy};
    if (c.x < 0 || c.x >= kLineColumns || c.y < 0 || c.y >= kLineRows) break;
    // The ground is tested before the bodies, so a body standing where the actor cannot go is not
    // met.
    if (!open(FieldIndexOf(c))) break;
    SetBodyCell(body, c);
    met = FindActorCollision(actor);
    if (met != kNoSlot) break;
  }
  SetBodyCell(body, start);
  return met;
}

}  // namespace

Footprint FootprintOf(uint32_t size_class) {
  return size_class < std::size(kFootprints) ? kFootprints[size_class] : kFootprints[0];
}

int FindAdjacentTargetDir(const BattleChar& actor) {
  const uint32_t other = TouchableTargetBody(actor);
  if (other == kNoBody) return -1;
  const uint32_t body = BodyRecord(actor);
  for (uint32_t d = 0; d < 4; ++d) {
    // The straight directions are the even ones of 0-7. A target on the right is found with
    // direction 4 and returned as 2, so a caller must double the result to get a direction.
    if (OverlapsAfterShift(body, 2 * d, other)) return static_cast<int>(d);
  }
  return -1;
}

bool IsTargetInFront(const BattleChar& actor) {
  const uint32_t other = TouchableTargetBody(actor);
  if (other == kNoBody) return false;
  const uint32_t body = BodyRecord(actor);
  const auto facing = static_cast<uint32_t>(ActorField(body, GS::kActorDirection));
  return facing < kNoDirection && OverlapsAfterShift(body, facing, other);
}

bool IsTargetInLine(const BattleChar& actor, const BattleChar& target) {
  const uint32_t body = BodyRecord(actor);
  const int32_t facing = ActorField(body, GS::kActorDirection);
  FaceActorToward(body, BodyRecord(target));
  // The other bodies are deliberately not marked in the map: a marked cell would end the walk
  // before its body could be met. Loading also overwrites any flood result held there.
  LoadWorkMap(BodySizeClass(body));
  const int met =
      FirstBodyAhead(actor, kLineColumns, [](int32_t index) { return WorkCell(index) == 0; });
  SetActorField(body, GS::kActorDirection, facing);
  if (met == kNoSlot) return false;
  // The 0x70 bits of the id word tell the sides apart, and a common bit means the same side. The
  // body met need not be the target itself; any body sharing no side bit with the actor gives
  // true.
  const uint16_t sides = BattleChars[static_cast<size_t>(met)].U16(BattleChar::kIdWord) &
                         actor.U16(BattleChar::kIdWord) & 0x70;
  return sides == 0;
}

bool IsTargetWithin2(const BattleChar& actor, const BattleChar& target) {
  const uint32_t body = BodyRecord(actor);
  FaceActorToward(body, BodyRecord(target));
  // Reads the pass map directly, so the working map keeps its contents.
  const BattleGrid& pass = PassMapOf(BodySizeClass(body));
  const int met = FirstBodyAhead(
      actor, 2, [&pass](int32_t index) { return pass[static_cast<size_t>(index)] == 0; });
  return met != kNoSlot && &BattleChars[static_cast<size_t>(met)] == &target;
}

uint32_t MeasureToTarget(const BattleChar& a, const BattleChar& b) {
  const uint32_t body_a = BodyRecord(a);
  const uint32_t body_b = BodyRecord(b);
  const Footprint fa = FootprintOf(BodySizeClass(body_a));
  const Footprint fb = FootprintOf(BodySizeClass(body_b));
  const FieldCell ca = BodyCell(body_a);
  const FieldCell cb = BodyCell(body_b);
  const int64_t xa = int64_t{ca.x} + fa.x_offset;
  const int64_t xb = int64_t{cb.x} + fb.x_offset;
  const int64_t ya = int64_t{ca.y} + fa.y_offset;
  const int64_t yb = int64_t{cb.y} + fb.y_offset;
  auto dir = static_cast<uint32_t>(ActorField(body_a, GS::kActorDirection));
  int64_t dist = 0;
  if (xa != xb) {
    // The gap is counted from the body further left, so its width is the one taken off. A class 0
    // body at column 5 and a target at column 10 give 5 + 1 - 2 = 4; bodies side by side give 1,
    // and overlapping columns are held at 0.
    const int64_t w = xa < xb ? fa.width : fb.width;
    dir = xa < xb ? 4 : 0;
    dist = std::abs(xa - xb) + 1 - w;
    if (dist < 0) dist = 0;
  }
  if (ya != yb) {
    const int64_t h = ya < yb ? fa.height : fb.height;
    // Needs no lower limit: rows differ by at least 1 here and heights are 1 or 2, so the smallest
    // result is 0.
    const int64_t dy = std::abs(ya - yb) + 1 - h;
    if (dist < dy) dir = ya < yb ? 6 : 2;
    // The two axes are added, while the direction follows the longer one and a tie stays
    // horizontal. With 4 across to the right and 2 down the result is 0x0406.
    dist += dy;
  }
  return (dir << 8) | static_cast<uint32_t>(dist & 0xFF);
}

}  // namespace zr3
