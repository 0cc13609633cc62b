// The sample village's game corner (map 2): a card room with a poker table in its upper half
// and a blackjack table in its lower half, their dealers at the walkway on the right, and a
// doorman back to the village. The host who lets the party in stands in the village; he also
// leads to the roulette room (map 3, roulette_room.h).
#pragma once

#include <cstdint>
#include <map>

#include "tools/map_builder.h"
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

}  // namespace zr3::sample
