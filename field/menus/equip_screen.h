// The equipment screen: a member's four equipment and four gem slots beside the status window,
// and for a chosen slot the list of what can go there, with the stats before and after.
#pragma once

#include <array>
#include <cstdint>

#include "engine/ui/list_menus.h"
#include "engine/ui/window.h"

namespace zr3 {

extern PagedMenu2 EquipSlotMenu;
extern IconListMenu EquipCandidateMenu;
extern Window StatusWindow;
extern std::array<char, 512> StatusText;
// The shown member's items: four equipment slots, then four gem slots (0 for members 3 and up).
extern std::array<int32_t, 8> EquipScreenIds;

// Runs until the slot list is cancelled; each chosen item is put on or taken off.
void EquipScreen();
// page << 8 | row of the chosen slot, or -1 on cancel.
int ChooseEquipSlot(int32_t party_index, int32_t slot_row);
// The chosen item id, -2 for taking the slot's item off, -1 on cancel or for a slot that cannot
// be used.
int ChooseEquipCandidate(int32_t party_index, int32_t slot_row);
void BuildEquipPage(int32_t member);
void BuildEquipPreview(int32_t member, int32_t slot, int32_t candidate_row);
int OnEquipSlotChanged(int32_t party_index, int32_t slot_row, int32_t extra);
int OnEquipCandidateChanged(int32_t party_index, int32_t candidate_row, int32_t slot_row);

// The member in the party_index-th occupied party slot; past the last, party slot 0's member.
int32_t EquipScreenMember(int32_t party_index);

}  // namespace zr3
