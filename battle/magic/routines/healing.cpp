// The magic that heals: single heals (31 and its like, 43 and the items' heals), the heal of all
// allies (33), revival (35), cures (38), MP restoration (104) and the mark of magic 108, and the
// shield of the whole party (110).
#include <array>

#include "battle/actors/actor_animation.h"
#include "battle/actors/monsters/monster_behaviours.h"
#include "battle/combat/enemy_panels.h"
#include "battle/magic/effect_sprites.h"
#include "battle/magic/effect_steps.h"
#include "battle/magic/magic_hooks.h"
#include "battle/magic/routines/attack_common.h"
#include "battle/magic/routines/cast_common.h"
#include "battle/magic/routines/magic_routines.h"
#include "battle/magic/routines/support_steps.h"
#include "rules/magic_table.h"
#include "state/battle_actors.h"
#include "state/battle_sides.h"
#include "state/game_state.h"

namespace zr3 {

using namespace support;

namespace {

namespace F = EffectField;
using BC = BattleChar;

constexpr int32_t kHealPatterns = 1728;
constexpr int32_t kSparklePatterns = 1800;
constexpr int32_t kBouncePatterns = 1544;
// The two attribute words a copied part starts with; they differ only in bit 0x2.
constexpr int32_t kShownPart = 0x440;
constexpr int32_t kHiddenPart = 0x442;
// ShowBounce puts a part on this frame, and UpdateMagic033 takes a frame of 8 or more as the sign
// that a part is bouncing.
constexpr int32_t kBounceFrame = 8;
// Set in the task's frame while a turned-back heal runs its course; the bits below it count the
// updates.
constexpr int32_t kBounceCourse = 0x8000;
constexpr int32_t kHealSound = 11;
constexpr int32_t kReviveSound = 12;
constexpr int32_t kCureSound = 30;
constexpr int32_t kMarkSound = 40;
constexpr uint16_t kDown = BattleFlag::kDying | BattleFlag::kDead;
constexpr uint16_t kActsOnItsOwn = 7;
constexpr uint8_t kReadyState = 2;
constexpr uint8_t kPlacedState = 37;
constexpr uint8_t kLyingState = 16;
constexpr int32_t kStandingFrame = 3;
constexpr int32_t kDoublePose = 14;
constexpr size_t kPartySlots = 6;

void RefreshIfEnemy(const BattleChar& who) {
  if (OnEnemySide(who)) RefreshEnemyPanel(who, false);
}

// A copy of the battler's body in the common set B (the heals' picture).
int32_t HealCopy(const BattleChar& who, int32_t attributes) {
  const int32_t part = TakePartCopy(BodyOf(who));
  if (part == kNoSprite) return kNoSprite;
  SetSpriteField(part, F::kChipBank, kCommonSetBBank);
  SetSpriteField(part, F::kPatternBase, kHealPatterns);
  SetSpriteField(part, F::kAttributes, attributes);
  return part;
}

// Unlike HealCopy, this leaves the chip bank as the copy brought it and changes only the pattern
// base and the attributes.
int32_t SparkleCopy(const BattleChar& who) {
  const int32_t part = TakePartCopy(BodyOf(who));
  if (part == kNoSprite) return kNoSprite;
  SetSpriteField(part, F::kPatternBase, kSparklePatterns);
  SetSpriteField(part, F::kAttributes, kShownPart);
  return part;
}

void ShowBounce(int32_t part) {
  SetSpriteField(part, F::kChipBank, kCommonSetABank);
  SetSpriteField(part, F::kPatternBase, kBouncePatterns);
  SetSpriteField(part, F::kFrame, kBounceFrame);
}

// The heal's sparkle after its first update; the task is freed by its bit 7 (the caster is
// already out of the action queue).
void SparkleOn(MagicEffectTask& task) {
  if (Sparkle(task)) task.flags |= kTaskFree;
}

// The heal turned back by a reflecting target: the picture of the bounce, then the caster
// healed 15 updates after the reflection.
void BounceCourse(MagicEffectTask& task) {
  // The flag is masked off to count and put back with the result. HealTarget leaves 0x8001, so the
  // first call here gives k = 2.
  const int32_t k = (task.frame & ~kBounceCourse) + 1;
  task.frame = kBounceCourse | k;
  const int32_t part = task.sprite;
  // Four updates for each picture: k 2 and 3 show frame 8, 4 to 7 frame 9, 8 to 11 frame 10. From
  // 12 to 15 the part is hidden, and at 16 the code below runs once.
  if (k < 12) {
    SetSpriteField(part, F::kFrame, k / 4 + kBounceFrame);
    return;
  }
  if (k <= 15) {
    AddAttributes(part, kSpriteHidden);
    return;
  }
  // ShowBounce moved the part to set A, so the bank and patterns that HealCopy gave it are
  // restored before it is shown over the caster.
  SetSpriteField(part, F::kChipBank, kCommonSetBBank);
  SetSpriteField(part, F::kPatternBase, kHealPatterns);
  SetSpriteField(part, F::kFrame, 0);
  if (task.caster != nullptr) {
    const int32_t home = BodyOf(*task.caster);
    SetSpriteField(part, F::kFineX, SpriteField(home, F::kFineX));
    SetSpriteField(part, F::kFineY, SpriteField(home, F::kFineY));
    // A caster who has dropped to 0 HP in the meantime gets no heal, but still leaves the action
    // queue below.
    if (Hp(*task.caster) != 0) {
      MirroredHeal(task, *task.caster);
      EffectSE(kHealSound);
      RefreshIfEnemy(*task.caster);
    }
  }
  MagicHooks.dequeue_actor_action(task.caster);
  // Drops the bounce flag and passes frame 0, so UpdateMagic031 goes on to the sparkle and does
  // not call HealTarget a second time.
  task.frame = 1;
}

// The first update of a single heal: false when the heal was turned back.
bool HealTarget(MagicEffectTask& task, bool may_bounce) {
  BattleChar* target = task.target;
  if (target != nullptr && Hp(*target) != 0) {
    // A reflected heal returns before the caster is taken out of the action queue; BounceCourse
    // does that once the heal has come back.
    if (may_bounce && HasStatus(*target, BattleStatus::kReflect)) {
      task.frame = kBounceCourse | 1;
      ShowBounce(task.sprite);
      ClearAttributes(task.sprite, kSpriteHidden);
      return false;
    }
    const int32_t applied = MirroredHeal(task, *target);
    // Magic 43 also restores MP, by the same amount that MirroredHeal returned for the HP.
    if (task.magic_id == 43) AddMp(*target, applied);
    EffectSE(kHealSound);
    RefreshIfEnemy(*target);
  }
  // Reached too when the target is gone or at 0 HP: nothing is healed, but the queue moves on and
  // the sparkle still plays.
  MagicHooks.dequeue_actor_action(task.caster);
  return true;
}

// The revival's 32 steps: frames and how long each stays.
constexpr std::array<int32_t, 32> kReviveFrames = {0,  1,  2,  3,  4,  5,  4,  5,  4,  6,  7,
                                                   6,  7,  6,  8,  9,  10, 11, 12, 13, 14, 15,
                                                   16, 17, 18, 19, 20, 21, 22, 23, 24, 25};
// Steps 4 to 13 are the ones where the table swings between frames 4 and 5, then 6 and 7; they
// hold for 10 updates, the rest for 6. In all that is 10 * 10 + 22 * 6 = 232 updates.
int32_t ReviveWait(int32_t step) {
  return step >= 4 && step <= 13 ? 10 : 6;
}

// Advances the copy in work1: kW50 counts down the updates left in the step and kW24 holds the
// step. StartMagic035 sets them to 6 and 0, so step 1 comes on the 6th update and step 4 on the
// 24th. When step 32 is reached the part is released.
void StepReviveAnimation(MagicEffectTask& task) {
  int32_t& part = task.work[1];
  if (part == kNoSprite) return;
  ClearAttributes(part, kSpriteHidden);
  const int32_t wait = SpriteField(part, F::kW50) - 1;
  SetSpriteField(part, F::kW50, wait);
  if (wait > 0) return;
  const int32_t step = SpriteField(part, F::kW24) + 1;
  SetSpriteField(part, F::kW24, step);
  if (step >= static_cast<int32_t>(kReviveFrames.size())) {
    ReleasePart(part);
    return;
  }
  SetSpriteField(part, F::kFrame, kReviveFrames[static_cast<size_t>(step)]);
  SetSpriteField(part, F::kW50, ReviveWait(step));
}

void StandUp(BattleChar& who) {
  const int32_t body = BodyOf(who);
  SetSpriteField(body, F::kFrame, kStandingFrame);
  ResetSpriteFrame(who);
}

// A battler whose HP is mirrored to slot 15 comes back together with its double.
void ReviveWithDouble(BattleChar& target) {
  // The down bits are cleared first, then kSharesHp is written back with 0x0100, so the battler
  // stays tied to its double.
  target.SetU16(BC::kBattleFlags,
                (target.U16(BC::kBattleFlags) & ~kDown) | BattleFlag::kSharesHp | 0x0100);
  target.SetU32(BC::kStatus, 0);
  SetActorState(target, kPlacedState);
  const int32_t body = BodyOf(target);
  SetSpriteField(body, F::kHeight, 0);
  SetSpriteField(body, F::kAttributes, kSpriteShadow);
  SetPose(body, kDoublePose);
  BattleChar& twin = BattleChars[kDoubleSlot];
  ClearFlags(twin, kDown);
  // The double gets the target's maximum HP and MP as both its current and maximum values,
  // whatever amount the spell itself healed.
  twin.SetU32(BC::kHp, target.U32(BC::kMaxHp));
  twin.SetU32(BC::kMaxHp, target.U32(BC::kMaxHp));
  twin.SetU32(BC::kMp, target.U32(BC::kMaxMp));
  twin.SetU32(BC::kMaxMp, target.U32(BC::kMaxMp));
  AddControl(twin, 5);
  twin.SetU16(BC::kStateFrame, 1);
  twin.SetU32(BC::kStatus, 0);
  twin.SetU16(BC::kWait, 60);
  // The double comes back with no target, no saved target and both states at 0, so nothing chosen
  // before its fall is carried over.
  twin.SetU16(BC::kTarget, BC::kNone);
  twin.SetU16(BC::kSavedTarget, BC::kNone);
  twin.SetU8(BC::kState, 0);
  twin.SetU8(BC::kNextState, 0);
  StandUp(twin);
  const int32_t twin_body = BodyOf(twin);
  SetSpriteField(twin_body, F::kHeight, 0);
  SetSpriteField(twin_body, F::kAttributes, kSpriteShadow);
}

void Revive(MagicEffectTask& task) {
  BattleChar* target = task.target;
  if (target == nullptr) return;
  // The amount Heal returns is also given as MP. This happens for a target that is not down as
  // well; the flags, status and pose below are touched only for one that is.
  AddMp(*target, Heal(task, *target));
  if (target->U16(BC::kBattleFlags) & kDown) {
    if (target->U16(BC::kBattleFlags) & BattleFlag::kSharesHp) {
      ReviveWithDouble(*target);
    } else {
      ClearFlags(*target, kDown);
      target->SetU32(BC::kStatus, 0);
      ClearAttributes(BodyOf(*target), 0x20);
      AddControl(*target, kActsOnItsOwn);
      StandUp(*target);
      // A target in state 16 keeps that state; any other is put into the ready state.
      if (target->U8(BC::kState) != kLyingState) SetActorState(*target, kReadyState);
      const uint16_t monster = target->U16(BC::kCharId);
      // Monsters 138 to 142, both ends included, have the standing frame set along their sprite
      // chain, and 146 has its body unhidden.
      if (monster >= 138 && monster <= 142) SetSpriteChainValue(*target, kStandingFrame);
      if (monster == 146) ClearAttributes(BodyOf(*target), kSpriteHidden);
    }
  }
  RefreshEnemyPanel(*target, false);
}

// The status bits each cure clears. 39 and 137 join the bits of 40 and 41 (0x2004 | 0x0008 =
// 0x200C), and 42 covers the bits of all the other cases and 0x0002 besides. A magic not listed
// falls to 0x0001.
uint32_t CureMask(int32_t magic) {
  switch (magic) {
    case 39:
    case 137:
      return 0x200C;
    case 40:
      return 0x2004;
    case 41:
      return 0x0008;
    case 42:
      return 0x200F;
    case 91:
      return 0x0004;
    default:
      return 0x0001;
  }
}

// Takes a living battler with name index 0 to 2 who does not yet carry kNoSleep, the flag that
// UpdateMagic108 sets.
bool ShieldTakes(const BattleChar& who) {
  const uint16_t character = who.U16(BC::kNameIndex);
  return InUse(who) && Hp(who) != 0 && (who.U16(BC::kBattleFlags) & BattleFlag::kNoSleep) == 0 &&
         character <= 2;
}

}  // namespace

bool StartMagic031(BattleChar& caster_arg, int32_t target_slot, int32_t magic) {
  BattleChar& caster = CasterEntry(caster_arg);
  BattleChar* target = TargetEntry(target_slot);
  // Refused before a task is taken, so there is nothing to give back.
  if (target == nullptr || Hp(*target) == 0) return false;
  MagicEffectTask* task = TakeMagicTask();
  if (task == nullptr) return false;
  StartMagicTask(*task, magic, &caster, target, HealCopy(*target, kHiddenPart));
  return true;
}

void UpdateMagic031(MagicEffectTask& task) {
  // The flag must be tested first: while it is set the low bits are a bounce count, not the
  // sparkle's frame.
  if (task.frame & kBounceCourse) return BounceCourse(task);
  if (task.frame == 0 && !HealTarget(task, true)) return;
  SparkleOn(task);
}

void UpdateMagic043(MagicEffectTask& task) {
  // With may_bounce false HealTarget returns true on every path, so its result needs no test and a
  // reflecting target is healed as usual.
  if (task.frame == 0) HealTarget(task, false);
  SparkleOn(task);
}

bool StartMagic033(BattleChar& caster_arg, int32_t /*target_slot*/, int32_t magic) {
  BattleChar& caster = CasterEntry(caster_arg);
  MagicEffectTask* task = TakeMagicTask();
  if (task == nullptr) return false;
  // Entries are filled from work1 without gaps, and the update walks the whole list, so the unused
  // ones must read kNoSprite.
  for (size_t k = 1; k < task->work.size(); ++k) task->work[k] = kNoSprite;
  size_t entry = 1;
  for (size_t slot = 0; slot < kBattleSlots && entry <= kTaskListEntries; ++slot) {
    const BattleChar& who = BattleChars[slot];
    const uint16_t kind = who.U16(BC::kKind);
    if (!InUse(who) || !InSideMask(who, GetAllyMask(caster))) continue;
    // Summons and doubles get no part and so no heal of their own.
    if (kind == kSummonKind || kind == kDoubleKind) continue;
    const int32_t part = HealCopy(who, kShownPart);
    if (part == kNoSprite) continue;
    // The part remembers its battle slot; the update finds whom to heal through it, since a part's
    // place in the list does not tell the slot.
    SetSpriteField(part, F::kW34, static_cast<int32_t>(slot));
    task->work[entry++] = part;
  }
  StartMagicTask(*task, magic, &caster, nullptr, kNoSprite);
  return true;
}

void UpdateMagic033(MagicEffectTask& task) {
  const int32_t f = task.frame;
  for (size_t k = 1; k <= kTaskListEntries; ++k) {
    int32_t& part = task.work[k];
    if (part == kNoSprite) continue;
    if (SpriteField(part, F::kFrame) >= kBounceFrame) {
      // ShowBounce puts a part here at f 0. Then f 1 to 3 show frame 8, 4 to 7 frame 9, 8 to 11
      // frame 10, and from f 12 the part is hidden.
      SetSpriteField(part, F::kFrame, f / 4 + kBounceFrame);
      if (f / 4 + kBounceFrame > 10) AddAttributes(part, kSpriteHidden);
    } else {
      SparkleFrame(part, f);
    }
    if (f >= 80) ReleasePart(part);
  }
  // The healing is done once, on the first update. Allies at 0 HP are passed over, and the sound
  // plays once however many were met.
  if (f == 0) {
    bool met = false;
    for (size_t k = 1; k <= kTaskListEntries; ++k) {
      const int32_t part = task.work[k];
      if (part == kNoSprite) continue;
      BattleChar* who = TargetEntry(SpriteField(part, F::kW34));
      if (who == nullptr || Hp(*who) == 0) continue;
      met = true;
      // Each reflecting ally sends its share to the caster, so two of them heal the caster twice.
      // Without a caster the ally is healed itself.
      if (HasStatus(*who, BattleStatus::kReflect) && task.caster != nullptr) {
        ShowBounce(part);
        Heal(task, *task.caster);
        RefreshEnemyPanel(*task.caster, false);
      } else {
        MirroredHeal(task, *who);
        RefreshEnemyPanel(*who, false);
      }
    }
    if (met) EffectSE(kHealSound);
  }
  if (f >= 81) {
    EndMagicEffect(task);
  } else {
    ++task.frame;
  }
}

bool StartMagic035(BattleChar& caster_arg, int32_t target_slot, int32_t magic) {
  BattleChar& caster = CasterEntry(caster_arg);
  BattleChar* target = TargetEntry(target_slot);
  // HP is not tested here, unlike in StartMagic031, because a fallen battler is the very target of
  // this magic.
  if (target == nullptr) return false;
  MagicEffectTask* task = TakeMagicTask();
  if (task == nullptr) return false;
  StartMagicTask(*task, magic, &caster, target, kNoSprite);
  for (size_t k = 1; k <= 2; ++k) {
    const int32_t part = TakePartCopy(BodyOf(*target));
    task->work[k] = part;
    if (part == kNoSprite) continue;
    SetSpriteField(part, F::kAttributes, kHiddenPart);
    SetSpriteField(part, F::kW50, 6);
    SetSpriteField(part, F::kW24, 0);
  }
  MagicHooks.load_effect_sprite(magic);
  return true;
}

void UpdateMagic035(MagicEffectTask& task) {
  // The sound comes at update 140 and the revival at 160, as the animation reaches step 20. The
  // animation runs out at 232, before the task ends at 240.
  const int32_t n = ++task.frame;
  StepReviveAnimation(task);
  if (n == 140) EffectSE(kReviveSound);
  if (n == 160) Revive(task);
  if (n == 240) {
    ReleasePart(task.work[1]);
    ReleasePart(task.work[2]);
    EndMagicEffect(task);
  }
}

bool StartMagic038(BattleChar& caster_arg, int32_t target_slot, int32_t magic) {
  BattleChar& caster = CasterEntry(caster_arg);
  BattleChar* target = TargetEntry(target_slot);
  if (target == nullptr || Hp(*target) == 0) return false;
  MagicEffectTask* task = TakeMagicTask();
  if (task == nullptr) return false;
  StartMagicTask(*task, magic, &caster, target, SparkleCopy(*target));
  task->work[1] = 0;
  MagicHooks.load_effect_sprite(magic);
  return true;
}

void UpdateMagic038(MagicEffectTask& task) {
  BattleChar* target = task.target;
  if (task.frame == 0 && target != nullptr && Hp(*target) != 0) {
    const uint32_t mask = CureMask(task.magic_id);
    // A cure for poison alone leaves the target's control and state as they are; the others also
    // let it act again from the ready state.
    if (mask != BattleStatus::kPoison) {
      AddControl(*target, kActsOnItsOwn);
      SetActorNextState(*target, kReadyState);
    }
    EffectSE(kCureSound);
    const bool mirrored = (target->U16(BC::kBattleFlags) & BattleFlag::kSharesHp) != 0;
    // For a battler that shares its HP the status is cleared on the double in slot 15 instead of
    // on the target.
    ClearStatus(mirrored ? BattleChars[kDoubleSlot] : *target, mask);
  }
  if (Sparkle(task)) EndMagicEffectKeepPalette(task);
}

bool StartMagic104(BattleChar& caster_arg, int32_t target_slot, int32_t magic) {
  BattleChar& caster = CasterEntry(caster_arg);
  BattleChar* target = TargetEntry(target_slot);
  if (target == nullptr) return false;
  MagicEffectTask* task = TakeMagicTask();
  if (task == nullptr) return false;
  StartMagicTask(*task, magic, &caster, target, SparkleCopy(*target));
  task->work[1] = 0;
  MagicHooks.load_effect_sprite(magic);
  return true;
}

void UpdateMagic104(MagicEffectTask& task) {
  BattleChar* target = task.target;
  // The start does not test HP, so this does: a target at 0 HP gets the sparkle but no MP. The
  // caster is needed for the power.
  if (task.frame == 0 && target != nullptr && Hp(*target) != 0 && task.caster != nullptr) {
    AddMp(*target, GetMagicPower(task.magic_id, *task.caster));
    EffectSE(kHealSound);
  }
  if (Sparkle(task)) EndMagicEffect(task);
}

void UpdateMagic108(MagicEffectTask& task) {
  BattleChar* target = task.target;
  if (task.frame == 0 && target != nullptr && Hp(*target) != 0) {
    SetFlags(*target, BattleFlag::kNoSleep);
    EffectSE(kMarkSound);
  }
  if (Sparkle(task)) EndMagicEffectKeepPalette(task);
}

bool StartMagic110(BattleChar& caster_arg, int32_t /*target_slot*/, int32_t magic) {
  BattleChar& caster = CasterEntry(caster_arg);
  MagicEffectTask* task = TakeMagicTask();
  if (task == nullptr) return false;
  // The task's target is party slot 5, whoever is cast upon; the battlers covered are found
  // through work1 to work6, one fixed entry for each party slot.
  StartMagicTask(*task, magic, &caster, &BattleChars[kPartySlots - 1], kNoSprite);
  for (size_t slot = 0; slot < kPartySlots; ++slot) {
    const BattleChar& who = BattleChars[slot];
    task->work[slot + 1] =
        ShieldTakes(who) ? ChainedCopy(BodyOf(who), kSparklePatterns, kShownPart) : kNoSprite;
  }
  MagicHooks.load_effect_sprite(magic);
  return true;
}

void UpdateMagic110(MagicEffectTask& task) {
  // Once the sparkle is over the task stays on with its parts, and this guard makes its further
  // updates do nothing.
  if (task.frame > 40) return;
  if (task.frame == 0) {
    EffectSE(kMarkSound);
    CurrentState.SetU32(GameState::kMoveRestriction, 0);
  }
  const int32_t n = ++task.frame;
  if (n < 40) {
    for (size_t k = 1; k <= kPartySlots; ++k) SparkleFrame(task.work[k], n);
    return;
  }
  EndMagicEffect(task);
  // Must follow EndMagicEffect: the effect is closed first and the task then kept, so that the
  // parts can go on showing the shield.
  Keep(task);
  for (size_t k = 1; k <= kPartySlots; ++k) {
    const int32_t part = task.work[k];
    if (part == kNoSprite) continue;
    SetSpriteField(part, F::kChipBank, kCommonSetABank);
    SetSpriteField(part, F::kPatternBase, 1540);
    SetSpriteField(part, F::kFrame, 0);
  }
  // Takes the counter from 40 to 41, past the guard at the top, so the ending is not run again.
  ++task.frame;
}

}  // namespace zr3
