// Element 5's spells: the column on the target (17, 20), the storm over the whole field (18),
// the blast around the caster (19) and the diagonal plunges (85).
#include <algorithm>

#include "battle/grid/reach.h"
#include "battle/magic/draw/effect_parts.h"
#include "battle/magic/effect_steps.h"
#include "battle/magic/magic_hooks.h"
#include "battle/magic/routines/cast_common.h"
#include "battle/magic/routines/element_spell_steps.h"
#include "battle/magic/routines/magic_routines.h"

namespace zr3 {

using namespace spell;

namespace {

constexpr int32_t kElement = 5;
constexpr int32_t kPartAttributes = 0x440;
constexpr int32_t kHiddenPart = 0x442;

int32_t BodyOfEntry(const BattleChar* who) {
  return who == nullptr ? kNoSprite : BodyOf(*who);
}

// Every living opponent of the caster (with HP when asked) in slot order.
template <class Visit>
void ForOpponents(const BattleChar& caster, bool with_hp, Visit visit) {
  for (BattleChar& who : BattleChars) {
    if (Opposes(caster, who) && (!with_hp || HasHp(who))) visit(who);
  }
}

}  // namespace

bool StartMagic017(BattleChar& caster_arg, int32_t target_slot, int32_t magic) {
  BattleChar& caster = CasterEntry(caster_arg);
  BattleChar* target = TargetEntry(target_slot);
  const int32_t body = BodyOfEntry(target);
  if (body == kNoSprite) return false;
  MagicEffectTask* task = TakeMagicTask();
  if (task == nullptr) return false;
  PlaceColumn(*task, body, 0x400);
  StartMagicTask(*task, magic, &caster, target, kNoSprite);
  MagicHooks.load_effect_sprite(magic);
  return true;
}

namespace {

// A loop of four images, two updates each: updates 6 and 7 show image 3, and update 8 starts again
// at 0.
void ColumnFrames(MagicEffectTask& task, int32_t n) {
  for (size_t i = 1; i <= 4; ++i) Put(task.work[i], F::kFrame, (n / 2) & 3);
}

void EndColumn(MagicEffectTask& task) {
  FreeParts(task, 4);
  EndMagicEffect(task);
  MagicBounce(task, kElement);
}

}  // namespace

// Here the column stands first and strikes late: the target flashes on each of the 120 updates and
// takes the hit at 100. UpdateMagic020 strikes at once and is over at 31.
void UpdateMagic017(MagicEffectTask& task) {
  const int32_t n = ++task.frame;
  if (n == 1) EffectSE(108);
  if (n >= 121) {
    EndColumn(task);
    return;
  }
  if (n == 100) MagicHit(task, kElement);
  ColumnFrames(task, n);
  if (task.target != nullptr) HitFlash(*task.target);
}

void UpdateMagic020(MagicEffectTask& task) {
  const int32_t n = ++task.frame;
  if (n == 1) {
    EffectSE(108);
    MagicHit(task, kElement);
  }
  if (n >= 31) {
    EndColumn(task);
    return;
  }
  // The image number changes on even updates alone, so skipping the odd ones costs nothing once
  // update 2 has been reached.
  if (n % 2 == 0) ColumnFrames(task, n);
  if (task.target != nullptr) HitFlash(*task.target);
}

bool StartMagic018(BattleChar& caster_arg, int32_t target_slot, int32_t magic) {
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

  for (const BattleChar& who : BattleChars) {
    const int32_t body = BodyOf(who);
    if (!Opposes(caster, who) || !HasHp(who) || body == kNoSprite ||
        (Get(body, F::kAttributes) & kSpriteHidden) != 0) {
      continue;
    }
    // The parts are chained behind the main part, so the task needs to hold just that one sprite,
    // and freeing its chain at the end takes them all.
    int32_t last = main;
    for (int32_t height : {0, 128, 256}) {
      const int32_t part = TakePartCopy(body);
      // What has been linked so far remains a complete chain, so the effect goes on with fewer
      // parts.
      if (part == kNoSprite) break;
      Put(part, F::kPatternBase, 1804);
      // Bit 0x40 is missing here but set on the main part. UpdateMagic018 uses this difference to
      // pick which sprites to show.
      Put(part, F::kAttributes, 0x402);
      Put(part, F::kHeight, height);
      Put(last, F::kLink, part);
      last = part;
    }
    // Stops at the first opponent in slot order that passes the test; the others get no column of
    // their own but still flash and take damage.
    break;
  }
  StartMagicTask(*task, magic, &caster, target, main);
  MagicHooks.load_effect_sprite(magic);
  return true;
}

// Below 70 the palette builds up and nothing else happens. From 100 to 199 the storm holds the
// screen, and from 200 the chained parts appear while the palette goes back, starting at 0.35,
// close to the 0.345 it had reached at 69. The damage falls at 220 and the task ends at 341.
void UpdateMagic018(MagicEffectTask& task) {
  constexpr Colour kViolet = Rgb(225, 0, 255);
  constexpr Colour kNavy = Rgb(0, 0, 150);
  const int32_t n = ++task.frame;
  if (n < 70) {
    PaletteRamp(kViolet, kNavy, n * 0.005);
    return;
  }
  if (n >= 200) {
    SetOverlayOnly(false);
    PaletteRamp(kViolet, kNavy, (270 - n) * 0.005);
  }
  if (n >= 100) {
    task.work[1] += 4;
    if (n < 200) Hold(2);
    if (n < 190) EffectSESingle(109);
  }
  if (n == 220 && task.caster != nullptr) {
    MagicHooks.area_magic_damage(*task.caster, kElement, TaskPower(task), true);
  }
  if (n >= 200) {
    if (n == 200) EffectSE(108);
    // The main part and its chain, at most as long as there are records.
    int32_t part = task.sprite;
    for (size_t k = 0; HasPart(part) && k < GameState::kActorSlots; ++k) {
      // The main part carries 0x40 and stays hidden: it marks a place and leads the chain.
      if ((Get(part, F::kAttributes) & 0x40) == 0) {
        ClearBits(part, kSpriteHidden);
        Put(part, F::kFrame, (n / 2) & 3);
      }
      part = Get(part, F::kLink);
    }
    // HP is checked anew each time, so an opponent brought down by the damage at 220 stops
    // flashing.
    if (n % 8 == 0 && task.caster != nullptr) ForOpponents(*task.caster, true, HitFlash);
  }
  if (n > 340) {
    EndMagicEffect(task);
    FreeSpriteChain(task.sprite);
  }
}

bool StartMagic019(BattleChar& caster_arg, int32_t target_slot, int32_t magic) {
  BattleChar& caster = CasterEntry(caster_arg);
  const int32_t body = BodyOf(caster);
  if (body == kNoSprite) return false;
  MagicEffectTask* task = TakeMagicTask();
  if (task == nullptr) return false;
  const int32_t part = TakePartCopy(body);
  Put(part, F::kAttributes, kPartAttributes);
  // The target entry is passed on without a test, as the blast is centred on the caster and needs
  // no target.
  StartMagicTask(*task, magic, &caster, TargetEntry(target_slot), kNoSprite);
  task->work[1] = part;
  MagicHooks.load_effect_sprite(magic);
  return true;
}

void UpdateMagic019(MagicEffectTask& task) {
  const int32_t n = ++task.frame;
  if (task.caster == nullptr) return;
  BattleChar& caster = *task.caster;
  // Near means a measured value below 3 in the low byte; the higher bits of the result are masked
  // off before the comparison. Damage and flashes share this test, so they reach equally far.
  const auto near = [&caster](const BattleChar& who) {
    return (MeasureToTarget(caster, who) & 0xFF) < 3;
  };
  if (n == 1) {
    EffectSE(108);
    // Damage is dealt opponent by opponent, without asking for HP; the flashes further down do ask
    // for it.
    ForOpponents(caster, false, [&](BattleChar& who) {
      if (near(who)) MagicHooks.magic_damage(caster, who, kElement, TaskPower(task), true);
    });
  }
  if (n > 20) {
    FreeSpriteChain(task.work[1]);
    EndMagicEffect(task);
    return;
  }
  if (n % 2 == 0) {
    Put(task.work[1], F::kFrame, (n / 2) & 3);
    ForOpponents(caster, true, [&](BattleChar& who) {
      if (near(who)) HitFlash(who);
    });
  }
  // Two steps per update make the caster's animation run at double speed, 40 steps over the 20
  // updates of the blast.
  StepUnitAnim(caster);
  StepUnitAnim(caster);
}

bool StartMagic085(BattleChar& caster_arg, int32_t target_slot, int32_t magic) {
  static constexpr int32_t kColumns[] = {0, -2, 2, 0};
  static constexpr int32_t kRows[] = {1, 0, 0, -1};
  BattleChar& caster = CasterEntry(caster_arg);
  BattleChar* target = TargetEntry(target_slot);
  const int32_t body = BodyOfEntry(target);
  if (body == kNoSprite) return false;
  MagicEffectTask* task = TakeMagicTask();
  if (task == nullptr) return false;
  for (size_t i = 0; i < 4; ++i) {
    const int32_t part = TakePartCopy(body);
    task->work[i + 1] = part;
    Put(part, F::kAttributes, kHiddenPart);
    Put(part, F::kHeight, 256);
    // The start lies 16 cells to the right and 256 units up. The plunge takes 64 from both per
    // update, so after four updates the part is on the ground, exactly kColumns and kRows cells
    // away from the body.
    PlaceAt(part, Get(body, F::kFineX) + 16 * (16 + kColumns[i]),
            Get(body, F::kFineY) + 16 * kRows[i]);
    Put(part, F::kW24, 12 * static_cast<int32_t>(i));
    Put(part, F::kW50, 0);
  }
  StartMagicTask(*task, magic, &caster, target, kNoSprite);
  MagicHooks.load_effect_sprite(magic);
  return true;
}

// Each part runs through three stages on its own: wait out W24, plunge until the height is 0, then
// play the impact. With delays of 0, 12, 24 and 36 the first lands at update 4 and the last at 40.
void UpdateMagic085(MagicEffectTask& task) {
  const int32_t n = ++task.frame;
  for (size_t i = 1; i <= 4; ++i) {
    const int32_t part = task.work[i];
    if (!HasPart(part)) continue;
    if (Get(part, F::kW24) > 0) {
      Put(part, F::kW24, Get(part, F::kW24) - 1);
    } else if (Get(part, F::kHeight) > 0) {
      ClearBits(part, kSpriteHidden);
      Put(part, F::kFineX, Get(part, F::kFineX) - 64);
      Put(part, F::kHeight, Get(part, F::kHeight) - 64);
    } else {
      const int32_t w = Get(part, F::kW50) + 1;
      Put(part, F::kW50, w);
      // One image per two updates. Starting from frame 0, frame 6 comes after twelve updates and
      // hides the part; the test for less than 6 then stops the count.
      if (w % 2 == 0 && Get(part, F::kFrame) < 6) {
        Put(part, F::kFrame, Get(part, F::kFrame) + 1);
        if (Get(part, F::kFrame) == 6) SetBits(part, kSpriteHidden);
      }
    }
  }
  if (n == 1) EffectSE(120);
  // Timed to fall after the first part has landed and before the second sets off at 13.
  if (n == 10) {
    MagicHit(task, kElement);
    Flash(kWhite);
  }
  if (n == 100) {
    EndMagicEffect(task);
    FreeParts(task, 4);
    MagicBounce(task, kElement);
  }
}

}  // namespace zr3
