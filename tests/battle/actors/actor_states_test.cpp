/*
 * Checks how battle participants move from state to state, frame by frame. UpdateBattleActors goes
 * through them in slot order and UpdateBattleActor handles a single one: it may take up a standing
 * command or a queued next state before the state's handler from ActorStateTable runs, while
 * StepActorState runs the handler without taking up commands. State, target, move and counters
 * belong to the participant, but the handler table, decision routine, action queue, exclusive turn
 * and frame counter are shared globals. Where a real handler would hide what is being checked, the
 * tests put a stub or recorder in the table, and the fixture restores it.
 */
#include "battle/actors/actor_states.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "battle/actors/action_queue.h"
#include "battle/actors/actor_state_table.h"
#include "battle/actors/battle_counters.h"
#include "tests/support/combat_world.h"

namespace zr3 {
namespace {

using BC = BattleChar;
using GS = GameState;
namespace S = ActorState;
constexpr uint16_t kParty = BC::kPartySide;
constexpr uint16_t kEnemy = BC::kEnemySide;

// The recording lambda captures nothing, so the list has static storage and SetUp must empty it
// before each test.
std::vector<int>& Decided() {
  static std::vector<int> slots;
  return slots;
}

class ActorStatesTest : public CombatTest {
 protected:
  void SetUp() override {
    CombatTest::SetUp();
    saved_table_ = ActorStateTable;
    saved_decide_ = DecideActionRoutine;
    // The low four bits of the id word are the slot.
    DecideActionRoutine = [](BC& a) { Decided().push_back(a.U16(BC::kIdWord) & 15); };
    Decided().clear();
    // The queue, the exclusive turn and the frame counter outlive a test; a leftover entry would
    // hold actors in their end states or stop others from acting.
    ClearActionQueue();
    ExclusiveTurnFrames = 0;
    BattleFrameCounter = 0;
  }
  void TearDown() override {
    ActorStateTable = saved_table_;
    DecideActionRoutine = saved_decide_;
    CombatTest::TearDown();
  }
  // A participant that takes part in the actor update: an id of its own, in state s.
  static BC& Actor(size_t slot, uint16_t side, FieldCell c, uint8_t state) {
    BC& a = Fighter(slot, side, c);
    a.SetU8(BC::kState, state);
    return a;
  }

