/*
 * Gives the physical moves their shared steps, which read and write sprite records by field and
 * task state through the work words. Positions come from a curve path or from the home cell,
 * heights from a sine arc, and hits and follow-up casts go out through MagicHooks and CastMagic.
 * The afterimage helpers share two work words, which hold a part's record index or kNoSprite.
 */
#include "battle/magic/routines/attack_common.h"

#include <cmath>
#include <cstdlib>

#include "battle/actors/participants.h"
#include "battle/magic/cast_magic.h"
#include "battle/magic/effect_sprites.h"
#include "battle/magic/effect_steps.h"
#include "battle/magic/magic_hooks.h"
#include "engine/random.h"
#include "rules/curve_paths.h"

namespace zr3 {

namespace {

namespace F = EffectField;

constexpr double kPiPrime = 3.1415926535;
constexpr int32_t kSpark = 58;
constexpr int32_t kMoveCodes = 4;

}  // namespace

void SetPose(int32_t record, int32_t pose) {
  // The low two bits of the frame are the facing: frame 6 with pose 3 gives 2 + 12 = 14.
  SetSpriteField(record, F::kFrame, (SpriteField(record, F::kFrame) & 3) + 4 * pose);
}

void SetFacingPose(int32_t record, int32_t pose) {
  // Direction 6 with pose 2 gives 3 + 8 = 11.
  SetSpriteField(record, F::kFrame, SpriteField(record, F::kFacing) / 2 + 4 * pose);
}

int32_t Arc(int32_t h, int32_t m, int32_t k) {
  // The height is 0 at k = 0 and about 0 again at k = m, with the peak h halfway; Arc(64, 16, 4)
  // is 45.2 cut to 45. m must not be 0.
  return static_cast<int32_t>(std::trunc(h * std::sin(k * kPiPrime / m)));
}

int32_t Clamp(int32_t k, int32_t low, int32_t high) {
  return k < low ? low : (k > high ? high : k);
}

void MoveBodyAlongPath(int32_t body, int32_t path, double t) {
  double x = SpriteField(body, F::kFineX);
  double y = SpriteField(body, F::kFineY);
  EvalSpline(path, t, &x, &y);
  SetSpriteField(body, F::kFineX, static_cast<int32_t>(std::trunc(x)));
  SetSpriteField(body, F::kFineY, static_cast<int32_t>(std::trunc(y)));
}

void GoHome(int32_t body) {
  SetSpriteField(body, F::kFineX, SpriteField(body, F::kCellX) * 16);
  SetSpriteField(body, F::kFineY, SpriteField(body, F::kCellY) * 16);
  SetSpriteField(body, F::kHeight, 0);
}

void Blow(const MagicEffectTask& task, BattleChar& victim, int32_t k, bool with_power) {
  if (task.caster == nullptr) return;
  BattleChar& caster = *task.caster;
  const uint16_t attack = caster.U16(BattleChar::kAttack);
  const int32_t power = with_power ? TaskPower(task) : 0;
  // The scaling is done in integers before the power is added: attack 55 with k 15 gives 825 / 10
  // = 82, plus the power. The damage hook reads the attack from the caster's record, so the record
  // itself is changed and put back right after the call.
  caster.SetU16(BattleChar::kAttack, static_cast<uint16_t>(attack * k / 10 + power));
  MagicHooks.physical_damage(caster, victim, true);
  caster.SetU16(BattleChar::kAttack, attack);
}

void Spark(const MagicEffectTask& task, int32_t slot) {
  if (task.caster == nullptr) return;
  if (slot < 0) slot = task.caster->U16(BattleChar::kTarget);
  CastMagic(*task.caster, slot, kSpark, false);
}

bool Near8(int32_t part, int32_t body) {
  // The limit is strict: a difference of 7 counts as near, 8 does not.
  return std::abs(SpriteField(part, F::kFineX) - SpriteField(body, F::kFineX)) < 8 &&
         std::abs(SpriteField(part, F::kFineY) - SpriteField(body, F::kFineY)) < 8;
}

int64_t FineDistance(int32_t a, int32_t b) {
  // Widening to 64 bits before subtracting keeps the difference from overflowing.
  return std::llabs(int64_t{SpriteField(a, F::kFineX)} - SpriteField(b, F::kFineX)) +
         std::llabs(int64_t{SpriteField(a, F::kFineY)} - SpriteField(b, F::kFineY));
}

void MoveAfterimages(MagicEffectTask& task, int32_t path, int32_t step, int32_t behind,
                     int32_t steps, int32_t arc_height) {
  for (size_t i = 0; i < 2; ++i) {
    const int32_t part = task.work[kFirstAfterimage + i];
    if (part == kNoSprite) continue;
    // With step 10 and behind 3 the two images stand at steps 7 and 4. The clamp holds them at the
    // start until their turn comes and lets them catch up at the end when the caller steps past
    // steps, which must be above 0 because it divides.
    const int32_t k = Clamp(step - behind * static_cast<int32_t>(i + 1), 0, steps);
    MovePartAlongPath(part, path, static_cast<double>(k) / steps);
    SetSpriteField(part, F::kHeight, arc_height != 0 ? Arc(arc_height, steps, k) : 0);
  }
}

void PoseAfterimages(MagicEffectTask& task, int32_t pose) {
  for (size_t i = 0; i < 2; ++i) SetPose(task.work[kFirstAfterimage + i], pose);
}

void ReleaseAfterimages(MagicEffectTask& task) {
  for (size_t i = 0; i < 2; ++i) ReleasePart(task.work[kFirstAfterimage + i]);
}

void ChainMove(const MagicEffectTask& task, int32_t amount) {
  if (task.caster == nullptr || task.target == nullptr) return;
  if (Random(10) >= 2) return;
  BattleChar& caster = *task.caster;
  for (int32_t i = 0; i < kMoveCodes; ++i) {
    const int32_t code = caster.U8(BattleChar::kMoves + static_cast<size_t>(i));
    // A code whose effect does not apply passes the turn to the next one. The first that applies
    // ends the search, even if the cast after it is refused.
    if (!MagicHooks.apply_hit_effect(caster, *task.target, code, amount)) continue;
    if (CastMagic(caster, caster.U16(BattleChar::kTarget), caster.U16(BattleChar::kMove), false)) {
      MagicHooks.queue_actor_action(caster);
    }
    return;
  }
}

int32_t BodyOfTask(const BattleChar* who) {
  return who != nullptr ? BodyOf(*who) : kNoSprite;
}

}  // namespace zr3
