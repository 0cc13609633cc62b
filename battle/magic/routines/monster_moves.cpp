// The monsters' own moves: the self-destruction (171), the leap out of the field (172) and the
// slam back onto a target (174), the long sleep (173), the enemies walked to fixed places of the
// map (175), the thrown projectile that may chain into the move again (176) and the hits along
// the caster's line (177); the pulsing image that drains MP or hits (178 to 180), the double
// strike (196) and the jump attack with a chance of poison (197).
#include <cmath>

#include "battle/actors/actor_animation.h"
#include "battle/combat/enemy_panels.h"
#include "battle/grid/reach.h"
#include "battle/magic/cast_magic.h"
#include "battle/magic/effect_steps.h"
#include "battle/magic/magic_hooks.h"
#include "battle/magic/routines/attack_common.h"
#include "battle/magic/routines/cast_common.h"
#include "battle/magic/routines/element_spell_steps.h"
#include "battle/magic/routines/magic_routines.h"
#include "engine/color_tables.h"
#include "engine/random.h"
#include "rules/curve_paths.h"

namespace zr3 {

using namespace spell;

namespace {

// Work entry of the spline path index in the moves begun by StartBodyMove (172, 174 and 197).
// Other moves keep sprite parts in entry 1, so a path may be freed from it in those three updates
// alone.
constexpr size_t kPath = 1;
// Half a turn over 160 steps, so the 80 steps of a leap cover just the rising quarter wave:
// ArcHeight gives 0 at k = 0, 362 at k = 40 and the full 512 at k = 80.
constexpr double kLeapFactor = 0.019634954084375003;   // pi' / 160
// Half a turn over 40 steps: the bounce is highest at k = 20 and truncates back to 0 at k = 40.
constexpr double kBounceFactor = 0.07853981633750001;  // pi' / 40
constexpr int32_t kLeapHeight = 512;
constexpr int32_t kBodyMovesFree = 0x800;  // the battle animation leaves the frame alone
constexpr int32_t kShownPart = 0x440;
constexpr int32_t kHiddenPart = 0x442;
constexpr uint16_t kSleepState = 1;
constexpr uint16_t kAwakeState = 13;
constexpr uint16_t kAwayState = 25;

bool InUse(const BattleChar& who) {
  return (who.U16(BattleChar::kIdWord) & BattleChar::kAbsent) == 0 && BodyOf(who) != kNoSprite;
}

void SetFlags(BattleChar& who, uint16_t bits, bool on) {
  const uint16_t flags = who.U16(BattleChar::kBattleFlags);
  who.SetU16(BattleChar::kBattleFlags, on ? flags | bits : flags & ~bits);
}

void ThreePointPath(int32_t path, double x0, double y0, double x2, double y2, double mid_dx = 0,
                    double mid_dy = 0) {
  const double xs[] = {x0, (x0 + x2) * 0.5 + mid_dx, x2};
  const double ys[] = {y0, (y0 + y2) * 0.5 + mid_dy, y2};
  SetSplinePoints(path, xs, ys, 3);
}

// A task with the body moves' start: w50 and w24 of the caster's body cleared and a path in
// work1 from the body to (x, y).
MagicEffectTask* StartBodyMove(BattleChar& caster, BattleChar* target, int32_t magic, double x,
                               double y) {
  const int32_t body = BodyOf(caster);
  if (body == kNoSprite) return nullptr;
  MagicEffectTask* task = TakeMagicTask();
  if (task == nullptr) return nullptr;
  const int32_t path = AllocSplineWork();
  if (path < 0) return nullptr;
  Put(body, F::kW50, 0);
  Put(body, F::kW24, 0);
  ThreePointPath(path, Get(body, F::kFineX), Get(body, F::kFineY), x, y);
  StartMagicTask(*task, magic, &caster, target, kNoSprite);
  task->work[kPath] = path;
  return task;
}

int32_t ArcHeight(int32_t k, double factor, int32_t height) {
  return static_cast<int32_t>(std::trunc(std::sin(k * factor) * height));
}

}  // namespace

bool StartMagic171(BattleChar& caster_arg, int32_t target_slot, int32_t magic) {
  static constexpr int32_t kDx[] = {0, -16, 16, 0};
  static constexpr int32_t kDy[] = {16, 0, 0, -16};
  BattleChar& caster = CasterEntry(caster_arg);
  const int32_t body = BodyOf(caster);
  if (body == kNoSprite) return false;
  MagicEffectTask* task = TakeMagicTask();
  if (task == nullptr) return false;
  for (size_t i = 0; i < 4; ++i) {
    const int32_t part = TakePartCopy(body);
    task->work[i + 1] = part;
    if (part == kNoSprite) continue;
    Put(part, F::kAttributes, kShownPart);
    Put(part, F::kW24, 0);
    PlaceAt(part, Get(body, F::kFineX) + kDx[i], Get(body, F::kFineY) + kDy[i]);
  }
  RequestUpload();
  StartMagicTask(*task, magic, &caster, TargetEntry(target_slot), kNoSprite);
  MagicHooks.load_effect_sprite(magic);
  return true;
}

void UpdateMagic171(MagicEffectTask& task) {
  static constexpr int32_t kFrames[] = {0, 1, 2, 3, 4};
  static constexpr int32_t kHeights[] = {0, 0, 0, 16, 32};
  const int32_t n = ++task.frame;
  if (task.caster == nullptr) return EndMagicEffect(task);
  BattleChar& caster = *task.caster;
  if (n == 1) {
    for (BattleChar& who : BattleChars) {
      // The range test looks at the low byte of the measured value: 0x0102 counts as 2 and is hit,
      // 0x0003 counts as 3 and is not.
      if (Opposes(caster, who) && HasHp(who) && (MeasureToTarget(caster, who) & 0xFF) < 3) {
        MagicHooks.magic_damage(caster, who, 3, TaskPower(task), true);
      }
    }
    EffectSE(104);
  }
  if (n < 20) {
    for (size_t i = 1; i <= 4; ++i) {
      // n runs from 1 to 19 here, so n / 4 stays within the five table entries; the limit of 20
      // and the table length must change together.
      Put(task.work[i], F::kFrame, kFrames[n / 4]);
      Put(task.work[i], F::kHeight, kHeights[n / 4]);
    }
    return;
  }
  FreeParts(task, 4);
  EndMagicEffect(task);
  // HP is written directly and not through a damage hook, so the panel and the flash are called by
  // hand, the panel after the write so that it can show the new value.
  caster.SetU32(BattleChar::kHp, 0);
  RefreshEnemyPanel(caster, false);
  HitFlash(caster);
}

bool StartMagic172(BattleChar& caster_arg, int32_t target_slot, int32_t magic) {
  BattleChar& caster = CasterEntry(caster_arg);
  const double x = (BattleOriginX + 18) * 16.0;
  const double y = (BattleOriginY + 11) * 16.0;
  return StartBodyMove(caster, TargetEntry(target_slot), magic, x, y) != nullptr;
}

// The frame goes up by 2, so n is even: 2 to 78 move the body, 80 leaves it where it is and 82
// closes the move. The last step, 78, puts the body at 0.975 of the path and at height 511.
void UpdateMagic172(MagicEffectTask& task) {
  const int32_t n = task.frame += 2;
  if (task.caster == nullptr) return EndMagicEffect(task);
  BattleChar& caster = *task.caster;
  const int32_t body = BodyOf(caster);
  // A caster that lost its HP in mid-leap is set down where it is. The path must be freed on this
  // exit too, since the task holds the index to it.
  if (!HasHp(caster)) {
    EndMagicEffect(task);
    FreeSplineWork(task.work[kPath]);
    Put(body, F::kHeight, 0);
    return;
  }
  if (n == 2) EffectSE(23);
  if (n < 80) {
    const int32_t k = Clamp(n, 0, 80);
    MoveBodyAlongPath(body, task.work[kPath], k * 0.0125);
    Put(body, F::kHeight, ArcHeight(k, kLeapFactor, kLeapHeight));
    // The low two bits of a frame are the direction and the rest the pose, so this changes the
    // pose and keeps the direction: frame 6 becomes 42.
    Put(body, F::kFrame, (Get(body, F::kFrame) & 3) + 40);
  } else if (n >= 82) {
    EndMagicEffect(task);
    FreeSplineWork(task.work[kPath]);
    // Written after EndMagicEffect so that these values are the ones that stay. The caster is now
    // hidden and untargetable; UpdateMagic174 undoes both when it comes back down.
    SetActorState(caster, kAwayState);
    caster.SetU16(BattleChar::kWait, 0);
    caster.SetU16(BattleChar::kStateFrame, 60);
    SetBits(body, kSpriteHidden);
    SetFlags(caster, BattleFlag::kUntargetable, true);
  }
}

bool StartMagic173(BattleChar& caster_arg, int32_t target_slot, int32_t magic) {
  BattleChar& caster = CasterEntry(caster_arg);
  const int32_t body = BodyOf(caster);
  if (body == kNoSprite) return false;
  MagicEffectTask* task = TakeMagicTask();
  if (task == nullptr) return false;
  const int32_t part = TakePartCopy(body);
  if (part != kNoSprite) {
    Put(part, F::kChipBank, kCommonSetABank);
    Put(part, F::kPatternBase, 1568);
    Put(part, F::kAttributes, kShownPart);
    LinkAfter(body, part);
  }
  SetFlags(caster, BattleFlag::kUntargetable, true);
  RequestUpload();
  StartMagicTask(*task, magic, &caster, TargetEntry(target_slot), kNoSprite);
  task->work[1] = part;
  return true;
}

// The task outlives its action: update 1 closes the action and puts the caster to sleep, the
// updates up to 300 hold the pose, and update 301 wakes the caster and frees the task.
void UpdateMagic173(MagicEffectTask& task) {
  const int32_t n = ++task.frame;
  if (task.caster == nullptr) return EndMagicEffect(task);
  BattleChar& caster = *task.caster;
  const int32_t body = BodyOf(caster);
  if (n == 1) {
    // The caster leaves the action queue, yet the sleep goes on.
    EndMagicEffect(task);
    // EndMagicEffect has just marked the task as free. Taking the mark back keeps the slot and
    // these updates going; otherwise the caster would stay untargetable with nothing left to wake
    // it.
    task.flags &= static_cast<uint16_t>(~kTaskFree);
    SetActorState(caster, kSleepState);
    caster.SetU16(BattleChar::kWait, 0);
    caster.SetU16(BattleChar::kStateFrame, 0xFFFF);
    SetBits(body, kBodyMovesFree);
  }
  int32_t& part = task.work[1];
  if (part != kNoSprite) {
    if (n % 8 == 0) Put(part, F::kFrame, (Get(part, F::kFrame) + 1) % 3);
    if (n > 300) {
      MagicHooks.unlink_sprite_part(body, part);
      part = kNoSprite;
    }
  }
  Put(body, F::kFrame, (Get(body, F::kFrame) & 3) + 20);
  if (n < 301) return;
  // The action was already closed on update 1, so here just the slot is given back, without a
  // second EndMagicEffect.
  task.flags = kTaskFree;
  SetFlags(caster, BattleFlag::kUntargetable, false);
  if (!HasHp(caster)) return;
  SetActorState(caster, kAwakeState);
  caster.SetU16(BattleChar::kWait, 0);
  caster.SetU16(BattleChar::kStateFrame,
                static_cast<uint16_t>(caster.U8(BattleChar::kSpeedClass) * 4));
  ClearBits(body, kBodyMovesFree);
}

bool StartMagic174(BattleChar& caster_arg, int32_t target_slot, int32_t magic) {
  BattleChar& caster = CasterEntry(caster_arg);
  BattleChar* target = TargetEntry(target_slot);
  const int32_t aim = BodyOfTask(target);
  if (aim == kNoSprite) return false;
  return StartBodyMove(caster, target, magic, Get(aim, F::kFineX), Get(aim, F::kFineY)) != nullptr;
}

// n is even here too: 2 to 78 fall, 80 strikes, 82 to 120 bounce back to the caster's own cell,
// 122 to 160 rest and 162 ends.
void UpdateMagic174(MagicEffectTask& task) {
  const int32_t n = task.frame += 2;
  if (task.caster == nullptr) return EndMagicEffect(task);
  BattleChar& caster = *task.caster;
  const int32_t body = BodyOf(caster);
  const int32_t path = task.work[kPath];
  if (n < 80) {
    ClearBits(body, kSpriteHidden);
    MoveBodyAlongPath(body, path, Clamp(n, 0, 80) * 0.0125);
    // The rise of 172 read backwards, so the fall starts slowly and gets faster: n = 2 gives
    // height 511, n = 78 gives 20.
    Put(body, F::kHeight, ArcHeight(Clamp(80 - n, 0, 80), kLeapFactor, kLeapHeight));
  } else if (n == 80) {
    Quake(16);
    Put(body, F::kHeight, 0);
    if (task.target != nullptr) Blow(task, *task.target, 12);
    Spark(task);
    // The same path index is refilled, so one path is left to free at the end. The new goal is the
    // body's cell, which must still name the place it came from and not the landing point.
    ThreePointPath(path, Get(body, F::kFineX), Get(body, F::kFineY), Get(body, F::kCellX) * 16.0,
                   Get(body, F::kCellY) * 16.0);
  } else if (n <= 120) {
    const int32_t k = Clamp(n - 80, 0, 40);
    MoveBodyAlongPath(body, path, k * 0.025);
    Put(body, F::kHeight, ArcHeight(k, kBounceFactor, 48));
    ResetSpriteFrame(caster);
  } else if (n > 160) {
    FreeSplineWork(path);
    EndMagicEffect(task);
    SetFlags(caster, BattleFlag::kUntargetable, false);
    caster.SetU16(BattleChar::kWait, 0);
    GoHome(body);
  }
}

namespace {

constexpr size_t kFirstMember = 6;
constexpr size_t kMembers = 5;

// Empty slots are skipped but still counted, so i stays tied to the slot (slot 6 is 0, slot 10 is
// 4) and matches work entry i + 1 and the position tables.
template <class Each>
void ForMembers(Each each) {
  for (size_t i = 0; i < kMembers; ++i) {
    BattleChar& who = BattleChars[kFirstMember + i];
    if (InUse(who)) each(i, who, BodyOf(who));
  }
}

// One of the first three members on its way: counter c counts down to the destination.
void WalkMember(int32_t& c, size_t i, BattleChar& who, int32_t body) {
  // c refers to the task's work entry and drops by one per call: from 10 up the member waits, with
  // the sound at 10, from 9 to 1 it walks, and at 0 it stands at its destination.
  static constexpr int32_t kColumns[] = {79, 67, 91, 73, 85};
  static constexpr int32_t kRows[] = {42, 43, 43, 40, 40};
  const int32_t dest_x = Get(body, GameState::kActorBlockX) * 160 + kColumns[i];
  const int32_t dest_y = Get(body, GameState::kActorBlockY) * 138 + kRows[i];
  // The cell is written on arrival and not before, because the steps below measure from it as the
  // starting cell.
  if (c == 0) {
    Put(body, F::kCellX, dest_x);
    Put(body, F::kCellY, dest_y);
    PlaceAt(body, dest_x * 16, dest_y * 16);
    return;
  }
  if (c >= 10) {
    if (c == 10) EffectSE(31);
    --c;
    return;
  }
  const int32_t s = 10 - c;
  const int32_t cell_x = Get(body, F::kCellX);
  const int32_t cell_y = Get(body, F::kCellY);
  ClearBits(body, kSpriteHidden);
  // Multiplying before dividing keeps the fractions of a cell: 5 cells at s = 3 give 5 * 3 * 16 /
  // 10 = 24 fine units.
  PlaceAt(body, cell_x * 16 + (dest_x - cell_x) * s * 16 / 10,
          cell_y * 16 + (dest_y - cell_y) * s * 16 / 10);
  const int32_t tint = s < 7 ? s + 16 : 0;
  Put(body, F::kTint, tint);
  who.SetU16(BattleChar::kFlashColour, static_cast<uint16_t>(tint));
  --c;
}

}  // namespace

bool StartMagic175(BattleChar& caster_arg, int32_t target_slot, int32_t magic) {
  BattleChar& caster = CasterEntry(caster_arg);
  MagicEffectTask* task = TakeMagicTask();
  if (task == nullptr) return false;
  ForMembers([](size_t, BattleChar&, int32_t body) {
    Put(body, F::kCellX, Get(body, F::kFineX) / 16);
    Put(body, F::kCellY, Get(body, F::kFineY) / 16);
  });
  ClearBits(BodyOf(caster), kSpriteHidden);
  StartMagicTask(*task, magic, &caster, TargetEntry(target_slot), kNoSprite);
  // Waiting counts that stagger the walk: member 0 is placed at once on update 100, member 1 gets
  // its sound on that update and member 2 on update 110.
  for (size_t i = 0; i < kMembers; ++i) task->work[i + 1] = static_cast<int32_t>(10 * i);
  return true;
}

void UpdateMagic175(MagicEffectTask& task) {
  static constexpr int32_t kPoses[] = {6, 7, 6, 8};
  const int32_t n = ++task.frame;
  if (n < 200) {
    ForMembers([n](size_t, BattleChar&, int32_t body) {
      // The pose changes every second update with the direction bits held at 3, which gives the
      // frames 27, 31, 27 and 35 in turn.
      Put(body, F::kFrame, 4 * kPoses[(n / 2) & 3] + 3);
      SetBits(body, kBodyMovesFree);
    });
  }
  if (n == 10) {
    EffectSE(26);
    return;
  }
  if (n >= 100 && n < 200) {
    ForMembers([&task](size_t i, BattleChar& who, int32_t body) {
      if (i < 3) WalkMember(task.work[i + 1], i, who, body);
    });
  } else if (n > 200) {
    ForMembers([](size_t, BattleChar& who, int32_t body) {
      ResetSpriteFrame(who);
      ClearBits(body, kBodyMovesFree);
    });
    EndMagicEffect(task);
  }
}

bool StartMagic176(BattleChar& caster_arg, int32_t target_slot, int32_t magic) {
  BattleChar& caster = CasterEntry(caster_arg);
  const int32_t body = BodyOf(caster);
  if (body == kNoSprite) return false;
  MagicEffectTask* task = TakeMagicTask();
  if (task == nullptr) return false;
  const int32_t part = FindFreeEffectSpriteIndex();
  if (part != kNoSprite) {
    InitSpriteFromTemplate(part, body);
    Put(part, F::kLink, kNoSprite);
    Put(part, F::kFrame, 48);
    Put(part, F::kAttributes, kShownPart);
    Put(part, F::kW34, 16);
  }
  StartMagicTask(*task, magic, &caster, TargetEntry(target_slot), part);
  task->work[2] = 0;
  task->work[3] = 0;
  task->work[4] = Get(body, F::kFineX);
  task->work[5] = Get(body, F::kFineY);
  return true;
}

void UpdateMagic176(MagicEffectTask& task) {
  static constexpr int32_t kHitCodes[] = {200, 201, 205};
  const int32_t n = ++task.frame;
  if (task.caster == nullptr || task.target == nullptr) return EndMagicEffect(task);
  BattleChar& caster = *task.caster;
  BattleChar& target = *task.target;
  if (n < 16) {
    // The aim is read anew on each flight update, so the projectile follows a moving target and
    // still arrives exactly, as n = 15 gives 16 / 16. From 160 to 320, n = 7 gives 160 + 160 * 8 /
    // 16 = 240.
    const int32_t aim = BodyOf(target);
    const auto toward = [n](double start, double end) {
      return static_cast<int32_t>(std::trunc(start - (start - end) * (n + 1) / 16.0));
    };
    const int32_t x = toward(task.work[4], Get(aim, F::kFineX));
    const int32_t y = toward(task.work[5], Get(aim, F::kFineY));
    Put(task.sprite, F::kFrame, (n & 3) + 48);
    PlaceAt(task.sprite, x, y);
    Put(task.sprite, F::kCellX, x / 16);
    Put(task.sprite, F::kCellY, y / 16);
    return;
  }
  if (n != 16) return;
  const uint32_t h0 = target.U32(BattleChar::kHp);
  MagicHooks.physical_damage(caster, target, true);
  // The projectile and the task are given back before CastMagic below may start the move again and
  // need its own.
  SetBits(task.sprite, kSpriteFree);
  EndMagicEffect(task);
  if (Random(10) >= 4) return;
  const int32_t code = kHitCodes[Random(3)];
  // A tenth of the HP lost plus 1, so a blow that did nothing still gives 1: 95 lost gives 10,
  // none lost gives 1.
  const auto amount = static_cast<int32_t>((h0 - target.U32(BattleChar::kHp)) / 10 + 1);
  if (!MagicHooks.apply_hit_effect(caster, target, code, amount)) return;
  // The repeat goes by the caster's stored target and move and is queued only when the cast is
  // accepted. A repeat of this move needs the same rolls again, so a chain has no fixed length.
  if (CastMagic(caster, caster.U16(BattleChar::kTarget), caster.U16(BattleChar::kMove), false)) {
    MagicHooks.queue_actor_action(caster);
  }
}

namespace {

// Whether who stands in the caster's line of direction q (0 left, 1 up, 2 right, 3 down).
bool InLine(int32_t q, int32_t body, int32_t other) {
  const int32_t x = Get(body, F::kFineX);
  const int32_t y = Get(body, F::kFineY);
  const int32_t ox = Get(other, F::kFineX);
  const int32_t oy = Get(other, F::kFineY);
  // The line is 16 fine units, one cell, wide to each side and has no far end. With the caster at
  // (160, 160) and q = 2, (400, 176) is in line and (400, 177) is not.
  const bool near_x = std::abs(ox - x) <= 16;
  const bool near_y = std::abs(oy - y) <= 16;
  switch (q) {
    case 0:
      return ox <= x && near_y;
    case 1:
      return near_x && oy <= y;
    case 2:
      return ox >= x && near_y;
    default:
      return near_x && oy >= y;
  }
}

}  // namespace

bool StartMagic177(BattleChar& caster_arg, int32_t target_slot, int32_t magic) {
  BattleChar& caster = CasterEntry(caster_arg);
  const int32_t body = BodyOf(caster);
  if (body == kNoSprite) return false;
  MagicEffectTask* task = TakeMagicTask();
  if (task == nullptr) return false;
  const int32_t part = FindFreeEffectSpriteIndex();
  if (part != kNoSprite) {
    InitSpriteFromTemplate(part, body);
    Put(part, F::kLink, kNoSprite);
    Put(part, F::kFrame, 55);
    Put(part, F::kAttributes, kHiddenPart);
  }
  BattleChar* target = TargetEntry(target_slot);
  const int32_t aim = BodyOfTask(target);
  if (aim != kNoSprite) FaceActorToward(static_cast<uint32_t>(body), static_cast<uint32_t>(aim));
  StepUnitAnim(caster);
  // Eight facings fold into four directions, so 4 and 5 both give 2, right. For a facing above 7
  // the frame decides instead. This is read after the turn toward the target, or the line would
  // follow the old facing.
  int32_t q = Get(body, F::kFacing) / 2;
  if (q > 3) q = Get(body, F::kFrame) % 4;
  StartMagicTask(*task, magic, &caster, target, part);
  for (size_t i = 1; i < task->work.size(); ++i) task->work[i] = kNoSprite;
  const uint16_t own_side = caster.U16(BattleChar::kIdWord) & BattleChar::kSideBits;
  size_t entry = 1;
  for (size_t slot = 0; slot < kBattleSlots && entry < task->work.size(); ++slot) {
    BattleChar& who = BattleChars[slot];
    if (!InUse(who) || (who.U16(BattleChar::kIdWord) & own_side) != 0 || !HasHp(who)) continue;
    if (!InLine(q, body, BodyOf(who))) continue;
    const int32_t copy = TakePartCopy(BodyOf(who));
    task->work[entry++] = copy;
    if (copy == kNoSprite) continue;
    Put(copy, F::kAttributes, kHiddenPart);
    // The part doubles as the record of its victim: the update finds whom to hit by the slot
    // number in w34. Victims are fixed here, so stepping out of the line later changes nothing.
    Put(copy, F::kW34, static_cast<int32_t>(slot));
    // A delay by slot, so the pictures start one after another: slot 0 has 32 and shows on the
    // second update, slot 6 has 56 and shows 24 updates later.
    Put(copy, F::kW24, 32 + 4 * static_cast<int32_t>(slot));
  }
  MagicHooks.load_effect_sprite(magic);
  RequestUpload();
  BuildTintTables(Rgb(200, 0, 80));
  return true;
}

void UpdateMagic177(MagicEffectTask& task) {
  const int32_t n = ++task.frame;
  if (task.caster == nullptr) return EndMagicEffect(task);
  BattleChar& caster = *task.caster;
  if (n == 1) EffectSE(123);
  if (n == 4) {
    bool any = false;
    for (size_t i = 1; i <= kTaskListEntries; ++i) {
      if (!HasPart(task.work[i])) continue;
      BattleChar* who = TargetEntry(Get(task.work[i], F::kW34));
      if (who == nullptr || MagicHooks.is_immune(*who, 3)) continue;
      MagicHooks.magic_damage(caster, *who, 3, TaskPower(task), false);
      any = true;
    }
    if (any) EffectSE(46);
  }
  if (n < 128) {
    for (size_t i = 1; i <= kTaskListEntries; ++i) {
      const int32_t part = task.work[i];
      if (!HasPart(part)) continue;
      // Above 31 the part waits, from 31 to 1 it plays, and at 0 it is hidden and stays so. The
      // frame 15 - delay / 2 goes from 0 at 31 to 15 at 1.
      const int32_t delay = Get(part, F::kW24);
      if (delay == 0) {
        SetBits(part, kSpriteHidden);
        continue;
      }
      if (delay < 32) {
        ClearBits(part, kSpriteHidden);
        Put(part, F::kFrame, 15 - delay / 2);
      }
      Put(part, F::kW24, delay - 1);
    }
    return;
  }
  SetBits(task.sprite, kSpriteFree);
  FreeParts(task, kTaskListEntries);
  EndMagicEffect(task);
}

bool StartMagic178(BattleChar& caster_arg, int32_t target_slot, int32_t magic) {
  BattleChar& caster = CasterEntry(caster_arg);
  BattleChar* target = TargetEntry(target_slot);
  const int32_t aim = BodyOfTask(target);
  if (aim == kNoSprite) return false;
  MagicEffectTask* task = TakeMagicTask();
  if (task == nullptr) return false;
  const int32_t part = TakePartCopy(aim);
  Put(part, F::kAttributes, kHiddenPart);
  Put(part, F::kHeight, Get(part, F::kHeight) + 32);
  StartMagicTask(*task, magic, &caster, target, part);
  MagicHooks.load_effect_sprite(magic);
  return true;
}

namespace {

constexpr uint32_t kDrain = 50;

void DrainMp(BattleChar& who) {
  // MP is unsigned, so it is compared before the subtraction: 30 MP becomes 0 instead of wrapping
  // to a huge number.
  const uint32_t mp = who.U32(BattleChar::kMp);
  who.SetU32(BattleChar::kMp, mp < kDrain ? 0 : mp - kDrain);
}

// The draining image's blow at k = 100, by the magic.
void DrainOrHit(MagicEffectTask& task) {
  if (task.caster == nullptr || task.target == nullptr) return;
  BattleChar& target = *task.target;
  // 178 drains, 179 hits and 180 does both. Immunity to element 6 stops the hit but not the drain.
  const bool drains = task.magic_id != 179;
  const bool hits = task.magic_id != 178;
  if (drains) DrainMp(target);
  bool hit = false;
  if (hits && !MagicHooks.is_immune(target, 6)) {
    MagicHooks.magic_damage(*task.caster, target, 6, TaskPower(task), false);
    hit = true;
  }
  // With 180 the second sound plays even when the target is immune, since the MP was taken anyway;
  // 179 stays silent then.
  if (task.magic_id == 178) {
    EffectSE(39);
  } else if (hit || task.magic_id == 180) {
    EffectSE(46);
  }
}

}  // namespace

// k is the frame before counting, so the effect starts at 0. The blow falls at 100, just as the
// picture passes from frames 0 and 4 to the set 8 to 20, and the image is freed at 201.
void UpdateMagic178(MagicEffectTask& task) {
  const int32_t k = task.frame;
  const int32_t part = task.sprite;
  if (k == 0) EffectSE(127);
  if (k == 100) DrainOrHit(task);
  ClearBits(part, 0x40);
  Put(part, F::kFrame, k < 100 ? ((k / 4) & 1) * 4 : ((k / 4) & 3) * 4 + 8);
  Put(part, F::kW24, k <= 16 ? k : (k > 164 ? 180 - k : 16));
  Put(part, F::kTint, k > 16 && k <= 164 && k % 4 == 0 ? 2 : 255);
  if (k > 200) {
    SetBits(part, kSpriteFree);
    EndMagicEffect(task);
  }
  task.frame = k + 1;
}

bool StartMagic196(BattleChar& caster_arg, int32_t target_slot, int32_t magic) {
  BattleChar& caster = CasterEntry(caster_arg);
  BattleChar* target = TargetEntry(target_slot);
  const int32_t aim = BodyOfTask(target);
  if (aim == kNoSprite) return false;
  MagicEffectTask* task = TakeMagicTask();
  if (task == nullptr) return false;
  for (int32_t i = 0; i < 2; ++i) {
    const int32_t part = TakePartCopy(aim);
    task->work[static_cast<size_t>(i) + 1] = part;
    Put(part, F::kAttributes, kShownPart);
    Put(part, F::kFrame, 4 * i);
    Put(part, F::kW24, 0);
    Put(part, F::kW50, 0);
    Put(part, F::kSavedHeight, 128 * (1 - i));
  }
  StartMagicTask(*task, magic, &caster, target, kNoSprite);
  MagicHooks.load_effect_sprite(magic);
  return true;
}

void UpdateMagic196(MagicEffectTask& task) {
  static constexpr int32_t kFrames[] = {8, 9, 10, 11};
  const int32_t n = ++task.frame;
  if (n == 1 && task.caster != nullptr && task.target != nullptr) {
    BattleChar& caster = *task.caster;
    // The blow is made with twice the magic power by swapping it into the attack value for one
    // call: magic power 70 strikes as attack 140. The old value must go back at once, or the
    // caster would keep the new one.
    const uint16_t attack = caster.U16(BattleChar::kAttack);
    caster.SetU16(BattleChar::kAttack,
                  static_cast<uint16_t>(2 * caster.U16(BattleChar::kMagicPower)));
    MagicHooks.physical_damage(caster, *task.target, false);
    caster.SetU16(BattleChar::kAttack, attack);
    EffectSE(168);
  }
  if (n < 16) {
    for (int32_t i = 0; i < 2; ++i) {
      Put(task.work[static_cast<size_t>(i) + 1], F::kFrame, kFrames[n / 4] + 4 * i);
    }
    return;
  }
  FreeParts(task, 2);
  EndMagicEffect(task);
}

bool StartMagic197(BattleChar& caster_arg, int32_t target_slot, int32_t magic) {
  BattleChar& caster = CasterEntry(caster_arg);
  BattleChar* target = TargetEntry(target_slot);
  const int32_t aim = BodyOfTask(target);
  if (aim == kNoSprite) return false;
  MagicEffectTask* task =
      StartBodyMove(caster, target, magic, Get(aim, F::kFineX), Get(aim, F::kFineY));
  if (task == nullptr) return false;
  task->work[2] = 16;
  task->work[3] = 0;
  return true;
}

// Updates 1 to 63 gather for the jump, 64 to 79 fly out, 80 strikes, 81 to 127 stay at the target,
// 128 to 143 fly back, 144 to 171 settle and 172 ends the move.
void UpdateMagic197(MagicEffectTask& task) {
  constexpr double kPiPrime = 3.1415926535000005;
  const int32_t n = ++task.frame;
  if (task.caster == nullptr) return EndMagicEffect(task);
  BattleChar& caster = *task.caster;
  const int32_t body = BodyOf(caster);
  int32_t& w = task.work[3];
  const int32_t low = Get(body, F::kFrame) & 3;
  const int32_t pose = low + ((n / 4) & 3) * 4 + 36;
  // Places the body for step w on a half wave, so the height is 0 at both ends and full at w = 8.
  // On the way out, with height 80, w = 4 gives 56.
  const auto along = [&](int32_t height) {
    const double t = Clamp(w, 0, 16) * 0.0625;
    MoveBodyAlongPath(body, task.work[kPath], t);
    Put(body, F::kHeight, static_cast<int32_t>(std::trunc(std::sin(t * kPiPrime) * height)));
  };
  SetBits(body, kBodyMovesFree);
  if (n < 12) {
    Put(body, F::kFrame, low + (n / 4) * 4 + 24);
  } else if (n < 64) {
    Put(body, F::kFrame, pose);
    w = 0;
  } else if (n < 80) {
    SetBits(body, 0x40);
    Put(body, F::kFrame, pose);
    // Counted before the placing, so update 79 reaches w = 16 and the body is at the target when
    // the blow falls on update 80.
    ++w;
    along(80);
  } else if (n == 80) {
    if (task.target != nullptr) {
      MagicHooks.physical_damage(caster, *task.target, true);
      Put(body, F::kFrame, pose);
      if (Random(10) < 4) MagicHooks.apply_hit_effect(caster, *task.target, 200, 0);
    }
  } else if (n < 128) {
    w = 16;
    Put(body, F::kFrame, pose);
  } else if (n < 144) {
    Put(body, F::kFrame, pose);
    --w;
    along(40);
  } else if (n < 160) {
    ClearBits(body, 0x40);
    Put(body, F::kFrame, pose);
  } else if (n < 172) {
    Put(body, F::kFrame, low + ((172 - n) / 4) * 4);
  } else {
    FreeSplineWork(task.work[kPath]);
    EndMagicEffect(task);
    SetFlags(caster, BattleFlag::kUntargetable, false);
    caster.SetU16(BattleChar::kWait, 0);
    GoHome(body);
    // Comes after the SetBits above, which runs on this last update too; cleared before that line,
    // kBodyMovesFree would stay set when the move is over.
    ClearBits(body, kBodyMovesFree | 0x40);
  }
}

}  // namespace zr3
