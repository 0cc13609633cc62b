#include <gtest/gtest.h>

#include <cstdint>

#include "battle/combat/damage.h"
#include "tests/support/combat_world.h"

namespace zr3 {
namespace {

using BC = BattleChar;
constexpr uint16_t kParty = BC::kPartySide;
constexpr uint16_t kEnemy = BC::kEnemySide;

class PhysicalDamageTest : public CombatTest {};

// With both lucks 0 each roll is Random(1): a normal hit, attack less defence, two draws.
TEST_F(PhysicalDamageTest, ANormalHitTakesAttackLessDefenceAtLeastOneAtMostTheHp) {
  struct Case {
    uint16_t attack, defence;
    uint32_t attacker_status, target_status, hp;
    uint32_t damage;
  };
  const Case cases[] = {
      {50, 20, 0, 0, 100, 30},
      {10, 20, 0, 0, 100, 1},         // never below 1
      {100, 0, 0x0010, 0, 500, 130},  // attack up: + half, at most 30
      {40, 0, 0x0010, 0, 500, 60},
      {200, 120, 0, 0x0040, 500, 30},  // defence up: + half, at most 50
      {200, 60, 0, 0x0040, 500, 110},
      {90, 0, 0, 0, 25, 25},  // at most the HP left
  };
  for (const Case& c : cases) {
    RandomState = kSeed;
    BattleHudObject = BattleHud();
    BC& a = Fighter(0, kParty, {5, 5}, c.attack);
    a.SetU32(BC::kStatus, c.attacker_status);
    BC& t = Fighter(6, kEnemy, {6, 5}, 0, c.defence);
    t.SetU32(BC::kHp, c.hp);
    t.SetU32(BC::kMaxHp, c.hp);
    t.SetU32(BC::kStatus, c.target_status | BattleStatus::kAsleep);
    Sounds().clear();
    EXPECT_EQ(PhysicalDamage(a, t, true), c.hp > c.damage) << c.attack;
    EXPECT_EQ(t.U32(BC::kHp), c.hp - c.damage) << c.attack;
    EXPECT_EQ(Shown(6), static_cast<int32_t>(c.damage));
    EXPECT_EQ(t.U16(BC::kFlashColour), 64);
    EXPECT_EQ(t.U8(BC::kFlashFrames), 6);
    EXPECT_EQ(t.U32(BC::kStatus) & BattleStatus::kAsleep, 0u) << "a hit wakes";
    EXPECT_EQ(Sounds(), std::vector<int32_t>{36});
    EXPECT_EQ(RandomState, Reference().After(2));
  }
}

TEST_F(PhysicalDamageTest, StrongAndWeakHitsDrawTheirBonusAfterTheRolls) {
  // Strong by status: Random(60 - 50) more, sound 46.
  BC& a = Fighter(0, kParty, {5, 5}, 50);
  a.SetU32(BC::kStatus, BattleStatus::kStrongHits);
  BC& t = Fighter(6, kEnemy, {6, 5}, 0, 20);
  RandomReference r = Reference();
  r(1);
  r(1);
  const uint32_t strong = 30 + r(10);
  PhysicalDamage(a, t, true);
  EXPECT_EQ(t.U32(BC::kHp), 100 - strong);
  EXPECT_EQ(Sounds(), std::vector<int32_t>{46});
  EXPECT_EQ(RandomState, r.state);

  // Weak: the hitter's roll (of 1) falls below an eighth of its luck + 1 against a lucky target:
  // Random(5) - 2 either way, sound 36.
  RandomState = r.state;
  a.SetU32(BC::kStatus, 0);
  t.SetU16(BC::kLuck, 1000);
  t.SetU32(BC::kHp, 100);
  Sounds().clear();
  const uint16_t hitter = r(1);
  const uint16_t target = r(1001);
  ASSERT_LT(int{hitter} - int{target}, 0) << "pick another seed";
  const int32_t weak = 30 + r(5) - 2;
  PhysicalDamage(a, t, false);
  EXPECT_EQ(t.U32(BC::kHp), static_cast<uint32_t>(100 - weak));
  EXPECT_TRUE(Sounds().empty());
  EXPECT_EQ(RandomState, r.state);
}

TEST_F(PhysicalDamageTest, ALuckOf65535StillRollsItsLuck) {
  // Random(65536) would always give 0 (the generator sees 16 bits): the roll is Random(65535).
  BC& a = Fighter(0, kParty, {5, 5}, 50, 0, 65535);
  BC& t = Fighter(6, kEnemy, {6, 5}, 0, 20);
  RandomState = 24;
  RandomReference r{24};
  const int32_t v = r(65535) - r(1);
  ASSERT_GE(v, 65536 / 8) << "pick a seed whose roll makes a normal hit";
  PhysicalDamage(a, t, true);
  EXPECT_EQ(t.U32(BC::kHp), 70u);  // normal: no bonus; a roll of 0 would have made it weak
  EXPECT_EQ(RandomState, r.state);
}

TEST_F(PhysicalDamageTest, TargetsThatCannotBeHitAreLeftAloneWithoutADraw) {
  struct Case {
    uint32_t hp;
    uint16_t flags;
    uint8_t state;
    uint32_t status;
  };
  const Case cases[] = {{0, 0, 0, 0},        {100, 0x8000, 0, 0}, {100, 0x0200, 0, 0},
                        {100, 0x0002, 0, 0}, {100, 0, 25, 0},     {100, 0, 0, 0x0800}};
  for (const Case& c : cases) {
    BC& a = Fighter(0, kParty, {5, 5}, 50);
    BC& t = Fighter(6, kEnemy, {6, 5});
    t.SetU32(BC::kHp, c.hp);
    t.SetU16(BC::kBattleFlags, c.flags);
    t.SetU8(BC::kState, c.state);
    t.SetU32(BC::kStatus, c.status);
    const BC before = t;
    EXPECT_FALSE(PhysicalDamage(a, t, true));
    EXPECT_EQ(t, before);
    EXPECT_EQ(RandomState, kSeed);
  }
  EXPECT_TRUE(Sounds().empty());
}

TEST_F(PhysicalDamageTest, EvasionMissesWhenItsDrawIsBelow80) {
  BC& a = Fighter(0, kParty, {5, 5}, 50);
  BC& t = Fighter(6, kEnemy, {6, 5});
  t.SetU32(BC::kStatus, BattleStatus::kEvasion);
  RandomReference r = Reference();
  const bool misses = r(100) < 80;
  EXPECT_EQ(PhysicalDamage(a, t, true), !misses);
  EXPECT_EQ(t.U32(BC::kHp), misses ? 100u : 50u);
  EXPECT_EQ(RandomState, misses ? r.state : r.After(2));
}

TEST_F(PhysicalDamageTest, ItemTwoTwentyFourTurnsSomeHitsOnTheAttacker) {
  constexpr int32_t kMember = 3;
  CurrentState.SetI32(GameState::PartySlot(0), kMember);
  CurrentState.SetU16(GameState::EquipSlot(1, kMember), 224);
  RandomReference r = Reference();
  int self_hits = 0;
  for (int hit = 0; hit < 8; ++hit) {
    RandomState = r.state;
    BC& a = Fighter(0, kParty, {5, 5}, 50, 10);
    BC& t = Fighter(6, kEnemy, {6, 5}, 0, 20);
    const bool self = r(100) < 40;
    r(1);
    r(1);
    PhysicalDamage(a, t, true);
    // Turned on itself: the attacker's own attack against the target's defence, on the attacker.
    EXPECT_EQ(a.U32(BC::kHp), self ? 70u : 100u) << hit;
    EXPECT_EQ(t.U32(BC::kHp), self ? 100u : 70u) << hit;
    EXPECT_EQ(RandomState, r.state);
    self_hits += self;
  }
  EXPECT_GT(self_hits, 0) << "pick a seed with a hit turned back";
  EXPECT_LT(self_hits, 8) << "pick a seed with a hit that lands";
}

TEST_F(PhysicalDamageTest, HpLossIsMirroredToTheSharedBodyAndToCharacter16) {
  BC& a = Fighter(0, kParty, {5, 5}, 50);
  BC& shared = Fighter(15, kEnemy, {20, 5});
  BC& part = Fighter(6, kEnemy, {6, 5}, 0, 20);
  part.SetU16(BC::kBattleFlags, BattleFlag::kSharesHp);
  PhysicalDamage(a, part, false);
  EXPECT_EQ(shared.U32(BC::kHp), 70u);
  EXPECT_EQ(shared.U16(BC::kFlashColour), 64);
  EXPECT_EQ(Shown(15), 30);

  // The double (kind 0x1006) mirrors to the party slot of character 16 when it is in the party,
  // and to nobody when it is not.
  BC& member = Fighter(2, kParty, {8, 8});
  BC& enemy = Fighter(7, kEnemy, {9, 5}, 50);
  BC& double_ = Fighter(5, kParty, {10, 5}, 0, 20);
  double_.SetU16(BC::kKind, 0x1006);
  RandomState = kSeed;
  PhysicalDamage(enemy, double_, false);
  EXPECT_EQ(member.U32(BC::kHp), 100u);
  CurrentState.SetI32(GameState::PartySlot(2), 16);
  RandomState = kSeed;
  PhysicalDamage(enemy, double_, false);
  EXPECT_EQ(double_.U32(BC::kHp), 40u);
  EXPECT_EQ(member.U32(BC::kHp), 40u);
  EXPECT_EQ(Shown(2), 30);
}

// Attack 100: a strong hit adds Random(120 - 100), a weak one Random(110 - 100) - 5.
TEST_F(PhysicalDamageTest, AStrongHitAddsUpToAFifthAndAWeakOneATenthEitherWay) {
  BC& a = Fighter(0, kParty, {5, 5}, 100);
  a.SetU32(BC::kStatus, BattleStatus::kStrongHits);
  BC& t = Fighter(6, kEnemy, {6, 5}, 0, 20);
  t.SetU32(BC::kHp, 500);
  RandomReference r = Reference();
  r(1);
  r(1);
  const int32_t strong = 80 + r(20);
  PhysicalDamage(a, t, false);
  EXPECT_EQ(t.U32(BC::kHp), static_cast<uint32_t>(500 - strong));
  EXPECT_EQ(RandomState, r.state);

  // Weak whenever the lucky target's roll is above the hitter's 0; four hits, so that the
  // range shows in more than one draw.
  a.SetU32(BC::kStatus, 0);
  t.SetU16(BC::kLuck, 1000);
  for (int hit = 0; hit < 4; ++hit) {
    t.SetU32(BC::kHp, 500);
    r(1);
    const bool weak = r(1001) > 0;
    const int32_t damage = 80 + (weak ? r(10) - 5 : 0);
    PhysicalDamage(a, t, false);
    EXPECT_EQ(t.U32(BC::kHp), static_cast<uint32_t>(500 - damage)) << hit;
    EXPECT_EQ(RandomState, r.state);
  }
}

// Item 224 turns the hit on its wearer when its draw is below 40: a draw of 39 does, 40 does not.
TEST_F(PhysicalDamageTest, ItemTwoTwentyFourTurnsTheHitOnDrawsBelowForty) {
  constexpr int32_t kMember = 3;
  CurrentState.SetI32(GameState::PartySlot(0), kMember);
  CurrentState.SetU16(GameState::EquipSlot(1, kMember), 224);
  const auto seed_drawing = [](uint16_t value) {
    uint32_t seed = 1;
    while (RandomReference{seed}(100) != value) ++seed;
    return seed;
  };
  for (const uint16_t draw : {uint16_t{39}, uint16_t{40}}) {
    RandomState = seed_drawing(draw);
    BC& a = Fighter(0, kParty, {5, 5}, 50, 10);
    BC& t = Fighter(6, kEnemy, {6, 5}, 0, 20);
    PhysicalDamage(a, t, true);
    EXPECT_EQ(a.U32(BC::kHp), draw < 40 ? 70u : 100u) << draw;
    EXPECT_EQ(t.U32(BC::kHp), draw < 40 ? 100u : 70u) << draw;
  }
}
}  // namespace
}  // namespace zr3
