// The actions' test world: an open battle field, a small magic table, participants placed on it
// (body record = slot), every cast routine replaced by a recorder that starts whatever it is
// asked unless the test refuses the id, and a record of the sound effects and the action queue.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <set>
#include <vector>

#include "battle/actions/attack_poses.h"
#include "battle/actors/action_queue.h"
#include "battle/actors/actor_states.h"
#include "battle/actors/battle_counters.h"
#include "battle/magic/cast_magic.h"
#include "engine/hooks.h"
#include "engine/random.h"
#include "rules/curve_paths.h"
#include "tests/support/battle_field.h"
#include "tests/support/item_tables.h"

namespace zr3 {

struct CastCall {
  int32_t caster, target, magic;
  bool operator==(const CastCall&) const = default;
};

struct ActionLog {
  std::vector<CastCall> casts;
  std::vector<int32_t> cast_frames;  // BattleFrameCounter at each cast
  std::vector<int32_t> sounds;
  std::set<int32_t> refused;  // magic ids whose cast fails
};

inline ActionLog& Log() {
  static ActionLog log;
  return log;
}

// Magic flags: 0x02 cast at once, 0x04 aimed, 0x08, 0x10 area, 0x20 at opponents.
inline std::vector<tools::MagicRow> ActionMagic() {
  std::vector<tools::MagicRow> rows = {{.id = 0, .name = "なし"}};
  auto add = [&](int32_t id, int32_t flags, int32_t range, int32_t mp, int32_t power,
                 int32_t cast_time = 10) {
    rows.push_back({.id = id,
                    .name = "術",
                    .flags = flags,
                    .range = range,
                    .cast_time = cast_time,
                    .mp_cost = mp,
                    .level = 1,
                    .power = power});
  };
  add(1, 0x24, 8, 5, 30);  // fire: aimed at opponents
  add(5, 0x24, 8, 5, 30);  // the second basic element
  add(9, 0x24, 8, 5, 30);
  add(10, 0x24, 8, 5, 30);  // not a basic element
  add(19, 0x22, 8, 0, 0);   // touch magic, cast at once
  add(26, 0x26, 8, 6, 40);  // aimed, cast at once
  add(31, 0x00, 8, 4, 50);  // heals
  add(32, 0x00, 8, 8, 200);
  add(34, 0x00, 8, 6, 150);
  add(87, 0x00, 8, 6, 160);
  add(88, 0x00, 8, 6, 400);
  add(35, 0x00, 8, 10, 0);  // revivals
  add(36, 0x00, 8, 30, 0);
  add(40, 0x00, 8, 3, 0);     // a support move for allies
  add(42, 0x00, 8, 0, 0, 0);  // a support move without a cast time
  add(41, 0x20, 8, 3, 0);     // another move at opponents
  add(53, 0x24, 8, 4, 0);     // sleep: sets status 0x02
  add(84, 0x34, 8, 5, 30);    // area magic at the opponents
  add(155, 0x24, 8, 7, 0);    // paid before a dash
  add(57, 0x00, 0, 0, 0);
  add(58, 0x00, 0, 0, 0);
  add(59, 0x00, 0, 0, 0);
  add(60, 0x00, 0, 0, 0);
  add(61, 0x24, 8, 4, 90, 6);  // combination of 1 and 5
  add(76, 0x00, 0, 0, 0);
  add(99, 0x00, 0, 0, 0);  // self-cast skill
  add(100, 0x00, 0, 0, 0);
  add(173, 0x00, 8, 0, 0);  // cast at once without the flash
  add(176, 0x00, 8, 9, 0);  // a summon's move
  return rows;
}

inline bool RecordingCast(BattleChar& caster, int32_t target, int32_t magic) {
  Log().casts.push_back({caster.U16(BattleChar::kIdWord) & 0x0F, target, magic});
  Log().cast_frames.push_back(BattleFrameCounter);
  return Log().refused.count(magic) == 0;
}

class ActionWorld : public BattleFieldTest {
 protected:
  void SetUp() override {
    BattleFieldTest::SetUp();
    InstallItemTables();
    InstallMagicTables(ActionMagic());
    for (size_t k = 0; k < 6; ++k) CurrentState.SetI32(GameState::PartySlot(k), -1);
    MagicCastTable.fill(&RecordingCast);
    ResetBattleCounters();
    ClearActionQueue();
    ResetSplineWorks();
    Log() = ActionLog();
    Hooks.play_se = [](int32_t n, uint8_t, uint8_t, int32_t) {
      Log().sounds.push_back(n);
      return true;
    };
    DrawBattleField(OpenBattleField());
    InstallPoses();
  }

