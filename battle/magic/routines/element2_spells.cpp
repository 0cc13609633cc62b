// The attack spells of element 2: the circling shot (magics 5 and 82), the flood that shakes the
// field (magic 6), the rain of drops over the opponents (magic 7) and the burst on one target
// (magic 8).
#include <array>
#include <cmath>
#include <cstdlib>

#include "battle/magic/effect_sprites.h"
#include "battle/magic/effect_steps.h"
#include "battle/magic/magic_hooks.h"
#include "battle/magic/routines/cast_common.h"
#include "battle/magic/routines/magic_routines.h"
#include "engine/random.h"
#include "rules/curve_paths.h"
#include "state/battle_actors.h"
#include "state/battle_state.h"
#include "state/game_state.h"

namespace zr3 {

namespace {

namespace F = EffectField;
using GS = GameState;

constexpr int32_t kElement = 2;
constexpr int32_t kPartAttributes = 0x440;
constexpr int32_t kHiddenPartAttributes = 0x442;
constexpr int32_t kBurstSound = 102;

// Magics 5 and 82.
constexpr int32_t kShotSize = 16;
constexpr int32_t kCircleEnd = 32;
constexpr int32_t kTrembleEnd = 64;
constexpr int32_t kFlightEnd = 80;
constexpr int32_t kShotEnd = 88;
// Sixteen frames make one turn, so the shot circles almost twice before frame 32.
constexpr double kCircleStep = 0.39269908168750006;  // pi' / 8
constexpr double kFlightStep = 0.0625;               // 1 / 16
constexpr int32_t kMinimumStride = 8;

// Magic 6.
constexpr std::array<int32_t, 8> kFloodQuake = {0, 2, 4, 1, -3, -4, -1, 2};
constexpr int32_t kFloodRampEnd = 70;
constexpr int32_t kFloodQuakeFrom = 20;
constexpr int32_t kFloodHoldEnd = 130;
constexpr int32_t kFloodHit = 140;
constexpr int32_t kFloodEnd = 200;
constexpr int32_t kFloodSound = 103;
constexpr Colour kFloodScale = Rgb(0, 30, 255);
constexpr Colour kFloodOffset = Rgb(0, 20, 60);

// Magic 7.
constexpr int32_t kDrops = 8;
// Rises and falls between 0 and 4. A drop stays four frames on each entry, so one full sway takes
// 32 frames.
constexpr std::array<int32_t, 8> kWobble = {0, 1, 2, 3, 4, 3, 2, 1};
constexpr std::array<int32_t, 8> kDropColumn = {0, 2, 5, 7, 8, 9, 13, 16};
constexpr std::array<int32_t, 8> kDropRow = {17, 18, 17, 18, 18, 17, 16, 18};
// Taken four times for the first fall and as it stands for each later one: the third drop waits 24
// frames, then 6.
constexpr std::array<int32_t, 8> kDropDelay = {2, 0, 6, 4, 2, 1, 4, 3};
constexpr std::array<int32_t, 8> kDropSpeed = {2, 3, 2, 3, 2, 3, 2, 3};
constexpr int32_t kDropHeight = 320;
constexpr int32_t kOpponentFrame = 2;
constexpr int32_t kMaxMarked = 16;
constexpr int32_t kRainRampIn = 40;
constexpr int32_t kRainRampOut = 340;
constexpr int32_t kRainFlashFrom = 280;
constexpr int32_t kRainStop = 320;
constexpr int32_t kRainMarksEnd = 344;
constexpr int32_t kRainEnd = 380;
constexpr int32_t kFadeOutAfter = 24;
constexpr int32_t kLowDrop = 32;
constexpr int32_t kTintBase = 16;
constexpr int32_t kTintDark = 23;
constexpr Colour kRainScale = Rgb(50, 50, 60);
constexpr Colour kRainOffset = Rgb(20, 20, 30);

// Magic 8.
constexpr int32_t kBurstHit = 24;
constexpr int32_t kBurstEnd = 32;

void SetFine(int32_t part, int32_t x, int32_t y) {
  SetSpriteField(part, F::kFineX, x);
  SetSpriteField(part, F::kFineY, y);
}

int32_t Trunc(double v) {
  return static_cast<int32_t>(std::trunc(v));
}

// The shot's flight: at least eight pixels a frame, the clock pushed ahead where the path is
// shorter.
void FlyShot(MagicEffectTask& task, int32_t part) {
  const int32_t fine_x = SpriteField(part, F::kFineX);
  const int32_t fine_y = SpriteField(part, F::kFineY);
  // Starting from the present position means the shot stays where it is if the path gives no new
  // point.
  double x = fine_x;
  double y = fine_y;
  EvalSpline(task.work[1], (task.frame - kTrembleEnd) * kFlightStep, &x, &y);
  // The stride is the sum of the x and y distances. Pushing the clock shortens the flight, but
  // must stop at frame 79: the next update then counts to exactly 80, the one frame that deals the
  // hit and frees the path.
  while (std::abs(fine_y - Trunc(y)) + std::abs(fine_x - Trunc(x)) < kMinimumStride &&
         task.frame < kFlightEnd - 1) {
    ++task.frame;
    EvalSpline(task.work[1], (task.frame - kTrembleEnd) * kFlightStep, &x, &y);
  }
  SetSpriteField(part, F::kFrame, 4 + ((task.frame / 2) & 3));
  SetFine(part, Trunc(x), Trunc(y));
  // The cell follows the shot, as UpdateMagic005 works out its home position from these fields on
  // every frame.
  SetSpriteField(part, F::kCellX, Trunc(x) / 16);
  SetSpriteField(part, F::kCellY, Trunc(y) / 16);
}

void SetCameraRow(int32_t fine_y) {
  // The fine and the whole row are written together so that they never disagree: fine 330 gives
  // row 20.
  CurrentState.SetI32(GS::kCameraFineY, fine_y);
  CurrentState.SetI32(GS::kCameraY, fine_y / 16);
}

// The parts chained behind the head (at most 16).
template <class Visit>
void ForLinked(int32_t head, Visit visit) {
  int32_t part = SpriteField(head, F::kLink);
  for (int32_t k = 0; k < kMaxMarked && part != kNoSprite; ++k) {
    // Read before the visit, because the visitor may mark the part as free. The head itself is not
    // visited, and has to be a valid part since its link is read first.
    const int32_t next = SpriteField(part, F::kLink);
    visit(part);
    part = next;
  }
}

void StartDrop(int32_t drop, size_t i) {
  const int32_t x = (BattleOriginX + 2 * kDropColumn[i]) * 16;
  const int32_t y = (BattleOriginY + kDropRow[i]) * 16;
  // Held in fine units here, not in cells as for the shot of magic 5, so StepDrop uses it without
  // multiplying by 16.
  SetSpriteField(drop, F::kCellX, x);  // the drop's base position
  SetSpriteField(drop, F::kCellY, y);
  SetFine(drop, x, y);
  SetSpriteField(drop, F::kHeight, kDropHeight);
}

void StepDrop(int32_t drop, size_t i, int32_t n) {
  const int32_t delay = SpriteField(drop, F::kW24);
  if (delay != 0) {
    SetSpriteField(drop, F::kW24, delay - 1);
    return;
  }
  SetSpriteField(drop, F::kFrame, (n / 8) & 1);
  const int32_t wobble = SpriteField(drop, F::kW34) + 1;
  SetSpriteField(drop, F::kW34, wobble);
  // The sway is added to the stored base and not to the last position, so the drop does not drift
  // sideways.
  SetSpriteField(drop, F::kFineX,
                 SpriteField(drop, F::kCellX) + kWobble[static_cast<size_t>((wobble / 4) & 7)]);
  // The fall has a steady speed: from 320 a drop of speed 2 needs 160 frames, one of speed 3 needs
  // 107.
  const int32_t height = SpriteField(drop, F::kHeight) - SpriteField(drop, F::kW50);
  SetSpriteField(drop, F::kHeight, height);
  const int32_t fade = SpriteField(drop, F::kW38);
  // Tested before the landing, so a drop that has begun to fade is not sent up again.
  // UpdateMagic007 starts the fade by writing 1 here; the tint then goes from 16 to 22, and at 25
  // the drop is hidden.
  if (fade != 0) {
    if (fade > kFadeOutAfter) {
      AddAttributes(drop, kSpriteHidden);
    } else {
      SetSpriteField(drop, F::kTint, fade / 4 + kTintBase);
      SetSpriteField(drop, F::kW38, fade + 1);
    }
  } else if (height <= 0) {
    // Reached at frame 320 only: the drops step before the fade is started on that frame, and from
    // the next one on the branch above takes over.
    if (n >= kRainStop) {
      AddAttributes(drop, kSpriteHidden);
    } else {
      // Puts back position and height; the fields below are set apart from it because the cast
      // gives them other values, such as the longer delay.
      StartDrop(drop, i);
      SetSpriteField(drop, F::kW24, kDropDelay[i]);
      SetSpriteField(drop, F::kW34, Random(8));
      SetSpriteField(drop, F::kW50, kDropSpeed[i]);
      SetSpriteField(drop, F::kTint, 0);
    }
  } else if (height < kLowDrop) {
    // Close to the ground the tint climbs from 16 at height 31 to 23 at height 1. The restart
    // above clears it for the next fall.
    SetSpriteField(drop, F::kTint, kTintDark - height / 4);
  }
}

}  // namespace

bool StartMagic005(BattleChar& caster_arg, int32_t target_slot, int32_t magic) {
  BattleChar& caster = CasterEntry(caster_arg);
  BattleChar* target = TargetEntry(target_slot);
  if (target == nullptr) return false;
  const int32_t from = BodyOf(caster);
  const int32_t to = BodyOf(*target);
  if (from == kNoSprite || to == kNoSprite) return false;
  MagicEffectTask* task = TakeMagicTask();
  if (task == nullptr) return false;
  const int32_t part = FindFreeEffectSpriteIndex();
  if (part == kNoSprite) return false;
  // Without a path the shot could not fly: the cast is refused before anything is taken.
  const int32_t path = AllocSplineWork();
  if (path < 0) return false;

  MakePartCopy(part, from);
  SetFlightPath(path, from, to);
  SetSpriteField(part, F::kAttributes, kPartAttributes);
  SetSpriteField(part, F::kW34, kShotSize);
  StartMagicTask(*task, magic, &caster, target, part);
  // The task owns the path from here on; the update gives it back at frame 80.
  task->work[1] = path;
  task->work[2] = 0;
  task->work[3] = FlightStep(from, to);
  MagicHooks.load_effect_sprite(magic);
  return true;
}

void UpdateMagic005(MagicEffectTask& task) {
  const int32_t n = ++task.frame;
  const int32_t part = task.sprite;
  // Worked out again on each frame from the cell, which does not change until the flight, so
  // circle and tremble add their offsets to a fixed point.
  const int32_t home_x = SpriteField(part, F::kCellX) * 16;
  const int32_t home_y = SpriteField(part, F::kCellY) * 16;
  if (n < kCircleEnd) {
    const double a = n * kCircleStep;
    SetSpriteField(part, F::kFrame, n / 8);
    // At frame 2 the angle is 45 degrees and the shot stands 5 fine units off in both x and y.
    SetFine(part, home_x + Trunc(8 * std::sin(a)), home_y + Trunc(8 * std::cos(a)));
  } else if (n < kTrembleEnd) {
    SetSpriteField(part, F::kFrame, 4);
    // Moves between 0 and 2 fine units, changing every second frame.
    SetFine(part, home_x, home_y + (n & 2));
  } else if (n < kFlightEnd) {
    // FlyShot may raise task.frame, so n is out of date after this call; nothing below it uses n
    // on this frame.
    FlyShot(task, part);
  } else if (n < kShotEnd) {
    // The shot lasts until frame 88, so hit, sound and the release of the path are tied to this
    // one frame; freeing the path on each frame would release it again and again.
    if (n == kFlightEnd) {
      EffectSE(kBurstSound);
      MagicHit(task, kElement);
      FreeSplineWork(task.work[1]);
    }
    SetSpriteField(part, F::kFrame, 8 + ((n / 2) & 3));
  } else if (n == kShotEnd) {
    AddAttributes(part, kSpriteFree);
    EndMagicEffect(task);
    MagicBounce(task, kElement);
  }
}

bool StartMagic006(BattleChar& caster_arg, int32_t /*target*/, int32_t magic) {
  BattleChar& caster = CasterEntry(caster_arg);
  MagicEffectTask* task = TakeMagicTask();
  if (task == nullptr) return false;
  // The target argument is not used. Slot 0 fills the field, and the update reaches the opponents
  // through the caster's area damage without reading it.
  StartMagicTask(*task, magic, &caster, &BattleChars[0], kNoSprite);
  MagicHooks.load_effect_sprite(magic);
  return true;
}

void UpdateMagic006(MagicEffectTask& task) {
  const int32_t n = ++task.frame;
  const int32_t top = BattleOriginY * 16;
  if (n < kFloodRampEnd) {
    PaletteRamp(kFloodScale, kFloodOffset, n * 0.01);
    // Starts from the same base row each time, so the shaking adds up to nothing. At frame 21,
    // entry 5 puts the camera 4 fine units above it.
    if (n > kFloodQuakeFrom) SetCameraRow(top + kFloodQuake[static_cast<size_t>(n & 7)]);
    return;
  }
  if (n == 70 || n == 90 || n == 100 || n == 105) EffectSE(kFloodSound);
  // Ends the shaking: from frame 70 on the camera is set back to the base row, whatever offset the
  // last ramp frame left.
  SetCameraRow(top);
  ++task.work[1];
  if (n < kFloodHoldEnd) {
    Hold(4);
  } else {
    CurrentState.SetU32(GS::kSystemFlags,
                        CurrentState.U32(GS::kSystemFlags) & ~SystemFlag::kOverlayOnly);
    // Runs the ramp backwards: 0.70 at frame 130, just past the 0.69 where the rise ended, down to
    // 0 at frame 200.
    PaletteRamp(kFloodScale, kFloodOffset, (kFloodEnd - n) * 0.01);
  }
  if (n == kFloodHit) {
    if (task.caster != nullptr) {
      MagicHooks.area_magic_damage(*task.caster, kElement, TaskPower(task), true);
    }
    Flash(Rgb(255, 255, 255));
  }
  if (n > kFloodEnd) EndMagicEffect(task);
}

bool StartMagic007(BattleChar& caster_arg, int32_t target_slot, int32_t magic) {
  BattleChar& caster = CasterEntry(caster_arg);
  BattleChar* target = TargetEntry(target_slot);
  if (target == nullptr || BodyOf(*target) == kNoSprite) return false;
  const int32_t body = BodyOf(*target);
  MagicEffectTask* task = TakeMagicTask();
  if (task == nullptr) return false;
  const int32_t head = TakePartCopy(body);
  // Every part of the marks hangs from this one, which stays hidden and is the sprite the task
  // keeps; without it the cast cannot go on. A missing drop, in contrast, only leaves its slot
  // empty.
  if (head == kNoSprite) return false;
  SetSpriteField(head, F::kAttributes, kHiddenPartAttributes);

  for (size_t i = 0; i < kDrops; ++i) {
    const int32_t drop = TakePartCopy(body);
    task->work[i + 1] = drop;
    if (drop == kNoSprite) continue;
    SetSpriteField(drop, F::kAttributes, kPartAttributes);
    SetSpriteField(drop, F::kFrame, Random(2));
    StartDrop(drop, i);
    // Four times the table value, so the first drops come in spread over 24 frames.
    SetSpriteField(drop, F::kW24, 4 * kDropDelay[i]);
    SetSpriteField(drop, F::kW34, Random(8));
    SetSpriteField(drop, F::kW38, 0);
    SetSpriteField(drop, F::kW50, kDropSpeed[i]);
  }
  int32_t last = head;
  for (const BattleChar& who : BattleChars) {
    // An opponent without a body or a free part is passed over before last moves, so the chain
    // stays whole. There is at most one mark for each battle slot, which keeps it within the limit
    // of ForLinked.
    if (!IsOpponentOf(caster, who) || BodyOf(who) == kNoSprite) continue;
    const int32_t mark = TakePartCopy(BodyOf(who));
    if (mark == kNoSprite) continue;
    SetSpriteField(mark, F::kFrame, kOpponentFrame);
    SetSpriteField(mark, F::kAttributes, kHiddenPartAttributes);
    SetSpriteField(mark, F::kW24, 0);
    SetSpriteField(last, F::kLink, mark);
    last = mark;
  }
  StartMagicTask(*task, magic, &caster, target, head);
  MagicHooks.load_effect_sprite(magic);
  return true;
}

void UpdateMagic007(MagicEffectTask& task) {
  const int32_t n = ++task.frame;
  if (n < kRainRampIn) PaletteRamp(kRainScale, kRainOffset, n * 0.01);
  // Takes up at 0.39, where the ramp in stopped at frame 39, and reaches 0 at frame 380. Between
  // the two no ramp is set.
  if (n > kRainRampOut) PaletteRamp(kRainScale, kRainOffset, (kRainEnd - n) * 0.01);
  for (size_t i = 0; i < kDrops; ++i) {
    if (task.work[i + 1] != kNoSprite) StepDrop(task.work[i + 1], i, n);
  }
  // Flashes the opponents five times, at frames 280, 288, 296, 304 and 312. This is for show; the
  // damage comes at the end.
  if (n >= kRainFlashFrom && n < kRainStop && n % 8 == 0 && task.caster != nullptr) {
    for (BattleChar& who : BattleChars) {
      if (IsOpponentOf(*task.caster, who)) HitFlash(who);
    }
  }
  if (n == kRainStop) {
    ForLinked(task.sprite, [](int32_t mark) {
      SetSpriteField(mark, F::kFrame, kOpponentFrame);
      ClearAttributes(mark, kSpriteHidden);
    });
    // Starts the fade of the drops. As they have already stepped on this frame, it shows from the
    // next one.
    for (size_t i = 1; i <= kDrops; ++i) SetSpriteField(task.work[i], F::kW38, 1);
  } else if (n > kRainStop && n < kRainMarksEnd) {
    ForLinked(task.sprite, [n](int32_t mark) {
      ClearAttributes(mark, kSpriteHidden);
      // Four frames for each picture: 2 at frame 321, up to 7 at frame 343.
      SetSpriteField(mark, F::kFrame, (n - kRainStop) / 4 + kOpponentFrame);
    });
  } else if (n == kRainEnd) {
    for (size_t i = 1; i <= kDrops; ++i) ReleasePart(task.work[i]);
    // The marks are reached through the head's link, so they are freed before the head.
    ForLinked(task.sprite, [](int32_t mark) { SetSpriteField(mark, F::kAttributes, kSpriteFree); });
    SetSpriteField(task.sprite, F::kAttributes, kSpriteFree);
    EndMagicEffect(task);
    if (task.caster != nullptr) {
      // The damage follows the end of the effect and needs only the caster and the task's power,
      // not the parts freed above.
      MagicHooks.area_magic_damage(*task.caster, kElement, TaskPower(task), true);
    }
  }
}

bool StartMagic008(BattleChar& caster_arg, int32_t target_slot, int32_t magic) {
  BattleChar& caster = CasterEntry(caster_arg);
  BattleChar* target = TargetEntry(target_slot);
  if (target == nullptr || BodyOf(*target) == kNoSprite) return false;
  MagicEffectTask* task = TakeMagicTask();
  if (task == nullptr) return false;
  const int32_t part = TakePartCopy(BodyOf(*target));
  if (part == kNoSprite) return false;
  SetSpriteField(part, F::kAttributes, kPartAttributes);
  SetSpriteField(part, F::kW34, kShotSize);
  StartMagicTask(*task, magic, &caster, target, part);
  MagicHooks.load_effect_sprite(magic);
  return true;
}

void UpdateMagic008(MagicEffectTask& task) {
  const int32_t n = ++task.frame;
  const int32_t part = task.sprite;
  if (n < kBurstHit) {
    // Four pictures of two frames each, repeated three times before the hit at frame 24.
    SetSpriteField(part, F::kFrame, (n / 2) & 3);
    return;
  }
  if (n == kBurstHit) {
    EffectSE(kBurstSound);
    MagicHit(task, kElement);
  }
  if (n < kBurstEnd) {
    // The burst runs through frames 8 to 11, two game frames each, from the hit up to frame 31.
    SetSpriteField(part, F::kFrame, (n - kBurstHit) / 2 + 8);
  } else if (n == kBurstEnd) {
    AddAttributes(part, kSpriteFree);
    EndMagicEffect(task);
    // As with the shot, the part is given up and the effect ended before the bounce, which is
    // handed the same task.
    MagicBounce(task, kElement);
  }
}

}  // namespace zr3
