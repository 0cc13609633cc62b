#include <gtest/gtest.h>

#include <cstdint>

#include "battle/combat/damage.h"
#include "battle/magic/cast_magic.h"
#include "tests/battle/actions/action_world.h"
#include "tests/support/combat_world.h"

namespace zr3 {
namespace {

using BC = BattleChar;
constexpr uint16_t kParty = BC::kPartySide;
constexpr uint16_t kEnemy = BC::kEnemySide;

class MagicDamageTest : public CombatTest {
 protected:
  // A caster of magic power 40 (luck 0, so every single-target magic is the strong kind) and a
  // target of magic defence 10 with 200 HP.
  void SetUp() override {
    CombatTest::SetUp();
    caster_ = &Fighter(0, kParty, {5, 5});
    caster_->SetU16(BC::kMagicPower, 40);
    target_ = &Fighter(6, kEnemy, {8, 5});
    target_->SetU16(BC::kMagicDefence, 10);
    target_->SetU32(BC::kHp, 200);
    target_->SetU32(BC::kMaxHp, 200);
  }
  // The raw damage of a strong hit of base 40 + power against defence 10, drawn from the seed.
  static int32_t StrongRaw(int32_t power, RandomReference& r) {
    const int32_t base = 40 + power;
    r(1);
    r(1);
    return r(static_cast<uint32_t>(std::max(base * 120 / 100 - base, 2))) - 10 + base;
  }
  BC* caster_ = nullptr;
  BC* target_ = nullptr;
};

TEST_F(MagicDamageTest, ElementAffinitiesOfBothDigitsAddUp) {
  struct Case {
    uint8_t element_class;
    int32_t code;
    int32_t percent;
  };
  const Case cases[] = {
      {1, 13, 55},  // digits 3 and 1 against class 1: 50 + 5
      {0, 1, 100},  // class 0 takes every element whole; digit 0 adds nothing
      {4, 1, 120},  {6, 66, 10}, {6, 5, 120},
      {9, 13, 0},    // classes past the table take nothing, and at least 1 is still taken
      {1, 97, 0},    // digits 7 to 9 have no affinity
      {1, 153, 50},  // a code of 100 or more: its units digit alone counts
  };
  for (const Case& c : cases) {
    RandomState = kSeed;
    BattleHudObject = BattleHud();
    target_->SetU32(BC::kHp, 200);
    target_->SetU8(BC::kElementClass, c.element_class);
    RandomReference r = Reference();
    const int32_t raw = StrongRaw(30, r);
    const int32_t damage = std::max(raw * c.percent / 100, 1);
    EXPECT_TRUE(MagicDamage(*caster_, *target_, c.code, 30, true)) << c.code;
    EXPECT_EQ(target_->U32(BC::kHp), static_cast<uint32_t>(200 - damage)) << c.code;
    EXPECT_EQ(Shown(6), damage);
    EXPECT_EQ(RandomState, r.state);
  }
  EXPECT_EQ(Sounds(), std::vector<int32_t>(std::size(cases), 46));
}

TEST(ElementAffinityTable, EveryCellByTargetClassAndElementDigit) {
  const int32_t table[7][7] = {
      {0, 100, 100, 100, 100, 100, 100}, {0, 5, 20, 50, 120, 50, 20}, {0, 20, 5, 120, 50, 20, 50},
      {0, 50, 120, 5, 20, 50, 20},       {0, 120, 50, 20, 5, 20, 50}, {0, 50, 20, 50, 20, 5, 120},
      {0, 20, 50, 20, 50, 120, 5},
  };
  for (uint32_t cls = 0; cls < 7; ++cls) {
    for (uint32_t digit = 0; digit < 7; ++digit) {
      EXPECT_EQ(ElementAffinity(cls, digit), table[cls][digit]) << cls << " " << digit;
    }
    EXPECT_EQ(ElementAffinity(cls, 7), 0) << cls;
  }
  EXPECT_EQ(ElementAffinity(7, 1), 0);
}

TEST_F(MagicDamageTest, ReflectionImmunityAndTurningBackHitTheCasterWithoutAffinity) {
  struct Case {
    uint32_t status, element_mask;
    uint16_t target_kind, move;
    bool turned;
  };
  const Case cases[] = {
      {0x0400, 0, 0, 1, true},  // reflect
      {0, 0x04, 0, 1, true},    // immune to digit 3 of code 13
      {0, 0x01, 0, 1, true},    // immune to digit 1
      {0, 0x08, 0, 1, false},   // immune to another element
      {0, 0, 2, 6, true},       // kind 2 turns back all but the six basic element magics
      {0, 0, 2, 21, false},
  };
  for (const Case& c : cases) {
    RandomState = kSeed;
    caster_->SetU32(BC::kHp, 100);
    caster_->SetU16(BC::kMove, c.move);
    target_->SetU32(BC::kHp, 200);
    target_->SetU32(BC::kStatus, c.status);
    target_->SetU32(BC::kElementMask, c.element_mask);
    target_->SetU16(BC::kKind, c.target_kind);
    target_->SetU8(BC::kElementClass, 1);
    RandomReference r = Reference();
    const int32_t raw = StrongRaw(30, r);
    MagicDamage(*caster_, *target_, 13, 30, false);
    EXPECT_EQ(caster_->U32(BC::kHp), static_cast<uint32_t>(c.turned ? 100 - raw : 100));
    EXPECT_EQ(target_->U32(BC::kHp), static_cast<uint32_t>(c.turned ? 200 : 200 - raw * 55 / 100));
  }
  EXPECT_TRUE(Sounds().empty());
}

TEST_F(MagicDamageTest, ResistanceHalvesOnlyWhatIsStillAboveTenAfterHalving) {
  struct Case {
    int32_t before, after;
  };
  const Case cases[] = {{30, 15}, {22, 11}, {21, 21}, {20, 20}};
  for (const Case& c : cases) {
    RandomState = kSeed;
    RandomReference r = Reference();
    const int32_t raw = StrongRaw(30, r);
    // Class 0 takes code 1 whole; the defence is set so that the raw damage is c.before.
    target_->SetU16(BC::kMagicDefence, static_cast<uint16_t>(10 + raw - c.before));
    target_->SetU8(BC::kElementClass, 0);
    target_->SetU32(BC::kElementMask, 0x01 << 16);
    target_->SetU32(BC::kHp, 200);
    MagicDamage(*caster_, *target_, 1, 30, false);
    EXPECT_EQ(target_->U32(BC::kHp), static_cast<uint32_t>(200 - c.after)) << c.before;
  }
}

TEST_F(MagicDamageTest, OnlyTheNamedElementsHurtAndKind3OnlyBySummons) {
  struct Case {
    uint32_t element_mask;
    uint16_t target_kind, caster_kind;
    int32_t code;
    bool hurts;
  };
  const Case cases[] = {
      {0x0300, 0, 0, 21, true},                             // digits 1 and 2: bits 0x01 and 0x02
      {0x0300, 0, 0, 12, true},  {0x0300, 0, 0, 1, false},  // the tens digit 0 has no bit
      {0x0300, 0, 0, 31, false}, {0, 3, 0, 1, false},      {0, 3, 0x1009, 1, true},
  };
  for (const Case& c : cases) {
    RandomState = kSeed;
    target_->SetU32(BC::kHp, 200);
    target_->SetU32(BC::kElementMask, c.element_mask);
    target_->SetU16(BC::kKind, c.target_kind);
    caster_->SetU16(BC::kKind, c.caster_kind);
    EXPECT_EQ(MagicDamage(*caster_, *target_, c.code, 30, false), c.hurts) << c.code;
    EXPECT_EQ(target_->U32(BC::kHp) < 200, c.hurts) << c.code;
    if (!c.hurts) {
      EXPECT_EQ(RandomState, kSeed) << "refused before any draw";
    }
  }
}

TEST_F(MagicDamageTest, TheRollsAreDrawnCasterFirst) {
  // Caster luck 0 draws Random(1), the target's luck 99 Random(100), in that order; a weak hit
  // when the target's roll is above 0.
  target_->SetU16(BC::kLuck, 99);
  target_->SetU8(BC::kElementClass, 0);
  RandomReference r = Reference();
  r(1);
  const bool strong = r(100) == 0;
  ASSERT_FALSE(strong) << "pick a seed with a weak hit";
  const int32_t raw = r(7) - 3 - 10 + 70;  // weak, base 70: Random(77 - 70) - 7 / 2
  MagicDamage(*caster_, *target_, 1, 30, false);
  EXPECT_EQ(target_->U32(BC::kHp), static_cast<uint32_t>(200 - raw));
  EXPECT_EQ(RandomState, r.state);
}

TEST_F(MagicDamageTest, AreaMagicRollsTheCasterOnceAndPassesOverTheExempt) {
  caster_->SetU16(BC::kLuck, 5);
  BC& second = Fighter(7, kEnemy, {10, 5});
  second.SetU16(BC::kLuck, 3);
  second.SetU16(BC::kMagicDefence, 10);
  second.SetU8(BC::kElementClass, 4);  // digit 1 against class 4: 120 %
  second.SetU32(BC::kHp, 300);
  target_->SetU8(BC::kElementClass, 1);  // 5 %
  const struct {
    size_t slot;
    uint16_t kind, flags;
    uint32_t status, element_mask;
    uint8_t state;
  } exempt[] = {{8, 0x1006, 0, 0, 0, 0},  {9, 2, 0, 0, 0, 0},       {10, 3, 0, 0, 0, 0},
                {11, 0, 0x0200, 0, 0, 0}, {12, 0, 0, 0x0800, 0, 0}, {13, 0, 0, 0, 0x0100, 0},
                {14, 0, 0, 0, 0, 25}};
  for (const auto& e : exempt) {
    BC& x = Fighter(e.slot, kEnemy, {static_cast<int32_t>(e.slot * 2), 12});
    x.SetU16(BC::kKind, e.kind);
    x.SetU16(BC::kBattleFlags, e.flags);
    x.SetU32(BC::kStatus, e.status);
    x.SetU32(BC::kElementMask, e.element_mask);
    x.SetU8(BC::kState, e.state);
  }
  BC& ally = Fighter(1, kParty, {5, 8});
  RandomReference r = Reference();
  const uint16_t roll = r(6);
  const auto hit = [&](uint16_t luck, int32_t percent) {
    const bool strong = roll >= r(luck + 1u);
    const int32_t raw = (strong ? r(14) : int32_t{r(7)} - 3) - 10 + 70;
    return std::max(raw * percent / 100, 1);
  };
  const int32_t first = hit(0, 5);
  const int32_t second_damage = hit(3, 120);
  AreaMagicDamage(*caster_, 1, 30, true);
  EXPECT_EQ(target_->U32(BC::kHp), static_cast<uint32_t>(200 - first));
  EXPECT_EQ(second.U32(BC::kHp), static_cast<uint32_t>(300 - second_damage));
  EXPECT_EQ(RandomState, r.state);
  for (const auto& e : exempt) EXPECT_EQ(BattleChars[e.slot].U32(BC::kHp), 100u) << e.slot;
  EXPECT_EQ(ally.U32(BC::kHp), 100u);
  EXPECT_EQ(Sounds(), std::vector<int32_t>{36});
}

TEST_F(MagicDamageTest, AreaMagicOnAReflectorHurtsTheCasterUnlessItIsMonster112) {
  target_->SetU32(BC::kStatus, BattleStatus::kReflect);
  target_->SetU16(BC::kLuck, 0);
  RandomReference r = Reference();
  r(1);
  r(1);
  const int32_t raw = r(14) - 10 + 70;
  AreaMagicDamage(*caster_, 2, 30, false);
  EXPECT_EQ(target_->U32(BC::kHp), 200u);
  EXPECT_EQ(caster_->U32(BC::kHp), static_cast<uint32_t>(100 - raw));
  EXPECT_EQ(Shown(0), raw);

  caster_->SetU32(BC::kHp, 100);
  caster_->SetU16(BC::kCharId, 112);
  AreaMagicDamage(*caster_, 2, 30, false);
  EXPECT_EQ(target_->U32(BC::kHp), 200u);
  EXPECT_EQ(caster_->U32(BC::kHp), 100u);
}

TEST(ImmunityRule, ReflectOrADigitsBit) {
  BattleChar who;
  EXPECT_FALSE(IsImmune(who, 13));
  who.SetU32(BattleChar::kElementMask, 0x04);
  EXPECT_TRUE(IsImmune(who, 13));
  EXPECT_TRUE(IsImmune(who, 3));
  EXPECT_FALSE(IsImmune(who, 12));
  EXPECT_FALSE(IsImmune(who, 0x7FFFFFFF));
  who.SetU32(BattleChar::kElementMask, 0);
  who.SetU32(BattleChar::kStatus, BattleStatus::kReflect);
  EXPECT_TRUE(IsImmune(who, 0));
}

// A reflected magic whose caster is down, sliding, hurt only by named elements or of kind 3 hits
// nobody.
TEST_F(MagicDamageTest, AMagicTurnedBackOnACasterThatCannotTakeItHitsNobody) {
  struct Case {
    uint32_t hp;
    uint16_t flags, kind;
    uint32_t element_mask;
  };
  const Case cases[] = {{0, 0, 0, 0}, {100, 0x0200, 0, 0}, {100, 0, 0, 0x0100}, {100, 0, 3, 0}};
  for (const Case& c : cases) {
    caster_->SetU32(BC::kHp, c.hp);
    caster_->SetU16(BC::kBattleFlags, c.flags);
    caster_->SetU16(BC::kKind, c.kind);
    caster_->SetU32(BC::kElementMask, c.element_mask);
    target_->SetU32(BC::kStatus, BattleStatus::kReflect);
    EXPECT_FALSE(MagicDamage(*caster_, *target_, 1, 30, true)) << c.flags << " " << c.kind;
    EXPECT_EQ(caster_->U32(BC::kHp), c.hp);
    EXPECT_EQ(target_->U32(BC::kHp), 200u);
  }
  EXPECT_TRUE(Sounds().empty());
}

// An area magic shows its bounce off a reflector with magic 148 from the caster at the
// reflector's slot, and sounds only when it reached somebody.
TEST_F(MagicDamageTest, AreaMagicShowsTheBounceAndSoundsOnlyWhenItReachedSomebody) {
  MagicCastTable.fill(&RecordingCast);
  Log() = ActionLog();
  target_->SetU32(BC::kStatus, BattleStatus::kReflect);
  AreaMagicDamage(*caster_, 2, 30, true);
  EXPECT_EQ(Log().casts, (std::vector<CastCall>{{0, 6, 148}}));
  EXPECT_EQ(Sounds(), std::vector<int32_t>{36});

  Sounds().clear();
  target_->SetU32(BC::kHp, 0);
  AreaMagicDamage(*caster_, 2, 30, true);
  EXPECT_TRUE(Sounds().empty()) << "nobody in reach";
}
}  // namespace
}  // namespace zr3
