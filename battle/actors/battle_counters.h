// The battle-wide values beside the participants: frame counts, the exclusive turn's actor, the
// next record for a scripted participant, the names for the appearance message, the route
// search's token, the living counts and the drop.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "state/battle_state.h"


namespace zr3 {

// Frames of running time, counted by the actor update.
extern int32_t BattleFrameCounter;
// The slot that alone acts while ExclusiveTurnFrames runs.
extern int32_t ExclusiveActor;

// The ActorRecord the next scripted participant takes. Bodies stay among the battle's own
// records 6-15, below the effect sprites: kNoBattleSprite is one past them.
extern uint32_t NextBattleSprite;
constexpr uint32_t kFirstBattleSprite = 6;
constexpr uint32_t kNoBattleSprite = 16;

// Names (CP932, without the terminator) for the appearance message; at most three.
constexpr size_t kEnemyGroupNames = 3;
extern std::array<std::string, kEnemyGroupNames> EnemyGroupNames;
extern size_t EnemyGroupNameCount;

// RouteSearchToken, set every battle frame, is in state/battle_state.h.
// Living participants, recounted every frame.
extern int32_t PartyCount;
extern int32_t EnemyCount;
// From the battle's position record.
extern int32_t DropItem;
extern int32_t DropChance;

// The battle start's reset: no group names, the first scripted record 6, the frame counter,
// the exclusive turn and its actor 0.
void ResetBattleCounters();

}  // namespace zr3
