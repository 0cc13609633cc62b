// The battle's own marks: the task-only ids, the rebound of a reflected magic, the sparkle of a
// cast, the spark of a hit, the aura of a battler without HP and the casting auras.
#include "battle/actors/action_queue.h"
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

constexpr int32_t kMarkAttributes = 0x400;
constexpr int32_t kAuraAttributes = 0x440;
constexpr int32_t kSparklePatterns = 1536;
constexpr int32_t kSparkleFrame = 35;
constexpr int32_t kSparkleFrameOfFlag02 = 50;
constexpr int32_t kSparkleEnd = 40;
constexpr int32_t kSparkPatterns = 1576;
constexpr int32_t kSparkEnd = 6;
constexpr int32_t kDownAuraPatterns = 1568;
constexpr int32_t kCastingAuraPatterns = 1592;
constexpr int32_t kCastingAuraPatternsOfFlag10 = 1608;
constexpr int32_t kCombinedAuraPatterns = 1624;
constexpr int32_t kAuraCountdown = 6;
constexpr int32_t kAuraReload = 5;
constexpr int32_t kAuraLoopFirst = 5;
constexpr int32_t kAuraLoopLast = 8;
constexpr int32_t kAuraLastFrame = 14;
constexpr uint8_t kCastingState = 31;
constexpr uint8_t kCastDoneState = 32;
constexpr uint8_t kCombinedCastingState = 36;

// The magic table's flags of the move the participant is using.
int32_t MoveFlags(const BattleChar& who) {
  // Looks at the move the participant is using, not at the id of the mark being cast.
  return GetMagicData(who.U16(BattleChar::kMove)).flags;
}

// A mark made of one copy of the body in common set A: the part, or kNoSprite when no record
// is free.
int32_t TakeMark(int32_t body, int32_t patterns, int32_t attributes) {
  // A missing body or a full set of records both give kNoSprite, and each cast decides for itself
  // whether to refuse or to run without a part.
  if (body == kNoSprite) return kNoSprite;
  const int32_t part = TakePartCopy(body);
  if (part == kNoSprite) return kNoSprite;
  // TakePartCopy has just pointed the part at the magic's own set. The marks switch it to common
  // set A, so their casts ask for no sprite load.
  SetSpriteField(part, F::kChipBank, kCommonSetABank);
  SetSpriteField(part, F::kPatternBase, patterns);
  SetSpriteField(part, F::kAttributes, attributes);
  return part;
}

// Frees only the task record; the part has to be freed or unlinked separately by the caller.
void FreeTask(MagicEffectTask& task) {
  task.flags = kTaskFree;
}

// The casting auras: in the casting state the aura loops over frames 5 to 8 (a step every six
// updates) and hides while any action is shown; leaving it, the aura either plays on to frame
// 14 or goes at once.
void StepAuraCountdown(int32_t part, bool loop) {
  // The countdown lives in the part's own record. A reload of 5 means five updates that only count
  // and a sixth that steps; the starting value 6 makes the first step come on the seventh update.
  const int32_t countdown = SpriteField(part, F::kW24);
  if (countdown != 0) {
    SetSpriteField(part, F::kW24, countdown - 1);
    return;
  }
  SetSpriteField(part, F::kW24, kAuraReload);
  int32_t frame = SpriteField(part, F::kFrame) + 1;
  // The part starts at frame 0, so frames 0 to 4 play once as a lead-in before 5 to 8 repeat.
  // Without the loop the frame simply runs on towards 14.
  if (loop && frame > kAuraLoopLast) frame = kAuraLoopFirst;
  SetSpriteField(part, F::kFrame, frame);
}

void CastingAuraLoop(int32_t part) {
  if (part == kNoSprite) return;
  // Hiding does not stop the countdown below, so the aura reappears at the frame it would have
  // reached anyway.
  if (ActionInProgress != 0) {
    AddAttributes(part, kSpriteHidden);
  } else {
    ClearAttributes(part, kSpriteHidden);
  }
  StepAuraCountdown(part, true);
}

// Called again on each update after the casting state is left. While it plays on, it returns early
// and the task stays in use; once frame 14 is reached, the part and the task are freed together.
// From frame 8 that takes six steps, at most 36 updates.
void CloseAura(MagicEffectTask& task, int32_t part, bool play_on) {
  // An aura that found no free record has nothing to play out, so its task goes at once.
  if (part == kNoSprite) {
    FreeTask(task);
    return;
  }
  if (play_on) {
    StepAuraCountdown(part, false);
    if (SpriteField(part, F::kFrame) < kAuraLastFrame) return;
  }
  AddAttributes(part, kSpriteFree);
  FreeTask(task);
}

