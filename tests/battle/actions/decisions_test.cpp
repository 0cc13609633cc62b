#include "battle/actions/decisions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "battle/actions/magic_target_finders.h"
#include "battle/actors/battle_field.h"
#include "tests/battle/actions/action_world.h"

namespace zr3 {
namespace {

using DecisionsTest = ActionWorld;

constexpr uint16_t kSummonedKind = 0x1009;
constexpr uint16_t kDeciding = BattleControl::kActsAlone | BattleControl::kAutomatic;

BattleChar& Deciding(BattleChar& a, uint8_t tactics = 0) {
  a.SetU16(BattleChar::kControl, kDeciding | BattleControl::kApproaching);
  a.SetU8(BattleChar::kTactics, tactics);
  return a;
}

TEST_F(DecisionsTest, DecidesOnlyWhenItsCountdownRunsOut) {
  struct Case {
    uint16_t control;
    uint16_t battle_flags;
    uint8_t counter;
    uint8_t counter_after;
  };
  const Case cases[] = {
      {kDeciding, 0, 3, 2},                  // counting down
      {kDeciding, 0, 1, 0},                  // counts to 0, decides next frame
      {BattleControl::kAutomatic, 0, 0, 0},  // not acting alone
      {BattleControl::kActsAlone, 0, 0, 0},  // not deciding
      {kDeciding, BattleFlag::kDying, 0, 0},
      {kDeciding, BattleFlag::kDead, 0, 0},
      {kDeciding, BattleFlag::kKnockedBack, 0, 0},
  };
  for (const Case& c : cases) {
    BattleChar& a = Member(0, {5, 5});
    Enemy(6, {20, 5});
    a.SetU16(BattleChar::kControl, c.control);
    a.SetU16(BattleChar::kBattleFlags, c.battle_flags);
    a.SetU8(BattleChar::kSubCounter, c.counter);
    const uint32_t seed = RandomState;
    DecideAction(a);
    EXPECT_EQ(a.U8(BattleChar::kSubCounter), c.counter_after);
    EXPECT_EQ(a.U16(BattleChar::kTarget), 0xFFFF);
    EXPECT_EQ(RandomState, seed);
  }
}

TEST_F(DecisionsTest, MemberWithoutMagicTacticGoesForTheNearestOpponentAndWaits) {
  BattleChar& a = Deciding(Member(0, {5, 5}));
  GiveMoves(0, {1, 31});
  Enemy(6, {15, 5});
  Enemy(7, {9, 9});  // nearest by path: 8 steps against 10
  // No heal tactic: magic (chance 0), other moves (0), no skill; then the target and the wait.
  const std::vector<uint16_t> draws = NextDraws({100, 100, 4});
  DecideAction(a);
  EXPECT_EQ(a.U16(BattleChar::kTarget), 7);
  EXPECT_EQ(a.U8(BattleChar::kState), 0);
  EXPECT_EQ(a.U8(BattleChar::kSubCounter), 2 + draws[2]);
  EXPECT_TRUE(Log().casts.empty());
}

TEST_F(DecisionsTest, MagicTacticOneCastsAimedMagicAndDecidesAgainAtOnce) {
  BattleChar& a = Deciding(Member(0, {5, 5}), 0x01);
  SetFrame(a, 4 * 3 + 2);
  GiveMoves(0, {1});
  Enemy(6, {10, 5});  // 5 cells: in range, not too close
  DecideAction(a);
  EXPECT_EQ(a.U8(BattleChar::kState), ActorState::kCasting);
  EXPECT_EQ(a.U16(BattleChar::kStateFrame), 0);
  EXPECT_EQ(a.U16(BattleChar::kMove), 1);
  EXPECT_EQ(a.U16(BattleChar::kTarget), 6);
  EXPECT_EQ(a.U16(BattleChar::kControl), BattleControl::kActsAlone);
  EXPECT_EQ(Frame(a), 56 + 2);  // the casting pose, same facing
  // Out of range (8 cells): it goes for the opponent instead, with no wait for tactic 1.
  BattleChar& b = Deciding(Member(1, {5, 15}), 0x01);
  GiveMoves(1, {1});
  Enemy(7, {13, 15});
  b.SetU8(BattleChar::kSubCounter, 0);
  DecideAction(b);
  EXPECT_EQ(b.U8(BattleChar::kState), 0);
  EXPECT_EQ(b.U16(BattleChar::kTarget), 7);
  EXPECT_EQ(b.U8(BattleChar::kSubCounter), 0);
}

TEST_F(DecisionsTest, AMembersChanceOfAimedMagicByItsMagicTactic) {
  struct Case {
    uint8_t tactic;
    uint16_t draw;  // the magic chance's draw of 100
    bool casts;
  };
  const Case cases[] = {
      {0, 0, false}, {1, 99, true}, {2, 39, true}, {2, 40, false}, {3, 39, true}, {3, 40, false},
  };
  for (const Case& c : cases) {
    BattleChar& a = Deciding(Member(0, {5, 5}), c.tactic);
    GiveMoves(0, {1});
    Enemy(6, {10, 5});  // 5 cells: in range, not too close
    SeekDraws({100}, [&c](const std::vector<uint16_t>& d) { return d[0] == c.draw; });
    DecideAction(a);
    EXPECT_EQ(a.U8(BattleChar::kState), c.casts ? ActorState::kCasting : 0)
        << int{c.tactic} << " " << c.draw;
    EXPECT_EQ(a.U16(BattleChar::kTarget), 6);
  }
}

// Each decision at the last draw of 100 that takes it and the first that does not, by the
// chances of the actor's side and kind. Heals need the heal tactic; each later decision is
// reached by draws after the earlier ones (magic, other move, skill).
TEST_F(DecisionsTest, EachDecisionIsTakenBelowItsChance) {
  enum Decision { kHeal, kMagic, kOther, kSkill };
  struct Case {
    const char* who;
    bool member;
    uint16_t kind;
    Decision decision;
    uint16_t chance;
  };
  const Case cases[] = {
      {"member", true, 0, kHeal, 80},         {"member", true, 0, kOther, 0},
      {"member", true, 0, kSkill, 5},         {"enemy", false, 0, kHeal, 60},
      {"enemy", false, 0, kMagic, 40},        {"enemy", false, 0, kOther, 20},
      {"enemy", false, 0, kSkill, 5},         {"0x100A", false, 0x100A, kHeal, 60},
      {"0x100A", false, 0x100A, kMagic, 100}, {"0x100A", false, 0x100A, kOther, 40},
      {"0x100A", false, 0x100A, kSkill, 5},   {"0x1009", false, 0x1009, kSkill, 20},
      {"0x1002", false, 0x1002, kSkill, 20},  {"0x1002", false, 0x1002, kMagic, 40},
  };
  for (const Case& c : cases) {
    for (const int draw : {c.chance - 1, int{c.chance}}) {
      if (draw < 0 || draw > 99) continue;
      ClearSlots();
      ClearActionQueue();
      BattleChar& a = Deciding(c.member ? Member(0, {5, 5}) : Enemy(6, {5, 5}),
                               c.decision == kHeal ? BattleTactics::kMayHeal : 0);
      a.SetU16(BattleChar::kKind, c.kind);
      const int32_t move = c.decision == kHeal ? 31 : c.decision == kMagic ? 1 : 41;
      if (c.member) {
        GiveMoves(0, {move});
      } else {
        GiveEnemyMoves(a, {move});
      }
      if (c.decision == kSkill) GiveEnemyMoves(a, {0, 99});
      if (c.decision == kHeal) {
        SetHp(c.member ? Member(1, {7, 5}) : Enemy(7, {7, 5}), 30, 100);
      }
      c.member ? Enemy(6, {10, 5}) : Member(0, {10, 5});  // 5 cells: in range, not too close
      const size_t index = c.decision == kHeal    ? 0
                           : c.decision == kMagic ? 0
                           : c.decision == kOther ? 1
                                                  : 2;
      SeekDraws({100, 100, 100}, [&](const std::vector<uint16_t>& d) { return d[index] == draw; });
      DecideAction(a);
      const uint8_t taken = c.decision == kHeal    ? ActorState::kPrepareMagic
                            : c.decision == kSkill ? ActorState::kCastAtOnce
                                                   : ActorState::kCasting;
      EXPECT_EQ(a.U8(BattleChar::kState) == taken, draw < c.chance)
          << c.who << ", decision " << c.decision << ", draw " << draw;
    }
  }
}

TEST_F(DecisionsTest, HealerWithMagicTacticZeroStillHeals) {
  BattleChar& a = Deciding(Member(0, {5, 5}), BattleTactics::kMayHeal);
  GiveMoves(0, {1, 31});
  SetHp(Member(1, {6, 8}), 30, 100);
  Enemy(6, {10, 5});
  SeekDraws({100}, [](const std::vector<uint16_t>& d) { return d[0] < 80; });
  DecideAction(a);
  EXPECT_EQ(a.U8(BattleChar::kState), ActorState::kPrepareMagic);
  EXPECT_EQ(a.U16(BattleChar::kMove), 31);
  EXPECT_EQ(a.U16(BattleChar::kTarget), 1);
}

TEST_F(DecisionsTest, HurtAlliesAndTheWeakestOfThem) {
  struct Case {
    uint32_t hp, max_hp;
    bool hurt;
  };
  const Case cases[] = {
      {99, 219, true},   // 45 % but 120 missing
      {26, 86, true},    // 30 %, 60 missing
      {40, 100, true},   // exactly 40 %
      {70, 169, false},  // 41 %, 99 missing
      {0, 100, false},   // no HP: a revival's business
  };
  for (const Case& c : cases) {
    BattleChar& a = Member(0, {5, 5});
    GiveMoves(0, {31});
    SetHp(Member(1, {6, 6}), c.hp, c.max_hp);
    EXPECT_EQ(ChooseHealMove(a), c.hurt) << c.hp << "/" << c.max_hp;
  }
  // The least HP wins, the first slot on a tie; reflecting and summoned allies are left out.
  BattleChar& a = Member(0, {5, 5});
  SetHp(Member(1, {6, 6}), 20, 100);
  SetHp(Member(2, {7, 6}), 20, 100);
  SetHp(Member(3, {8, 6}), 10, 100).SetU32(BattleChar::kStatus, BattleStatus::kReflect);
  SetHp(Member(4, {9, 6}), 10, 100).SetU16(BattleChar::kKind, kSummonedKind);
  SetHp(Enemy(6, {12, 6}), 5, 100);
  ASSERT_TRUE(ChooseHealMove(a));
  EXPECT_EQ(a.U16(BattleChar::kTarget), 1);
}

TEST_F(DecisionsTest, TheHealNearestToWhatIsMissingOrABigOneForABigLoss) {
  struct Case {
    uint32_t missing;
    std::initializer_list<int32_t> moves;
    int32_t chosen;
  };
  // Powers: 31 50, 32 200, 34 150, 87 160, 88 400.
  const Case cases[] = {
      {130, {31, 32}, 32},  // 80 off, then 70 off
      {60, {31, 32}, 31},  {500, {34, 87}, 87},
      {130, {34, 88}, 88},  // 20 off, but 400 is big and the loss is 121 or more
      {120, {34, 88}, 34},  // below 121 only closeness counts
      {100, {31, 34}, 31},  // both 50 off: the first stays
  };
  for (const Case& c : cases) {
    BattleChar& a = Member(0, {5, 5});
    GiveMoves(0, c.moves);
    const uint32_t max_hp = c.missing < 100 ? 100 : 600;
    SetHp(Member(1, {6, 6}), max_hp - c.missing, max_hp);
    ASSERT_TRUE(ChooseHealMove(a));
    EXPECT_EQ(a.U16(BattleChar::kMove), c.chosen) << c.missing;
  }
  // A heal it cannot pay for is not taken; none left: no choice.
  BattleChar& a = Member(0, {5, 5});
  a.SetU32(BattleChar::kMp, 7);
  GiveMoves(0, {32, 31});
  SetHp(Member(1, {6, 6}), 10, 600);
  ASSERT_TRUE(ChooseHealMove(a));
  EXPECT_EQ(a.U16(BattleChar::kMove), 31);
  a.SetU32(BattleChar::kMp, 3);
  EXPECT_FALSE(ChooseHealMove(a));
}

// With every id a free move of power 50, only the listed heal moves heal a hurt ally and only the
// listed revival moves revive a fallen one.
TEST_F(DecisionsTest, OnlyTheListedHealsAndRevivalsAreChosen) {
  std::vector<tools::MagicRow> magic;
  for (int32_t id = 0; id < 200; ++id) {
    magic.push_back({.id = id, .name = "術", .range = 8, .cast_time = 10, .level = 1, .power = 50});
  }
  InstallMagicTables(magic);
  const std::vector<int32_t> heals = {31, 32, 34, 87, 88, 129, 133, 136, 150, 151, 152};
  const std::vector<int32_t> revivals = {35, 36, 37, 92, 138, 139};
  for (const bool fallen : {false, true}) {
    const std::vector<int32_t>& listed = fallen ? revivals : heals;
    for (int32_t m = 1; m < 200; ++m) {
      ClearSlots();
      BattleChar& a = Member(0, {5, 5});
      GiveMoves(0, {m});
      SetHp(Member(1, {7, 5}), fallen ? 0 : 10, 100);
      const bool chosen = ChooseHealMove(a);
      const bool in_list = std::find(listed.begin(), listed.end(), m) != listed.end();
      EXPECT_EQ(chosen, in_list) << (fallen ? "revival " : "heal ") << m;
      if (chosen) {
        EXPECT_EQ(a.U16(BattleChar::kMove), m);
        EXPECT_EQ(a.U16(BattleChar::kTarget), 1);
      }
    }
  }
}

TEST_F(DecisionsTest, RevivesTheFirstFallenAllyWithTheLastRevivalItCanPay) {
  BattleChar& a = Member(0, {5, 5});
  GiveMoves(0, {35, 31, 36});
  SetHp(Member(1, {6, 6}), 10, 100);  // hurt, but a revival comes first
  SetHp(Member(3, {8, 6}), 0, 100);
  SetHp(Member(2, {7, 6}), 0, 100);
  a.SetU8(BattleChar::kTactics, BattleTactics::kTargetIsCell);
  SetFrame(a, 4 * 9 + 1);
  ASSERT_TRUE(ChooseHealMove(a));
  EXPECT_EQ(a.U16(BattleChar::kTarget), 2);
  EXPECT_EQ(a.U16(BattleChar::kMove), 36);
  EXPECT_EQ(a.U8(BattleChar::kTactics), 0);
  EXPECT_EQ(Frame(a), (4 * 9 + 1) % 16);
  // Too little MP for 36 (30): 35 (10); too little for both: the heal.
  a.SetU32(BattleChar::kMp, 29);
  ASSERT_TRUE(ChooseHealMove(a));
  EXPECT_EQ(a.U16(BattleChar::kMove), 35);
  a.SetU32(BattleChar::kMp, 9);
  ASSERT_TRUE(ChooseHealMove(a));
  EXPECT_EQ(a.U16(BattleChar::kMove), 31);
  EXPECT_EQ(a.U16(BattleChar::kTarget), 1);
}

TEST_F(DecisionsTest, AimedMagicRefusals) {
  struct Case {
    bool member;
    int32_t move;
    uint32_t tactics_word;
    bool chosen;
  };
  const Case cases[] = {
      {true, 1, 0, true},   {true, 1, 1, false},  // members: nothing below 25
      {true, 26, 0, false},                       // members never take cast-at-once magic
      {true, 53, 2, false},                       // nothing below 56
      {false, 1, 1, true},                        // enemies are not held by tactic 1
      {false, 1, 2, false},
  };
  for (const Case& c : cases) {
    ClearSlots();
    CurrentState.SetU32(GameState::kMoveRestriction, c.tactics_word);
    BattleChar& a = c.member ? Member(0, {5, 5}) : Enemy(6, {5, 5});
    if (c.member) {
      GiveMoves(0, {c.move});
      Enemy(7, {10, 5});
    } else {
      GiveEnemyMoves(a, {c.move});
      Member(1, {10, 5});
    }
    EXPECT_EQ(ChooseMagicMove(a), c.chosen) << c.move << " " << c.tactics_word;
  }
  // A party member drawn as a monster chooses from its moves bytes and casts in the monsters'
  // pose.
  ClearSlots();
  CurrentState.SetU32(GameState::kMoveRestriction, 0);
  BattleChar& m = Member(0, {5, 5});
  SetFrame(m, 4 * 5 + 3);
  m.SetU16(BattleChar::kIdWord, static_cast<uint16_t>(m.U16(BattleChar::kIdWord) | 0x2000));
  GiveEnemyMoves(m, {53, 40});
  Enemy(7, {10, 5});
  EXPECT_TRUE(ChooseMagicMove(m));
  EXPECT_EQ(m.U16(BattleChar::kMove), 53);
  EXPECT_EQ(Frame(m), 3);
}

TEST_F(DecisionsTest, EnemiesApproachToCastCastAtOnceMagicSevenTimesInTen) {
  BattleChar& a = Enemy(6, {5, 5});
  GiveEnemyMoves(a, {26});
  Member(0, {9, 5});
  // The move, the target, then the 30 %.
  SeekDraws({1, 1, 100}, [](const std::vector<uint16_t>& d) { return d[2] == 29; });
  EXPECT_FALSE(ChooseMagicMove(a));
  SeekDraws({1, 1, 100}, [](const std::vector<uint16_t>& d) { return d[2] == 30; });
  a.SetU8(BattleChar::kTactics, BattleTactics::kTargetIsCell);
  ASSERT_TRUE(ChooseMagicMove(a));
  EXPECT_EQ(a.U8(BattleChar::kState), ActorState::kPrepareMagic);
  EXPECT_EQ(a.U16(BattleChar::kTarget), 0);
  EXPECT_EQ(a.U8(BattleChar::kTactics), 0);
}

TEST_F(DecisionsTest, OtherMovesGoToAlliesOrOpponentsByTheirFlags) {
  BattleChar& a = Enemy(6, {5, 5});
  Enemy(7, {7, 5});
  Member(0, {12, 5});
  GiveEnemyMoves(a, {40});
  ASSERT_TRUE(ChooseAnyMove(a));
  EXPECT_EQ(a.U16(BattleChar::kTarget), 7);
  EXPECT_EQ(a.U8(BattleChar::kState), ActorState::kCasting);
  GiveEnemyMoves(a, {41});
  ASSERT_TRUE(ChooseAnyMove(a));
  EXPECT_EQ(a.U16(BattleChar::kTarget), 0);
  // Skills 99 and 100, aimed magic and cast-at-once moves are not other moves.
  GiveEnemyMoves(a, {99, 100, 1, 0});
  EXPECT_FALSE(ChooseAnyMove(a));
  GiveEnemyMoves(a, {19, 0, 0, 0});
  EXPECT_FALSE(ChooseAnyMove(a));
}

TEST_F(DecisionsTest, SelfCastSkillIsQueuedAndCastAtOnce) {
  BattleChar& a = Deciding(Enemy(6, {5, 5}));
  a.SetU16(BattleChar::kKind, kSummonedKind);  // 20 %
  GiveEnemyMoves(a, {0, 100});
  Member(0, {12, 5});
  // No other move of its own; the heal is not tried without the tactic.
  SeekDraws({100, 100, 100}, [](const std::vector<uint16_t>& d) { return d[2] == 19; });
  DecideAction(a);
  EXPECT_EQ(Log().casts, (std::vector<CastCall>{{6, 6, 100}}));
  EXPECT_EQ(a.U8(BattleChar::kState), ActorState::kCastAtOnce);
  EXPECT_EQ(a.U16(BattleChar::kStateFrame), 1);
  EXPECT_EQ(a.U16(BattleChar::kControl), BattleControl::kActsAlone);
  EXPECT_EQ(ActionQueue[0], 6);
  // Frozen: no skill, and nothing drawn for it.
  BattleChar& b = Deciding(Enemy(7, {5, 9}));
  b.SetU16(BattleChar::kKind, kSummonedKind);
  GiveEnemyMoves(b, {0, 99});
  b.SetU32(BattleChar::kStatus, BattleStatus::kStopped);
  SeekDraws({100, 100, 100}, [](const std::vector<uint16_t>& d) { return d[2] == 0; });
  DecideAction(b);
  EXPECT_EQ(Log().casts.size(), 1u);
}

TEST_F(DecisionsTest, BadlyHurtEnemiesPullBackAndRecoverInTheirRearThird) {
  SetBattleZones(0);  // party faces left; the enemies' rear third is x <= 8
  struct Case {
    uint32_t hp;
    uint16_t behaviour;
    FieldCell at;
    bool pulls_back;
    bool recovers;
  };
  const Case cases[] = {
      {39, 0, {8, 5}, true, true},
      {39, 0, {9, 5}, true, false},  // not there yet: walks on
      {40, 0, {8, 5}, false, false},
      {59, BattleBehaviour::kRetreatBelow60, {8, 5}, true, true},
      {99, BattleBehaviour::kRetreatBelow100, {8, 5}, true, true},
      {10,
       BattleBehaviour::kRetreatBelow100 | BattleBehaviour::kNeverRetreats,
       {8, 5},
       false,
       false},
  };
  for (const Case& c : cases) {
    BattleChar& a = Deciding(Enemy(6, c.at), BattleTactics::kKeepOutOfOpponentsThird);
    a.SetU16(BattleChar::kBehaviour, c.behaviour);
    SetHp(a, c.hp, 100);
    Member(0, {20, 5});
    Member(1, {12, 12});
    SeekDraws({100, 100, 100},
              [](const std::vector<uint16_t>& d) { return d[0] >= 40 && d[1] >= 20; });
    DecideAction(a);
    EXPECT_EQ(a.U16(BattleChar::kTarget), 1) << c.hp;  // nearest by path either way
    EXPECT_EQ(a.U8(BattleChar::kTactics), c.pulls_back ? BattleTactics::kKeepInOwnRearThird : 0)
        << c.hp;
    EXPECT_EQ(a.U8(BattleChar::kNextState), c.recovers ? ActorState::kRecover : 0) << c.hp;
    if (c.pulls_back) {
      EXPECT_EQ(a.U8(BattleChar::kSubCounter), c.recovers ? 0 : 255) << c.hp;
    }
  }
  // Already recovering: nothing more. Keeping its targets: it chooses and waits as usual.
  BattleChar& a = Deciding(Enemy(6, {8, 5}));
  SetHp(a, 10, 100);
  a.SetU8(BattleChar::kState, ActorState::kRecover);
  SeekDraws({100, 100}, [](const std::vector<uint16_t>& d) { return d[0] >= 40 && d[1] >= 20; });
  DecideAction(a);
  EXPECT_EQ(a.U8(BattleChar::kNextState), 0);
  a.SetU16(BattleChar::kBehaviour, BattleBehaviour::kRetreatKeepsTargeting);
  a.SetU8(BattleChar::kSubCounter, 0);
  SeekDraws({100, 100}, [](const std::vector<uint16_t>& d) { return d[0] >= 40 && d[1] >= 20; });
  const std::vector<uint16_t> draws = NextDraws({100, 100, 4});
  DecideAction(a);
  EXPECT_EQ(a.U8(BattleChar::kSubCounter), 2 + draws[2]);
  EXPECT_EQ(a.U8(BattleChar::kTactics), BattleTactics::kKeepInOwnRearThird);
}

}  // namespace
}  // namespace zr3
