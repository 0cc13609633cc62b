// The game corner's roulette room (map 3): the betting table drawn as map cells with the view
// fixed on it, the wheel and rim as chips 1024 to 1535, the numbers, labels and list frame as
// pattern cells, and the croupier who runs the game.
#pragma once

#include <cstdint>
#include <map>

#include "tools/map_builder.h"

namespace zr3::sample {

// The room's script block, chip set, pattern table and block, by entry id.
std::map<int32_t, tools::Bytes> RouletteRoomEntries();
void AddRouletteRoomBlock(tools::WorldTableData& world);

constexpr uint16_t kRouletteRoomMap = 3;
// The pockets' numbers are centred this many pixels from the wheel picture's centre.
constexpr int kWheelNumberRadius = 102;

}  // namespace zr3::sample
