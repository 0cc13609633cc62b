// Status magic: the single-target statuses with a duration (44 and its like, 53 with its mark),
// hiding (51) and revealing (52), the party-wide statuses (80 and 107), petrification (109) and
// the exclusive turn (55). A status task lives on as a timer that takes the status away again.
#include <algorithm>

#include "battle/actors/battle_counters.h"
#include "battle/grid/battle_movement.h"
#include "battle/magic/effect_sprites.h"
#include "battle/magic/effect_steps.h"
#include "battle/magic/magic_hooks.h"
#include "battle/magic/magic_targets.h"
#include "battle/magic/routines/cast_common.h"
#include "battle/magic/routines/magic_routines.h"
#include "battle/magic/routines/support_steps.h"
#include "engine/palette.h"
#include "rules/equipment.h"
#include "state/battle_actors.h"
#include "state/battle_state.h"
#include "state/game_state.h"

namespace zr3 {

using namespace support;

namespace {

namespace F = EffectField;
using BC = BattleChar;

constexpr int32_t kLowPatterns = 1800;
constexpr int32_t kHighPatterns = 1808;
constexpr int32_t kShownPart = 0x440;
constexpr int32_t kSparkleEnd = 40;
constexpr int32_t kBrightSound = 40;
constexpr int32_t kDarkSound = 39;
constexpr int32_t kProtectiveItem = 288;
constexpr uint16_t kActsOnItsOwn = 7;
constexpr uint8_t kStunnedState = 2;
constexpr uint8_t kRecoverState = 13;
constexpr uint8_t kKeepsItsStateWhenFreed = 25;
constexpr uint16_t kRecoverFrames = 16;
constexpr size_t kPartySlots = 6;
constexpr int32_t kHiddenFrames = 1000;
constexpr int32_t kHiddenFadeFrom = 960;
constexpr int32_t kRevealedFrames = 1460;
constexpr int32_t kRevealEnd = 1500;
constexpr int32_t kTurnRamp = 100;
constexpr uint32_t kTurnFrames = 1000;
// The colour ramp of UpdateMagic055 covers palette entries 16 to 207, both included. The restoring
// loop must use the same bounds, or shifted colours would stay behind.
constexpr int kRampFirst = 16;
constexpr int kRampLast = 207;

constexpr uint16_t kSleepGuards = BattleFlag::kNoSleep | BattleFlag::kSharesHp;
constexpr uint16_t kStatusGuards = BattleFlag::kNoStatusMagic | BattleFlag::kSharesHp;

bool ImmuneKind(const BattleChar& who) {
  const uint16_t kind = who.U16(BC::kKind);
  return kind == kSummonKind || kind == kDoubleKind;
}

// One matching flag is enough to refuse; the target need not have all the flags of the mask.
bool Guarded(const BattleChar& who, uint16_t flags) {
  return (who.U16(BC::kBattleFlags) & flags) != 0;
}

// Item 288 worn in the party slot of the battler's battle slot; slots 6 and above never match.
bool WearsProtection(const BattleChar& who) {
  const int32_t slot = BattleSlot(who);
  return slot < static_cast<int32_t>(kPartySlots) && IsEquippedBy(kProtectiveItem, slot);
}

// The control bits are added to those already there, while the state is replaced at once. Release
// later queues the recovery state for the battlers it frees.
void Stun(BattleChar& who) {
  AddControl(who, kActsOnItsOwn);
  SetActorState(who, kStunnedState);
}

// The status set by the single-target status magic; false when the target refuses it. The
// pattern base of the effect's part comes back in patterns.
bool ApplyStatus(BattleChar& target, int32_t magic, uint32_t bit, int32_t* patterns) {
  *patterns = kHighPatterns;
  // Each case that can refuse does so before it touches the target, so a false result leaves the
  // battler as it was. Cases that break go on to the stun below; 48, 49 and the default return
  // early and never stun.
  switch (magic) {
    case 48:
    case 49: {
      // 48 and 49 cancel each other. Casting 48 on a target with kSlow only takes kSlow away and
      // sets nothing; the result is still true, so the sparkle plays. UpdateMagic044 then finds
      // its own bit missing on the first timer update and ends the task.
      const uint32_t opposite = magic == 48 ? BattleStatus::kSlow : BattleStatus::kQuick;
      FinishStep(target);
      if (HasStatus(target, opposite)) {
        ClearStatus(target, opposite);
      } else {
        SetStatus(target, bit);
      }
      if (magic == 48) *patterns = kLowPatterns;
      return true;
    }
    case 53:
      if (Guarded(target, kSleepGuards) || WearsProtection(target)) return false;
      FinishStep(target);
      break;
    case 54:
    case 98:
      if (Guarded(target, kStatusGuards)) return false;
      FinishStep(target);
      break;
    // The worn item 288 protects from these two, but not from 54 and 98, which look at the battle
    // flags alone.
    case 56:
    case 95:
      if (Guarded(target, kStatusGuards) || WearsProtection(target)) return false;
      break;
    default:
      SetStatus(target, bit);
      *patterns = kLowPatterns;
      return true;
  }
  Stun(target);
  SetStatus(target, bit);
  return true;
}

// The battler is freed of a status that held it: it acts again after a short recovery. The
// single-target statuses leave a battler in state 25 (off the field) in that state; the
// party-wide one recovers every living battler.
void Release(BattleChar& who, bool keeps_state_25) {
  // A battler without HP gets neither control nor a recovery state, so the end of a status can't
  // set a fallen one moving.
  if (Hp(who) == 0) return;
  AddControl(who, BattleControl::kActsAlone);
  // This test comes after AddControl: a battler in state 25 gets its control flag back but keeps
  // its state, frame count and sub-counter.
  if (keeps_state_25 && who.U8(BC::kState) == kKeepsItsStateWhenFreed) return;
  SetActorNextState(who, kRecoverState);
  who.SetU16(BC::kStateFrame, kRecoverFrames);
  who.SetU8(BC::kSubCounter, 0);
}

// The magics whose end must call Release, because ApplyStatus stunned the target. UpdateMagic044
// also uses the list to choose the dark sound.
bool FreesOnEnd(int32_t magic) {
  return magic == 54 || magic == 56 || magic == 95 || magic == 98;
}

void LoadPartPictures(int32_t magic) {
  MagicHooks.load_effect_sprite(magic);
  // Cleared after the load, so the palette flag is down when this returns, whatever the load did
  // to it.
  CurrentState.SetU32(GameState::kSystemFlags,
                      CurrentState.U32(GameState::kSystemFlags) & ~SystemFlag::kPaletteChanged);
}

// The sparkle's frames of the parts in work1 to work`last` while the frame is below 40.
void SparkleParts(MagicEffectTask& task, size_t last) {
  for (size_t k = 1; k <= last; ++k) SparkleFrame(task.work[k], task.frame);
}

// Slots that never qualified hold kNoSprite from the start and count as gone, so a cast that
// reached nobody also ends.
bool AllGone(const MagicEffectTask& task, size_t last) {
  for (size_t k = 1; k <= last; ++k) {
    if (task.work[k] != kNoSprite) return false;
  }
  return true;
}

// A party-wide status cast: each slot that qualifies gets the status and a chained copy.
template <class Qualifies, class Apply>
bool StartPartyStatus(BattleChar& caster, int32_t magic, Qualifies qualifies, Apply apply) {
  // The caller supplies the test and the change, and this does the shared work. It returns true
  // even if no slot qualifies, and then the task runs with nothing but empty entries.
  MagicEffectTask* task = TakeMagicTask();
  if (task == nullptr) return false;
  // The last party slot stands in as target. UpdateMagic080 and UpdateMagic107 walk all six slots
  // and don't read it.
  StartMagicTask(*task, magic, &caster, &BattleChars[kPartySlots - 1], kNoSprite);
  for (size_t slot = 0; slot < kPartySlots; ++slot) {
    BattleChar& who = BattleChars[slot];
    if (!qualifies(who)) {
      // The part entry is also the record of who was reached: slot 0 is kept in work[1], slot 5 in
      // work[6], and kNoSprite makes the timers pass over that battler.
      task->work[slot + 1] = kNoSprite;
      continue;
    }
    apply(who);
    task->work[slot + 1] = ChainedCopy(BodyOf(who), kHighPatterns, kShownPart);
  }
  MagicHooks.load_effect_sprite(magic);
  return true;
}

}  // namespace

bool StartMagic044(BattleChar& caster_arg, int32_t target_slot, int32_t magic) {
  BattleChar& caster = CasterEntry(caster_arg);
  MagicEffectTask* task = TakeMagicTask();
  BattleChar* target = TargetEntry(target_slot);
  if (task == nullptr || target == nullptr || Hp(*target) == 0) return false;
  const uint32_t bit = GetMagicStatusBit(magic);
  // A target that already has the status refuses the cast, so casting again doesn't renew a
  // running duration.
  if (HasStatus(*target, bit) || ImmuneKind(*target)) return false;
  int32_t patterns = kLowPatterns;
  // Has to be the last test, since it changes the target as it accepts. A refusal after it would
  // leave a status with no task to take it away.
  if (!ApplyStatus(*target, magic, bit, &patterns)) return false;
  StartMagicTask(*task, magic, &caster, target, kNoSprite);
  const int32_t part = ChainedCopy(BodyOf(*target), patterns, kShownPart);
  task->work[1] = part;
  // Without a part there are no pictures to load, but the cast still counts and the task still
  // times the status.
  if (part == kNoSprite) return true;
  LoadPartPictures(magic);
  return true;
}

// Runs in three stages on one counter: the sparkle while the frame is below 40, a single closing
// step at 40, then the timer. The counter isn't reset between them, so the sparkle is part of the
// duration.
void UpdateMagic044(MagicEffectTask& task) {
  const int32_t f = task.frame;
  const int32_t magic = task.magic_id;
  if (f == 0) EffectSE(magic == 49 || FreesOnEnd(magic) ? kDarkSound : kBrightSound);
  if (f < kSparkleEnd) {
    ++task.frame;
    SparkleFrame(task.work[1], task.frame);
    return;
  }
  BattleChar* target = task.target;
  if (f == kSparkleEnd) {
    // The visible effect ends here but the task has to live on as the timer, hence Keep after the
    // end call. Moving the frame on to 41 stops this step from running twice.
    EndMagicEffectKeepPalette(task);
    Keep(task);
    if (target != nullptr) Unlink(*target, task.work[1]);
    ++task.frame;
    return;
  }
  PausedTick(task);
  const uint32_t bit = GetMagicStatusBit(magic);
  if (target == nullptr) {
    task.flags |= kTaskFree;
    return;
  }
  // Ends on whichever comes first, the time running out or something else removing the status. The
  // limit is inclusive: with a duration of 600 the status still holds at frame 600.
  if (task.frame <= Duration(task) && HasStatus(*target, bit)) return;
  ClearStatus(*target, bit);
  task.flags |= kTaskFree;
  if (FreesOnEnd(magic)) Release(*target, true);
}

// Differs from UpdateMagic044 after the sparkle: the part isn't unlinked but becomes a mark that
// stays on the target as long as the status does.
void UpdateMagic053(MagicEffectTask& task) {
  const int32_t f = task.frame;
  BattleChar* target = task.target;
  const uint32_t bit = GetMagicStatusBit(task.magic_id);
  if (f == 0) EffectSE(kDarkSound);
  if (f < kSparkleEnd) {
    ++task.frame;
    SparkleFrame(task.work[1], task.frame);
    return;
  }
  if (f == kSparkleEnd) {
    task.frame = kSparkleEnd + 1;
    EndMagicEffect(task);
    // The status may already be gone when the sparkle ends. Then the part is unlinked and the task
    // isn't kept, so no timer follows.
    if (target != nullptr && HasStatus(*target, bit)) {
      Keep(task);
      MakeMark(task.work[1]);
    } else if (target != nullptr) {
      Unlink(*target, task.work[1]);
    }
    return;
  }
  PausedTick(task);
  if (target != nullptr && task.frame < Duration(task) && HasStatus(*target, bit)) {
    // The mark cycles through frames 0 to 3, 16 counts each: frame 41 shows 2, 48 shows 3, and 64
    // starts again at 0.
    if (task.work[1] != kNoSprite) SetSpriteField(task.work[1], F::kFrame, (task.frame / 16) % 4);
    return;
  }
  if (target != nullptr) {
    ClearStatus(*target, bit);
    Unlink(*target, task.work[1]);
  }
  task.flags |= kTaskFree;
}

bool StartMagic051(BattleChar& caster_arg, int32_t target_slot, int32_t magic) {
  BattleChar& caster = CasterEntry(caster_arg);
  BattleChar* target = TargetEntry(target_slot);
  if (target == nullptr || HasStatus(*target, BattleStatus::kHidden)) return false;
  MagicEffectTask* task = TakeMagicTask();
  if (task == nullptr) return false;
  // The flag and the status are set only once a task is in hand, because UpdateMagic051 is what
  // takes both away again.
  SetFlags(*target, BattleFlag::kUntargetable);
  SetStatus(*target, BattleStatus::kHidden);
  StartMagicTask(*task, magic, &caster, target, kNoSprite);
  task->work[1] = ChainedCopy(BodyOf(*target), kHighPatterns, kShownPart);
  if (task->work[1] != kNoSprite) MagicHooks.load_effect_sprite(magic);
  return true;
}

void UpdateMagic051(MagicEffectTask& task) {
  const int32_t f = task.frame;
  BattleChar* target = task.target;
  if (target == nullptr) {
    EndMagicEffect(task);
    return;
  }
  if (f == 0) EffectSE(kBrightSound);
  if (f < kSparkleEnd) {
    const int32_t n = ++task.frame;
    SparkleFrame(task.work[1], n);
    // One tint step per eight frames: 0 up to n = 7, 1 from 8, and 5 at n = 40, the last count of
    // the sparkle.
    target->SetU32(BC::kTintIndex, static_cast<uint32_t>(std::min(n / 8, 7)));
    return;
  }
  if (f == kSparkleEnd) {
    EndMagicEffect(task);
    Keep(task);
    Unlink(*target, task.work[1]);
    task.frame = kSparkleEnd + 1;
    return;
  }
  PausedTick(task);
  // Hiding has a fixed length of 1000 frames instead of Duration. It also ends early when kHidden
  // is cleared elsewhere, as UpdateMagic052 does.
  if (task.frame <= kHiddenFrames && HasStatus(*target, BattleStatus::kHidden)) {
    if (task.frame > kHiddenFadeFrom) {
      // Fades back in ahead of the end: 7 at frame 961, 6 at 964, and 0 from 988 on, so the
      // battler is in full view before the status goes at 1001.
      target->SetU32(BC::kTintIndex,
                     static_cast<uint32_t>(7 - std::min((task.frame - kHiddenFadeFrom) / 4, 7)));
    }
    return;
  }
  // Also reached after an early reveal, so the flag and tint are reset whichever way the hiding
  // ended.
  ClearFlags(*target, BattleFlag::kUntargetable);
  target->SetU32(BC::kTintIndex, 0);
  ClearStatus(*target, BattleStatus::kHidden);
  task.flags |= kTaskFree;
}

bool StartMagic052(BattleChar& caster_arg, int32_t target_slot, int32_t magic) {
  BattleChar& caster = CasterEntry(caster_arg);
  BattleChar* target = TargetEntry(target_slot);
  // The reverse of the test in StartMagic051: only a hidden target can be revealed.
  if (target == nullptr || !HasStatus(*target, BattleStatus::kHidden)) return false;
  MagicEffectTask* task = TakeMagicTask();
  if (task == nullptr) return false;
  StartMagicTask(*task, magic, &caster, target, kNoSprite);
  task->work[1] = ChainedCopy(BodyOf(*target), kHighPatterns, kShownPart);
  if (task->work[1] != kNoSprite) MagicHooks.load_effect_sprite(magic);
  return true;
}

void UpdateMagic052(MagicEffectTask& task) {
  BattleChar* target = task.target;
  if (target == nullptr) {
    EndMagicEffect(task);
    return;
  }
  // Repeated on every update, so the target stays open to targeting for as long as this task runs,
  // not just at the start.
  ClearFlags(*target, BattleFlag::kUntargetable);
  if (task.frame == 0) EffectSE(kBrightSound);
  const int32_t n = ++task.frame;
  const bool tinted = (target->U16(BC::kBattleFlags) & BattleFlag::kTinted) != 0;
  if (n < kSparkleEnd) {
    SparkleFrame(task.work[1], n);
    // Falls one step per four frames, 6 at n = 4 and 0 from n = 28. The status itself goes from n
    // = 32, when n / 4 first exceeds 7, so the target is fully visible by then.
    target->SetU32(BC::kTintIndex, static_cast<uint32_t>(7 - std::min(n / 4, 7)));
    if (n / 4 > 7) ClearStatus(*target, BattleStatus::kHidden);
    return;
  }
  if (n == kSparkleEnd) {
    EndMagicEffect(task);
    target->SetU32(BC::kTintIndex, 0);
    ClearStatus(*target, BattleStatus::kHidden);
    Unlink(*target, task.work[1]);
    // Only a battler with kTinted needs the long wait that follows, because it hides again at the
    // end. For the others the magic is over here.
    if (tinted) Keep(task);
    return;
  }
  // The fade out before hiding again: 1 at n = 1464, 7 from n = 1488, which leaves some frames at
  // full tint before 1500 is passed.
  if (n > kRevealedFrames && tinted) {
    target->SetU32(BC::kTintIndex, static_cast<uint32_t>(std::min((n - kRevealedFrames) / 4, 7)));
  }
  if (n <= kRevealEnd) return;
  // A target that has lost all its HP meanwhile stays revealed. Otherwise tint, status and flag
  // are set together, just as they stood before the reveal.
  if (tinted && Hp(*target) != 0) {
    target->SetU32(BC::kTintIndex, 7);
    SetStatus(*target, BattleStatus::kHidden);
    SetFlags(*target, BattleFlag::kUntargetable);
  }
  task.flags |= kTaskFree;
}

bool StartMagic080(BattleChar& caster_arg, int32_t /*target_slot*/, int32_t magic) {
  const uint32_t bit = GetMagicStatusBit(magic);
  // The refusals of magic 56 and 95, with the test for kind from StartMagic044, applied to each
  // party slot instead of one target.
  auto qualifies = [](const BattleChar& who) {
    return InUse(who) && Hp(who) != 0 && !Guarded(who, kStatusGuards) && !ImmuneKind(who) &&
           !WearsProtection(who);
  };
  // The same order as for a single target: the step under way is finished first, then the battler
  // is stunned. The status bit is captured by value, since it's the same for every slot.
  auto apply = [bit](BattleChar& who) {
    FinishStep(who);
    Stun(who);
    SetStatus(who, bit);
  };
  return StartPartyStatus(CasterEntry(caster_arg), magic, qualifies, apply);
}

void UpdateMagic080(MagicEffectTask& task) {
  const int32_t f = task.frame;
  if (f == 0) EffectSE(kDarkSound);
  if (f < kSparkleEnd) {
    ++task.frame;
    SparkleParts(task, kPartySlots);
    return;
  }
  if (f == kSparkleEnd) {
    // Set before the end calls, so the next update goes to the timer and this step isn't repeated.
    task.frame = kSparkleEnd + 1;
    EndMagicEffect(task);
    Keep(task);
    return;
  }
  PausedTick(task);
  const uint32_t bit = GetMagicStatusBit(task.magic_id);
  for (size_t slot = 0; slot < kPartySlots; ++slot) {
    BattleChar& who = BattleChars[slot];
    int32_t& part = task.work[slot + 1];
    if (part == kNoSprite || !InUse(who)) continue;
    // Each slot is judged alone: a battler whose status was lifted early is released at once,
    // while the rest wait for the common duration.
    if (task.frame <= Duration(task) && HasStatus(who, bit)) continue;
    ClearStatus(who, bit);
    // With false, even a battler in state 25 is sent to recovery, unlike at the end of the
    // single-target statuses.
    Release(who, false);
    Unlink(who, part);
  }
  if (AllGone(task, kPartySlots)) task.flags |= kTaskFree;
}

bool StartMagic107(BattleChar& caster_arg, int32_t /*target_slot*/, int32_t magic) {
  const uint32_t bit = GetMagicStatusBit(magic);
  // A looser test than that of magic 80: neither the kind, kSharesHp nor the worn item keeps a
  // battler out, only kNoSleep.
  auto qualifies = [](const BattleChar& who) {
    return InUse(who) && Hp(who) != 0 && !Guarded(who, BattleFlag::kNoSleep);
  };
  // No Stun here, so the updates only need to look after the marks and never call Release.
  auto apply = [bit](BattleChar& who) {
    FinishStep(who);
    SetStatus(who, bit);
  };
  return StartPartyStatus(CasterEntry(caster_arg), magic, qualifies, apply);
}

// There is no duration in this one. After the sparkle it follows the status of each slot and ends
// when the last mark has gone; it never clears the status itself.
void UpdateMagic107(MagicEffectTask& task) {
  if (task.frame == 0) EffectSE(kDarkSound);
  const int32_t n = ++task.frame;
  if (n < kSparkleEnd) {
    SparkleParts(task, kPartySlots);
    return;
  }
  if (n == kSparkleEnd) {
    EndMagicEffect(task);
    Keep(task);
    for (size_t k = 1; k <= kPartySlots; ++k) MakeMark(task.work[k]);
    return;
  }
  const uint32_t bit = GetMagicStatusBit(task.magic_id);
  for (size_t slot = 0; slot < kPartySlots; ++slot) {
    BattleChar& who = BattleChars[slot];
    int32_t& part = task.work[slot + 1];
    if (part == kNoSprite) continue;
    // A slot no longer in use keeps nothing to mark.
    if (!InUse(who) || (who.U32(BC::kStatus) & bit) != bit) {
      Unlink(who, part);
      continue;
    }
    // The same 64-count cycle as the mark of magic 53, and since all slots share n, the marks of
    // the party move in step.
    SetSpriteField(part, F::kFrame, (n / 16) % 4);
  }
  if (AllGone(task, kPartySlots)) task.flags |= kTaskFree;
}

// Petrification: refused like the other statuses that stop a battler, by the battle flags
// 0x1000 and 0x4000, and never taken by the summoned creature or the double.
bool StartMagic109(BattleChar& caster_arg, int32_t target_slot, int32_t magic) {
  BattleChar& caster = CasterEntry(caster_arg);
  BattleChar* target = TargetEntry(target_slot);
  if (target == nullptr || Hp(*target) == 0) return false;
  if (HasStatus(*target, BattleStatus::kPetrified) || Guarded(*target, kStatusGuards) ||
      ImmuneKind(*target)) {
    return false;
  }
  MagicEffectTask* task = TakeMagicTask();
  if (task == nullptr) return false;
  // Nothing can refuse after this line, so the status is never set without a task to end it. No
  // part is made either: the task is a plain timer.
  SetStatus(*target, BattleStatus::kPetrified);
  StartMagicTask(*task, magic, &caster, target, kNoSprite);
  return true;
}

void UpdateMagic109(MagicEffectTask& task) {
  const int32_t n = ++task.frame;
  BattleChar* target = task.target;
  // The duration counts from the first update, with no sparkle before it. The status holds while n
  // is at most Duration, and a cure from elsewhere ends the task on the next update.
  if (target != nullptr && n <= Duration(task) && HasStatus(*target, BattleStatus::kPetrified)) {
    return;
  }
  EndMagicEffectKeepPalette(task);
  if (target != nullptr) ClearStatus(*target, BattleStatus::kPetrified);
}

void UpdateMagic055(MagicEffectTask& task) {
  if (task.frame == 0) EffectSE(kBrightSound);
  const int32_t n = ++task.frame;
  const int32_t v = n / 2;
  // WorkPalette is rewritten on every update, the restoring one included, so the flag is raised
  // each time and not just once.
  CurrentState.SetU32(GameState::kSystemFlags,
                      CurrentState.U32(GameState::kSystemFlags) | SystemFlag::kPaletteChanged);
  if (n < kTurnRamp) {
    for (int i = kRampFirst; i <= kRampLast; ++i) {
      // Starts from BasePalette each time, so the shift is exactly v and doesn't pile up from
      // frame to frame.
      platform::PaletteEntry c = BasePalette[static_cast<size_t>(i)];
      // The sums are done as int and limited before the cast, or they would wrap. At n = 99 v is
      // 49: a red of 230 gives 279 and is held at 255, and a green of 30 stops at 0.
      c.red = static_cast<uint8_t>(std::min(c.red + v, 255));
      c.blue = static_cast<uint8_t>(std::min(c.blue + v, 255));
      c.green = static_cast<uint8_t>(std::max(c.green - v, 0));
      WorkPalette[static_cast<size_t>(i)] = c;
    }
    return;
  }
  EndMagicEffect(task);
  // The exclusive turn begins only at n = 100, after the ramp. Without a caster the turn falls to
  // slot 0.
  ExclusiveTurnFrames = kTurnFrames;
  ExclusiveActor = task.caster != nullptr ? BattleSlot(*task.caster) : 0;
  for (int i = kRampFirst; i <= kRampLast; ++i) {
    // Copies the base colours back unchanged, which removes the last shift of 49 in a single step.
    WorkPalette[static_cast<size_t>(i)] = BasePalette[static_cast<size_t>(i)];
  }
}

}  // namespace zr3
