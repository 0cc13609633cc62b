/*
 * Provides the small steps from which effect routines are built: bit and HP changes on battler
 * records, pictures on sprite parts, and frame counting on magic tasks. Battler helpers read a
 * word, change it and write it back, leaving its other bits alone. Part helpers accept kNoSprite
 * and do nothing with it, so callers need not check whether a sprite was found. A heal can also
 * reach slot 15, and the paused timer depends on the shared ExclusiveTurnFrames.
 */
#include "battle/magic/routines/support_steps.h"

#include <algorithm>

#include "battle/magic/effect_sprites.h"
#include "battle/magic/effect_steps.h"
#include "battle/magic/magic_hooks.h"
#include "battle/magic/routines/cast_common.h"
#include "battle/ui/battle_hud.h"
#include "rules/magic_table.h"
#include "state/battle_actors.h"
#include "state/battle_state.h"

namespace zr3::support {

namespace {

namespace F = EffectField;
using BC = BattleChar;

constexpr int32_t kSparkleFrames = 32;
constexpr int32_t kSparkleEnd = 39;
constexpr int32_t kFramesPerPower = 16;
constexpr int32_t kMarkPatterns = 1540;

}  // namespace

bool InUse(const BattleChar& who) {
  return (who.U16(BC::kIdWord) & BC::kAbsent) == 0;
}

bool OnEnemySide(const BattleChar& who) {
  return (who.U16(BC::kIdWord) & BC::kEnemySide) != 0;
}

uint32_t Hp(const BattleChar& who) {
  return who.U32(BC::kHp);
}

bool HasStatus(const BattleChar& who, uint32_t bits) {
  return (who.U32(BC::kStatus) & bits) != 0;
}

void SetStatus(BattleChar& who, uint32_t bits) {
  who.SetU32(BC::kStatus, who.U32(BC::kStatus) | bits);
}

void ClearStatus(BattleChar& who, uint32_t bits) {
  who.SetU32(BC::kStatus, who.U32(BC::kStatus) & ~bits);
}

void SetFlags(BattleChar& who, uint16_t bits) {
  who.SetU16(BC::kBattleFlags, who.U16(BC::kBattleFlags) | bits);
}

void ClearFlags(BattleChar& who, uint16_t bits) {
  who.SetU16(BC::kBattleFlags, who.U16(BC::kBattleFlags) & static_cast<uint16_t>(~bits));
}

void AddControl(BattleChar& who, uint16_t bits) {
  who.SetU16(BC::kControl, who.U16(BC::kControl) | bits);
}

int32_t Heal(const MagicEffectTask& task, BattleChar& who) {
  // Without a caster the power comes from the task itself. Negative power counts as 0, and HP at
  // or above the maximum leaves nothing missing: 280 of 300 HP with power 50 heals 20.
  const int32_t power =
      task.caster != nullptr ? GetMagicPower(task.magic_id, *task.caster) : TaskPower(task);
  const uint32_t hp = who.U32(BC::kHp);
  const uint32_t missing = who.U32(BC::kMaxHp) > hp ? who.U32(BC::kMaxHp) - hp : 0;
  const auto applied =
      static_cast<int32_t>(std::min<uint32_t>(static_cast<uint32_t>(std::max(power, 0)), missing));
  who.SetU32(BC::kHp, hp + static_cast<uint32_t>(applied));
  ShowHealNumber(who, applied);
  return applied;
}

int32_t MirroredHeal(const MagicEffectTask& task, BattleChar& who) {
  const int32_t applied = Heal(task, who);
  // The copy comes after the heal, so slot 15 receives the new HP rather than a second heal of its
  // own.
  if (who.U16(BC::kBattleFlags) & BattleFlag::kSharesHp) {
    BattleChars[kDoubleSlot].SetU32(BC::kHp, who.U32(BC::kHp));
  }
  return applied;
}

void AddMp(BattleChar& who, int32_t amount) {
  // The sum is 64 bits wide, so a large amount cannot wrap before the cap: 90 of 100 MP plus 25
  // gives 100.
  const uint64_t sum = uint64_t{who.U32(BC::kMp)} + static_cast<uint64_t>(std::max(amount, 0));
  who.SetU32(BC::kMp, static_cast<uint32_t>(std::min<uint64_t>(sum, who.U32(BC::kMaxMp))));
}

void SparkleFrame(int32_t part, int32_t frame) {
  if (part == kNoSprite) return;
  // Frames 0 to 31 show pictures 0 to 7, four frames each. Sparkle keeps the part hidden from 32
  // to 39 and releases it at 40.
  if ((frame & ~3) < kSparkleFrames) {
    ClearAttributes(part, kSpriteHidden);
    SetSpriteField(part, F::kFrame, frame / 4);
  } else {
    AddAttributes(part, kSpriteHidden);
  }
}

bool Sparkle(MagicEffectTask& task) {
  const int32_t n = ++task.frame;
  SparkleFrame(task.sprite, n);
  if (n <= kSparkleEnd) return false;
  ReleasePart(task.sprite);
  return true;
}

void Keep(MagicEffectTask& task) {
  task.flags &= static_cast<uint16_t>(~kTaskFree);
}

void MakeMark(int32_t part) {
  if (part == kNoSprite) return;
  ClearAttributes(part, kSpriteHidden);
  SetSpriteField(part, F::kChipBank, kCommonSetABank);
  SetSpriteField(part, F::kPatternBase, kMarkPatterns);
  SetSpriteField(part, F::kFrame, 0);
}

int32_t Duration(const MagicEffectTask& task) {
  return TaskPower(task) * kFramesPerPower;
}

void PausedTick(MagicEffectTask& task) {
  if (ExclusiveTurnFrames == 0) ++task.frame;
}

int32_t ChainedCopy(int32_t body, int32_t patterns, int32_t attributes) {
  if (body == kNoSprite) return kNoSprite;
  const int32_t part = TakePartCopy(body);
  if (part == kNoSprite) return kNoSprite;
  SetSpriteField(part, F::kPatternBase, patterns);
  SetSpriteField(part, F::kAttributes, attributes);
  SetSpriteField(part, F::kW50, 0);
  SetSpriteField(part, F::kW24, 0);
  // Linked last, once the copy has its own pattern base and attributes.
  LinkAfter(body, part);
  return part;
}

void Unlink(const BattleChar& who, int32_t& part) {
  if (part == kNoSprite) return;
  MagicHooks.unlink_sprite_part(BodyOf(who), part);
  // Written back through the reference, so a second call with the same variable does nothing.
  part = kNoSprite;
}

}  // namespace zr3::support
