// The casts of the combination magics (61, 62, 64, 65, 67-74) and their solo forms: the partner
// pays, then the parts are built around the target (074: around the caster, with a path).
#include <array>

#include "battle/magic/effect_steps.h"
#include "battle/magic/magic_hooks.h"
#include "battle/magic/routines/cast_common.h"
#include "battle/magic/routines/combination_steps.h"
#include "battle/magic/routines/element_spell_steps.h"
#include "battle/magic/routines/magic_routines.h"
#include "rules/curve_paths.h"

namespace zr3 {

using namespace spell;

namespace {

constexpr int32_t kShownPart = 0x440;
// Differs from kShownPart by bit 0x2 alone; parts taken with it stay out of sight until the update
// shows them.
constexpr int32_t kHiddenPart = 0x442;
// Battle flags of a target whose body is not replaced by a double.
constexpr uint16_t kBodyStays = 0x81E0;
constexpr int32_t kDropHeight = 480;

int32_t BodyOfEntry(const BattleChar* who) {
  return who == nullptr ? kNoSprite : BodyOf(*who);
}

// The common first step; null (nothing paid) when the target has no body or the pair is refused.
MagicEffectTask* Begin(BattleChar& caster, const BattleChar* target, int32_t magic,
                       int32_t cost_record) {
  // This test comes before TakeComboTask so that a cast without a target body takes no task and no
  // payment. It also proves target non-null for the callers, which dereference it once Begin has
  // succeeded.
  if (BodyOfEntry(target) == kNoSprite) return nullptr;
  return TakeComboTask(caster, magic, cost_record);
}

// The last step of the starts: the caller has filled the work slots by now, and the updates read
// them later, so StartMagicTask has to leave them as they are.
bool Finish(MagicEffectTask& task, int32_t magic, BattleChar& caster, BattleChar* target) {
  StartMagicTask(task, magic, &caster, target, kNoSprite);
  MagicHooks.load_effect_sprite(magic);
  return true;
}

// A copy of the body in work[entry] with the attribute bits.
int32_t TakePart(MagicEffectTask& task, size_t entry, int32_t body, int32_t attributes) {
  const int32_t part = TakePartCopy(body);
  // The slot is written even when no sprite was free. It then holds kNoSprite, which the updates
  // test for with HasPart.
  task.work[entry] = part;
  Put(part, F::kAttributes, attributes);
  return part;
}

// A copy that keeps the body's own sprite set and stands exactly where the body stands.
int32_t TakeDouble(int32_t body) {
  const int32_t part = FindFreeEffectSpriteIndex();
  if (part == kNoSprite) return kNoSprite;
  InitSpriteFromTemplate(part, body);
  // Set again after the template copy, so the double ends at the body's exact x whatever the
  // copying did to it.
  Put(part, F::kFineX, Get(body, F::kFineX));
  // A link taken over from the body would lead chain walks into sprites outside the effect.
  Put(part, F::kLink, kNoSprite);
  return part;
}

// A copy of another part, at its very place (no second anchor shift).
int32_t TakeCopyOfPart(int32_t part) {
  if (part == kNoSprite) return kNoSprite;
  const int32_t copy = FindFreeEffectSpriteIndex();
  if (copy == kNoSprite) return kNoSprite;
  InitSpriteFromTemplate(copy, part);
  Put(copy, F::kFineX, Get(part, F::kFineX));
  Put(copy, F::kLink, kNoSprite);
  return copy;
}

bool BodyStays(const BattleChar& target) {
  // One of the five bits is enough.
  return (target.U16(BattleChar::kBattleFlags) & kBodyStays) != 0;
}

void Move(int32_t part, int32_t dx, int32_t dy, int32_t dh) {
  Put(part, F::kFineX, Get(part, F::kFineX) + dx);
  Put(part, F::kFineY, Get(part, F::kFineY) + dy);
  Put(part, F::kHeight, Get(part, F::kHeight) + dh);
}

bool StartRisingColumn(BattleChar& caster_arg, int32_t target_slot, int32_t magic) {
  BattleChar& caster = CasterEntry(caster_arg);
  BattleChar* target = TargetEntry(target_slot);
  MagicEffectTask* task = Begin(caster, target, magic, magic);
  if (task == nullptr) return false;
  const int32_t body = BodyOf(*target);
  for (size_t i = 0; i < 3; ++i) {
    const int32_t part = TakePart(*task, i + 1, body, kHiddenPart);
    // The three parts stand above one another at heights 0, 128 and 256.
    Put(part, F::kHeight, 128 * static_cast<int32_t>(i));
    Put(part, F::kW50, 0);
    Put(part, F::kW24, 0);
  }
  const int32_t double_part = TakeDouble(body);
  task->work[4] = double_part;
  if (double_part != kNoSprite) {
    // The double takes the body's place; without one the body stays in sight.
    if (BodyStays(*target)) {
      // A hidden double is still needed: UpdateRisingColumn deals its hit when the part in slot 4
      // lands.
      Put(double_part, F::kAttributes, kHiddenPart);
    } else {
      Put(double_part, F::kAttributes, kShownPart);
      SetBits(body, kSpriteHidden);
    }
  }
  return Finish(*task, magic, caster, target);
}

// 067 and 070: four heads circling in, each with four tails behind it.
bool StartSpiral(BattleChar& caster_arg, int32_t target_slot, int32_t magic, int32_t head_base,
                 const std::array<int32_t, 4>& tail_bases) {
  BattleChar& caster = CasterEntry(caster_arg);
  BattleChar* target = TargetEntry(target_slot);
  MagicEffectTask* task = Begin(caster, target, magic, magic);
  if (task == nullptr) return false;
  const int32_t body = BodyOf(*target);
  for (size_t i = 0; i < 4; ++i) {
    const int32_t head = TakePart(*task, i + 1, body, kHiddenPart);
    if (head == kNoSprite) continue;
    Put(head, F::kPatternBase, head_base);
    // The tails are copied from the head further down, so its base, angle and radius have to be
    // set first for them to inherit.
    KeepPosition(head);
    Put(head, F::kW50, 90 * static_cast<int32_t>(i));
    Put(head, F::kW34, 320);
    int32_t last = head;
    for (size_t k = 0; k < 4; ++k) {
      const int32_t tail = TakeCopyOfPart(head);
      if (tail == kNoSprite) continue;
      // SpiralIn counts this down before a tail starts to move. With 2, 4, 6 and 8 the first tail
      // runs two updates behind its head, which is 12 degrees and 6 units of radius.
      Put(tail, F::kW24, 2 * static_cast<int32_t>(k + 1));
      Put(tail, F::kPatternBase, kOwnSetPatterns + tail_bases[k]);
      LinkAfter(last, tail);
      // A tail that could not be taken is skipped and last stays put, so the chain has no gap.
      last = tail;
    }
  }
  return Finish(*task, magic, caster, target);
}

// 068 and 071: six parts high above the target.
bool StartHighSix(BattleChar& caster_arg, int32_t target_slot, int32_t magic, int32_t cost_record) {
  // Heights in steps of 16 above a common 320: the part with 0 starts at 320 and the one with 18
  // at 608. UpdateSwaying later lowers them by 320, so they end at 0 and 288.
  static constexpr std::array<int32_t, 6> kHeights = {2, 10, 18, 0, 8, 16};
  // Multiples of four, because UpdateSwaying keeps the upper bits and cycles through the four
  // frames of the group.
  static constexpr std::array<int32_t, 6> kFrames = {8, 12, 8, 0, 4, 4};
  BattleChar& caster = CasterEntry(caster_arg);
  BattleChar* target = TargetEntry(target_slot);
  MagicEffectTask* task = Begin(caster, target, magic, cost_record);
  if (task == nullptr) return false;
  const int32_t body = BodyOf(*target);
  for (size_t i = 0; i < 6; ++i) {
    const int32_t part = TakePart(*task, i + 1, body, kShownPart);
    Move(part, 0, 16, 0);
    Put(part, F::kHeight, (kHeights[i] + 20) * 16);
    Put(part, F::kFrame, kFrames[i]);
  }
  return Finish(*task, magic, caster, target);
}

}  // namespace

bool StartMagic061(BattleChar& caster, int32_t target, int32_t magic) {
  return StartRisingColumn(caster, target, magic);
}

bool StartMagic062(BattleChar& caster, int32_t target, int32_t magic) {
  return StartRisingColumn(caster, target, magic);
}

bool StartMagic064(BattleChar& caster_arg, int32_t target_slot, int32_t magic) {
  BattleChar& caster = CasterEntry(caster_arg);
  BattleChar* target = TargetEntry(target_slot);
  MagicEffectTask* task = Begin(caster, target, magic, magic);
  if (task == nullptr) return false;
  const int32_t body = BodyOf(*target);
  for (size_t i = 0; i < 6; ++i) {
    const int32_t part = TakePart(*task, i + 1, body, kHiddenPart);
    Put(part, F::kFrame, static_cast<int32_t>(i));
    // Part i waits 4 i updates before it circles. At 8 degrees an update, neighbors on the ring
    // end up 32 degrees apart.
    Put(part, F::kW24, 4 * static_cast<int32_t>(i));
    Put(part, F::kHeight, 0);
  }
  return Finish(*task, magic, caster, target);
}

bool StartMagic065(BattleChar& caster_arg, int32_t target_slot, int32_t magic) {
  BattleChar& caster = CasterEntry(caster_arg);
  BattleChar* target = TargetEntry(target_slot);
  MagicEffectTask* task = Begin(caster, target, magic, magic);
  if (task == nullptr) return false;
  const int32_t body = BodyOf(*target);
  const int32_t head = TakePart(*task, 1, body, kHiddenPart);
  KeepPosition(head);
  int32_t last = head;
  // The three segments get no work slot; they hang on the head's link, and UpdateMagic065 releases
  // them with the head through FreeSpriteChain.
  for (int k = 0; head != kNoSprite && k < 3; ++k) {
    const int32_t segment = TakeCopyOfPart(head);
    LinkAfter(last, segment);
    if (segment != kNoSprite) last = segment;
  }
  const int32_t glow = TakePart(*task, 2, body, kHiddenPart);
  KeepPosition(glow);
  Put(glow, F::kW58, 0);
  // Stays empty when the body is not replaced, so UpdateMagic065 leaves the body visible.
  task->work[3] = kNoSprite;
  if (!BodyStays(*target)) {
    const int32_t drop = TakeDouble(body);
    task->work[3] = drop;
    // The double waits out of sight at height 480 while the body is still seen; the update hides
    // the body at 300 and shows the double from 320.
    Put(drop, F::kAttributes, kHiddenPart);
    Put(drop, F::kHeight, kDropHeight);
  }
  return Finish(*task, magic, caster, target);
}

bool StartMagic067(BattleChar& caster, int32_t target, int32_t magic) {
  return StartSpiral(caster, target, magic, kOwnSetPatterns + 12, {13, 14, 15, 28});
}

bool StartMagic068(BattleChar& caster, int32_t target, int32_t magic) {
  // The cost comes from record 68 even when another magic number is cast through this start.
  return StartHighSix(caster, target, magic, 68);
}

bool StartMagic069(BattleChar& caster_arg, int32_t target_slot, int32_t magic) {
  // The slots follow the index: 1 to 3 the rising segments, 4 and 5 the parts UpdateMagic069 calls
  // ground and flare, 6 to 8 the slides.
  static constexpr std::array<int32_t, 8> kRows = {2, 2, 2, 1, 6, 5, 4, 3};
  static constexpr std::array<int32_t, 8> kHeights = {2, 10, 18, 0, 5, 4, 3, 2};
  static constexpr std::array<int32_t, 8> kFrames = {1, 1, 1, 8, 16, 20, 21, 22};
  BattleChar& caster = CasterEntry(caster_arg);
  BattleChar* target = TargetEntry(target_slot);
  MagicEffectTask* task = Begin(caster, target, magic, magic);
  if (task == nullptr) return false;
  const int32_t body = BodyOf(*target);
  for (size_t i = 0; i < 8; ++i) {
    const int32_t part = TakePart(*task, i + 1, body, kHiddenPart);
    Move(part, 0, 16 * kRows[i], 16 * kHeights[i]);
    Put(part, F::kFrame, kFrames[i]);
    KeepPosition(part);
    // Slides adds its offsets to the saved x and height, not to the current ones, so both must be
    // stored after Move.
    Put(part, F::kSavedHeight, Get(part, F::kHeight));
  }
  return Finish(*task, magic, caster, target);
}

bool StartMagic070(BattleChar& caster, int32_t target, int32_t magic) {
  return StartSpiral(caster, target, magic, kOwnSetPatterns + 16, {17, 18, 19, 32});
}

bool StartMagic071(BattleChar& caster, int32_t target, int32_t magic) {
  return StartHighSix(caster, target, magic, magic);
}

bool StartMagic072(BattleChar& caster_arg, int32_t target_slot, int32_t magic) {
  // Two layers of three parts over the same columns and rows; the upper layer is 16 * 8 = 128
  // units higher and starts at frame 8.
  static constexpr std::array<int32_t, 6> kColumns = {-1, 0, 1, -1, 0, 1};
  static constexpr std::array<int32_t, 6> kRows = {2, 3, 2, 2, 3, 2};
  static constexpr std::array<int32_t, 6> kHeights = {0, 0, 0, 8, 8, 8};
  static constexpr std::array<int32_t, 6> kFrames = {0, 0, 0, 8, 8, 8};
  BattleChar& caster = CasterEntry(caster_arg);
  BattleChar* target = TargetEntry(target_slot);
  MagicEffectTask* task = Begin(caster, target, magic, magic);
  if (task == nullptr) return false;
  const int32_t body = BodyOf(*target);
  for (size_t i = 0; i < 6; ++i) {
    const int32_t part = TakePart(*task, i + 1, body, kShownPart);
    Move(part, 16 * kColumns[i], 16 * kRows[i], 16 * kHeights[i]);
    Put(part, F::kFrame, kFrames[i]);
  }
  return Finish(*task, magic, caster, target);
}

bool StartMagic073(BattleChar& caster_arg, int32_t target_slot, int32_t magic) {
  // The stacks form a triangle: in fine units they stand at (-48, 0), (0, -48) and (48, 0) from
  // the body.
  static constexpr std::array<int32_t, 3> kStackX = {-3, 0, 3};
  static constexpr std::array<int32_t, 3> kStackY = {0, -3, 0};
  static constexpr std::array<int32_t, 3> kStackFrames = {4, 0, 9};
  static constexpr std::array<int32_t, 5> kDropX = {-2, 2, 0, -1, 2};
  static constexpr std::array<int32_t, 5> kDropDelays = {0, 16, 24, 40, 60};
  BattleChar& caster = CasterEntry(caster_arg);
  BattleChar* target = TargetEntry(target_slot);
  MagicEffectTask* task = Begin(caster, target, magic, 73);
  if (task == nullptr) return false;
  const int32_t body = BodyOf(*target);
  for (size_t i = 0; i < 3; ++i) {
    int32_t last = kNoSprite;
    for (size_t k = 0; k < 3; ++k) {
      const int32_t part = TakePartCopy(body);
      // The slot keeps the lowest part alone; the two above it are reached through the links.
      if (k == 0) task->work[i + 1] = part;
      // Without a free sprite the stack stays shorter; a missing first part leaves kNoSprite in
      // the slot.
      if (part == kNoSprite) break;
      Put(part, F::kAttributes, kHiddenPart);
      Move(part, 16 * kStackX[i], 16 * kStackY[i], 0);
      Put(part, F::kHeight, 128 * static_cast<int32_t>(k));
      Put(part, F::kFrame, kStackFrames[k]);
      LinkAfter(last, part);
      last = part;
    }
  }
  for (size_t i = 0; i < 5; ++i) {
    const int32_t part = TakePart(*task, i + 4, body, kHiddenPart);
    Move(part, 16 * kDropX[i], 8, 0);
    Put(part, F::kHeight, 160);
    Put(part, F::kFrame, 16);
    Put(part, F::kW24, kDropDelays[i]);
    Put(part, F::kW34, 0);
  }
  return Finish(*task, magic, caster, target);
}

bool StartMagic074(BattleChar& caster_arg, int32_t target_slot, int32_t magic) {
  static constexpr std::array<int32_t, 4> kTints = {0, 17, 18, 19};
  BattleChar& caster = CasterEntry(caster_arg);
  BattleChar* target = TargetEntry(target_slot);
  const int32_t from = BodyOf(caster);
  // Tested before Begin, so a caster without a body pays nothing.
  if (from == kNoSprite) return false;
  MagicEffectTask* task = Begin(caster, target, magic, magic);
  if (task == nullptr) return false;
  const int32_t to = BodyOf(*target);
  const auto facing = static_cast<uint32_t>(Get(from, F::kFacing));
  for (size_t i = 0; i < 4; ++i) {
    const int32_t part = TakePart(*task, i + 1, from, kHiddenPart);
    Step(part, facing, 32);
    Put(part, F::kHeight, 0);
    Put(part, F::kTint, kTints[i]);
    Put(part, F::kW34, 0);
  }
  // Without a free path the parts stay where they stand (the update skips the flight).
  const int32_t path = AllocSplineWork();
  task->work[5] = path;
  if (path >= 0) {
    const DirVector d = GetDirVector(facing);
    // The same 32 units as in the Step above, so that the path starts where the parts stand.
    const double x0 = Get(from, F::kFineX) + 32 * d.dx;
    const double y0 = Get(from, F::kFineY) + 32 * d.dy;
    const double x2 = AimX(to);
    const double y2 = Get(to, F::kFineY);
    // The middle point is the exact midpoint, for example 200 between 100 and 300, so the three
    // points lie on one line.
    const double xs[] = {x0, (x0 + x2) * 0.5, x2};
    const double ys[] = {y0, (y0 + y2) * 0.5, y2};
    SetSplinePoints(path, xs, ys, 3);
  }
  return Finish(*task, magic, caster, target);
}

}  // namespace zr3
