/*
 * Turns slots into participants and bodies into effect parts, and works out the paths, speeds and
 * chains that cast routines need. A cast typically resolves its entries, copies a body into a free
 * record and then overrides single fields of the copy. Parts are addressed by record index, with
 * kNoSprite for a missing one, and the lists kept in a task begin at work1, leaving work0
 * untouched.
 */
#include "battle/magic/routines/cast_common.h"

#include <cstdlib>

#include "battle/magic/effect_sprites.h"
#include "engine/random.h"
#include "rules/curve_paths.h"
#include "state/battle_actors.h"
#include "state/battle_sides.h"
#include "state/battle_state.h"

namespace zr3 {

namespace F = EffectField;

namespace {

constexpr int32_t kColumnStep = 128;

// The detour's coordinate: 32 + 8 x Random(4) away from the target's side.
double DetourCoordinate(double from, double to) {
  const int32_t away = 32 + 8 * Random(4);
  // From 100 to 160 with a draw of 2 the offset is 48, giving 52. Equal coordinates count as the
  // target lying ahead, so the offset is subtracted.
  return to >= from ? from - away : from + away;
}

}  // namespace

BattleChar& CasterEntry(BattleChar& caster) {
  // Casts store a pointer to this entry in their task, so it must be the record in BattleChars and
  // not a copy the caller may hold.
  return BattleChars[caster.U16(BattleChar::kIdWord) & 0x0F];
}

BattleChar* TargetEntry(int32_t target) {
  // The negative test must come before the cast to size_t, which would turn -1 into a huge number.
  if (target < 0 || static_cast<size_t>(target) >= kBattleSlots) return nullptr;
  return &BattleChars[static_cast<size_t>(target)];
}

void MakePartCopy(int32_t part, int32_t body) {
  // The template copy comes first, as the fields below replace what it may have brought along.
  // Link -1 starts the part outside any chain.
  InitSpriteFromTemplate(part, body);
  SetSpriteField(part, F::kChipBank, kOwnSetBank);
  SetSpriteField(part, F::kPatternBase, kOwnSetPatterns);
  SetSpriteField(part, F::kFrame, 0);
  SetSpriteField(part, F::kLink, kNoSprite);
}

int32_t TakePartCopy(int32_t body) {
  const int32_t part = FindFreeEffectSpriteIndex();
  if (part != kNoSprite) MakePartCopy(part, body);
  return part;
}

int32_t AimX(int32_t body) {
  const int32_t x = SpriteField(body, F::kFineX);
  switch (SpriteField(body, F::kSize) & 0x0F) {
    case 4:
      return x - 8;
    case 5:
      return x + 8;
    default:
      return x;
  }
}

void SetFlightPath(int32_t path, int32_t from, int32_t to) {
  const double x0 = SpriteField(from, F::kFineX);
  const double y0 = SpriteField(from, F::kFineY);
  const double x2 = SpriteField(to, F::kFineX);
  const double y2 = SpriteField(to, F::kFineY);
  // The middle point lies on the straight line between the two bodies, so any arc has to come from
  // the part's height.
  const double xs[] = {x0, (x0 + x2) * 0.5, x2};
  const double ys[] = {y0, (y0 + y2) * 0.5, y2};
  SetSplinePoints(path, xs, ys, 3);
}

void SetDetourPath(int32_t path, int32_t from, int32_t to) {
  const double x0 = SpriteField(from, F::kFineX);
  const double y0 = SpriteField(from, F::kFineY);
  const double x2 = SpriteField(to, F::kFineX);
  const double y2 = SpriteField(to, F::kFineY);
  // x draws before y; swapping the two lines would give each axis the other's random number.
  const double px = DetourCoordinate(x0, x2);
  const double py = DetourCoordinate(y0, y2);
  const double xs[] = {x0, px, x2};
  const double ys[] = {y0, py, y2};
  SetSplinePoints(path, xs, ys, 3);
}

int32_t FlightStep(int32_t from, int32_t to) {
  const int64_t cells =
      std::llabs(int64_t{SpriteField(from, F::kCellX)} - SpriteField(to, F::kCellX)) +
      std::llabs(int64_t{SpriteField(from, F::kCellY)} - SpriteField(to, F::kCellY));
  // Integer division throughout: 5 cells give 256 / (2 + 4) = 42. The 4 keeps the divisor above 0
  // and caps the speed at 64 for records on the same or neighbouring cells.
  return static_cast<int32_t>(256 / (cells / 2 + 4));
}

void PlaceColumn(MagicEffectTask& task, int32_t body, int32_t attributes) {
  for (int32_t i = 0; i < 4; ++i) {
    // A reference into the work words, so a failed copy is stored as kNoSprite too.
    int32_t& part = task.work[static_cast<size_t>(i) + 1];
    part = TakePartCopy(body);
    SetSpriteField(part, F::kHeight, kColumnStep * i);
    SetSpriteField(part, F::kAttributes, attributes);
  }
}

void AddAttributes(int32_t part, int32_t bits) {
  SetSpriteField(part, F::kAttributes, SpriteField(part, F::kAttributes) | bits);
}

void ClearAttributes(int32_t part, int32_t bits) {
  SetSpriteField(part, F::kAttributes, SpriteField(part, F::kAttributes) & ~bits);
}

void PlaceAtFieldCell(int32_t part, int32_t x, int32_t y) {
  const int32_t cell_x = BattleOriginX + x;
  const int32_t cell_y = BattleOriginY + y;
  SetSpriteField(part, F::kCellX, cell_x);
  SetSpriteField(part, F::kCellY, cell_y);
  SetSpriteField(part, F::kFineX, cell_x * 16);
  SetSpriteField(part, F::kFineY, cell_y * 16);
}

void LinkAfter(int32_t record, int32_t part) {
  if (record == kNoSprite || part == kNoSprite) return;
  // The part must take over the old link before the record's link is overwritten, or it would
  // point at itself. A chain body, A becomes body, part, A.
  SetSpriteField(part, F::kLink, SpriteField(record, F::kLink));
  SetSpriteField(record, F::kLink, part);
}

bool IsOpponentOf(const BattleChar& caster, const BattleChar& who) {
  // The effects' lists leave out the third side along with the empty slots.
  constexpr uint16_t kLeftOut = BattleChar::kAbsent | BattleChar::kThirdSide;
  if ((who.U16(BattleChar::kIdWord) & kLeftOut) != 0) return false;
  return InSideMask(who, GetOpponentMask(caster));
}

void StoreOpponentSlots(MagicEffectTask& task, const BattleChar& caster) {
  // Filling with -1 first marks the unused end of the list: opponents in slots 2 and 5 give 2, 5
  // and then -1 up to work8.
  for (size_t i = 1; i < task.work.size(); ++i) task.work[i] = -1;
  size_t entry = 1;
  // Stops at the last slot or when the work words are full, whichever comes first.
  for (size_t slot = 0; slot < kBattleSlots && entry < task.work.size(); ++slot) {
    if (IsOpponentOf(caster, BattleChars[slot])) task.work[entry++] = static_cast<int32_t>(slot);
  }
}

}  // namespace zr3
