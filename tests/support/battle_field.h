// A battle field drawn from 23 rows of 37 characters on the field map, with participants placed
// on it: the work areas up, every battle slot empty, each placed participant's body the record
// with its slot number.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "battle/grid/battle_bodies.h"
#include "battle/grid/collision_maps.h"
#include "field/actors/actors.h"
#include "state/battle_actors.h"
#include "state/battle_state.h"
#include "state/game_state.h"
#include "tests/support/battle_globals.h"
#include "tests/support/field_grid.h"

namespace zr3 {

// Where the battle field lies on the field map in these tests.
constexpr GridCell kBattleOriginAt = {40, 30};

// An open field: 23 rows of 37 ground cells.
inline std::vector<std::string> OpenBattleField() {
  return std::vector<std::string>(kFieldRows, std::string(kFieldColumns, '.'));
}

class BattleFieldTest : public FieldGridTest {
  SavedBattleGlobals saved_globals_;

 protected:
  void SetUp() override {
    FieldGridTest::SetUp();
    CurrentState = GameState();
    BattleOriginX = kBattleOriginAt.x;
    BattleOriginY = kBattleOriginAt.y;
    ClearSlots();
  }

 public:
  // Every slot empty, every record free and unlinked.
  static void ClearSlots() {
    for (size_t s = 0; s < kBattleSlots; ++s) {
      BattleChars[s] = BattleChar();
      BattleChars[s].SetU16(BattleChar::kIdWord, static_cast<uint16_t>(s | BattleChar::kAbsent));
      BattleChars[s].SetU16(BattleChar::kCharId, 0xFFFF);
    }
    for (uint32_t k = 0; k < GameState::kActorSlots; ++k) {
      SetActorField(k, GameState::kActorFlags, kBodyFree);
      SetActorField(k, GameState::kActorNextLinked, -1);
    }
  }

  // Draws the field ('#' a wall) and builds the collision and pass maps.
  static void DrawBattleField(const std::vector<std::string>& rows) {
    DrawField(kBattleOriginAt.x, kBattleOriginAt.y, rows);
    BuildBattleCollisionMaps();
  }

  // A participant of a side in slot s, its body record s on field cell c, facing direction.
  static BattleChar& Place(size_t s, uint16_t side, FieldCell c, uint32_t size_class = 2,
                           uint32_t direction = 0) {
    BattleChar& a = BattleChars[s];
    a = BattleChar();
    a.SetU16(BattleChar::kIdWord, static_cast<uint16_t>(s | side));
    a.SetU32(BattleChar::kActorLink, static_cast<uint32_t>(s));
    a.SetU16(BattleChar::kTarget, 0xFFFF);
    a.SetU32(BattleChar::kHp, 100);
    a.SetU8(BattleChar::kSpeedClass, 5);
    const auto k = static_cast<uint32_t>(s);
    SetActorField(k, GameState::kActorFlags, 0);
    SetActorField(k, GameState::kActorSizeClass, size_class);
    SetActorField(k, GameState::kActorDirection, direction);
    SetActorField(k, GameState::kActorSpeed, 0);
    MoveBody(k, c);
    return a;
  }

  static void MoveBody(uint32_t k, FieldCell c) {
    SetBodyCell(k, c);
    SetActorField(k, GameState::kActorFineX, (int64_t{c.x} + BattleOriginX) * 16);
    SetActorField(k, GameState::kActorFineY, (int64_t{c.y} + BattleOriginY) * 16);
  }
};

}  // namespace zr3
