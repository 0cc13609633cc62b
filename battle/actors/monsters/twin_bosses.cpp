// Monster 109: two bosses in slots 6 and 7 that fly between fixed points along curve paths, beat
// their wings faster as a cast comes due, send their attendants (slots 8 and 9) flying around
// them, and die in a long shaking, flashing scene that leaves their bodies lying on the field.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "battle/actions/actor_parts.h"
#include "battle/actors/actor_animation.h"
#include "battle/actors/actor_states.h"
#include "battle/actors/monsters/boss_steps.h"
#include "battle/actors/monsters/monster_behaviours.h"
#include "battle/grid/battle_movement.h"
#include "battle/grid/target_finders.h"
#include "battle/magic/cast_magic.h"
#include "engine/hooks.h"
#include "engine/palette.h"
#include "engine/random.h"
#include "field/actors/actors.h"
#include "rules/curve_paths.h"
#include "state/battle_actors.h"
#include "state/battle_sides.h"

namespace zr3 {

namespace {

using BC = BattleChar;
namespace S = ActorState;
namespace F = EffectField;

// Head record fields.
constexpr size_t kShakeBaseX = F::kCellX;  // the fine x at death
constexpr size_t kAnimCounter = F::kW24;
constexpr size_t kFlightPath = F::kW34;  // in the tail parts: the swing angle
// Shares its word with kFlightPath. The two do not collide, because the path number is kept in the
// head and the angle in tail parts 1 and 2.
constexpr size_t kSwingAngle = F::kW34;
constexpr size_t kTailLink = F::kW38;
constexpr size_t kFlightStep = F::kW50;
constexpr size_t kWingPhase = F::kW58;
constexpr size_t kBlockX = GameState::kActorBlockX;
constexpr size_t kBlockY = GameState::kActorBlockY;

constexpr uint8_t kFlying = S::kMoveRunning;  // state 7
constexpr int32_t kFlightSteps = 32;
// 32 steps of 0.03125 make exactly 1, so a flight runs its curve from 0 to 1. Change both values
// together.
constexpr double kFlightStepLength = 0.03125;
constexpr int32_t kTailParts = 4;
constexpr double kPerDegree = 0.017453292519444445;  // pi' / 180, as the battle's angles take it

constexpr size_t kFirstBoss = 6;
constexpr size_t kAttendants[2] = {8, 9};

constexpr int32_t kFinalCast = 170;
constexpr int32_t kShockWave = 166;
constexpr int32_t kAura = 169;
constexpr int32_t kColumn = 167;
constexpr int32_t kTripleAttack = 168;
constexpr uint16_t kAttendantFlags = 0x9921;
constexpr int32_t kAttendantStateWord = 0x820;
constexpr int32_t kAttendantSound = 121;
constexpr int32_t kAttendantFrames[2] = {40, 44};
constexpr int32_t kAttendantOffsetX[2] = {80, -64};
constexpr int32_t kAttendantOffsetY = 64;

// Size of a map block in cells. At 16 fine units a cell these are the 2560 by 2208 of kBlockWidth
// and kBlockHeight.
constexpr int32_t kBlockColumns = 160;
constexpr int32_t kBlockRows = 138;
constexpr int32_t kDestX[8] = {89, 85, 95, 97, 111, 115, 103, 105};
constexpr int32_t kDestY[8] = {76, 72, 74, 69, 72, 75, 72, 69};

// The row is the level from WingLevel and the column the wing phase. Higher rows start the beat
// 36, 37, 38 more often within the 16 phases: once in row 0, twice in row 2, three times in row 4
// and five times in row 5.
constexpr std::array<std::array<int32_t, 16>, 6> kWingFrames = {{
    {36, 37, 38, 39, 39, 39, 39, 39, 39, 39, 39, 39, 39, 39, 39, 39},
    {36, 37, 38, 39, 39, 39, 39, 39, 39, 39, 39, 39, 39, 39, 39, 39},
    {36, 37, 38, 39, 39, 39, 39, 39, 36, 37, 38, 39, 39, 39, 39, 39},
    {36, 37, 38, 39, 39, 39, 39, 39, 36, 37, 38, 39, 39, 39, 39, 39},
    {36, 37, 38, 36, 37, 38, 39, 39, 39, 39, 36, 37, 38, 39, 39, 39},
    {36, 37, 38, 36, 37, 38, 36, 37, 38, 36, 37, 38, 36, 37, 38, 37},
}};

constexpr int32_t kShake[4] = {0, 1, 3, 2};
constexpr uint16_t kShakeFrames = 128;
// Timer units for which the normal palette stands after each white flash, so the number of entries
// is also the number of flashes.
constexpr uint16_t kFlashHolds[16] = {10, 8, 2, 2, 8, 12, 8, 6, 3, 2, 2, 2, 2, 2, 2, 2};
constexpr int32_t kDeathSound = 145;
constexpr int kTintSteps = 64;
constexpr Colour kWhite = Rgb(255, 255, 255);
constexpr int32_t kBlockWidth = 2560;
constexpr int32_t kBlockHeight = 2208;
constexpr int32_t kCorpseHeight = -256;
constexpr int32_t kCorpseSpacing = 128;

// x and y are fine positions within the map block, while dx and dz count steps of kCorpseSpacing
// from the head, one entry for each tail part.
struct Corpse {
  int32_t x, y, frame;
  int32_t dx[kTailParts], dz[kTailParts], tail_frames[kTailParts];
};
constexpr Corpse kCorpseOfFirst = {1408, 1040, 49, {-1, 1, 0, 0}, {0, 0, 1, 0}, {48, 50, 51, 47}};
constexpr Corpse kCorpseOfSecond = {1600, 976, 44, {1, 0, 0, 0}, {0, 1, 0, 0}, {45, 46, 47, 47}};

void DropControl(BC& a, uint16_t bits) {
  a.SetU16(BC::kControl, static_cast<uint16_t>(a.U16(BC::kControl) & ~bits));
}

// Anything outside slot 6 counts as the second boss for destinations, corpse and partner.
bool IsFirstBoss(const BC& a) {
  return static_cast<size_t>(SlotNumber(a)) == kFirstBoss;
}

// Tail part n (1-4) along the +0x38 links from the head; kNoSprite past the chain.
int32_t TailPart(int32_t head, int32_t n) {
  // The index is checked before each read, so a broken link gives kNoSprite and never reads
  // outside the records. With n = 0 the head itself comes back.
  int32_t record = head;
  for (int32_t k = 0; k < n; ++k) {
    if (record < 0 || record >= static_cast<int32_t>(GameState::kActorSlots)) return kNoSprite;
    record = SpriteField(record, kTailLink);
  }
  return record >= 0 && record < static_cast<int32_t>(GameState::kActorSlots) ? record : kNoSprite;
}

int32_t FloorTo16(int32_t v) {
  // Clearing the low four bits rounds down for negative values as well: 807 becomes 800 and -1
  // becomes -16.
  return v & ~15;
}

// Puts the part at i thirds of the line from the head to the last part and swings it sideways, in
// x only. With the head at x 1000, the last part at 1300, i = 1, angle 90 and amplitude 10, it
// lands at 1100 + 10 = 1110. The angle grows by 4 a call, so a full swing takes 90 calls.
void PlaceSwingingPart(int32_t head, int32_t part, int32_t last, int32_t i, int32_t amplitude) {
  const int64_t hx = SpriteField(head, F::kFineX);
  const int64_t hy = SpriteField(head, F::kFineY);
  // The products are formed in 64 bits, so widely separated positions cannot overflow before the
  // division.
  const int64_t x = hx + (SpriteField(last, F::kFineX) - hx) * i / 3;
  const int64_t y = hy + (SpriteField(last, F::kFineY) - hy) * i / 3;
  const int32_t angle = SpriteField(part, kSwingAngle);
  const auto swing = static_cast<int32_t>(std::sin(angle * kPerDegree) * amplitude);
  SetSpriteField(part, F::kFineX, static_cast<int32_t>(x + swing));
  SetSpriteField(part, F::kFineY, static_cast<int32_t>(y));
  SetSpriteField(part, kSwingAngle, (angle + 4) % 360);
}

void FreeFlightPath(int32_t head) {
  FreeSplineWork(SpriteField(head, kFlightPath));
  // The number is wiped because the curve may now be handed to another flight.
  SetSpriteField(head, kFlightPath, -1);
}

// The flight's frame: the point of its curve; after the last step it lands on its cell.
void Fly(BC& a) {
  const int32_t head = HeadOf(a);
  const int32_t step = SpriteField(head, kFlightStep);
  double x = SpriteField(head, F::kFineX);
  double y = SpriteField(head, F::kFineY);
  // Runs for steps 0 to 32, and the last one evaluates the curve at its end, 1.0.
  EvalSpline(SpriteField(head, kFlightPath), step * kFlightStepLength, &x, &y);
  SetSpriteField(head, F::kFineX, static_cast<int32_t>(x));
  SetSpriteField(head, F::kFineY, static_cast<int32_t>(y));
  // UpdateBoss109 returns straight after a flight frame, so the tail has to be moved along here.
  Boss109Animate(a, true, true);
  if (step < kFlightSteps) {
    SetSpriteField(head, kFlightStep, step + 1);
    return;
  }
  FreeFlightPath(head);
  // The position is set once more from the cell, so it equals the destination exactly whatever the
  // conversion from double gave. StartFlight relies on this when it compares positions.
  SetSpriteField(head, F::kFineX, SpriteField(head, F::kCellX) * 16);
  SetSpriteField(head, F::kFineY, SpriteField(head, F::kCellY) * 16);
  SetActorState(a, S::kRest);
  ResetSpriteFrame(a);
  a.SetU16(BC::kTarget, BC::kNone);
  a.SetU16(BC::kStateFrame, static_cast<uint16_t>(a.U8(BC::kSpeedClass) * 4));
  a.SetU16(BC::kControl,
           static_cast<uint16_t>(
               (a.U16(BC::kControl) & ~(BattleControl::kApproaching | BattleControl::kAutomatic)) |
               BattleControl::kActsAlone));
}

// A new flight to one of the boss's four destinations, unless it already stands there. The
// first boss takes destinations 0-3; a boss in any other slot takes 4-7, so that the index
// stays inside the table.
void StartFlight(BC& a) {
  const int32_t head = HeadOf(a);
  const int32_t i = Random(4) + (IsFirstBoss(a) ? 0 : 4);
  // Destinations are cells within the boss's map block. In block column 1 the first one is (89 +
  // 160) * 16 = 3984.
  const int32_t to_x = (kDestX[i] + SpriteField(head, kBlockX) * kBlockColumns) * 16;
  const int32_t to_y = (kDestY[i] + SpriteField(head, kBlockY) * kBlockRows) * 16;
  const int32_t from_x = SpriteField(head, F::kFineX);
  const int32_t from_y = SpriteField(head, F::kFineY);
  // Tested before a curve is taken, so a boss already in place holds none and keeps its state.
  if (to_x == from_x && to_y == from_y) return;
  const int32_t path = AllocSplineWork();
  if (path < 0) return;  // every curve taken: no flight this time
  const double xs[3] = {static_cast<double>(from_x), static_cast<double>((from_x + to_x) / 2),
                        static_cast<double>(to_x)};
  // The middle point lies 32 units further in y than halfway, which bows the path instead of
  // leaving it straight.
  const double ys[3] = {static_cast<double>(from_y), static_cast<double>((from_y + to_y) / 2 + 32),
                        static_cast<double>(to_y)};
  SetSplinePoints(path, xs, ys, 3);
  // The cell names the destination from take-off on, while the fine position still travels; Fly
  // lands on this cell.
  SetSpriteField(head, F::kCellX, to_x / 16);
  SetSpriteField(head, F::kCellY, to_y / 16);
  SetSpriteField(head, kFlightPath, path);
  SetSpriteField(head, kFlightStep, 0);
  SetActorState(a, kFlying);
}

BC& OtherBoss(const BC& a) {
  return BattleChars[IsFirstBoss(a) ? kFirstBoss + 1 : kFirstBoss];
}

bool AttendantsDefeated() {
  for (const size_t s : kAttendants) {
    if ((BattleChars[s].U16(BC::kBattleFlags) & BattleFlag::kDead) == 0) return false;
  }
  return true;
}

// An attendant still on its curve from an earlier call is not ready, so SendAttendants does not
// start a second flight over the first.
bool AttendantsReady() {
  for (const size_t s : kAttendants) {
    const BC& att = BattleChars[s];
    if (att.U32(BC::kHp) == 0 || att.U8(BC::kState) == S::kSplinePath) return false;
  }
  return true;
}

// The attendants leave their own business and fly a curve around the boss while it casts.
void SendAttendants(const BC& boss) {
  for (const size_t s : kAttendants) {
    BC& att = BattleChars[s];
    DropControl(att, BattleControl::kActsAlone | BattleControl::kAutomatic);
    // A step in progress is completed first, so that the curve below starts from a settled
    // position.
    FinishStep(att);
    SetActorState(att, S::kSplinePath);
    att.SetU16(BC::kBattleFlags, att.U16(BC::kBattleFlags) | kAttendantFlags);
    att.SetU16(BC::kWait, 0);
    const int32_t body = HeadOf(att);
    SetSpriteField(body, BossField::kStateWord,
                   SpriteField(body, BossField::kStateWord) | kAttendantStateWord);
  }
  Hooks.play_se(kAttendantSound, true, false, 0);
  const int32_t boss_head = HeadOf(boss);
  const int32_t bx = SpriteField(boss_head, F::kFineX);
  const int32_t by = SpriteField(boss_head, F::kFineY);
  for (size_t n = 0; n < 2; ++n) {
    const BC& att = BattleChars[kAttendants[n]];
    const int32_t body = HeadOf(att);
    const int32_t holder = FindFreeEffectSpriteIndex();
    if (holder == kNoSprite) continue;
    // The attendant's record keeps the number of its holder and the slot of the boss; the holder
    // in turn keeps the curve.
    SetSpriteField(body, F::kW34, holder);
    SetSpriteField(body, F::kW38, SlotNumber(boss));
    InitSpriteFromTemplate(holder, body);
    // The holder was initialised from the attendant's body, so it is hidden to avoid a second
    // image and cut off from the body's linked parts.
    SetSpriteField(holder, F::kAttributes, SpriteField(holder, F::kAttributes) | kSpriteHidden);
    SetSpriteField(holder, F::kW24, 0);
    SetSpriteField(holder, F::kLink, kNoSprite);
    const int32_t path = AllocSplineWork();
    SetSpriteField(holder, F::kW34, path);
    if (path >= 0) {
      // The curve leads from the attendant's place through the boss to a point beside it. With the
      // boss at x 2000, slot 8 ends at 2080 and slot 9 at 1936, both 64 further in y.
      const double xs[3] = {static_cast<double>(SpriteField(body, F::kFineX)),
                            static_cast<double>(bx),
                            static_cast<double>(bx + kAttendantOffsetX[n])};
      const double ys[3] = {static_cast<double>(SpriteField(body, F::kFineY)),
                            static_cast<double>(by), static_cast<double>(by + kAttendantOffsetY)};
      SetSplinePoints(path, xs, ys, 3);
    }
    SetSpriteField(body, F::kFrame, kAttendantFrames[n]);
  }
}

// The level rises as the casting counter falls. At counter 25 most moves give 3, since 25 is first
// below 30 in the third place, but kFinalCast gives 4, as its second limit is already 30.
int32_t WingLevel(int32_t move, int32_t counter) {
  static constexpr int32_t kNear[] = {10, 20, 30, 40, 60};
  static constexpr int32_t kFinal[] = {10, 30, 60, 80, 100};
  const int32_t* limits = move == kFinalCast ? kFinal : kNear;
  for (int32_t level = 0; level < 5; ++level) {
    if (counter < limits[level]) return 5 - level;
  }
  return 0;
}

void BeatWings(const BC& a) {
  const int32_t head = HeadOf(a);
  const int32_t move = a.U16(BC::kMove);
  const int32_t frame = SpriteField(head, F::kFrame);
  if (move == kShockWave) {
    // Moves on one group of four frames and keeps the place within it: 5 goes to 9, then 13, then
    // 1.
    SetSpriteField(head, F::kFrame, ((frame & ~3) + 4) % 16 | (frame & 3));
    return;
  }
  // Other moves leave the head's frame and the wing phase alone.
  if (move != kColumn && move != kTripleAttack && move != kFinalCast) return;
  const int32_t level = WingLevel(move, a.U16(BC::kStateFrame));
  // The remainder on the unsigned value keeps the column inside the table whatever the record
  // holds.
  const auto phase = static_cast<uint32_t>(SpriteField(head, kWingPhase)) % 16;
  SetSpriteField(head, F::kFrame, kWingFrames[static_cast<size_t>(level)][phase]);
  SetSpriteField(head, kWingPhase, static_cast<int32_t>((phase + 1) % 16));
}

void TintToWhite(int k) {
  // k runs from 0 to kTintSteps and is turned into a share of white: 16 of 64 is 0.25.
  TintPaletteRange(16, 192, static_cast<double>(k) / kTintSteps, kWhite);
  UploadAndHold(2);
}

void LayOutCorpse(const BC& a) {
  const int32_t head = HeadOf(a);
  const Corpse& c = IsFirstBoss(a) ? kCorpseOfFirst : kCorpseOfSecond;
  const int32_t x = SpriteField(head, kBlockX) * kBlockWidth + c.x;
  const int32_t y = SpriteField(head, kBlockY) * kBlockHeight + c.y;
  SetSpriteField(head, F::kFineX, x);
  SetSpriteField(head, F::kFineY, y);
  SetSpriteField(head, F::kHeight, kCorpseHeight);
  SetSpriteField(head, F::kFrame, c.frame);
  // For the first boss in block 0 the head lies at 1408, 1040. Part 1 goes to x 1280, part 2 to
  // 1536, and part 3 stays at 1408 but gets height -128 instead of -256.
  for (int32_t n = 0; n < kTailParts; ++n) {
    const int32_t part = TailPart(head, n + 1);
    if (part == kNoSprite) break;
    SetSpriteField(part, F::kFineX, x + c.dx[n] * kCorpseSpacing);
    SetSpriteField(part, F::kFineY, y);
    SetSpriteField(part, F::kHeight, kCorpseHeight + c.dz[n] * kCorpseSpacing);
    // The corpse frames of the tail parts continue those of the head, so they need the head's
    // pattern base and chip bank as well.
    SetSpriteField(part, F::kPatternBase, SpriteField(head, F::kPatternBase));
    SetSpriteField(part, F::kChipBank, SpriteField(head, F::kChipBank));
    SetSpriteField(part, F::kFrame, c.tail_frames[n]);
  }
}

void DeathScene(BC& a) {
  // The whole scene plays within this one call. The copy is what brings the normal palette back
  // after each flash.
  const Palette saved = WorkPalette;
  for (const uint16_t hold : kFlashHolds) {
    SetTintTarget(kWhite);
    UploadAndHold(1);
    WorkPalette = saved;
    UploadAndHold(hold);
  }
  Hooks.play_se(kDeathSound, true, false, 0);
  for (int k = 0; k <= kTintSteps; ++k) TintToWhite(k);
  SetSpriteField(HeadOf(a), F::kFrame, 20);
  // The boss is marked defeated and its body rearranged while the palette is at full white,
  // between the two fades. Moving these lines would let the change from standing boss to corpse be
  // seen.
  MarkDefeated(a);
  LayOutCorpse(a);
  HoldRendering(120);
  for (int k = kTintSteps; k >= 0; --k) TintToWhite(k);
}

// The death set-up: a flight in progress lets its path go. The shake's base is always the fine
// position the boss died at.
void StartDying109(BC& a) {
  if (a.U32(BC::kHp) != 0) return;
  const uint16_t flags = a.U16(BC::kBattleFlags);
  // Done once, at the start of dying. In later frames the position is already shaken, and taking
  // it again would shift the base.
  if ((flags & (BattleFlag::kDying | BattleFlag::kDead)) == 0) {
    const int32_t head = HeadOf(a);
    // Dying replaces the flying state, so Fly would not run again to release the curve.
    if (a.U8(BC::kState) == kFlying) FreeFlightPath(head);
    // From here on the cell fields hold fine units, not cells; Boss109Flash reads the x as the
    // centre of its shaking.
    SetSpriteField(head, F::kCellX, SpriteField(head, F::kFineX));
    SetSpriteField(head, F::kCellY, SpriteField(head, F::kFineY));
  }
  // Has to come last, since it changes the flags and the state that the tests above depend on.
  StartDyingAtZeroHp(a);
}

}  // namespace

void UpdateBoss109(BC& a) {
  if (!PassesExclusiveGate(a)) {
    if (InStates(a, {11, 12})) StepActorState(a);
    return;
  }
  // Ahead of the wait and the flight, so 0 HP takes effect even while the boss waits or is in the
  // air.
  StartDying109(a);
  if (const uint16_t wait = a.U16(BC::kWait); wait != 0) {
    // A waiting boss keeps its walk cycle going, but its tail does not swing.
    Boss109Animate(a, false, true);
    a.SetU16(BC::kWait, static_cast<uint16_t>(wait - 1));
    return;
  }
  // Comes before the queue is looked at, so a queued state waits until the boss has landed.
  if (a.U8(BC::kState) == kFlying) return Fly(a);
  TakeQueuedState(a, {1, 10, 11, 12, 13, 21, 22, 32, 35});
  if ((a.U16(BC::kControl) & BattleControl::kAutomatic) != 0) Boss109Attack(a);
  if (a.U8(BC::kState) == S::kDying) return Boss109Flash(a);
  if (a.U8(BC::kState) == S::kSupportCast) {
    Boss109Move(a);
  } else {
    StepActorState(a);
  }
  // One chance in four per frame while approaching, so the flights start at uneven intervals. A
  // draw may also name the place the boss already stands at, and then nothing happens.
  if ((a.U16(BC::kControl) & BattleControl::kApproaching) != 0 && Random(4) == 0) StartFlight(a);
  Boss109Animate(a, true, true);
}

void Boss109Animate(BC& a, bool move, bool animate) {
  if (InStates(a, {10, 11, 12, 21, 32, 35})) return;
  const int32_t head = HeadOf(a);
  // Tail part 3 is the fixed end of the swinging tail: it is aligned to 16 units, and parts 1 and
  // 2 are placed between it and the head. Without it there is nothing to place.
  const int32_t last = TailPart(head, 3);
  if (head == kNoSprite || last == kNoSprite) return;
  SetSpriteField(last, F::kFineX, FloorTo16(SpriteField(last, F::kFineX)));
  SetSpriteField(last, F::kFineY, FloorTo16(SpriteField(last, F::kFineY)));
  if (move) {
    const int32_t counter = std::clamp(SpriteField(head, kAnimCounter), 0, 100);
    // The swing widens with the counter: 0 gives 1, 45 gives 5, and from 90 on it stays at 10.
    const int32_t amplitude = std::min(1 + counter / 10, 10);
    for (int32_t i = 1; i <= 2; ++i) {
      if (const int32_t part = TailPart(head, i); part != kNoSprite) {
        PlaceSwingingPart(head, part, last, i, amplitude);
      }
    }
  }
  if (animate) {
    for (int32_t i = 1; i <= 3; ++i) {
      const int32_t part = TailPart(head, i);
      if (part != kNoSprite) StepActorAnim(static_cast<uint32_t>(part));
    }
  }
}

void Boss109Move(BC& a) {
  // False means that the cast was made or the target was lost, and the state may have changed, so
  // the wings are left alone.
  if (!CastStepCounts(a)) return;
  BeatWings(a);
}

void Boss109Attack(BC& a) {
  if (!MayChooseMove(a)) return;
  const int32_t self = SlotNumber(a);
  // With both attendants defeated, six tries in ten aim for the final cast. It is passed over
  // while the other boss is casting it, so the two do not prepare it together; the choice then
  // goes on below.
  if (Random(100) < 60 && AttendantsDefeated()) {
    const BC& other = OtherBoss(a);
    if (other.U8(BC::kState) != S::kSupportCast || other.U16(BC::kMove) != kFinalCast) {
      StartBossCast(a, kFinalCast, self, CastCounter(a, kFinalCast, 2));
      return;
    }
  }
  // One try in five that gets this far chooses nothing.
  if (Random(100) >= 80) return;
  switch (Random(10)) {
    case 0:
    case 1:
    case 2:
    case 5:
      StartBossCast(a, kShockWave, self, CastCounter(a, kShockWave, 2));
      // The aura is cast at once, while the shock wave itself still has its casting counter to run
      // down.
      CastMagic(a, self, kAura, false);
      return;
    case 3:
    case 4:
    case 7:
      // Both attendants must be alive and back from their last curve. Otherwise this draw is spent
      // without a cast.
      if (!AttendantsReady()) return;
      StartBossCast(a, kTripleAttack, self, CastCounter(a, kTripleAttack, 2));
      SendAttendants(a);
      return;
    // Draws 6, 8 and 9 come here, three in ten, against four for the shock wave and three for the
    // triple attack.
    default: {
      const int target = FindWeakestTarget(a, GetOpponentMask(a));
      if (target >= 0) StartBossCast(a, kColumn, target, CastCounter(a, kColumn, 2));
      return;
    }
  }
}

void Boss109Flash(BC& a) {
  // DeathScene marks the boss defeated, which stops the scene from starting again in the next
  // frame.
  if ((a.U16(BC::kBattleFlags) & BattleFlag::kDead) != 0) return;
  DropControl(a, BattleControl::kApproaching);
  const uint16_t counter = a.U16(BC::kStateFrame);
  if (counter == kShakeFrames) return DeathScene(a);
  const auto next = static_cast<uint16_t>(counter + 1);
  // The counter stops at kShakeFrames because the scene is started before this line.
  a.SetU16(BC::kStateFrame, next);
  // The offset is added to the stored base and not to the present x, so the shaking does not
  // drift. Each entry holds for two steps: 6 and 7 both give entry 3, an offset of 2.
  SetSpriteField(HeadOf(a), F::kFineX,
                 SpriteField(HeadOf(a), kShakeBaseX) + kShake[(next / 2) % 4]);
}

}  // namespace zr3
