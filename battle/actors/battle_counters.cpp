/*
 * Defines the values shared by the whole battle and resets part of them.
 */
#include "battle/actors/battle_counters.h"

namespace zr3 {

int32_t BattleFrameCounter = 0;
int32_t ExclusiveActor = 0;
uint32_t NextBattleSprite = kFirstBattleSprite;
std::array<std::string, kEnemyGroupNames> EnemyGroupNames;
size_t EnemyGroupNameCount = 0;
int32_t PartyCount = 0;
int32_t EnemyCount = 0;
int32_t DropItem = 0;
int32_t DropChance = 0;

// PartyCount, EnemyCount, DropItem and DropChance are not touched and keep their previous values.
void ResetBattleCounters() {
  for (std::string& name : EnemyGroupNames) name.clear();
  EnemyGroupNameCount = 0;
  NextBattleSprite = kFirstBattleSprite;
  BattleFrameCounter = 0;
  ExclusiveTurnFrames = 0;
  ExclusiveActor = 0;
}

}  // namespace zr3
