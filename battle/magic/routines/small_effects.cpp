// Small effects of their own: the sparkle over a battler that reflects an area magic or is
// immune to it, and a short strike with an effect part.
#include <array>

#include "battle/magic/effect_sprites.h"
#include "battle/magic/effect_steps.h"
#include "battle/magic/magic_hooks.h"
#include "battle/magic/routines/cast_common.h"
#include "battle/magic/routines/magic_routines.h"

namespace zr3 {

namespace {

namespace F = EffectField;

constexpr int32_t kBouncePatterns = 1544;
constexpr int32_t kPartAttributes = 0x440;
// The sparkle shows on frames 1 to 23. The update that counts to 24 sets no frame any more and
// frees the part and the task.
constexpr int32_t kBounceEnd = 24;

constexpr int32_t kStrikeFrameBase = 24;
constexpr std::array<int32_t, 4> kStrikeCellsX = {-5, 0, 5, 0};
constexpr std::array<int32_t, 4> kStrikeCellsY = {0, -3, 0, 8};
// One pose for each four frames: 6 for frames 1 to 3, 7 from 4, 8 from 8, 7 from 12, 6 from 16.
// The last index used is 19 / 4 = 4, so a larger kStrikeEnd needs more poses here.
constexpr std::array<int32_t, 5> kStrikePoses = {6, 7, 8, 7, 6};
constexpr int32_t kStrikeHit = 8;
constexpr int32_t kStrikeEnd = 20;
constexpr int32_t kStrikePose = 28;
constexpr int32_t kBodyFrameKept = 0x800;

}  // namespace

bool StartMagic148(BattleChar& caster_arg, int32_t target_slot, int32_t magic) {
  BattleChar& caster = CasterEntry(caster_arg);
  BattleChar* target = TargetEntry(target_slot);
  if (target == nullptr || BodyOf(*target) == kNoSprite) return false;
  MagicEffectTask* task = TakeMagicTask();
  if (task == nullptr) return false;
  const int32_t part = TakePartCopy(BodyOf(*target));
  if (part == kNoSprite) return false;
  SetSpriteField(part, F::kChipBank, kCommonSetABank);
  SetSpriteField(part, F::kPatternBase, kBouncePatterns);
  SetSpriteField(part, F::kAttributes, kPartAttributes);
  StartMagicTask(*task, magic, &caster, target, part);
  return true;
}

void UpdateMagic148(MagicEffectTask& task) {
  const int32_t n = ++task.frame;
  if (n < kBounceEnd) {
    // Steps through frames 8, 9 and 10, four counts each: n = 7 gives 8 + 1 = 9, n = 12 is back at
    // 8.
    SetSpriteField(task.sprite, F::kFrame, 8 + (n / 4) % 3);
    return;
  }
  AddAttributes(task.sprite, kSpriteFree);
  task.flags |= kTaskFree;
}

bool StartMagic149(BattleChar& caster_arg, int32_t target_slot, int32_t magic) {
  BattleChar& caster = CasterEntry(caster_arg);
  const int32_t body = BodyOf(caster);
  if (body == kNoSprite) return false;
  MagicEffectTask* task = TakeMagicTask();
  if (task == nullptr) return false;
  const int32_t part = TakePartCopy(body);
  if (part != kNoSprite) {
    // Bits 1 and 2 of the facing give a side from 0 to 3, so the index always fits the four-entry
    // tables; facing 6 is side 3.
    const auto side = static_cast<size_t>((SpriteField(part, F::kFacing) >> 1) & 3);
    SetSpriteField(part, F::kAttributes, kPartAttributes);
    SetSpriteField(part, F::kFrame, static_cast<int32_t>(side) + kStrikeFrameBase);
    SetSpriteField(part, F::kW24, 0);
    SetSpriteField(part, F::kW50, 0);
    const int32_t dx = kStrikeCellsX[side];
    const int32_t dy = kStrikeCellsY[side];
    // Cell and fine position must move together, at 16 fine units to a cell: side 0 shifts the
    // part by -5 cells and -80 fine units.
    SetSpriteField(part, F::kCellX, SpriteField(part, F::kCellX) + dx);
    SetSpriteField(part, F::kCellY, SpriteField(part, F::kCellY) + dy);
    SetSpriteField(part, F::kFineX, SpriteField(part, F::kFineX) + 16 * dx);
    SetSpriteField(part, F::kFineY, SpriteField(part, F::kFineY) + 16 * dy);
  }
  StartMagicTask(*task, magic, &caster, TargetEntry(target_slot), kNoSprite);
  // The part travels in work[1], not as the task's own sprite, and UpdateMagic149 looks for it
  // there.
  task->work[1] = part;
  MagicHooks.load_effect_sprite(magic);
  return true;
}

void UpdateMagic149(MagicEffectTask& task) {
  const int32_t n = ++task.frame;
  const int32_t body = task.caster != nullptr ? BodyOf(*task.caster) : kNoSprite;
  AddAttributes(body, kBodyFrameKept);
  // The low two bits of the frame carry the side and survive the change of pose: frame 5 becomes 1
  // + 28 = 29, and stays 29 when this runs again on the next update.
  SetSpriteField(body, F::kFrame, (SpriteField(body, F::kFrame) & 3) + kStrikePose);
  // The count rises by one per update, so the equality lets the blow land once, just as the part
  // enters pose 8.
  if (n == kStrikeHit && task.caster != nullptr && task.target != nullptr) {
    MagicHooks.physical_damage(*task.caster, *task.target, true);
  }
  const int32_t part = task.work[1];
  if (n < kStrikeEnd) {
    const int32_t pose = kStrikePoses[static_cast<size_t>(n / 4)];
    SetSpriteField(part, F::kFrame, (SpriteField(part, F::kFrame) & 3) + 4 * pose);
    return;
  }
  FreeSpriteChain(part);
  EndMagicEffect(task);
  ClearAttributes(body, kBodyFrameKept);
  // The strike pose was written again earlier in this same update, so the body goes back to the
  // bare side, 0 to 3, only here.
  SetSpriteField(body, F::kFrame, SpriteField(body, F::kFrame) & 3);
}

}  // namespace zr3
