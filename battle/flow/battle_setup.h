// Everything between loading a battle's data and its first frame: the battle field on the map,
// the party in slots 0-5 with its equipment, the set-up script's enemies, the starting waits
// and equipment effects, the enemies' entrance and appearance message, and the party's walk
// into formation around the leader.
#pragma once

#include <array>
#include <cstdint>

#include "battle/data/battle_data.h"

namespace zr3 {

// Formation slots 0-8 by the leader's facing d (0 left, 1 up, 2 right, 3 down): cell offsets
// from the leader.
struct FormationOffset {
  int32_t dx = 0;
  int32_t dy = 0;
};
constexpr int32_t kFormationSlots = 9;
extern const std::array<std::array<FormationOffset, kFormationSlots>, 4> BattleFormation;

// Frames the party may walk into formation; a member still walking then stops where it is.
constexpr int kFormationWalkFrameCap = 600;

// False when the battle data is damaged (reported on stderr).
bool InitBattle(const BattleData& data);
void ApplyEquipmentBonuses();
void StartBattleActors();
void BuildBattleSkillList(int32_t member);
void ShowEnemiesEntering();
void ShowEnemiesAppearMessage();
// False when a party member finds no place.
bool FormBattleParty();

}  // namespace zr3
