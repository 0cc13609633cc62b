// Commanding a party member: the ring opens around the member, its input loop takes keys and
// the pointer, and the chosen command goes on to its menu or picker and becomes the member's
// command.
#pragma once

#include <cstdint>

namespace zr3 {

constexpr int32_t kRingCancelled = -2;
constexpr int32_t kNoParameter = 0xFFFF;

// Opens the ring for the member and carries the chosen command out: true when the member got a
// new command, false when the ring was cancelled.
bool CommandPartyMember(int32_t character_id);
// The ring's input loop: the chosen command, or kRingCancelled. A click on the field gives the
// destination cell (move) or the target slot + 1 (attack) in *parameter; otherwise it stays.
int32_t RunCommandRing(int32_t character_id, int32_t* parameter);
// Forgets every party slot's commands and list positions and puts the member cursor on slot 0:
// at every battle start.
void ClearCommandMemory();

}  // namespace zr3
