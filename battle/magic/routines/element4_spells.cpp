// Element 4's spells: the four blades that fly off and come back through the target (13), the
// gathering of the enemies that are thrown up and dropped (14), the burst around the target (16)
// and the swaying pillar (84).
#include <algorithm>
#include <cmath>

#include "battle/magic/effect_steps.h"
#include "battle/magic/magic_hooks.h"
#include "battle/magic/routines/cast_common.h"
#include "battle/magic/routines/element_spell_steps.h"
#include "battle/magic/routines/magic_routines.h"
#include "rules/curve_paths.h"

namespace zr3 {

using namespace spell;

namespace {

constexpr int32_t kElement = 4;
constexpr int32_t kPartAttributes = 0x440;
constexpr int32_t kHiddenPart = 0x442;
// Two opposite pairs, 3 with 7 and 5 with 1. Flipping bit 2 turns one facing into its opposite,
// which UpdateMagic013 uses to find the far side.
constexpr uint32_t kRingFacings[] = {3, 7, 5, 1};

// Folds a missing entry and a missing body into one result, so callers need a single test.
int32_t BodyOfEntry(const BattleChar* who) {
  return who == nullptr ? kNoSprite : BodyOf(*who);
}

// Four copies of body in work1 to work4, facing out, their own position kept in the cell fields.
void PlaceRing(MagicEffectTask& task, int32_t body, int32_t distance) {
  for (size_t i = 0; i < 4; ++i) {
    const int32_t part = TakePartCopy(body);
    task.work[i + 1] = part;
    if (part == kNoSprite) continue;
    Put(part, F::kFacing, static_cast<int32_t>(kRingFacings[i]));
    Put(part, F::kAttributes, kPartAttributes);
    Step(part, kRingFacings[i], distance);
    // Must follow the step: the position kept is the one on the ring, not the body's own, and
    // UpdateMagic013 wobbles around it.
    KeepPosition(part);
  }
}

}  // namespace

bool StartMagic013(BattleChar& caster_arg, int32_t target_slot, int32_t magic) {
  BattleChar& caster = CasterEntry(caster_arg);
  BattleChar* target = TargetEntry(target_slot);
  const int32_t body = BodyOf(caster);
  if (target == nullptr || body == kNoSprite || BodyOf(*target) == kNoSprite) return false;
  MagicEffectTask* task = TakeMagicTask();
  if (task == nullptr) return false;
  PlaceRing(*task, body, 32);
  for (size_t i = 0; i < 4; ++i) {
    // Start delays of 0, 8, 16 and 24 updates. They are used up on the way back, after update 160;
    // the flight out is not staggered.
    Put(task->work[i + 1], F::kW24, 8 * static_cast<int32_t>(i));
    Put(task->work[i + 1], F::kTint, 23);
  }
  StartMagicTask(*task, magic, &caster, target, kNoSprite);
  MagicHooks.load_effect_sprite(magic);
  return true;
}

// Up to 99 the blades hover around the caster, from 100 to 159 they speed away, at 160 they are
// moved beyond the target, and up to 279 they fly through it. The last twenty updates are a pause
// before everything is freed at 300.
void UpdateMagic013(MagicEffectTask& task) {
  static constexpr int32_t kWobble[] = {0, 2, 4, 6, 8, 6, 4, 2};
  const int32_t n = ++task.frame;
  const int32_t target_body = BodyOfEntry(task.target);
  if (n == 100) EffectSE(106);
  if (n == 300) {
    FreeParts(task, 4);
    EndMagicEffect(task);
    MagicBounce(task, kElement);
    return;
  }
  for (size_t i = 0; i < 4; ++i) {
    const int32_t part = task.work[i + 1];
    if (!HasPart(part)) continue;
    const auto facing = static_cast<uint32_t>(Get(part, F::kFacing));
    if (n < 100) {
      Put(part, F::kFrame, n & 3);
      // Falls from 23 at update 1 to 17 at update 13, then switches straight to 0.
      Put(part, F::kTint, n < 14 ? 23 - n / 2 : 0);
      // Worked out from the kept position each time, so the wobble of 0 to 8 units cannot add up
      // to a drift.
      Put(part, F::kFineX, Get(part, F::kCellX) + kWobble[n & 7]);
    } else if (n < 160) {
      Put(part, F::kFrame, (n / 2) & 3);
      Put(part, F::kW50, Get(part, F::kW50) + 1);
      // The counter grows by one per update and half of it is the step, so the blade speeds up
      // from 0 to 30 units per update by 159.
      Step(part, facing, Get(part, F::kW50) / 2);
    } else if (n == 160) {
      // Twenty-four cells away on the other side of the target, coming back through it.
      Put(part, F::kW50, 0);
      const DirVector d = GetDirVector(facing ^ 4);
      const int32_t odd = static_cast<int32_t>(i & 1);
      // The facing is left alone, so a blade placed on the opposite side flies toward the target.
      // Odd blades sit 32 units higher in y, which keeps the paths apart.
      PlaceAt(part, d.dx * 384 + Get(target_body, F::kFineX),
              (d.dy * 12 - odd) * 32 + Get(target_body, F::kFineY) + 16);
    } else if (n < 280) {
      if (Get(part, F::kW24) != 0) {
        Put(part, F::kW24, Get(part, F::kW24) - 1);
        continue;
      }
      Put(part, F::kFrame, (n / 2) & 3);
      Step(part, facing, 8);
      // Tests for an exact match in x. The blade starts 384 units away and moves 8 at a time, so
      // it meets a standing target on its 48th step; a step size that does not divide 384 would
      // jump over it. The first blade gets there at update 208, the others 8 updates apart.
      if (task.target == nullptr || Get(part, F::kFineX) != Get(target_body, F::kFineX) ||
          MagicHooks.is_immune(*task.target, kElement)) {
        continue;
      }
      // One blade carries the damage. The other three add a flash and a sound, so the target is
      // hit once and not four times.
      if (i == 0) {
        MagicHit(task, kElement);
      } else {
        HitFlash(*task.target);
        EffectSE(36);
      }
    }
  }
}

bool StartMagic014(BattleChar& caster_arg, int32_t target_slot, int32_t magic) {
  BattleChar& caster = CasterEntry(caster_arg);
  BattleChar* target = TargetEntry(target_slot);
  const int32_t target_body = BodyOfEntry(target);
  if (target_body == kNoSprite) return false;
  MagicEffectTask* task = TakeMagicTask();
  if (task == nullptr) return false;
  const int32_t main = TakePartCopy(target_body);
  if (main == kNoSprite) return false;
  PlaceAtCell(main, 17, 19);
  Put(main, F::kAttributes, kHiddenPart);
  Put(main, F::kW34, 0);
  Put(main, F::kW38, 0);

  for (size_t slot = 6; slot <= 13; ++slot) {
    int32_t& entry = task->work[slot - 5];
    // Cleared before the tests, so an enemy that is skipped leaves a slot that HasPart rejects
    // later.
    entry = kNoSprite;
    const BattleChar& enemy = BattleChars[slot];
    const int32_t body = BodyOf(enemy);
    if ((enemy.U16(BattleChar::kIdWord) & 0xC0) != 0 ||
        (enemy.U16(BattleChar::kBattleFlags) & 0x81E0) != 0 || body == kNoSprite ||
        (Get(body, F::kAttributes) & kSpriteFree) != 0) {
      continue;
    }
    const int32_t copy = FindFreeEffectSpriteIndex();
    if (copy == kNoSprite) continue;
    // Without a path the copy could not rise: the enemy is left as it stands.
    const int32_t path = AllocSplineWork();
    // The path is the last thing taken and no exit follows it in this loop, so it cannot be left
    // behind without an owner. The copy's index is not filled in until the next step.
    if (path < 0) continue;
    InitSpriteFromTemplate(copy, body);
    // The template's link came along with the copy; without this the copy would hang on to the
    // enemy's own sprite chain.
    Put(copy, F::kLink, kNoSprite);
    SetFlightPath(path, copy, main);
    // The enemy's real body stays hidden for the whole flight. Magic014Copy clears the bit when
    // the copy lands.
    SetBits(body, kSpriteHidden);
    SetBits(copy, kSpriteHidden);
    KeepPosition(copy);
    // The height at which the copy counts as landed when it falls back.
    Put(copy, F::kSavedHeight, Get(body, F::kHeight));
    Put(copy, F::kW34, path);
    // A staggered start: slot 6 leaves at once, slot 7 after 16 updates and slot 13 after 112.
    Put(copy, F::kW38, 16 * static_cast<int32_t>(slot - 6));
    for (size_t f : {F::kW24, F::kW50, F::kW54, F::kW58}) Put(copy, f, 0);
    entry = copy;
  }
  StartMagicTask(*task, magic, &caster, target, main);
  MagicHooks.load_effect_sprite(magic);
  return true;
}

namespace {

constexpr Colour kGreen = Rgb(50, 180, 50);
constexpr Colour kDarkGreen = Rgb(20, 40, 20);

// The ranges do not overlap. The ramp rises to 0.39 at update 39 and falls from 0.39 at 281 to 0
// at 320; the white tint from 236 to 241 covers the damage at 240, and a weaker green one follows
// from 243 to 249.
void Magic014Palette(int32_t n) {
  if (n > 235 && n < 242) {
    TintPaletteRange(16, 192, 1.0, kWhite);
    RequestUpload();
  } else if (n > 242 && n < 250) {
    TintPaletteRange(16, 192, 0.4, kGreen);
    RequestUpload();
  } else if (n < 40) {
    PaletteRamp(kGreen, kDarkGreen, n * 0.01);
  } else if (n > 280) {
    PaletteRamp(kGreen, kDarkGreen, (320 - n) * 0.01);
  }
}

// The main part's frame by n, up to frame 7 until 200.
void Magic014Main(int32_t main, int32_t n) {
  static constexpr int32_t kEnds[] = {60, 70, 80, 90, 160, 200};
  if (n >= 200) return;
  if (n < 32) {
    Put(main, F::kFrame, 0);
    Put(main, F::kW34, n / 2);
    RequestUpload();
  } else if (n < 48) {
    Put(main, F::kFrame, 1);
    Put(main, F::kW34, 16);
  } else {
    // Each table entry is the first update that no longer shows its frame: 48 to 59 give frame 2,
    // 60 to 69 frame 3 and 160 to 199 frame 7. The early return at 200 is what keeps this search
    // inside the table.
    int32_t frame = 2;
    while (n >= kEnds[frame - 2]) ++frame;
    Put(main, F::kFrame, frame);
  }
  Hold(1);
}

// A copy of an enemy's body: flies to the middle, circles up, waits, and falls back.
void Magic014Copy(MagicEffectTask& task, size_t i, int32_t main) {
  int32_t& copy = task.work[i + 1];
  switch (Get(copy, F::kW24)) {
    case 0:
      if (Get(copy, F::kW38) > 0) {
        Put(copy, F::kW38, Get(copy, F::kW38) - 1);
        // The copy from slot 6 has no wait and never comes through here; UpdateMagic014 plays its
        // sound at update 1.
        if (Get(copy, F::kW38) == 0) EffectSE(107);
      } else {
        const int32_t t = Get(copy, F::kW50) + 1;
        Put(copy, F::kW50, t);
        const int32_t path = Get(copy, F::kW34);
        if (path >= 0) MovePartAlongPath(copy, path, t * 0.03125);
        if (t == 32) {
          // Step 32 is the end of the path, as 32 * 0.03125 is 1. Even slot 13 gets here at update
          // 144, well before 200 forces the fall, so no path is still in use when the state is
          // overwritten.
          FreeSplineWork(path);
          Put(copy, F::kW34, -1);
          Put(copy, F::kW50, 0);
          Put(copy, F::kW24, 1);
        }
      }
      break;
    case 1: {
      const int32_t angle = Get(copy, F::kW58) + 12;
      const int32_t radius = std::min(Get(copy, F::kW54) + 2, 160);
      Put(copy, F::kW58, angle);
      Put(copy, F::kW54, radius);
      // Uses the speed from before its increase. The climb starts at 0 and levels off at 4 units
      // per update once W50 has reached 16.
      Put(copy, F::kHeight, Get(copy, F::kHeight) + Get(copy, F::kW50) / 4);
      Put(copy, F::kW50, std::min(Get(copy, F::kW50) + 1, 16));
      Put(copy, F::kFineX,
          Get(main, F::kFineX) +
              static_cast<int32_t>(std::trunc(std::sin(angle * kDegree) * radius)));
      // Halved after truncation, so the circle is drawn as an ellipse half as deep as it is wide.
      Put(copy, F::kFineY,
          Get(main, F::kFineY) +
              static_cast<int32_t>(std::trunc(std::cos(angle * kDegree) * radius)) / 2);
      if (Get(copy, F::kHeight) > 480) {
        Put(copy, F::kW24, 2);
        Put(copy, F::kW50, 1);
      }
      break;
    }
    case 3:
      Put(copy, F::kHeight, Get(copy, F::kHeight) - Get(copy, F::kW50));
      Put(copy, F::kW50, Get(copy, F::kW50) + 1);
      // The drop grows by one unit per update. From 480 to a saved height of 0 this takes 32
      // updates, so such a copy lands at 231, ahead of the damage at 240.
      if (Get(copy, F::kHeight) < Get(copy, F::kSavedHeight)) {
        EffectSE(80);
        Put(copy, F::kAttributes, kSpriteFree);
        // The name refers to the task's slot, so this empties it and the landing cannot run twice.
        copy = kNoSprite;
        Quake(16);
        const int32_t body = BodyOf(BattleChars[6 + i]);
        if (body != kNoSprite) ClearBits(body, kSpriteHidden);
      }
      break;
    default:
      break;
  }
}

}  // namespace

void UpdateMagic014(MagicEffectTask& task) {
  const int32_t n = ++task.frame;
  const int32_t main = task.sprite;
  Magic014Palette(n);
  if (n == 1) EffectSE(107);
  Magic014Main(main, n);
  // Done before the loop over the copies, so the fall begins in this same update. Copies still
  // climbing are overruled too: all are put over their kept places at height 480, whatever state
  // they were in.
  if (n == 200) {
    ClearBits(main, 0x40);
    for (size_t i = 0; i < 8; ++i) {
      const int32_t copy = task.work[i + 1];
      if (!HasPart(copy)) continue;
      Put(copy, F::kW24, 3);
      PlaceAt(copy, Get(copy, F::kCellX), Get(copy, F::kCellY));
      Put(copy, F::kHeight, 480);
      Put(copy, F::kW50, 0);
    }
  }
  for (size_t i = 0; i < 8; ++i) {
    if (HasPart(task.work[i + 1])) Magic014Copy(task, i, main);
  }
  if (n == 240 && task.caster != nullptr) {
    MagicHooks.area_magic_damage(*task.caster, kElement, TaskPower(task), true);
  }
  if (n > 320) {
    Put(main, F::kAttributes, kSpriteFree);
    EndMagicEffect(task);
  }
}

bool StartMagic016(BattleChar& caster_arg, int32_t target_slot, int32_t magic) {
  BattleChar& caster = CasterEntry(caster_arg);
  BattleChar* target = TargetEntry(target_slot);
  const int32_t body = BodyOfEntry(target);
  if (body == kNoSprite) return false;
  MagicEffectTask* task = TakeMagicTask();
  if (task == nullptr) return false;
  // With a distance of 0 the four copies start on the target itself and separate by their facings
  // alone.
  PlaceRing(*task, body, 0);
  for (size_t i = 1; i <= 4; ++i) Put(task->work[i], F::kW50, 0);
  StartMagicTask(*task, magic, &caster, target, kNoSprite);
  MagicHooks.load_effect_sprite(magic);
  return true;
}

void UpdateMagic016(MagicEffectTask& task) {
  const int32_t n = ++task.frame;
  if (n == 1) {
    EffectSE(106);
    MagicHit(task, kElement);
  }
  if (n < 40) {
    for (size_t i = 1; i <= 4; ++i) {
      const int32_t part = task.work[i];
      if (!HasPart(part)) continue;
      const int32_t k = Get(part, F::kW50) + 1;
      Put(part, F::kW50, k);
      Put(part, F::kFrame, (n / 2) & 3);
      Put(part, F::kTint, k / 4 + 16);
      // Rounds down to a multiple of 4 first, so the part disappears at 28, not 25. It goes on
      // moving unseen until everything is freed at 40.
      if ((k & ~3) > 24) SetBits(part, kSpriteHidden);
      Step(part, static_cast<uint32_t>(Get(part, F::kFacing)), k / 2);
    }
  } else if (n == 40) {
    FreeParts(task, 4);
    EndMagicEffect(task);
    MagicBounce(task, kElement);
  }
}

bool StartMagic084(BattleChar& caster_arg, int32_t target_slot, int32_t magic) {
  BattleChar& caster = CasterEntry(caster_arg);
  BattleChar* target = TargetEntry(target_slot);
  const int32_t body = BodyOfEntry(target);
  if (body == kNoSprite) return false;
  MagicEffectTask* task = TakeMagicTask();
  if (task == nullptr) return false;
  const int32_t part = TakePartCopy(body);
  if (part != kNoSprite) {
    Put(part, F::kAttributes, kHiddenPart);
    // The starting strength of the sway. UpdateMagic084 divides it by 8, so the pillar stands
    // still until the strength reaches 8 at update 6.
    Put(part, F::kW50, 2);
    Put(part, F::kW58, 255);
    KeepPosition(part);
  }
  StartMagicTask(*task, magic, &caster, target, kNoSprite);
  task->work[1] = part;
  MagicHooks.load_effect_sprite(magic);
  return true;
}

void UpdateMagic084(MagicEffectTask& task) {
  static constexpr int32_t kSway[] = {0, 1, 2, 3, 2, 1, 0, -1, -2, -3, -2, -1};
  const int32_t n = ++task.frame;
  const int32_t part = task.work[1];
  if (HasPart(part)) {
    ClearBits(part, 0x40);
    Put(part, F::kFrame, (n / 2) % 3);
    int32_t sway = Get(part, F::kW50);
    // The strength climbs by one per update to 64, then drops by two per update from 200 on, so
    // the sway dies down before the end at 220.
    if (n < 200) {
      sway = std::min(sway + 1, 64);
    } else if (sway > 2) {
      sway -= 2;
    }
    Put(part, F::kW50, sway);
    // Measured from the kept position, so it does not drift. At update 27 the table gives 3 and
    // the strength is 29, so the offset is 3 * 3 = 9; at full strength the widest offset is 24.
    Put(part, F::kFineX, Get(part, F::kCellX) + kSway[n % 12] * (sway >> 3));
  }
  if (n % 32 == 0 && task.target != nullptr) HitFlash(*task.target);
  if (n == 1) EffectSE(106);
  if (n == 64) {
    MagicHit(task, kElement);
    Flash(kWhite);
  }
  if (n == 220) {
    EndMagicEffect(task);
    FreeSpriteChain(task.work[1]);
    MagicBounce(task, kElement);
  }
}

}  // namespace zr3
