// What the battle frame calls of pieces that are not built yet: the player's member selection
// and command dispatch. Each stand-in does the least that lets a battle run to its end and says
// so once on stderr (docs/stand-ins.md).
#pragma once

#include <cstdint>

namespace zr3 {

// The player: nobody is selected (-1), so time runs and the party acts on its own.
int32_t SelectBattleMember();
void CommandPartyMember(int32_t member);
void ClearCommandMemory();

}  // namespace zr3