  // Member 0 plays row 0: a step, a hit, a step, a strong hit. Monster 40 plays row 30: a step
  // and a hit; monster 41 row 31, which the file leaves out.
  static void InstallPoses() {
    std::string error;
    ASSERT_TRUE(InstallContentTable(kAttackPoseTableSchema,
                                    "columns row steps*1..10\n"
                                    "0 5 0x86 6 0xC7 0xFF\n"
                                    "30 1 0x82 0xFF\n",
                                    &error))
        << error;
    ASSERT_TRUE(
        InstallContentTable(kMonsterPoseTableSchema, "columns monster row\n40 30\n41 31\n", &error))
        << error;
  }

  // A participant with 100 of 100 HP, 50 MP, class-2 body on the cell.
  static BattleChar& Member(size_t s, FieldCell c) {
    BattleChar& a = Place(s, BattleChar::kPartySide, c);
    a.SetU16(BattleChar::kIdWord, static_cast<uint16_t>(a.U16(BattleChar::kIdWord) | (s << 8)));
    a.SetU32(BattleChar::kMaxHp, 100);
    a.SetU32(BattleChar::kMp, 50);
    a.SetU16(BattleChar::kCharId, static_cast<uint16_t>(s));
    return a;
  }
  static BattleChar& Enemy(size_t s, FieldCell c, uint16_t monster = 40) {
    BattleChar& a = Place(s, BattleChar::kEnemySide, c);
    a.SetU32(BattleChar::kMaxHp, 100);
    a.SetU32(BattleChar::kMp, 50);
    a.SetU16(BattleChar::kCharId, monster);
    return a;
  }
  // The battle move list of member index m.
  static void GiveMoves(size_t m, std::initializer_list<int32_t> moves) {
    size_t i = 0;
    for (const int32_t id : moves) {
      CurrentState.SetU8(GameState::kSkillLists + 32 * m + i++, static_cast<uint8_t>(id));
    }
  }
  static void GiveEnemyMoves(BattleChar& a, std::initializer_list<int32_t> moves) {
    size_t i = 0;
    for (const int32_t id : moves) a.SetU8(BattleChar::kMoves + i++, static_cast<uint8_t>(id));
  }
  static BattleChar& SetHp(BattleChar& a, uint32_t hp, uint32_t max_hp) {
    a.SetU32(BattleChar::kHp, hp);
    a.SetU32(BattleChar::kMaxHp, max_hp);
    return a;
  }
  static int32_t Frame(const BattleChar& a) {
    return ActorField(static_cast<uint32_t>(a.I32(BattleChar::kActorLink)),
                      GameState::kActorPattern);
  }
  static void SetFrame(const BattleChar& a, int32_t frame) {
    SetActorField(static_cast<uint32_t>(a.I32(BattleChar::kActorLink)), GameState::kActorPattern,
                  frame);
  }
};

// One battle frame as the battle runs it: only the queued participants while an action is
// shown, else everybody.
inline void BattleFrames(int n) {
  for (int i = 0; i < n; ++i) {
    if (ActionInProgress != 0) {
      UpdateQueuedActors();
    } else {
      UpdateBattleActors();
    }
  }
}

// The draws the generator will give for these ranges, the generator left where it was.
inline std::vector<uint16_t> NextDraws(std::initializer_list<uint32_t> ranges) {
  const uint32_t seed = RandomState;
  std::vector<uint16_t> draws;
  for (const uint32_t n : ranges) draws.push_back(Random(n));
  RandomState = seed;
  return draws;
}

// Advances the generator until the next draws of these ranges all pass.
template <typename Pass>
void SeekDraws(std::initializer_list<uint32_t> ranges, Pass pass) {
  for (int i = 0; i < 100000 && !pass(NextDraws(ranges)); ++i) Random(2);
  ASSERT_TRUE(pass(NextDraws(ranges)));
}

}  // namespace zr3
