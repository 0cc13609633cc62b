// The combination magics that fill the ground around the target: the six flames (72 and 192),
// the three chains and the falling shards (73, 182 and 190) and the four doubles of the caster
// that fly to the target and whirl there (74).
#include <algorithm>
#include <cmath>

#include "battle/magic/effect_steps.h"
#include "battle/magic/routines/combination_steps.h"
#include "battle/magic/routines/element_spell_steps.h"
#include "battle/magic/routines/magic_routines.h"
#include "rules/curve_paths.h"

namespace zr3 {

using namespace spell;

namespace {

void Show(int32_t part) {
  ClearBits(part, kSpriteHidden);
}
void Hide(int32_t part) {
  SetBits(part, kSpriteHidden);
}

// Every record of the chain from head; a chain never holds more than the three of a stack.
template <class Each>
void ForChain(int32_t head, Each each) {
  // The link is read after each has run on a record, so each must neither free that record nor
  // rewrite its link. A head that is no part gives no calls; k runs from 0 to 2 and tells the
  // callback its place in the chain.
  for (int32_t p = head, k = 0; HasPart(p) && k < 3; p = Get(p, F::kLink), ++k) each(p, k);
}

// A falling shard of 073: it waits, fades in, falls, then burns out frame by frame.
void FallingShard(int32_t part) {
  static constexpr int32_t kFalling[] = {16, 17, 18};
  if (!HasPart(part)) return;
  const int32_t wait = Get(part, F::kW24);
  if (wait != 0) {
    Put(part, F::kW24, wait - 1);
    return;
  }
  // Counts the frames since the wait ran out and drives both the fade and the frame cycle. The
  // tint is 23 at k 1, 17 at k 27 and 0 from k 28 on.
  const int32_t k = Get(part, F::kW34) + 1;
  Put(part, F::kW34, k);
  if (k < 28) {
    Show(part);
    Put(part, F::kTint, 23 - k / 4);
  } else {
    Put(part, F::kTint, 0);
  }
  if (Get(part, F::kHeight) > 0) {
    Put(part, F::kHeight, Get(part, F::kHeight) - 2);
    Put(part, F::kFrame, kFalling[(k / 2) % 3]);
  } else if (k % 4 == 0) {
    // On the ground the frame climbs by one every fourth step, from whichever of 16 to 18 the fall
    // left. It goes on climbing after the shard is hidden, so the test for 20 matches a single
    // time and the sound is not repeated.
    const int32_t frame = Get(part, F::kFrame) + 1;
    Put(part, F::kFrame, frame);
    if (frame > 23) Hide(part);
    if (frame == 20) EffectSE(108);
  }
}

}  // namespace

void UpdateMagic072(MagicEffectTask& task) {
  const int32_t n = ++task.frame;
  if (n < 80) {
    for (size_t i = 1; i <= 3; ++i) Put(task.work[i], F::kFrame, (n / 2) & 7);
  } else if (n < 160) {
    for (size_t i = 1; i <= 3; ++i) Put(task.work[i], F::kFrame, ((n / 2) & 3) + 12);
    for (size_t i = 4; i <= 6; ++i) Put(task.work[i], F::kFrame, ((n / 2) & 3) + 8);
  }
  if (n == 1) EffectSE(127);
  // The hit falls on the frame where parts 4 to 6 begin to animate and parts 1 to 3 change to
  // frames 12 to 15.
  if (n == 80) {
    ComboAreaHit(task, 63);
    Flash(kWhite);
  }
  if (n == 160) {
    ComboEnd(task);
    FreeParts(task, 6);
  }
}

void UpdateMagic073(MagicEffectTask& task) {
  static constexpr int32_t kFrames[3][5] = {{4, 5, 6, 7, 12}, {0, 1, 2, 3, 8}, {9, 10, 11, 13, 14}};
  static constexpr int32_t kDx[] = {1, 0, -1};
  static constexpr int32_t kDy[] = {0, 1, 0};
  const int32_t n = ++task.frame;
  for (size_t i = 0; i < 3; ++i) {
    ForChain(task.work[i + 1], [&](int32_t p, int32_t k) {
      Put(p, F::kFrame, kFrames[k][(n / 4) % 5]);
      if (n < 32) {
        Show(p);
        Put(p, F::kTint, 23 - n / 4);
      } else if (n < 128 && n % 2 == 0) {
        Put(p, F::kTint, 0);
        // Even frames from 32 to 126 move the chain one fine unit each, 48 in all: the first chain
        // gains x, the second gains y and the third loses x.
        PlaceAt(p, Get(p, F::kFineX) + kDx[i], Get(p, F::kFineY) + kDy[i]);
      }
    });
  }
  if (n == 16) EffectSE(107);
  if (n == 128) {
    // The result goes back into the slot because the loop above walks all three chains on every
    // later frame too.
    task.work[2] = FreeSpriteChain(task.work[2]);
    task.work[3] = FreeSpriteChain(task.work[3]);
  }
  if (n >= 128 && n < 300) {
    for (size_t i = 4; i <= 8; ++i) FallingShard(task.work[i]);
  }
  if (n >= 300 && n < 332) {
    // The chain that is left fades out: tint 16 at frame 300, 23 at frame 331.
    ForChain(task.work[1], [&](int32_t p, int32_t) { Put(p, F::kTint, (n - 300) / 4 + 16); });
  }
  if (n == 300) {
    ComboAreaHit(task, 54);
    Flash(kWhite);
  }
  if (n == 340) {
    ComboEnd(task);
    FreeParts(task, 8);
  }
}

void UpdateMagic074(MagicEffectTask& task) {
  const int32_t n = ++task.frame;
  const int32_t path = task.work[5];
  for (size_t i = 1; i <= 4; ++i) Put(task.work[i], F::kFrame, (n / 4) % 3);
  EffectSESingle(119);
  if (n < 32) {
    Show(task.work[1]);
    Put(task.work[1], F::kTint, 23 - n / 4);
  } else if (n < 96) {
    if (n == 32) Put(task.work[1], F::kTint, 0);
    for (size_t i = 0; i < 4; ++i) {
      const int32_t part = task.work[i + 1];
      if (!HasPart(part)) continue;
      Show(part);
      const auto k = static_cast<int32_t>(i);
      // Each double sets out four frames after the one before it, the fourth at frame 44; until
      // then the maximum holds it at the start of the path. With no path the doubles are shown
      // where they stand.
      if (path >= 0) MovePartAlongPath(part, path, std::max(0, n - 32 - 4 * k) * 0.03125);
      KeepPosition(part);
    }
  } else if (n < 320) {
    for (size_t i = 0; i < 4; ++i) {
      const int32_t part = task.work[i + 1];
      if (!HasPart(part)) continue;
      const auto k = static_cast<int32_t>(i);
      // Double k trails by four frames, which is 32 degrees of turn and 16 of swing. The radius
      // follows the slower angle, so the circle opens and closes: for k 0, frame 126 gives 240 and
      // 120 degrees and a radius of 27.7, and at frame 141 the radius is back near zero.
      const double a1 = (8 * n - 768 - 32 * k) * kDegree;
      const double a2 = (4 * n - 384 - 16 * k) * kDegree;
      const double r = 32 * std::sin(a2);
      PlaceAt(part, Get(part, F::kCellX) + static_cast<int32_t>(std::trunc(std::sin(a1) * r)),
              Get(part, F::kCellY) + static_cast<int32_t>(std::trunc(std::cos(a1) * r)));
      // The k term puts the later doubles further along in the fade: at frame 300 the four have
      // tints 18, 19, 20 and 21.
      if (n > 292) Put(part, F::kTint, (n - 292) / 4 + k + 16);
    }
    if (n == 300) {
      ComboAreaHit(task, 64);
      Flash(kWhite);
    }
  } else if (n == 320) {
    ComboEnd(task);
    FreeParts(task, 4);
    if (path >= 0) FreeSplineWork(path);
    // Marks the path as gone, so that the slot no longer holds the number of a freed spline.
    task.work[5] = -1;
  }
}

}  // namespace zr3
