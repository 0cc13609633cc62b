/*
 * Follows a spell from the walk into range through the wait to the cast, its place in the action
 * queue and the rest afterwards, along with summons, support casts and item use. The walking state
 * hands over to casting, to cast at once or to the charge. A caster that is queued with its effect
 * rests once it has left the queue, and tests call DequeueActorAction by hand to stand for the end
 * of that effect.
 */
#include "battle/actions/cast_states.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "battle/actors/actor_states.h"
#include "field/battle_hooks.h"
#include "rules/items.h"
#include "tests/battle/actions/action_world.h"

namespace zr3 {
namespace {

using CastStatesTest = ActionWorld;

constexpr uint16_t kSummonedKind = 0x1009;

// Prepares a caster aiming at a slot. kMove carries the magic number, or the item number in the
// item state. Tests that start in the middle of a wait write kStateFrame after this call.
BattleChar& Casting(BattleChar& a, uint8_t state, int32_t move, int32_t target) {
  a.SetU16(BattleChar::kMove, static_cast<uint16_t>(move));
  a.SetU16(BattleChar::kTarget, static_cast<uint16_t>(target));
  a.SetU16(BattleChar::kControl, BattleControl::kActsAlone);
  SetActorState(a, state);
  return a;
}

uint8_t State(const BattleChar& a) {
  return a.U8(BattleChar::kState);
}

TEST_F(CastStatesTest, CastingWaitsForTheAuraAndTheCastTimeThenCastsAndIsQueued) {
  BattleChar& a = Casting(Member(0, {5, 5}), ActorState::kCasting, 1, 6);
  Enemy(6, {10, 5});
  // Aura on frame 1, its 40 frames, then 9 counts of 6 frames from the cast time 10.
  BattleFrames(96);
  EXPECT_EQ(Log().casts, (std::vector<CastCall>{{0, 6, 60}, {0, 6, 1}, {0, 6, 57}}));
  // The first count comes on frame 42, after the aura's 1 + 40 frames, and nine more of 6 frames
  // each lead to 42 + 54 = 96. Magic 60 is the aura, and 57 follows the spell on the same frame.
  // Neither costs anything: move 1 alone brings MP from 50 to 45.
  EXPECT_EQ(Log().cast_frames, (std::vector<int32_t>{1, 96, 96}));
  EXPECT_EQ(Log().sounds, (std::vector<int32_t>{26, 28}));
  EXPECT_EQ(a.U32(BattleChar::kMp), 45u);
  EXPECT_EQ(State(a), ActorState::kCastEnd);
  EXPECT_EQ(ActionQueue[0], 0);
  // The effect ends: the caster rests.
  DequeueActorAction(a);
  BattleFrames(1);
  EXPECT_EQ(State(a), ActorState::kRest);
}

TEST_F(CastStatesTest, ACasterWhoseTargetFallsDuringTheWaitGivesUpAndPaysNothing) {
  BattleChar& a = Casting(Member(0, {5, 5}), ActorState::kCasting, 1, 6);
  SetActorCommand(a, ActorState::kMagicCommand, 6, 1);
  BattleChar& e = Enemy(6, {10, 5});
  // Counts fall on frames 42 and 48, so the enemy drops just before the second one. The target is
  // looked at again on that count, long before any payment, which leaves MP at 50.
  BattleFrames(47);
  e.SetU32(BattleChar::kHp, 0);
  BattleFrames(1);  // the count of frame 48
  EXPECT_EQ(State(a), ActorState::kActionEnd);
  EXPECT_EQ(a.U8(BattleChar::kCommand), 0);
  EXPECT_EQ(a.U32(BattleChar::kMp), 50u);
  EXPECT_EQ(Log().casts, (std::vector<CastCall>{{0, 6, 60}}));
}

TEST_F(CastStatesTest, WhenTheCastingWaitGivesUp) {
  struct Case {
    int32_t move;
    uint32_t target_hp;
    uint8_t target_state;
    bool enemies_left;
    uint8_t state_after;
    bool command_kept;
  };
  // A heal that gives up keeps the command, while attack magic that gives up clears it. Target
  // state 25 is that of the invulnerable charge.
  const Case cases[] = {
      {31, 100, 0, true, ActorState::kActionEnd, true},   // heal on full HP
      {31, 50, 25, true, ActorState::kActionEnd, true},   // heal on a charging target
      {31, 0, 0, true, ActorState::kCasting, true},       // a heal goes on for a fallen ally
      {1, 0, 0, true, ActorState::kActionEnd, false},     // its target fell
      {1, 50, 25, true, ActorState::kActionEnd, false},   // its target cannot be hit
      {84, 0, 0, true, ActorState::kCasting, true},       // area magic: only the enemies count
      {84, 50, 0, false, ActorState::kActionEnd, false},  // none left
  };
  for (const Case& c : cases) {
    ClearSlots();
    BattleChar& a = Casting(Member(0, {5, 5}), ActorState::kCasting, c.move, 1);
    a.SetU8(BattleChar::kCommand, ActorState::kMagicCommand);
    BattleChar& t = SetHp(Member(1, {7, 5}), c.target_hp, 100);
    t.SetU8(BattleChar::kState, c.target_state);
    if (c.enemies_left) Enemy(9, {12, 5});
    // A fallen enemy fills slot 6 in every case, so a filled slot alone must not count as an enemy
    // left; slot 9 holds the living one.
    SetHp(Enemy(6, {14, 5}), 0, 100);
    StepCasting(a);
    EXPECT_EQ(State(a), c.state_after) << c.move << " " << c.target_hp;
    EXPECT_EQ(a.U8(BattleChar::kCommand) != 0, c.command_kept) << c.move << " " << c.target_hp;
  }
}

// On an ally with full HP, the support cast (state 28) and the casting wait (state 31) give up
// exactly the moves of their heal sets, which differ in 33 and 132; every other move goes on.
TEST_F(CastStatesTest, OnAFullAllyOnlyTheMovesOfEachHealSetAreGivenUp) {
  const std::vector<int32_t> set28 = {31,  32,  33,  34,  35,  36,  37,  87,  88,
                                      129, 132, 133, 136, 138, 139, 150, 151, 152};
  const std::vector<int32_t> set31 = {31,  32,  34,  35,  36,  37,  87,  88,
                                      129, 133, 136, 138, 139, 150, 151, 152};
  for (const uint8_t state : {ActorState::kSupportCast, ActorState::kCasting}) {
    const std::vector<int32_t>& set = state == ActorState::kSupportCast ? set28 : set31;
    for (int32_t move = 0; move < 200; ++move) {
      ClearSlots();
      BattleChar& a = Casting(Member(0, {5, 5}), state, move, 1);
      // Frame 5 lies in the middle of the countdown, so a move that passes the check just counts
      // on and neither shows its aura nor casts. kActionEnd then tells that the move was given up.
      a.SetU16(BattleChar::kStateFrame, 5);
      Member(1, {7, 5});
      Enemy(6, {12, 5});
      state == ActorState::kSupportCast ? StepState28(a) : StepCasting(a);
      const bool in_set = std::find(set.begin(), set.end(), move) != set.end();
      EXPECT_EQ(State(a) == ActorState::kActionEnd, in_set)
          << "state " << int{state} << ", move " << move;
    }
  }
}

TEST_F(CastStatesTest, TheCastWaitsWhileItsTargetIsKnockedBack) {
  BattleChar& a = Casting(Member(0, {5, 5}), ActorState::kCasting, 1, 6);
  BattleChar& e = Enemy(6, {10, 5});
  a.SetU16(BattleChar::kStateFrame, 1);
  e.SetU16(BattleChar::kBattleFlags, BattleFlag::kKnockedBack);
  StepCasting(a);
  StepCasting(a);
  EXPECT_TRUE(Log().casts.empty());
  // Frame 1 is the last count, and it is held there while the target is knocked back. The first
  // step after the flag clears makes two casts, the spell and its 57; the aura belongs to the
  // start of the wait and does not appear.
  EXPECT_EQ(a.U16(BattleChar::kStateFrame), 1);
  e.SetU16(BattleChar::kBattleFlags, 0);
  StepCasting(a);
  EXPECT_EQ(Log().casts.size(), 2u);
  EXPECT_EQ(State(a), ActorState::kCastEnd);
}

TEST_F(CastStatesTest, ASummonShortOfMpLeavesTheQueueAndTheBattleGoesOn) {
  // With 0 MP the cast fails, while 9 is enough to start it and is spent down to 0.
  for (const uint32_t mp : {0u, 9u}) {
    ClearSlots();
    ClearActionQueue();
    Log() = ActionLog();
    BattleChar& s = Casting(Member(14, {5, 5}), ActorState::kCasting, 176, 6);
    s.SetU16(BattleChar::kKind, kSummonedKind);
    s.SetU16(BattleChar::kStateFrame, 1);
    s.SetU32(BattleChar::kMp, mp);
    SetFrame(s, 2);
    BattleChar& e = Enemy(6, {10, 5});
    e.SetU16(BattleChar::kWait, 30);
    BattleFrames(1);  // state 31 hands over to state 29, queued
    EXPECT_EQ(State(s), ActorState::kSummonCast);
    EXPECT_EQ(ActionQueue[0], 14);
    BattleFrames(15);  // the summon's frames, while the others stand still
    // The pose moves on every second frame: after 15 frames it is 7 poses past the first, 2 + 28 +
    // 24 = 54. The enemy's wait dropped to 29 on the handover frame and must not move while the
    // summon's action is under way.
    EXPECT_EQ(Frame(s), 2 + (15 / 2) * 4 + 24);
    EXPECT_EQ(e.U16(BattleChar::kWait), 29);
    BattleFrames(1);  // the 16th frame casts
    if (mp == 0) {
      EXPECT_TRUE(Log().casts.empty());
      EXPECT_EQ(State(s), ActorState::kActionEnd);
      // A failed cast has to clear the action, its queue entry and the kQueued bit together, as
      // the others stand still while an action is in progress. Then their waits run again: five
      // frames take 29 to 24.
      EXPECT_EQ(ActionInProgress, 0);
      for (const int32_t entry : ActionQueue) EXPECT_EQ(entry, -1);
      EXPECT_EQ(s.U8(BattleChar::kTactics) & BattleTactics::kQueued, 0);
      BattleFrames(5);
      EXPECT_EQ(e.U16(BattleChar::kWait), 24);
      EXPECT_EQ(State(s), ActorState::kRest);
    } else {
      EXPECT_EQ(Log().casts, (std::vector<CastCall>{{14, 6, 176}}));
      EXPECT_EQ(s.U32(BattleChar::kMp), 0u);
      EXPECT_EQ(State(s), ActorState::kCastEnd);
      EXPECT_EQ(Log().sounds, (std::vector<int32_t>{28}));
      EXPECT_EQ(ActorField(14, GameState::kActorFlags) & 0x02, 0x02);
      EXPECT_EQ(ActionQueue[0], 14);
    }
  }
}

TEST_F(CastStatesTest, SupportCastPreparesCountsInFoursAndThenCastsAtOnce) {
  BattleChar& a = Casting(Enemy(6, {5, 5}), ActorState::kSupportCast, 40, 7);
  Enemy(7, {7, 5});
  // Aura on frame 1, 40 frames, 9 counts of 4 frames: the cast on frame 78, paid by no enemy.
  BattleFrames(78);
  // Counts start on frame 42 here as well, so the cast comes on 42 + 9 x 4 = 78. It is already
  // made when kCastAtOnce takes over, hence frame 1 there, which waits for the queue instead of
  // casting again.
  EXPECT_EQ(Log().casts, (std::vector<CastCall>{{6, 7, 60}, {6, 7, 40}}));
  EXPECT_EQ(Log().cast_frames, (std::vector<int32_t>{1, 78}));
  EXPECT_EQ(a.U32(BattleChar::kMp), 50u);
  EXPECT_EQ(State(a), ActorState::kCastAtOnce);
  EXPECT_EQ(a.U16(BattleChar::kStateFrame), 1);
  EXPECT_EQ(ActionQueue[0], 6);
  // A move without a cast time still waits one count rather than showing its aura for ever.
  ClearActionQueue();
  Log() = ActionLog();
  Casting(a, ActorState::kSupportCast, 42, 7);
  StepState28(a);
  EXPECT_EQ(a.U16(BattleChar::kStateFrame), 1);
  StepState28(a);
  EXPECT_EQ(Log().casts, (std::vector<CastCall>{{6, 7, 60}, {6, 7, 42}}));
  // Heals of the support set stop on a full ally (33 among them), other moves on a fallen one.
  Casting(a, ActorState::kSupportCast, 33, 7);
  StepState28(a);
  EXPECT_EQ(State(a), ActorState::kActionEnd);
  SetHp(BattleChars[7], 0, 100);
  Casting(a, ActorState::kSupportCast, 40, 7);
  StepState28(a);
  EXPECT_EQ(State(a), ActorState::kActionEnd);
}

TEST_F(CastStatesTest, CastAtOnceFlashesWaitsForItsEffectAndRests) {
  struct Case {
    int32_t move;
    std::vector<int32_t> sounds;
    uint16_t rest;  // cast time 10 + class 5 x 12 or x 4
  };
  // Move 26 rests for 10 + 5 x 12 = 70, the other two for 10 + 5 x 4 = 30. Magic 173 goes without
  // the flash 57 and without a sound.
  const Case cases[] = {{26, {21}, 70}, {41, {21}, 30}, {173, {}, 30}};
  for (const Case& c : cases) {
    ClearActionQueue();
    Log() = ActionLog();
    BattleChar& a = Casting(Enemy(6, {5, 5}), ActorState::kCastAtOnce, c.move, 0);
    a.SetU16(BattleChar::kControl, 0x07);
    Member(0, {9, 5});
    StepCastMagic(a);
    const std::vector<CastCall> casts = c.move == 173
                                            ? std::vector<CastCall>{{6, 0, 173}}
                                            : std::vector<CastCall>{{6, 0, c.move}, {6, 0, 57}};
    EXPECT_EQ(Log().casts, casts);
    EXPECT_EQ(Log().sounds, c.sounds);
    // Unlike the support cast, this state makes an enemy pay the cost of its magic.
    EXPECT_EQ(a.U32(BattleChar::kMp), 50u - GetMagicData(c.move).mp_cost);
    StepCastMagic(a);
    EXPECT_EQ(State(a), ActorState::kCastAtOnce);  // queued: waits
    DequeueActorAction(a);
    StepCastMagic(a);
    EXPECT_EQ(State(a), ActorState::kRest);
    EXPECT_EQ(a.U16(BattleChar::kStateFrame), c.rest) << c.move;
    EXPECT_EQ(a.U16(BattleChar::kTarget), 0xFFFF);
    EXPECT_EQ(a.U16(BattleChar::kControl), BattleControl::kActsAlone);
  }
  // A cast that does not start ends the action.
  BattleChar& a = Casting(Enemy(6, {5, 5}), ActorState::kCastAtOnce, 26, 0);
  a.SetU32(BattleChar::kMp, 5);
  StepCastMagic(a);
  EXPECT_EQ(State(a), ActorState::kActionEnd);
}

TEST_F(CastStatesTest, ApproachToCast) {
  struct Case {
    int32_t move;
    int32_t target_x;
    uint32_t target_hp;
    uint32_t mp;
    uint8_t state_after;
  };
  // From cell 5 the reach is 7 cells, so 12 is in range and 13 is not. MP is looked at before a
  // casting state is entered, so a caster that cannot pay rests without showing an aura.
  const Case cases[] = {
      {1, 13, 100, 50, ActorState::kPrepareMagic},  // 8 cells: out of range, walks on
      {1, 12, 100, 50, ActorState::kCasting},
      {1, 12, 100, 4, ActorState::kRest},  // MP short
      {1, 12, 0, 50, ActorState::kRest},   // aimed at opponents: target no longer valid
      {26, 12, 0, 50, ActorState::kRest},  // cast at once: the same
      {26, 12, 100, 50, ActorState::kCastAtOnce},
      {40, 12, 0, 50, ActorState::kCasting},  // other moves do not look
  };
  for (const Case& c : cases) {
    ClearSlots();
    BattleChar& a = Casting(Member(0, {5, 5}), ActorState::kPrepareMagic, c.move, 6);
    a.SetU32(BattleChar::kMp, c.mp);
    a.SetU8(BattleChar::kCommand, ActorState::kMagicCommand);
    SetActorField(0, GameState::kActorDirection, 6);
    SetFrame(a, 4 * 9 + 3);
    SetHp(Enemy(6, {c.target_x, 5}), c.target_hp, 100);
    StepPrepareMagic(a);
    EXPECT_EQ(State(a), c.state_after) << c.move << " " << c.target_x;
    const uint16_t control = a.U16(BattleChar::kControl);
    if (c.state_after == ActorState::kPrepareMagic) {
      EXPECT_EQ(control, BattleControl::kActsAlone | BattleControl::kApproaching);
    } else if (c.state_after == ActorState::kRest) {
      EXPECT_EQ(a.U16(BattleChar::kStateFrame), 0);
      EXPECT_EQ(a.U16(BattleChar::kWait), 20);
      EXPECT_EQ(a.U16(BattleChar::kTarget), 0xFFFF);
      EXPECT_EQ(a.U8(BattleChar::kCommand), 0);
      // Frame 39 folds to 7, which keeps the old facing of 3: a caster that gives up does not turn
      // to its target.
      EXPECT_EQ(Frame(a), (4 * 9 + 3) % 16);
    } else {
      EXPECT_EQ(control, BattleControl::kActsAlone);
      EXPECT_EQ(ActorField(0, GameState::kActorDirection), 4);  // turned to the target
      // Casting takes pose 14 with the new facing 2, which makes 58. Cast at once keeps its
      // walking pose, puts the new facing into it and folds 38 to 6.
      EXPECT_EQ(Frame(a), c.state_after == ActorState::kCasting ? 56 + 2 : (4 * 9 + 2) % 16);
    }
  }
}

TEST_F(CastStatesTest, TheDashMagicIsPaidWhenTheTargetStandsInAnOpenLine) {
  BattleChar& a = Casting(Enemy(6, {5, 5}), ActorState::kPrepareMagic, 155, 0);
  Member(0, {11, 5});  // 6 cells, in range
  Enemy(7, {8, 5});    // an ally in the way
  StepPrepareMagic(a);
  EXPECT_EQ(State(a), ActorState::kPrepareMagic);
  EXPECT_EQ(a.U32(BattleChar::kMp), 50u);
  // The reference a stays bound to slot 6 through the clearing, and Enemy(6) fills that same slot
  // again.
  ClearSlots();
  Casting(Enemy(6, {5, 5}), ActorState::kPrepareMagic, 155, 0);
  Member(0, {11, 5});
  SetFrame(a, 4 * 7);
  StepPrepareMagic(a);
  EXPECT_EQ(State(a), ActorState::kChargeUp);
  // The 7 MP are taken on entering the charge, so a blocked or crooked line must leave them
  // untouched while the caster walks on. With 6 MP it cannot pay and rests instead.
  EXPECT_EQ(a.U32(BattleChar::kMp), 43u);
  EXPECT_EQ(Frame(a), 4 * 7 + 2);
  ClearSlots();
  Casting(Enemy(6, {5, 5}), ActorState::kPrepareMagic, 155, 0);
  Member(0, {8, 9});  // in range, but off the line
  StepPrepareMagic(a);
  EXPECT_EQ(State(a), ActorState::kPrepareMagic);
  a.SetU32(BattleChar::kMp, 6);
  StepPrepareMagic(a);
  EXPECT_EQ(State(a), ActorState::kRest);  // MP short before the measure
}

TEST_F(CastStatesTest, ItemsAreUsedFromFourCellsOrTenForTheFarReachingOnes) {
  BattleHooks.cast_magic = &CastMagic;
  std::vector<tools::ItemRow> items = tools::SampleItems();
  for (const int32_t id : {310, 311, 322}) {
    items.push_back({.id = id, .name = "薬", .flags = 0x01, .price = 10, .target = 1});
  }
  InstallItemTables(items);
  struct Case {
    int32_t item;
    int32_t target_x;
    bool used;
  };
  // The limit itself is out of reach: item 310 works at 3 cells and not at 4, item 322 at 9 and
  // not at 10.
  const Case cases[] = {{310, 9, false}, {310, 8, true}, {322, 15, false}, {322, 14, true}};
  for (const Case& c : cases) {
    ClearSlots();
    Log() = ActionLog();
    ClearActionQueue();
    // With none in stock the step would end the action, as item 311 shows below, so a failed
    // AddItem stops the test here.
    ASSERT_TRUE(AddItem(c.item, 1));
    BattleChar& a = Casting(Member(0, {5, 5}), ActorState::kUseItem, c.item, 1);
    Member(1, {c.target_x, 5});
    StepUseItem(a);
    EXPECT_EQ(State(a), c.used ? ActorState::kItemEnd : ActorState::kUseItem) << c.item;
    EXPECT_EQ(Log().sounds.size(), c.used ? 1u : 0u);
    EXPECT_EQ(ActionQueue[0], c.used ? 0 : -1);
  }
  // None left: the action ends; no target: only the command goes.
  BattleChar& a = Casting(Member(0, {5, 5}), ActorState::kUseItem, 311, 1);
  Member(1, {6, 5});
  StepUseItem(a);
  EXPECT_EQ(State(a), ActorState::kActionEnd);
  // There is still no 311 in stock, yet the action does not end, so the missing target is noticed
  // before the empty stock.
  Casting(a, ActorState::kUseItem, 311, 0xFFFF);
  a.SetU8(BattleChar::kCommand, ActorState::kItemCommand);
  StepUseItem(a);
  EXPECT_EQ(State(a), ActorState::kUseItem);
  EXPECT_EQ(a.U8(BattleChar::kCommand), 0);
}

}  // namespace
}  // namespace zr3
