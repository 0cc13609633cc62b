// Element 6's spells: the circling blades that close on the target (21), the falling drops over
// the view (22), the red stillness (23), the single strike (24) and the great dash (86).
#include <algorithm>
#include <cmath>

#include "battle/magic/effect_steps.h"
#include "battle/magic/magic_hooks.h"
#include "battle/magic/routines/cast_common.h"
#include "battle/magic/routines/element_spell_steps.h"
#include "battle/magic/routines/magic_routines.h"
#include "engine/color_tables.h"
#include "engine/random.h"
#include "rules/curve_paths.h"

namespace zr3 {

using namespace spell;

namespace {

// Starts five battle spells and steps them as tasks. A StartMagic function takes a task and
// whatever effect parts it needs, or returns false; the UpdateMagic function of the same number
// then adds one to task.frame per call and picks the phase of the effect from that count. Parts
// sit in task.work from entry 1 up, or in task.sprite, and their spare W fields carry counters,
// stages and the path index from one call to the next. Hits, sounds and cleanup hang on exact
// frame values, so skipping a count would skip them.
constexpr int32_t kElement = 6;
constexpr int32_t kPartAttributes = 0x440;
constexpr int32_t kHiddenPart = 0x442;

// Folds a missing entry and a missing body into the same kNoSprite, so the start functions can
// refuse both with one comparison.
int32_t BodyOfEntry(const BattleChar* who) {
  return who == nullptr ? kNoSprite : BodyOf(*who);
}

}  // namespace

// Builds an unseen centre that carries the angle, radius and path, plus five parts copied from the
// target's body. UpdateMagic021 moves the centre and places the parts relative to it.
bool StartMagic021(BattleChar& caster_arg, int32_t target_slot, int32_t magic) {
  BattleChar& caster = CasterEntry(caster_arg);
  BattleChar* target = TargetEntry(target_slot);
  const int32_t from = BodyOf(caster);
  const int32_t to = BodyOfEntry(target);
  if (from == kNoSprite || to == kNoSprite) return false;
  MagicEffectTask* task = TakeMagicTask();
  if (task == nullptr) return false;
  const int32_t centre = FindFreeEffectSpriteIndex();
  if (centre == kNoSprite) return false;
  // Without a path the centre could not reach the target: the cast is refused.
  const int32_t path = AllocSplineWork();
  if (path < 0) return false;
  // Task, slot and path are all in hand before the slot is first written, so the refusals above
  // leave it as it was.
  MakePartCopy(centre, from);
  Put(centre, F::kAttributes, kHiddenPart);
  const double x0 = Get(from, F::kFineX), y0 = Get(from, F::kFineY);
  const double x2 = AimX(to);
  const double y2 = Get(to, F::kFineY);
  // Start, midpoint and end lie on one line, so the centre glides straight: x from 100 to 260
  // gives 100, 180 and 260.
  const double xs[] = {x0, (x0 + x2) * 0.5, x2};
  const double ys[] = {y0, (y0 + y2) * 0.5, y2};
  SetSplinePoints(path, xs, ys, 3);
  // The path index lives in the centre's W34. The update reads it there, both to move along the
  // path and to free it at the end.
  Put(centre, F::kW34, path);
  for (size_t i = 0; i < 5; ++i) {
    const int32_t part = TakePartCopy(to);
    task->work[i + 1] = part;
    // The fifth part starts hidden because Orbit places just the first four; it gets its place at
    // the strike in frame 272.
    Put(part, F::kAttributes, i == 4 ? kHiddenPart : kPartAttributes);
  }
  StartMagicTask(*task, magic, &caster, target, centre);
  MagicHooks.load_effect_sprite(magic);
  return true;
}

namespace {

// The first four parts on the ellipse around the centre, a quarter turn apart.
void Orbit(MagicEffectTask& task, int32_t frame) {
  const int32_t centre = task.sprite;
  const int32_t angle = Get(centre, F::kW58);
  const int32_t radius = Get(centre, F::kW54);
  for (size_t i = 0; i < 4; ++i) {
    const int32_t part = task.work[i + 1];
    if (!HasPart(part)) continue;
    const double a = (angle + 90 * static_cast<int32_t>(i)) * kDegree;
    Put(part, F::kFrame, frame);
    // The y offset is halved after truncation, which flattens the circle. With radius 100 and
    // angle 0, part 0 stands at (0, +50) and part 1, at 90 degrees, at (+100, 0).
    PlaceAt(part, Get(centre, F::kFineX) + static_cast<int32_t>(std::trunc(std::sin(a) * radius)),
            Get(centre, F::kFineY) + static_cast<int32_t>(std::trunc(std::cos(a) * radius)) / 2);
  }
}

}  // namespace

// Phases: the radius grows up to frame 127, the centre travels in 128 to 143, the radius shrinks
// in 144 to 271, the hit falls in 272, the strike frames play up to 303 and everything is freed in
// 337.
void UpdateMagic021(MagicEffectTask& task) {
  static constexpr int32_t kDelay[] = {0, -2, -4, -8, -12};
  static constexpr int32_t kColumn[] = {-1, 0, 0, -1, 0};
  static constexpr int32_t kRow[] = {0, -1, 0, -1, -2};
  const int32_t n = ++task.frame;
  const int32_t centre = task.sprite;
  if (n == 1) EffectSE(110);
  if (n < 272) {
    // Eight degrees per call make a full turn every 45 calls. The angle is not wrapped, since sine
    // and cosine repeat by themselves.
    Put(centre, F::kW58, Get(centre, F::kW58) + 8);
    if (n < 128) Put(centre, F::kW54, Get(centre, F::kW54) + 3);
    if (n >= 144) Put(centre, F::kW54, Get(centre, F::kW54) - 3);
    // The path position runs from 0 in frame 128 to 15/16 in frame 143, while the radius stands
    // still between growing and shrinking.
    if (n >= 128 && n < 144 && Get(centre, F::kW34) >= 0) {
      MovePartAlongPath(centre, Get(centre, F::kW34), (n - 128) * 0.0625);
    }
    // The picture opens one step every 8 frames and reaches 7 in frame 56. On the way out it stays
    // 7 through frame 216 (56 / 8), drops to 6 in frame 217 and is 0 at the end.
    Orbit(task, n < 144 ? std::min(n / 8, 7) : std::clamp((272 - n) / 8, 0, 7));
  } else if (n == 272) {
    EffectSE(111);
    MagicHit(task, kElement);
    for (size_t i = 0; i < 5; ++i) {
      const int32_t part = task.work[i + 1];
      if (!HasPart(part)) continue;
      // W24 becomes a counter that starts at or below zero, so a negative value is a wait. Part 1
      // starts at -8 and reaches 0 in frame 280.
      Put(part, F::kW24, 4 * kDelay[i]);
      Put(part, F::kAttributes, kHiddenPart);
      Put(part, F::kFrame, 12);
      PlaceAt(part, Get(centre, F::kFineX) + 16 * kColumn[i],
              Get(centre, F::kFineY) + 16 * kRow[i]);
    }
  } else if (n < 304) {
    for (size_t i = 0; i < 5; ++i) {
      const int32_t part = task.work[i + 1];
      if (!HasPart(part)) continue;
      const int32_t w = Get(part, F::kW24) + 1;
      Put(part, F::kW24, w);
      if (w < 0) continue;
      // A part shows for counts 0 to 15, two per picture, which gives frames 12 to 19. At 16 it is
      // hidden again, so part 1 is gone from frame 296.
      if (w >= 16) {
        SetBits(part, kSpriteHidden);
      } else {
        ClearBits(part, kSpriteHidden);
        Put(part, F::kFrame, w / 2 + 12);
      }
    }
  } else if (n > 336) {
    // The path index has to be read from the centre before the next line gives the centre's slot
    // up.
    FreeSplineWork(Get(centre, F::kW34));
    Put(centre, F::kAttributes, kSpriteFree);
    FreeParts(task, 5);
    EndMagicEffect(task);
    MagicBounce(task, kElement);
  }
}

// Needs only the caster's body, as the drops fall over the view and not on the target. The task
// gets no main part; the six drops are in work 1 to 6.
bool StartMagic022(BattleChar& caster_arg, int32_t target_slot, int32_t magic) {
  BattleChar& caster = CasterEntry(caster_arg);
  const int32_t body = BodyOf(caster);
  if (body == kNoSprite) return false;
  MagicEffectTask* task = TakeMagicTask();
  if (task == nullptr) return false;
  for (size_t i = 0; i < 6; ++i) {
    const int32_t part = TakePartCopy(body);
    task->work[i + 1] = part;
    Put(part, F::kAttributes, kHiddenPart);
    // Staggers the first falls by 8 updates per drop. The kinds come in pairs, 0, 0, 1, 1, 2, 2,
    // and choose speed and depth in Magic022Drop.
    Put(part, F::kW24, 8 * static_cast<int32_t>(i));
    Put(part, F::kW34, static_cast<int32_t>(i / 2));
    Put(part, F::kW38, 0);
  }
  StartMagicTask(*task, magic, &caster, TargetEntry(target_slot), kNoSprite);
  MagicHooks.load_effect_sprite(magic);
  return true;
}

namespace {

// One drop of magic 22 by its stage (w38): wait, appear at the top, fall, splash, rest.
void Magic022Drop(int32_t part, int32_t n) {
  static constexpr int32_t kSpeed[] = {8, 12, 16};
  static constexpr int32_t kDepth[] = {140, 211, 281};
  // Keeps the kind inside the three-entry tables below whatever the field holds.
  const int32_t kind = std::clamp(Get(part, F::kW34), 0, 2);
  const int32_t camera_x = CurrentState.I32(GameState::kCameraFineX);
  const int32_t camera_y = CurrentState.I32(GameState::kCameraFineY);
  const int32_t stage = Get(part, F::kW38);
  switch (stage) {
    case 0: {
      // A drop waits out its whole delay: it leaves the wait in the update after its count
      // has reached 0.
      const int32_t delay = Get(part, F::kW24);
      Put(part, F::kW24, delay - 1);
      if (delay <= 0) {
        Put(part, F::kW24, 0);
        Put(part, F::kW38, 1);
      }
      break;
    }
    case 1:
      ClearBits(part, 0x40);
      // A drop moves as far left as it moves down, so it starts its own fall depth to the right;
      // that way it lands near or inside the left edge of the view.
      PlaceAt(part, camera_x + kDepth[kind] + Random(static_cast<uint16_t>(704 - kDepth[kind])),
              camera_y);
      Put(part, F::kW38, 2);
      break;
    case 2:
      PlaceAt(part, Get(part, F::kFineX) - kSpeed[kind], Get(part, F::kFineY) + kSpeed[kind]);
      Put(part, F::kFrame, n % 3);
      // With a still camera each kind lands on its 18th step: 18 x 8 = 144 passes 140, 18 x 12 =
      // 216 passes 211 and 18 x 16 = 288 passes 281. The line is taken from the current camera, so
      // scrolling changes the count.
      if (Get(part, F::kFineY) > camera_y + kDepth[kind]) Put(part, F::kW38, 3);
      break;
    case 3:
    case 4:
    case 5:
      // Stages 3 to 5 share this branch, one update each, so the sound is tied to the first of
      // them.
      if (stage == 3) EffectSE(112);
      Put(part, F::kFrame, n % 3);
      ClearBits(part, 0x400);
      Put(part, F::kW38, stage + 1);
      break;
    case 6:
    case 7:
      SetBits(part, 0x40);
      Put(part, F::kW38, stage + 1);
      break;
    case 8:
      // Puts back the bits that stages 1 and 3 cleared, so the next fall begins with the same
      // attributes.
      SetBits(part, 0x440);
      // After frame 300 a landed drop goes to stage 9, which does nothing. Earlier it starts over
      // with no delay, so no drop begins a new fall late in the effect.
      if (n > 300) {
        Put(part, F::kW38, 9);
      } else {
        Put(part, F::kW24, 0);
        Put(part, F::kW38, 0);
      }
      break;
    default:
      break;
  }
}

}  // namespace

void UpdateMagic022(MagicEffectTask& task) {
  constexpr Colour kSea = Rgb(18, 80, 95);
  constexpr Colour kDeep = Rgb(0, 0, 10);
  const int32_t n = ++task.frame;
  // The two ramps mirror each other: the strength climbs to 0.79 in frame 79, and falls from 0.79
  // in frame 321 to 0 in frame 400.
  if (n < 80) PaletteRamp(kSea, kDeep, n * 0.01);
  if (n > 320) PaletteRamp(kSea, kDeep, (400 - n) * 0.01);
  if (n < 80) return;
  if (n < 320) Hold(1);
  for (size_t i = 1; i <= 6; ++i) {
    if (HasPart(task.work[i])) Magic022Drop(task.work[i], n);
  }
  // The area damage is dealt once, in the frame before the colours begin to return. Without a
  // caster it is left out, but the effect still runs to its end.
  if (n == 320 && task.caster != nullptr) {
    MagicHooks.area_magic_damage(*task.caster, kElement, TaskPower(task), true);
  }
  if (n >= 400) {
    EndMagicEffect(task);
    FreeParts(task, 6);
  }
}

// The palette is changed only once a task is held, because UpdateMagic023 is what brings the
// colours back.
bool StartMagic023(BattleChar& caster_arg, int32_t target_slot, int32_t magic) {
  BattleChar& caster = CasterEntry(caster_arg);
  MagicEffectTask* task = TakeMagicTask();
  if (task == nullptr) return false;
  // A red picture in the brightness of each colour.
  for (size_t i = 16; i <= 223; ++i) {
    // The cap keeps the products below within a byte. Full brightness 255 becomes red 249, green
    // 79 and blue 39.
    const uint32_t v = std::min<uint32_t>(LumaTable[i], 255);
    WorkPalette[i].red = static_cast<uint8_t>(v * 250 / 256);
    WorkPalette[i].green = static_cast<uint8_t>(v * 80 / 256);
    WorkPalette[i].blue = static_cast<uint8_t>(v * 40 / 256);
  }
  RequestUpload();
  StartMagicTask(*task, magic, &caster, TargetEntry(target_slot), kNoSprite);
  return true;
}

void UpdateMagic023(MagicEffectTask& task) {
  // The count alone drives this spell: 512 calls just wait, and the test for equality makes the
  // hit and the end happen once.
  if (++task.frame != 513) return;
  MagicHit(task, kElement);
  EndMagicEffect(task);
  // The end steps bring back entries 16-207; the cast turned 208-223 red too, and they would
  // stay red after the effect.
  FadePaletteRange(208, 16, 16);
}

bool StartMagic024(BattleChar& caster_arg, int32_t target_slot, int32_t magic) {
  BattleChar& caster = CasterEntry(caster_arg);
  BattleChar* target = TargetEntry(target_slot);
  const int32_t body = BodyOfEntry(target);
  if (body == kNoSprite) return false;
  MagicEffectTask* task = TakeMagicTask();
  if (task == nullptr) return false;
  const int32_t part = TakePartCopy(body);
  if (part == kNoSprite) return false;
  Put(part, F::kAttributes, kPartAttributes);
  StartMagicTask(*task, magic, &caster, target, part);
  MagicHooks.load_effect_sprite(magic);
  return true;
}

// The picture runs forward through 0 to 11 in frames 1 to 23, back from 11 to 0 in frames 24 to
// 47, then through the strike pictures 12 to 15 until frame 55.
void UpdateMagic024(MagicEffectTask& task) {
  const int32_t n = ++task.frame;
  const int32_t part = task.sprite;
  if (n < 24) {
    Put(part, F::kFrame, n / 2);
    Put(part, F::kHeight, n < 16 ? 16 : 0);
  } else if (n < 48) {
    const int32_t k = (47 - n) / 2;
    Put(part, F::kFrame, k);
    // Mirrors the forward pass: pictures 0 to 7 are drawn at height 16 and 8 to 11 at height 0.
    Put(part, F::kHeight, k < 8 ? 16 : 0);
  } else if (n < 56) {
    if (n == 48) {
      EffectSE(111);
      MagicHit(task, kElement);
    }
    Put(part, F::kFrame, (n - 48) / 2 + 12);
  } else {
    Put(part, F::kAttributes, kSpriteFree);
    EndMagicEffect(task);
    MagicBounce(task, kElement);
  }
}

// Lays out eight parts by index: work 1 is the dashing figure, 2 to 4 the pillars, 5 to 7 the
// flames with a delay of 16, and 8 a single part shown from frame 236.
bool StartMagic086(BattleChar& caster_arg, int32_t target_slot, int32_t magic) {
  static constexpr int32_t kFrames[] = {0, 32, 32, 32, 20, 20, 20, 31};
  static constexpr int32_t kHeights[] = {0, 128, 256, 384, 0, 128, 256, 0};
  static constexpr int32_t kDelays[] = {0, 0, 0, 0, 16, 16, 16, 0};
  BattleChar& caster = CasterEntry(caster_arg);
  BattleChar* target = TargetEntry(target_slot);
  const int32_t body = BodyOfEntry(target);
  if (body == kNoSprite) return false;
  MagicEffectTask* task = TakeMagicTask();
  if (task == nullptr) return false;
  for (size_t i = 0; i < 8; ++i) {
    const int32_t part = TakePartCopy(body);
    task->work[i + 1] = part;
    Put(part, F::kAttributes, kHiddenPart);
    Put(part, F::kW50, 0);
    Put(part, F::kW58, 255);
    Put(part, F::kFrame, kFrames[i]);
    // The figure starts 128 to the right of the target, exactly the distance that the kDash steps
    // take back.
    PlaceAt(part, Get(body, F::kFineX) + (i == 0 ? 128 : 0), Get(body, F::kFineY) + 32);
    Put(part, F::kHeight, kHeights[i]);
    Put(part, F::kW24, kDelays[i]);
  }
  StartMagicTask(*task, magic, &caster, target, kNoSprite);
  MagicHooks.load_effect_sprite(magic);
  return true;
}

namespace {

constexpr int32_t kFade[] = {255, 6, 5, 4, 3, 2, 1, 0};

// The pillars (B) and the rising flames (F) of magic 86 from frame 272 on.
void Magic086Flames(MagicEffectTask& task, int32_t n) {
  for (size_t i = 2; i <= 4; ++i) Put(task.work[i], F::kFrame, (n / 4) % 3 + 53);
  for (size_t i = 5; i <= 7; ++i) {
    const int32_t part = task.work[i];
    if (!HasPart(part)) continue;
    if (Get(part, F::kW24) > 0) Put(part, F::kW24, Get(part, F::kW24) - 1);
    ClearBits(part, 0x40);
    const int32_t w = Get(part, F::kW50) + 1;
    Put(part, F::kW50, w);
    Put(part, F::kFrame, (w / 4) % 6 + 56);
    // Half the remaining delay picks the entry. A delay of 15 gives index 7 and value 0; the value
    // then climbs to 6 and settles at 255 once the delay is down to 1, in frame 286.
    Put(part, F::kW58, At(kFade, Get(part, F::kW24) / 2, 0));
    const int32_t height = Get(part, F::kHeight) + 8;
    // A flame rises 8 per call and starts again from 0 after 384. The different starting heights
    // keep the three apart.
    Put(part, F::kHeight, height > 384 ? 0 : height);
  }
}

}  // namespace

void UpdateMagic086(MagicEffectTask& task) {
  // The first eight steps add up to -128 and the last eight to 0, so the figure overshoots, swings
  // and comes to rest at the target's x.
  static constexpr int32_t kDash[] = {-16, -16, -16, -16, -16, -16, -16, -16,
                                      -8,  24,  -14, -2,  2,   -2,  0,   0};
  static constexpr int32_t kFadeOut[] = {6, 5, 4, 3, 2, 1, 0, 255, 255, 255, 255, 255};
  const int32_t n = ++task.frame;
  const int32_t a = task.work[1];
  if (n < 50) {
    if (n == 1) EffectSE(121);
    ClearBits(a, 0x40);
    const int32_t w = Get(a, F::kW50) + 1;
    Put(a, F::kW50, w);
    if (w % 2 == 0 && Get(a, F::kFrame) < 6) Put(a, F::kFrame, Get(a, F::kFrame) + 1);
  } else if (n < 66) {
    Put(a, F::kFineX, Get(a, F::kFineX) + kDash[n - 50]);
  } else if (n < 160) {
    if (n == 66) EffectSE(122);
    // Pictures 8, 9 and 10 cycle two frames each up to frame 113; after that 9 and 11 alternate,
    // again two frames each.
    Put(a, F::kFrame, n < 114 ? ((n - 66) / 2) % 3 + 8 : ((n - 2) & 2) + 9);
  } else if (n < 192) {
    Put(a, F::kFrame, (n - 160) / 4 + 12);
  } else if (n < 236) {
    Put(a, F::kFrame, (n - 192) / 4 + 20);
    for (size_t i = 2; i <= 4; ++i) {
      ClearBits(task.work[i], 0x40);
      Put(task.work[i], F::kFrame, (n - 192) / 4 + 32);
    }
  } else if (n < 272) {
    if (n == 236) EffectSE(123);
    Put(a, F::kFrame, 7);
    for (size_t i = 2; i <= 4; ++i) {
      Put(task.work[i], F::kHeight, 16 + 128 * static_cast<int32_t>(i - 2));
      Put(task.work[i], F::kFrame, (n - 236) / 4 + 44);
    }
    Put(task.work[8], F::kFrame, 31);
    ClearBits(task.work[8], 0x40);
  } else if (n < 432) {
    Magic086Flames(task, n);
    // Must follow Magic086Flames, which rewrites W58 and clears bit 0x40 of the flames on each
    // call. The values step down every 4 frames from 6 to 0, and 255 in frame 428 takes the parts
    // out of view.
    if (n >= 400) {
      const int32_t fade = At(kFadeOut, (n - 400) / 4, 255);
      for (size_t i = 1; i <= 8; ++i) {
        Put(task.work[i], F::kW58, fade);
        if (fade == 255) SetBits(task.work[i], 0x40);
      }
    }
  }
  if (n == 236) {
    MagicHit(task, kElement);
    Flash(kWhite);
  }
  if (n == 432) {
    EndMagicEffect(task);
    FreeParts(task, 8);
    MagicBounce(task, kElement);
  }
}

}  // namespace zr3
