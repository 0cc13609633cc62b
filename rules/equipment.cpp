/*
 * Changes what characters wear, answers who wears what, and adds the bonuses of worn things to a
 * character's base stats. Slots below kFirstGemSlot hold equipment, which leaves the inventory
 * while worn; the slots after them hold gems, which stay owned and are only assigned.
 * PutOnEquipment and TakeOffEquipment check the rules and sound the buzzer on refusal, whereas
 * SwapEquipment and Unequip write the slots directly and leave the inventory alone. The category
 * table must be loaded first, since until then no slot accepts equipment.
 */
#include "rules/equipment.h"

#include <string>

#include "engine/hooks.h"
#include "rules/experience.h"
#include "rules/items.h"

namespace zr3 {
namespace {

using GS = GameState;
using BC = BattleChar;

constexpr int32_t kGemCategory = 10;
constexpr int32_t kBuzzer = 3;

using EquipCategories = std::array<EquipCategoryRow, kEquipMembers>;

EquipCategories NoCategories() {
  EquipCategories none;
  for (EquipCategoryRow& row : none) row.fill(kCategoryNone);
  return none;
}

EquipCategories& Categories() {
  static EquipCategories table = NoCategories();
  return table;
}

enum Column { kMember, kCategories };
constexpr TableColumn kEquipColumns[] = {
    {.name = "member", .type = ColumnType::Int, .min = 0, .max = kEquipMembers - 1},
    {.name = "categories",
     .type = ColumnType::Int,
     .min = 0,
     .max = kCategoryNone,
     .count = GS::kEquipSlotCount},
};

// The schema asks for every member exactly once.
bool AcceptEquipCategories(const ContentTable& table, std::string* /*error*/) {
  // Needs no starting values, because each member's row is written before the table is replaced.
  EquipCategories rows;
  for (const TableRow& row : table.rows()) {
    EquipCategoryRow& categories = rows[static_cast<size_t>(row.Int(kMember))];
    for (size_t k = 0; k < categories.size(); ++k) {
      categories[k] = static_cast<int32_t>(row.Int(kCategories, k));
    }
  }
  Categories() = rows;
  return true;
}

bool IsMember(int32_t member) {
  return member >= 0 && static_cast<size_t>(member) < GS::kMemberCount;
}

bool IsGemHolder(int32_t member) {
  return member >= 0 && static_cast<size_t>(member) < GS::kGemHolders;
}

bool IsEquipSlot(int32_t slot) {
  return slot >= 0 && slot < kFirstGemSlot;
}

bool IsGemSlot(int32_t slot) {
  return slot >= kFirstGemSlot && slot < kFirstGemSlot + static_cast<int32_t>(GS::kGemSlotCount);
}

size_t EquipOffset(int32_t member, int32_t slot) {
  return GS::EquipSlot(static_cast<size_t>(slot), static_cast<size_t>(member));
}

// Gem slots are numbered on from the equipment slots, so kFirstGemSlot itself is gem 0 of the
// member. The slot must have passed IsGemSlot.
size_t GemOffset(int32_t member, int32_t slot) {
  return GS::GemSlot(static_cast<size_t>(member), static_cast<size_t>(slot - kFirstGemSlot));
}

// The category equipment slot 0-3 of the member accepts; 25 when it takes nothing.
int32_t AcceptedCategory(int32_t member, int32_t slot) {
  if (member < 0 || member >= kEquipMembers || !IsEquipSlot(slot)) return kCategoryNone;
  return Categories()[static_cast<size_t>(member)][static_cast<size_t>(slot)];
}

// The member in a party slot, or -1 for an empty slot, a slot outside 0-5 or a stored id that
// names no member.
int32_t PartyMember(int32_t party_slot) {
  if (party_slot < 0 || static_cast<size_t>(party_slot) >= GS::kPartySlotCount) return -1;
  const int32_t member = CurrentState.I32(GS::PartySlot(static_cast<size_t>(party_slot)));
  return IsMember(member) ? member : -1;
}

// Looks at equipment slots only, not gems. Item 0 matches any empty slot.
bool Wears(int32_t member, int32_t item) {
  for (int32_t slot = 0; slot < kFirstGemSlot; ++slot) {
    if (CurrentState.U16(EquipOffset(member, slot)) == item) return true;
  }
  return false;
}

void AddBonuses(int64_t totals[6], int32_t item) {
  const ItemRecord& record = GetItemData(item);
  for (size_t i = 0; i < record.stats.size(); ++i) totals[i] += record.stats[i];
}

// Gives false so that a failed check can sound the buzzer and leave in one statement.
bool Refuse() {
  Hooks.play_se(kBuzzer, 1, 0, 0);
  return false;
}

// Applies to gems alone; equipment can still be changed while this holds.
bool GemSlotsLocked() {
  return CurrentState.U32(GS::kMoveRestriction) == kGemLock;
}

// A gem already in the slot is simply overwritten: it never left the inventory, so nothing has to
// be given back.
bool PutOnGem(int32_t member, int32_t slot, int32_t gem) {
  if (!IsGemHolder(member) || GemSlotsLocked() || GetItemCategory(gem) != kGemCategory ||
      !HasItem(gem) || !IsGemFree(gem)) {
    return Refuse();
  }
  SwapEquipment(member, slot, gem);
  return true;
}

bool PutOnItem(int32_t member, int32_t slot, int32_t item) {
  // The test for kCategoryNone comes first, as otherwise an item of that category would match a
  // slot that takes nothing. It also turns away members and slots outside the table.
  if (item == 0 || AcceptedCategory(member, slot) == kCategoryNone ||
      GetItemCategory(item) != AcceptedCategory(member, slot)) {
    return Refuse();
  }
  // The item worn before goes back into the inventory; when it finds no room there (it is kept
  // in another storage that is full, or owned already) the whole change is undone.
  const GameState before = CurrentState;
  // The new item is taken out before the old one goes back. Exchanging an item for another copy of
  // itself thus brings its count from 1 to 0 and back to 1.
  if (!RemoveItem(item, 1)) return Refuse();
  const int32_t previous = SwapEquipment(member, slot, item);
  if (previous != 0 && !AddItem(previous, 1)) {
    // Restoring the whole state undoes both the removal from the inventory and the write to the
    // slot.
    CurrentState = before;
    return Refuse();
  }
  return true;
}

}  // namespace

constexpr TableSchema kEquipCategoryTableSchema{.file = "equip_categories.txt",
                                                .columns = kEquipColumns,
                                                .min_rows = kEquipMembers,
                                                .max_rows = kEquipMembers,
                                                .keyed = true,
                                                .accept = AcceptEquipCategories};

bool LoadEquipCategoryTable() {
  return LoadContentTable(kEquipCategoryTableSchema);
}

const std::array<EquipCategoryRow, kEquipMembers>& EquipCategoryTable() {
  return Categories();
}

int32_t EquipSlotForCategory(int32_t member, int32_t category) {
  // Slots that take nothing store this same value, so without the check they would be found as a
  // match. If two slots accept the category, the lower one is given.
  if (category == kCategoryNone) return -1;
  for (int32_t slot = 0; slot < kFirstGemSlot; ++slot) {
    if (AcceptedCategory(member, slot) == category) return slot;
  }
  return -1;
}

// Writes without checking category, ownership or the gem lock; those checks belong to the callers.
// It returns what the slot held before, and 0 either for an empty slot or for a member and slot
// that do not fit together, in which case nothing is written. Equipment is stored in 16 bits, gems
// in 32.
int32_t SwapEquipment(int32_t member, int32_t slot, int32_t item) {
  if (IsEquipSlot(slot) && IsMember(member)) {
    const size_t off = EquipOffset(member, slot);
    const int32_t previous = CurrentState.U16(off);
    CurrentState.SetU16(off, static_cast<uint16_t>(item));
    return previous;
  }
  if (IsGemSlot(slot) && IsGemHolder(member)) {
    const size_t off = GemOffset(member, slot);
    const int32_t previous = CurrentState.I32(off);
    CurrentState.SetI32(off, item);
    return previous;
  }
  return 0;
}

void ComputeStatTotals(StatTotals* out, const BattleChar& member, int32_t member_id) {
  // Bonuses in the item table's order: attack, defence, luck, speed, magic, magic defence.
  int64_t totals[6] = {};
  // An id that names no member is treated as wearing item 0 in each slot, so the totals can still
  // be built from the given record.
  for (int32_t slot = 0; slot < kFirstGemSlot; ++slot) {
    AddBonuses(totals, IsMember(member_id) ? CurrentState.U16(EquipOffset(member_id, slot)) : 0);
  }
  if (IsGemHolder(member_id)) {
    for (int32_t slot = kFirstGemSlot; IsGemSlot(slot); ++slot) {
      AddBonuses(totals, CurrentState.I32(GemOffset(member_id, slot)));
    }
  }
  uint32_t base[6];
  for (size_t i = 0; i < 6; ++i) {
    // The six base values lie one after another as 16-bit fields in the same order as the item
    // bonuses, so one index serves both. A base of 100 with bonuses of 20 and 5 gives a total of
    // 125, while base keeps the 100 for separate display.
    base[i] = member.U16(BC::kAttack + 2 * i);
    totals[i] += base[i];
  }
  // The level indexes ExpTable to find the experience still needed: an entry of 500 with 420
  // already earned leaves 80. A level past the end of the table reads as an entry of 0.
  const uint32_t level = member.U16(BC::kLevel);
  const uint32_t exp = member.U32(BC::kExp);
  auto total = [&](ItemStat stat) { return static_cast<uint32_t>(totals[stat]); };
  *out = StatTotals{
      .level = level,
      .exp = exp,
      .exp_needed = (level < ExpTable.size() ? ExpTable[level] : 0) - exp,
      .attack = total(kStatAttack),
      .defence = total(kStatDefence),
      .speed = total(kStatSpeed),
      .magic = total(kStatMagic),
      .magic_defence = total(kStatMagicDefence),
      .luck = total(kStatLuck),
      .max_hp = member.U32(BC::kMaxHp),
      .max_mp = member.U32(BC::kMaxMp),
      .base_attack = base[kStatAttack],
      .base_defence = base[kStatDefence],
      .base_speed = base[kStatSpeed],
      .base_magic = base[kStatMagic],
      .base_magic_defence = base[kStatMagicDefence],
      .base_luck = base[kStatLuck],
  };
}

// Takes a party position, not a member id. An empty position, or one holding an invalid id, wears
// nothing.
bool IsEquippedBy(int32_t item, int32_t party_slot) {
  const int32_t member = PartyMember(party_slot);
  return member >= 0 && Wears(member, item);
}

bool IsEquippedByParty(int32_t item) {
  for (int32_t party_slot = 0; party_slot < static_cast<int32_t>(GS::kPartySlotCount);
       ++party_slot) {
    if (IsEquippedBy(item, party_slot)) return true;
  }
  return false;
}

// Clears each equipment slot of the member that holds the item, not just the first, and does not
// put the item back into the inventory.
void Unequip(int32_t item, int32_t party_slot) {
  const int32_t member = PartyMember(party_slot);
  if (member < 0) return;
  for (int32_t slot = 0; slot < kFirstGemSlot; ++slot) {
    if (CurrentState.U16(EquipOffset(member, slot)) == item) {
      CurrentState.SetU16(EquipOffset(member, slot), 0);
    }
  }
}

bool PutOnEquipment(int32_t member, int32_t slot, int32_t item) {
  // A slot number outside both ranges goes to PutOnItem, which refuses it because AcceptedCategory
  // gives kCategoryNone.
  return IsGemSlot(slot) ? PutOnGem(member, slot, item) : PutOnItem(member, slot, item);
}

bool TakeOffEquipment(int32_t member, int32_t slot) {
  if (IsGemSlot(slot)) {
    if (!IsGemHolder(member) || GemSlotsLocked()) return Refuse();
    SwapEquipment(member, slot, 0);  // the gem stays owned, free for another slot
    return true;
  }
  if (!IsEquipSlot(slot) || !IsMember(member)) return Refuse();
  const int32_t previous = SwapEquipment(member, slot, 0);
  // The inventory may refuse the item; it then goes back into its slot, so that it is not lost.
  if (AddItem(previous, 1)) return true;
  SwapEquipment(member, slot, previous);
  return Refuse();
}

namespace detail {

// Equipment is refused everywhere after this until the table is loaded again; what characters
// already wear stays as it is.
void ForgetEquipCategories() {
  Categories() = NoCategories();
}

}  // namespace detail

}  // namespace zr3
