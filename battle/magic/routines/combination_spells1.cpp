// The combination magics that strike from above: the rising columns and the dropped double
// (61 and 195, 62), the circling ring (64) and the lightning with the dropped double (65, 193).
#include <array>
#include <cmath>

#include "battle/magic/effect_steps.h"
#include "battle/magic/routines/combination_steps.h"
#include "battle/magic/routines/element_spell_steps.h"
#include "battle/magic/routines/magic_routines.h"

namespace zr3 {

using namespace spell;

namespace {

constexpr int32_t kGlowBit = 0x40;
constexpr int32_t kDropHeight = 480;

int32_t TargetBody(const MagicEffectTask& task) {
  return task.target == nullptr ? kNoSprite : BodyOf(*task.target);
}

void Show(int32_t part) {
  ClearBits(part, kSpriteHidden);
}
void Hide(int32_t part) {
  SetBits(part, kSpriteHidden);
}
// Released by setting the free bit; the slot is cleared.
void Drop(int32_t& slot) {
  if (slot == kNoSprite) return;
  SetBits(slot, kSpriteFree);
  slot = kNoSprite;
}

// The double falls back onto the target by w50 pixels, one more each update; below the ground
// it lands: the hit, and the target's body takes its place again.
void FallOntoTarget(MagicEffectTask& task, int32_t& drop, int32_t element) {
  // A fall from 480 with w50 at 0 passes 480, 479, 477 and so on to 15, then -16 on the 32nd call.
  // The landing needs a height below zero: a fall that reaches exactly 0 is stopped here before it
  // lands, so kDropHeight may not be a sum such as 465 or 496.
  if (!HasPart(drop) || Get(drop, F::kHeight) <= 0) return;
  const int32_t speed = Get(drop, F::kW50);
  Put(drop, F::kHeight, Get(drop, F::kHeight) - speed);
  Put(drop, F::kW50, speed + 1);
  if (Get(drop, F::kHeight) >= 0) return;
  Put(drop, F::kHeight, 0);
  Quake(16);
  EffectSE(80);
  ComboMagicHit(task, element);
  Flash(kWhite);
  // Clearing the slot makes the HasPart test fail from now on, so the hit comes once.
  Drop(drop);
  Show(TargetBody(task));
}

// The timing that differs between 061 and 062. intro is read at n / 4 for n below intro_end, so 16
// needs four entries and 40 needs ten. A sound is looked for from intro_end up to 199, and -1
// matches no update.
struct RisingColumn {
  int32_t element;
  int32_t intro_end;
  const int32_t* intro;
  std::array<int32_t, 3> sounds;  // -1: none
};

void UpdateRisingColumn(MagicEffectTask& task, const RisingColumn& c) {
  static constexpr int32_t kRising[] = {4, 5, 6, 8, 9, 10, 8, 9, 10};
  static constexpr int32_t kClosing[] = {2, 2, 1, 1, 0};
  const int32_t n = ++task.frame;
  int32_t& lowest = task.work[1];
  int32_t& drop = task.work[4];
  if (n < c.intro_end) {
    Show(lowest);
    Put(lowest, F::kFrame, c.intro[n / 4]);
  } else if (n < 200) {
    for (int32_t s : c.sounds) {
      if (n == s) EffectSE(113);
    }
    if (HasPart(drop)) {
      const int32_t speed = Get(drop, F::kW50);
      // While speed is below 4 the division adds nothing; after that the rise gains one unit per
      // update for every four updates.
      Put(drop, F::kHeight, Get(drop, F::kHeight) + speed / 4);
      Put(drop, F::kW50, speed + 1);
    }
    for (size_t i = 0; i < 3; ++i) {
      const int32_t part = task.work[i + 1];
      Show(part);
      // Three frames per part: at n = 20 the middle part reads index 3 + 2 and gets frame 10.
      Put(part, F::kFrame, kRising[3 * i + static_cast<size_t>((n / 4) % 3)]);
    }
  } else if (n < 220) {
    Put(lowest, F::kFrame, kClosing[(n - 200) / 4]);
    Drop(task.work[2]);
    Drop(task.work[3]);
  } else if (n == 220) {
    Drop(lowest);
    // The double, lifted until now, is set to the top with no speed for the fall that starts at
    // 221.
    Put(drop, F::kHeight, kDropHeight);
    Put(drop, F::kW50, 0);
  } else if (n < 280) {
    FallOntoTarget(task, drop, c.element);
  } else if (n == 300) {
    FreeParts(task, 4);
    ComboEnd(task);
  }
}

}  // namespace

void UpdateMagic061(MagicEffectTask& task) {
  static constexpr int32_t kIntro[] = {0, 1, 2, 3};
  UpdateRisingColumn(task, {21, 16, kIntro, {16, 80, 144}});
}

void UpdateMagic062(MagicEffectTask& task) {
  static constexpr int32_t kIntro[] = {0, 0, 1, 1, 1, 1, 2, 2, 3, 3};
  UpdateRisingColumn(task, {31, 40, kIntro, {80, 144, -1}});
}

void UpdateMagic064(MagicEffectTask& task) {
  const int32_t n = ++task.frame;
  const int32_t body = TargetBody(task);
  const int32_t tx = Get(body, F::kFineX);
  const int32_t ty = Get(body, F::kFineY);
  if (n % 40 == 0) EffectSE(114);
  if (n < 120) {
    for (size_t i = 1; i <= 6; ++i) {
      const int32_t part = task.work[i];
      if (!HasPart(part)) continue;
      if (Get(part, F::kW24) > 0) {
        Put(part, F::kW24, Get(part, F::kW24) - 1);
        continue;
      }
      Show(part);
      const int32_t angle = Get(part, F::kW50) + 8;
      Put(part, F::kW50, angle);
      const double a = angle * kDegree;
      // Halving y flattens the circle to 48 by 24 units around the target.
      PlaceAt(part, tx + static_cast<int32_t>(std::trunc(48 * std::cos(a))),
              ty + static_cast<int32_t>(std::trunc(48 * std::sin(a))) / 2);
    }
  } else if (n < 200) {
    const int32_t first = task.work[1];
    Put(first, F::kFrame, ((n / 3) & 3) + 8);
    PlaceAt(first, tx, ty);
    // The tint goes from 22 at 120 to 15 at 148 and is cleared at 152.
    Put(first, F::kTint, n < 152 ? (144 - n) / 4 + 16 : 0);
    for (size_t i = 2; i <= 6; ++i) Hide(task.work[i]);
  } else if (n < 400) {
    for (size_t i = 0; i < 6; ++i) {
      const int32_t part = task.work[i + 1];
      const auto k = static_cast<int32_t>(i);
      if (i <= 1) {
        Show(part);
        Put(part, F::kFrame, ((n / 3) & 3) + 8);
        PlaceAt(part, tx, ty);
        Put(part, F::kHeight, 64 * k);
      } else if (n < 280) {
        Hide(part);
      } else {
        Show(part);
        PlaceAt(part, tx, ty);
        // Four parts stand at heights 0, 128, 256 and 384 over the target from 280 on.
        Put(part, F::kHeight, 128 * (k - 2));
        Put(part, F::kFrame, ((n / 4) & 3) + 12);
      }
    }
    if (n > 280 && n % 8 == 0 && task.target != nullptr) HitFlash(*task.target);
    if (n == 280) {
      ComboMagicHit(task, 51);
      EffectSE(87);
      Flash(kWhite);
    }
  } else if (n == 400) {
    FreeParts(task, 6);
    ComboEnd(task);
  }
}

namespace {

// The lightning of 065: its head and the three segments above it, one pose every four updates.
void Lightning(MagicEffectTask& task) {
  static constexpr int32_t kPoseOrder[] = {0, 3, 4, 1, 4, 2, 0, 4, 2, 3};
  static constexpr int32_t kFrameBase[] = {12, 0, 16, 8, 4};
  // One row per part, head first, and one column per shape; the offsets widen upward in the
  // slanting shapes and stay 0 in shape 2.
  static constexpr int32_t kColumns[4][5] = {
      {-3, -3, 0, 4, 4}, {-9, -5, 0, 6, 10}, {-15, -7, 0, 8, 16}, {-21, -9, 0, 10, 22}};
  const int32_t head = task.work[1];
  if (!HasPart(head)) return;
  const int32_t tx = Get(TargetBody(task), F::kFineX);
  Show(head);
  const int32_t pose = Get(head, F::kW50);
  const int32_t k = At(kPoseOrder, pose, 0);
  const int32_t held = Get(head, F::kW24);
  if (held >= 3) {
    Put(head, F::kW24, 0);
    // The fourth update of a pose draws nothing new; it moves on to the next of the ten entries
    // and wraps to 0.
    Put(head, F::kW50, pose + 1 >= 10 ? 0 : pose + 1);
    return;
  }
  const int32_t frame = kFrameBase[k] + held;
  Put(head, F::kFrame, frame);
  Put(head, F::kFineX, tx + 16 * kColumns[0][k] - 8);
  int32_t segment = Get(head, F::kLink);
  // The bound on j keeps the row index inside kColumns however long the chain is.
  for (int32_t j = 1; j <= 3 && HasPart(segment); ++j) {
    Show(segment);
    Put(segment, F::kFrame, frame);
    Put(segment, F::kFineX, tx + 16 * kColumns[j][k] - 8);
    Put(segment, F::kHeight, 16 * 6 * j);
    segment = Get(segment, F::kLink);
  }
  Put(head, F::kW24, held + 1);
}

// The glow of 065 (its fade level in w58 is read by the draw routine): it brightens, holds,
// then fades out.
void Glow(int32_t glow, int32_t n) {
  if (!HasPart(glow)) return;
  if (n < 300) {
    ClearBits(glow, kGlowBit);
    const int32_t level = Get(glow, F::kW58) + 1;
    // From 1 at update 200 the level reaches 13 at 212; then 255 marks the hold and stays, because
    // 256 is capped to it again.
    Put(glow, F::kW58, level >= 14 ? 255 : level);
  } else {
    int32_t level = Get(glow, F::kW58);
    // The hold value goes back to 14 so that the fade counts down evenly: 13 at 300, 0 at 313 and
    // below 0 at 314, when the glow bit is set.
    if (level == 255) level = 14;
    --level;
    Put(glow, F::kW58, level);
    if (level < 0) SetBits(glow, kGlowBit);
  }
  Put(glow, F::kFrame, (n / 4) % 3 + 20);
  Put(glow, F::kW24, Get(glow, F::kW24) + 1);
}

}  // namespace

void UpdateMagic065(MagicEffectTask& task) {
  const int32_t n = ++task.frame;
  int32_t& drop = task.work[3];
  if (n < 320) {
    Lightning(task);
    if (n % 32 == 0 && task.target != nullptr) HitFlash(*task.target);
    if (n % 64 == 1) EffectSE(87);
    if (n == 200) EffectSE(126);
    if (n == 300) {
      FreeSpriteChain(task.work[1]);
      // With the slot empty Lightning returns at once in the updates up to 319.
      task.work[1] = kNoSprite;
      // The body is hidden only if a double is there to fall and bring it back.
      if (HasPart(drop)) Hide(TargetBody(task));
    }
    if (n >= 200) Glow(task.work[2], n);
  } else if (n < 400) {
    if (HasPart(drop) && Get(drop, F::kHeight) > 0) Show(drop);
    FallOntoTarget(task, drop, 61);
  } else if (n >= 420) {
    FreeParts(task, 3);
    ComboEnd(task);
  }
}

}  // namespace zr3
