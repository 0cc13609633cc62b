// The combat rules' test world: the battle field with participants on it (battle_field.h), the
// status display fresh, the sound effects recorded, and a reference of the game's generator to
// say which numbers the rules must have drawn.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "battle/combat/enemy_panels.h"
#include "battle/ui/battle_hud.h"
#include "engine/hooks.h"
#include "engine/random.h"
#include "tests/support/battle_field.h"
#include "tests/support/random_reference.h"

namespace zr3 {

inline std::vector<int32_t>& Sounds() {
  static std::vector<int32_t> sounds;
  return sounds;
}

class CombatTest : public BattleFieldTest {
 protected:
  static constexpr uint32_t kSeed = 777;

  void SetUp() override {
    BattleFieldTest::SetUp();
    DrawBattleField(OpenBattleField());
    for (size_t slot = 0; slot < 6; ++slot) CurrentState.SetI32(GameState::PartySlot(slot), -1);
    BattleHudObject = BattleHud();
    BattleHudObject.Init();
    Sounds().clear();
    Hooks.play_se = [](int32_t n, uint8_t, uint8_t, int32_t) {
      Sounds().push_back(n);
      return true;
    };
    RandomState = kSeed;
  }
  void TearDown() override {
    ResetEngineHooks();
    BattleFieldTest::TearDown();
  }

  // A fighter in slot s on cell c with HP 100 of 100 and the given attack, defence and luck.
  static BattleChar& Fighter(size_t s, uint16_t side, FieldCell c, uint16_t attack = 0,
                             uint16_t defence = 0, uint16_t luck = 0) {
    BattleChar& a = Place(s, side, c);
    a.SetU32(BattleChar::kMaxHp, 100);
    a.SetU16(BattleChar::kAttack, attack);
    a.SetU16(BattleChar::kDefence, defence);
    a.SetU16(BattleChar::kLuck, luck);
    a.SetU16(BattleChar::kCharId, static_cast<uint16_t>(s));
    return a;
  }
  static RandomReference Reference() { return RandomReference{kSeed}; }
  static int32_t Shown(size_t slot) { return BattleHudObject.At(slot).amount; }
  static int32_t EnemyPanelValue(size_t slot) { return EnemyPanels[slot - 6].value; }
};

}  // namespace zr3
