/*
 * Runs the per-frame updates of monsters 112 and 146 in a small staged battle and reads back HP,
 * states, counters, queue entries and logged casts. For 112 the parts in slots 6 to 10 drive the
 * body: a test changes their HP or flags, the body's update sums them, and a loss becomes a cast
 * of 79, either at once or through the queued state. For 146 the tests cover pose frames, queued
 * states, dying and the attack. Log, action queue and random state outlive a single case of a
 * loop, so a case clears what the one before it may have left.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "battle/actors/action_queue.h"
#include "battle/actors/monsters/monster_behaviours.h"
#include "tests/battle/actors/monsters/boss_world.h"

namespace zr3 {
namespace {

namespace S = ActorState;

// Monster 112's body in slot 11, its five parts of 100 HP in slots 6-10.
class Boss112Test : public BossWorld {
 protected:
  // The parts are worth 5 * 100 = 500, the same as the HP given to the body, so an untouched fight
  // shows no loss. The counter of 50 keeps the rest running through an update, so a change of
  // state comes from the reaction and not from the rest ending.
  void SetUp() override {
    BossWorld::SetUp();
    for (size_t s = 6; s <= 10; ++s) Enemy(s, {10 + static_cast<int32_t>(s) * 2, 12});
    body_ = &Boss(11, 112, {30, 5});
    SetHp(*body_, 500, 500);
    SetActorState(*body_, S::kRest);
    body_->SetU16(BC::kStateFrame, 50);
  }
  static BattleChar& Part(size_t s) { return BattleChars[s]; }
  BattleChar* body_ = nullptr;
};

TEST_F(Boss112Test, ALossOfAPartLowersTheBodysHpInTheSameFrameAndCasts79AtOnce) {
  UpdateBoss112(*body_);
  EXPECT_TRUE(Log().casts.empty());  // nothing lost
  EXPECT_EQ(body_->U32(BC::kHp), 500u);
  Part(7).SetU32(BC::kHp, 70);
  Part(10).SetU32(BC::kHp, 1);
  // The low control bits are set so that the check below can show the cast leaving only the
  // acts-alone bit.
  body_->SetU16(BC::kControl, 0x07);
  UpdateBoss112(*body_);
  // 100 + 70 + 100 + 100 + 1 = 371. Two parts lost HP in the same frame, yet a single reaction
  // answers both.
  EXPECT_EQ(body_->U32(BC::kHp), 371u);
  // A CastCall holds the caster's slot, the target's slot and the move, so the body casts 79 on
  // itself.
  EXPECT_EQ(Log().casts, (std::vector<CastCall>{{11, 11, 79}}));
  EXPECT_EQ(StateOf(*body_), S::kCastEnd);
  EXPECT_EQ(body_->U16(BC::kMove), 79);
  EXPECT_EQ(body_->U16(BC::kTarget), 11);
  EXPECT_EQ(body_->U16(BC::kControl), BattleControl::kActsAlone);
  EXPECT_EQ(ActionQueue[0], 11);
  EXPECT_EQ(ActionInProgress, 1);
}

TEST_F(Boss112Test, ABusyBodyQueuesTheReactionAndCastsItOnceItsQueuedStateMayBeTaken) {
  // The attack is not broken off: the HP falls at once, 40 + 4 * 100 = 440, but the cast is only
  // stored, as next state 5 with its move and target in the saved fields.
  SetActorState(*body_, S::kMeleeAttack);
  body_->SetU16(BC::kWait, 0);
  Part(6).SetU32(BC::kHp, 40);
  UpdateBoss112(*body_);
  EXPECT_EQ(body_->U32(BC::kHp), 440u);
  EXPECT_TRUE(Log().casts.empty());
  EXPECT_EQ(body_->U8(BC::kNextState), 5);
  EXPECT_EQ(body_->U16(BC::kSavedMove), 79);
  EXPECT_EQ(body_->U16(BC::kSavedTarget), 11);
  // Resting, it still keeps the queued state.
  SetActorState(*body_, S::kRest);
  body_->SetU16(BC::kStateFrame, 50);
  body_->SetU16(BC::kWait, 0);  // the attack's wait would end the frame before the queue
  UpdateBoss112(*body_);
  EXPECT_TRUE(Log().casts.empty());
  // Once it re-decides, the queued reaction is cast.
  SetActorState(*body_, S::kRedecide);
  body_->SetU16(BC::kWait, 0);  // the rest's count
  UpdateBoss112(*body_);
  EXPECT_EQ(Log().casts, (std::vector<CastCall>{{11, 11, 79}}));
  EXPECT_EQ(StateOf(*body_), S::kCastEnd);
  // Taking the queued state clears it, so the same loss is not answered a second time.
  EXPECT_EQ(body_->U8(BC::kNextState), 0);
}

// A reaction whose cast does not start takes the body out of the queue again: no effect would
// ever take it out, and while it stood queued only the queued participants would move. Its
// end of the cast then finds it unqueued and rests in the same frame.
TEST_F(Boss112Test, AReactionThatDoesNotStartLeavesTheQueueAndTheBattleGoesOn) {
  // A refused move is still logged as a call but does not start, so the log alone cannot tell the
  // two apart; the queue and the state have to.
  Log().refused.insert(79);
  Part(8).SetU32(BC::kHp, 0);
  UpdateBoss112(*body_);
  EXPECT_EQ(Log().casts, (std::vector<CastCall>{{11, 11, 79}}));
  EXPECT_EQ(body_->U8(BC::kTactics) & BattleTactics::kQueued, 0);
  EXPECT_EQ(ActionInProgress, 0);
  EXPECT_EQ(ActionQueue[0], kFreeQueueEntry);
  EXPECT_EQ(StateOf(*body_), S::kRest);
  EXPECT_EQ(body_->U8(BC::kNextState), 0);
}

// A loss in a busy state queues the reaction; in any other (a rest among them) it is cast at once.
TEST_F(Boss112Test, ALossQueuesTheReactionOnlyInTheBusyStates) {
  struct Case {
    uint8_t state;
    bool queued;
  };
  // State 13 is the odd one: a loss there is answered at once, although a reaction that is already
  // queued waits through it, as the test of the holding states shows.
  const Case cases[] = {{1, true},  {10, true}, {11, true}, {12, true}, {15, true},  {21, true},
                        {22, true}, {32, true}, {0, false}, {2, false}, {13, false}, {35, false}};
  // The part loses one more point before each case, from 99 in the first to 88 in the twelfth,
  // because the body reacts to a drop in the sum. A fixed value would be a loss in the first case
  // only.
  uint32_t hp = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.state));
    Log().casts.clear();
    // A case that casts leaves the body queued, and the next one has to start with no action in
    // progress.
    ClearActionQueue();
    SetActorState(*body_, c.state);
    body_->SetU16(BC::kStateFrame, 50);
    body_->SetU16(BC::kWait, 0);
    body_->SetU8(BC::kNextState, 0);
    Part(6).SetU32(BC::kHp, --hp);
    UpdateBoss112(*body_);
    EXPECT_EQ(Log().casts.empty(), c.queued);
    if (c.queued) {
      EXPECT_EQ(body_->U8(BC::kNextState), 5);
    }
  }
}

// In state 35 the body already stands queued for the effect being shown: the failed reaction
// takes out only its own entry, so the battle still waits for that effect.
TEST_F(Boss112Test, AReactionThatDoesNotStartWhileAnEffectRunsLeavesThatEffectQueued) {
  SetActorState(*body_, S::kCastAtOnce);
  QueueActorAction(*body_);
  Log().refused.insert(79);
  Part(8).SetU32(BC::kHp, 0);
  UpdateBoss112(*body_);
  EXPECT_EQ(Log().casts, (std::vector<CastCall>{{11, 11, 79}}));
  EXPECT_NE(body_->U8(BC::kTactics) & BattleTactics::kQueued, 0);
  EXPECT_EQ(ActionInProgress, 1);
  // A count of 0 would mean that the running effect lost its entry, and 2 that the failed reaction
  // left its own behind.
  EXPECT_EQ(std::count(ActionQueue.begin(), ActionQueue.end(), 11), 1);
  EXPECT_EQ(StateOf(*body_), S::kCastEnd);  // waiting for that effect's end
  DequeueActorAction(*body_);               // the effect ends
  UpdateBoss112(*body_);
  EXPECT_EQ(StateOf(*body_), S::kRest);
}

// The queued reaction is taken only outside the states that hold a queued state.
TEST_F(Boss112Test, AQueuedReactionWaitsThroughTheHoldingStates) {
  struct Case {
    uint8_t state;
    bool cast;
  };
  const Case cases[] = {{1, false},  {10, false}, {11, false}, {12, false}, {13, false},
                        {15, false}, {21, false}, {22, false}, {32, false}, {0, true},
                        {2, true},   {14, true},  {28, true},  {33, true},  {35, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.state));
    Log().casts.clear();
    SetActorState(*body_, c.state);
    body_->SetU16(BC::kStateFrame, 50);
    body_->SetU16(BC::kWait, 0);
    body_->SetU16(BC::kControl, 0);
    // The reaction is written straight into the queued fields and no part is hurt, so a cast here
    // can come only from the queue and not from a new loss.
    body_->SetU8(BC::kNextState, 5);
    body_->SetU16(BC::kSavedMove, 79);
    UpdateBoss112(*body_);
    EXPECT_EQ(Log().casts.size(), c.cast ? 1u : 0u);
    if (!c.cast) {
      EXPECT_EQ(body_->U8(BC::kNextState), 5);
    }
    ClearActionQueue();
  }
}

TEST_F(Boss112Test, ADyingPartHoldsTheSumBackAndFiveDefeatedPartsDefeatTheBody) {
  // While the part is dying its zero HP is not taken over: the sum would be 400, but the body
  // keeps 500 and casts nothing.
  Part(6).SetU32(BC::kHp, 0);
  Part(6).SetU16(BC::kBattleFlags, BattleFlag::kDying);
  UpdateBoss112(*body_);
  EXPECT_EQ(body_->U32(BC::kHp), 500u);
  EXPECT_TRUE(Log().casts.empty());
  // Parts 7 to 10 keep their 100 HP throughout, so the body's defeat depends on the dead flag of
  // all five and not on the sum.
  for (size_t s = 6; s <= 9; ++s) Part(s).SetU16(BC::kBattleFlags, BattleFlag::kDead);
  UpdateBoss112(*body_);
  EXPECT_EQ(body_->U16(BC::kBattleFlags) & BattleFlag::kDead, 0);
  Part(10).SetU16(BC::kBattleFlags, BattleFlag::kDead);
  // An unchanged counter shows that the update returns before the step of the body's state.
  const uint16_t counter = CounterOf(*body_);
  UpdateBoss112(*body_);
  EXPECT_NE(body_->U16(BC::kBattleFlags) & BattleFlag::kDead, 0);
  EXPECT_EQ(CounterOf(*body_), counter);  // it stops there
}

TEST_F(Boss112Test, DuringAnotherTurnOnlyTheForcedStatesGoOn) {
  ExclusiveTurnFrames = 4;
  ExclusiveActor = 0;
  UpdateBoss112(*body_);
  EXPECT_EQ(CounterOf(*body_), 50);  // resting holds
  SetActorState(*body_, S::kKnockedUp);
  UpdateBoss112(*body_);
  EXPECT_EQ(body_->U8(BC::kHopFrame), 1);
}

using Boss146Test = BossWorld;

TEST_F(Boss146Test, ItStepsItsPoseGroupEachFrameUnlessAsleepStoppedStoneOrEndingACast) {
  struct Case {
    int32_t frame;
    uint32_t status;
    uint8_t state;
    int32_t frame_after;
  };
  // The frame moves on by 4 and wraps at 12, which changes the group but keeps the place within
  // it: 5 gives 9, and 9 gives 13 - 12 = 1. Deep sleep does not stop it, though plain sleep does.
  const Case cases[] = {
      {0, 0, 8, 4},
      {5, 0, 8, 9},
      {9, 0, 8, 1},
      {11, 0, 8, 3},
      {5, BattleStatus::kAsleep, 8, 5},
      {5, BattleStatus::kPetrified, 8, 5},
      {5, BattleStatus::kStopped, 8, 5},
      {5, BattleStatus::kDeepSleep, 8, 9},
      {5, 0, S::kCastEnd, 5},
  };
  for (const Case& c : cases) {
    ClearSlots();
    BattleChar& boss = Boss(6, 146, {20, 5});
    boss.SetU8(BC::kState, c.state);
    boss.SetU32(BC::kStatus, c.status);
    boss.SetU8(BC::kTactics, BattleTactics::kQueued);  // keeps state 32 where it is
    SetSpriteField(6, EffectField::kFrame, c.frame);
    UpdateBoss146(boss);
    EXPECT_EQ(FrameOf(6), c.frame_after) << c.frame << " " << c.status;
    // The bit is expected in the held cases as well, so it may not depend on the frame being
    // stepped.
    EXPECT_NE(Field(6, EffectField::kAttributes) & 0x800, 0);
  }
}

TEST_F(Boss146Test, AQueuedStateWaitsThroughTheHoldingStates) {
  struct Case {
    uint8_t state;
    bool holds;
  };
  // States 14 and 35 hold a queued state here, while monster 112 takes its queued reaction in
  // both, so the two bosses cannot share one list.
  const Case cases[] = {{1, true},  {10, true},  {11, true},  {12, true},  {13, true}, {14, true},
                        {15, true}, {21, true},  {22, true},  {32, true},  {35, true}, {0, false},
                        {2, false}, {16, false}, {20, false}, {28, false}, {33, false}};
  for (const Case& c : cases) {
    ClearSlots();
    BattleChar& boss = Boss(6, 146, {20, 5});
    boss.SetU8(BC::kState, c.state);
    boss.SetU16(BC::kStateFrame, 50);
    boss.SetU16(BC::kTarget, 0);
    boss.SetU8(BC::kNextState, 8);
    UpdateBoss146(boss);
    SCOPED_TRACE(static_cast<int>(c.state));
    EXPECT_EQ(boss.U8(BC::kNextState), c.holds ? 8 : 0);
    if (!c.holds) {
      EXPECT_EQ(boss.U16(BC::kTarget), BC::kNone);
    }
  }
}

TEST_F(Boss146Test, ItStartsDyingAtOnceEvenDuringAnotherTurn) {
  BattleChar& boss = Boss(6, 146, {20, 5});
  boss.SetU8(BC::kState, 8);
  boss.SetU32(BC::kHp, 0);
  ExclusiveTurnFrames = 4;
  ExclusiveActor = 0;
  // Member 0 still has the turn at this call, so the HP test has to be reached whoever's turn it
  // is.
  UpdateBoss146(boss);
  EXPECT_EQ(StateOf(boss), S::kDying);
  EXPECT_NE(boss.U16(BC::kBattleFlags) & BattleFlag::kDying, 0);
}

TEST_F(Boss146Test, TheAttackShowsItsFramesByFacingAndEndsAfter64) {
  BattleChar& boss = Boss(6, 146, {20, 5});
  Member(0, {17, 5});  // out of reach
  boss.SetU16(BC::kTarget, 0);
  SetActorState(boss, S::kMeleeAttack);
  SetSpriteField(6, EffectField::kFacing, 4);
  // Facing 4 adds 2 and the attack poses begin at 24, so the frames run 26, 30, 34 and then 26
  // again. The target is three cells away, which keeps a blow from disturbing the sequence.
  for (uint16_t counter = 0; counter < 64; ++counter) {
    Boss146Attack(boss);
    ASSERT_EQ(FrameOf(6), 2 + 24 + (counter % 3) * 4) << counter;
    ASSERT_EQ(CounterOf(boss), counter + 1);
    ASSERT_EQ(boss.U16(BC::kWait), 1);
  }
  EXPECT_TRUE(Log().sounds.empty());
  // This call ends the attack with a rest counter of 7 * 5 = 35 and folds the attack frame back
  // below 16: 64 % 3 = 1 gives 30, and 30 % 16 = 14.
  Boss146Attack(boss);  // 64 counts to 65
  EXPECT_EQ(StateOf(boss), S::kRest);
  EXPECT_EQ(CounterOf(boss), 7 * 5);
  EXPECT_EQ(FrameOf(6), (2 + 24 + (64 % 3) * 4) % 16);
}

TEST_F(Boss146Test, TheBlowKnocksTheTargetBackForAShortOrALongWhile) {
  struct Case {
    bool short_draw;  // Random(10) below 4
    uint16_t counter;
  };
  for (const Case c : {Case{true, 2}, Case{false, 40}}) {
    ClearSlots();
    Log() = ActionLog();
    BattleChar& t = Member(0, {19, 5});
    t.SetU8(BC::kState, S::kPursue);
    BattleChar& boss = Boss(6, 146, {20, 5});
    boss.SetU16(BC::kTarget, 0);
    boss.SetU16(BC::kAttack, 40);
    SetActorState(boss, S::kMeleeAttack);
    // This routine counts before it acts, so the blow at 32 belongs to the call that finds 31.
    boss.SetU16(BC::kStateFrame, 31);
    // The blow draws from 1, from 1 and from 10. The third draw sets the length: 0 to 3 leaves the
    // target's counter at 2, 4 to 9 at 40.
    SeekDraws({1, 1, 10},
              [&](const std::vector<uint16_t>& d) { return (d[2] < 4) == c.short_draw; });
    Boss146Attack(boss);
    EXPECT_EQ(Log().sounds.front(), 23);
    EXPECT_EQ(t.U32(BC::kHp), 60u);
    // The attack value must read the same after the blow, or later blows would start from a
    // changed one.
    EXPECT_EQ(boss.U16(BC::kAttack), 40);
    EXPECT_EQ(Log().casts, (std::vector<CastCall>{{6, 0, 58}}));
    EXPECT_EQ(StateOf(t), S::kKnockedBack);
    EXPECT_NE(t.U16(BC::kBattleFlags) & BattleFlag::kKnockedBack, 0);
    EXPECT_EQ(t.U16(BC::kWait), 2);
    EXPECT_EQ(CounterOf(t), c.counter);
  }
}

}  // namespace
}  // namespace zr3
