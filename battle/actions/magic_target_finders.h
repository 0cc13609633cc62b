// Whom an automatic decision aims a magic at: an opponent in range, chosen at random, with what
// the party has learnt about each monster kind from its defeats; or an ally in range.
#pragma once

#include <cstdint>

#include "state/battle_char.h"

namespace zr3 {

constexpr int32_t kNoMagicTargetFound = -1;
// The caster had an opponent too close and decided not to cast this time.
constexpr int32_t kMagicTargetTooClose = -2;

// A random opponent (anyone not on the caster's own side) within the magic's range that can
// still be hurt by it; kNoMagicTargetFound or kMagicTargetTooClose.
int32_t FindMagicTarget(const BattleChar& caster, int32_t magic);
// A random ally within the magic's range that it can still help; kNoMagicTargetFound.
int32_t FindMagicTarget2(const BattleChar& caster, int32_t magic);

}  // namespace zr3
