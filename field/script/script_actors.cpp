/*
 * Carries out the script instructions that change, place, turn and walk actors, find routes, move
 * the camera and rewrite field-map cells. A handler takes its operands from the context in
 * byte-code order, acts on the record in CurrentState, and leaves an answer, where it has one, in
 * ctx.value. Walk, route and camera opcodes advance by one step per call, so a script repeats them
 * until the arrivals counter rises or the value becomes 1. Frame counters kept beside the record
 * end walks and camera moves that never land. ScrollCameraTo differs: it loops over whole frames
 * itself until the camera stands on its goal.
 */
#include "field/script/script_actors.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "engine/frame_step.h"
#include "engine/settings.h"
#include "engine/ui/debug_mess.h"
#include "engine/ui/pointer.h"
#include "engine/ui/sjis.h"
#include "field/actors/actors.h"
#include "field/actors/leader_follower.h"
#include "field/actors/move_primitives.h"
#include "field/actors/route_search.h"
#include "field/game/game_loop.h"
#include "field/map/map_blocks.h"
#include "field/map/map_loaders.h"
#include "rules/curve_paths.h"
#include "state/game_state.h"

namespace zr3 {

namespace {

using GS = GameState;

const SjisLiteral kRouteFailedText("ルート検索失敗");

constexpr uint8_t kCurrentBlock = 255;
// Shares its value with the actor selector for CurrentObject but here means no follower, so
// ScrOpSetFollower reads a raw byte instead of calling ScrReadActor.
constexpr uint8_t kNoFollowerSelector = 255;
constexpr uint32_t kFollowerFlags = ActorFlag::kGhost | ActorFlag::kShadow;
constexpr int32_t kRestPeriod = 14;

// A character is on screen inside these camera-relative cells.
constexpr int32_t kScreenCellsX = 35;
constexpr int32_t kScreenCellsY = 21;
// Route tests give up on targets this far away or farther.
constexpr int32_t kRouteReachX = 36;
constexpr int32_t kRouteReachY = 22;
// Opcode 124 reads the field map inside these columns and rows.
constexpr int32_t kLastAttributeColumn = 158;
// ScrOpCellAttribute also reads the cell to the right, so column 158 already touches column 159.
constexpr int32_t kLastAttributeRow = 136;

// Door cells by kind 0..3, and the kinds whose lowest row is on the second layer.
constexpr std::array<uint16_t, 4> kDoorBase = {3008, 3014, 3024, 3030};
constexpr uint16_t kDoorLayerFlag = 0x1000;
// The bits of a cell that SetCellChip keeps when it replaces the chip number.
constexpr uint16_t kCellTopBits = 0xF000;

// The jump set-up searches speeds from here up, with divisors 1..7.
constexpr int32_t kJumpStartSpeed = 8;
constexpr int32_t kJumpLastDivisor = 7;
// Starting distance for the best candidate. h is at most 65535, so it begins at 934464 or more and
// the first divisor tried replaces it.
constexpr int64_t kJumpNoCandidate = 999999;
// The arc field packs two numbers as divisor + 100 x frames: divisor 3 with 10 frames is stored as
// 1003. The divisor stays below 100, so both can be taken apart again.
constexpr int32_t kArcFramesScale = 100;

int32_t I32(size_t offset) {
  return CurrentState.I32(offset);
}
int32_t Field(uint32_t actor, size_t field) {
  return ActorField(actor, field);
}
// The sum is formed in 64 bits, so it cannot overflow before SetActorField receives it.
void AddToField(uint32_t actor, size_t field, int64_t n) {
  SetActorField(actor, field, int64_t{ActorField(actor, field)} + n);
}

// The low two bits of the pattern are the facing, and doubling them gives an even direction:
// pattern 6 has facing 2 and so direction 4.
void SetPatternAndDirection(uint32_t actor, uint8_t pattern) {
  SetActorField(actor, GS::kActorPattern, pattern);
  SetActorField(actor, GS::kActorDirection, (pattern & 3) * 2);
}

// Fine coordinates of a cell given by block and cell within it; 255 names the block given.
int64_t FineOfCell(uint8_t block, int32_t own_block, uint8_t cell, int32_t block_size) {
  // With own_block 2, a block byte of 255 gives block 2, while a block byte of 1 gives block 1
  // whatever own_block is. A fine unit is a sixteenth of a cell; the product is formed in 64 bits.
  const int64_t b = block == kCurrentBlock ? own_block : block;
  return (b * block_size + cell) * 16;
}
// Here 255 means the block CurrentObject is in, whereas FieldCellX and ScrOpBlockFineX take it as
// the field map's block. The two must not be swapped.
int64_t ObjectFineX(uint8_t bx, uint8_t x) {
  return FineOfCell(bx, Field(CurrentObject, GS::kActorBlockX), x, kBlockWidth);
}
int64_t ObjectFineY(uint8_t by, uint8_t y) {
  return FineOfCell(by, Field(CurrentObject, GS::kActorBlockY), y, kBlockHeight);
}

// True when block (bx, by) is one of the field map's two blocks in x and in y.
bool BlockInFieldMap(int64_t bx, int64_t by) {
  const int64_t dx = bx - I32(GS::kBlockX);
  const int64_t dy = by - I32(GS::kBlockY);
  return dx >= 0 && dx <= 1 && dy >= 0 && dy <= 1;
}

// The walking opcodes run with the speed they name; the actor's own comes back afterwards.
class TemporarySpeed {
 public:
  // The initialiser list saves both fields before the body overwrites them. The animation period
  // is changed along with the speed because it is derived from it.
  TemporarySpeed(uint32_t actor, uint8_t speed)
      : actor_(actor),
        speed_(Field(actor, GS::kActorSpeed)),
        period_(Field(actor, GS::kActorAnimPeriod)) {
    SetActorField(actor, GS::kActorSpeed, speed);
    SetActorField(actor, GS::kActorAnimPeriod, AnimPeriodBySpeed(speed));
  }
  // Runs on every way out of the scope, also when a control code unwinds through the handler.
  // Changes the walk itself made to these two fields are lost.
  ~TemporarySpeed() {
    SetActorField(actor_, GS::kActorSpeed, speed_);
    SetActorField(actor_, GS::kActorAnimPeriod, period_);
  }
  // A copy would write the saved values back a second time, possibly after another change.
  TemporarySpeed(const TemporarySpeed&) = delete;
  TemporarySpeed& operator=(const TemporarySpeed&) = delete;

