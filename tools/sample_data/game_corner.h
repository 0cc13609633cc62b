// The sample village's game corner (map 2): a card room with a poker table in its upper half
// and a blackjack table in its lower half, their dealers at the walkway on the right, and a
// doorman back to the village. The host who lets the party in stands in the village; he also
// leads to the roulette room (map 3, roulette_room.h).
#pragma once

#include <cstdint>
#include <map>

#include "tools/map_builder.h"
#include "tools/sample_data/map_changes.h"
#include "tools/sample_data/roulette_room.h"
#include "tools/script_assembler.h"

namespace zr3::sample {

// The game corner's script block, chip set and block, by entry id.
std::map<int32_t, tools::Bytes> GameCornerEntries();
// Puts the game corner's block into the world block table.
void AddGameCornerBlock(tools::WorldTableData& world);

// The host's talk script in the village: coins for a player who has too few, then the way in.
void WriteGameCornerHost(tools::ScriptAssembler& as, tools::Label at, const char* says);

// The village's entrance by the host, where the doorman sends the party back.
constexpr uint8_t kVillageEntranceByHost = 5;

constexpr uint16_t kCornerMap = 2;
// The host's ways into the card room and the roulette room: the second and third of the
// village's map changes.
constexpr MapChange kHostToCardRoom{.way = 2, .wipe = 0, .map = kCornerMap, .entrance = 0};
constexpr MapChange kHostToRouletteRoom{
    .way = 3, .wipe = 0, .map = kRouletteRoomMap, .entrance = 0};
// The way back from either room to the village by the host, each room's only map change.
constexpr MapChange kBackToVillage{
    .way = 1, .wipe = 0, .map = 0, .entrance = kVillageEntranceByHost};

}  // namespace zr3::sample
