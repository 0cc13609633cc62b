// The lunges: the caster's own body leaps, charges or bounces at its target on a curve path and
// comes home, followed by two afterimages (magics 113, 116 and 143, 122, 131, 144).
#include <algorithm>
#include <cmath>

#include "battle/magic/effect_sprites.h"
#include "battle/magic/effect_steps.h"
#include "battle/magic/magic_hooks.h"
#include "battle/magic/routines/attack_common.h"
#include "battle/magic/routines/cast_common.h"
#include "battle/magic/routines/magic_routines.h"
#include "field/actors/route_search.h"
#include "rules/curve_paths.h"

namespace zr3 {

namespace {

namespace F = EffectField;

// Moves the caster's own sprite along a path to the target and back, in two halves. StartLunge
// claims a task and a spline path, turns the body and makes two afterimages. The update routines
// then add 2 to task.frame per call and choose a phase by its value, so their equality tests work
// on even frames. Path position 0 is where the caster stood and 1 is the far end. The task's work
// slots carry the path, the afterimages, the hit latch, the lift count in 5 and the target's saved
// frame in 6. Each update finishes through EndLunge, which frees the path.
constexpr size_t kPath = 1;
constexpr int32_t kAfterimageTints[] = {18, 20};
constexpr int32_t kAfterimageAttributes = 0x441;
// The value above without the kDrawVariant bit. Magic 144 adds that bit to its images when the
// dash starts at frame 100, together with the body.
constexpr int32_t kGroundAfterimageAttributes = 0x401;
constexpr int32_t kDrawVariant = 0x40;
constexpr double kReach = 256;
constexpr int32_t kVerticalStop = 16;
constexpr int32_t kLeapSound = 23;
constexpr int32_t kChargeSound = 31;
constexpr int32_t kStrikeQuake = 16;

struct Point {
  double x, y;
};

Point FineOf(int32_t record) {
  return {static_cast<double>(SpriteField(record, F::kFineX)),
          static_cast<double>(SpriteField(record, F::kFineY))};
}

// The middle point is the exact midpoint, so the path is a straight line: x from 100 to 356 gives
// 100, 228, 356. Leaps come from the sprite's height, not from the path.
void SetThreePointPath(int32_t path, Point from, Point to) {
  const double xs[] = {from.x, (from.x + to.x) * 0.5, to.x};
  const double ys[] = {from.y, (from.y + to.y) * 0.5, to.y};
  SetSplinePoints(path, xs, ys, 3);
}

// 256 pixels from the caster toward the target; the caster itself when both stand on one
// point.
Point ReachToward(Point from, Point to) {
  const double dx = to.x - from.x;
  const double dy = to.y - from.y;
  const double length = std::sqrt(dx * dx + dy * dy);
  // Guards the divisions below against a zero length.
  if (length == 0) return from;
  // The distance is fixed, so the path runs on past a nearer target. For an offset of (30, 40) the
  // length is 50 and the far end lies at (153.6, 204.8) from the caster.
  return {from.x + std::copysign(kReach * std::fabs(dx) / length, dx),
          from.y + std::copysign(kReach * std::fabs(dy) / length, dy)};
}

// The lunge's set-up: the path in work1, the caster's body turned and posed, two afterimages.
bool StartLunge(BattleChar& caster_arg, int32_t target_slot, int32_t magic) {
  BattleChar& caster = CasterEntry(caster_arg);
  BattleChar* target = TargetEntry(target_slot);
  if (target == nullptr) return false;
  const int32_t body = BodyOf(caster);
  const int32_t aim = BodyOf(*target);
  if (body == kNoSprite || aim == kNoSprite) return false;
  MagicEffectTask* task = TakeMagicTask();
  if (task == nullptr) return false;
  // The last step that can refuse the cast. The body's sprite is written only after it, so a
  // failed start leaves the caster's pose and facing alone.
  const int32_t path = AllocSplineWork();
  if (path < 0) return false;

  const Point from = FineOf(body);
  Point to = FineOf(aim);
  int32_t pose_base = 40;
  if (magic == 116 || magic == 143 || magic == 144) {
    to = ReachToward(from, to);
    pose_base = 24;
  } else if (magic == 122 || magic == 131) {
    // The body stops 16 short in y, on the caster's side of the target. From y 200 to a target at
    // 120 the path ends at 136 with facing 2; an equal y counts as not above, ending 16 less with
    // facing 6.
    const bool above = to.y < from.y;
    to.y += above ? kVerticalStop : -kVerticalStop;
    SetSpriteField(body, F::kFacing, above ? 2 : 6);
    if (magic == 131) pose_base = 0;
  }
  SetThreePointPath(path, from, to);
  if (magic != 122 && magic != 131) {
    const uint32_t direction =
        DirectionToward4(static_cast<int32_t>(from.x), static_cast<int32_t>(from.y),
                         static_cast<int32_t>(to.x), static_cast<int32_t>(to.y));
    // A result of 8 or more is no facing, and the body keeps the one it had.
    if (direction < 8) SetSpriteField(body, F::kFacing, static_cast<int32_t>(direction));
  }
  // Halving the facing gives a row offset: facing 6 with base 40 is frame 43, with base 24 frame
  // 27.
  SetSpriteField(body, F::kFrame, SpriteField(body, F::kFacing) / 2 + pose_base);
  SetSpriteField(body, F::kW50, 0);
  if (magic == 113 || magic == 116 || magic == 143) SetSpriteField(body, F::kW24, 0);
  if (magic == 116 || magic == 143) AddAttributes(body, kDrawVariant);

  for (size_t i = 0; i < 2; ++i) {
    const int32_t image = FindFreeEffectSpriteIndex();
    // A failed search is stored too, so later code can test the slot against kNoSprite; the lunge
    // runs with fewer images.
    task->work[kFirstAfterimage + i] = image;
    if (image == kNoSprite) continue;
    // Comes after the body's facing, frame and attributes are set, because the body is the
    // template. The fields below then replace what the image must not share with it.
    InitSpriteFromTemplate(image, body);
    SetSpriteField(image, F::kTint, kAfterimageTints[i]);
    SetSpriteField(image, F::kAttributes,
                   magic == 144 ? kGroundAfterimageAttributes : kAfterimageAttributes);
    SetSpriteField(image, F::kLink, kNoSprite);
  }
  StartMagicTask(*task, magic, &caster, target, kNoSprite);
  task->work[kPath] = path;
  return true;
}

// The end of every lunge: the path freed, the body home.
void EndLunge(MagicEffectTask& task, int32_t body) {
  FreeSplineWork(task.work[kPath]);
  GoHome(body);
  // Most updates have released the images in an earlier phase, some on every frame of it, so this
  // call must tolerate repetition.
  ReleaseAfterimages(task);
  EndMagicEffect(task);
}

void StrikeTarget(MagicEffectTask& task, int32_t k) {
  // Without a target there is no blow, but the spark still appears.
  if (task.target != nullptr) Blow(task, *task.target, k);
  Spark(task);
}

// The lunges that hit when the body comes within 16 pixels (Manhattan) of the target.
bool HitOnContact(MagicEffectTask& task, int32_t body, int32_t k) {
  // The latch limits the lunge to one blow. The distance is measured before the frame's move, so
  // it sees the position left by the previous update.
  if (task.work[kLatch] != 0 || FineDistance(body, BodyOfTask(task.target)) >= 16) return false;
  task.work[kLatch] = 1;
  SetPose(body, 15);
  PoseAfterimages(task, 7);
  StrikeTarget(task, k);
  return true;
}

// The thrown target: lifted on an arc of 96 unless it cannot be knocked about.
void LiftTarget(MagicEffectTask& task, int32_t steps, int32_t quake) {
  if (task.target == nullptr) return;
  // Returns before the counter moves, so such a target gets neither the lift and pose nor the
  // landing quake.
  if ((task.target->U16(BattleChar::kBattleFlags) & BattleFlag::kNoKnockback) != 0) return;
  const int32_t aim = BodyOf(*task.target);
  // Counts calls, not frames. With 16 steps and a first call at frame 224, the count reaches 16 at
  // frame 254; later calls are clamped to the arc's end and the quake does not repeat.
  const int32_t lift = ++task.work[5];
  SetSpriteField(aim, F::kHeight, Arc(96, steps, Clamp(lift, 0, steps)));
  SetPose(aim, 4);
  if (lift == steps) Quake(quake);
}

// Back along the path on an arc: k' steps of `steps` left.
void ComeBack(int32_t body, int32_t path, int32_t k, int32_t steps, int32_t height) {
  // Serves both directions: a rising k carries the body out, a falling k brings it home. With 32
  // steps, k = 16 is the middle of both path and arc.
  SetSpriteField(body, F::kHeight, Arc(height, steps, k));
  MoveBodyAlongPath(body, path, static_cast<double>(k) / steps);
}

}  // namespace

// StartLunge branches on the magic argument, so the id passed on, not the routine's name, selects
// the destination, pose and attributes.
bool StartMagic113(BattleChar& caster, int32_t target, int32_t magic) {
  return StartLunge(caster, target, magic);
}
bool StartMagic116(BattleChar& caster, int32_t target, int32_t magic) {
  return StartLunge(caster, target, magic);
}
bool StartMagic122(BattleChar& caster, int32_t target, int32_t magic) {
  return StartLunge(caster, target, magic);
}
bool StartMagic131(BattleChar& caster, int32_t target, int32_t magic) {
  return StartLunge(caster, target, magic);
}
bool StartMagic144(BattleChar& caster, int32_t target, int32_t magic) {
  return StartLunge(caster, target, magic);
}

// Out until frame 64, held at the far end until 78, back from 80 to 112, then a pause at home
// until the end at 130.
void UpdateMagic113(MagicEffectTask& task) {
  const int32_t n = task.frame += 2;
  const int32_t body = BodyOfTask(task.caster);
  const int32_t path = task.work[kPath];
  if (n == 2) EffectSE(kLeapSound);
  if (n < 80) {
    const int32_t k = Clamp(n, 0, 64);
    ComeBack(body, path, k, 64, 256);
    MoveAfterimages(task, path, k, 4, 64, 256);
    if (n == 64) {
      SetPose(body, 11);
      PoseAfterimages(task, 7);
      StrikeTarget(task, 13);
      Quake(kStrikeQuake);
    }
  } else if (n <= 112) {
    SetPose(body, 11);
    ComeBack(body, path, Clamp(112 - n, 0, 32), 32, 80);
    ReleaseAfterimages(task);
  } else if (n > 128) {
    EndLunge(task, body);
  }
}

void UpdateMagic116(MagicEffectTask& task) {
  const int32_t n = task.frame += 2;
  const int32_t body = BodyOfTask(task.caster);
  const int32_t path = task.work[kPath];
  if (n == 2) EffectSE(kChargeSound);
  // Runs in every phase, so contact also counts on the way back if none came earlier.
  HitOnContact(task, body, 12);
  if (n < 40) {
    MoveBodyAlongPath(body, path, Clamp(n, 0, 32) / 32.0);
    MoveAfterimages(task, path, n, 4, 32, 0);
  } else if (n <= 64) {
    SetPose(body, 7);
    ComeBack(body, path, Clamp(64 - n, 0, 32), 32, 64);
    ReleaseAfterimages(task);
  } else if (n > 112) {
    // The attribute was put on the caster's own sprite at the cast and would outlast the effect if
    // it were not taken off here.
    ClearAttributes(body, kDrawVariant);
    EndLunge(task, body);
  }
}

void UpdateMagic122(MagicEffectTask& task) {
  static constexpr int32_t kSwing[] = {6, 6, 10, 7, 8, 8, 11, 9};
  const int32_t n = task.frame += 2;
  const int32_t body = BodyOfTask(task.caster);
  const int32_t aim = BodyOfTask(task.target);
  const int32_t path = task.work[kPath];
  if (n <= 64) {
    const int32_t k = Clamp(n, 0, 64);
    ComeBack(body, path, k, 64, 128);
    MoveAfterimages(task, path, k, 4, 64, 128);
  } else if (n <= 190) {
    // Each pose lasts 4 frames, two updates, and the row repeats every 32. Poses 10 and 11 are the
    // ones that flash the target; the first comes at frame 72, just after the sound at 70.
    const int32_t pose = kSwing[(n / 4) % 8];
    SetPose(body, pose);
    if ((pose == 10 || pose == 11) && task.target != nullptr) HitFlash(*task.target);
    if (n == 70) EffectSE(33);
    ReleaseAfterimages(task);
  } else if (n <= 222) {
    // Pose 6 holds until frame 218; at 220 the quotient reaches 7 and pose 10 begins.
    SetPose(body, std::min((n - 192) / 4, 7) < 7 ? 6 : 10);
    // Must be saved before LiftTarget changes the target's pose at 224. The last phase puts it
    // back.
    task.work[6] = SpriteField(aim, F::kFrame);
  } else if (n <= 287) {
    if (n == 224) StrikeTarget(task, 13);
    SetPose(body, 11);
    LiftTarget(task, 16, 16);
  } else if (n <= 320) {
    SetPose(body, 11);
    SetSpriteField(aim, F::kHeight, 0);
    SetPose(aim, 5);
    ComeBack(body, path, Clamp(320 - n, 0, 32), 32, 80);
  } else {
    SetSpriteField(aim, F::kFrame, task.work[6]);
    EndLunge(task, body);
  }
}

void UpdateMagic131(MagicEffectTask& task) {
  const int32_t n = task.frame += 2;
  const int32_t body = BodyOfTask(task.caster);
  const int32_t aim = BodyOfTask(task.target);
  const int32_t path = task.work[kPath];
  if (n < 100) {
    SetPose(body, (n / 4) % 4);
    // k runs to 64, twice the arc's 32 steps, and std::abs turns any negative height upward. The
    // body starts moving after frame 16, the images after 38 and 44.
    SetSpriteField(body, F::kHeight, std::abs(Arc(32, 32, Clamp(n - 16, 0, 64))));
    for (size_t i = 0; i < 2; ++i) {
      const int32_t image = task.work[kFirstAfterimage + i];
      const int32_t delay = 6 * static_cast<int32_t>(i + 1);
      SetPose(image, (n / 4) % 4);
      SetSpriteField(image, F::kHeight, std::abs(Arc(32, 32, Clamp(n - delay - 32, 0, 64))));
    }
  } else if (n <= 198) {
    const int32_t k = Clamp(n - 100, 0, 64);
    ComeBack(body, path, k, 64, 128);
    for (size_t i = 0; i < 2; ++i) {
      int32_t& image = task.work[kFirstAfterimage + i];
      // The images trail by 4 and 8 frames. Their steps pass 64 at frames 170 and 174, where each
      // is released, while the body waits at the far end from 164.
      const int32_t step = n - 100 - 4 * static_cast<int32_t>(i + 1);
      if (step > 64) {
        ReleasePart(image);
      } else if (image != kNoSprite) {
        const int32_t j = Clamp(step, 0, 64);
        MovePartAlongPath(image, path, j / 64.0);
        SetSpriteField(image, F::kHeight, Arc(128, 64, j));
      }
    }
  } else if (n < 300) {
    if (n == 200) {
      SetPose(body, 7);
      ReleaseAfterimages(task);
      EffectSE(101);
      StrikeTarget(task, 15);
      Quake(16);
      // Saved after the blow but before the first LiftTarget call, which follows in this same
      // update; frame 300 restores it.
      task.work[6] = SpriteField(aim, F::kFrame);
    }
    LiftTarget(task, 32, 32);
  } else if (n <= 332) {
    if (n == 300) SetSpriteField(aim, F::kFrame, task.work[6]);
    SetPose(body, 7);
    ComeBack(body, path, Clamp(332 - n, 0, 32), 32, 80);
  } else {
    EndLunge(task, body);
  }
}

void UpdateMagic144(MagicEffectTask& task) {
  const int32_t n = task.frame += 2;
  const int32_t body = BodyOfTask(task.caster);
  const int32_t path = task.work[kPath];
  // Tested in every phase, with the latch allowing a single blow, as in HitOnContact but with body
  // pose 7.
  if (task.work[kLatch] == 0 && FineDistance(body, BodyOfTask(task.target)) < 16) {
    task.work[kLatch] = 1;
    SetPose(body, 7);
    PoseAfterimages(task, 7);
    StrikeTarget(task, 13);
  }
  if (n < 260) EffectSESingle(53);
  const int32_t sway = 10 + (n / 4) % 2;
  if (n < 100) {
    SetPose(body, sway);
    SetSpriteField(body, F::kHeight, Arc(64, 64, Clamp(n - 32, 0, 64)));
    for (size_t i = 0; i < 2; ++i) {
      const int32_t image = task.work[kFirstAfterimage + i];
      const int32_t delay = 6 * static_cast<int32_t>(i + 1);
      SetPose(image, sway);
      SetSpriteField(image, F::kHeight, Arc(64, 64, Clamp(n - delay - 32, 0, 64)));
    }
  } else if (n <= 162) {
    AddAttributes(body, kDrawVariant);
    SetPose(body, 14 + (n / 4) % 2);
    // The body arrives at frame 148. The images lag by 6 and 12 frames and arrive at 154 and 160,
    // still inside this phase.
    MoveBodyAlongPath(body, path, Clamp(n - 100, 0, 48) / 48.0);
    SetSpriteField(body, F::kHeight, 0);
    for (size_t i = 0; i < 2; ++i) {
      const int32_t image = task.work[kFirstAfterimage + i];
      if (image == kNoSprite) continue;
      const int32_t delay = 6 * static_cast<int32_t>(i + 1);
      MovePartAlongPath(image, path, Clamp(n - 100 - delay, 0, 48) / 48.0);
      AddAttributes(image, kDrawVariant);
      SetSpriteField(image, F::kHeight, 0);
      SetPose(image, sway);
    }
  } else if (n <= 240) {
    SetPose(body, sway);
    // k falls from 64 at frame 164 to 0 at 228; the clamp then keeps the body at home until 240,
    // when the draw attribute is removed.
    const int32_t k = Clamp(228 - n, 0, 64);
    ComeBack(body, path, k, 64, 64);
    if (n == 164) ReleaseAfterimages(task);
    if (n == 240) ClearAttributes(body, kDrawVariant);
  } else if (n <= 278) {
    SetPose(body, sway);
  } else if (n < 320) {
    SetPose(body, 10);
  } else {
    EndLunge(task, body);
  }
}

}  // namespace zr3
