// Field characters: the ActorRecord entries of the game state that stand or walk on a field map,
// the direction and footprint tables, collisions with other characters and with the attribute
// plane, the one-frame moves with wall sliding and carried actors, doors that open, the walk
// cycle, falls, and small geometry and party helpers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "state/battle_char.h"

namespace zr3 {

// Actors are named by index: 0..127 the records of CurrentState (0 the leader), 128 the probe
// actor, the leader's scratch copy. Any other index reads as zeros and takes no writes.
constexpr uint32_t kProbeActorIndex = 128;
constexpr int32_t kNoActor = -1;

// A field of an actor record, and its store with the record's 32-bit wrap-around.
int32_t ActorField(uint32_t actor, size_t field);
void SetActorField(uint32_t actor, size_t field, int64_t value);
// The records in use (GameState +0xEC), never more than 128.
uint32_t ActorsInUse();

// Bits of the flags word (+0x2C).
namespace ActorFlag {
constexpr uint32_t kShadow = 0x01;
constexpr uint32_t kHidden = 0x02;
constexpr uint32_t kNoFootprint = 0x08;  // never collides, never blocks the map test
constexpr uint32_t kNoSliding = 0x10;
constexpr uint32_t kGhost = 0x20;  // neither blocked by nor blocking other actors
constexpr uint32_t kOnTop = 0x40;
constexpr uint32_t kDisabled = 0x80;  // no script, not drawn, no obstacle
constexpr uint32_t kFirstBattlePass = 0x400;
constexpr uint32_t kNoIdleWalk = 0x800;
constexpr uint32_t kSecondLayer = 0x1000;
}  // namespace ActorFlag

// Directions: 0 left, 1 up-left, 2 up, 3 up-right, 4 right, 5 down-right, 6 down, 7 down-left;
// 8 or more none. Facings: 0 left, 1 up, 2 right, 3 down.
constexpr uint32_t kNoDirection = 8;
struct DirVector {
  int32_t dx = 0;
  int32_t dy = 0;  // y grows downward
  bool operator==(const DirVector&) const = default;
};
// (0, 0) for a direction of 8 or more.
DirVector GetDirVector(uint32_t direction);
// Stores direction & 7 as the actor's direction and gives its vector.
DirVector SetActorDirection(uint32_t actor, uint32_t direction);
// The facing of a direction (0-7); facing 0 for none.
uint32_t FacingOfDirection(uint32_t direction);
// The input bits (1 up, 2 down, 4 left, 8 right) of a facing 0-3.
uint16_t FacingToDirMask(uint32_t facing);
// Frames per walk phase at speed 0-4.
int32_t AnimPeriodBySpeed(uint32_t speed);
// Fine units (sixteenths of a cell) moved per frame at speed 0-4: 1, 2, 4, 8, 16.
int32_t SpeedStep(uint32_t speed);

// The slide bits of a step in the actor's direction: after a horizontal step a blocked vertical
// move slides toward that side first, and the other way round.
void UpdateSubCellBits(DirVector v, uint32_t actor);

// The footprint of the actor's size class (two rows of eight bits: low byte its own row, high
// byte the row above; bit k the column x + 4 - k); 0 when it has no footprint.
uint16_t GetActorCollisionMask(uint32_t actor);
// The game's overlap test, whose answer is inverted to its name: true when the mover with this
// mask and the other actor do NOT overlap.
bool ActorsOverlap(uint32_t mover, uint16_t mask, uint32_t other);
// The first actor in use that is in the way of the actor with this mask, or kNoActor.
int32_t FindCollidingActor(uint32_t actor, uint16_t mask);

// -1 when the footprint at the actor's cell touches a blocked cell of the attribute plane (or a
// row outside the movement box), else the actor's fine height. The lenient test lets attribute
// 3 (a low obstacle) pass.
int32_t TestMapCollision(uint32_t actor, uint16_t mask);
int32_t TestMapCollisionLenient(uint32_t actor, uint16_t mask);

// The result of one frame's move.
enum MoveResult : int32_t {
  kMoved = 0,
  kBlockedByActor = 1,
  kBlockedByMap = 2,  // or by the scroll limits
  kOutsideFieldMap = 3,
};
// Moves the actor one frame's step along v. Only a step that starts on a cell is tested; a
// refused step leaves the actor where it was.
MoveResult TryMoveActor(DirVector v, uint32_t actor, uint16_t mask);
// After a refused step: drift cells under the actor, then the neighbouring directions; true
// when some other step was taken. Strict gives up before the sideways steps unless automatic
// sliding is on (SystemFlags bit 0x01).
bool TryMoveActorSliding(DirVector v, uint32_t actor, uint16_t mask, bool strict);
// Moves every actor linked behind this one by its displacement from the old fine position.
void MoveActorChain(uint32_t actor, int32_t old_fine_x, int32_t old_fine_y, int32_t old_fine_z);

// The walk cycle (pattern word bits 0-1 facing, 2-3 phase, 4-11 pose).
void SetActorFacing(uint32_t actor, uint32_t facing);
void StepActorAnim(uint32_t actor);
void StepActorAnimDir(uint32_t actor, uint32_t direction);
// The walk cycle of the actor that shows a member or battle record.
void StepUnitAnim(const BattleChar& record);
void SetActorAnimPeriod(uint32_t actor, int32_t period);

// One count-down step of the counter, skipped once its low byte is -127 or less.
void CountDownActorTimer(uint32_t actor);
// One frame of a fall; false when the actor landed.
bool VerticalStep(uint32_t actor);

// True when the actor's fine position lies exactly on a cell boundary in x and y.
bool ActorOnCell(uint32_t actor);

// The field-map index of the actor's cell: (y - origin y) x 320 + (x - origin x).
int64_t ActorFieldIndex(uint32_t actor);
// Opens a closed door whose left cell is at this field-map index; true when it opened.
bool OpenDoorTiles(int64_t index);

// Distances of two points: the larger, the sum and the smaller of |dx| and |dy|.
int64_t DistChebyshev(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
int64_t DistManhattan(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
int64_t DistMinAxis(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
// 0 or 4 when |dx| >= 2 |dy|, else 2 or 6; 0 for equal points.
uint32_t DirectionTo(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
// Turns the actor toward the other by their fine positions (the other's direction when equal).
void FaceActorToward(uint32_t actor, uint32_t other);

// Party slots in use.
int32_t CountPartyMembers();
// Party members present (member flag 0x80 clear) whose flags hold every bit of a nonzero mask.
int32_t CountActiveMembers(uint16_t mask);

}  // namespace zr3
