// The bosses' test world: the actions' battle field and recording casts, with the bosses' moves
// in the magic table (cast times that tell them apart), boss bodies made of a head record and a
// chain of parts, and the generator helpers that pick the draws a case needs.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "battle/actors/battle_counters.h"
#include "battle/actors/monsters/monster_behaviours.h"
#include "battle/actors/participants.h"
#include "battle/magic/effect_sprites.h"
#include "state/battle_state.h"
#include "tests/battle/actions/action_world.h"

namespace zr3 {

// Cast times: move m of the bosses casts in CastTimeOf(m) counts.
inline int32_t CastTimeOf(int32_t move) {
  return move % 50 + 3;
}

inline std::vector<tools::MagicRow> BossMagic() {
  std::vector<tools::MagicRow> rows = ActionMagic();
  for (const int32_t id : {54, 79, 166, 167, 168, 169, 170, 178, 179, 180, 181, 182, 183, 187}) {
    rows.push_back({.id = id,
                    .name = "技",
                    .flags = 0x20,
                    .range = 8,
                    .cast_time = CastTimeOf(id),
                    .level = 1});
  }
  return rows;
}

class BossWorld : public ActionWorld {
 protected:
  using BC = BattleChar;
  using GS = GameState;

  void SetUp() override {
    ActionWorld::SetUp();
    InstallMagicTables(BossMagic());
    ExclusiveTurnFrames = 0;
    ExclusiveActor = 0;
  }
  void TearDown() override {
    ExclusiveTurnFrames = 0;
    ActionWorld::TearDown();
  }

  // A boss of kind 0xFF00 in slot s on the cell, its head record s followed by the part records.
  static BattleChar& Boss(size_t s, uint16_t monster, FieldCell c,
                          const std::vector<int32_t>& parts = {}) {
    BattleChar& a = Enemy(s, c, monster);
    a.SetU16(BC::kKind, ActorKind::kSpecial);
    int32_t last = static_cast<int32_t>(s);
    for (const int32_t part : parts) {
      SetSpriteField(part, EffectField::kAttributes, 0);
      SetSpriteField(part, EffectField::kLink, kNoSprite);
      SetSpriteField(last, EffectField::kLink, part);
      last = part;
    }
    return a;
  }

  static int32_t Field(int32_t record, size_t field) { return SpriteField(record, field); }
  static int32_t FrameOf(int32_t record) { return SpriteField(record, EffectField::kFrame); }
  static uint8_t StateOf(const BattleChar& a) { return a.U8(BC::kState); }
  static uint16_t CounterOf(const BattleChar& a) { return a.U16(BC::kStateFrame); }

  // Leaves the generator where the next draws of these ranges are the given values.
  static void NextDrawsAre(std::initializer_list<uint32_t> ranges, std::vector<uint16_t> values) {
    SeekDraws(ranges, [&](const std::vector<uint16_t>& d) { return d == values; });
  }
};

}  // namespace zr3
