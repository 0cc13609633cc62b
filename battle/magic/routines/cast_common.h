// What the cast routines share: the participants' entries by slot, effect parts made as copies
// of bodies, and the three-point flight path.
#pragma once

#include <cstdint>

#include "state/battle_char.h"

namespace zr3 {

// Chip banks and pattern bases of the effect sprite sets.
constexpr int32_t kOwnSetBank = 720;  // the magic's own set (LoadEffectSprite)
constexpr int32_t kOwnSetPatterns = 1792;
constexpr int32_t kCommonSetABank = 656;  // loaded at every battle start
constexpr int32_t kCommonSetAPatterns = 1536;

// The caster's entry of the battle slots (by the low four bits of its id word).
BattleChar& CasterEntry(BattleChar& caster);
// The target's entry, or null for a target outside 0-15 (0xFFFF: no single target).
BattleChar* TargetEntry(int32_t target);

// Makes free record part a copy of the body: the magic's own set, frame 0, link -1.
void MakePartCopy(int32_t part, int32_t body);
// Gives path the points from, the midpoint and to (fine positions of the two records).
void SetFlightPath(int32_t path, int32_t from, int32_t to);

}  // namespace zr3
