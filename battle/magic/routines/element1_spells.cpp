// The attack spells of element 1 beyond the bolt: the shower of falling rocks (magic 2) and the
// rock dropped on one target (magic 4).
#include <array>

#include "battle/magic/effect_sprites.h"
#include "battle/magic/effect_steps.h"
#include "battle/magic/magic_hooks.h"
#include "battle/magic/routines/cast_common.h"
#include "battle/magic/routines/magic_routines.h"
#include "engine/random.h"
#include "state/battle_state.h"

namespace zr3 {

namespace {

namespace F = EffectField;

constexpr int32_t kElement = 1;

// Magic 2: seven rocks; the seventh lands on field cell (18, 20) first and alone deals the
// damage, once per landing.
constexpr int32_t kRocks = 7;
constexpr int32_t kDamagingRock = kRocks - 1;
// Doubled at the start, so the sixth rock waits 36 frames. They spread out the first fall only; a
// rock that is sent up again has no delay.
constexpr std::array<int32_t, 6> kRockDelays = {0, 7, 5, 11, 14, 18};
// Counted from frame 30, when the rocks begin to step: this rock starts to fall at frame 200,
// touches the ground at 239 and deals its damage at 240.
constexpr int32_t kDamagingRockDelay = 170;
constexpr int32_t kRockAttributes = 0x442;
constexpr int32_t kRockFrame = 8;
constexpr int32_t kRockHeight = 400;
constexpr int32_t kRampEnd = 30;
constexpr int32_t kShowerEnd = 300;
constexpr int32_t kLastFall = 170;
constexpr int32_t kRockQuake = 16;
constexpr int32_t kRockSound = 101;
constexpr int32_t kFadeCountdown = 15;
constexpr int32_t kDrawVariant = 0x40;

// The values of a rock's kW38 field. Those from 2 to 15 have no name and count the frames after an
// impact, so kRested has to stay above them.
enum RockStage : int32_t { kFalling = 0, kImpact = 1, kRested = 16 };

// A rock's random cell: 4 + 4 x Random(8) columns, then 8 + 4 x Random(3) rows in.
int32_t RandomRockColumn() {
  return 4 + 4 * Random(8);
}
int32_t RandomRockRow() {
  return 8 + 4 * Random(3);
}

void StepRock(MagicEffectTask& task, int32_t i, int32_t n) {
  const int32_t rock = task.work[static_cast<size_t>(i) + 1];
  if (rock == kNoSprite) return;
  // The wait comes before any stage, so a waiting rock keeps its height and speed untouched.
  const int32_t delay = SpriteField(rock, F::kW24);
  if (delay != 0) {
    SetSpriteField(rock, F::kW24, delay - 1);
    return;
  }
  const int32_t stage = SpriteField(rock, F::kW38);
  if (stage == kFalling) {
    // Takes back the attribute that stages 11 to 14 set before the rock was sent up again.
    ClearAttributes(rock, kDrawVariant);
    const int32_t speed = SpriteField(rock, F::kW50);
    // The speed grows by one a frame and half of it is taken off the height. From 400 with speed
    // 1, the drops 0, 1, 1, 2, 2 and so on add up to exactly 400 on the 40th frame.
    const int32_t height = SpriteField(rock, F::kHeight) - speed / 2;
    SetSpriteField(rock, F::kHeight, height);
    SetSpriteField(rock, F::kW50, speed + 1);
    if (height <= 0) {
      ClearAttributes(rock, kSpriteEffectPart);
      SetSpriteField(rock, F::kHeight, 0);
      SetSpriteField(rock, F::kW38, kImpact);
    }
  } else if (stage == kImpact) {
    // Runs on the frame after the rock touches the ground, and once per landing, because the stage
    // moves on in the same step.
    Quake(kRockQuake);
    if (i == kDamagingRock && task.caster != nullptr) {
      MagicHooks.area_magic_damage(*task.caster, kElement, TaskPower(task), true);
    }
    EffectSE(kRockSound);
    SetSpriteField(rock, F::kW38, stage + 1);
  } else if (stage <= 7) {
    SetSpriteField(rock, F::kW38, stage + 1);
  } else if (stage <= 10) {
    SetSpriteField(rock, F::kW38, stage + 1);
    AddAttributes(rock, kSpriteEffectPart);
  } else if (stage <= 14) {
    SetSpriteField(rock, F::kW38, stage + 1);
    if (i != kDamagingRock) AddAttributes(rock, kDrawVariant);
  } else if (stage == 15) {
    // Decides between another fall and rest. A round takes 55 frames, 40 falling and 15 on the
    // ground: a rock without delay lands at frames 69, 124 and 179 and comes here at 84, 139 and
    // 194, where it rests. The damaging rock comes here first at 254, so it falls a single time.
    if (n > kLastFall) {
      SetSpriteField(rock, F::kW38, kRested);
      SetSpriteField(rock, F::kW58, kFadeCountdown);
      return;
    }
    SetSpriteField(rock, F::kFineX, (BattleOriginX + RandomRockColumn()) * 16);
    SetSpriteField(rock, F::kFineY, (BattleOriginY + RandomRockRow()) * 16);
    // Height, speed and stage go back to their values from the cast. The speed must be reset with
    // the height, or the next fall would begin at the speed of the last landing.
    SetSpriteField(rock, F::kHeight, kRockHeight);
    SetSpriteField(rock, F::kW24, 0);
    SetSpriteField(rock, F::kW50, 1);
    SetSpriteField(rock, F::kW34, 0);
    SetSpriteField(rock, F::kW38, kFalling);
  } else if (stage == kRested) {
    const int32_t countdown = SpriteField(rock, F::kW58) - 1;
    SetSpriteField(rock, F::kW58, countdown);
    // From 15 the countdown drops below zero on the sixteenth frame of rest. For the damaging rock
    // this is the first time the attribute is set, as stages 11 to 14 leave it out.
    if (countdown < 0) AddAttributes(rock, kDrawVariant);
  }
}

// Magic 4: one rock over the target, falling faster each frame.
constexpr int32_t kDropAttributes = 0x440;
constexpr int32_t kDropFrame = 4;
constexpr int32_t kDropHeight = 64;
constexpr int32_t kDropSpeed = 2;
constexpr int32_t kDropHit = 16;
constexpr int32_t kDropEnd = 24;
constexpr int32_t kDropQuake = 8;
constexpr int32_t kDropEndSound = 100;

}  // namespace

bool StartMagic002(BattleChar& caster_arg, int32_t target_slot, int32_t magic) {
  BattleChar& caster = CasterEntry(caster_arg);
  BattleChar* target = TargetEntry(target_slot);
  // Checked before a task is taken, so a refused cast has nothing to give back. The body is needed
  // as the model for the parts.
  if (target == nullptr || BodyOf(*target) == kNoSprite) return false;
  MagicEffectTask* task = TakeMagicTask();
  if (task == nullptr) return false;
  for (int32_t i = 0; i < kRocks; ++i) {
    const int32_t rock = TakePartCopy(BodyOf(*target));
    task->work[static_cast<size_t>(i) + 1] = rock;
    // A rock that got no part is left out and the cast goes on; its slot keeps kNoSprite, which
    // StepRock skips.
    if (rock == kNoSprite) continue;
    SetSpriteField(rock, F::kAttributes, kRockAttributes);
    SetSpriteField(rock, F::kFrame, kRockFrame);
    SetSpriteField(rock, F::kHeight, kRockHeight);
    SetSpriteField(rock, F::kW50, 1);
    SetSpriteField(rock, F::kW58, 255);
    SetSpriteField(rock, F::kW34, 0);
    SetSpriteField(rock, F::kW38, 0);
    // Drawn for the seventh rock too, although it goes to a fixed cell. Moving the draws into the
    // branch below would change how often Random is called.
    const int32_t column = RandomRockColumn();
    const int32_t row = RandomRockRow();
    if (i < kDamagingRock) {
      PlaceAtFieldCell(rock, column, row);
      SetSpriteField(rock, F::kW24, 2 * kRockDelays[static_cast<size_t>(i)]);
    } else {
      PlaceAtFieldCell(rock, 18, 20);
      SetSpriteField(rock, F::kW24, kDamagingRockDelay);
      SetSpriteField(rock, F::kW34, 1);
    }
  }
  StartMagicTask(*task, magic, &caster, target, kNoSprite);
  MagicHooks.load_effect_sprite(magic);
  RequestPaletteUpload();
  return true;
}

void UpdateMagic002(MagicEffectTask& task) {
  const int32_t n = ++task.frame;
  // The ramp climbs to 0.29 at frame 29 and is not set again while the rocks fall.
  if (n < kRampEnd) PaletteRamp(Rgb(80, 200, 80), Rgb(0, 20, 0), n * 0.01);
  if (n >= kRampEnd && n <= kShowerEnd) {
    Hold(1);
    for (int32_t i = 0; i < kRocks; ++i) StepRock(task, i, n);
  } else if (n > kShowerEnd) {
    for (int32_t i = 1; i <= kRocks; ++i) FreeSpriteChain(task.work[static_cast<size_t>(i)]);
    EndMagicEffect(task);
  }
}

bool StartMagic004(BattleChar& caster_arg, int32_t target_slot, int32_t magic) {
  BattleChar& caster = CasterEntry(caster_arg);
  BattleChar* target = TargetEntry(target_slot);
  if (target == nullptr || BodyOf(*target) == kNoSprite) return false;
  MagicEffectTask* task = TakeMagicTask();
  if (task == nullptr) return false;
  const int32_t part = TakePartCopy(BodyOf(*target));
  if (part == kNoSprite) return false;
  SetSpriteField(part, F::kAttributes, kDropAttributes);
  SetSpriteField(part, F::kFrame, kDropFrame);
  SetSpriteField(part, F::kHeight, kDropHeight);
  SetSpriteField(part, F::kW34, 0);
  SetSpriteField(part, F::kW50, kDropSpeed);
  StartMagicTask(*task, magic, &caster, target, part);
  MagicHooks.load_effect_sprite(magic);
  return true;
}

void UpdateMagic004(MagicEffectTask& task) {
  const int32_t n = ++task.frame;
  const int32_t part = task.sprite;
  // By frame 15 the fall has taken 71 from the height of 64, leaving it at -7; the hit puts the
  // part back on the ground.
  if (n == kDropHit) {
    SetSpriteField(part, F::kHeight, 0);
    MagicHit(task, kElement);
    Quake(kDropQuake);
    SetSpriteField(part, F::kFrame, 0);
  } else if (n > kDropHit && n < kDropEnd) {
    // Frames 18, 20 and 22 show sprite frames 1, 2 and 3 after the 0 set by the hit.
    if (n % 2 == 0) SetSpriteField(part, F::kFrame, (n - kDropHit) / 2);
  } else if (n == kDropEnd) {
    AddAttributes(part, kSpriteFree);
    EndMagicEffect(task);
    EffectSE(kDropEndSound);
    // The bounce comes last, once the part and the effect are finished with; it still reads the
    // task, so the task must not be cleared before this call.
    MagicBounce(task, kElement);
  } else {
    const int32_t speed = SpriteField(part, F::kW50) + 1;
    SetSpriteField(part, F::kW50, speed);
    // The speed is raised before use: from 2 it becomes 3 and takes 1 on the first frame, then 4
    // and takes 2.
    SetSpriteField(part, F::kHeight, SpriteField(part, F::kHeight) - (speed >> 1));
  }
}

}  // namespace zr3
