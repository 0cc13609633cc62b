#include "field/script/script_party.h"

#include <array>

#include "engine/mouse.h"
#include "engine/random.h"
#include "engine/ui/font.h"
#include "engine/ui/pointer.h"
#include "engine/ui/select_menu.h"
#include "engine/ui/window_list.h"
#include "field/actors/party.h"
#include "field/menus/camp_settings.h"
#include "field/menus/shops.h"
#include "rules/experience.h"
#include "rules/formation_table.h"
#include "rules/growth_curves.h"
#include "rules/item_table.h"
#include "rules/items.h"
#include "rules/magic_table.h"
#include "state/game_state.h"

namespace zr3 {

namespace {

using GS = GameState;
using BC = BattleChar;

constexpr size_t kMemberRecordOffset = 0x48;  // 3 for a member that joined
constexpr size_t kMemberByte6A = BC::kTactics;
constexpr uint16_t kJoinedWord = 3;
constexpr uint8_t kJoinedTactics = 6;
constexpr int32_t kDefinedWantedCell = 7;
constexpr uint8_t kCopyLevel = 255;
constexpr int32_t kCopySource = 14;  // the record that level 255 copies from
constexpr int32_t kCopyEquipTarget = 3;
constexpr int32_t kMemberIdShift = 8;
constexpr int32_t kMemberIdMask = 0x1F;

ScrollMenu FormationList;
std::array<PackedText, kFormationCount + 1> FormationTexts;
std::array<int32_t, kFormationCount> FormationItems;
std::array<int32_t, kFormationCount> FormationEnabled;

size_t Record(int32_t m) {
  return GS::Member(static_cast<size_t>(m));
}

// A member or slot operand outside its table is reported and the opcode does nothing more.
bool CheckMember(const ScriptContext& ctx, int32_t m) {
  if (IsMemberId(m)) return true;
  ReportScriptFault(ScriptFault::BadIndex, ctx);
  return false;
}

bool CheckSlot(const ScriptContext& ctx, int32_t s) {
  if (IsPartySlot(s)) return true;
  ReportScriptFault(ScriptFault::BadIndex, ctx);
  return false;
}

int32_t Cell(int32_t m) {
  return CurrentState.U16(GS::FormationCell(static_cast<size_t>(m)));
}

// Reads a slot and a member; both checked.
bool ReadSlotAndMember(ScriptContext& ctx, int32_t* s, int32_t* m) {
  *s = ScrReadByte(ctx);
  *m = ScrReadByte(ctx);
  return CheckSlot(ctx, *s) && CheckMember(ctx, *m);
}

void SetStat(int32_t m, size_t field, uint32_t value) {
  CurrentState.SetU32(Record(m) + field, value);
}

// ---- Levelling

// The values of a member's eight curves at level, each with a random part of the rise to the
// next level. False when the member has no curves.
bool GrowthValues(int32_t m, int32_t level, std::array<uint32_t, kGrowthStats>* values) {
  std::array<const GrowthCurve*, kGrowthStats> curves{};
  for (int32_t stat = 0; stat < kGrowthStats; ++stat) {
    curves[static_cast<size_t>(stat)] = GetGrowthCurve(m, stat);
    if (curves[static_cast<size_t>(stat)] == nullptr) return false;
  }
  for (size_t stat = 0; stat < curves.size(); ++stat) {
    const GrowthCurve& curve = *curves[stat];
    uint32_t value = curve[static_cast<size_t>(level)];
    if (level < kMaxLevel) {
      const int32_t rise =
          curve[static_cast<size_t>(level) + 1] - curve[static_cast<size_t>(level)];
      if (rise >= 2) value += Random(static_cast<uint32_t>(rise - 1));
    }
    (*values)[stat] = value;
  }
  return true;
}

constexpr size_t kStatFields[] = {BC::kAttack, BC::kDefence,    BC::kLuck,
                                  BC::kSpeed,  BC::kMagicPower, BC::kMagicDefence};

void LevelMember(const ScriptContext& ctx, int32_t m, int32_t level) {
  std::array<uint32_t, kGrowthStats> values{};
  if (level < 1 || level > kMaxLevel || !GrowthValues(m, level, &values)) {
    ReportScriptFault(ScriptFault::BadIndex, ctx);
    return;
  }
  const size_t r = Record(m);
  CurrentState.SetU16(r + BC::kLevel, static_cast<uint16_t>(level));
  CurrentState.SetU32(r + BC::kExp, ExpTable[static_cast<size_t>(level) - 1]);
  SetStat(m, BC::kHp, values[0]);
  SetStat(m, BC::kMaxHp, values[0]);
  SetStat(m, BC::kMp, values[1]);
  SetStat(m, BC::kMaxMp, values[1]);
  for (size_t k = 0; k < std::size(kStatFields); ++k) {
    CurrentState.SetU16(r + kStatFields[k], static_cast<uint16_t>(values[k + 2]));
  }
}

// Level 255: the member takes the level and values of record 14, and member 3 its equipment.
void CopySpecialRecord(int32_t m) {
  const size_t from = Record(kCopySource);
  const size_t to = Record(m);
  CurrentState.SetU16(to + BC::kLevel, CurrentState.U16(from + BC::kLevel));
  for (size_t field : {BC::kExp, BC::kHp, BC::kMaxHp, BC::kMp, BC::kMaxMp}) {
    CurrentState.SetU32(to + field, CurrentState.U32(from + field));
  }
  for (size_t field : kStatFields) CurrentState.SetU16(to + field, CurrentState.U16(from + field));
  for (size_t slot = 0; slot < GS::kEquipSlotCount; ++slot) {
    CurrentState.SetU16(GS::EquipSlot(slot, kCopyEquipTarget),
                        CurrentState.U16(GS::EquipSlot(slot, kCopySource)));
  }
}

// ---- Formation menu

// Lists the owned formations; the number listed and how many of them can be chosen.
int32_t BuildFormationRows(int32_t* enabled_count) {
  const uint32_t owned = CurrentState.U32(GS::kFormationBits);
  int32_t rows = 0;
  *enabled_count = 0;
  for (int32_t k = 0; k < kFormationCount; ++k) {
    if (!(owned >> k & 1u)) continue;
    const int32_t item = kFirstFormationItem + k;
    bool enabled = true;
    for (int32_t member : FormationMembers(item)) {
      if (member != kFormationNobody && PartySlotOf(member) < 0) enabled = false;
    }
    const auto row = static_cast<size_t>(rows++);
    FormationItems[row] = item;
    FormationTexts[row] = PackedText(GetItemName(item));
    FormationEnabled[row] = enabled ? 1 : 0;
    *enabled_count += enabled ? 1 : 0;
  }
  FormationTexts[static_cast<size_t>(rows)] = PackedText();
  return rows;
}

}  // namespace

// ---- Party

void ScrOpShowChosenMember(ScriptContext&) {
  CurrentState.SetU32(GS::kChosenMember, CurrentState.U32(GS::kShownMember));
}

void ScrOpLeaderChosen(ScriptContext&) {
  SetLeader(CurrentState.I32(GS::kChosenMember));
}

void ScrOpLeaderOfSlot(ScriptContext& ctx) {
  const int32_t s = ScrReadByte(ctx);
  if (CheckSlot(ctx, s)) SetLeader(CurrentState.I32(GS::PartySlot(static_cast<size_t>(s))));
}

void ScrOpInParty(ScriptContext& ctx) {
  ctx.value = PartySlotOf(ScrReadByte(ctx)) >= 0 ? 1 : 0;
}

void ScrOpJoin(ScriptContext& ctx) {
  int32_t s = 0;
  int32_t m = 0;
  if (ReadSlotAndMember(ctx, &s, &m)) JoinParty(s, m, Cell(m));
}

void ScrOpLeave(ScriptContext& ctx) {
  int32_t s = 0;
  int32_t m = 0;
  if (!ReadSlotAndMember(ctx, &s, &m)) return;
  CurrentState.SetI32(GS::PartySlot(static_cast<size_t>(s)), -1);
  const size_t unit = Record(m) + BC::kIdWord;
  CurrentState.SetU16(unit, CurrentState.U16(unit) | BC::kAbsent);
  if (CurrentState.I32(GS::kShownMember) == m) SetLeader(CurrentState.I32(GS::PartySlot(0)));
}

void ScrOpJoinAtLevel(ScriptContext& ctx) {
  int32_t s = 0;
  int32_t m = 0;
  const bool valid = ReadSlotAndMember(ctx, &s, &m);
  const uint8_t level = ScrReadByte(ctx);
  if (!valid) return;
  JoinParty(s, m, Cell(m));
  if (level == kCopyLevel) {
    CopySpecialRecord(m);
  } else {
    LevelMember(ctx, m, level);
  }
}

void ScrOpDefineMember(ScriptContext& ctx) {
  const int32_t s = ScrReadByte(ctx);
  const uint16_t unit = ScrReadWord(ctx);
  const uint8_t field_02 = ScrReadByte(ctx);
  std::array<uint16_t, 4> hp_mp{};
  for (uint16_t& v : hp_mp) v = ScrReadWord(ctx);
  std::array<uint8_t, 8> small{};
  for (uint8_t& v : small) v = ScrReadByte(ctx);
  const uint16_t field_2c = ScrReadWord(ctx);
  const uint16_t exp = ScrReadWord(ctx);
  ScrReadWord(ctx);  // not read by the game
  const uint16_t kind = ScrReadWord(ctx);
  std::array<uint16_t, GS::kEquipSlotCount> equipment{};
  for (uint16_t& v : equipment) v = ScrReadWord(ctx);

  const int32_t m = unit >> kMemberIdShift & kMemberIdMask;
  if (!CheckSlot(ctx, s) || !CheckMember(ctx, m)) return;
  const size_t r = Record(m);
  CurrentState.SetU16(r + BC::kIdWord, static_cast<uint16_t>(unit + s));
  CurrentState.SetU16(r + BC::kBattleFlags, field_02);
  constexpr size_t kHpMpFields[] = {BC::kHp, BC::kMaxHp, BC::kMp, BC::kMaxMp};
  for (size_t k = 0; k < hp_mp.size(); ++k) CurrentState.SetU32(r + kHpMpFields[k], hp_mp[k]);
  // Class, level and the six stats are consecutive u16 fields.
  for (size_t k = 0; k < small.size(); ++k)
    CurrentState.SetU16(r + BC::kNameIndex + 2 * k, small[k]);
  CurrentState.SetU32(r + BC::kElementMask, field_2c);
  CurrentState.SetU32(r + BC::kExp, exp);
  CurrentState.SetU16(r + BC::kKind, kind);
  for (size_t k = 0; k < equipment.size(); ++k) {
    CurrentState.SetU16(GS::EquipSlot(k, static_cast<size_t>(m)), equipment[k]);
  }
  CurrentState.SetU16(r + kMemberRecordOffset, kJoinedWord);
  CurrentState.SetU8(r + kMemberByte6A, kJoinedTactics);
  PlaceInParty(s, m);
  SeatMember(m, kDefinedWantedCell);
}

void ScrOpRestoreParty(ScriptContext&) {
  for (int32_t slot = 0; IsPartySlot(slot); ++slot) {
    const int32_t m = PartySlotMember(slot);
    if (m < 0) continue;
    const size_t r = Record(m);
    CurrentState.SetU32(r + BC::kHp, CurrentState.U32(r + BC::kMaxHp));
    CurrentState.SetU32(r + BC::kMp, CurrentState.U32(r + BC::kMaxMp));
    CurrentState.SetU32(r + BC::kStatus, 0);
  }
}

void ScrOpSetHpMp(ScriptContext& ctx) {
  const int32_t m = ScrReadByte(ctx);
  const uint8_t k = ScrReadByte(ctx);
  if (!CheckMember(ctx, m)) return;
  const size_t r = Record(m);
  switch (k) {
    case 0:
      SetStat(m, BC::kHp, CurrentState.U32(r + BC::kMaxHp));
      break;
    case 1:
      SetStat(m, BC::kHp, 1);
      break;
    case 2:
      SetStat(m, BC::kHp, 0);
      break;
    case 3:
      SetStat(m, BC::kMp, CurrentState.U32(r + BC::kMaxMp));
      break;
    case 4:
      SetStat(m, BC::kMp, 1);
      break;
    case 5:
      SetStat(m, BC::kMp, 0);
      break;
    default:
      break;
  }
}

void ScrOpDamage(ScriptContext& ctx) {
  const int32_t m = ScrReadByte(ctx);
  const uint8_t n = ScrReadByte(ctx);
  if (!CheckMember(ctx, m)) return;
  const uint32_t hp = CurrentState.U32(Record(m) + BC::kHp);
  SetStat(m, BC::kHp, hp < n ? 0 : hp - n);
}

void ScrOpPayMp(ScriptContext& ctx) {
  const int32_t m = ScrReadByte(ctx);
  const uint8_t magic = ScrReadByte(ctx);
  if (!CheckMember(ctx, m)) {
    ctx.value = 0;
    return;
  }
  const auto cost = static_cast<uint32_t>(GetMagicData(magic).mp_cost);
  const uint32_t mp = CurrentState.U32(Record(m) + BC::kMp);
  ctx.value = mp >= cost ? 1 : 0;
  if (mp >= cost) SetStat(m, BC::kMp, mp - cost);
}

void ScrOpSetEquipment(ScriptContext& ctx) {
  const int32_t m = ScrReadByte(ctx);
  std::array<uint16_t, GS::kEquipSlotCount> items{};
  for (uint16_t& item : items) item = ScrReadWord(ctx);
  if (!CheckMember(ctx, m)) return;
  for (size_t k = 0; k < items.size(); ++k) {
    if (items[k] != 0) CurrentState.SetU16(GS::EquipSlot(k, static_cast<size_t>(m)), items[k]);
  }
}

void ScrOpGemHolder(ScriptContext& ctx) {
  const uint8_t gem = ScrReadByte(ctx);
  CurrentState.SetU32(GS::kLastItem, gem);
  std::array<int32_t, GS::kPartySlotCount> holders;
  holders.fill(-1);
  size_t listed = 0;
  for (int32_t slot = 0; IsPartySlot(slot); ++slot) {
    const int32_t m = PartySlotMember(slot);
    if (m >= 0 && static_cast<size_t>(m) < GS::kGemHolders) holders[listed++] = m;
  }
  for (size_t k = 0; k < holders.size(); ++k) {
    CurrentState.SetI32(GS::kGemHolderList + 4 * k, holders[k]);
  }
  ctx.value = -1;
  for (size_t k = 0; k < listed; ++k) {
    for (size_t g = 0; g < GS::kGemSlotCount; ++g) {
      if (CurrentState.U32(GS::GemSlot(static_cast<size_t>(holders[k]), g)) == gem) {
        ctx.value = holders[k];
        return;
      }
    }
  }
}

// A list that cannot be left without a choice opens only when it offers one.
void ScrOpFormationMenu(ScriptContext&) {
  ScriptResult = 1;
  int32_t enabled = 0;
  const int32_t rows = BuildFormationRows(&enabled);
  if (enabled == 0) return;
  if (PointerInUse) ShowMouseCursor();
  FormationList.Setup({.x = 240,
                       .y = 32,
                       .rows = 8,
                       .columns = 16,
                       .item_count = rows,
                       .cursor_row = 0,
                       .texts = FormationTexts.data(),
                       .enabled = FormationEnabled.data()});
  FormationList.SetFont(&GothicFont);
  FormationList.SetDisabledColour(0);
  const int chosen = RunWindow(&FormationList, 0, 1, 0);
  if (chosen >= 0 && chosen < rows) {
    CurrentState.SetU32(GS::kFormation,
                        static_cast<uint32_t>(FormationItems[static_cast<size_t>(chosen)]));
  }
  CloseAutoWindows();
}

// ---- Items and money

void ScrOpAddItem(ScriptContext& ctx) {
  const uint16_t item = ScrReadWord(ctx);
  CurrentState.SetU32(GS::kLastItem, item);
  ctx.value = AddItem(item, 1) ? 1 : 0;
}

void ScrOpTakeItem(ScriptContext& ctx) {
  const uint16_t item = ScrReadWord(ctx);
  CurrentState.SetU32(GS::kLastItem, item);
  ctx.value = RemoveItem(item, 1) ? 1 : 0;
}

void ScrOpHasItem(ScriptContext& ctx) {
  const uint16_t item = ScrReadWord(ctx);
  CurrentState.SetU32(GS::kLastItem, item);
  ctx.value = HasItem(item) ? 1 : 0;
}

void ScrOpPayGold(ScriptContext& ctx) {
  const uint16_t n = ScrReadWord(ctx);
  CurrentState.SetU32(GS::kLastGold, n);
  ctx.value = CurrentState.I32(GS::kGold) >= n ? 1 : 0;
  if (ctx.value != 0) PayGold(n);
}

void ScrOpAddGold(ScriptContext& ctx) {
  const uint16_t n = ScrReadWord(ctx);
  CurrentState.SetU32(GS::kLastGold, n);
  AddGold(n);
}

void ScrOpPayR(ScriptContext& ctx) {
  const uint16_t n = ScrReadWord(ctx);
  CurrentState.SetU32(GS::kLastR, n);
  const int32_t r = CurrentState.I32(GS::kR);
  ctx.value = r >= n ? 1 : 0;
  if (r >= n) CurrentState.SetI32(GS::kR, r - n);
}

void ScrOpAddR(ScriptContext& ctx) {
  const uint16_t n = ScrReadWord(ctx);
  CurrentState.SetU32(GS::kLastR, n);
  AddR(n);
}

// The shop sets result 1.
void ScrOpShop(ScriptContext& ctx) {
  Shop(ScrReadByte(ctx));
}

}  // namespace zr3
