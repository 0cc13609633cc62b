/*
 * Keeps party slots and formation cells in CurrentState, which carries all the data; nothing is
 * cached here. JoinParty works in a fixed order: it rewrites the member's unit word, PlaceInParty
 * fills the slot and reloads the sprites, and SeatMember then reads the slots and unit words to
 * pick a cell. The lookups answer -1 for bad input, while the writing functions count on valid
 * slots and members.
 */
#include "field/actors/party.h"

#include <array>

#include "field/actors/sprite_loaders.h"
#include "state/game_state.h"

namespace zr3 {

namespace {

using GS = GameState;
using BC = BattleChar;

constexpr std::array<int32_t, kFormationGridCells> kSeatOrder = {7, 6, 8, 4, 3, 5, 1, 0, 2};
constexpr uint32_t kPartyAnimPeriod = 14;
constexpr uint16_t kSlotBits = 0x0007;
constexpr uint16_t kKeptUnitBits = 0xFF78;  // all but the slot bits and the absent bit

bool CountsInParty(int32_t member) {
  return (CurrentState.U16(GS::Member(static_cast<size_t>(member)) + BC::kIdWord) & BC::kAbsent) ==
         0;
}

}  // namespace

bool IsMemberId(int32_t member) {
  return member >= 0 && static_cast<size_t>(member) < GS::kMemberCount;
}

bool IsPartySlot(int32_t slot) {
  return slot >= 0 && static_cast<size_t>(slot) < GS::kPartySlotCount;
}

int32_t PartySlotMember(int32_t slot) {
  if (!IsPartySlot(slot)) return -1;
  const int32_t member = CurrentState.I32(GS::PartySlot(static_cast<size_t>(slot)));
  return IsMemberId(member) ? member : -1;
}

int32_t PartySlotOf(int32_t member) {
  if (!IsMemberId(member)) return -1;
  for (int32_t slot = 0; IsPartySlot(slot); ++slot) {
    if (PartySlotMember(slot) == member) return slot;
  }
  return -1;
}

void SeatMember(int32_t m, int32_t wanted) {
  // An absent member that still holds a slot does not block its cell, and a stored cell of 9 or
  // more is skipped so that it cannot index past the array.
  std::array<bool, kFormationGridCells> taken{};
  for (int32_t slot = 0; IsPartySlot(slot); ++slot) {
    const int32_t member = PartySlotMember(slot);
    if (member < 0 || !CountsInParty(member)) continue;
    const uint16_t cell = CurrentState.U16(GS::FormationCell(static_cast<size_t>(member)));
    if (cell < kFormationGridCells) taken[cell] = true;
  }
  int32_t cell = wanted;
  const bool wanted_free =
      wanted >= 0 && wanted < kFormationGridCells && !taken[static_cast<size_t>(wanted)];
  if (!wanted_free) {
    for (int32_t seat : kSeatOrder) {
      if (!taken[static_cast<size_t>(seat)]) {
        cell = seat;
        break;
      }
    }
  }
  CurrentState.SetU16(GS::FormationCell(static_cast<size_t>(m)), static_cast<uint16_t>(cell));
}

void PlaceInParty(int32_t s, int32_t m) {
  CurrentState.SetI32(GS::PartySlot(static_cast<size_t>(s)), m);
  CurrentState.SetU32(GS::Member(static_cast<size_t>(m)) + BC::kActorLink,
                      static_cast<uint32_t>(s));
  CurrentState.SetU32(GS::Actor(static_cast<size_t>(s)) + GS::kActorAnimPeriod, kPartyAnimPeriod);
  LoadPartySprites();
}

void JoinParty(int32_t s, int32_t m, int32_t wanted) {
  // With slot 5, a unit word of 0x1283 becomes 0x1200 under the mask and 0x1205 once the slot is
  // added.
  const size_t unit = GS::Member(static_cast<size_t>(m)) + BC::kIdWord;
  CurrentState.SetU16(
      unit, static_cast<uint16_t>((CurrentState.U16(unit) & kKeptUnitBits) | (s & kSlotBits)));
  PlaceInParty(s, m);
  // Runs last, so m's own stored cell counts as taken: with 4 stored and 4 wanted, m moves to 7 if
  // that is free.
  SeatMember(m, wanted);
}

}  // namespace zr3
