// What the battle frame calls of pieces that are not built yet: the participants' per-frame
// logic and animation, the status display and the enemy panels, and the player's member
// selection and menus. Each stand-in does the least that lets a battle run to its end and says
// so once on stderr (docs/stand-ins.md).
#pragma once

#include <cstdint>

#include "state/battle_char.h"

namespace zr3 {

// Participants: while time runs, every 30 frames the first living member of each side strikes
// the first living opponent for its attack (at least 1); a participant at HP 0 falls.
void UpdateBattleActors();
void UpdateQueuedActors();
void AnimateBattleActor(BattleChar& actor);
void TintStatusSprites();

// The status display and the enemy panels draw nothing.
void InitBattleHud();
void ShowBattleHud();
void HideBattleHud();
void UpdateBattleHud();
void RefreshEnemyPanel(const BattleChar& who, bool open);

// The player: nobody is selected (-1), so time runs and the party acts on its own; cancel opens
// no menu.
int32_t SelectBattleMember();
void BattleSystemMenu();
void CommandPartyMember(int32_t member);
void ClearCommandMemory();

}  // namespace zr3
