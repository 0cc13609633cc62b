/*
 * Checks the shared helpers of a battle: side masks, speed classes, element masks, animation
 * phases, the zones of both parties, the battle counters and the action queue. Most of them work
 * on globals such as BattleChars, PartyZone and ActionQueue, so the tests clear or set what they
 * read before calling the function. Those that share the BattleParticipants fixture also get the
 * random state restored afterwards.
 */
#include "battle/actors/participants.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "battle/actors/action_queue.h"
#include "battle/actors/battle_counters.h"
#include "battle/actors/battle_field.h"
#include "battle/grid/step_timing.h"
#include "engine/random.h"
#include "state/battle_sides.h"
#include "tests/support/saved_globals.h"

namespace zr3 {
namespace {

// Side and slot share the id word: the side is a bit from 0x10 up and the slot sits in the low
// four bits. A test may therefore pass 0x21 for slot 1 of side 0x20.
BattleChar Participant(uint16_t side, uint32_t status) {
  BattleChar c;
  c.SetU16(BattleChar::kIdWord, side);
  c.SetU32(BattleChar::kStatus, status);
  return c;
}

// The random sequence put back for the next test of the process.
class BattleParticipants : public ::testing::Test {
  SavedGlobal<uint32_t> saved_random_{RandomState};
};

TEST_F(BattleParticipants, SideMasksFollowTheSideAndTheSwap) {
  struct Case {
    uint16_t side;
    uint32_t status;
    uint32_t ally;
    uint32_t opponent;
  };
  // Status bit 0x0008 swaps the masks of sides 0x10 and 0x20. Side 0x40 stays its own ally either
  // way, but with the bit set it has no opponents at all.
  const Case cases[] = {
      {0x10, 0, 0x10, 0x20},      {0x10, 0x0008, 0x20, 0x10}, {0x20, 0, 0x20, 0x10},
      {0x20, 0x0008, 0x10, 0x20}, {0x40, 0, 0x40, 0x20},      {0x40, 0x0008, 0x40, 0},
  };
  for (const Case& c : cases) {
    // The slot number 7 and status bit 0x0100 are added as noise that must not reach either mask.
    const BattleChar p = Participant(static_cast<uint16_t>(c.side | 7), c.status | 0x0100);
    EXPECT_EQ(GetAllyMask(p), c.ally) << std::hex << c.side << " " << c.status;
    EXPECT_EQ(GetOpponentMask(p), c.opponent) << std::hex << c.side << " " << c.status;
  }
  EXPECT_TRUE(InSideMask(Participant(0x21, 0), 0x30));
  EXPECT_FALSE(InSideMask(Participant(0x41, 0), 0x30));
  // 0x80 is the side of an empty slot, so even a mask of all three real sides leaves it out.
  EXPECT_FALSE(InSideMask(Participant(0x80, 0), 0x70));
}

TEST_F(BattleParticipants, ClearedSlotsAreEmptyWithoutMonsterOrBody) {
  BattleChars[3].SetU32(BattleChar::kHp, 99);
  ClearBattleChars();
  for (const BattleChar& c : BattleChars) {
    EXPECT_FALSE(IsOccupied(c));
    EXPECT_EQ(c.U16(BattleChar::kIdWord), 0x80);
    EXPECT_EQ(c.U16(BattleChar::kCharId), 0xFFFF);
    EXPECT_EQ(BodyOf(c), BattleChar::kNoBody);
    EXPECT_EQ(c.U32(BattleChar::kHp), 0u);
  }
}

TEST_F(BattleParticipants, SpeedClassesAreLimitedToOneToTen) {
  ClearBattleChars();
  // Slot 0 is the leader, and its speed of 20 is the divisor for the others. The division is an
  // integer one: 7 x 28 / 20 gives 9, hence class 3.
  const uint16_t speeds[] = {20, 40, 1, 20, 28, 0};
  for (size_t slot = 0; slot < std::size(speeds); ++slot) {
    BattleChars[slot].SetU16(BattleChar::kIdWord, static_cast<uint16_t>(0x10 | slot));
    BattleChars[slot].SetU16(BattleChar::kSpeed, speeds[slot]);
  }
  BattleChars[9].SetU16(BattleChar::kSpeed, 40);  // empty: left alone
  ComputeSpeedClasses();
  // 12 - 7 x 40 / 20 = -2 -> 1; 12 - 7 / 20 = 12 -> 10; 12 - 196 / 20 = 3; speed 0 -> 10.
  const uint8_t expected[] = {5, 1, 10, 5, 3, 10};
  for (size_t slot = 0; slot < std::size(expected); ++slot) {
    EXPECT_EQ(BattleChars[slot].U8(BattleChar::kSpeedClass), expected[slot]) << slot;
  }
  EXPECT_EQ(BattleChars[9].U8(BattleChar::kSpeedClass), 0);
}

// The leader's own class is 12 - 7 x s / s = 5 for any speed; with speed 0 nothing can be
// measured against it, and every participant takes the leader's class.
TEST_F(BattleParticipants, ALeaderWithSpeedZeroGivesEveryoneTheLeadersClass) {
  ClearBattleChars();
  BattleChars[0].SetU16(BattleChar::kIdWord, 0x10);
  BattleChars[1].SetU16(BattleChar::kIdWord, 0x11);
  BattleChars[1].SetU16(BattleChar::kSpeed, 1);
  ComputeSpeedClasses();
  EXPECT_EQ(BattleChars[0].U8(BattleChar::kSpeedClass), 5);
  EXPECT_EQ(BattleChars[1].U8(BattleChar::kSpeedClass), 5);
}

TEST_F(BattleParticipants, ElementDigitsZeroToEightHaveTheirMasks) {
  // Digits 1 to 8 map to bit digit - 1, so 6 gives 0x20. Everything outside that range gives an
  // empty mask, including a -1 that arrives as 0xFFFFFFFF.
  EXPECT_EQ(ElementMaskOf(0), 0u);
  EXPECT_EQ(ElementMaskOf(1), 0x01u);
  EXPECT_EQ(ElementMaskOf(6), 0x20u);
  EXPECT_EQ(ElementMaskOf(8), 0x80u);
  EXPECT_EQ(ElementMaskOf(9), 0u);
  EXPECT_EQ(ElementMaskOf(0xFFFFFFFF), 0u);
}

TEST_F(BattleParticipants, StartingPhaseDrawsOnceAndNeverFromAnEmptyRange) {
  struct Case {
    int32_t period;
    uint32_t range;  // the draw the generator makes, 1 for a period no opcode set
  };
  // The range is period + 1 for periods from 0 to 0xFFFE. Outside them it is 1, which keeps -1
  // from giving an empty range and INT32_MAX from overflowing.
  const Case cases[] = {{14, 15}, {0, 1}, {0xFFFE, 0xFFFF}, {-1, 1}, {0xFFFF, 1}, {INT32_MAX, 1}};
  for (const Case& c : cases) {
    // The same seed is set before the direct draw and before the call, so equal end states prove
    // that exactly one number was taken. That holds for range 1 too, where the phase can only be
    // 0.
    RandomState = 777;
    const uint16_t expected = Random(c.range);
    const uint32_t state_after = RandomState;
    RandomState = 777;
    const int32_t phase = StartingAnimPhase(c.period);
    EXPECT_EQ(phase, expected) << c.period;
    EXPECT_LT(phase, static_cast<int32_t>(c.range)) << c.period;
    EXPECT_EQ(RandomState, state_after) << c.period;
  }
}

TEST(BattleField, ZonesByTheLeadersFacing) {
  struct Case {
    uint32_t direction;
    BattleZone party;
    BattleZone enemy;
  };
  // The two flags are vertical, which selects y instead of x, and upper_bound, which makes the
  // limits maxima instead of minima. The three limits belong to zone indices 0 to 2 and get
  // tighter from one to the next.
  const BattleZone left{false, false, {0, 12, 27}};
  const BattleZone up{true, false, {0, 8, 17}};
  const BattleZone right{false, true, {36, 23, 8}};
  const BattleZone down{true, true, {22, 14, 5}};
  // The enemies get the zone that the party would have for the opposite direction. The
  // out-of-range values 8 and 9 give the same zones as 0.
  const Case cases[] = {{0, left, right}, {2, up, down},    {4, right, left},
                        {6, down, up},    {8, left, right}, {9, left, right}};
  for (const Case& c : cases) {
    SetBattleZones(c.direction);
    EXPECT_EQ(PartyZone.vertical, c.party.vertical) << c.direction;
    EXPECT_EQ(PartyZone.upper_bound, c.party.upper_bound) << c.direction;
    EXPECT_EQ(PartyZone.limits, c.party.limits) << c.direction;
    EXPECT_EQ(EnemyZone.vertical, c.enemy.vertical) << c.direction;
    EXPECT_EQ(EnemyZone.upper_bound, c.enemy.upper_bound) << c.direction;
    EXPECT_EQ(EnemyZone.limits, c.enemy.limits) << c.direction;
  }
}

TEST(BattleField, ZoneLimitsIncludeTheirEdge) {
  SetBattleZones(0);  // party x >= 12 / 27, enemies x <= 23 / 8
  EXPECT_TRUE(PartyZone.Holds(12, 0, 1));
  // The y of 22 has no effect, since for direction 0 the zones look at x alone. With direction 6
  // below it is the reverse, and x 30 passes because y is 14.
  EXPECT_FALSE(PartyZone.Holds(11, 22, 1));
  EXPECT_TRUE(PartyZone.Holds(27, 5, 2));
  EXPECT_FALSE(PartyZone.Holds(26, 5, 2));
  EXPECT_TRUE(EnemyZone.Holds(8, 5, 2));
  EXPECT_FALSE(EnemyZone.Holds(9, 5, 2));
  EXPECT_TRUE(EnemyZone.Holds(36, 5, 0));
  SetBattleZones(6);  // party y <= 14 / 5
  EXPECT_TRUE(PartyZone.Holds(30, 14, 1));
  EXPECT_FALSE(PartyZone.Holds(0, 15, 1));
}

TEST(BattleCounters, TheBattleStartResetsNamesSpriteAndTurns) {
  EnemyGroupNames[0] = "x";
  EnemyGroupNameCount = 1;
  NextBattleSprite = 11;
  BattleFrameCounter = 5;
  ExclusiveTurnFrames = 3;
  ExclusiveActor = 7;
  ResetBattleCounters();
  EXPECT_EQ(EnemyGroupNames[0], "");
  EXPECT_EQ(EnemyGroupNameCount, 0u);
  // The sprite counter restarts at 6, not at 0 like the other counters.
  EXPECT_EQ(NextBattleSprite, 6u);
  EXPECT_EQ(BattleFrameCounter, 0);
  EXPECT_EQ(ExclusiveTurnFrames, 0u);
  EXPECT_EQ(ExclusiveActor, 0);
}

TEST(ActionQueue, QueuesInFirstFreeEntriesAndDropsWhenFull) {
  ClearActionQueue();
  ClearBattleChars();
  for (uint16_t slot = 0; slot < 16; ++slot) {
    BattleChars[slot].SetU16(BattleChar::kIdWord, static_cast<uint16_t>(0x20 | slot));
  }
  QueueActorAction(BattleChars[7]);
  QueueActorAction(BattleChars[3]);
  EXPECT_EQ(ActionInProgress, 1);
  EXPECT_EQ(ActionQueue[0], 7);
  EXPECT_EQ(ActionQueue[1], 3);
  EXPECT_EQ(BattleChars[7].U8(BattleChar::kTactics), 0x80);
  // Leaving the queue makes a hole marked -1 and moves nobody up. Slot 3 keeps entry 1, and the
  // next actor queued, slot 9, takes entry 0.
  DequeueActorAction(BattleChars[7]);
  EXPECT_EQ(ActionQueue[0], -1);
  EXPECT_EQ(ActionInProgress, 1);
  QueueActorAction(BattleChars[9]);
  EXPECT_EQ(ActionQueue[0], 9);
  // The queue has 16 entries, and slots 9 and 3 hold two of them. One actor may be queued
  // repeatedly, and a call on a full queue changes no entry.
  for (int i = 0; i < 15; ++i) QueueActorAction(BattleChars[12]);  // 14 fit, one dropped
  EXPECT_EQ(std::count(ActionQueue.begin(), ActionQueue.end(), 12), 14);
  // A single call removes all 14 entries of slot 12. ActionInProgress falls to 0 once no actor is
  // left in the queue.
  DequeueActorAction(BattleChars[12]);
  DequeueActorAction(BattleChars[3]);
  DequeueActorAction(BattleChars[9]);
  EXPECT_EQ(ActionInProgress, 0);
  EXPECT_EQ(BattleChars[9].U8(BattleChar::kTactics), 0);
}

TEST(ActorStates, SettingAStateRestartsItsCounterAndMarksTheChange) {
  BattleChar c;
  c.SetU16(BattleChar::kStateFrame, 40);
  c.SetU16(BattleChar::kBattleFlags, 0x0201);
  SetActorState(c, 31);
  EXPECT_EQ(c.U8(BattleChar::kState), 31);
  EXPECT_EQ(c.U16(BattleChar::kStateFrame), 0);
  // From 0x0201 bit 0x0200 is cleared, 0x0010 is set as the mark of the change, and the unrelated
  // 0x0001 is kept.
  EXPECT_EQ(c.U16(BattleChar::kBattleFlags), 0x0011);
}

}  // namespace
}  // namespace zr3
