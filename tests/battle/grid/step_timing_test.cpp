/*
 * Checks how a battler's speed turns into pauses between steps. A speed class is worked out from
 * the battler's speed and that of slot 0; on a step the class and an advancing phase then select a
 * wait, which status and behaviour bits may double or remove. The classes must therefore be set
 * before waits are asked for, and most tests write the class byte directly to do so. The rest
 * checks a walker that stops now and then, and the fixed short wait.
 */
#include "battle/grid/step_timing.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "engine/random.h"
#include "tests/support/battle_field.h"

namespace zr3 {
namespace {

using StepTimingTest = BattleFieldTest;

TEST(SpeedClass, IsTwelveLessSevenSpeedsOverTheLeadersLimitedToOneToTen) {
  struct Case {
    uint32_t speed, leader, expected;
  };
  // The product is divided before it is taken from 12, and the result is then limited. 65535 times
  // 7 is 458745, so the product needs more than 16 bits.
  const Case cases[] = {
      {20, 20, 5},                // the leader's own class
      {40, 20, 1},                // 12 - 280 / 20 = -2
      {1, 20, 10},                // 12 - 0 = 12
      {11, 7, 1},                 // 12 - 77 / 7 = 1 exactly
      {10, 7, 2},                 // 12 - 70 / 7 = 2
      {2, 7, 10},                 // 12 - 14 / 7 = 10 exactly
      {3, 7, 9},                  // 12 - 21 / 7 = 9
      {50, 100, 9},               // 12 - 350 / 100 = 9 (truncated)
      {65535, 1, 1}, {30, 0, 5},  // no leader speed: nothing divides, the leader's class
      {0, 0, 5},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SpeedClassFor(c.speed, c.leader), c.expected) << c.speed << " / " << c.leader;
  }
}

TEST_F(StepTimingTest, ComputeSpeedClassesMeasuresEveryOccupiedSlotAgainstSlotZero) {
  Place(0, BattleChar::kPartySide, {1, 1}).SetU16(BattleChar::kSpeed, 20);
  Place(1, BattleChar::kPartySide, {3, 1}).SetU16(BattleChar::kSpeed, 40);
  Place(7, BattleChar::kEnemySide, {5, 1}).SetU16(BattleChar::kSpeed, 1);
  BattleChars[9].SetU16(BattleChar::kSpeed, 20);  // an empty slot keeps its byte
  BattleChars[9].SetU8(BattleChar::kSpeedClass, 77);
  // All speeds are in place before this call, since slot 0's speed enters into the result of the
  // others: 12 - 7 * 40 / 20 = -2 becomes 1 for slot 1.
  ComputeSpeedClasses();
  EXPECT_EQ(BattleChars[0].U8(BattleChar::kSpeedClass), 5);
  EXPECT_EQ(BattleChars[1].U8(BattleChar::kSpeedClass), 1);
  EXPECT_EQ(BattleChars[7].U8(BattleChar::kSpeedClass), 10);
  EXPECT_EQ(BattleChars[9].U8(BattleChar::kSpeedClass), 77);
}

// The waits of phases 0-15 by class, as the timing table gives them.
std::vector<int> ClassWaits(int speed_class) {
  // Repeats a pattern until the row has 16 entries. The patterns are 1, 2 or 4 long, so they end
  // exactly at 16.
  auto repeat = [](std::vector<int> unit) {
    std::vector<int> row;
    while (row.size() < 16) row.insert(row.end(), unit.begin(), unit.end());
    return row;
  };
  switch (speed_class) {
    case 3:
      return repeat({0, 1, 0, 0});
    case 4:
      return repeat({0, 1});
    case 5:
      return repeat({1, 1, 0, 1});
    case 6:
      return repeat({1});
    case 7:
      return repeat({1, 2});
    case 8:
      return repeat({2});
    case 9:
      return repeat({2, 3});
    case 10:
      return repeat({3});
    case 11:
      return repeat({3, 4});
    // Classes 0, 1 and 2 never wait.
    default:
      return repeat({0});
  }
}

TEST_F(StepTimingTest, EachClassWaitsItsPatternFromThePhaseAfterTheStep) {
  // Total wait over the 16 phases. Class 3 waits once in four phases, giving 4; class 11
  // alternates 3 and 4, giving 8 * 7 = 56. The sums check the test's own rows before they are
  // used.
  const int sums[12] = {0, 0, 0, 4, 8, 12, 16, 24, 32, 40, 48, 56};
  for (int c = 0; c < 12; ++c) {
    BattleChar& a = Place(0, BattleChar::kPartySide, {4, 4});
    a.SetU8(BattleChar::kSpeedClass, static_cast<uint8_t>(c));
    a.SetU8(BattleChar::kStepPhase, 255);  // the phase wraps to 0 at the first step
    const std::vector<int> row = ClassWaits(c);
    EXPECT_EQ(std::accumulate(row.begin(), row.end(), 0), sums[c]) << c;
    // 32 steps pass through the 16 phases twice, which also shows that the pattern starts over.
    // The phase is advanced before the wait is read, so the wrapped phase 0 belongs to step 0.
    for (int step = 0; step < 32; ++step) {
      SetStepWait(a);
      EXPECT_EQ(a.U16(BattleChar::kWait), row[static_cast<size_t>(step % 16)])
          << "class " << c << " step " << step;
    }
  }
}

TEST_F(StepTimingTest, TheFirstMatchingRuleChangesTheWait) {
  struct Case {
    uint8_t speed_class;
    uint16_t behaviour;
    uint32_t status;
    uint16_t expected;  // after the first step (phase 1)
  };
  // Class 10 waits 3 in every phase, so 6 shows a doubling and 0 a removal. Where two bits are
  // set, the result tells which rule is looked at first: fast, then slow, then quick.
  const Case cases[] = {
      {10, 0, 0x0200, 6},       // slow: doubled
      {10, 0x1000, 0, 6},       // slow body: doubled
      {10, 0x1000, 0x0200, 6},  // both: doubled once
      {5, 0, 0x0100, 0},        // quick: none
      {10, 0x0200, 0x0200, 0},  // fast comes before slow
      {10, 0x1000, 0x0100, 6},  // slow comes before quick
      {11, 0, 0, 4},
  };
  for (const Case& c : cases) {
    BattleChar& a = Place(0, BattleChar::kPartySide, {4, 4});
    a.SetU8(BattleChar::kSpeedClass, c.speed_class);
    a.SetU16(BattleChar::kBehaviour, c.behaviour);
    a.SetU32(BattleChar::kStatus, c.status);
    SetStepWait(a);
    EXPECT_EQ(a.U16(BattleChar::kWait), c.expected)
        << int{c.speed_class} << " " << c.behaviour << " " << c.status;
  }
}

TEST_F(StepTimingTest, ARestingWalkerRestsAfterOneInEightStepsOnAWholeCell) {
  BattleChar& a = Place(0, BattleChar::kPartySide, {4, 4});
  a.SetU8(BattleChar::kSpeedClass, 10);
  a.SetU16(BattleChar::kBehaviour, 0x0020);
  a.SetU8(BattleChar::kState, 20);
  // Between cells nothing is drawn and nobody rests.
  SetActorField(0, GameState::kActorFineX, ActorField(0, GameState::kActorFineX) + 4);
  // An unchanged random state proves that no number was drawn, which keeps the sequence the same
  // for whatever draws next.
  const uint32_t before = RandomState;
  SetStepWait(a);
  EXPECT_EQ(RandomState, before);
  EXPECT_EQ(a.U16(BattleChar::kWait), 0);
  EXPECT_EQ(a.U8(BattleChar::kState), 20);
  SetActorField(0, GameState::kActorFineX, ActorField(0, GameState::kActorFineX) - 4);
  int steps = 0;
  // The rest comes at random, so the loop runs until the state changes; the limit keeps it from
  // running forever if that never happens.
  while (a.U8(BattleChar::kState) == 20 && steps < 200) {
    SetStepWait(a);
    ++steps;
    // Class 10 would wait 3 here. For a battler with this behaviour bit the wait stays 0, and the
    // pause comes from the change of state instead.
    EXPECT_EQ(a.U16(BattleChar::kWait), 0);
  }
  EXPECT_EQ(a.U8(BattleChar::kState), 13);
  EXPECT_EQ(a.U16(BattleChar::kStateFrame), 45);
  EXPECT_NE(a.U16(BattleChar::kBattleFlags) & 0x10, 0);
}

TEST_F(StepTimingTest, AShortWaitIsTwentyFrames) {
  BattleChar& a = Place(0, BattleChar::kPartySide, {4, 4});
  SetShortWait(a);
  EXPECT_EQ(a.U16(BattleChar::kWait), 20);
}

}  // namespace
}  // namespace zr3
