// The monsters' moves over the whole field: the lens blast that knocks every opponent back
// (181), the leap that hovers and throws rocks (184), the double hop with a chance of poison
// (185) and the triple charge across the field (187).
#include <cmath>
#include <cstdlib>

#include "battle/magic/draw/effect_parts.h"
#include "battle/magic/effect_steps.h"
#include "battle/magic/magic_hooks.h"
#include "battle/magic/routines/attack_common.h"
#include "battle/magic/routines/cast_common.h"
#include "battle/magic/routines/element_spell_steps.h"
#include "battle/magic/routines/magic_routines.h"
#include "engine/hooks.h"
#include "engine/random.h"
#include "rules/curve_paths.h"
#include "rules/equipment.h"

namespace zr3 {

using namespace spell;

namespace {

constexpr size_t kPath = 1;
// A little below pi, so the sine at t = 1 is a tiny positive number and SineHeight truncates it to
// 0.
constexpr double kPiPrime = 3.1415926535000005;
constexpr int32_t kDrawFlag = 0x40;
constexpr Colour kRed = Rgb(255, 0, 0);

void SetFlags(BattleChar& who, uint16_t bits, bool on) {
  const uint16_t flags = who.U16(BattleChar::kBattleFlags);
  who.SetU16(BattleChar::kBattleFlags, on ? flags | bits : flags & ~bits);
}

bool InSlot(const BattleChar& who) {
  return (who.U16(BattleChar::kIdWord) & BattleChar::kAbsent) == 0;
}

// An arc over t from 0 to 1, cut to whole units: with height 40 it gives 0 at t = 0, 28 at 0.25,
// 40 at 0.5 and 0 again at 1.
int32_t SineHeight(double t, int32_t height) {
  return static_cast<int32_t>(std::trunc(std::sin(t * kPiPrime) * height));
}

// Three points: from, the midpoint moved by (mid_dx, 0), to.
void LayPath(int32_t path, double x0, double y0, double x2, double y2, double mid_dx = 0) {
  // The shift bends the path sideways without moving its ends. From x to x + 16 with mid_dx 32,
  // the middle point lies at x + 40.
  const double xs[] = {x0, (x0 + x2) * 0.5 + mid_dx, x2};
  const double ys[] = {y0, (y0 + y2) * 0.5, y2};
  SetSplinePoints(path, xs, ys, 3);
}

// From the body's fine position through the midpoint to its home cell.
void LayPathHome(int32_t path, int32_t body) {
  // The home position is kept in cells of 16 fine units, hence the factor.
  LayPath(path, Get(body, F::kFineX), Get(body, F::kFineY), Get(body, F::kCellX) * 16.0,
          Get(body, F::kCellY) * 16.0);
}

// A body move's task with a curve path in work1; null (nothing taken) without a body, a task or
// a path.
MagicEffectTask* TakeTaskWithPath(const BattleChar& caster) {
  if (BodyOf(caster) == kNoSprite) return nullptr;
  MagicEffectTask* task = TakeMagicTask();
  if (task == nullptr) return nullptr;
  const int32_t path = AllocSplineWork();
  if (path < 0) return nullptr;
  task->work[kPath] = path;
  return task;
}

// The end of the body moves: the path freed, the caster targetable again and home.
void BringHome(MagicEffectTask& task, BattleChar& caster, int32_t body) {
  // The path's number is held in work1 alone, so it has to be freed here, where the task ends.
  FreeSplineWork(task.work[kPath]);
  EndMagicEffect(task);
  SetFlags(caster, BattleFlag::kUntargetable, false);
  caster.SetU16(BattleChar::kWait, 0);
  GoHome(body);
}

}  // namespace

bool StartMagic181(BattleChar& caster_arg, int32_t target_slot, int32_t magic) {
  BattleChar& caster = CasterEntry(caster_arg);
  MagicEffectTask* task = TakeMagicTask();
  if (task == nullptr) return false;
  StartMagicTask(*task, magic, &caster, TargetEntry(target_slot), kNoSprite);
  task->work[1] = 0;
  task->work[2] = 0;
  for (int32_t s : {130, 131}) Hooks.play_se(s, 1, 1, 0);  // loaded, not played
  return true;
}

void UpdateMagic181(MagicEffectTask& task) {
  const int32_t n = ++task.frame;
  if (task.caster == nullptr) return EndMagicEffect(task);
  BattleChar& caster = *task.caster;
  if (n == 1) EffectSE(130);
  // Two units an update: the radius is 600 when the fade starts and 620 at the hit.
  task.work[1] += 2;  // the lens radius
  if (n >= 300) {
    SetOverlayOnly(false);
    // The factor falls from 1.0 at update 300 to 0 at 400. The last step is drawn before the task
    // ends below.
    TintPaletteRange(16, 192, (400 - n) * 0.01, Rgb(0, 0, 0));
    RequestUpload();
  }
  if (n >= 400) return EndMagicEffect(task);
  if (n != 310) return;
  for (BattleChar& who : BattleChars) {
    if (!InSlot(who) || !HasHp(who) || !InSideMask(who, GetOpponentMask(caster))) continue;
    MagicHooks.physical_damage(caster, who, false);
    // Damage comes first, and only opponents who still have HP and whom knock_back accepts are put
    // into state 11 with the flag.
    if (!HasHp(who) || !MagicHooks.knock_back(who, 6)) continue;
    MagicHooks.push_actor_state(who, 11);
    SetFlags(who, BattleFlag::kKnockedBack, true);
    who.SetU16(BattleChar::kStateFrame, 2);
    who.SetU16(BattleChar::kWait, 2);
  }
  // Played once for the whole blast, even when no opponent was hit.
  EffectSE(131);
  Flash(kWhite);
}

// Battle slot 8's body, which the leap passes over; the cast is refused while that slot holds
// nobody.
bool StartMagic184(BattleChar& caster_arg, int32_t target_slot, int32_t magic) {
  constexpr size_t kLandmark = 8;
  BattleChar& caster = CasterEntry(caster_arg);
  BattleChar* target = TargetEntry(target_slot);
  const BattleChar& landmark = BattleChars[kLandmark];
  const int32_t mark = InSlot(landmark) ? BodyOf(landmark) : kNoSprite;
  const int32_t aim = BodyOfTask(target);
  // Both bodies are needed for the path, so the cast is refused before a task is taken or the
  // caster's body is changed.
  if (mark == kNoSprite || aim == kNoSprite) return false;
  MagicEffectTask* task = TakeTaskWithPath(caster);
  if (task == nullptr) return false;
  const int32_t body = BodyOf(caster);
  Put(body, F::kW50, 0);
  Put(body, F::kW24, 0);
  const int32_t mark_x = Get(mark, F::kFineX);
  const int32_t mark_y = Get(mark, F::kFineY);
  // The third point lies 192 units to the side the caster comes from: with the caster at x 100 and
  // the landmark at 300 it is 108, with the caster at 400 it is 492.
  const int32_t aside = Get(body, F::kFineX) < mark_x ? mark_x - 192 : mark_x + 192;
  const double xs[] = {static_cast<double>(Get(body, F::kFineX)), static_cast<double>(mark_x),
                       static_cast<double>(aside), static_cast<double>(Get(aim, F::kFineX))};
  const double ys[] = {static_cast<double>(Get(body, F::kFineY)), mark_y - 64.0,
                       static_cast<double>(mark_y), static_cast<double>(Get(aim, F::kFineY))};
  SetSplinePoints(task->work[kPath], xs, ys, 4);
  StartMagicTask(*task, magic, &caster, target, kNoSprite);
  task->work[2] = 16;
  return true;
}

namespace {

constexpr size_t kFirstRock = 4;  // work4 to work6
constexpr int32_t kRocks = 3;
constexpr int32_t kRockFrame = 36;
constexpr int32_t kBrokenFrame = 48;
constexpr int32_t kBounces = 4;

// A rock taken up again (or for the first time) as a copy of the body, falling from its height.
void LiftRock(int32_t rock, int32_t body) {
  // InitSpriteFromTemplate makes the rock a fresh copy of the body, so the bounce count and the
  // delay are saved first and written back after it.
  const int32_t bounces = Get(rock, F::kW34);
  const int32_t delay = Get(rock, F::kW38);
  InitSpriteFromTemplate(rock, body);
  // The copy must not keep the body's link to the rest of its chain.
  Put(rock, F::kLink, kNoSprite);
  Put(rock, F::kFrame, kRockFrame);
  Put(rock, F::kW50, 4);
  Put(rock, F::kW24, 0);
  Put(rock, F::kW34, bounces);
  Put(rock, F::kW38, delay);
}

void ThrowRocks(MagicEffectTask& task, int32_t body) {
  for (int32_t i = 0; i < kRocks; ++i) {
    int32_t& rock = task.work[kFirstRock + static_cast<size_t>(i)];
    rock = FindFreeEffectSpriteIndex();
    if (rock == kNoSprite) continue;
    Put(rock, F::kW34, 0);
    // The rocks start 0, 4 and 8 updates apart. Both counters are set before LiftRock, which reads
    // and keeps them.
    Put(rock, F::kW38, 4 * i);
    LiftRock(rock, body);
    // The first fall starts 8 below the body; later lifts take the body's own height from the
    // copy.
    Put(rock, F::kHeight, Get(body, F::kHeight) - 8);
  }
  EffectSE(120);
}

// kW24 tells the phase: 0 falling, 1 broken. kW50 is the speed in the first and a picture counter
// in the second. The slot is taken by reference, so that a rock that is done can empty it.
void StepRock(int32_t& rock, int32_t n, int32_t body) {
  const int32_t delay = Get(rock, F::kW38);
  if (delay > 0) {
    Put(rock, F::kW38, delay - 1);
    return;
  }
  const int32_t speed = Get(rock, F::kW50);
  if (Get(rock, F::kW24) == 0) {
    const int32_t height = Get(rock, F::kHeight) - speed;
    Put(rock, F::kHeight, height);
    // The speed grows by 8 an update from 4. From height 120 the rock passes 116, 104, 84, 56 and
    // 20, and the sixth step goes below 0 and breaks it.
    Put(rock, F::kW50, speed + 8);
    Put(rock, F::kFrame, ((n / 2) % 3) * 4 + kRockFrame);
    if (height >= 0) return;
    Put(rock, F::kHeight, 0);
    Put(rock, F::kFrame, kBrokenFrame);
    // The scatter lasts only while the rock is broken, since LiftRock copies the position from the
    // body again.
    Put(rock, F::kFineX, Get(rock, F::kFineX) + Random(4) * 4 - 4);
    Put(rock, F::kFineY, Get(rock, F::kFineY) + Random(4) * 4 - 4);
    Put(rock, F::kW50, 0);
    Put(rock, F::kW24, 1);
    return;
  }
  // Two updates for each of the frames 48 to 51. The ninth update gives 52, which ends the phase
  // and counts one bounce.
  const int32_t frame = speed / 2 + kBrokenFrame;
  Put(rock, F::kFrame, frame);
  Put(rock, F::kW50, speed + 1);
  if (frame < kBrokenFrame + 4) return;
  const int32_t bounces = Get(rock, F::kW34) + 1;
  Put(rock, F::kW34, bounces);
  if (bounces >= kBounces) {
    SetBits(rock, kSpriteFree);
    rock = kNoSprite;
    return;
  }
  LiftRock(rock, body);
}

}  // namespace

void UpdateMagic184(MagicEffectTask& task) {
  const int32_t n = ++task.frame;
  if (task.caster == nullptr) return EndMagicEffect(task);
  BattleChar& caster = *task.caster;
  const int32_t body = BodyOf(caster);
  int32_t& w = task.work[3];
  SetBits(body, kDrawFlag);
  // Steps of 4 are added and the low two bits kept, so they survive every change of frame. Updates
  // 64 to 79 use the throwing frames 24, 28 and 32 below instead.
  if (n < 64 || n > 80) Put(body, F::kFrame, (Get(body, F::kFrame) & 3) + ((n / 2) % 3) * 4);
  if (n > 40 && n < 120) {
    // A bob with a period of 16 updates: up from 128 to 135, then back down to 128.
    Put(body, F::kHeight, (n & 15) < 8 ? 128 + (n & 7) : 135 - (n & 7));
  }
  if (n == 90) {
    // The hit falls at a fixed update, ten after the throw, and does not wait for a rock to land.
    if (task.target != nullptr && !MagicHooks.is_immune(*task.target, 5)) {
      MagicHooks.magic_damage(caster, *task.target, 5, TaskPower(task), false);
    }
    EffectSE(46);
  }
  if (n == 1) EffectSE(31);
  if (n <= 40) {
    ++w;
    // Forty steps cover the path while the height rises evenly: w 10 is a quarter of the way at
    // height 32, w 40 the end at 128.
    MoveBodyAlongPath(body, task.work[kPath], Clamp(w, 0, 40) * 0.025);
    Put(body, F::kHeight, w * 128 / 40);
    return;
  }
  if (n >= 64 && n < 80) {
    Put(body, F::kFrame, ((n / 2) % 3) * 4 + 24);
    return;
  }
  if (n == 80) ThrowRocks(task, body);
  if (n > 80 && n < 120) {
    for (int32_t i = 0; i < kRocks; ++i) {
      int32_t& rock = task.work[kFirstRock + static_cast<size_t>(i)];
      if (rock != kNoSprite) StepRock(rock, n, body);
    }
  }
  // The way home starts from where the body hovers, so the path is laid anew and w starts again.
  // Rocks still in the air are taken away here.
  if (n == 120) {
    LayPathHome(task.work[kPath], body);
    w = 0;
    for (int32_t i = 0; i < kRocks; ++i) {
      int32_t& rock = task.work[kFirstRock + static_cast<size_t>(i)];
      rock = FreeSpriteChain(rock);
    }
  }
  if (n > 120 && n < 180) {
    ++w;
    // Updates 121 to 179 bring w only to 59, leaving the body at height 2; GoHome in BringHome
    // does the rest.
    MoveBodyAlongPath(body, task.work[kPath], Clamp(w, 0, 60) * 0.016666666666666666);
    Put(body, F::kHeight, (60 - w) * 128 / 60);
  }
  if (n > 200) {
    BringHome(task, caster, body);
    ClearBits(body, kDrawFlag);
  }
}

bool StartMagic185(BattleChar& caster_arg, int32_t target_slot, int32_t magic) {
  BattleChar& caster = CasterEntry(caster_arg);
  BattleChar* target = TargetEntry(target_slot);
  const int32_t aim = BodyOfTask(target);
  if (aim == kNoSprite) return false;
  MagicEffectTask* task = TakeTaskWithPath(caster);
  if (task == nullptr) return false;
  const int32_t body = BodyOf(caster);
  const int32_t image = FindFreeEffectSpriteIndex();
  // The image is only for show: without a free sprite the cast goes ahead.
  if (image != kNoSprite) {
    InitSpriteFromTemplate(image, body);
    Put(image, F::kLink, kNoSprite);
    Put(image, F::kPatternBase, Get(body, F::kPatternBase) + 48);
    Put(image, F::kFrame, Get(body, F::kFrame) % 4);
    Put(image, F::kFineX, Get(body, F::kFineX));
  }
  Put(body, F::kW50, 0);
  LayPath(task->work[kPath], Get(body, F::kFineX), Get(body, F::kFineY), Get(aim, F::kFineX),
          Get(aim, F::kFineY));
  StartMagicTask(*task, magic, &caster, target, image);
  task->work[2] = 16;
  task->work[3] = 0;
  return true;
}

void UpdateMagic185(MagicEffectTask& task) {
  constexpr int32_t kAntidote = 287;
  const int32_t n = ++task.frame;
  if (task.caster == nullptr || task.target == nullptr) return EndMagicEffect(task);
  BattleChar& caster = *task.caster;
  BattleChar& target = *task.target;
  const int32_t body = BodyOf(caster);
  const int32_t path = task.work[kPath];
  int32_t& w = task.work[3];
  // Read before the frame is written. What is added to it below is a multiple of 4, so the low
  // bits carry over to the next update.
  const int32_t low = Get(body, F::kFrame) & 3;
  const auto hop = [&](double t, int32_t height) {
    MoveBodyAlongPath(body, path, t);
    Put(body, F::kHeight, SineHeight(t, height));
  };
  SetBits(body, kDrawFlag);
  if (n < 60 || n > 80) Put(body, F::kFrame, low + ((n / 2) % 3) * 4 + 32);
  if (n < 40) {
    Put(task.sprite, F::kFrame, (Get(task.sprite, F::kFrame) & 3) + ((n / 2) % 3) * 4);
    return;
  }
  if (n == 40) ReleasePart(task.sprite);
  if (n < 60) {
    // Updates 40 to 59 take w from 1 to 20, so the body comes down on the target just before the
    // first hit at 60.
    ++w;
    hop(Clamp(w, 0, 20) * 0.05, 40);
  } else if (n == 60) {
    MagicHooks.physical_damage(caster, target, true);
    w = 0;
  } else if (n < 70) {
    ++w;
    // The path is run backwards: w 1 to 9 gives t from 0.975 down to 0.775, drawing the body back
    // from the target.
    hop(Clamp(40 - w, 0, 40) * 0.025, 80);
    Put(body, F::kFrame, low + 24);
  } else if (n == 70) {
    // Picks up where the body drew back to: w 31 to 39 takes t from 0.775 to 0.975, forward again
    // for the second hit.
    w = 30;
    Put(body, F::kFrame, low + 28);
  } else if (n < 80) {
    ++w;
    hop(Clamp(w, 0, 40) * 0.025, 80);
  } else if (n == 80) {
    LayPathHome(path, body);
    w = 0;
    MagicHooks.physical_damage(caster, target, true);
    // The equipment is asked first, so no random number is drawn for a target wearing item 287.
    if (!IsEquippedBy(kAntidote, BattleSlot(target)) && Random(100) < 20) {
      target.SetU32(BattleChar::kStatus, target.U32(BattleChar::kStatus) | BattleStatus::kPoison);
    }
  } else if (n < 110) {
    ++w;
    hop(Clamp(w, 0, 30) * 0.03333333333333333, 40);
  } else if (n > 120) {
    BringHome(task, caster, body);
    ClearBits(body, kDrawFlag);
  }
}

bool StartMagic187(BattleChar& caster_arg, int32_t target_slot, int32_t magic) {
  BattleChar& caster = CasterEntry(caster_arg);
  MagicEffectTask* task = TakeTaskWithPath(caster);
  if (task == nullptr) return false;
  const int32_t body = BodyOf(caster);
  Put(body, F::kW50, 0);
  Put(body, F::kW24, 0);
  const double x = Get(body, F::kFineX);
  const double y = Get(body, F::kFineY);
  LayPath(task->work[kPath], x, y, x + 16, y - 160, 32);
  StartMagicTask(*task, magic, &caster, TargetEntry(target_slot), kNoSprite);
  task->work[2] = 16;
  return true;
}

namespace {

// The charge: the speed v in work2, the distance w in work3, the start point in work4, work5.
struct Charge {
  MagicEffectTask& task;
  int32_t body;