 private:
  // A copy of the whole table, so a test may replace any handler without undoing it itself.
  std::array<ActorStateHandler, kActorStateCount> saved_table_{};
  ActorStateHandler saved_decide_ = nullptr;
};

TEST_F(ActorStatesTest, AStandingCommandIsTakenUpUnlessItIsAlreadyRunning) {
  struct Case {
    uint8_t state;
    uint16_t target, move;
    bool taken;
  };
  // The command is attack, target 7, move 0. A pursuit of 7 with move 0 already carries it out; a
  // different target or move makes it a new order.
  const Case cases[] = {
      {S::kPursue, 7, 0, false},  // running the attack command on its target
      {S::kCasting, 7, 0, false},      {S::kPursue, 8, 0, true},  // another target
      {S::kPursue, 7, 3, true},                                   // another move
      {S::kReady, 7, 0, true},         {S::kRest, 8, 0, false},   // resting is not interrupted
      {S::kKnockedBack, 8, 0, false},                             // nor sliding
      {S::kMeleeAttack, 8, 0, false},                             // nor attacking
      {S::kComboCasting, 7, 5, false}, {S::kStandUp, 8, 0, true}, {39, 8, 0, true},
  };
  for (const Case& c : cases) {
    BC& a = Actor(0, kParty, {5, 5}, c.state);
    a.SetU16(BC::kTarget, c.target);
    a.SetU16(BC::kMove, c.move);
    // With the automatic bit set, a frame that does not take up the command calls the decision
    // routine. An empty list therefore shows that the command was taken, and a filled one that it
    // was not.
    a.SetU16(BC::kControl, BattleControl::kAutomatic);
    // A pending next state that must be dropped when the command is taken.
    a.SetU8(BC::kNextState, S::kRest);
    SetActorCommand(a, S::kAttackCommand, 7, 0);
    Decided().clear();
    UpdateBattleActor(a);
    // Taken: the command state runs at once (state 4 leads to 20 on the command's target), and
    // the automatic decisions are off.
    EXPECT_EQ(Decided().empty(), c.taken) << int{c.state};
    if (c.taken) {
      EXPECT_EQ(a.U8(BC::kState), S::kPursue);
      EXPECT_EQ(a.U16(BC::kTarget), 7);
      EXPECT_EQ(a.U16(BC::kSavedTarget), 0xFFFF);
      EXPECT_EQ(a.U8(BC::kNextState), 0);
      EXPECT_EQ(a.U16(BC::kControl), BattleControl::kApproaching);
    }
  }
}

TEST_F(ActorStatesTest, AKnockedBackAttackerGoesBackToItsCommandWhenTheSlideEnds) {
  // The slide's end as the action states make it: re-decide (state 2).
  ActorStateTable[S::kKnockedBack] = [](BC& a) {
    // Counts the slide down by one a frame. With a count of 1, the first update brings it to 0,
    // the second moves to re-deciding and the third takes up the command again.
    if (a.U16(BC::kStateFrame) > 0) {
      a.SetU16(BC::kStateFrame, static_cast<uint16_t>(a.U16(BC::kStateFrame) - 1));
      return;
    }
    SetActorState(a, S::kRedecide);
    // The push saved the pursuit as next state. Clearing it here means the return to pursuit has
    // to come from the standing command.
    a.SetU8(BC::kNextState, 0);
  };
  BC& a = Actor(0, kParty, {5, 5}, S::kPursue);
  a.SetU16(BC::kTarget, 7);
  SetActorCommand(a, S::kAttackCommand, 7, 0);
  PushActorState(a, S::kKnockedBack);
  // Set after the push, because PushActorState starts the new state's count at 0.
  a.SetU16(BC::kStateFrame, 1);
  EXPECT_EQ(a.U8(BC::kNextState), S::kPursue);
  UpdateBattleActor(a);
  EXPECT_EQ(a.U8(BC::kState), S::kKnockedBack);
  UpdateBattleActor(a);
  EXPECT_EQ(a.U8(BC::kState), S::kRedecide);
  UpdateBattleActor(a);
  EXPECT_EQ(a.U8(BC::kState), S::kPursue);
  EXPECT_EQ(a.U16(BC::kTarget), 7);
  EXPECT_EQ(a.U16(BC::kControl) & BattleControl::kAutomatic, 0);
}

TEST_F(ActorStatesTest, AQueuedNextStateWaitsForTheStatesThatKeepIt) {
  // The action states' own steps would end some of these states; here they stand still.
  const auto table = ActorStateTable;
  // States 1, 13 and 32 are in the list below but keep their usual handlers.
  for (const uint8_t s : {10, 11, 12, 14, 15, 21, 22, 35}) {
    ActorStateTable[s] = [](BC&) {};
  }
  const uint8_t keeping[] = {1, 10, 11, 12, 13, 14, 15, 21, 22, 32, 35};
  for (const uint8_t state : keeping) {
    BC& a = Actor(0, kParty, {5, 5}, state);
    // Keeps a state that counts down from running out during the one update.
    a.SetU16(BC::kStateFrame, kHoldForever);
    a.SetU8(BC::kTactics, BattleTactics::kQueued);
    SetActorNextState(a, S::kRest);
    UpdateBattleActor(a);
    EXPECT_EQ(a.U8(BC::kState), state);
    EXPECT_EQ(a.U8(BC::kNextState), S::kRest) << int{state};
  }
  // When the melee attack has ended (state 0 here), the next state is taken at the next frame
  // and runs at once.
  BC& a = Actor(0, kParty, {5, 5}, S::kMeleeAttack);
  a.SetU16(BC::kTarget, 7);
  SetActorNextState(a, S::kRest);
  UpdateBattleActor(a);
  // Ends the attack by hand. The count of 5 must not delay the queued rest, which starts in this
  // same update and drops target 7.
  a.SetU8(BC::kState, S::kReady);
  a.SetU16(BC::kStateFrame, 5);
  UpdateBattleActor(a);
  EXPECT_EQ(a.U8(BC::kState), S::kRest);
  EXPECT_EQ(a.U8(BC::kNextState), 0);
  EXPECT_EQ(a.U16(BC::kTarget), 0xFFFF);
  // Held by a script, only the magic command of move 146 is taken.
  BC& held = Actor(1, kParty, {8, 5}, S::kHeld);
  SetActorNextState(held, S::kRest);
  UpdateBattleActor(held);
  EXPECT_EQ(held.U8(BC::kState), S::kHeld);
  SetActorNextState(held, S::kMagicCommand);
  // Move 145 leaves the order pending. Once the saved move is 146 the same next state is taken,
  // and the saved move and target become the current ones.
  held.SetU16(BC::kSavedMove, 145);
  UpdateBattleActor(held);
  EXPECT_EQ(held.U8(BC::kState), S::kHeld);
  held.SetU16(BC::kSavedMove, 146);
  held.SetU16(BC::kSavedTarget, 6);
  UpdateBattleActor(held);
  EXPECT_EQ(held.U8(BC::kState), S::kPrepareMagic);
  EXPECT_EQ(held.U16(BC::kMove), 146);
  EXPECT_EQ(held.U16(BC::kTarget), 6);
  ActorStateTable = table;
}

TEST_F(ActorStatesTest, PoisonAndRegenerationTickOnTheirFrames) {
  struct Case {
    uint32_t status, hp, max_hp;
    int32_t frame;
    uint32_t after;
    uint32_t shown_flags;
  };
  // Poison ticks at frames 180 and 360 and takes max HP / 20, kept between 1 and 15: 400 / 20 = 20
  // becomes 15, so 100 falls to 85. Regeneration ticks at 100 and 300 but not at 200, and gives at
  // most 5: 300 / 50 = 6 becomes 5.
  const Case cases[] = {
      {0x0001, 100, 19, 180, 99, BattleHud::kDamage},   // max HP / 20 is 0: at least 1
      {0x0001, 100, 400, 180, 85, BattleHud::kDamage},  // 20: at most 15
      {0x0001, 300, 200, 360, 290, BattleHud::kDamage},
      {0x0001, 3, 400, 180, 0, BattleHud::kDamage},  // down to 0: the death check takes it
      {0x0001, 100, 400, 179, 100, 0},
      {0x0001, 0, 400, 180, 0, 0},                     // nothing at HP 0
      {0x4000, 90, 100, 100, 92, BattleHud::kHeal},    // max HP / 50
      {0x4000, 290, 300, 300, 295, BattleHud::kHeal},  // at most 5
      {0x4000, 299, 300, 100, 300, BattleHud::kHeal},  // at most the room left
      {0x4000, 90, 100, 200, 90, 0},
  };
  for (const Case& c : cases) {
    // A fresh HUD, so that damage or heal flags of the case before do not linger.
    BattleHudObject = BattleHud();
    BC& a = Actor(7, kEnemy, {5, 5}, S::kRest);
    a.SetU16(BC::kStateFrame, kHoldForever);
    a.SetU32(BC::kStatus, c.status);
    a.SetU32(BC::kHp, c.hp);
    a.SetU32(BC::kMaxHp, c.max_hp);
    // The update counts the frame before it checks for ticks, so it runs as frame c.frame.
    BattleFrameCounter = c.frame - 1;
    UpdateBattleActors();
    EXPECT_EQ(a.U32(BC::kHp), c.after) << c.status << " " << c.max_hp << " " << c.frame;
    EXPECT_EQ(BattleHudObject.At(7).flags & (BattleHud::kDamage | BattleHud::kHeal), c.shown_flags);
    if (c.shown_flags != 0) {
      // The HUD shows the HP really lost or gained as a positive number. HP 3 poisoned for 15
      // shows 3; 299 of 300 shows a gain of 1. The values are unsigned, hence the choice of which
      // to subtract.
      EXPECT_EQ(BattleHudObject.At(7).amount,
                static_cast<int32_t>(c.hp > c.after ? c.hp - c.after : c.after - c.hp));
      EXPECT_EQ(EnemyPanelValue(7), static_cast<int32_t>(c.after));
    }
    // The same update that brings HP to 0 also starts the death.
    if (c.after == 0 && c.hp > 0) {
      EXPECT_EQ(a.U8(BC::kState), S::kDying);
    }
  }
}

TEST_F(ActorStatesTest, PoisonFlashesAndMirrorsTheSharedBody) {
  BC& shared = Actor(15, kEnemy, {20, 5}, S::kHeld);
  shared.SetU16(BC::kCharId, 0xFFFF);  // not run by the update
  BC& part = Actor(8, kEnemy, {5, 5}, S::kHeld);
  part.SetU16(BC::kBattleFlags, BattleFlag::kSharesHp);
  part.SetU32(BC::kStatus, BattleStatus::kPoison);
  part.SetU32(BC::kMaxHp, 200);
  // The next frame is 180, a poison tick: 200 / 20 = 10 off the part. The shared body in slot 15
  // gets the part's new HP and shows the same loss, though it is not updated itself.
  BattleFrameCounter = 179;
  UpdateBattleActors();
  EXPECT_EQ(part.U32(BC::kHp), 90u);
  EXPECT_EQ(part.U16(BC::kFlashColour), 64);
  EXPECT_EQ(part.U8(BC::kFlashFrames), 6);
  EXPECT_EQ(shared.U32(BC::kHp), 90u);
  EXPECT_EQ(Shown(15), 10);
}

TEST_F(ActorStatesTest, TheFirstParticipantToStartAnActionStopsTheFrame) {
  // Move 1 stands for starting an action, so the test can switch that off later by clearing the
  // move.
  ActorStateTable[S::kPursue] = [](BC& a) {
    if (a.U16(BC::kMove) == 1) QueueActorAction(a);
  };
  BC& first = Actor(2, kParty, {5, 5}, S::kPursue);
  first.SetU16(BC::kMove, 1);
  BC& later = Actor(9, kEnemy, {9, 5}, S::kPursue);
  later.SetU16(BC::kWait, 3);
  BC& before = Actor(1, kParty, {3, 5}, S::kPursue);
  before.SetU16(BC::kWait, 3);
  // Slot 1 comes first and counts its wait from 3 to 2. Slot 2 then queues its action, which ends
  // the pass, so slot 9 keeps its 3.
  UpdateBattleActors();
  EXPECT_EQ(before.U16(BC::kWait), 2);
  EXPECT_EQ(later.U16(BC::kWait), 3);
  EXPECT_EQ(ActionInProgress, 1);
  // While the action is shown only the queued participants move on, in queue order.
  first.SetU16(BC::kMove, 0);
  first.SetU16(BC::kWait, 1);
  QueueActorAction(later);
  // The queue holds slots 2 and 9, whose waits go from 1 to 0 and from 3 to 2. Slot 1 is not
  // queued and stays at 2.
  UpdateQueuedActors();
  EXPECT_EQ(first.U16(BC::kWait), 0);
  EXPECT_EQ(later.U16(BC::kWait), 2);
  EXPECT_EQ(before.U16(BC::kWait), 2);
}

TEST_F(ActorStatesTest, OnlyTheExclusiveActorActsExceptTheDyingSlidingAndHopping) {
  // Static because the recording handler captures nothing; cleared by hand since it survives the
  // test.
  static std::vector<int> stepped;
  stepped.clear();
  const auto record = [](BC& a) { stepped.push_back(a.U16(BC::kIdWord) & 15); };
  for (const uint8_t s : {S::kPursue, S::kDying, S::kKnockedBack, S::kKnockedUp, S::kVanish}) {
    ActorStateTable[s] = record;
  }
  Actor(0, kParty, {3, 3}, S::kPursue);
  Actor(1, kParty, {5, 3}, S::kPursue);
  Actor(2, kParty, {7, 3}, S::kKnockedUp);
  Actor(6, kEnemy, {3, 9}, S::kDying).SetU32(BC::kHp, 1);
  Actor(7, kEnemy, {5, 9}, S::kVanish);
  Actor(8, kEnemy, {7, 9}, S::kKnockedBack);
  ExclusiveTurnFrames = 30;
  ExclusiveActor = 1;
  UpdateBattleActors();
  // Slot 0 pursues and is left out. Slot 1 pursues too but owns the turn; the other four are
  // stepped because of their states.
  EXPECT_EQ(stepped, (std::vector<int>{1, 2, 6, 7, 8}));
  // Statuses that stop acting leave only the dying, sliding and vanishing their step.
  stepped.clear();
  ExclusiveTurnFrames = 0;
  for (BC& a : BattleChars) {
    if (Occupied(a)) a.SetU32(BC::kStatus, BattleStatus::kAsleep);
  }
  UpdateBattleActors();
  // The exclusive turn is over, yet slot 1 no longer steps. Slot 2, knocked up, was stepped during
  // another's turn but is stopped by sleep.
  EXPECT_EQ(stepped, (std::vector<int>{6, 7, 8}));
}

// PushActorState puts an interrupting state on top of the current one and keeps state, target and
// move for the return. A cast is not kept, so nothing is left to go back to.
TEST_F(ActorStatesTest, PushingKeepsTheStateUnlessCasting) {
  BC& a = Actor(0, kParty, {5, 5}, S::kPursue);
  a.SetU16(BC::kTarget, 7);
  a.SetU16(BC::kMove, 12);
  a.SetU16(BC::kStateFrame, 9);
  a.SetU16(BC::kBattleFlags, 0);
  PushActorState(a, S::kKnockedUp);
  EXPECT_EQ(a.U8(BC::kState), S::kKnockedUp);
  EXPECT_EQ(a.U16(BC::kStateFrame), 0);
  EXPECT_EQ(a.U8(BC::kNextState), S::kPursue);
  EXPECT_EQ(a.U16(BC::kSavedTarget), 7);
  EXPECT_EQ(a.U16(BC::kSavedMove), 12);
  EXPECT_EQ(a.U16(BC::kBattleFlags), 0);
  // The first push left a pursuit of target 7 with move 12 in the saved fields. Pushing out of a
  // cast must wipe them, or the actor would resume that older order.
  a.SetU8(BC::kState, S::kCasting);
  PushActorState(a, S::kKnockedBack);
  EXPECT_EQ(a.U8(BC::kNextState), 0);
  EXPECT_EQ(a.U16(BC::kSavedTarget), 0xFFFF);
  EXPECT_EQ(a.U16(BC::kSavedMove), 0);
  ClearActorCommand(a);
  EXPECT_EQ(a.U8(BC::kCommand), 0);
  EXPECT_EQ(a.U16(BC::kCommandTarget), 0xFFFF);
  EXPECT_EQ(a.U16(BC::kCommandParam), 0);
}

TEST_F(ActorStatesTest, ARestLastsFourFramesACountThenActsAgain) {
  struct Case {
    uint16_t control;
    uint8_t then;
  };
  // After the rest, an actor that acts alone decides anew and loses its approaching bit; the other
  // goes back to pursuing and keeps it.
  for (const Case c : {Case{0, S::kPursue}, Case{BattleControl::kActsAlone, S::kRedecide}}) {
    BC& a = Actor(0, kParty, {5, 5}, S::kRest);
    a.SetU16(BC::kStateFrame, 2);
    a.SetU16(BC::kControl, c.control | BattleControl::kApproaching);
    SetActorField(0, GS::kActorPattern, 4 * 7 + 2);
    int frames = 0;
    // The limit of 20 makes a rest that does not end fail the test and not hang it.
    while (a.U8(BC::kState) == S::kRest && frames < 20) {
      UpdateBattleActor(a);
      ++frames;
    }
    EXPECT_EQ(frames, 9);  // two counts of four frames, then the step that ends it
    EXPECT_EQ(a.U8(BC::kState), c.then);
    EXPECT_EQ(a.U16(BC::kControl) & BattleControl::kApproaching,
              c.then == S::kPursue ? BattleControl::kApproaching : 0);
    // Facing 2 is kept while pose 7 gives way to pose 3: pattern 30 becomes 14.
    EXPECT_EQ(ActorField(0, GS::kActorPattern), 12 + 2);  // back to the walk set
  }
  BC& held = Actor(1, kParty, {8, 5}, S::kRest);
  held.SetU16(BC::kStateFrame, kHoldForever);
  for (int i = 0; i < 100; ++i) UpdateBattleActor(held);
  EXPECT_EQ(held.U8(BC::kState), S::kRest);
  // The hold value is not counted down, so such a rest lasts until something else ends it.
  EXPECT_EQ(held.U16(BC::kStateFrame), kHoldForever);
}

TEST_F(ActorStatesTest, TheEndsOfActionsWaitForTheQueueThenRestBySpeedClass) {
  struct Case {
    uint8_t state;
    int factor;
  };
  // The rest is the speed class times the factor: 7 * 6 = 42 counts after an action, 7 * 12 = 84
  // after standing up.
  for (const Case c : {Case{S::kCastEnd, 6}, Case{S::kActionEnd, 6}, Case{S::kItemEnd, 6},
                       Case{S::kStandUp, 12}}) {
    BC& a = Actor(0, kParty, {5, 5}, c.state);
    a.SetU8(BC::kSpeedClass, 7);
    a.SetU16(BC::kTarget, 6);
    a.SetU16(BC::kControl, 0x0006);
    SetActorField(0, GS::kActorFlags, 0x02);
    // While the actor is in the action queue its end state must not finish, or it would rest while
    // its action is still shown.
    QueueActorAction(a);
    UpdateBattleActor(a);
    EXPECT_EQ(a.U8(BC::kState), c.state);
    DequeueActorAction(a);
    SetActorCommand(a, S::kAttackCommand, 6, 0);
    a.SetU16(BC::kControl, 0x0006);
    // Steps the handler directly. A full update could take up the standing command first, and the
    // end state would not get to run.
    StepActorState(a);
    EXPECT_EQ(a.U8(BC::kState), S::kRest) << int{c.state};
    EXPECT_EQ(a.U16(BC::kStateFrame), 7 * c.factor);
    EXPECT_EQ(a.U16(BC::kControl), BattleControl::kActsAlone);
    EXPECT_EQ(a.U16(BC::kTarget), 0xFFFF);
    // Body flag 0x02 is dropped at the end of a cast and left alone by the other three ends.
    EXPECT_EQ(ActorField(0, GS::kActorFlags), c.state == S::kCastEnd ? 0 : 0x02);
    // Standing up also forgets the standing command; after the other ends it remains to be taken
    // up again.
    EXPECT_EQ(a.U8(BC::kCommand), c.state == S::kStandUp ? 0 : S::kAttackCommand);
  }
}

TEST_F(ActorStatesTest, RecoveringGainsEvery64FramesUntilSixtyPercent) {
  BC& a = Actor(7, kEnemy, {5, 5}, S::kRecover);
  a.SetU32(BC::kMaxHp, 400);
  a.SetU32(BC::kHp, 230);
  a.SetU8(BC::kSpeedClass, 3);
  // These 63 steps must change nothing; the gain comes with the 64th.
  for (int frame = 1; frame < 64; ++frame) StepActorState(a);
  EXPECT_EQ(a.U32(BC::kHp), 230u);
  EXPECT_EQ(a.U8(BC::kState), S::kRecover);
  StepActorState(a);
  EXPECT_EQ(a.U32(BC::kHp), 240u);  // max HP / 40, at most 10
  EXPECT_EQ(a.U16(BC::kFlashColour), 261);
  EXPECT_EQ(a.U8(BC::kState), S::kRest);  // 240 is exactly 60 %
  // Speed class 3 * 4, a shorter rest than the ones after actions.
  EXPECT_EQ(a.U16(BC::kStateFrame), 12);
  EXPECT_EQ(EnemyPanelValue(7), 240);
}

TEST_F(ActorStatesTest, TheCommandStatesTakeTheirSavedOrders) {
  BC& a = Actor(0, kParty, {5, 5}, S::kMagicCommand);
  a.SetU16(BC::kSavedTarget, 9);
  a.SetU16(BC::kSavedMove, 13);
  // Left over from a move to a cell. The magic command has to clear it, because its target 9 is a
  // participant.
  a.SetU8(BC::kTactics, BattleTactics::kTargetIsCell);
  StepActorState(a);
  EXPECT_EQ(a.U8(BC::kState), S::kPrepareMagic);
  EXPECT_EQ(a.U16(BC::kTarget), 9);
  EXPECT_EQ(a.U16(BC::kMove), 13);
  // The saved order is used up once it has become the current one.
  EXPECT_EQ(a.U16(BC::kSavedMove), 0);
  EXPECT_EQ(a.U16(BC::kSavedTarget), 0xFFFF);
  EXPECT_EQ(a.U8(BC::kTactics), 0);
  EXPECT_EQ(a.U16(BC::kControl), BattleControl::kApproaching);

  a.SetU8(BC::kState, S::kMoveCommand);
  // For a move command the target is a cell, so the step also sets the tactics bit that says how
  // to read it.
  a.SetU16(BC::kSavedTarget, 0x0A0B);
  StepActorState(a);
  EXPECT_EQ(a.U8(BC::kState), S::kReady);
  EXPECT_EQ(a.U16(BC::kTarget), 0x0A0B);
  EXPECT_EQ(a.U8(BC::kTactics), BattleTactics::kTargetIsCell);

  a.SetU8(BC::kState, S::kCountdown);
  // A count of 0 ends the countdown at this step: the actor pursues with the three low control
  // bits set.
  a.SetU16(BC::kStateFrame, 0);
  StepActorState(a);
  EXPECT_EQ(a.U8(BC::kState), S::kPursue);
  EXPECT_EQ(a.U16(BC::kControl), 0x0007);
}

// The magic, item and move commands are not taken up again while their running state (30, 34,
// 7) carries out the same order; another move is a new order. The end of an action (33) and
// the states past 37 are interrupted, the end of a cast (32) and the held state (37) are not.
TEST_F(ActorStatesTest, EachCommandKnowsItsRunningStateAndWhichStatesItInterrupts) {
  // Empty handlers keep the preparation and the item use from changing state after the command
  // check.
  for (const uint8_t s : {S::kPrepareMagic, S::kUseItem}) ActorStateTable[s] = [](BC&) {};
  struct Case {
    uint8_t command, state;
    uint16_t move;
    bool taken;
  };
  // The command is target 7, move 13. The two end states with move 13 are taken although the order
  // is equal, since they are not the command's running state. The last two rows use move 14, so
  // there the refusal comes from the state and not from an equal order.
  const Case cases[] = {
      {S::kMagicCommand, S::kPrepareMagic, 13, false},
      {S::kMagicCommand, S::kPrepareMagic, 14, true},
      {S::kItemCommand, S::kUseItem, 13, false},
      {S::kItemCommand, S::kUseItem, 14, true},
      {S::kMoveCommand, S::kMoveRunning, 13, false},
      {S::kMoveCommand, S::kMoveRunning, 14, true},
      {S::kMagicCommand, S::kActionEnd, 13, true},
      {S::kMagicCommand, S::kItemEnd, 13, true},
      {S::kMagicCommand, S::kCastEnd, 14, false},
      {S::kMagicCommand, S::kHeld, 14, false},
  };
  for (const Case& c : cases) {
    BC& a = Actor(0, kParty, {5, 5}, c.state);
    a.SetU16(BC::kTarget, 7);
    a.SetU16(BC::kMove, c.move);
    // As above, the decision routine is called just when the command is not taken up.
    a.SetU16(BC::kControl, BattleControl::kAutomatic);
    SetActorCommand(a, c.command, 7, 13);
    Decided().clear();
    UpdateBattleActor(a);
    EXPECT_EQ(Decided().empty(), c.taken) << int{c.command} << " in " << int{c.state};
  }
}

// Standing and resting use the walk cycle's period 14; a walker's approach step period 8, or 14
// when it is slow by behaviour (on an odd tick: a slow walker moves only then).
TEST_F(ActorStatesTest, ReadyAndRestingBodiesCycleAt14AndWalkersAt8) {
  const auto period = [] { return ActorField(0, GS::kActorAnimPeriod); };
  BC& a = Actor(0, kParty, {5, 5}, S::kReady);
  // Period 3 is neither 8 nor 14, so the expected value must have been written by the step.
  SetActorField(0, GS::kActorAnimPeriod, 3);
  StepActorState(a);
  EXPECT_EQ(period(), 14);
  a.SetU8(BC::kState, S::kRest);
  a.SetU16(BC::kStateFrame, kHoldForever);
  SetActorField(0, GS::kActorAnimPeriod, 3);
  StepActorState(a);
  EXPECT_EQ(period(), 14);
  for (const uint16_t behaviour : {uint16_t{0}, BattleBehaviour::kSlow}) {
    BC& w = Actor(0, kParty, {5, 5}, S::kMoveRunning);  // a state without a step of its own
    w.SetU16(BC::kControl, BattleControl::kApproaching);
    w.SetU16(BC::kBehaviour, behaviour);
    // On an even tick the slow walker would not move, and its period would stay at 3.
    CurrentState.SetU32(GS::kFrameCount, 1);
    SetActorField(0, GS::kActorAnimPeriod, 3);
    UpdateBattleActor(w);
    EXPECT_EQ(period(), behaviour == 0 ? 8 : 14) << behaviour;
  }
}

// A recovering participant gains max HP / 40, at least 1 and at most 10, every 64th frame.
TEST_F(ActorStatesTest, RecoveryGainsAFortiethOfMaxHpFromOneToTen) {
  struct Case {
    uint32_t max_hp, hp, after;
  };
  // The division drops the remainder: 800 / 40 = 20 and 440 / 40 = 11 both become 10, 30 / 40 = 0
  // becomes 1, 79 / 40 is 1, and 120 / 40 is 3.
  const Case cases[] = {{800, 100, 110}, {440, 100, 110}, {30, 5, 6}, {79, 5, 6}, {120, 10, 13}};
  for (const Case& c : cases) {
    BC& a = Actor(7, kEnemy, {5, 5}, S::kRecover);
    a.SetU32(BC::kMaxHp, c.max_hp);
    a.SetU32(BC::kHp, c.hp);
    // Exactly one gain falls within 64 steps, so the difference in HP is a single gain.
    for (int frame = 0; frame < 64; ++frame) StepActorState(a);
    EXPECT_EQ(a.U32(BC::kHp), c.after) << c.max_hp;
  }
}
}  // namespace
}  // namespace zr3
