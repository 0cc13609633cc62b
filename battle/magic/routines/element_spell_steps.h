// Small steps the element spells of elements 4 to 6 share: attribute bits, places, the moves of
// a part along a direction, the opponents, and freeing the parts of a task.
#pragma once

#include <cmath>
#include <cstdint>

#include "battle/actors/participants.h"
#include "battle/magic/effect_sprites.h"
#include "battle/magic/magic_tasks.h"
#include "engine/palette.h"
#include "field/actors/actors.h"
#include "state/battle_actors.h"
#include "state/battle_sides.h"
#include "state/battle_state.h"
#include "state/game_state.h"

namespace zr3::spell {

namespace F = EffectField;

constexpr double kDegree = 0.017453292519444445;  // pi' / 180
constexpr Colour kWhite = Rgb(255, 255, 255);

inline int32_t Get(int32_t part, size_t field) {
  return SpriteField(part, field);
}
inline void Put(int32_t part, size_t field, int32_t value) {
  SetSpriteField(part, field, value);
}
inline void SetBits(int32_t part, int32_t bits) {
  Put(part, F::kAttributes, Get(part, F::kAttributes) | bits);
}
inline void ClearBits(int32_t part, int32_t bits) {
  Put(part, F::kAttributes, Get(part, F::kAttributes) & ~bits);
}
inline bool HasPart(int32_t part) {
  return part >= 0 && static_cast<size_t>(part) < GameState::kActorSlots;
}

// The part on field cell (x, y) of the battle field.
inline void PlaceAtCell(int32_t part, int32_t x, int32_t y) {
  Put(part, F::kCellX, BattleOriginX + x);
  Put(part, F::kCellY, BattleOriginY + y);
  Put(part, F::kFineX, (BattleOriginX + x) * 16);
  Put(part, F::kFineY, (BattleOriginY + y) * 16);
}
inline void PlaceAt(int32_t part, int32_t x, int32_t y) {
  Put(part, F::kFineX, x);
  Put(part, F::kFineY, y);
}
// The part's fine position kept in its cell fields, where the update routine finds its base.
inline void KeepPosition(int32_t part) {
  Put(part, F::kCellX, Get(part, F::kFineX));
  Put(part, F::kCellY, Get(part, F::kFineY));
}
// Fine position moved by step times the vector of the direction.
inline void Step(int32_t part, uint32_t direction, int32_t step) {
  const DirVector d = GetDirVector(direction);
  Put(part, F::kFineX, Get(part, F::kFineX) + step * d.dx);
  Put(part, F::kFineY, Get(part, F::kFineY) + step * d.dy);
}

// In a slot, neither gone nor leaving (id bits 0xC0 clear), on a side the caster fights.
inline bool Opposes(const BattleChar& caster, const BattleChar& who) {
  constexpr uint16_t kLeftOut = BattleChar::kAbsent | BattleChar::kThirdSide;
  return (who.U16(BattleChar::kIdWord) & kLeftOut) == 0 && InSideMask(who, GetOpponentMask(caster));
}
inline bool HasHp(const BattleChar& who) {
  return who.U32(BattleChar::kHp) != 0;
}

// FreeSpriteChain of work1 to work`last`.
inline void FreeParts(MagicEffectTask& task, size_t last) {
  for (size_t k = 1; k <= last && k < task.work.size(); ++k) FreeSpriteChain(task.work[k]);
}

inline void RequestUpload() {
  CurrentState.SetU32(GameState::kSystemFlags,
                      CurrentState.U32(GameState::kSystemFlags) | SystemFlag::kPaletteChanged);
}

// A table entry, or the fallback for an index outside the table.
template <class T, size_t N>
T At(const T (&table)[N], int64_t i, T fallback) {
  return i >= 0 && static_cast<size_t>(i) < N ? table[i] : fallback;
}

}  // namespace zr3::spell
