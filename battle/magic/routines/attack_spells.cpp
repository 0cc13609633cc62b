// The attack spells' cast and update routines.
#include <cmath>

#include "battle/magic/effect_sprites.h"
#include "battle/magic/effect_steps.h"
#include "battle/magic/magic_hooks.h"
#include "battle/magic/routines/cast_common.h"
#include "battle/magic/routines/magic_routines.h"
#include "rules/curve_paths.h"

namespace zr3 {

namespace {

namespace F = EffectField;

constexpr int32_t kBoltAttributes = 0x440;
constexpr int32_t kBoltFrame = 4;
constexpr int32_t kStandingHeight = 16;
constexpr int32_t kBoltArc = 320;
constexpr int32_t kBoltFrames = 48;
constexpr int32_t kBoltEnd = 56;
constexpr double kPerBoltFrame = 0.020833333333333332;  // 1 / 48
// 48 of these steps make pi', so the sine is back at about 0 when the bolt lands.
constexpr double kArcStep = 0.06544984694791667;        // pi' / 48
constexpr int32_t kBoltQuake = 16;
constexpr int32_t kBoltEndSound = 100;
constexpr int32_t kBoltElement = 1;

}  // namespace

// Everything that can refuse the cast is checked before the first write. The task record and the
// part are only looked up until then, so an early return has nothing to give back, and the path
// comes last because it would have to be freed.
bool StartMagic001(BattleChar& caster_arg, int32_t target_slot, int32_t magic) {
  BattleChar& caster = CasterEntry(caster_arg);
  BattleChar* target = TargetEntry(target_slot);
  if (target == nullptr) return false;
  const int32_t from = BodyOf(caster);
  const int32_t to = BodyOf(*target);
  if (from == kNoSprite || to == kNoSprite) return false;
  MagicEffectTask* task = TakeMagicTask();
  if (task == nullptr) return false;
  const int32_t part = FindFreeEffectSpriteIndex();
  if (part == kNoSprite) return false;
  // Without a path the bolt could not fly: the cast is refused before anything is taken.
  const int32_t path = AllocSplineWork();
  if (path < 0) return false;

  // The copy comes first because it sets the frame and the sprite set itself; the fields written
  // below must override it.
  MakePartCopy(part, from);
  SetSpriteField(part, F::kW34, 0);
  // Seen only until the first update, which already sets the height to 20 from the arc.
  SetSpriteField(part, F::kHeight, kStandingHeight);
  SetFlightPath(path, from, to);
  SetSpriteField(part, F::kAttributes, kBoltAttributes);
  SetSpriteField(part, F::kFrame, kBoltFrame);

  StartMagicTask(*task, magic, &caster, target, part);
  // The update routine flies along this path and frees it at frame 48; work3 is the peak height of
  // the arc.
  task->work[1] = path;
  task->work[2] = 0;
  task->work[3] = kBoltArc;
  MagicHooks.load_effect_sprite(magic);
  return true;
}

// Frames 1 to 47 fly, 48 hits, 49 to 55 play the burst and 56 ends the effect.
void UpdateMagic001(MagicEffectTask& task) {
  const int32_t n = ++task.frame;
  const int32_t part = task.sprite;
  if (n == kBoltFrames) {
    // The flight branch does not run at this frame, so the height must be brought to the ground
    // here.
    SetSpriteField(part, F::kHeight, 0);
    MagicHit(task, kBoltElement);
    // No later frame reads the path, so it is freed exactly once, at the hit.
    FreeSplineWork(task.work[1]);
    Quake(kBoltQuake);
    SetSpriteField(part, F::kFrame, 0);
  } else if (n > kBoltFrames && n < kBoltEnd) {
    // Frames 50, 52 and 54 show patterns 1, 2 and 3; the odd frames keep the last one.
    if (n % 2 == 0) SetSpriteField(part, F::kFrame, (n - kBoltFrames) / 2);
  } else if (n == kBoltEnd) {
    SetSpriteField(part, F::kAttributes, SpriteField(part, F::kAttributes) | kSpriteFree);
    EndMagicEffect(task);
    EffectSE(kBoltEndSound);
    MagicBounce(task, kBoltElement);
  } else if (n < kBoltFrames) {
    MovePartAlongPath(part, task.work[1], n * kPerBoltFrame);
    // The arc is laid over the path's ground position: at frame 12 the height is 226, at frame 24
    // the full 320.
    const double height = std::sin(n * kArcStep) * task.work[3];
    SetSpriteField(part, F::kHeight, static_cast<int32_t>(std::trunc(height)));
  }
}

}  // namespace zr3
