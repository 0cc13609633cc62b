/*
 * Builds the state that a new game starts from. InitNewGame blanks CurrentState, then sets the
 * system fields, the party actors and the member records; fields not set here keep the defaults of
 * GameState(). The system fields must come before the actors, which copy the speed index from
 * them. The starting items are added last, since blanking the state would lose them.
 */
#include "field/game/new_game.h"

#include <cstddef>
#include <cstdint>

#include "rules/items.h"
#include "state/game_state.h"

namespace zr3 {
namespace {

using GS = GameState;
using BC = BattleChar;

constexpr uint32_t kNewGameFlags =
    SystemFlag::kAutoSlide | SystemFlag::kMusicOn | SystemFlag::kHpBars;  // 0x43

void SetSystemFields(GameState& s) {
  s.SetI32(GS::kScrollRight, 124);
  s.SetI32(GS::kScrollBottom, 116);
  s.SetI32(GS::kSpeedIndex, 2);
  s.SetI32(GS::kBlockX, 41);
  s.SetI32(GS::kBlockY, 16);
  s.SetU32(GS::kQuadrantBlocks, 0x6000);
  s.SetU32(GS::kMapChips, 0x1000);
  s.SetU32(GS::kMapPatterns, 0x1001);
  s.SetU32(GS::kMusicTrack, 1);
  s.SetU32(GS::kMapNumber, 0);
  s.SetU32(GS::kEntrance, 3);
  s.SetI32(GS::kFollower, -1);
  s.SetI32(GS::PartySlot(0), 0);
  // Only slot 0 is taken, by member 0; -1 marks a slot as empty.
  for (size_t i = 1; i < GS::kPartySlotCount; ++i) s.SetI32(GS::PartySlot(i), -1);
  s.SetU32(GS::kShownMember, 0);
  s.SetU32(GS::kActorCount, 1);
  s.SetU32(GS::kSystemFlags, kNewGameFlags);
  s.SetU32(GS::kWorldMapSheet, 1);
}

// The six party actors; actors 1 to 5 start disabled.
void SetPartyActors(GameState& s) {
  for (size_t k = 0; k < GS::kPartySlotCount; ++k) {
    const size_t a = GS::Actor(k);
    // Must match the places the party sprites are loaded into: 32 pattern slots of four patterns
    // make 128 patterns, beside 64 chip-bank units. Party slot 2 thus starts at pattern 256 and
    // unit 128.
    s.SetI32(a + GS::kActorSpriteBase, static_cast<int32_t>(128 * k));
    s.SetI32(a + GS::kActorTileBank, static_cast<int32_t>(64 * k));
    s.SetI32(a + GS::kActorDirection, 8);
    s.SetI32(a + GS::kActorFlags, k == 0 ? 0x01 : 0x82);
    s.SetI32(a + GS::kActorSpeed, s.I32(GS::kSpeedIndex));
    s.SetI32(a + GS::kActorAnimPeriod, 14);
    s.SetI32(a + GS::kActorAnimCountdown, 14);
    s.SetI32(a + GS::kActorNextLinked, -1);
  }
}

void SetMembers(GameState& s) {
  static constexpr uint16_t kStats[6] = {4, 4, 3, 4, 3, 3};
  for (size_t m = 0; m < GS::kMemberCount; ++m) {
    const size_t r = GS::Member(m);
    // The kAbsent bit is cleared for member 0 after the loop, which would overwrite the change if
    // it ran later.
    s.SetU16(r + BC::kIdWord, static_cast<uint16_t>(144 + m));
    s.SetU16(r + BC::kLevel, 1);
    // The six stats are neighbouring 16-bit fields from kAttack on, so the order of kStats is the
    // order of the record.
    for (size_t i = 0; i < 6; ++i) s.SetU16(r + BC::kAttack + 2 * i, kStats[i]);
    s.SetU16(r + BC::kCommandTarget, 0xFFFF);
    s.SetU32(r + BC::kHp, 20);
    s.SetU32(r + BC::kMaxHp, 20);
    s.SetU32(r + BC::kMp, 20);
    s.SetU32(r + BC::kMaxMp, 20);
    s.SetU16(r + BC::kBodyHeight, 3);
    s.SetU16(r + BC::kWait, 1);
    s.SetU16(r + BC::kStateFrame, 1);
    s.SetU16(r + BC::kTarget, 0xFFFF);
    s.SetU16(r + BC::kSavedTarget, 0xFFFF);
    s.SetU8(r + BC::kTactics, 6);
    s.SetU16(GS::FormationCell(m), 1);
  }
  // Member 0 joins, equipped with items 1 and 140.
  s.SetU16(GS::Member(0) + BC::kIdWord, s.U16(GS::Member(0) + BC::kIdWord) & ~BC::kAbsent);
  s.SetU16(GS::EquipSlot(0, 0), 1);
  s.SetU16(GS::EquipSlot(1, 0), 140);
}

}  // namespace

void InitNewGame() {
  CurrentState = GameState();
  SetSystemFields(CurrentState);
  SetPartyActors(CurrentState);
  SetMembers(CurrentState);
  AddItem(428, 1);
  AddItem(211, 1);
  RamSnapshotValid = 0;
}

}  // namespace zr3
