// The whole life of one battle: set-up on the current map, the battle's own frame loop until one
// side is gone, and the three ends (victory, retreat, defeat), each of which throws.
#pragma once

#include <cstdint>

#include "battle/data/battle_data.h"

namespace zr3 {

// BattleState values (game state +0x44).
namespace BattlePhase {
constexpr uint32_t kFighting = 0;
constexpr uint32_t kWon = 1;
constexpr uint32_t kRetreating = 2;
constexpr uint32_t kAfterVictory = 3;
constexpr uint32_t kAfterRetreat = 4;
constexpr uint32_t kStarting = 5;
constexpr uint32_t kScripted = 6;  // no formation walk-in
constexpr uint32_t kClosing = 7;   // a victory without rewards
}  // namespace BattlePhase

// BattleMain's work: never returns.
[[noreturn]] void RunBattle();
// One frame of the battle's loop: input, the event hook, the player's turn or the queued action,
// time for everybody when it runs, the frame's drawing, then the living counts; a side gone ends
// the battle (the party first).
void RunBattleFrame();
// The per-frame event hook: the battle's event script, with the frame restarted after a message.
void RunBattleEvent();
[[noreturn]] void WinBattle();
[[noreturn]] void RetreatBattle();
[[noreturn]] void LoseBattle();

// PartyCount and EnemyCount: participants not fallen (party bodies drawn as monsters do not
// count).
void CountLivingActors();
int32_t CountLivingEnemies();

// The battle data whose event script the battle runs: RunBattle opens it; the block must stay
// loaded while the battle runs.
void UseBattleData(const BattleData& data);
// Runs the battle data's event script in the current BattleState; the runner's result.
uint32_t RunBattleEventScript();

}  // namespace zr3
