// Equipment: the four slots every member wears items in, the four gem slots of members 0, 1
// and 2, what each slot accepts, the stat totals, and the rules for putting items on and taking
// them off. Slot numbers 0-3 are the equipment slots, 4-7 the gem slots.
#pragma once

#include <array>
#include <cstdint>

#include "engine/content_table.h"
#include "state/battle_char.h"
#include "state/game_state.h"

namespace zr3 {

// Members 0..20 have a row of accepted categories; 21..23 cannot be given equipment.
constexpr int32_t kEquipMembers = 21;
constexpr int32_t kFirstGemSlot = 4;
// GameState +0xAC holds this while the gem slots cannot be changed.
constexpr uint32_t kGemLock = 2;

// Row m: the item category that each equipment slot of member m accepts, 25 for none. Read at
// start-up from tables/equip_categories.txt; every slot takes nothing before.
using EquipCategoryRow = std::array<int32_t, GameState::kEquipSlotCount>;
const std::array<EquipCategoryRow, kEquipMembers>& EquipCategoryTable();

// The first of the member's slots 0-3 that accepts category, or -1 (always for 25).
int32_t EquipSlotForCategory(int32_t member, int32_t category);

// Stores item in the slot (slots 0-3 keep its low 16 bits) and gives what was there; 0 and
// nothing stored for a slot outside 0-7, a member outside 0-23, or a gem slot of a member
// other than 0-2.
int32_t SwapEquipment(int32_t member, int32_t slot, int32_t item);

struct StatTotals {
  uint32_t level;
  uint32_t exp;
  uint32_t exp_needed;  // to the next level
  uint32_t attack;
  uint32_t defence;
  uint32_t speed;
  uint32_t magic;
  uint32_t magic_defence;
  uint32_t luck;
  uint32_t max_hp;
  uint32_t max_mp;
  // The member record's own stats, without equipment.
  uint32_t base_attack;
  uint32_t base_defence;
  uint32_t base_speed;
  uint32_t base_magic;
  uint32_t base_magic_defence;
  uint32_t base_luck;
};

// The member's stats with the bonuses of its four equipment slots (an empty slot adds record
// 0's) and, for members 0-2, of its four gem slots.
void ComputeStatTotals(StatTotals* out, const BattleChar& member, int32_t member_id);

// True when the member in the party slot (0-5) wears the item in one of its equipment slots;
// gem slots do not count.
bool IsEquippedBy(int32_t item, int32_t party_slot);
bool IsEquippedByParty(int32_t item);
// Clears every equipment slot of the member in the party slot that holds the item (used up).
void Unequip(int32_t item, int32_t party_slot);

// The equipment screen's rules. Putting on moves the item out of the inventory and the one worn
// before into it; a gem must be owned and in no gem slot. Taking off moves the item into the
// inventory. Either refuses with the buzzer, changing nothing, when the slot does not accept
// the item, the inventory cannot take or give it, or the gem slots are locked.
bool PutOnEquipment(int32_t member, int32_t slot, int32_t item);
bool TakeOffEquipment(int32_t member, int32_t slot);

extern const TableSchema kEquipCategoryTableSchema;
bool LoadEquipCategoryTable();

namespace detail {
// Lets no slot take any category again, as before the table is read: the tests run one after
// another in a process, the game reads the table once.
void ForgetEquipCategories();
}  // namespace detail

}  // namespace zr3