  int32_t& v() { return task.work[2]; }
  int32_t& w() { return task.work[3]; }
  int32_t X() const { return Get(body, F::kFineX); }
  int32_t Y() const { return Get(body, F::kFineY); }

  // One step along the path; true on arrival.
  bool StepOn(bool fast) {
    if (fast) {
      // From a standing start w runs 0, 1, 3, 6 and so on, and passes 64 on the twelfth step.
      w() += v();
      ++v();
    } else {
      w() += v() / 2;
      // The speed stops falling at 2, so v / 2 stays at least 1 and the run arrives. From 16 it
      // takes fifteen steps to reach 64.
      if (v() > 2) --v();
    }
    MoveBodyAlongPath(body, task.work[kPath], Clamp(w(), 0, 64) * 0.015625);
    return w() >= 64;
  }
  // A run from the body to E = (body + (dx, 208)), from a standing start.
  void SetOff(int32_t dx) {
    v() = 0;
    w() = 0;
    // The start is kept so that Strike can lay the way back to it.
    task.work[4] = X();
    task.work[5] = Y();
    LayPath(task.work[kPath], X(), Y(), X() + dx, Y() + 208, 16);
  }
  // The hit at the end of a run, and the way back laid from the body to (x, y).
  void Strike(BattleChar& caster, int32_t sound, double to_x, double to_y, double mid_dx) {
    Quake(16);
    v() = 16;
    w() = 0;
    LayPath(task.work[kPath], X(), Y(), to_x, to_y, mid_dx);
    EffectSE(sound);
    for (BattleChar& who : BattleChars) {
      // Reaches everyone outside the caster's side within 32 units to the left or right of the
      // body; the distance in y is not tested.
      if (!InSlot(who) || InSideMask(who, GetAllyMask(caster)) || !HasHp(who)) continue;
      const int32_t other = BodyOf(who);
      if (other == kNoSprite || std::abs(Get(other, F::kFineX) - X()) > 32) continue;
      MagicHooks.physical_damage(caster, who, true);
    }
    Flash(kRed);
  }
};

}  // namespace

void UpdateMagic187(MagicEffectTask& task) {
  const int32_t n = ++task.frame;
  if (task.caster == nullptr) return EndMagicEffect(task);
  BattleChar& caster = *task.caster;
  const int32_t body = BodyOf(caster);
  const int32_t old_x = Get(body, F::kFineX);
  const int32_t old_y = Get(body, F::kFineY);
  const int32_t old_height = Get(body, F::kHeight);
  Charge charge{task, body};
  const auto slow_until = [&](int32_t last) {
    // On arrival the counter jumps to the last update of the phase, so the next update opens the
    // following one without idling.
    if (charge.StepOn(false)) task.frame = last;
  };
  // Read before SetOff can change them; a strike comes on a later update and so finds the start of
  // its own run.
  const int32_t start_x = task.work[4];
  const int32_t start_y = task.work[5];
  if (n < 40) {
    // The result is ignored: the first rise keeps its place at the path's end until update 40, w
    // being clamped at 64.
    charge.StepOn(false);
  } else if (n == 40 || n == 120 || n == 200) {
    // Three runs, to the left, straight and to the right. The first two strikes send the body back
    // to the run's start, the third to its home cell.
    charge.SetOff(n == 40 ? -64 : n == 120 ? 0 : 64);
  } else if ((n > 40 && n < 80) || (n > 120 && n < 160)) {
    if (charge.StepOn(true)) {
      task.frame = n < 80 ? 79 : 159;
      charge.Strike(caster, 132, start_x, start_y, 32);
    }
  } else if (n > 200 && n < 240) {
    if (charge.StepOn(true)) {
      task.frame = 239;
      charge.Strike(caster, 133, Get(body, F::kCellX) * 16.0, Get(body, F::kCellY) * 16.0, 0);
    }
  } else if (n >= 80 && n < 120) {
    slow_until(119);
  } else if (n >= 160 && n < 200) {
    slow_until(199);
  } else if (n >= 260 && n < 300) {
    slow_until(299);
  } else if (n > 320) {
    BringHome(task, caster, body);
  }
  // The position from before the move is passed on, which is why it is read at the top, ahead of
  // any step or BringHome.
  if (body != kNoSprite) MoveActorChain(static_cast<uint32_t>(body), old_x, old_y, old_height);
}

}  // namespace zr3
