// What a won battle gives (experience, one level at most, learnt moves, R, the drop, the defeat
// counts) and the merge of the party's results into the game state of the battle start.
#pragma once

#include <array>
#include <cstdint>

#include "state/battle_actors.h"
#include "state/battle_char.h"

namespace zr3 {

constexpr uint32_t kExpLimit = 50000;
// Worn by a party member, this item doubles the drop chance.
constexpr int32_t kItemDoublingDrops = 284;
constexpr uint8_t kDefeatCountLimit = 100;

// Experience one enemy gives a member: its share of n members (rounded up), divided by d + 1
// when the member stands d > 0 levels above it, and then at least 1.
uint32_t ExperienceShare(uint32_t enemy_exp, uint32_t members, int32_t member_level,
                         int32_t enemy_level);

// Each party slot's gain, added to its experience (capped at the next level); then the box.
std::array<uint32_t, kPartyBattleSlots> AwardExperience();
void DistributeExperience();

// Raises each member that reached its next level by one level with new stats; returns which
// party slots rose. ApplyLevelUps adds the two boxes (levels, then learnt moves).
std::array<bool, kPartyBattleSlots> RaiseLevels();
void ApplyLevelUps();
// The stats of the member's level from its character's growth curves, with a random part up to
// the next level's value; a living member is healed to its new maximums.
void ApplyLevelStats(BattleChar& member);

// R and the drop item; true when the item was obtained. GiveBattleLoot adds the box.
bool TakeBattleLoot();
void GiveBattleLoot();

// One more defeat of each enemy's monster kind, up to 100 (bit 7 kept).
void CountDefeatedMonsters();

// The live state := the battle-start backup with the party's stats, its poison and the
// inventory, equipment, R and defeat counts of the live state.
void MergeBattleResults();

}  // namespace zr3