// A missing participant reads as state 0, which is none of the casting states, so an aura without
// a caster closes.
uint8_t StateOf(const BattleChar* who) {
  return who != nullptr ? who->U8(BattleChar::kState) : 0;
}

}  // namespace

// Starts a task with no part. The target may be null here, since a slot outside the battle slots
// does not refuse this cast.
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
  // Without a free record the rebound still runs and hits, unseen.
  const int32_t part = TakeMark(body, kReboundPatterns, kReboundAttributes);
  SetSpriteField(part, F::kFrame, kReboundFrame);

  StartMagicTask(*task, magic, &caster, target, part);
  // The blocked move is saved at the cast, so the hit 76 frames later does not depend on what the
  // caster's move word holds by then.
  task->work[1] = caster.U16(BattleChar::kMove);
  EffectSE(kReboundSound);
  return true;
}

// Frames 1 to 11 show patterns 8 to 10 and 12 to 27 show 0 to 3, both where the part was made, on
// the target. From 28 to 59 the mark is hidden, from 60 to 75 it shows patterns 4 to 7 on the
// caster, and at 76 it hits.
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
    // Copied on each of these updates, so the mark follows a caster that moves; only the fine
    // position changes, not the cell.
    if (body != kNoSprite) {
      SetSpriteField(part, F::kFineX, SpriteField(body, F::kFineX));
      SetSpriteField(part, F::kFineY, SpriteField(body, F::kFineY));
    }
  } else if (n == kReboundHit) {
    // No immunity test: the rules turn the blocked magic back on its caster.
    const int32_t blocked = task.work[1];
    if (task.caster != nullptr && task.target != nullptr) {
      // Family and power are those of the blocked magic, not of this mark.
      MagicHooks.magic_damage(*task.caster, *task.target, MagicFamily(blocked),
                              GetMagicData(blocked).power, true);
    }
    SetSpriteField(part, F::kAttributes, SpriteField(part, F::kAttributes) | kSpriteFree);
    EndMagicEffect(task);
  }
}

// Unlike the rebound, the sparkle is refused when no part is free. The task record has not been
// started at that point, so returning leaves it free.
bool StartMagic057(BattleChar& caster_arg, int32_t /*target*/, int32_t magic) {
  BattleChar& caster = CasterEntry(caster_arg);
  MagicEffectTask* task = TakeMagicTask();
  if (task == nullptr) return false;
  const int32_t part = TakeMark(BodyOf(caster), kSparklePatterns, kMarkAttributes);
  if (part == kNoSprite) return false;
  const bool flag02 = (MoveFlags(caster) & 0x02) != 0;
  // The update adds 1 at frames 8, 16, 24 and 32, so the sparkle runs from 35 to 39, or from 50 to
  // 54 with the flag.
  SetSpriteField(part, F::kFrame, flag02 ? kSparkleFrameOfFlag02 : kSparkleFrame);
  StartMagicTask(*task, magic, &caster, nullptr, part);
  return true;
}

void UpdateMagic057(MagicEffectTask& task) {
  const int32_t n = ++task.frame;
  if (n >= kSparkleEnd) {
    FreeTask(task);
    SetSpriteField(task.sprite, F::kAttributes, kSpriteFree);
  } else if (n % 8 == 0) {
    SetSpriteField(task.sprite, F::kFrame, SpriteField(task.sprite, F::kFrame) + 1);
  }
}

// The caster is not used and the task's caster stays null; the mark belongs to the target alone.
bool StartMagic058(BattleChar& /*caster*/, int32_t target_slot, int32_t magic) {
  BattleChar* target = TargetEntry(target_slot);
  if (target == nullptr) return false;
  MagicEffectTask* task = TakeMagicTask();
  if (task == nullptr) return false;
  const int32_t body = BodyOf(*target);
  const int32_t part = TakeMark(body, kSparkPatterns, kMarkAttributes);
  if (part == kNoSprite) return false;
  // The part joins the chain of the target's body, so it has to leave through the unlink hook and
  // not merely be marked free. work1 keeps its index for that.
  LinkAfter(body, part);
  StartMagicTask(*task, magic, nullptr, target, part);
  task->work[1] = part;
  return true;
}

