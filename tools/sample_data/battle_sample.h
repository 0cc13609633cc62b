// The sample data's battle: a swordsman on the meadow warns of monsters, and a slime and a bat
// come up out of the grass. The battle data block, the monsters' sprites and the common magic
// sets every battle loads (whose first patterns sparkle as the monsters enter).
#pragma once

#include <cstdint>
#include <map>

#include "tools/map_builder.h"

namespace zr3::sample {

// The archive entry of the battle's data, the flag its victory sets, and the position byte of
// the battle command: position record 0, the party facing down.
constexpr uint16_t kSampleBattle = 0x3000;
constexpr uint16_t kSampleBattleFlag = 100;
constexpr uint8_t kSampleBattlePosition = 6;
// The music: the battle's track and the victory fanfare that the battle's end plays.
constexpr int kBattleTrack = 4;
constexpr int kVictoryTrack = 11;

// Palette entries of the monsters, given their colours by the map's chip set.
constexpr uint8_t kSlimeDark = 80;
constexpr uint8_t kSlime = 81;
constexpr uint8_t kSlimeLight = 82;
constexpr uint8_t kBatDark = 83;
constexpr uint8_t kBat = 84;
constexpr uint8_t kBatWing = 85;
constexpr uint8_t kMonsterEye = 86;

// Where the meadow's swordsman stands, and where the monsters appear (cells of the meadow).
constexpr int kSwordsmanX = 18, kSwordsmanY = 10;
constexpr int kSlimeX = 14, kSlimeY = 16;
constexpr int kBatX = 22, kBatY = 16;
// The battle field's corner relative to the meadow's (position record 0).
constexpr int kBattleFieldX = 1, kBattleFieldY = 0;

// The bat's monster move: the double strike (a row of the sample magic table).
constexpr uint8_t kBatMove = 196;

// The drop: one herb, always.
constexpr uint16_t kSampleDrop = 300;

// The battle's entries; with crowd above 0 the battle brings that many monsters (at most 10,
// slimes and bats in turn) in place of the two, for measuring a full battle frame.
constexpr int kMostCrowd = 10;
std::map<int32_t, tools::Bytes> BattleEntries(int crowd = 0);

}  // namespace zr3::sample
