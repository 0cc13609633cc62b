// Healing and curing magic used from the camp menu's magic screen: it changes the member records
// of the game state at once, without effect tasks or sprites.
#pragma once

#include <cstdint>

namespace zr3 {

// Uses the magic chosen in the camp menu (GameState +0xF8) from the member with that record
// index.
void UseFieldMagic(int32_t member);
// The heal-all step: the magic's power (as the member casts it) added to every living party
// member, up to its max HP.
void HealAllParty(int32_t magic, int32_t member);

}  // namespace zr3