// The spark shows a single pattern for six updates and is then taken off the chain.
void UpdateMagic058(MagicEffectTask& task) {
  if (++task.frame < kSparkEnd) return;
  FreeTask(task);
  const int32_t body = task.target != nullptr ? BodyOf(*task.target) : kNoSprite;
  MagicHooks.unlink_sprite_part(body, task.work[1]);
}

bool StartMagic059(BattleChar& caster_arg, int32_t /*target*/, int32_t magic) {
  BattleChar& caster = CasterEntry(caster_arg);
  MagicEffectTask* task = TakeMagicTask();
  if (task == nullptr) return false;
  const int32_t body = BodyOf(caster);
  const int32_t part = TakeMark(body, kDownAuraPatterns, kMarkAttributes);
  if (part == kNoSprite) return false;
  LinkAfter(body, part);
  StartMagicTask(*task, magic, &caster, nullptr, part);
  task->work[1] = part;
  return true;
}

void UpdateMagic059(MagicEffectTask& task) {
  const int32_t n = ++task.frame;
  if (n % 8 == 0) {
    // Steps through frames 0, 1 and 2, eight updates each, so one round takes 24 updates.
    SetSpriteField(task.sprite, F::kFrame, (SpriteField(task.sprite, F::kFrame) + 1) % 3);
  }
  // This mark has no fixed length: it stays while the caster's HP is 0 and goes on the first
  // update that finds HP again.
  if (task.caster == nullptr || task.caster->U32(BattleChar::kHp) == 0) return;
  FreeTask(task);
  MagicHooks.unlink_sprite_part(BodyOf(*task.caster), task.work[1]);
}

bool StartMagic060(BattleChar& caster_arg, int32_t /*target*/, int32_t magic) {
  BattleChar& caster = CasterEntry(caster_arg);
  MagicEffectTask* task = TakeMagicTask();
  if (task == nullptr) return false;
  const bool flag10 = (MoveFlags(caster) & 0x10) != 0;
  // No free record does not refuse this cast. work1 then holds kNoSprite, which the loop skips and
  // CloseAura answers by freeing the task.
  const int32_t part =
      TakeMark(BodyOf(caster), flag10 ? kCastingAuraPatternsOfFlag10 : kCastingAuraPatterns,
               kAuraAttributes);
  SetSpriteField(part, F::kW50, 0);
  SetSpriteField(part, F::kW24, kAuraCountdown);
  // The main part stays kNoSprite; the aura is kept in work1, where the update routine looks for
  // it.
  StartMagicTask(*task, magic, &caster, &caster, kNoSprite);
  task->work[1] = part;
  return true;
}

// Driven by the caster's state and not by a frame count. State 31 loops, state 32 lets the aura
// play out to frame 14, and any other state removes it on the next update.
void UpdateMagic060(MagicEffectTask& task) {
  const int32_t part = task.work[1];
  const uint8_t state = StateOf(task.caster);
  if (state == kCastingState) {
    CastingAuraLoop(part);
  } else {
    CloseAura(task, part, state == kCastDoneState);
  }
}

// Built like the casting aura, but with its own patterns and with the target of the cast, which
// may be null, in the task.
bool StartMagic076(BattleChar& caster_arg, int32_t target_slot, int32_t magic) {
  BattleChar& caster = CasterEntry(caster_arg);
  MagicEffectTask* task = TakeMagicTask();
  if (task == nullptr) return false;
  const int32_t part = TakeMark(BodyOf(caster), kCombinedAuraPatterns, kAuraAttributes);
  SetSpriteField(part, F::kW50, 0);
  SetSpriteField(part, F::kW24, kAuraCountdown);
  StartMagicTask(*task, magic, &caster, TargetEntry(target_slot), kNoSprite);
  task->work[1] = part;
  return true;
}

// Leaving state 36 for any other state lets the aura play out; there is no abrupt end as in
// UpdateMagic060.
void UpdateMagic076(MagicEffectTask& task) {
  const int32_t part = task.work[1];
  if (StateOf(task.caster) == kCombinedCastingState) {
    CastingAuraLoop(part);
  } else {
    CloseAura(task, part, true);
  }
}

}  // namespace zr3
