// The village's services: the item shop (which also exchanges R into Gold), the inn, and a
// traveller who gives the world map, a healing gem and a little R to exchange.
#pragma once

#include "tools/script_assembler.h"
#include "tools/start_up_archive.h"

namespace zr3::sample {

// The shop table of the start-up archive: shop 0 the item shop, shop 1 the inn.
tools::Bytes SampleShopTable();

// Talk scripts of the shopkeeper, the innkeeper and the traveller.
void WriteShopkeeper(tools::ScriptAssembler& as, tools::Label at, const char* says);
void WriteInnkeeper(tools::ScriptAssembler& as, tools::Label at, const char* says);
void WriteTraveller(tools::ScriptAssembler& as, tools::Label at, const char* says);

// What the traveller gives: the world map, the blue gem (whose moves heal, once it sits in a
// member's gem slot) and R enough for one exchange.
constexpr int kWorldMapItem = 429;
constexpr int kHealingGem = 181;
constexpr int kTravellerR = 50;
// The item shop's rate (one R gives this much Gold) and the inn's price per party member.
constexpr int kExchangeRate = 10;
constexpr int kInnPrice = 8;

}  // namespace zr3::sample
