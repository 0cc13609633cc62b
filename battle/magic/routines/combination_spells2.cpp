// The combination magics that close in on the target: the spirals whose heads burst around it
// (67; 70 and 191), the six parts that sway down over it (68, 183 and 194; 71) and the rising
// segments with their three slides (69).
#include <array>
#include <cmath>

#include "battle/magic/effect_steps.h"
#include "battle/magic/routines/cast_common.h"
#include "battle/magic/routines/combination_steps.h"
#include "battle/magic/routines/element_spell_steps.h"
#include "battle/magic/routines/magic_routines.h"

namespace zr3 {

using namespace spell;

namespace {

void Show(int32_t part) {
  ClearBits(part, kSpriteHidden);
}
void Hide(int32_t part) {
  SetBits(part, kSpriteHidden);
}

struct Spiral {
  int32_t element;
  int32_t hit_sound;
  int32_t burst_frames;
  // Needs an entry for every four burst frames: four for 16, five for 20.
  const int32_t* frames;  // by burst frame / 4
  int32_t end;
};

// 0 while the heads circle, 1 when one has arrived, 2 during the bursts. The slot must be 0 at the
// start.
constexpr size_t kPhase = 5;
constexpr int32_t kHeads = 4;

// One turn of a head or tail closer in, at its angle (w50) and radius (w34) around its base
// (the cell fields); below radius 80 it fades in. True when the radius fell below 32.
bool CircleIn(int32_t part) {
  Show(part);
  const int32_t angle = Get(part, F::kW50) + 6;
  // From the starting radius of 320 a head drops below 80 at its 81st turn (77) and below 32 at
  // its 97th (29).
  const int32_t radius = Get(part, F::kW34) - 3;
  Put(part, F::kW50, angle);
  Put(part, F::kW34, radius);
  if (radius < 80) {
    const int32_t fade = Get(part, F::kW38) + 1;
    Put(part, F::kW38, fade);
    Put(part, F::kTint, fade / 2 + 16);
  }
  const double a = angle * kDegree;
  // Computed from the stored base and not from the last place, so rounding does not add up; y is
  // halved for a flat ellipse.
  PlaceAt(part, Get(part, F::kCellX) + static_cast<int32_t>(std::trunc(std::sin(a) * radius)),
          Get(part, F::kCellY) + static_cast<int32_t>(std::trunc(std::cos(a) * radius)) / 2);
  return radius < 32;
}

void SpiralIn(MagicEffectTask& task, int32_t n) {
  for (size_t i = 1; i <= kHeads; ++i) {
    const int32_t head = task.work[i];
    if (!HasPart(head)) continue;
    for (int32_t p = head, step = 0; HasPart(p) && step <= kHeads; p = Get(p, F::kLink), ++step) {
      // The low two bits stay as they are and n & 12 picks the group of four: frame 2 becomes 10
      // at n = 9.
      Put(p, F::kFrame, (Get(p, F::kFrame) & 3) + (n & 12));
    }
    // Only the heads decide about the arrival; the tails' results are ignored because they run
    // behind.
    if (CircleIn(head)) task.work[kPhase] = 1;
    for (int32_t p = Get(head, F::kLink), step = 0; HasPart(p) && step < kHeads;
         p = Get(p, F::kLink), ++step) {
      if (Get(p, F::kW24) > 0) {
        Put(p, F::kW24, Get(p, F::kW24) - 1);
      } else {
        CircleIn(p);
      }
    }
  }
}

// The heads gather on the target: the tails go, the hit, and each head waits 3 i updates.
void Gather(MagicEffectTask& task, const Spiral& s) {
  for (size_t i = 1; i <= kHeads; ++i) {
    const int32_t head = task.work[i];
    if (!HasPart(head)) continue;
    const auto k = static_cast<int32_t>(i - 1);
    Put(head, F::kW24, 3 * k);
    Hide(head);
    Put(head, F::kW34, 0);
    // The fields change their meaning here: w50 becomes the index into the places of Bursts, w34
    // the burst step and w24 the wait.
    Put(head, F::kW50, k);
    Put(head, F::kTint, 0);
    for (int32_t p = Get(head, F::kLink), step = 0; HasPart(p) && step < kHeads; ++step) {
      // Read before the link is cut below, or the walk would end at the first tail.
      const int32_t next = Get(p, F::kLink);
      Put(p, F::kAttributes, kSpriteFree);
      Put(p, F::kLink, kNoSprite);
      p = next;
    }
    Put(head, F::kLink, kNoSprite);
  }
  EffectSE(s.hit_sound);
  ComboMagicHit(task, s.element);
  Flash(kWhite);
  task.work[kPhase] = 2;
}

// Each head bursts twice around the target; a head still waiting holds back the heads after it.
void Bursts(MagicEffectTask& task, const Spiral& s) {
  // Entries 0 to 3 are the first places of the four heads and 4 to 7 the second ones. Head 1
  // bursts at (-16, -32), then at (32, -48) from its base.
  static constexpr int32_t kX[] = {-1, 1, -2, 0, 2, -1, 1, 0};
  static constexpr int32_t kY[] = {-2, 0, -1, -1, -3, 0, -1, 0};
  for (size_t i = 1; i <= kHeads; ++i) {
    int32_t& head = task.work[i];
    if (!HasPart(head)) continue;
    const int32_t wait = Get(head, F::kW24);
    if (wait != 0) {
      Put(head, F::kW24, wait - 1);
      // Returning, not skipping, also stops the counters of the heads behind. With waits of 0, 3,
      // 6 and 9 the first bursts start at calls 1, 4, 10 and 19.
      return;
    }
    const int32_t place = Get(head, F::kW50);
    const int32_t step = Get(head, F::kW34);
    Put(head, F::kPatternBase, kOwnSetPatterns);
    Show(head);
    Put(head, F::kFrame, s.frames[step / 4]);
    PlaceAt(head, Get(head, F::kCellX) + 16 * At(kX, place, 0),
            Get(head, F::kCellY) + 16 * At(kY, place, 0));
    Put(head, F::kW34, step + 1);
    if (step + 1 < s.burst_frames) continue;
    Put(head, F::kW50, place + 4);
    Hide(head);
    Put(head, F::kW34, 0);
    Put(head, F::kW24, 3 * static_cast<int32_t>(i - 1));
    // place + 4 reaches 8 or more after the second burst: head 3 goes from 2 to 6 and then to 10.
    if (place + 4 >= 8) ReleasePart(head);
  }
}

void UpdateSpiral(MagicEffectTask& task, const Spiral& s) {
  const int32_t n = ++task.frame;
  if (n == 1) EffectSE(88);
  if (task.work[kPhase] == 0) SpiralIn(task, n);
  // A plain if, so an arrival in SpiralIn is handled in the same update; the bursts start with the
  // next one.
  if (task.work[kPhase] == 1) {
    Gather(task, s);
  } else if (task.work[kPhase] == 2) {
    Bursts(task, s);
  }
  if (n == s.end) {
    FreeParts(task, kHeads);
    ComboEnd(task);
  }
}

void UpdateSwaying(MagicEffectTask& task, int32_t element, int32_t sound, int32_t end) {
  const int32_t n = ++task.frame;
  for (size_t i = 1; i <= 6; ++i) {
    const int32_t part = task.work[i];
    if (!HasPart(part)) continue;
    Put(part, F::kFrame, (Get(part, F::kFrame) & 0xFC) + ((n / 4) & 3));
    // Ten updates of 32 take off the 320 units that StartHighSix added.
    if (n >= 20 && n < 30) Put(part, F::kHeight, Get(part, F::kHeight) - 32);
    if (n >= 30 && n < 240) {
      const double sway = 10 * std::sin(32 * n * 0.01745277777777778);
      // Built on the cell position, so the sway of at most 10 units leaves no drift behind.
      Put(part, F::kFineX, Get(part, F::kCellX) * 16 + static_cast<int32_t>(std::trunc(sway)));
    }
  }
  if (n == 1) EffectSE(sound);
  if (n == 220) {
    ComboAreaHit(task, element);
    Flash(kWhite);
  }
  if (n == end) {
    ComboEnd(task);
    FreeParts(task, 6);
  }
}

}  // namespace

void UpdateMagic067(MagicEffectTask& task) {
  static constexpr int32_t kFrames[] = {8, 9, 10, 11};
  UpdateSpiral(task, {42, 81, 16, kFrames, 200});
}

void UpdateMagic070(MagicEffectTask& task) {
  static constexpr int32_t kFrames[] = {33, 37, 41, 45, 34};
  UpdateSpiral(task, {43, 9, 20, kFrames, 210});
}

void UpdateMagic068(MagicEffectTask& task) {
  UpdateSwaying(task, 52, 116, 260);
}

void UpdateMagic071(MagicEffectTask& task) {
  UpdateSwaying(task, 53, 115, 240);
}

namespace {

// The three parts that slide by the target in turn (the window's first and last frame).
void Slides(MagicEffectTask& task, int32_t n) {
  static constexpr std::array<int32_t, 3> kStart = {190, 223, 256};
  static constexpr std::array<int32_t, 3> kEnd = {214, 247, 280};
  // A window lasts 24 updates and a step four, which gives six entries. The last is 0, so a part
  // ends at its kept place.
  static constexpr int32_t kDx[3][6] = {
      {18, 10, -3, 0, -3, 0}, {-18, -10, 3, 0, 3, 0}, {0, 0, 0, 0, 0, 0}};
  static constexpr int32_t kDh[] = {-18, -10, 3, 0, 3, 0};
  for (size_t j = 0; j < 3; ++j) {
    const int32_t s = kStart[j];
    const int32_t e = kEnd[j];
    // Placed before the part test, so the flash comes even when the sprite could not be taken.
    if (n == s && task.target != nullptr) HitFlash(*task.target);
    const int32_t part = task.work[j + 6];
    if (!HasPart(part) || n < s) continue;
    if (n == e) EffectSE(125);
    if (n >= e) continue;
    Show(part);
    const int32_t step = (n - s) / 4;
    Put(part, F::kFineX, Get(part, F::kCellX) + kDx[j][step]);
    Put(part, F::kHeight, Get(part, F::kSavedHeight) + kDh[step]);
  }
}

}  // namespace

void UpdateMagic069(MagicEffectTask& task) {
  static constexpr int32_t kRise[] = {1, 2, 3, 4, 5};
  static constexpr int32_t kHold[] = {5, 4, 3};
  static constexpr int32_t kSink[] = {5, 4, 3, 2, 1, 0};
  static constexpr int32_t kEFrames[] = {16, 18, 17, 18, 18};
  const int32_t n = ++task.frame;
  for (size_t i = 1; i <= 3; ++i) {
    const int32_t part = task.work[i];
    if (n < 10) {
      Show(part);
      Put(part, F::kFrame, kRise[n / 2]);
    } else if (n < 192) {
      Put(part, F::kFrame, kHold[((n - 10) / 2) % 3]);
    } else if (n < 216) {
      // The six frames last 12 updates, so the sinking runs twice before 216.
      Put(part, F::kFrame, kSink[((n - 192) / 2) % 6]);
    } else if (n == 216) {
      Hide(part);
    }
  }
  if (n >= 2 && n <= 177 && n % 25 == 2) EffectSE(117);
  const int32_t ground = task.work[4];
  if (n >= 20 && n < 320) {
    Show(ground);
    Put(ground, F::kFrame, 8 + (n / 2) % 6);
  }
  const int32_t flare = task.work[5];
  if (n >= 140 && n < 152) {
    Show(flare);
    // Falls from 24 at 140 to 21 at 151; from 153 the tint is 0.
    Put(flare, F::kTint, (172 - n) / 4 + 16);
  } else if (n == 152) {
    EffectSE(125);
  } else if (n > 152 && n < 172) {
    Put(flare, F::kTint, 0);
    Put(flare, F::kFrame, kEFrames[(n - 152) / 4]);
  }
  Slides(task, n);
  if (n >= 300 && n < 332) {
    // All eight parts fade together, from tint 16 to 23 in 32 updates; the next step releases
    // them.
    for (size_t i = 1; i <= 8; ++i) Put(task.work[i], F::kTint, (n - 300) / 4 + 16);
  } else if (n == 332) {
    for (size_t i = 1; i <= 8; ++i) ReleasePart(task.work[i]);
  }
  if (n == 172) {
    ComboMagicHit(task, 62, false);
    Flash(kWhite);
  }
  if (n == 340) ComboEnd(task);
}

}  // namespace zr3
