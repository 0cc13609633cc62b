// The flying parts: projectiles out and back (154, 161, 165), the lasso over the opponents
// (159), hops and a straight dash onto the target (160, 162, 163), thrown objects (164, 188,
// 189) and the dash through up to eight targets with three afterimages (117).
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "battle/actors/action_queue.h"
#include "battle/magic/cast_magic.h"
#include "battle/magic/effect_sprites.h"
#include "battle/magic/effect_steps.h"
#include "battle/magic/magic_hooks.h"
#include "battle/magic/routines/attack_common.h"
#include "battle/magic/routines/cast_common.h"
#include "battle/magic/routines/magic_routines.h"
#include "engine/random.h"
#include "field/actors/route_search.h"
#include "rules/curve_paths.h"
#include "state/battle_actors.h"

namespace zr3 {

namespace {

namespace F = EffectField;

// Runs the moves in which a part, or the caster's own body, travels to opponents and strikes them.
// The start functions find the bodies, take a task and a part and, where the flight needs one, a
// spline path; the update functions turn task.frame into a position along that path or along a hop
// worked out afresh on each call. The task's work entries mean different things from move to move
// (path index, start point, arc height, hit latch or list of opponents), so a start and its update
// have to agree on them. Paths and parts are held until the final frames, where the update gives
// them back.
constexpr double kPiPrime = 3.1415926535;
constexpr int32_t kPartHeight = 16;
constexpr int32_t kPartSize = 16;
constexpr int32_t kShown = 0x440;
constexpr int32_t kHiddenPart = 0x442;
constexpr int32_t kFlightSound = 53;
constexpr double kOutReach = 200;
// Work entry of the path index for magics 154, 161 and 164 and those that share their starts.
// Magic 159 cannot use it, because its opponent list fills the entries from 1 up.
constexpr size_t kPath = 1;
// HopPoint reads the start point from these two entries, so a start function whose update hops or
// dashes with it has to fill both.
constexpr size_t kStartX = 4;
constexpr size_t kStartY = 5;

// Positions stay in doubles through the path and hop arithmetic; PartAt cuts them to whole units
// when it writes them to a part.
struct Point {
  double x, y;
};

Point FineOf(int32_t record) {
  return {static_cast<double>(SpriteField(record, F::kFineX)),
          static_cast<double>(SpriteField(record, F::kFineY))};
}

int32_t Trunc(double v) {
  return static_cast<int32_t>(std::trunc(v));
}

// A copy of the caster's body as the main part, at standing height; kNoSprite when none.
int32_t TakeFlyingPart(int32_t body, int32_t bank, int32_t patterns, int32_t attributes) {
  const int32_t part = TakePartCopy(body);
  if (part == kNoSprite) return kNoSprite;
  SetSpriteField(part, F::kChipBank, bank);
  SetSpriteField(part, F::kPatternBase, patterns);
  SetSpriteField(part, F::kAttributes, attributes);
  SetSpriteField(part, F::kW34, kPartSize);
  SetSpriteField(part, F::kHeight, kPartHeight);
  return part;
}

// The out-and-back path: caster, target, the turning point P and the caster again. P lies 200
// pixels from the caster toward the target and a further 16 + 8 x Random(4) outward in x, then
// in y.
void SetBoomerangPath(int32_t path, Point from, Point to) {
  const double dx = to.x - from.x;
  const double dy = to.y - from.y;
  const double length = std::sqrt(dx * dx + dy * dy);
  Point turn = from;
  // With both bodies on one spot there is no direction to normalise. The turning point then comes
  // from the outward offsets alone, which are positive because dx and dy count as >= 0.
  if (length != 0) {
    // For a target at (300, 400) from the caster the length is 500, so this step adds (120, 160)
    // before the random part.
    turn.x += kOutReach * dx / length;
    turn.y += kOutReach * dy / length;
  }
  const int32_t out_x = 16 + 8 * Random(4);
  turn.x += dx >= 0 ? out_x : -out_x;
  const int32_t out_y = 16 + 8 * Random(4);
  turn.y += dy >= 0 ? out_y : -out_y;
  const double xs[] = {from.x, to.x, turn.x, from.x};
  const double ys[] = {from.y, to.y, turn.y, from.y};
  SetSplinePoints(path, xs, ys, 4);
}

// Callers test only the caster pointer: once it is set, target, body and aim are set as well.
struct Flight {
  BattleChar* caster = nullptr;
  BattleChar* target = nullptr;
  int32_t body = kNoSprite;
  int32_t aim = kNoSprite;
};

// The caster's and target's entries and bodies; nullopt-like (caster null) when either is
// missing.
Flight FlightOf(BattleChar& caster_arg, int32_t target_slot) {
  Flight f;
  BattleChar& caster = CasterEntry(caster_arg);
  BattleChar* target = TargetEntry(target_slot);
  if (target == nullptr || BodyOf(caster) == kNoSprite || BodyOf(*target) == kNoSprite) return f;
  return {&caster, target, BodyOf(caster), BodyOf(*target)};
}

void PartAt(int32_t part, double x, double y) {
  SetSpriteField(part, F::kFineX, Trunc(x));
  SetSpriteField(part, F::kFineY, Trunc(y));
  // The cell is derived from the fine position, 16 units to a cell, so both always change together
  // here: x 100 gives cell 6.
  SetSpriteField(part, F::kCellX, Trunc(x) / 16);
  SetSpriteField(part, F::kCellY, Trunc(y) / 16);
}

// Frees the slot of the main part alone and follows no links. Magic 117, whose part heads a chain,
// uses FreeSpriteChain instead.
void ReleaseMainPart(MagicEffectTask& task) {
  SetSpriteField(task.sprite, F::kAttributes, kSpriteFree);
}

void Hit(MagicEffectTask& task) {
  if (task.caster != nullptr && task.target != nullptr) {
    MagicHooks.physical_damage(*task.caster, *task.target, true);
  }
}

// The hop's point at n of 16 from the start S (work4, work5) toward the target's body.
Point HopPoint(const MagicEffectTask& task, int32_t n) {
  // The target's position is read on each call while the start stays fixed, so the hop bends
  // toward a target that moves. From x 100 to 260, n = 4 gives 140 and n = 16 gives 260.
  const Point t = FineOf(BodyOfTask(task.target));
  const double sx = task.work[kStartX];
  const double sy = task.work[kStartY];
  return {sx - n * (sx - t.x) / 16, sy - n * (sy - t.y) / 16};
}

void HopTo(MagicEffectTask& task, int32_t n) {
  const Point p = HopPoint(task, n);
  PartAt(task.sprite, p.x, p.y);
  // Half a sine wave over the 16 steps: the arc adds nothing at n = 0, its full work3 at n = 8 and
  // nothing again at 16. W34 is the height it stands on.
  const double height = task.work[3] * std::sin(n * kPiPrime / 16);
  SetSpriteField(task.sprite, F::kHeight, Trunc(height) + SpriteField(task.sprite, F::kW34));
}

// The hop's frame by the slope of its arc over the step's length.
int32_t SlopeFrame(const MagicEffectTask& task, int32_t n) {
  const double h = task.work[3];
  const double rise = h * std::sin(n * kPiPrime / 16) - h * std::sin((n - 1) * kPiPrime / 16);
  const Point a = HopPoint(task, n);
  const Point b = HopPoint(task, n + 1);
  const double step = std::hypot(a.x - b.x, a.y - b.y);
  // Start and target on one spot give no ground distance to divide by, so the level frame is used.
  if (step == 0) return 3;
  // With an arc of 64 over 160 units a step covers 10. At n = 1 the rise is about 12.5, slope
  // 1.25, frame 1; at n = 8 it is about 1.2, slope 0.12, frame 3; at n = 15 it is about -12, slope
  // -1.2, frame 5.
  const double s = rise / step;
  if (s > 1.5) return 0;
  if (s > 0.5) return 1;
  if (s > 0.2) return 2;
  if (s > -0.2) return 3;
  if (s > -0.5) return 4;
  if (s > -1.5) return 5;
  return 6;
}

// Magic 117: legs of 50 frames, then the return leg from 400.
constexpr int32_t kLegFrames = 50;
constexpr int32_t kLegs = 8;
// Has to equal kLegs x kLegFrames, so that a full round of eight legs and a jump from an early end
// arrive at the same count.
constexpr int32_t kReturnLeg = 400;
constexpr double kDashReach = 256;
constexpr int32_t kDashTints[] = {20, 22};
constexpr int32_t kDashAttributes = 0x443;
constexpr int32_t kDashTint = 16;
constexpr int32_t kDrawVariant = 0x40;
// Entry 0 holds the path because entries 1 to 8 hold the opponents' slots.
constexpr size_t kDashPath = 0;

void LayDashLeg(MagicEffectTask& task, int32_t body, int32_t aim) {
  const Point b = FineOf(body);
  const Point t = FineOf(aim);
  const double dx = t.x - b.x;
  const double dy = t.y - b.y;
  const double length = std::sqrt(dx * dx + dy * dy);
  Point e = b;
  if (length != 0) {
    // The sum of both distances is at least the straight length, so a leg ends at the target or
    // beyond it. An offset of (60, 80) gives reach 256 and the end (153.6, 204.8); (300, 400)
    // gives reach 700 and the end (420, 560).
    const double reach = std::max(kDashReach, std::fabs(dx) + std::fabs(dy));
    e = {b.x + reach * dx / length, b.y + reach * dy / length};
  }
  const double xs[] = {b.x, (b.x + e.x) * 0.5, e.x};
  const double ys[] = {b.y, (b.y + e.y) * 0.5, e.y};
  SetSplinePoints(task.work[kDashPath], xs, ys, 3);
  const uint32_t direction = DirectionToward4(Trunc(b.x), Trunc(b.y), Trunc(e.x), Trunc(e.y));
  // A result of 8 or more is no facing, so the body keeps the one it has. The dash frame below is
  // taken from the facing, which is why it is set first.
  if (direction < 8) SetSpriteField(body, F::kFacing, static_cast<int32_t>(direction));
  SetSpriteField(body, F::kFrame, SpriteField(body, F::kFacing) / 2 + 24);
  AddAttributes(body, kDrawVariant);
  SetSpriteField(body, F::kW50, 0);
  SetSpriteField(body, F::kW24, 0);
  EffectSE(31);
}

// The part and the two records behind it trail the body 4, 8 and 12 steps behind.
void MoveDashImages(const MagicEffectTask& task, int32_t body, int32_t k) {
  int32_t image = task.sprite;
  for (int32_t i = 1; i <= 3 && image != kNoSprite; ++i) {
    // With k = 10 the images stand at steps 6, 2 and 0. The body stops at step 32, and the last
    // image catches up with it at k = 44, still within the leg.
    const int32_t step = Clamp(k - 4 * i, 0, 32);
    MovePartAlongPath(image, task.work[kDashPath], step / 32.0);
    SetSpriteField(image, F::kFrame, SpriteField(body, F::kFrame));
    ClearAttributes(image, kSpriteHidden);
    image = SpriteField(image, F::kLink);
  }
}

// Drops the afterimages and lays a straight path from where the last leg ended to the body's cell
// position times 16.
void StartReturnLeg(MagicEffectTask& task, int32_t body) {
  FreeSpriteChain(task.sprite);
  // The chain's slots are free from here on, so the task must not keep pointing at them.
  task.sprite = kNoSprite;
  const Point b = FineOf(body);
  const Point home = {SpriteField(body, F::kCellX) * 16.0, SpriteField(body, F::kCellY) * 16.0};
  const double xs[] = {b.x, (b.x + home.x) * 0.5, home.x};
  const double ys[] = {b.y, (b.y + home.y) * 0.5, home.y};
  SetSplinePoints(task.work[kDashPath], xs, ys, 3);
}

}  // namespace

bool StartMagic154(BattleChar& caster, int32_t target, int32_t magic) {
  return StartMagic161(caster, target, magic);
}

bool StartMagic161(BattleChar& caster_arg, int32_t target_slot, int32_t magic) {
  const Flight f = FlightOf(caster_arg, target_slot);
  if (f.caster == nullptr) return false;
  MagicEffectTask* task = TakeMagicTask();
  if (task == nullptr) return false;
  // Magic 154 comes through here with its own number. It loads its own picture set and keeps the
  // part hidden while the caster winds up; the others fly at once with common patterns.
  const bool own = magic == 154;
  const int32_t part =
      own ? TakeFlyingPart(f.body, kOwnSetBank, 1848, kHiddenPart)
          : TakeFlyingPart(f.body, kCommonSetBBank, magic == 165 ? 1724 : 1716, kShown);
  if (part == kNoSprite) return false;
  const int32_t path = AllocSplineWork();
  if (path < 0) {
    // The part is already taken when the path is asked for, so a refused cast has to give it back
    // here. The starts of 159, 164 and 117 do the same.
    SetSpriteField(part, F::kAttributes, kSpriteFree);
    return false;
  }
  SetBoomerangPath(path, FineOf(f.body), FineOf(f.aim));
  StartMagicTask(*task, magic, f.caster, f.target, part);
  task->work[kPath] = path;
  if (own) MagicHooks.load_effect_sprite(magic);
  return true;
}

bool StartMagic159(BattleChar& caster_arg, int32_t target_slot, int32_t magic) {
  BattleChar& caster = CasterEntry(caster_arg);
  const int32_t body = BodyOf(caster);
  if (body == kNoSprite) return false;
  MagicEffectTask* task = TakeMagicTask();
  if (task == nullptr) return false;
  const int32_t part = TakeFlyingPart(body, kOwnSetBank, kOwnSetPatterns, kHiddenPart);
  if (part == kNoSprite) return false;
  const int32_t path = AllocSplineWork();
  if (path < 0) {
    SetSpriteField(part, F::kAttributes, kSpriteFree);
    return false;
  }
  // Replaces the size that TakeFlyingPart stored there. UpdateMagic159 takes the path index from
  // this field.
  SetSpriteField(part, F::kW34, path);
  StoreOpponentSlots(*task, caster);
  // Room for each list entry plus the caster's place at both ends. Empty entries are skipped, so
  // three opponents make five points, and with none the path is simply home to home.
  double xs[kTaskListEntries + 2];
  double ys[kTaskListEntries + 2];
  int32_t count = 0;
  const Point home = FineOf(body);
  xs[count] = home.x;
  ys[count++] = home.y;
  for (size_t i = 1; i <= kTaskListEntries; ++i) {
    if (task->work[i] == kNoSprite) continue;
    const Point p = FineOf(BodyOf(BattleChars[static_cast<size_t>(task->work[i])]));
    xs[count] = p.x;
    ys[count++] = p.y;
  }
  xs[count] = home.x;
  ys[count++] = home.y;
  SetSplinePoints(path, xs, ys, count);
  StartMagicTask(*task, magic, &caster, TargetEntry(target_slot), part);
  MagicHooks.load_effect_sprite(magic);
  return true;
}

bool StartMagic160(BattleChar& caster_arg, int32_t target_slot, int32_t magic) {
  const Flight f = FlightOf(caster_arg, target_slot);
  if (f.caster == nullptr) return false;
  MagicEffectTask* task = TakeMagicTask();
  if (task == nullptr) return false;
  // Turns the facing into one of four sides with 8 patterns each: facing 6 is side 3 and adds 24.
  // Magic 163 has one pattern for all sides.
  const int32_t side = (SpriteField(f.body, F::kFacing) / 2) % 4;
  const int32_t patterns = magic == 163 ? 1704 : kCommonSetBPatterns + 8 * side;
  const int32_t part = TakeFlyingPart(f.body, kCommonSetBBank, patterns, kShown);
  if (part == kNoSprite) return false;
  StartMagicTask(*task, magic, f.caster, f.target, part);
  task->work[2] = 0;
  // Kept as the peak of the arc, which HopTo and SlopeFrame read back from work3.
  task->work[3] = FlightStep(f.body, f.aim);
  task->work[kStartX] = SpriteField(f.body, F::kFineX);
  task->work[kStartY] = SpriteField(f.body, F::kFineY);
  return true;
}

bool StartMagic162(BattleChar& caster_arg, int32_t target_slot, int32_t magic) {
  const Flight f = FlightOf(caster_arg, target_slot);
  if (f.caster == nullptr) return false;
  MagicEffectTask* task = TakeMagicTask();
  if (task == nullptr) return false;
  const int32_t part = TakeFlyingPart(f.body, kCommonSetBBank, 1696, kShown);
  if (part == kNoSprite) return false;
  const Point from = FineOf(f.body);
  const Point to = FineOf(f.aim);
  // The frame shows the direction at launch and is not changed in flight.
  SetSpriteField(part, F::kFrame,
                 static_cast<int32_t>(
                     DirectionToward8(Trunc(from.x), Trunc(from.y), Trunc(to.x), Trunc(to.y))));
  StartMagicTask(*task, magic, f.caster, f.target, part);
  task->work[2] = 0;
  task->work[kStartX] = Trunc(from.x);
  task->work[kStartY] = Trunc(from.y);
  return true;
}

bool StartMagic163(BattleChar& caster, int32_t target, int32_t magic) {
  return StartMagic160(caster, target, magic);
}

bool StartMagic164(BattleChar& caster_arg, int32_t target_slot, int32_t magic) {
  const Flight f = FlightOf(caster_arg, target_slot);
  if (f.caster == nullptr) return false;
  MagicEffectTask* task = TakeMagicTask();
  if (task == nullptr) return false;
  const int32_t part = TakeFlyingPart(f.body, kCommonSetBBank, magic == 188 ? 1713 : 1712, kShown);
  if (part == kNoSprite) return false;
  const int32_t path = AllocSplineWork();
  if (path < 0) {
    SetSpriteField(part, F::kAttributes, kSpriteFree);
    return false;
  }
  SetFlightPath(path, f.body, f.aim);
  StartMagicTask(*task, magic, f.caster, f.target, part);
  task->work[kPath] = path;
  task->work[2] = 0;
  task->work[3] = FlightStep(f.body, f.aim);
  return true;
}

// Takes a path and a chain of up to three afterimages, then lists the opponents. No path is laid
// yet; UpdateMagic117 lays one at the start of each leg.
bool StartMagic117(BattleChar& caster_arg, int32_t target_slot, int32_t magic) {
  BattleChar& caster = CasterEntry(caster_arg);
  const int32_t body = BodyOf(caster);
  if (body == kNoSprite) return false;
  MagicEffectTask* task = TakeMagicTask();
  if (task == nullptr) return false;
  const int32_t part = TakePartCopy(body);
  if (part == kNoSprite) return false;
  const int32_t path = AllocSplineWork();
  if (path < 0) {
    SetSpriteField(part, F::kAttributes, kSpriteFree);
    return false;
  }
  SetSpriteField(part, F::kAttributes, kDashAttributes);
  SetSpriteField(part, F::kTint, kDashTint);
  SetSpriteField(part, F::kW34, path);
  int32_t last = part;
  for (int32_t tint : kDashTints) {
    const int32_t image = FindFreeEffectSpriteIndex();
    // Running out of slots only shortens the trail. MoveDashImages follows the links and stops
    // where they end.
    if (image == kNoSprite) break;
    InitSpriteFromTemplate(image, part);
    // A copy takes the part's link too, which names the first copy by now: without this the
    // second copy would link back to the first and the chain would close on itself.
    SetSpriteField(image, F::kLink, kNoSprite);
    SetSpriteField(image, F::kTint, tint);
    SetSpriteField(last, F::kLink, image);
    last = image;
  }
  StoreOpponentSlots(*task, caster);
  StartMagicTask(*task, magic, &caster, TargetEntry(target_slot), part);
  task->work[kDashPath] = path;
  return true;
}

// The caster winds up to frame 19, the part flies in 20 to 67, the caster catches it up to 87, and
// frame 88 cleans up. The pose tables hold five entries for 20 frames, one per 4.
void UpdateMagic154(MagicEffectTask& task) {
  static constexpr int32_t kWindUp[] = {10, 10, 11, 12, 13};  // by n / 4 for n 1 to 19
  static constexpr int32_t kCatch[] = {12, 12, 11, 10, 10};   // by (n - 68) / 4
  const int32_t n = ++task.frame;
  const int32_t body = BodyOfTask(task.caster);
  const int32_t part = task.sprite;
  if (n < 20) {
    SetPose(body, kWindUp[n / 4]);
  } else if (n < 68) {
    ClearAttributes(part, kSpriteHidden);
    MovePartAlongPath(part, task.work[kPath], (n - 20) / 48.0);
    SetSpriteField(part, F::kFrame, (n / 4) % 4);
    EffectSESingle(kFlightSound);
  } else if (n < 88) {
    AddAttributes(part, kSpriteHidden);
    SetPose(body, kCatch[(n - 68) / 4]);
  }
  if (n < 88) {
    if (task.work[kLatch] == 0 && task.target != nullptr && Near8(part, BodyOf(*task.target))) {
      Blow(task, *task.target, 15, false);
      task.work[kLatch] = 1;
    }
    return;
  }
  // If the part came near the target no earlier, the blow is dealt now; the latch keeps it from
  // landing twice.
  if (task.work[kLatch] == 0 && task.target != nullptr) Blow(task, *task.target, 12);
  FreeSplineWork(task.work[kPath]);
  ReleaseMainPart(task);
  EndMagicEffect(task);
}

void UpdateMagic159(MagicEffectTask& task) {
  const int32_t n = ++task.frame;
  const int32_t body = BodyOfTask(task.caster);
  const int32_t part = task.sprite;
  const int32_t path = SpriteField(part, F::kW34);
  // Strikes the listed opponents, either those near the part or all that remain. A struck slot is
  // emptied in the task's own list through the reference, so nobody is hit twice.
  auto strike = [&task](bool only_near) {
    for (size_t i = 1; i <= kTaskListEntries; ++i) {
      int32_t& slot = task.work[i];
      if (slot == kNoSprite || task.caster == nullptr) continue;
      BattleChar& victim = BattleChars[static_cast<size_t>(slot)];
      if (only_near && !Near8(task.sprite, BodyOf(victim))) continue;
      MagicHooks.physical_damage(*task.caster, victim, true);
      slot = kNoSprite;
    }
  };
  if (n < 16) {
    SetPose(body, 6);
  } else if (n < 112) {
    ClearAttributes(part, kSpriteHidden);
    SetPose(body, 7);
    MovePartAlongPath(part, path, (n - 16) / 96.0);
    SetSpriteField(part, F::kFrame, (n / 4) % 4);
    EffectSESingle(kFlightSound);
    strike(true);
  } else if (n < 128) {
    AddAttributes(part, kSpriteHidden);
    SetPose(body, 8);
  } else {
    // Opponents the part did not come near during the flight are struck now, before the part and
    // path are given back.
    strike(false);
    ReleaseMainPart(task);
    FreeSplineWork(path);
    EndMagicEffect(task);
  }
}

void UpdateMagic160(MagicEffectTask& task) {
  const int32_t n = ++task.frame;
  if (n < 16) {
    HopTo(task, n);
    SetSpriteField(task.sprite, F::kFrame, SlopeFrame(task, n));
    return;
  }
  // Must be read before Hit changes it. The wide signed type keeps the later difference correct
  // even if the target's HP went up.
  const int64_t hp_before = task.target != nullptr ? task.target->U32(BattleChar::kHp) : 0;
  Hit(task);
  ReleaseMainPart(task);
  task.flags |= kTaskFree;
  if (ActionInProgress != 0 || task.target == nullptr) return;
  const int64_t hp_after = task.target->U32(BattleChar::kHp);
  // The strength of the follow-up grows with the damage: 57 HP lost gives 6, and no loss gives 1.
  ChainMove(task, static_cast<int32_t>((hp_before - hp_after) / 10 + 1));
}

void UpdateMagic161(MagicEffectTask& task) {
  const int32_t n = ++task.frame;
  const int32_t part = task.sprite;
  if (n < 48) {
    MovePartAlongPath(part, task.work[kPath], n / 48.0);
    SetSpriteField(part, F::kFrame, (n / 4) % 4);
    EffectSESingle(kFlightSound);
    // Nearness is tested on each step of the flight, but the latch lets only the first contact
    // count. A flight without contact strikes in frame 48 below.
    if (task.work[kLatch] == 0 && Near8(part, BodyOfTask(task.target))) {
      Hit(task);
      task.work[kLatch] = 1;
    }
    return;
  }
  if (task.work[kLatch] == 0) Hit(task);
  FreeSplineWork(task.work[kPath]);
  ReleaseMainPart(task);
  EndMagicEffect(task);
  ChainMove(task, 10);
}

void UpdateMagic162(MagicEffectTask& task) {
  const int32_t part = task.sprite;
  if (++task.frame >= 8) {
    Hit(task);
    ReleaseMainPart(task);
    task.flags |= kTaskFree;
    return;
  }
  Point p = HopPoint(task, task.frame);
  // Skips points less than 8 units from where the part stands, so short dashes take fewer updates.
  // With the target 32 units away in x, points lie 2 apart and the first call goes straight to
  // count 4. The skipped counts stay in task.frame and bring the hit forward.
  while (std::abs(SpriteField(part, F::kFineX) - Trunc(p.x)) +
                 std::abs(SpriteField(part, F::kFineY) - Trunc(p.y)) <
             8 &&
         task.frame < 8) {
    p = HopPoint(task, ++task.frame);
  }
  PartAt(part, p.x, p.y);
}

// The part hops for 15 frames, strikes in frame 16 and stays on the ground while four more
// pictures play, one each in frames 16, 20, 24 and 28. It is freed in 32.
void UpdateMagic163(MagicEffectTask& task) {
  const int32_t n = ++task.frame;
  const int32_t part = task.sprite;
  if (n < 16) {
    HopTo(task, n);
  } else if (n == 16) {
    SetSpriteField(part, F::kHeight, 0);
    Hit(task);
    EffectSE(9);
    SetSpriteField(part, F::kFrame, SpriteField(part, F::kFrame) + 1);
  } else if (n == 20 || n == 24 || n == 28) {
    SetSpriteField(part, F::kFrame, SpriteField(part, F::kFrame) + 1);
  } else if (n == 32) {
    ReleaseMainPart(task);
    task.flags |= kTaskFree;
  }
}

void UpdateMagic164(MagicEffectTask& task) {
  const int32_t n = ++task.frame;
  const int32_t part = task.sprite;
  if (n < 16) {
    MovePartAlongPath(part, task.work[kPath], n / 16.0);
    const double height = std::sin(n * kPiPrime / 16) * task.work[3];
    SetSpriteField(part, F::kHeight, Trunc(height) + SpriteField(part, F::kW34));
  } else if (n == 16) {
    SetSpriteField(part, F::kHeight, 0);
    ReleaseMainPart(task);
    // These two throws deal no damage themselves: they end here and have the caster cast magic 12
    // or 8 at its stored target. The return below keeps them out of the hit and of frame 20, as
    // their path is already freed.
    if (task.magic_id == 188 || task.magic_id == 189) {
      const int32_t follow = task.magic_id == 188 ? 12 : 8;
      EndMagicEffect(task);
      FreeSplineWork(task.work[kPath]);
      if (task.caster == nullptr) return;
      BattleChar& caster = *task.caster;
      caster.SetU16(BattleChar::kMove, static_cast<uint16_t>(follow));
      if (CastMagic(caster, caster.U16(BattleChar::kTarget), follow, false)) {
        MagicHooks.queue_actor_action(caster);
      }
      return;
    }
    // Leaving early skips only the hit. The count goes on, and frame 20 still frees the path and
    // ends the effect.
    if (task.caster == nullptr || task.target == nullptr) return;
    BattleChar& target = *task.target;
    // The knock-back is tried only when the damage call reports true, and the target changes state
    // only when the knock-back does too. The part's facing can still be read, since releasing it
    // overwrote just the attributes.
    if (MagicHooks.physical_damage(*task.caster, target, true) &&
        MagicHooks.knock_back(target, static_cast<uint32_t>(SpriteField(part, F::kFacing)))) {
      MagicHooks.push_actor_state(target, 11);
      target.SetU16(BattleChar::kBattleFlags,
                    target.U16(BattleChar::kBattleFlags) | BattleFlag::kKnockedBack);
      target.SetU16(BattleChar::kStateFrame, 0);
      target.SetU16(BattleChar::kWait, 2);
    }
  } else if (n == 20) {
    FreeSplineWork(task.work[kPath]);
    EndMagicEffect(task);
  }
}

void UpdateMagic117(MagicEffectTask& task) {
  // Counts in twos, so a leg of 50 takes 25 updates and k is always even.
  const int32_t n = task.frame += 2;
  const int32_t body = BodyOfTask(task.caster);
  int32_t leg = n / kLegFrames;
  int32_t k = n % kLegFrames;
  // Each leg lays its path on its first update: leg 0 starts at n = 2, the others at k = 0.
  const bool first = k == 0 || n == 2;
  if (leg < kLegs && first) {
    const int32_t slot = task.work[static_cast<size_t>(leg) + 1];
    if (slot == kNoSprite) {
      // The first empty entry ends the round. Leg and k are set along with the count, so the
      // return leg starts in this same update.
      task.frame = kReturnLeg;
      leg = kLegs;
      k = 0;
    } else {
      LayDashLeg(task, body, BodyOf(BattleChars[static_cast<size_t>(slot)]));
    }
  }
  if (leg < kLegs) {
    int32_t& slot = task.work[static_cast<size_t>(leg) + 1];
    if (slot != kNoSprite) {
      BattleChar& victim = BattleChars[static_cast<size_t>(slot)];
      if (FineDistance(body, BodyOf(victim)) < 32) {
        SetPose(body, 15);
        Blow(task, victim, 11);
        Spark(task, slot);
        // Emptied so that the victim is struck once. The test for an empty entry above runs only
        // on a leg's first update, so the leg still plays out.
        slot = kNoSprite;
      }
    }
    MoveBodyAlongPath(body, task.work[kDashPath], Clamp(k, 0, 32) / 32.0);
    MoveDashImages(task, body, k);
    return;
  }
  if (k == 0) StartReturnLeg(task, body);
  SetPose(body, 7);
  // The body leaps home in an arc over the same 32 steps as the path.
  SetSpriteField(body, F::kHeight, Arc(64, 32, Clamp(k, 0, 32)));
  MoveBodyAlongPath(body, task.work[kDashPath], Clamp(k, 0, 32) / 32.0);
  // Reached at k = 34, after the last path position has been shown. Clears the attribute bit that
  // LayDashLeg set on the caster's body, which outlives the effect.
  if (k > 32) {
    FreeSplineWork(task.work[kDashPath]);
    GoHome(body);
    ClearAttributes(body, kDrawVariant);
    EndMagicEffect(task);
  }
}

}  // namespace zr3