 private:
  uint32_t actor_;
  int32_t speed_;
  int32_t period_;
};

// Frames spent toward one goal, so that a walk or camera step that passes its goal back and
// forth ends instead of holding its script for ever.
struct GoalFrames {
  // The starting values need no special meaning: frames is 0, so the first goal counts from zero
  // whether or not it equals them.
  int64_t x = -1;
  int64_t y = -1;
  uint32_t frames = 0;

  // Counts a frame toward (gx, gy); true once the cap is reached (the count then starts over).
  bool OverCap(int64_t gx, int64_t gy) {
    // A new goal starts a new count, so a target that keeps moving does not run into the cap.
    if (gx != x || gy != y) {
      x = gx;
      y = gy;
      frames = 0;
    }
    // The call that brings the count to kWalkFrameCap returns true; those before it return false.
    if (++frames < kWalkFrameCap) return false;
    frames = 0;
    return true;
  }
  void Reset() { frames = 0; }
};
// One counter per actor, the probe's index included. They lie outside CurrentState; an arrival, a
// different goal or reaching the cap restarts a count.
std::array<GoalFrames, kProbeActorIndex + 1> WalkFrames;
// Shared by ScrOpCameraStep and ScrOpCameraToLeader, which both go through CameraStepToward.
GoalFrames CameraFrames;

void ReportNeverLanded(const char* what) {
  // One flag serves walks, camera moves and scrolls together, so after the first message of any
  // kind the others stay silent too.
  static bool reported = false;
  if (reported) return;
  reported = true;
  std::fprintf(stderr,
               "zr3: a scripted %s does not land on its goal with its step; it was ended "
               "(further cases are not reported)\n",
               what);
}

// One frame of a walk that counts arrivals; a walk that has not arrived by the cap counts one.
template <typename Walk>
void WalkCounted(uint32_t actor, int64_t gx, int64_t gy, Walk walk) {
  // The walk functions return nothing used here, so an arrival is recognised by the counter having
  // changed across the call.
  const int32_t before = Field(actor, GS::kActorArrivals);
  walk();
  // An actor index beyond the table has still walked its frame; it just has no cap.
  if (actor >= WalkFrames.size()) return;
  GoalFrames& frames = WalkFrames[actor];
  if (Field(actor, GS::kActorArrivals) != before) {
    frames.Reset();
  } else if (frames.OverCap(gx, gy)) {
    // The forced arrival lets a script that waits on the counter go on. The actor stays where it
    // is, unlike the camera, which is put on its goal.
    AddToField(actor, GS::kActorArrivals, 1);
    ReportNeverLanded("walk");
  }
}

int32_t ToFine(int64_t fine) {
  return static_cast<int32_t>(fine);
}

// One step of fine coordinate at toward goal by s, passing it when s does not divide the
// distance.
int64_t StepCoordinate(int64_t at, int64_t goal, int64_t s) {
  // From 100 toward 110, a step of 5 gives 105 and then 110. A step of 8 gives 108, 116, 108 and
  // so on without landing, and a step of 0 never moves, so callers need a cap or a landing test of
  // their own.
  if (at < goal) return at + s;
  if (at > goal) return at - s;
  return at;
}

// Sets the fine position and derives the cell position from it, so the two pairs agree. Division
// truncates toward zero: fine 40 is cell 2, and fine -8 is cell 0.
void SetCameraFine(int64_t fx, int64_t fy) {
  CurrentState.SetI32(GS::kCameraFineX, static_cast<int32_t>(fx));
  CurrentState.SetI32(GS::kCameraFineY, static_cast<int32_t>(fy));
  CurrentState.SetI32(GS::kCameraX, I32(GS::kCameraFineX) / 16);
  CurrentState.SetI32(GS::kCameraY, I32(GS::kCameraFineY) / 16);
}

// One camera step toward the fine goal; true when the camera stands on it.
bool CameraStepToward(int64_t gx, int64_t gy, int64_t s) {
  // The axes step independently: from (0, 0) to (32, 16) by 8, y lands after two steps and x goes
  // on alone for two more.
  SetCameraFine(StepCoordinate(I32(GS::kCameraFineX), gx, s),
                StepCoordinate(I32(GS::kCameraFineY), gy, s));
  if (I32(GS::kCameraFineX) == gx && I32(GS::kCameraFineY) == gy) {
    CameraFrames.Reset();
    return true;
  }
  if (!CameraFrames.OverCap(gx, gy)) return false;
  // At the cap the camera is placed on the goal, so the true returned here still means that it
  // stands there.
  SetCameraFine(gx, gy);
  ReportNeverLanded("camera move");
  return true;
}

// Route ends in field-map cells.
struct RouteEnds {
  int32_t sx = 0;
  int32_t sy = 0;
  int32_t gx = 0;
  int32_t gy = 0;
};
// The goal is an absolute cell. The walker's cell is taken relative to the field map's origin
// like the goal, so that a character placed in another block of the field map finds its way.
RouteEnds RouteFrom(uint32_t actor, int64_t goal_x, int64_t goal_y) {
  const int32_t ox = I32(GS::kOriginX);
  const int32_t oy = I32(GS::kOriginY);
  return {static_cast<int32_t>(int64_t{Field(actor, GS::kActorX)} - ox),
          static_cast<int32_t>(int64_t{Field(actor, GS::kActorY)} - oy),
          static_cast<int32_t>(goal_x - ox), static_cast<int32_t>(goal_y - oy)};
}

int32_t RouteTest(uint32_t actor, int64_t goal_x, int64_t goal_y) {
  const RouteEnds e = RouteFrom(actor, goal_x, goal_y);
  // A walker already on the goal cell counts as having a route, and no search is made.
  if (e.sx == e.gx && e.sy == e.gy) return 1;
  // A goal 35 columns away is still searched for; one 36 columns away gives 0 at once. For rows
  // the last distance searched is 21.
  if (std::abs(int64_t{e.gx} - e.sx) >= kRouteReachX ||
      std::abs(int64_t{e.gy} - e.sy) >= kRouteReachY) {
    return 0;
  }
  // The window must be prepared for this goal before FindRoute searches it.
  PrepareRouteWindow(e.gx, e.gy);
  return FindRoute(e.sx, e.sy, e.gx, e.gy) < kNoDirection ? 1 : 0;
}

void RouteStep(uint32_t actor, int64_t goal_x, int64_t goal_y) {
  // The test uses fine coordinates, so an actor partly on the goal cell has not arrived yet. Each
  // further call while it stands there counts another arrival.
  if (Field(actor, GS::kActorFineX) == goal_x * 16 &&
      Field(actor, GS::kActorFineY) == goal_y * 16) {
    AddToField(actor, GS::kActorArrivals, 1);
    SetActorAnimPeriod(actor, kRestPeriod);
    return;
  }
  // Between cells the actor keeps the direction it has; a new search is made only when it stands
  // squarely on a cell, so it does not turn halfway.
  auto direction = static_cast<uint32_t>(Field(actor, GS::kActorDirection));
  if (ActorOnCell(actor)) {
    const RouteEnds e = RouteFrom(actor, goal_x, goal_y);
    // An actor with this flag searches a cleared window instead of one prepared for the goal.
    // RouteTest does not look at the flag, so its answer can differ from what the step finds.
    if ((Field(actor, GS::kActorFlags) & ActorFlag::kNoFootprint) != 0) {
      ClearRouteWindow();
    } else {
      PrepareRouteWindow(e.gx, e.gy);
    }
    direction = FindRoute(e.sx, e.sy, e.gx, e.gy);
  }
  // Without a direction the actor stays put and no arrival is counted; a script that repeats the
  // step shows the message again.
  if (direction >= kNoDirection) {
    DebugMess(kRouteFailedText);
    return;
  }
  // The vector comes from the direction just set, and both the sub-cell bits and the move depend
  // on it. The animation advances only when the move succeeded, so a blocked actor does not step
  // on the spot.
  const DirVector v = SetActorDirection(actor, direction);
  UpdateSubCellBits(v, actor);
  if (TryMoveActor(v, actor, GetActorCollisionMask(actor)) == kMoved) StepActorAnim(actor);
}

// The absolute cell of a block byte pair (255: the field map's block) and a cell within it.
int64_t FieldCellX(uint8_t bx, uint8_t x) {
  // Dividing by 16 is exact, since FineOfCell returns a multiple of 16.
  return FineOfCell(bx, I32(GS::kBlockX), x, kBlockWidth) / 16;
}
int64_t FieldCellY(uint8_t by, uint8_t y) {
  return FineOfCell(by, I32(GS::kBlockY), y, kBlockHeight) / 16;
}

struct CellOperands {
  uint32_t actor;
  int64_t x;
  int64_t y;
};
CellOperands ReadBlockCell(ScriptContext& ctx) {
  const uint32_t actor = ScrReadActor(ctx);
  // Both block bytes come before both cell bytes, so all four are read into locals before either
  // coordinate is worked out.
  const uint8_t bx = ScrReadByte(ctx);
  const uint8_t by = ScrReadByte(ctx);
  const uint8_t x = ScrReadByte(ctx);
  const uint8_t y = ScrReadByte(ctx);
  return {actor, FieldCellX(bx, x), FieldCellY(by, y)};
}
CellOperands ReadExprCell(ScriptContext& ctx) {
  const uint32_t actor = ScrReadActor(ctx);
  ScrEvalExpr(ctx, 0);
  // The second expression overwrites ctx.value, so x is copied out first. These coordinates are
  // absolute cells, with no block and no meaning for 255.
  const int64_t x = ctx.value;
  ScrEvalExpr(ctx, 0);
  return {actor, x, ctx.value};
}

// Writes zero to the given field of actors 0 to ActorsInUse() - 1; records beyond that are left
// alone.
void ForEachActorInUse(size_t field) {
  for (uint32_t k = 0; k < ActorsInUse(); ++k) SetActorField(k, field, 0);
}

// A cell of the main layer with its lower twelve bits replaced.
void SetCellChip(int x, int y, uint16_t chip) {
  // The chip is combined unmasked, so it must stay below 4096. Cell 0x1BC2 given chip 3008
  // (0x0BC0) becomes 0x1BC0.
  SetMapCell(0, x, y, static_cast<uint16_t>((MapCell(0, x, y) & kCellTopBits) | chip));
}

// The sum of k / d, truncated, for k from 0 to x: d copies of each quotient below the last,
// then the rest of the last.
int64_t QuotientSum(int64_t x, int64_t d) {
  // For x = 7 and d = 3 the quotients are 0,0,0,1,1,1,2,2. Here q = 2, the full groups give 3 x 2
  // x 1 / 2 = 3 and the rest gives 2 x 2 = 4, together 7. A negative x is an empty sum.
  if (x < 0) return 0;
  const int64_t q = (x + 1) / d;
  return d * q * (q - 1) / 2 + q * ((x + 1) % d);
}

// The sum of (v - j) / d, truncated, for j from 0 while j < n and v - j >= 1.
int64_t Rise(int64_t v, int64_t d, int64_t n) {
  // The sum is the difference of two prefix sums. For v = 8, d = 2, n = 3 the terms are 4 + 3 + 3
  // = 10, found as QuotientSum(8, 2) - QuotientSum(5, 2) = 16 - 6. When n exceeds v, only v terms
  // count.
  const int64_t terms = std::max<int64_t>(0, std::min(n, v));
  return QuotientSum(v, d) - QuotientSum(v - terms, d);
}

// The first speed from the start whose rise reaches h. The rise grows with the speed, and
// reaches h at the latest at the speed h x d, so the search halves that range.
int32_t FirstSpeedReaching(int32_t d, int32_t n, int32_t h) {
  // Needs n of at least 1: with no frames the rise stays 0 and the upper end would not reach h.
  // For d = 1, n = 4, h = 50 the answer is 14, since 14 + 13 + 12 + 11 = 50.
  int64_t low = kJumpStartSpeed;
  int64_t high = std::max<int64_t>(low, int64_t{h} * d);
  while (low < high) {
    const int64_t mid = low + (high - low) / 2;
    // A middle speed that reaches h stays in the range as a possible answer; one that falls short
    // is dropped. So high reaches h throughout the search.
    if (Rise(mid, d, n) >= h) {
      high = mid;
    } else {
      low = mid + 1;
    }
  }
  return static_cast<int32_t>(low);
}

}  // namespace

// Actor attributes.

void ScrOpActorPattern(ScriptContext& ctx) {
  const uint32_t actor = ScrReadActor(ctx);
  SetPatternAndDirection(actor, ScrReadByte(ctx));
}

void ScrOpActorFlagsOr(ScriptContext& ctx) {
  // The actor is read in a statement of its own because C++ does not fix the order in which call
  // arguments are evaluated, and both operands advance pc.
  const uint32_t actor = ScrReadActor(ctx);
  SetActorField(actor, GS::kActorFlags, Field(actor, GS::kActorFlags) | ScrReadByte(ctx));
}

void ScrOpObjectPattern(ScriptContext& ctx) {
  SetPatternAndDirection(CurrentObject, ScrReadByte(ctx));
}

void ScrOpActorFlagsAnd(ScriptContext& ctx) {
  const uint32_t actor = ScrReadActor(ctx);
  // The mask byte widens with zeros, so flags above bit 7 are cleared as well: 0x1FF and mask 0xFE
  // leave 0xFE. The OR opcodes leave those upper flags alone.
  SetActorField(actor, GS::kActorFlags, Field(actor, GS::kActorFlags) & ScrReadByte(ctx));
}

void ScrOpObjectFlagsAnd(ScriptContext& ctx) {
  SetActorField(CurrentObject, GS::kActorFlags,
                Field(CurrentObject, GS::kActorFlags) & ScrReadByte(ctx));
}

void ScrOpActorFlagsSet(ScriptContext& ctx) {
  const uint32_t actor = ScrReadActor(ctx);
  // Replaces the whole field, so flags above bit 7 are cleared too.
  SetActorField(actor, GS::kActorFlags, ScrReadByte(ctx));
}

void ScrOpActorSprite(ScriptContext& ctx) {
  const uint32_t actor = ScrReadActor(ctx);
  SetActorField(actor, GS::kActorSpriteBase, ScrReadWord(ctx));
  // Stores the pattern alone; the direction stays as it was, unlike in ScrOpActorPattern.
  SetActorField(actor, GS::kActorPattern, ScrReadByte(ctx));
}

void ScrOpSetFollower(ScriptContext& ctx) {
  const uint8_t a = ScrReadByte(ctx);
  if (a == kNoFollowerSelector) {
    // The actor that was following keeps its flags; only the reference to it is dropped.
    CurrentState.SetI32(GS::kFollower, kNoActor);
    return;
  }
  CurrentState.SetI32(GS::kFollower, a);
  // The flags are replaced, not added to, so whatever the actor had set before is gone.
  SetActorField(a, GS::kActorFlags, kFollowerFlags);
}

void ScrOpActorSpriteBank(ScriptContext& ctx) {
  const uint32_t actor = ScrReadActor(ctx);
  SetActorField(actor, GS::kActorSpriteBase, ScrReadWord(ctx));
  SetActorField(actor, GS::kActorPattern, ScrReadByte(ctx));
  SetActorField(actor, GS::kActorTileBank, ScrReadWord(ctx));
}

void ScrOpClearArrivals(ScriptContext&) {
  // Zeroes the counts that WalkCounted, StepDirection and RouteStep raise, for all actors in use
  // at once.
  ForEachActorInUse(GS::kActorArrivals);
}

void ScrOpClearWander(ScriptContext&) {
  ForEachActorInUse(GS::kActorWander);
}

void ScrOpObjectFlagsOr(ScriptContext& ctx) {
  SetActorField(CurrentObject, GS::kActorFlags,
                Field(CurrentObject, GS::kActorFlags) | ScrReadByte(ctx));
}

void ScrOpClearArc(ScriptContext&) {
  ForEachActorInUse(GS::kActorArc);
}

void ScrOpObjectSpriteBank(ScriptContext& ctx) {
  SetActorField(CurrentObject, GS::kActorSpriteBase, ScrReadWord(ctx));
  SetActorField(CurrentObject, GS::kActorPattern, ScrReadByte(ctx));
  SetActorField(CurrentObject, GS::kActorTileBank, ScrReadWord(ctx));
}

void ScrOpObjectSprite(ScriptContext& ctx) {
  SetActorField(CurrentObject, GS::kActorSpriteBase, ScrReadWord(ctx));
  SetActorField(CurrentObject, GS::kActorPattern, ScrReadByte(ctx));
}

void ScrOpObjectFlagsSet(ScriptContext& ctx) {
  SetActorField(CurrentObject, GS::kActorFlags, ScrReadByte(ctx));
}

// Placement and facing.

void ScrOpPlaceActor(ScriptContext& ctx) {
  const uint32_t actor = ScrReadActor(ctx);
  const uint8_t bx = ScrReadByte(ctx);
  const uint8_t by = ScrReadByte(ctx);
  const uint8_t x = ScrReadByte(ctx);
  const uint8_t y = ScrReadByte(ctx);
  const uint8_t z = ScrReadByte(ctx);
  const uint8_t pattern = ScrReadByte(ctx);
  // All operands have been read by now, so a script that ends inside them leaves the actor
  // untouched. A block byte of 255 keeps the block stored in the record.
  if (bx != kCurrentBlock) SetActorField(actor, GS::kActorBlockX, bx);
  if (by != kCurrentBlock) SetActorField(actor, GS::kActorBlockY, by);
  // Reads the blocks back after the writes above, so kept and newly given blocks are treated
  // alike. Cell and fine positions are then written together and agree.
  const int64_t cx = int64_t{Field(actor, GS::kActorBlockX)} * kBlockWidth + x;
  const int64_t cy = int64_t{Field(actor, GS::kActorBlockY)} * kBlockHeight + y;
  SetActorField(actor, GS::kActorX, cx);
  SetActorField(actor, GS::kActorY, cy);
  SetActorField(actor, GS::kActorZ, z);
  SetActorField(actor, GS::kActorFineX, cx * 16);
  SetActorField(actor, GS::kActorFineY, cy * 16);
  SetActorField(actor, GS::kActorFineZ, int64_t{z} * 16);
  // The counter may still hold a spline slot or a jump speed from an earlier set-up.
  SetActorField(actor, GS::kActorCounter, 0);
  SetPatternAndDirection(actor, pattern);
  SetActorFacing(actor, pattern & 3);
}

void ScrOpActorFace(ScriptContext& ctx) {
  const uint32_t actor = ScrReadActor(ctx);
  const uint32_t other = ScrReadActor(ctx);
  // The turn must come first, because the facing below is worked out from the direction field.
  FaceActorToward(actor, other);
  SetActorFacing(actor,
                 FacingOfDirection(static_cast<uint32_t>(Field(actor, GS::kActorDirection))));
}

void ScrOpObjectFace(ScriptContext& ctx) {
  const uint32_t other = ScrReadActor(ctx);
  FaceActorToward(CurrentObject, other);
  IdleAnimStep(CurrentObject);
}

// Walking.

void ScrOpCurvePath(ScriptContext& ctx) {
  const uint16_t x1 = ScrReadWord(ctx);
  const uint16_t y1 = ScrReadWord(ctx);
  const uint16_t x2 = ScrReadWord(ctx);
  const uint16_t y2 = ScrReadWord(ctx);
  // Both given points are cells relative to the object's block, while the first point of the curve
  // is the object's present fine position. The path therefore starts where the object stands.
  const double bx = static_cast<double>(Field(CurrentObject, GS::kActorBlockX)) * kBlockWidth;
  const double by = static_cast<double>(Field(CurrentObject, GS::kActorBlockY)) * kBlockHeight;
  const double xs[] = {static_cast<double>(Field(CurrentObject, GS::kActorFineX)), (bx + x1) * 16,
                       (bx + x2) * 16};
  const double ys[] = {static_cast<double>(Field(CurrentObject, GS::kActorFineY)), (by + y1) * 16,
                       (by + y2) * 16};
  const int32_t slot = AllocSplineWork();
  SetSplinePoints(slot, xs, ys, 3);
  // The counter holds the spline slot here and the speed in ScrOpJumpSetup, so setting up either
  // one replaces the other.
  SetActorField(CurrentObject, GS::kActorCounter, slot);
  SetActorField(CurrentObject, GS::kActorArc, 0);
}

// Tries divisors 1 to 7 and takes the first whose rise equals h. For n = 4 and h = 50, divisor 1
// gives speed 14 exactly, so the result is speed 14 and arc 401.
JumpSetup ComputeJumpSetup(uint16_t n, uint16_t h) {
  int32_t best_v = 1;
  int32_t best_d = 0;
  int64_t best_distance = std::abs(kJumpNoCandidate - h);
  for (int32_t d = 1; d <= kJumpLastDivisor; ++d) {
    // Without frames nothing rises: the first speed stands as the candidate.
    const int32_t v = n > 0 ? FirstSpeedReaching(d, n, h) : kJumpStartSpeed;
    const int64_t rise = Rise(v, d, n);
    if (rise == h) return {v, d + kArcFramesScale * n};
    // Strictly smaller, so on a tie the lower divisor stays. For n = 4 and h = 1 the rises at
    // speed 8 fall from 26 to 2 as the divisor grows; none is exact, and divisor 7 wins with arc
    // 407.
    if (std::abs(rise - h) < best_distance) {
      best_v = v;
      best_d = d;
      best_distance = std::abs(rise - h);
    }
  }
  return {best_v, best_d + kArcFramesScale * n};
}

void ScrOpJumpSetup(ScriptContext& ctx) {
  const uint16_t a = ScrReadWord(ctx);
  const uint16_t h = ScrReadWord(ctx);
  // Half of the first operand, rounded down, is the number of rising frames: 9 gives 4.
  const JumpSetup jump = ComputeJumpSetup(a / 2, h);
  SetActorField(CurrentObject, GS::kActorCounter, jump.speed);
  SetActorField(CurrentObject, GS::kActorArc, jump.arc);
}

void ScrOpMoveCommand(ScriptContext& ctx) {
  RunMoveCommand(CurrentObject, ScrReadByte(ctx));
}

namespace {

struct WalkOperands {
  uint8_t speed;
  int64_t fine_x;
  int64_t fine_y;
};
WalkOperands ReadWalk(ScriptContext& ctx) {
  const uint8_t speed = ScrReadByte(ctx);
  const uint8_t bx = ScrReadByte(ctx);
  const uint8_t by = ScrReadByte(ctx);
  const uint8_t x = ScrReadByte(ctx);
  const uint8_t y = ScrReadByte(ctx);
  // A block byte of 255 is resolved from the object's block afresh on each call.
  return {speed, ObjectFineX(bx, x), ObjectFineY(by, y)};
}

void WalkToward(ScriptContext& ctx, void (*walk)(uint32_t, int32_t, int32_t)) {
  const WalkOperands w = ReadWalk(ctx);
  const uint32_t actor = CurrentObject;
  TemporarySpeed speed(actor, w.speed);
  WalkCounted(actor, w.fine_x, w.fine_y, [&] { walk(actor, ToFine(w.fine_x), ToFine(w.fine_y)); });
}

// A walk along one axis; the other goal coordinate is marked apart from any fine value.
constexpr int64_t kAnyCoordinate = std::numeric_limits<int64_t>::min();

void WalkAlongX(uint32_t actor, uint8_t speed, int64_t fine_x) {
  TemporarySpeed temporary(actor, speed);
  // The marker differs from real goals, so changing from a walk along one axis to another kind of
  // walk starts a new frame count.
  WalkCounted(actor, fine_x, kAnyCoordinate, [&] { WalkToFineX(actor, ToFine(fine_x)); });
}
void WalkAlongY(uint32_t actor, uint8_t speed, int64_t fine_y) {
  TemporarySpeed temporary(actor, speed);
  WalkCounted(actor, kAnyCoordinate, fine_y, [&] { WalkToFineY(actor, ToFine(fine_y)); });
}

void StepDirection(ScriptContext& ctx, bool counts_cells) {
  const uint8_t speed = ScrReadByte(ctx);
  const uint8_t direction = ScrReadByte(ctx);
  const uint32_t actor = CurrentObject;
  TemporarySpeed temporary(actor, speed);
  ActorStep(actor, GetActorCollisionMask(actor), direction);
  // Counts whenever the actor stands on a cell after the step. The result of ActorStep is not
  // looked at, so an actor that was held on its cell counts as well.
  if (counts_cells && ActorOnCell(actor)) AddToField(actor, GS::kActorArrivals, 1);
}

}  // namespace

void ScrOpWalkTo(ScriptContext& ctx) {
  WalkToward(ctx, WalkToFine);
}

void ScrOpWalkToKeepFacing(ScriptContext& ctx) {
  WalkToward(ctx, WalkToFineKeepFacing);
}

void ScrOpStepDirection(ScriptContext& ctx) {
  StepDirection(ctx, false);
}

void ScrOpStepDirectionCount(ScriptContext& ctx) {
  StepDirection(ctx, true);
}

void ScrOpWander(ScriptContext& ctx) {
  std::array<uint8_t, 6> bytes{};
  for (uint8_t& b : bytes) b = ScrReadByte(ctx);
  // Only the animation period is put back after the wander step; no speed operand is read and the
  // speed is not saved.
  const int32_t period = Field(CurrentObject, GS::kActorAnimPeriod);
  ctx.value = FieldWanderStep(CurrentObject, MoveArea::FromBytes(bytes.data())) ? 1 : 0;
  SetActorField(CurrentObject, GS::kActorAnimPeriod, period);
}

void ScrOpWalkToX(ScriptContext& ctx) {
  const uint8_t speed = ScrReadByte(ctx);
  const uint8_t bx = ScrReadByte(ctx);
  const uint8_t x = ScrReadByte(ctx);
  WalkAlongX(CurrentObject, speed, ObjectFineX(bx, x));
}

void ScrOpWalkToY(ScriptContext& ctx) {
  const uint8_t speed = ScrReadByte(ctx);
  const uint8_t by = ScrReadByte(ctx);
  const uint8_t y = ScrReadByte(ctx);
  WalkAlongY(CurrentObject, speed, ObjectFineY(by, y));
}

void ScrOpStepToward(ScriptContext& ctx) {
  const uint32_t other = ScrReadActor(ctx);
  const uint8_t speed = ScrReadByte(ctx);
  TemporarySpeed temporary(CurrentObject, speed);
  // The other actor's position is read on each call, so the step follows it as it moves. No
  // arrival is counted by this handler and no frame cap applies.
  StepToward(CurrentObject, Field(other, GS::kActorFineX), Field(other, GS::kActorFineY));
}

void ScrOpWalkToActorX(ScriptContext& ctx) {
  const uint32_t other = ScrReadActor(ctx);
  WalkAlongX(CurrentObject, ScrReadByte(ctx), Field(other, GS::kActorFineX));
}

void ScrOpWalkToActorY(ScriptContext& ctx) {
  const uint32_t other = ScrReadActor(ctx);
  WalkAlongY(CurrentObject, ScrReadByte(ctx), Field(other, GS::kActorFineY));
}

// Routes.

void ScrOpRouteTest(ScriptContext& ctx) {
  const CellOperands c = ReadBlockCell(ctx);
  ctx.value = RouteTest(c.actor, c.x, c.y);
}

void ScrOpRouteStep(ScriptContext& ctx) {
  const CellOperands c = ReadBlockCell(ctx);
  RouteStep(c.actor, c.x, c.y);
}

void ScrOpRouteTestAt(ScriptContext& ctx) {
  const CellOperands c = ReadExprCell(ctx);
  ctx.value = RouteTest(c.actor, c.x, c.y);
}

void ScrOpRouteStepAt(ScriptContext& ctx) {
  const CellOperands c = ReadExprCell(ctx);
  RouteStep(c.actor, c.x, c.y);
}

// Positions and the camera.

void ScrOpCameraStep(ScriptContext& ctx) {
  const uint8_t x = ScrReadByte(ctx);
  const uint8_t y = ScrReadByte(ctx);
  const uint8_t s = ScrReadByte(ctx);
  // The operands are cells from the field map's origin: with the origin at 80, x = 5 gives 85 x 16
  // = 1360.
  const int64_t gx = (int64_t{x} + I32(GS::kOriginX)) * 16;
  const int64_t gy = (int64_t{y} + I32(GS::kOriginY)) * 16;
  ctx.value = CameraStepToward(gx, gy, s) ? 1 : 0;
}

void ScrOpActorOnScreen(ScriptContext& ctx) {
  const uint32_t actor = ScrReadActor(ctx);
  const int64_t dx = int64_t{Field(actor, GS::kActorX)} - I32(GS::kCameraX);
  const int64_t dy = int64_t{Field(actor, GS::kActorY)} - I32(GS::kCameraY);
  // The range starts at 1, so an actor in the camera's own column or row is off screen, and one 35
  // columns to the right is still on it.
  ctx.value = dx >= 1 && dx <= kScreenCellsX && dy >= 1 && dy <= kScreenCellsY ? 1 : 0;
}

void ScrOpActorDistance(ScriptContext& ctx) {
  const uint32_t a = ScrReadActor(ctx);
  const uint32_t b = ScrReadActor(ctx);
  // The distance is in fine units: actors three cells apart in a row give 48.
  ctx.value =
      static_cast<int32_t>(DistChebyshev(Field(a, GS::kActorFineX), Field(a, GS::kActorFineY),
                                         Field(b, GS::kActorFineX), Field(b, GS::kActorFineY)));
}

void ScrOpActorFineX(ScriptContext& ctx) {
  const uint32_t actor = ScrReadActor(ctx);
  const uint8_t x = ScrReadByte(ctx);
  // Only the block comes from the actor; the cell within it is the operand. The actor's own
  // position plays no part.
  ctx.value = ToFine((int64_t{Field(actor, GS::kActorBlockX)} * kBlockWidth + x) * 16);
}

void ScrOpActorFineY(ScriptContext& ctx) {
  const uint32_t actor = ScrReadActor(ctx);
  const uint8_t y = ScrReadByte(ctx);
  ctx.value = ToFine((int64_t{Field(actor, GS::kActorBlockY)} * kBlockHeight + y) * 16);
}

void ScrOpCameraToLeader(ScriptContext& ctx) {
  const uint8_t s = ScrReadByte(ctx);
  // The target is worked out anew on each call; if it changes, the frame count starts over.
  const CameraFine target = LeaderCameraTarget();
  ctx.value = CameraStepToward(target.x, target.y, s) ? 1 : 0;
}

void ScrOpActorFlagsTest(ScriptContext& ctx) {
  const uint32_t actor = ScrReadActor(ctx);
  // One matching bit is enough; the mask need not be set in full.
  ctx.value = (Field(actor, GS::kActorFlags) & ScrReadByte(ctx)) != 0 ? 1 : 0;
}

void ScrOpBlockFineX(ScriptContext& ctx) {
  const uint8_t bx = ScrReadByte(ctx);
  const uint8_t x = ScrReadByte(ctx);
  ctx.value = ToFine(FineOfCell(bx, I32(GS::kBlockX), x, kBlockWidth));
}

void ScrOpBlockFineY(ScriptContext& ctx) {
  const uint8_t by = ScrReadByte(ctx);
  const uint8_t y = ScrReadByte(ctx);
  ctx.value = ToFine(FineOfCell(by, I32(GS::kBlockY), y, kBlockHeight));
}

void ScrOpCameraSnap(ScriptContext&) {
  // The fine position is written back unchanged; the effect lies in deriving the cell position
  // from it again.
  SetCameraFine(I32(GS::kCameraFineX), I32(GS::kCameraFineY));
}

void ScrOpCellAttribute(ScriptContext& ctx) {
  const uint32_t actor = ScrReadActor(ctx);
  // The answer for an actor outside the field map or the readable cells is 1, set before the tests
  // that return early.
  ctx.value = 1;
  if (!BlockInFieldMap(Field(actor, GS::kActorBlockX), Field(actor, GS::kActorBlockY))) return;
  const int64_t col = Field(actor, GS::kActorFineX) / 16 - int64_t{I32(GS::kOriginX)};
  const int64_t row = Field(actor, GS::kActorFineY) / 16 - int64_t{I32(GS::kOriginY)};
  if (col < 0 || col > kLastAttributeColumn || row < 0 || row > kLastAttributeRow) return;
  const auto c = static_cast<int>(col);
  const auto r = static_cast<int>(row);
  // Combines the actor's cell with its right neighbour, so an attribute bit set in either one
  // shows in the result.
  ctx.value = (MapCell(0, c, r) | MapCell(0, c + 1, r)) >> kCellAttributeShift;
}

// Map cells. Cells that fall outside the field map's planes are passed over.

void ScrOpDoor(ScriptContext& ctx) {
  const uint8_t bx = ScrReadByte(ctx);
  const uint8_t by = ScrReadByte(ctx);
  const int64_t block_x = bx == kCurrentBlock ? I32(GS::kBlockX) : bx;
  const int64_t block_y = by == kCurrentBlock ? I32(GS::kBlockY) : by;
  const uint8_t x = ScrReadByte(ctx);
  const uint8_t y = ScrReadByte(ctx);
  const uint8_t kind = ScrReadByte(ctx);
  // The test comes after the last operand, so pc is past the instruction even when no door is
  // drawn.
  if (!BlockInFieldMap(block_x, block_y)) return;
  const uint16_t base = kind < kDoorBase.size() ? kDoorBase[kind] : 0;
  const uint16_t flag = kind == 1 || kind == 3 ? kDoorLayerFlag : 0;
  const auto c = static_cast<int>(block_x * kBlockWidth + x - I32(GS::kOriginX));
  const auto r = static_cast<int>(block_y * kBlockHeight + y - I32(GS::kOriginY));
  // The lowest row replaces whole cells, while the two rows above keep their top four bits. For
  // kind 1 the base is 3014: the rows from the bottom are 3018 and 3019 with the layer flag, then
  // 3016 and 3017, then 3014 and 3015.
  SetMapCell(0, c, r, static_cast<uint16_t>((base + 4) | flag));
  SetMapCell(0, c + 1, r, static_cast<uint16_t>((base + 5) | flag));
  SetCellChip(c, r - 1, static_cast<uint16_t>(base + 2));
  SetCellChip(c + 1, r - 1, static_cast<uint16_t>(base + 3));
  SetCellChip(c, r - 2, base);
  SetCellChip(c + 1, r - 2, static_cast<uint16_t>(base + 1));
  // Runs once, after all six cells are in place, because the attributes are built from the cells.
  BuildMapAttributes();
}

void ScrOpLoadMapBlock(ScriptContext& ctx) {
  // Read before the call, since the order of evaluation among its arguments would not be fixed.
  const uint16_t id = ScrReadWord(ctx);
  LoadMap(id, ScrReadByte(ctx));  // a quadrant outside 0..11 is refused and reported there
}

void ScrOpTilePatch(ScriptContext& ctx) {
  std::array<uint8_t, 9> b{};
  for (uint8_t& v : b) v = ScrReadByte(ctx);
  const auto [sx, sy, w, h, bx, by, x, y, keep] = b;
  // The block bytes are plain numbers here; 255 does not stand for the field map's block.
  const int64_t dbx = int64_t{bx} - I32(GS::kBlockX);
  const int64_t dby = int64_t{by} - I32(GS::kBlockY);
  if (dbx < 0 || dbx > 1 || dby < 0 || dby > 1) return;
  const int dx = static_cast<int>(dbx) * kBlockWidth + x;
  const int dy = static_cast<int>(dby) * kBlockHeight + y;
  for (int row = 0; row < h; ++row) {
    for (int col = 0; col < w; ++col) {
      const int tx = dx + col;
      const int ty = dy + row;
      // Only the upper bounds need a test, as no coordinate can be negative here. A patch over the
      // edge is copied in part.
      if (sx + col >= kFieldMapWidth || sy + row >= kFieldMapHeight || tx >= kFieldMapWidth ||
          ty >= kFieldMapHeight) {
        continue;
      }
      SetMapCell(0, tx, ty, MapCell(1, sx + col, sy + row));
    }
  }
  // A nonzero last operand leaves the attributes as they were before the patch.
  if (keep == 0) BuildMapAttributes();
}

// The battle's camera.

void ScrollCameraTo(int32_t x, int32_t y, int32_t s) {
  // A goal whose fine position does not fit the record is taken at the nearest one that does.
  auto fine = [](int32_t cell) {
    return std::clamp<int64_t>(int64_t{cell} * 16, std::numeric_limits<int32_t>::min(),
                               std::numeric_limits<int32_t>::max());
  };
  const int64_t gx = fine(x);
  const int64_t gy = fine(y);
  auto step = [s](int64_t at, int64_t goal) {
    // A step that is not positive or would pass the goal lands on it at once: from 100 to 110 by 8
    // goes to 108 and then 110. Each pass thus brings the camera nearer, so the loop below ends.
    if (at != goal && (s <= 0 || std::abs(goal - at) < s)) {
      ReportNeverLanded("camera scroll");
      return goal;
    }
    return StepCoordinate(at, goal, s);
  };
  // Blocks until both axes have landed, running one frame per step. With the camera already on the
  // goal no frame runs, but the cursor call after the loop is still made.
  while (I32(GS::kCameraFineX) != gx || I32(GS::kCameraFineY) != gy) {
    SetCameraFine(step(I32(GS::kCameraFineX), gx), step(I32(GS::kCameraFineY), gy));
    PollFrameSkipKeys();
    FrameStep();
  }
  RestoreMouseCursor(1);
}

}  // namespace zr3
