// The battle frame's member cursor: which party member the player points at, by keys or by the
// pointer, while no action runs.
#pragma once

#include <cstdint>

namespace zr3 {

// The party slot (0-5) under the keyboard cursor; back to 0 at every battle start.
extern int32_t MemberCursor;
// 1 while the keyboard cursor is shown; a battle start leaves it as it is.
extern uint8_t MemberCursorOpen;

// Results of SelectBattleMember besides a character id.
constexpr int32_t kNoMemberSelected = -1;
constexpr int32_t kMemberCannotAct = -2;

// Called once per battle frame while no action runs: the character id of the member under the
// cursor or the pointer when it can act, kMemberCannotAct when it cannot, kNoMemberSelected for
// none. Marks the member's actor record and party panel.
int32_t SelectBattleMember();

}  // namespace zr3
