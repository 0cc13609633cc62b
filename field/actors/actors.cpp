/*
 * Steps, collides, turns and animates the actors on the field map, and adds small distance and
 * party counts. Actor records lie in CurrentState and are reached through ActorField and
 * SetActorField. TryMoveActor writes the destination into the record first, because the collision
 * tests read the position from there, then lets CheckStep judge it and takes it back when refused.
 * TryMoveActorSliding tries other directions by the same path and expects the refused direction in
 * the record. Positions exist twice: in fine units, 16 to a cell, and as the cell an actor stands
 * on or is heading into.
 */
#include "field/actors/actors.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "engine/camera.h"
#include "engine/ui/debug_mess.h"
#include "engine/ui/sjis.h"
#include "engine/work_areas.h"
#include "field/map/map_blocks.h"
#include "state/game_state.h"
#include "state/little_endian.h"

namespace zr3 {

namespace {

using GS = GameState;

// Direction 0 is left (x - 1); the numbers then turn through up (2), right (4) and down (6). Odd
// ones are diagonals, and d ^ 4 is the opposite of d.
constexpr int32_t kDirDx[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
constexpr int32_t kDirDy[8] = {0, -1, -1, -1, 0, 1, 1, 1};
constexpr uint32_t kFacingByDirection[8] = {0, 1, 1, 1, 2, 3, 3, 3};
constexpr uint16_t kFacingDirMasks[4] = {4, 1, 8, 2};
// Bit k of a row stands for column x + 4 - k, as TestMapMask reads it: 0x18 covers x and x + 1,
// 0x7e covers x - 2 to x + 3.
constexpr uint16_t kFootprintMasks[10] = {0x18, 0x18, 0x10, 0x08, 0x38,
                                          0x1c, 0x38, 0x1c, 0x3c, 0x7e};
constexpr int32_t kAnimPeriods[5] = {14, 8, 4, 4, 4};
// Fine units per step; each divides 16, so a walk that begins on a cell boundary also lands on
// one. Speed 2 needs four steps of 4.
constexpr int32_t kSpeedSteps[5] = {1, 2, 4, 8, 16};

// The other directions a refused step tries, by the refused direction: two neighbours first,
// then the two sides.
struct SlideChoices {
  uint32_t first;
  uint32_t second;
  uint32_t side;
  uint32_t other_side;
};
// The neighbours are d + 1, then d - 1; the sides are d - 2 and d + 2 (modulo 8) with the lower
// number first. UpdateSubCellBits relies on that order.
constexpr SlideChoices kSlideTable[8] = {{1, 7, 2, 6}, {2, 0, 3, 7}, {3, 1, 0, 4}, {4, 2, 1, 5},
                                         {5, 3, 2, 6}, {6, 4, 3, 7}, {7, 5, 0, 4}, {0, 6, 1, 5}};

// A cell whose whole value is at least this, under a character, pushes it sideways.
constexpr uint16_t kFirstDriftCell = 3040;

// Closed doors: the left cell's chip of a pair, and the chips of the opened pair and of the two
// rows above it.
struct Door {
  uint16_t closed;
  uint16_t open;
  uint16_t above;
  uint16_t top;
};
constexpr Door kDoors[] = {{3018, 3012, 3010, 3008}, {3034, 3028, 3026, 3024}};

constexpr int64_t kFieldMapCells = int64_t{kFieldMapWidth} * kFieldMapHeight;

const SjisLiteral kFellText("落ちちゃった");

bool IsActor(uint32_t actor) {
  return actor <= kProbeActorIndex;
}

uint32_t Flags(uint32_t actor) {
  return static_cast<uint32_t>(ActorField(actor, GS::kActorFlags));
}

int64_t Field(uint32_t actor, size_t field) {
  return ActorField(actor, field);
}

// The field-map index of cell (x, y), which may lie outside the field map.
int64_t FieldIndex(int64_t x, int64_t y) {
  return (y - CurrentState.I32(GS::kOriginY)) * kFieldMapWidth +
         (x - CurrentState.I32(GS::kOriginX));
}

uint16_t FieldMapCell(int64_t index) {
  if (index < 0 || index >= kFieldMapCells || MapPlanes[0] == nullptr) return 0;
  return LoadLe16(MapPlanes[0] + 2 * index);
}

void SetFieldMapCell(int64_t index, uint16_t cell) {
  StoreLe16(MapPlanes[0] + 2 * index, cell);
}

// Rows outside the movement box and cells outside the attribute plane block.
bool CellBlocked(int64_t index, bool lenient) {
  // first_row and last_row are compared with cell indices, not with row numbers.
  if (index < MoveBox.first_row || index > MoveBox.last_row) return true;
  if (index < 0 || index >= kFieldMapCells || AttributePlane == nullptr) return true;
  const uint16_t attribute = LoadLe16(AttributePlane + 2 * index);
  // 0 is free, 3 stops only the strict test, and other values stop both.
  return attribute != 0 && !(lenient && attribute == 3);
}

int32_t TestMapMask(uint32_t actor, uint16_t mask, bool lenient) {
  uint16_t blocked = 0;
  // The low byte is the actor's own row, the high byte the row above. An empty mask blocks
  // nothing, and the result is then the actor's fine height.
  for (int row = 0; row < 2; ++row) {
    if (((mask >> (8 * row)) & 0xFF) == 0) continue;
    const int64_t base = FieldIndex(Field(actor, GS::kActorX), Field(actor, GS::kActorY) - row) + 4;
    for (int k = 0; k < 8; ++k) {
      if (CellBlocked(base - k, lenient)) blocked |= static_cast<uint16_t>(1u << (8 * row + k));
    }
  }
  return (blocked & mask) != 0 ? -1 : ActorField(actor, GS::kActorFineZ);
}

// The tests of a step that starts on a cell, with the destination already in the record.
MoveResult CheckStep(DirVector v, uint32_t actor, uint16_t mask, int64_t old_x, int64_t old_y) {
  const int64_t fx = Field(actor, GS::kActorFineX);
  const int64_t fy = Field(actor, GS::kActorFineY);
  if (fx - CurrentState.I32(GS::kCameraFineX) > 5088 ||
      fy - CurrentState.I32(GS::kCameraFineY) >= 4416) {
    return kBlockedByMap;
  }
  if (fx < MoveBox.left || fx > MoveBox.right || fy < MoveBox.top || fy > MoveBox.bottom) {
    return kBlockedByMap;
  }
  const int64_t ox = int64_t{CurrentState.I32(GS::kOriginX)} * 16;
  const int64_t oy = int64_t{CurrentState.I32(GS::kOriginY)} * 16;
  // Tested last of the bounds, so kOutsideFieldMap comes back only for a destination that the
  // camera limits and MoveBox let through.
  if (fx < ox || fx >= ox + kFieldMapWidth * 16 || fy < oy || fy >= oy + kFieldMapHeight * 16) {
    return kOutsideFieldMap;
  }
  const int64_t x = Field(actor, GS::kActorX);
  const int64_t y = Field(actor, GS::kActorY);
  // For a diagonal step, the two cells beside the corner it cuts are tested as well.
  const bool diagonal = v.dx != 0 && v.dy != 0;
  // The tests take the position from the record, so it is moved to the corner cell for one test
  // and then put back; otherwise the following test would look at the wrong cell.
  auto at = [&](int64_t cx, int64_t cy, auto test) {
    SetActorField(actor, GS::kActorX, cx);
    SetActorField(actor, GS::kActorY, cy);
    const bool blocked = test();
    SetActorField(actor, GS::kActorX, x);
    SetActorField(actor, GS::kActorY, y);
    return blocked;
  };
  auto collides = [&] { return FindCollidingActor(actor, mask) != kNoActor; };
  auto walled = [&] { return TestMapCollision(actor, mask) == -1; };
  auto walled_lenient = [&] { return TestMapCollisionLenient(actor, mask) == -1; };
  if (collides() || (diagonal && (at(old_x, y, collides) || at(x, old_y, collides)))) {
    return kBlockedByActor;
  }
  // The two corner cells use the lenient test: attribute 3 stops a step onto it but not a diagonal
  // step past it.
  if (walled() || (diagonal && (at(old_x, y, walled_lenient) || at(x, old_y, walled_lenient)))) {
    return kBlockedByMap;
  }
  return kMoved;
}

bool StepIn(uint32_t actor, uint32_t direction, uint16_t mask) {
  // The new direction stays in the record even when the step is refused, so a caller that gives up
  // has to put the old one back.
  const DirVector v = SetActorDirection(actor, direction);
  return TryMoveActor(v, actor, mask) == kMoved;
}

// One row of a footprint may stand for the row above after the move between rows; shifting
// between columns must not carry bits from one row into the other.
uint16_t ShiftColumns(uint16_t mask, int64_t dx) {
  // dx is the mover's x minus the other's, and the shift re-expresses the mask in the other
  // actor's columns. keep drops bits that crossed into the other byte: 0x0100 >> 1 is 0x0080, and
  // 0x7F7F clears it.
  if (dx < 0) {
    const auto keep = static_cast<uint16_t>(((0xFF << -dx) & 0xFF) * 0x0101);
    return static_cast<uint16_t>((mask << -dx) & keep);
  }
  const auto keep = static_cast<uint16_t>((0xFF >> dx) * 0x0101);
  return static_cast<uint16_t>((mask >> dx) & keep);
}

}  // namespace

int32_t ActorField(uint32_t actor, size_t field) {
  if (!IsActor(actor) || field >= GS::kActorSize) return 0;
  return CurrentState.I32(GS::Actor(actor) + field);
}

void SetActorField(uint32_t actor, size_t field, int64_t value) {
  if (!IsActor(actor) || field >= GS::kActorSize) return;
  CurrentState.SetU32(GS::Actor(actor) + field, static_cast<uint32_t>(value));
}

uint32_t ActorsInUse() {
  const uint32_t count = CurrentState.U32(GS::kActorCount);
  return count < GS::kActorSlots ? count : static_cast<uint32_t>(GS::kActorSlots);
}

DirVector GetDirVector(uint32_t direction) {
  if (direction >= kNoDirection) return {};
  return {kDirDx[direction], kDirDy[direction]};
}

DirVector SetActorDirection(uint32_t actor, uint32_t direction) {
  SetActorField(actor, GS::kActorDirection, direction & 7);
  return GetDirVector(direction & 7);
}

uint32_t FacingOfDirection(uint32_t direction) {
  return direction < kNoDirection ? kFacingByDirection[direction] : 0;
}

uint16_t FacingToDirMask(uint32_t facing) {
  return kFacingDirMasks[facing & 3];
}

int32_t AnimPeriodBySpeed(uint32_t speed) {
  return speed < std::size(kAnimPeriods) ? kAnimPeriods[speed] : kAnimPeriods[0];
}

int32_t SpeedStep(uint32_t speed) {
  // Speeds outside the table act as speed 0, including negative ones, which are huge after the
  // cast to unsigned.
  return speed < std::size(kSpeedSteps) ? kSpeedSteps[speed] : kSpeedSteps[0];
}

// Remembers the last heading on each axis for TryMoveActorSliding. A move left clears 0x44 (bits 2
// and 6), so a refused up or down step tries left first; a move right sets them. Moves up and down
// do the same to 0x11 for refused left and right steps.
void UpdateSubCellBits(DirVector v, uint32_t actor) {
  if (v.dx == 0 && v.dy == 0) return;
  auto apply = [actor](uint32_t e) {
    auto bits = static_cast<uint32_t>(ActorField(actor, GS::kActorSlideBits));
    if (e == 0 || e == 8) bits &= ~0x44u;
    if (e == 4) bits |= 0x44u;
    if (e == 2) bits &= ~0x11u;
    if (e == 6) bits |= 0x11u;
    SetActorField(actor, GS::kActorSlideBits, bits);
  };
  const auto d = static_cast<uint32_t>(ActorField(actor, GS::kActorDirection));
  if (d < kNoDirection && (d & 1) != 0) {
    // A diagonal counts as both its straight parts; 7 gives 6 and 8, where 8 stands for direction
    // 0.
    apply(d - 1);
    apply(d + 1);
  } else {
    apply(d);
  }
}

uint16_t GetActorCollisionMask(uint32_t actor) {
  if ((Flags(actor) & ActorFlag::kNoFootprint) != 0) return 0;
  const uint32_t size_class = static_cast<uint32_t>(ActorField(actor, GS::kActorSizeClass)) & 15;
  return size_class < std::size(kFootprintMasks) ? kFootprintMasks[size_class] : 0;
}

// True means that the two do not collide, so FindCollidingActor negates it. Take two actors of
// mask 0x18 in one row: with the mover one column to the right, 0x18 becomes 0x0C, which shares
// 0x08, and the result is false. Two columns apart gives 0x06, nothing shared, and true.
bool ActorsOverlap(uint32_t mover, uint16_t mask, uint32_t other) {
  const int64_t rows = Field(mover, GS::kActorY) - Field(other, GS::kActorY);
  if (rows == 1) {
    mask = static_cast<uint16_t>(mask << 8);
  } else if (rows != 0) {
    return true;
  }
  const int64_t dx = Field(mover, GS::kActorX) - Field(other, GS::kActorX);
  if (dx <= -8 || dx >= 8) return true;
  mask = ShiftColumns(mask, dx);
  if (mask == 0 || (Flags(other) & ActorFlag::kNoFootprint) != 0) return true;
  return (mask & GetActorCollisionMask(other)) == 0;
}

int32_t FindCollidingActor(uint32_t actor, uint16_t mask) {
  // A ghost as mover collides with nobody, and ghosts and disabled actors are passed over as
  // obstacles. The lowest colliding index is returned.
  if ((Flags(actor) & ActorFlag::kGhost) != 0) return kNoActor;
  const uint32_t count = ActorsInUse();
  for (uint32_t k = 0; k < count; ++k) {
    if (k == actor || (Flags(k) & (ActorFlag::kDisabled | ActorFlag::kGhost)) != 0) continue;
    if (!ActorsOverlap(actor, mask, k)) return static_cast<int32_t>(k);
  }
  return kNoActor;
}

int32_t TestMapCollision(uint32_t actor, uint16_t mask) {
  return TestMapMask(actor, mask, false);
}

int32_t TestMapCollisionLenient(uint32_t actor, uint16_t mask) {
  return TestMapMask(actor, mask, true);
}

MoveResult TryMoveActor(DirVector v, uint32_t actor, uint16_t mask) {
  const int64_t old_fx = Field(actor, GS::kActorFineX);
  const int64_t old_fy = Field(actor, GS::kActorFineY);
  const int32_t old_fz = ActorField(actor, GS::kActorFineZ);
  const int64_t old_x = Field(actor, GS::kActorX);
  const int64_t old_y = Field(actor, GS::kActorY);
  const int64_t step = SpeedStep(static_cast<uint32_t>(ActorField(actor, GS::kActorSpeed)));
  SetActorField(actor, GS::kActorFineX, old_fx + step * v.dx);
  SetActorField(actor, GS::kActorFineY, old_fy + step * v.dy);
  // Steps that start between cells are never tested.
  if ((old_fx & 15) != 0 || (old_fy & 15) != 0) {
    // The step that left the cell boundary has already tested and stored the destination cell, so
    // the cell fields stay as they are.
    MoveActorChain(actor, static_cast<int32_t>(old_fx), static_cast<int32_t>(old_fy), old_fz);
    return kMoved;
  }
  // The cell becomes the destination at the first step: from fine x 160 at speed 2 going right,
  // fine x is 164 and the cell already 11. The steps to 168, 172 and 176 are not tested.
  SetActorField(actor, GS::kActorX, (old_fx >> 4) + v.dx);
  SetActorField(actor, GS::kActorY, (old_fy >> 4) + v.dy);
  const MoveResult result = CheckStep(v, actor, mask, old_x, old_y);
  if (result != kMoved) {
    SetActorField(actor, GS::kActorFineX, old_fx);
    SetActorField(actor, GS::kActorFineY, old_fy);
    SetActorField(actor, GS::kActorX, old_x);
    SetActorField(actor, GS::kActorY, old_y);
  }
  MoveActorChain(actor, static_cast<int32_t>(old_fx), static_cast<int32_t>(old_fy), old_fz);
  SetActorField(actor, GS::kActorBlockX, ActorField(actor, GS::kActorX) / kBlockWidth);
  SetActorField(actor, GS::kActorBlockY, ActorField(actor, GS::kActorY) / kBlockHeight);
  return result;
}

bool TryMoveActorSliding(DirVector v, uint32_t actor, uint16_t mask, bool strict) {
  const auto d = static_cast<uint32_t>(ActorField(actor, GS::kActorDirection));
  if (v.dx == 0 || v.dy == 0) {
    const int64_t index = ActorFieldIndex(actor);
    const bool left = FieldMapCell(index) >= kFirstDriftCell;
    const bool right = FieldMapCell(index + 1) >= kFirstDriftCell;
    // With drift cells under both columns no slide is tried at all.
    if (left && right) return false;
    if (left || right) {
      const uint32_t toward = right ? 4 : 0;
      // The push goes towards the drift cell, unless the actor is heading the other way; then the
      // ordinary slide below applies.
      if (d != (toward ^ 4)) return StepIn(actor, toward, mask);
    }
  }
  if (d >= kNoDirection) return false;
  const SlideChoices& choices = kSlideTable[d];
  if (StepIn(actor, choices.first, mask) || StepIn(actor, choices.second, mask)) return true;
  const bool auto_slide = (CurrentState.U32(GS::kSystemFlags) & SystemFlag::kAutoSlide) != 0;
  if (!strict || auto_slide) {
    auto bits = static_cast<uint32_t>(ActorField(actor, GS::kActorSlideBits));
    const uint32_t bit = 1u << d;
    // Bit d picks the side to try first. When that side is refused the bit is flipped, so the next
    // refusal starts with the other one: with d = 2 and the bit clear, left is tried, then right,
    // and right comes first next time.
    const bool other_first = (bits & bit) != 0;
    if (StepIn(actor, other_first ? choices.other_side : choices.side, mask)) return true;
    bits = static_cast<uint32_t>(ActorField(actor, GS::kActorSlideBits)) ^ bit;
    SetActorField(actor, GS::kActorSlideBits, bits);
    if (StepIn(actor, other_first ? choices.side : choices.other_side, mask)) return true;
  }
  SetActorField(actor, GS::kActorDirection, d);
  return false;
}

void MoveActorChain(uint32_t actor, int32_t old_fine_x, int32_t old_fine_y, int32_t old_fine_z) {
  const int64_t dx = Field(actor, GS::kActorFineX) - old_fine_x;
  const int64_t dy = Field(actor, GS::kActorFineY) - old_fine_y;
  const int64_t dz = Field(actor, GS::kActorFineZ) - old_fine_z;
  // A chain is never longer than the record array, so a link that loops back ends the walk.
  int32_t next = ActorField(actor, GS::kActorNextLinked);
  for (size_t links = 0; links < GS::kActorSlots; ++links) {
    if (next < 0 || static_cast<size_t>(next) >= GS::kActorSlots) break;
    const auto k = static_cast<uint32_t>(next);
    SetActorField(k, GS::kActorFineX, Field(k, GS::kActorFineX) + dx);
    SetActorField(k, GS::kActorFineY, Field(k, GS::kActorFineY) + dy);
    SetActorField(k, GS::kActorFineZ, Field(k, GS::kActorFineZ) + dz);
    next = ActorField(k, GS::kActorNextLinked);
  }
}

void SetActorFacing(uint32_t actor, uint32_t facing) {
  const auto word = static_cast<uint32_t>(ActorField(actor, GS::kActorPattern));
  // Bits 0-1 hold the facing and bits 2-3 the animation phase; bits above 11 are dropped.
  SetActorField(actor, GS::kActorPattern, (word & 0xFFC) | (facing & 3));
}

void StepActorAnim(uint32_t actor) {
  StepActorAnimDir(actor, static_cast<uint32_t>(ActorField(actor, GS::kActorDirection)));
}

void StepActorAnimDir(uint32_t actor, uint32_t direction) {
  const auto old = static_cast<uint32_t>(ActorField(actor, GS::kActorPattern));
  // Without a direction the word is kept, so the new phase joins the old phase bits.
  uint32_t word = direction < kNoDirection ? kFacingByDirection[direction] | (old & 0xFF0) : old;
  const int32_t countdown = ActorField(actor, GS::kActorAnimCountdown);
  if (countdown > 0) {
    SetActorField(actor, GS::kActorAnimCountdown, int64_t{countdown} - 1);
    word |= old & 0xC;
  } else {
    // A phase lasts period + 1 calls: a period of 4 counts down to 0 in four calls and the fifth
    // changes the phase. It wraps after 3, so word 0x12C with direction 4 becomes 0x122.
    SetActorField(actor, GS::kActorAnimCountdown, ActorField(actor, GS::kActorAnimPeriod));
    word |= (((old >> 2) + 1) & 3) << 2;
  }
  SetActorField(actor, GS::kActorPattern, word);
}

void StepUnitAnim(const BattleChar& record) {
  const int32_t link = record.I32(BattleChar::kActorLink);
  if (link >= 0 && static_cast<size_t>(link) < GS::kActorSlots) {
    StepActorAnim(static_cast<uint32_t>(link));
  }
}

void SetActorAnimPeriod(uint32_t actor, int32_t period) {
  SetActorField(actor, GS::kActorAnimPeriod, period);
  // Without this a long old countdown would delay the first change at a shorter period.
  if (ActorField(actor, GS::kActorAnimCountdown) > period) {
    SetActorField(actor, GS::kActorAnimCountdown, period);
  }
}

void CountDownActorTimer(uint32_t actor) {
  const int64_t counter = Field(actor, GS::kActorCounter);
  // The low byte is a signed value that stops at -127, so it cannot run down past -128 and wrap to
  // 127.
  if (static_cast<int8_t>(counter & 0xFF) - 1 > -128) {
    SetActorField(actor, GS::kActorCounter, counter - 1);
  }
}

bool VerticalStep(uint32_t actor) {
  DebugMess(kFellText);
  const int64_t counter = Field(actor, GS::kActorCounter);
  const int64_t height = Field(actor, GS::kActorFineZ);
  // The counter is the climb per call and sinks by 1 each time. From counter 3 and height 0 the
  // heights run 3, 5, 6, 6, 5, 3; the seventh call finds -3 + 3 = 0 and lands.
  if (static_cast<int8_t>(counter & 0xFF) + (height & 0xFF) <= 0) {
    SetActorField(actor, GS::kActorCounter, 1);
    SetActorField(actor, GS::kActorFineZ, 0);
    return false;
  }
  SetActorField(actor, GS::kActorFineZ, height + counter);
  CountDownActorTimer(actor);
  return true;
}

bool ActorOnCell(uint32_t actor) {
  return (ActorField(actor, GS::kActorFineX) & 15) == 0 &&
         (ActorField(actor, GS::kActorFineY) & 15) == 0;
}

int64_t ActorFieldIndex(uint32_t actor) {
  return FieldIndex(Field(actor, GS::kActorX), Field(actor, GS::kActorY));
}

bool OpenDoorTiles(int64_t index) {
  // index is the left cell of the pair; the two rows above it are written as well, so they must
  // lie in the map.
  if (index < 2 * kFieldMapWidth || index + 1 >= kFieldMapCells || MapPlanes[0] == nullptr) {
    return false;
  }
  const uint16_t left = FieldMapCell(index) & kCellChipMask;
  const uint16_t right = FieldMapCell(index + 1) & kCellChipMask;
  for (const Door& door : kDoors) {
    if (left != door.closed || right != door.closed + 1) continue;
    auto keep_attribute = [](int64_t at, uint16_t chip) {
      SetFieldMapCell(at, static_cast<uint16_t>((FieldMapCell(at) & ~kCellChipMask) | chip));
    };
    for (int64_t i = 0; i < 2; ++i) {
      const auto k = static_cast<uint16_t>(i);
      SetFieldMapCell(index + i, door.open + k);
      keep_attribute(index + i - kFieldMapWidth, door.above + k);
      keep_attribute(index + i - 2 * kFieldMapWidth, door.top + k);
    }
    // CellBlocked reads the attribute plane and not the chips, so the plane has to follow the
    // change.
    BuildMapAttributes();
    return true;
  }
  return false;
}

int64_t DistChebyshev(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  // Widened to 64 bits, as the difference of two int32_t values can overflow. From (0, 0) to (3,
  // 5) this gives 5, DistManhattan 8 and DistMinAxis 3.
  return std::max(std::abs(int64_t{x1} - x0), std::abs(int64_t{y1} - y0));
}

int64_t DistManhattan(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  return std::abs(int64_t{x1} - x0) + std::abs(int64_t{y1} - y0);
}

int64_t DistMinAxis(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  return std::min(std::abs(int64_t{x1} - x0), std::abs(int64_t{y1} - y0));
}

uint32_t DirectionTo(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  const int64_t dx = int64_t{x1} - x0;
  const int64_t dy = int64_t{y1} - y0;
  // Horizontal wins only from twice the vertical distance: a difference of (10, 5) gives 4, (10,
  // 6) gives 6. Equal points give 0.
  if (std::abs(dx) >= 2 * std::abs(dy)) return dx > 0 ? 4 : 0;
  return dy > 0 ? 6 : 2;
}

void FaceActorToward(uint32_t actor, uint32_t other) {
  const int32_t x0 = ActorField(actor, GS::kActorFineX);
  const int32_t y0 = ActorField(actor, GS::kActorFineY);
  const int32_t x1 = ActorField(other, GS::kActorFineX);
  const int32_t y1 = ActorField(other, GS::kActorFineY);
  // On the same spot there is no direction to find, so the other actor's is copied.
  const int64_t direction =
      x0 == x1 && y0 == y1 ? Field(other, GS::kActorDirection) : DirectionTo(x0, y0, x1, y1);
  SetActorField(actor, GS::kActorDirection, direction);
}

int32_t CountPartyMembers() {
  int32_t n = 0;
  for (size_t i = 0; i < GS::kPartySlotCount; ++i) {
    if (CurrentState.I32(GS::PartySlot(i)) != -1) ++n;
  }
  return n;
}

int32_t CountActiveMembers(uint16_t mask) {
  int32_t n = 0;
  for (size_t i = GS::kPartySlotCount; i-- > 0;) {
    const int32_t member = CurrentState.I32(GS::PartySlot(i));
    if (member < 0 || static_cast<size_t>(member) >= GS::kMemberCount) continue;
    const uint16_t flags = CurrentState.U16(GS::Member(static_cast<size_t>(member)));
    if ((flags & BattleChar::kAbsent) != 0) continue;
    // All bits of mask must be set; a mask of 0 counts every listed member who is not absent.
    if (mask != 0 && (flags & mask) != mask) continue;
    ++n;
  }
  return n;
}

}  // namespace zr3
