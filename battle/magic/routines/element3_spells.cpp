// The attack spells of element 3: the accelerating swarm on a detour (magics 9, 11 and 83), the
// ring of trails and the spiral over the whole field (magic 10) and the burst on one target
// (magic 12).
#include <array>
#include <cmath>

#include "battle/magic/effect_sprites.h"
#include "battle/magic/effect_steps.h"
#include "battle/magic/magic_hooks.h"
#include "battle/magic/routines/cast_common.h"
#include "battle/magic/routines/magic_routines.h"
#include "field/actors/actors.h"
#include "rules/curve_paths.h"
#include "state/battle_state.h"

namespace zr3 {

namespace {

namespace F = EffectField;

constexpr int32_t kElement = 3;
constexpr int32_t kPartAttributes = 0x440;
constexpr int32_t kHiddenPartAttributes = 0x442;
constexpr int32_t kBurstSound = 104;
constexpr std::array<int32_t, 5> kBurstFrames = {0, 1, 2, 3, 4};
constexpr std::array<int32_t, 5> kBurstHeights = {0, 0, 0, 16, 32};
constexpr int32_t kDrawVariant = 0x40;

// Magics 9, 11 and 83: the path in work1, five parts in work2-work6, the speed in work7 and
// the burst counter in work8.
constexpr int32_t kSwarmParts = 5;
// Added to kOwnSetPatterns at the start, so each of the five parts draws from a pattern range of
// its own while it flies.
constexpr std::array<int32_t, 5> kSwarmPatterns = {16, 17, 18, 19, 32};
// Frames counted from the start of the spell's own set and picked by count / 4 in BurstSwarm:
// counts 0 to 3 give 33, 4 to 7 give 37, and 16 to 19 give 34.
constexpr std::array<int32_t, 5> kSwarmBurst = {33, 37, 41, 45, 34};
constexpr int32_t kSwarmArrival = 512;
constexpr double kSwarmStep = 0.001953125;  // 1 / 512
// In path units, of which 512 make the whole path: part i flies 16 * i units behind the first, so
// the fifth is 64 units back, an eighth of the path.
constexpr int32_t kSwarmSpacing = 16;
constexpr int32_t kSwarmBurstFrames = 20;
constexpr size_t kSwarmPath = 1;
constexpr size_t kFirstSwarmPart = 2;
constexpr size_t kSwarmSpeed = 7;
constexpr size_t kSwarmBurstCount = 8;

// Magic 10.
constexpr int32_t kChains = 8;
constexpr int32_t kRingCentreX = 18;
constexpr int32_t kRingCentreY = 11;
constexpr int32_t kRingRadius = 16;
// Counted in StepHead calls, not updates. StepHead runs on every third update, so a delay of 12
// holds a head back for 36 updates.
constexpr int32_t kRingDelay = 12;
constexpr int32_t kRampIn = 80;
constexpr int32_t kRampOut = 320;
constexpr int32_t kRingEnd = 160;
constexpr int32_t kRingHit = 340;
constexpr int32_t kSpiralEnd = 360;
constexpr int32_t kEnd = 400;
constexpr int32_t kRingSound = 105;
constexpr int32_t kTrailLife = 10;
constexpr int32_t kSpirals = 3;
// StartSpiral multiplies these by 8 degrees, giving 8, 128 and 248, so the three spirals begin 120
// degrees apart.
constexpr std::array<int32_t, 3> kSpiralPhase = {1, 16, 31};
constexpr int32_t kSpiralParts = 4;
constexpr int32_t kSpiralAngle = 90;
constexpr int32_t kSpiralRadius = 32;
constexpr int32_t kSpiralWidening = 40;
// The radius runs 32, 72, 112 and so on to 312. The next value, 352, is past the limit, so it
// drops back to 32 after eight rings.
constexpr int32_t kSpiralRadiusLimit = 320;
constexpr int32_t kSpiralTurn = 64;
constexpr int32_t kSpiralDelay = 128;
constexpr int32_t kSpiralShown = 120;
// Bounds the walks along a sprite chain, so links that ran in a circle could not hang the update.
constexpr int32_t kMaxChain = 128;
constexpr double kPerDegree = 0.017453292519444445;  // pi' / 180
constexpr Colour kRingScale = Rgb(220, 0, 10);
constexpr Colour kRingOffset = Rgb(80, 0, 0);

// Magic 12.
constexpr int32_t kBurstEnd = 20;

// Rounds toward zero, so offsets to the left and right of a centre come out equal in size.
int32_t Trunc(double v) {
  return static_cast<int32_t>(std::trunc(v));
}

// Sets image and height together from the two burst tables. The step is used as an index without a
// check and must be 0 to 4; the callers get there by dividing, as in age / 2 for ages up to 9 or n
// / 4 for n below 20.
void ShowBurst(int32_t part, int32_t step) {
  SetSpriteField(part, F::kFrame, kBurstFrames[static_cast<size_t>(step)]);
  SetSpriteField(part, F::kHeight, kBurstHeights[static_cast<size_t>(step)]);
}

// Runs once per update after the swarm has arrived, on its own counter, because task.frame keeps
// growing past the arrival mark. Counts 0 to 19 show the burst and the call that finds 20 cleans
// up, so the hit lands on the first of 21 calls.
void BurstSwarm(MagicEffectTask& task) {
  int32_t& count = task.work[kSwarmBurstCount];
  if (count == 0) {
    EffectSE(kBurstSound);
    MagicHit(task, kElement);
  }
  if (count >= kSwarmBurstFrames) {
    for (size_t i = 0; i < kSwarmParts; ++i) {
      SetSpriteField(task.work[kFirstSwarmPart + i], F::kAttributes, kSpriteFree);
    }
    // The path was allocated in StartMagic009 and belongs to this task. It goes back here, after
    // the last MovePartAlongPath that reads it.
    FreeSplineWork(task.work[kSwarmPath]);
    EndMagicEffect(task);
    MagicBounce(task, kElement);
    return;
  }
  const int32_t first = task.work[kFirstSwarmPart];
  // In flight the base carried an offset from kSwarmPatterns. The burst frames count from the
  // start of the set, so the plain base has to be restored before they are used.
  SetSpriteField(first, F::kPatternBase, kOwnSetPatterns);
  SetSpriteField(first, F::kFrame, kSwarmBurst[static_cast<size_t>(count / 4)]);
  // The burst is drawn by the first part alone; the four followers vanish where they are, still
  // short of the target.
  for (size_t i = 1; i < kSwarmParts; ++i) ReleasePart(task.work[kFirstSwarmPart + i]);
  ++count;
}

// A chain's trail: each part lives ten updates, bursting, then leaves the chain.
void StepTrail(int32_t head) {
  int32_t before = head;
  int32_t part = SpriteField(head, F::kLink);
  for (int32_t k = 0; k < kMaxChain && part != kNoSprite; ++k) {
    // Read before the branches below, because the one that frees the part also clears its link and
    // the walk would stop there.
    const int32_t next = SpriteField(part, F::kLink);
    const int32_t age = SpriteField(part, F::kW24) + 1;
    SetSpriteField(part, F::kW24, age);
    if (age < kTrailLife) {
      ShowBurst(part, age / 2);
      // Moves on past survivors only. When two neighbours expire in the same update, both are cut
      // out against the same predecessor and the chain stays whole.
      before = part;
    } else {
      SetSpriteField(part, F::kAttributes, kSpriteFree);
      SetSpriteField(part, F::kLink, kNoSprite);
      SetSpriteField(before, F::kLink, next);
    }
    part = next;
  }
}

// Every third update a head waits out its delay, then moves two cells toward the ring's centre
// and leaves a new trail part directly behind it.
void StepHead(int32_t head) {
  const int32_t delay = SpriteField(head, F::kW34);
  if (delay > 0) {
    SetSpriteField(head, F::kW34, delay - 1);
    return;
  }
  const DirVector v = GetDirVector(static_cast<uint32_t>(SpriteField(head, F::kFacing)));
  SetSpriteField(head, F::kFineX, SpriteField(head, F::kFineX) - 32 * v.dx);
  SetSpriteField(head, F::kFineY, SpriteField(head, F::kFineY) - 32 * v.dy);
  const int32_t trail = FindFreeEffectSpriteIndex();
  // The head has already moved, so a lack of free sprites leaves a gap in the trail but does not
  // slow the head.
  if (trail == kNoSprite) return;
  InitSpriteFromTemplate(trail, head);  // takes the head's link: directly behind the head
  SetSpriteField(trail, F::kAttributes, kPartAttributes);
  SetSpriteField(trail, F::kFrame, 0);
  SetSpriteField(trail, F::kW24, 0);
  // Comes after the copy on purpose: the new part has by then taken over the head's old link. Set
  // earlier, the copy would link to itself and the rest of the trail would be lost.
  SetSpriteField(head, F::kLink, trail);
}

// Angle 0 points along +y and 90 along +x, since x uses the sine and y the cosine. With angle 90
// and radius 32 the part lands 32 fine units to the right, two cells of 16; radius 0 gives the
// centre itself.
void PlaceAtRingCentre(int32_t part, int32_t angle, int32_t radius) {
  const int32_t x = (BattleOriginX + kRingCentreX) * 16;
  const int32_t y = (BattleOriginY + kRingCentreY) * 16;
  SetSpriteField(part, F::kFineX, x + Trunc(std::sin(angle * kPerDegree) * radius));
  SetSpriteField(part, F::kFineY, y + Trunc(std::cos(angle * kPerDegree) * radius));
}

// The spirals: a hidden head at the field's centre and four parts behind it.
void StartSpiral(int32_t& slot, int32_t body, int32_t phase) {
  const int32_t head = FindFreeEffectSpriteIndex();
  // Stored before the test, so a failed start leaves kNoSprite in the task's slot and
  // UpdateMagic010 passes over this spiral.
  slot = head;
  if (head == kNoSprite) return;
  InitSpriteFromTemplate(head, body);
  SetSpriteField(head, F::kAttributes, kHiddenPartAttributes);
  SetSpriteField(head, F::kChipBank, kOwnSetBank);
  SetSpriteField(head, F::kPatternBase, kOwnSetPatterns);
  // The head is copied from a body whose values in these fields mean something else. The parts
  // copy them in turn, and StepSpiralPart counts on from W24, so they must start at zero.
  for (size_t field : {F::kFrame, F::kW24, F::kW34, F::kW38, F::kW50}) {
    SetSpriteField(head, field, 0);
  }
  SetSpriteField(head, F::kLink, kNoSprite);  // not the body's chain
  SetSpriteField(head, F::kW58, kSpiralAngle);
  SetSpriteField(head, F::kW54, kSpiralRadius);
  PlaceAtRingCentre(head, 0, 0);
  int32_t last = head;
  for (int32_t j = 0; j < kSpiralParts; ++j) {
    const int32_t part = FindFreeEffectSpriteIndex();
    // The last linked part stays as it was, so a missing sprite shortens the spiral without
    // breaking the chain.
    if (part == kNoSprite) continue;
    // Copying the previous part hands down the head's bank, patterns, attributes and starting
    // radius; just the angle, delay and link are set per part.
    InitSpriteFromTemplate(part, last);
    SetSpriteField(part, F::kW58, (j + phase) * 8);
    // The delays are 128, 136, 144 and 152. Each part therefore starts to move eight updates after
    // the one before it, when its delay has fallen to 120.
    SetSpriteField(part, F::kW34, kSpiralDelay + 8 * j);
    SetSpriteField(part, F::kLink, kNoSprite);
    SetSpriteField(last, F::kLink, part);
    last = part;
  }
}

// The delay in W34 serves as a clock with three stages: above 120 the part waits, at 120 the draw
// variant is taken off and movement begins, and at 0 the variant comes back at the next wrap. W24
// holds the image step, W54 the radius and W58 the angle.
void StepSpiralPart(int32_t part) {
  int32_t delay = SpriteField(part, F::kW34);
  if (delay > 0) SetSpriteField(part, F::kW34, --delay);
  if (delay > kSpiralShown) return;
  if (delay == kSpiralShown) ClearAttributes(part, kDrawVariant);
  int32_t step = SpriteField(part, F::kW24) + 1;
  // Five images make one ring, then the part jumps 40 units outward. Eight rings of five updates
  // bring it back to the inner radius after 40 updates, turned by 64 degrees, for example from 8
  // to 72.
  if (step > 4) {
    step = 0;
    int32_t radius = SpriteField(part, F::kW54) + kSpiralWidening;
    if (radius >= kSpiralRadiusLimit) {
      radius = kSpiralRadius;
      SetSpriteField(part, F::kW58, SpriteField(part, F::kW58) + kSpiralTurn);
      if (delay == 0) AddAttributes(part, kDrawVariant);
    }
    SetSpriteField(part, F::kW54, radius);
  }
  SetSpriteField(part, F::kW24, step);
  ShowBurst(part, step);
  PlaceAtRingCentre(part, SpriteField(part, F::kW58), SpriteField(part, F::kW54));
}

}  // namespace

bool StartMagic009(BattleChar& caster_arg, int32_t target_slot, int32_t magic) {
  BattleChar& caster = CasterEntry(caster_arg);
  BattleChar* target = TargetEntry(target_slot);
  if (target == nullptr) return false;
  const int32_t from = BodyOf(caster);
  const int32_t to = BodyOf(*target);
  // The bodies are the two ends of the path, so both must exist before anything is built.
  if (from == kNoSprite || to == kNoSprite) return false;
  MagicEffectTask* task = TakeMagicTask();
  if (task == nullptr) return false;
  // Without a path the swarm could not fly: the cast is refused before anything is taken.
  const int32_t path = AllocSplineWork();
  if (path < 0) return false;
  SetDetourPath(path, from, to);
  for (size_t i = 0; i < kSwarmParts; ++i) {
    const int32_t part = TakePartCopy(from);
    task->work[kFirstSwarmPart + i] = part;
    SetSpriteField(part, F::kPatternBase, kOwnSetPatterns + kSwarmPatterns[i]);
    SetSpriteField(part, F::kAttributes, kPartAttributes);
  }
  StartMagicTask(*task, magic, &caster, target, kNoSprite);
  task->work[kSwarmPath] = path;
  MagicHooks.load_effect_sprite(magic);
  return true;
}

void UpdateMagic009(MagicEffectTask& task) {
  // The speed grows by one per update and half of it is added, so progress after k updates is k *
  // k / 4 rounded down. From zero that is 506 after 45 updates and 529 after 46, when the burst
  // begins.
  const int32_t speed = ++task.work[kSwarmSpeed];
  task.frame += speed / 2;
  if (task.frame >= kSwarmArrival) {
    BurstSwarm(task);
    return;
  }
  for (size_t i = 0; i < kSwarmParts; ++i) {
    const int32_t part = task.work[kFirstSwarmPart + i];
    if (part == kNoSprite) continue;
    const int32_t lag = task.frame - kSwarmSpacing * static_cast<int32_t>(i);
    // A part whose lag is not yet positive is held at the start of the path. At progress 40 the
    // parts stand at 40, 24, 8, 0 and 0.
    MovePartAlongPath(part, task.work[kSwarmPath], (lag > 0 ? lag : 0) * kSwarmStep);
    // The two low bits are kept as they stand after the move, and bits 2 and 3 come from the
    // progress, so the image cycles faster as the swarm speeds up. Progress 22 gives 4; with low
    // bits of 3 the frame is 7.
    SetSpriteField(part, F::kFrame, (task.frame & 12) + (SpriteField(part, F::kFrame) & 3));
  }
}

// The target's body is just the template for the heads. Their places are fixed to the field, 16
// cells out from the ring's centre in eight directions, so the spell looks the same whoever is
// aimed at.
bool StartMagic010(BattleChar& caster_arg, int32_t target_slot, int32_t magic) {
  BattleChar& caster = CasterEntry(caster_arg);
  BattleChar* target = TargetEntry(target_slot);
  if (target == nullptr || BodyOf(*target) == kNoSprite) return false;
  MagicEffectTask* task = TakeMagicTask();
  if (task == nullptr) return false;
  for (int32_t i = 0; i < kChains; ++i) {
    const int32_t head = TakePartCopy(BodyOf(*target));
    task->work[static_cast<size_t>(i) + 1] = head;
    if (head == kNoSprite) continue;
    const DirVector v = GetDirVector(static_cast<uint32_t>(i));
    SetSpriteField(head, F::kFacing, i);
    SetSpriteField(head, F::kW34, i % 2 != 0 ? kRingDelay : 0);
    SetSpriteField(head, F::kAttributes, kHiddenPartAttributes);
    PlaceAtFieldCell(head, kRingCentreX + kRingRadius * v.dx, kRingCentreY + kRingRadius * v.dy);
  }
  StartMagicTask(*task, magic, &caster, target, kNoSprite);
  MagicHooks.load_effect_sprite(magic);
  return true;
}

// The frame counter drives everything: the palette builds up below 80, the ring runs from 80 to
// 159, the spirals from 160 to 359, then they stand still while the palette fades until 400. Task
// slots 1 to 8 hold the ring's heads first and are reused for the spirals.
void UpdateMagic010(MagicEffectTask& task) {
  const int32_t n = ++task.frame;
  if (n < kRampIn) PaletteRamp(kRingScale, kRingOffset, n * 0.01);
  // Mirrors the fade in: 0.79 at 321, down to 0 at 400.
  if (n > kRampOut) PaletteRamp(kRingScale, kRingOffset, (kEnd - n) * 0.01);
  if (n >= kRampIn && n < kRingEnd) {
    if (n == 80 || n == 120) EffectSE(kRingSound);
    for (int32_t i = 1; i <= kChains; ++i) {
      const int32_t head = task.work[static_cast<size_t>(i)];
      if (head == kNoSprite) continue;
      // The trail ages before the head may add to it, so a new part is not aged in the update that
      // creates it.
      StepTrail(head);
      if (n % 3 == 0) StepHead(head);
    }
  } else if (n == kRingEnd) {
    for (int32_t i = 1; i <= kChains; ++i) {
      int32_t& slot = task.work[static_cast<size_t>(i)];
      FreeSpriteChain(slot);
      // Three of these slots are filled again just below; the marker keeps the other five from
      // pointing at freed sprites.
      slot = kNoSprite;
    }
    const int32_t body = task.caster != nullptr ? BodyOf(*task.caster) : kNoSprite;
    for (int32_t k = 0; k < kSpirals; ++k) {
      StartSpiral(task.work[static_cast<size_t>(k) + 1], body,
                  kSpiralPhase[static_cast<size_t>(k)]);
    }
  } else if (n > kRingEnd && n < kSpiralEnd) {
    // Damage goes to the whole area in one call and needs the caster, so it is left out if the
    // caster is gone by then.
    if (n == kRingHit && task.caster != nullptr) {
      MagicHooks.area_magic_damage(*task.caster, kElement, TaskPower(task), true);
    }
    if (n == 161 || n == 205 || n == 250 || n == 290) EffectSE(kRingSound);
    for (int32_t k = 1; k <= kSpirals; ++k) {
      const int32_t head = task.work[static_cast<size_t>(k)];
      if (head == kNoSprite) continue;
      int32_t part = SpriteField(head, F::kLink);
      for (int32_t j = 0; j < kMaxChain && part != kNoSprite; ++j) {
        StepSpiralPart(part);
        part = SpriteField(part, F::kLink);
      }
    }
  } else if (n > kEnd) {
    for (int32_t k = 1; k <= kSpirals; ++k) {
      int32_t& slot = task.work[static_cast<size_t>(k)];
      FreeSpriteChain(slot);
      slot = kNoSprite;
    }
    EndMagicEffect(task);
  }
}

bool StartMagic012(BattleChar& caster_arg, int32_t target_slot, int32_t magic) {
  BattleChar& caster = CasterEntry(caster_arg);
  BattleChar* target = TargetEntry(target_slot);
  if (target == nullptr || BodyOf(*target) == kNoSprite) return false;
  MagicEffectTask* task = TakeMagicTask();
  if (task == nullptr) return false;
  const int32_t part = TakePartCopy(BodyOf(*target));
  SetSpriteField(part, F::kAttributes, kPartAttributes);
  StartMagicTask(*task, magic, &caster, target, kNoSprite);
  task->work[1] = part;
  MagicHooks.load_effect_sprite(magic);
  RequestPaletteUpload();
  return true;
}

// The hit comes on the first update, together with the burst's first image. Updates 1 to 3 show
// step 0, 4 to 7 step 1 and 16 to 19 step 4; update 20 frees the part.
void UpdateMagic012(MagicEffectTask& task) {
  const int32_t n = ++task.frame;
  if (n == 1) {
    MagicHit(task, kElement);
    EffectSE(kBurstSound);
  }
  if (n < kBurstEnd) {
    ShowBurst(task.work[1], n / 4);
    return;
  }
  FreeSpriteChain(task.work[1]);
  EndMagicEffect(task);
  MagicBounce(task, kElement);
}

}  // namespace zr3
