#include "battle/magic/routines/cast_common.h"

#include "battle/magic/effect_sprites.h"
#include "rules/curve_paths.h"
#include "state/battle_actors.h"

namespace zr3 {

namespace F = EffectField;

BattleChar& CasterEntry(BattleChar& caster) {
  return BattleChars[caster.U16(BattleChar::kIdWord) & 0x0F];
}

BattleChar* TargetEntry(int32_t target) {
  if (target < 0 || static_cast<size_t>(target) >= kBattleSlots) return nullptr;
  return &BattleChars[static_cast<size_t>(target)];
}

void MakePartCopy(int32_t part, int32_t body) {
  InitSpriteFromTemplate(part, body);
  SetSpriteField(part, F::kChipBank, kOwnSetBank);
  SetSpriteField(part, F::kPatternBase, kOwnSetPatterns);
  SetSpriteField(part, F::kFrame, 0);
  SetSpriteField(part, F::kLink, kNoSprite);
}

void SetFlightPath(int32_t path, int32_t from, int32_t to) {
  const double x0 = SpriteField(from, F::kFineX);
  const double y0 = SpriteField(from, F::kFineY);
  const double x2 = SpriteField(to, F::kFineX);
  const double y2 = SpriteField(to, F::kFineY);
  const double xs[] = {x0, (x0 + x2) * 0.5, x2};
  const double ys[] = {y0, (y0 + y2) * 0.5, y2};
  SetSplinePoints(path, xs, ys, 3);
}

}  // namespace zr3
