// The battle's own marks: the task-only ids and the rebound of a reflected magic.
#include "battle/magic/effect_sprites.h"
#include "battle/magic/effect_steps.h"
#include "battle/magic/magic_hooks.h"
#include "battle/magic/routines/cast_common.h"
#include "battle/magic/routines/magic_routines.h"
#include "rules/magic_table.h"

namespace zr3 {

namespace {

namespace F = EffectField;

constexpr int32_t kReboundPatterns = 1544;
constexpr int32_t kReboundFrame = 8;
constexpr int32_t kReboundAttributes = 0x440;
constexpr int32_t kReboundSound = 29;
constexpr int32_t kReboundHit = 76;

}  // namespace

bool StartMagic055(BattleChar& caster_arg, int32_t target_slot, int32_t magic) {
  BattleChar& caster = CasterEntry(caster_arg);
  MagicEffectTask* task = TakeMagicTask();
  if (task == nullptr) return false;
  StartMagicTask(*task, magic, &caster, TargetEntry(target_slot), kNoSprite);
  return true;
}

bool StartMagic077(BattleChar& caster_arg, int32_t target_slot, int32_t magic) {
  BattleChar& caster = CasterEntry(caster_arg);
  BattleChar* target = TargetEntry(target_slot);
  if (target == nullptr) return false;
  const int32_t body = BodyOf(*target);
  if (body == kNoSprite) return false;
  MagicEffectTask* task = TakeMagicTask();
  if (task == nullptr) return false;
  const int32_t part = FindFreeEffectSpriteIndex();
  if (part == kNoSprite) return false;

  MakePartCopy(part, body);
  SetSpriteField(part, F::kChipBank, kCommonSetABank);
  SetSpriteField(part, F::kPatternBase, kReboundPatterns);
  SetSpriteField(part, F::kFrame, kReboundFrame);
  SetSpriteField(part, F::kAttributes, kReboundAttributes);

  StartMagicTask(*task, magic, &caster, target, part);
  task->work[1] = caster.U16(BattleChar::kMove);
  EffectSE(kReboundSound);
  return true;
}

void UpdateMagic077(MagicEffectTask& task) {
  const int32_t n = ++task.frame;
  const int32_t part = task.sprite;
  const int32_t attributes = SpriteField(part, F::kAttributes);
  if (n < 12) {
    SetSpriteField(part, F::kFrame, n / 4 + 8);
  } else if (n < 28) {
    SetSpriteField(part, F::kFrame, (n - 12) / 4);
  } else if (n < 60) {
    SetSpriteField(part, F::kAttributes, attributes | kSpriteHidden);
  } else if (n < kReboundHit) {
    SetSpriteField(part, F::kAttributes, attributes & ~kSpriteHidden);
    SetSpriteField(part, F::kFrame, (n - 60) / 4 + 4);
    const int32_t body = task.caster != nullptr ? BodyOf(*task.caster) : kNoSprite;
    if (body != kNoSprite) {
      SetSpriteField(part, F::kFineX, SpriteField(body, F::kFineX));
      SetSpriteField(part, F::kFineY, SpriteField(body, F::kFineY));
    }
  } else if (n == kReboundHit) {
    // No immunity test: the rules turn the blocked magic back on its caster.
    const int32_t blocked = task.work[1];
    if (task.caster != nullptr && task.target != nullptr) {
      MagicHooks.magic_damage(*task.caster, *task.target, MagicFamily(blocked),
                              GetMagicData(blocked).power, true);
    }
    SetSpriteField(part, F::kAttributes, SpriteField(part, F::kAttributes) | kSpriteFree);
    EndMagicEffect(task);
  }
}

}  // namespace zr3
