// The party: which member stands in each of the six party slots, the member the field shows as
// the leader, members joining and the cells of the 3 x 3 formation grid they take.
#pragma once

#include <cstdint>

namespace zr3 {

// Cells of the formation grid.
constexpr int32_t kFormationGridCells = 9;

bool IsMemberId(int32_t member);
bool IsPartySlot(int32_t slot);
// The member in a party slot, or -1 for an empty slot (or one that names no member).
int32_t PartySlotMember(int32_t slot);
// The slot that holds a member, or -1.
int32_t PartySlotOf(int32_t member);

// Gives member m the cell wanted unless a party member (m too, once it counts as in the party)
// stands there; else the first free cell in the order 7, 6, 8, 4, 3, 5, 1, 0, 2; with all nine
// taken, wanted. A wanted cell outside the grid counts as taken.
void SeatMember(int32_t m, int32_t wanted);

// Puts member m (a valid member) into party slot s (a valid slot), with actor s as its field
// character, and loads the party's sprites again.
void PlaceInParty(int32_t s, int32_t m);

// Puts member m into party slot s (a valid slot and member): its unit word takes the slot and
// loses the absent bit, its field character is actor s; the party's sprites are loaded again and
// the member is seated, wanting the cell wanted.
void JoinParty(int32_t s, int32_t m, int32_t wanted);

}  // namespace zr3
