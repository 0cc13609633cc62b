// The enemies' status panels: one box per enemy slot 6-13 with its name, HP and maximum HP.
#pragma once

#include <array>
#include <cstddef>

#include "engine/ui/window.h"
#include "state/battle_char.h"

namespace zr3 {

constexpr size_t kEnemyPanelCount = 8;
extern std::array<GaugeBox, kEnemyPanelCount> EnemyPanels;

// Puts the enemy's HP into its panel; with open, also places the panel (beside the side of the
// field away from the leader) and labels it with the enemy's name. Nothing for other slots.
void RefreshEnemyPanel(const BattleChar& who, bool open);

}  // namespace zr3
