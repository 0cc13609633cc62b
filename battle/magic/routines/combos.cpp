// Blows in a row: the body slam on a list of opponents (123), the flurry over up to eight of
// them (128), the leap and combo (111), the combos read from the attack pose rows (114 and its
// ids) and the jump attack with two pose sets (115).
#include <array>

#include "battle/magic/effect_sprites.h"
#include "battle/magic/effect_steps.h"
#include "battle/magic/magic_hooks.h"
#include "battle/magic/routines/attack_common.h"
#include "battle/magic/routines/cast_common.h"
#include "battle/magic/routines/magic_routines.h"
#include "state/battle_actors.h"

namespace zr3 {

namespace {

namespace F = EffectField;

constexpr uint8_t kRowEnd = 0xFF;
// A step byte carries the blow in bit 7, its strength in bit 6 and the pose in the low six bits:
// 0xC5 would be a strong blow in pose 5. The end mark 0xFF has all of these bits set, so it must
// be tested before they are read.
constexpr uint8_t kHitStep = 0x80;
constexpr uint8_t kStrongStep = 0x40;
constexpr uint8_t kPoseBits = 0x3F;
// A pose row holds ten steps; reading on past them ends the row.
constexpr int32_t kRowSteps = 10;
constexpr size_t kIdle = 1;
constexpr int32_t kLeapSound = 23;

uint8_t PoseStep(int32_t row, int32_t index) {
  if (index < 0 || index >= kRowSteps) return kRowEnd;
  return MagicHooks.attack_pose_step(row, index);
}

// Waits out the idle countdown in work1; true when a step is due (the countdown is reloaded).
bool StepDue(MagicEffectTask& task, int32_t idle) {
  if (task.work[kIdle] > 0) {
    --task.work[kIdle];
    return false;
  }
  // The reload makes a step due on every idle + 1 calls: with idle 6, six calls count down to zero
  // and the seventh returns true.
  task.work[kIdle] = idle;
  return true;
}

// What sets one combo apart: its pose row, and the sound with the row indexes at which it plays.
// An index of -1 never matches, since the step counter runs up from zero.
struct ComboRow {
  int32_t row;
  int32_t sound;  // 0: none
  int32_t first_step;
  int32_t second_step;  // -1: none
};

ComboRow ComboRowOf(int32_t magic) {
  switch (magic) {
    case 120:
      return {22, 48, 2, -1};
    case 125:
    case 127:
      return {23, 47, 2, 5};
    case 130:
      return {33, 0, -1, -1};
    case 135:
      return {32, 47, 2, 5};
    case 140:
      return {34, 0, -1, -1};
    case 142:
      return {35, 53, 2, 5};
    case 153:
      return {24, 0, -1, -1};
    default:
      return {31, 23, 2, -1};  // 114 and any other id
  }
}

// One step of a combo row: the end, or a pose with or without a blow. The blow is k_strong / 10
// of the attack when bit 6 is set, else k / 10.
void ComboStep(MagicEffectTask& task, int32_t row, int32_t k, int32_t k_strong) {
  const uint8_t b = PoseStep(row, task.frame);
  if (b == kRowEnd) {
    EndMagicEffect(task);
    return;
  }
  if ((b & kHitStep) != 0 && task.target != nullptr) {
    Blow(task, *task.target, (b & kStrongStep) != 0 ? k_strong : k);
    Spark(task);
  }
  SetFacingPose(BodyOfTask(task.caster), b & kPoseBits);
  // In these combos task.frame is the index into the pose row, not a count of frames; it moves
  // only when a step was due and the row has not ended.
  ++task.frame;
}

bool StartOpponentList(BattleChar& caster_arg, int32_t target_slot, int32_t magic) {
  BattleChar& caster = CasterEntry(caster_arg);
  MagicEffectTask* task = TakeMagicTask();
  if (task == nullptr) return false;
  // The updates of 123 and 128 choose whom to hit from the slots stored here and not from the
  // task's target, so a null target is not refused.
  StoreOpponentSlots(*task, caster);
  StartMagicTask(*task, magic, &caster, TargetEntry(target_slot), kNoSprite);
  return true;
}

}  // namespace

bool StartMagic123(BattleChar& caster, int32_t target, int32_t magic) {
  return StartOpponentList(caster, target, magic);
}

bool StartMagic128(BattleChar& caster, int32_t target, int32_t magic) {
  return StartOpponentList(caster, target, magic);
}

void UpdateMagic123(MagicEffectTask& task) {
  const int32_t n = ++task.frame;
  const int32_t body = BodyOfTask(task.caster);
  const int32_t height = SpriteField(body, F::kHeight);
  if (n < 32) {
    SetPose(body, 8);
    // The rise slows down: 15 units on frame 1, none on frame 31, 240 in all from the starting
    // height.
    SetSpriteField(body, F::kHeight, height + (32 - n) / 2);
  } else if (n < 55) {
    SetPose(body, 9);
    // The fall speeds up by one unit a frame, from 0 at frame 32 to 22 at frame 54. That adds up
    // to 253, more than the 240 risen, hence the stop at zero for a body that started on the
    // ground.
    const int32_t lower = height + 32 - n;
    SetSpriteField(body, F::kHeight, lower < 0 ? 0 : lower);
  } else if (n == 55) {
    SetSpriteField(body, F::kHeight, 0);
    SetPose(body, 10);
    for (size_t i = 1; i <= kTaskListEntries; ++i) {
      // A reference, so that each slot is emptied in the task once its blow is dealt. kNoSprite
      // marks an empty slot here, and has to be tested before the value is used as an index.
      int32_t& slot = task.work[i];
      if (slot == kNoSprite || task.caster == nullptr) continue;
      MagicHooks.physical_damage(*task.caster, BattleChars[static_cast<size_t>(slot)], true);
      slot = kNoSprite;
    }
    Quake(32);
    EffectSE(9);
  } else if (n > 96) {
    EndMagicEffect(task);
  }
}

void UpdateMagic128(MagicEffectTask& task) {
  // One pose for every four frames. Entry 0 is not reached, as the first multiple of four is
  // already step 1; step 20, at frame 80, ends the magic.
  static constexpr std::array<int32_t, 20> kPoses = {6,  7,  10, 11, 10, 11, 10, 11, 10, 11,
                                                     10, 11, 10, 11, 10, 11, 10, 11, 9,  9};
  const int32_t n = ++task.frame;
  if (n % 4 != 0) return;
  const auto step = static_cast<size_t>(n / 4);
  if (step >= kPoses.size()) {
    EndMagicEffect(task);
    return;
  }
  SetFacingPose(BodyOfTask(task.caster), kPoses[step]);
  if (kPoses[step] != 10) return;
  // Pose 10 stands at the even steps 2 to 16, which are frames 8 to 64, so n / 8 walks slots 1 to
  // 8 in turn. Changing the pose table changes which slots are struck.
  const int32_t slot = task.work[static_cast<size_t>(n / 8)];
  // The pose has been set by now, so an empty slot costs a swing without a blow and does not
  // shorten the flurry.
  if (slot == kNoSprite) return;
  Blow(task, BattleChars[static_cast<size_t>(slot)], 10);
  Spark(task, slot);
}

void UpdateMagic111(MagicEffectTask& task) {
  const int32_t body = BodyOfTask(task.caster);
  // The leap has its own counter because task.frame must still be zero when the pose row starts.
  int32_t& k = task.work[2];
  if (k < 24) {
    if (k == 0) EffectSE(kLeapSound);
    SetSpriteField(body, F::kHeight, Arc(80, 24, k));
    SetFacingPose(body, 6);
    ++k;
    return;
  }
  SetSpriteField(body, F::kHeight, 0);
  if (StepDue(task, 6)) ComboStep(task, 21, 10, 11);
}

void UpdateMagic114(MagicEffectTask& task) {
  if (!StepDue(task, 4)) return;
  const ComboRow combo = ComboRowOf(task.magic_id);
  // The sound is settled before ComboStep, which moves task.frame on. The row is read as well, so
  // that a row ending at that index stays silent.
  if (combo.sound != 0 && (task.frame == combo.first_step || task.frame == combo.second_step) &&
      PoseStep(combo.row, task.frame) != kRowEnd) {
    EffectSE(combo.sound);
  }
  ComboStep(task, combo.row, 10, 12);
}

void UpdateMagic115(MagicEffectTask& task) {
  static constexpr std::array<int32_t, 5> kSetA = {0, 6, 10, 7, 6};
  static constexpr std::array<int32_t, 5> kSetB = {0, 7, 6, 11, 7};
  const int32_t body = BodyOfTask(task.caster);
  const bool a = task.caster != nullptr && task.caster->U16(BattleChar::kNameIndex) == 12;
  const std::array<int32_t, 5>& set = a ? kSetA : kSetB;
  // Up to 32 this is a count of frames. After that it moves only when a step is due, every seventh
  // frame: 32 is the blow, 33 to 37 hold the last pose and 38 ends the attack.
  const int32_t step = task.frame;
  if (step == 8) EffectSE(kLeapSound);
  if (step < 32) {
    if (step < 4) {
      SetPose(body, set[0]);
    } else if (step < 8) {
      SetPose(body, set[1]);
    } else {
      SetSpriteField(body, F::kHeight, Arc(80, 24, step - 8));
      SetPose(body, set[2]);
    }
    ++task.frame;
    return;
  }
  SetSpriteField(body, F::kHeight, 0);
  if (!StepDue(task, 6)) return;
  if (step == 32) {
    SetPose(body, set[3]);
    if (task.target != nullptr) Blow(task, *task.target, 12);
    Spark(task);
  } else if (step < 38) {
    SetPose(body, set[4]);
  } else {
    EndMagicEffect(task);
    return;
  }
  ++task.frame;
}

}  // namespace zr3
