/*
 * Checks how monsters 138 to 142 hover, bob, choose and cast, and how 141 pursues and strikes.
 * Some tests go through UpdateSpecialActor, which picks the routine by monster id; others call a
 * single step, so that nothing else in the frame disturbs the result. A successful choice puts the
 * boss in the support cast state with a counter, and the casting step counts that down and casts
 * at 1. The sway phase, random state, action queue and log are not part of a slot, so cases set or
 * clear them separately. Expected draws are peeked before the call under test, because that call
 * uses them up.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <optional>
#include <vector>

#include "battle/actors/actor_state_table.h"
#include "battle/actors/monsters/boss_steps.h"
#include "battle/actors/monsters/monster_behaviours.h"
#include "tests/battle/actors/monsters/boss_world.h"

namespace zr3 {
namespace {

namespace S = ActorState;
using HoveringBossTest = BossWorld;

// A choice needs both bits; the countdown test below tries each alone, and neither the countdown
// nor the state moves.
constexpr uint16_t kChoosing = BattleControl::kActsAlone | BattleControl::kAutomatic;
constexpr uint8_t kIdle = 8;  // a state without a handler

TEST_F(HoveringBossTest, TheDispatcherRunsTheBossRoutineAndTheOrdinaryUpdateForOtherIds) {
  EXPECT_EQ(UpdateSpecialActorRoutine, &UpdateSpecialActor);
  BattleChar& boss = Boss(6, 138, {20, 5});
  // With no handler for the state, a change of the phase can come only from the boss routine
  // itself.
  boss.SetU8(BC::kState, kIdle);
  CurrentState.SetU32(GS::kSwayPhase, 10);
  UpdateSpecialActor(boss);
  EXPECT_EQ(CurrentState.U32(GS::kSwayPhase), 11u);
  // Another id runs the ordinary update: its wait counts down and the phase stays.
  BattleChar& other = Boss(7, 40, {25, 5});
  other.SetU16(BC::kWait, 3);
  UpdateSpecialActor(other);
  EXPECT_EQ(other.U16(BC::kWait), 2);
  EXPECT_EQ(CurrentState.U32(GS::kSwayPhase), 11u);
}

TEST_F(HoveringBossTest, Monster138TurnsTheHoverPhaseAndEveryPartTakesTheTableHeight) {
  struct Case {
    uint16_t monster;
    uint8_t state;
    uint32_t phase, phase_after;
    int32_t height;
  };
  // Two steps of the phase share one table entry, so the entry is phase / 2 and 96 steps make a
  // cycle. Monster 138 steps first and reads afterwards: 9 becomes 10 and gives entry 5, 47
  // becomes 48 and gives entry 24, and 95 wraps to 0. In state 35, and for the other ids, the
  // phase is read as it stands: 95 / 2 = 47.
  const Case cases[] = {
      {138, kIdle, 0, 1, 0},             // first entry
      {138, kIdle, 9, 10, 1},            // entry 5
      {138, kIdle, 47, 48, 8},           // entry 24, the top
      {138, kIdle, 95, 0, 0},            // wraps to the first entry
      {138, S::kCastAtOnce, 95, 95, 1},  // held in state 35: the last entry
      {139, kIdle, 95, 95, 1},           // 139 to 142 only read the phase
      {141, kIdle, 48, 48, 8},
  };
  for (const Case& c : cases) {
    ClearSlots();
    BattleChar& boss = Boss(6, c.monster, {20, 5}, {20, 21});
    boss.SetU8(BC::kState, c.state);
    // No case expects 99, so finding it again at the end shows that the heights go to the parts
    // and not to the boss's own record.
    SetSpriteField(6, EffectField::kHeight, 99);
    CurrentState.SetU32(GS::kSwayPhase, c.phase);
    UpdateSpecialActor(boss);
    EXPECT_EQ(CurrentState.U32(GS::kSwayPhase), c.phase_after) << c.monster << " " << c.phase;
    EXPECT_EQ(Field(20, EffectField::kHeight), c.height) << c.monster << " " << c.phase;
    EXPECT_EQ(Field(21, EffectField::kHeight), c.height) << c.monster << " " << c.phase;
    EXPECT_EQ(Field(6, EffectField::kHeight), 99);
  }
}

TEST_F(HoveringBossTest, Monsters138And139BobTheirFirstPartAndThePartsBehindFollow) {
  struct Case {
    uint16_t monster;
    uint8_t state;
    int32_t counter;  // before the frame
    int32_t offset;
  };
  // The counter goes up first and the offset follows from the new value: 2 gives 1, 8 gives 4, 15
  // gives 1 and 16 gives 0. Monster 139 takes the same amounts with the sign reversed. In the
  // support cast state the counter still runs, but the offset is 0.
  const Case cases[] = {
      {138, kIdle, -1, 0}, {138, kIdle, 1, 1},  {138, kIdle, 7, 4},   {138, kIdle, 14, 1},
      {138, kIdle, 15, 0}, {139, kIdle, 7, -4}, {139, kIdle, 14, -1}, {138, S::kSupportCast, 7, 0},
  };
  for (const Case& c : cases) {
    ClearSlots();
    BattleChar& boss = Boss(6, c.monster, {20, 5}, {20, 21});
    boss.SetU8(BC::kState, c.state);
    // Move, target and counter matter to the support cast case: the boss is its own living target,
    // and 10 is well above the 1 at which it would cast.
    boss.SetU16(BC::kMove, 54);
    boss.SetU16(BC::kTarget, 6);
    boss.SetU16(BC::kStateFrame, 10);
    SetSpriteField(6, EffectField::kW34, c.counter);
    // The parts start 30 apart, at heights unrelated to the boss. The first is set from the boss's
    // cell and the second is shifted by the same amount, so the gap of 30 has to survive.
    SetSpriteField(20, EffectField::kFineY, 500);
    SetSpriteField(21, EffectField::kFineY, 530);
    const int32_t cell_y = Field(6, EffectField::kCellY);
    UpdateSpecialActor(boss);
    EXPECT_EQ(Field(6, EffectField::kW34), c.counter + 1);
    EXPECT_EQ(Field(20, EffectField::kFineY), cell_y * 16 + c.offset) << c.counter;
    EXPECT_EQ(Field(21, EffectField::kFineY), cell_y * 16 + c.offset + 30) << c.counter;
  }
  // Monsters 140 to 142 do not bob.
  ClearSlots();
  BattleChar& boss = Boss(6, 140, {20, 5}, {20});
  boss.SetU8(BC::kState, kIdle);
  SetSpriteField(20, EffectField::kFineY, 500);
  UpdateSpecialActor(boss);
  EXPECT_EQ(Field(20, EffectField::kFineY), 500);
}

// Unlike monster 146, none of these five starts dying while another actor has the turn. They
// differ in what else goes on: 138 leaves its part at 99, while the others write table entry 40 /
// 2 = 20 and leave the phase alone.
TEST_F(HoveringBossTest, BossesBroughtToZeroHpDuringAnotherTurnStartDyingOnlyAfterIt) {
  for (const uint16_t monster : {138, 139, 140, 141, 142}) {
    ClearSlots();
    BattleChar& boss = Boss(6, monster, {20, 5}, {20});
    boss.SetU8(BC::kState, kIdle);
    boss.SetU32(BC::kHp, 0);
    boss.SetU16(BC::kControl, 0x07);
    CurrentState.SetU32(GS::kSwayPhase, 40);
    SetSpriteField(20, EffectField::kHeight, 99);
    ExclusiveTurnFrames = 5;
    ExclusiveActor = 0;
    UpdateSpecialActor(boss);
    EXPECT_EQ(StateOf(boss), kIdle) << monster;
    EXPECT_EQ(boss.U16(BC::kBattleFlags) & BattleFlag::kDying, 0) << monster;
    // 138 does nothing at all; the others keep their parts hovering.
    EXPECT_EQ(CurrentState.U32(GS::kSwayPhase), 40u);
    EXPECT_EQ(Field(20, EffectField::kHeight), monster == 138 ? 99 : HoverTable[20]) << monster;
    // Nothing else changes between the two updates, so the end of the other turn is all that lets
    // the zero HP take effect.
    ExclusiveTurnFrames = 0;
    UpdateSpecialActor(boss);
    EXPECT_EQ(StateOf(boss), S::kDying) << monster;
    EXPECT_NE(boss.U16(BC::kBattleFlags) & BattleFlag::kDying, 0) << monster;
    EXPECT_EQ(boss.U16(BC::kControl) & 0x07, 0) << monster;
    EXPECT_EQ(boss.U16(BC::kTarget), BC::kNone);
  }
}

// A queued state waits while the boss is in one of the states that hold it; any other takes it.
TEST_F(HoveringBossTest, AQueuedStateWaitsThroughTheHoldingStates) {
  // Unlike monster 146, these bosses take a queued state in 14 and 15, while 35 holds it for both.
  const uint8_t holding[] = {1, 10, 11, 12, 13, 21, 22, 32, 35};
  const uint8_t taking[] = {0, 2, 14, 15, 20, 28, 33};
  for (const uint16_t monster : {138, 139, 140, 141}) {
    for (const bool holds : {true, false}) {
      for (const uint8_t state : holds
                                     ? std::vector<uint8_t>(std::begin(holding), std::end(holding))
                                     : std::vector<uint8_t>(std::begin(taking), std::end(taking))) {
        ClearSlots();
        BattleChar& boss = Boss(6, monster, {20, 5}, {20});
        boss.SetU8(BC::kState, state);
        boss.SetU16(BC::kStateFrame, 50);
        boss.SetU16(BC::kTarget, 0);
        // State 8 has no handler, so once it is taken nothing moves the boss on within the update
        // and the check can still find it there.
        boss.SetU8(BC::kNextState, kIdle);
        UpdateSpecialActor(boss);
        if (holds) {
          // The braces turn the state into an int because a uint8_t would be streamed as a
          // character.
          EXPECT_EQ(boss.U8(BC::kNextState), kIdle) << monster << " in " << int{state};
        } else {
          EXPECT_EQ(boss.U8(BC::kNextState), 0) << monster << " in " << int{state};
          EXPECT_EQ(StateOf(boss), kIdle) << monster << " in " << int{state};
          EXPECT_EQ(boss.U16(BC::kTarget), BC::kNone) << monster << " in " << int{state};
        }
      }
    }
  }
}

TEST_F(HoveringBossTest, Monster138DrawsItsMoveWhenTheCountdownRunsOut) {
  struct Case {
    uint16_t r;
    int32_t move;  // -1: nothing, the countdown restarts
    int target;    // -1: the random one (slot by the next draw)
    uint16_t counter;
  };
  // Draws 2, 3, 4 and 7 choose a move; the other six choose nothing and start a new countdown.
  const Case cases[] = {
      {0, -1, 0, 0}, {1, -1, 0, 0}, {2, 54, -1, 7},  {3, 178, -1, 62}, {4, 179, 1, 64},
      {5, -1, 0, 0}, {6, -1, 0, 0}, {7, 180, 0, 66}, {8, -1, 0, 0},    {9, -1, 0, 0},
  };
  for (const Case& c : cases) {
    ClearSlots();
    Member(0, {5, 5});
    // With 100 and 300 HP the members can be told apart: 179 goes to the one with 300 and 180 to
    // the one with 100.
    SetHp(Member(1, {5, 8}), 300, 300);
    BattleChar& boss = Boss(6, 138, {20, 5});
    boss.SetU16(BC::kControl, kChoosing | BattleControl::kApproaching);
    // The generator is placed so that the coming draw from 10 gives r. The two peeks then follow
    // both ways the sequence can go on, a draw from 30 for a new countdown or one from 2 for a
    // target slot. Peeking must not use up draws, or the choice would see other values than the
    // test expects.
    NextDrawsAre({10}, {c.r});
    const std::vector<uint16_t> next = NextDraws({10, 30});
    const std::vector<uint16_t> pick = NextDraws({10, 2});
    ChooseBoss138Move(boss);
    if (c.move < 0) {
      // A new countdown lies between 30 and 59, since the draw from 30 gives 0 to 29.
      EXPECT_EQ(boss.U8(BC::kSubCounter), 30 + next[1]) << c.r;
      EXPECT_EQ(StateOf(boss), 0) << c.r;
      continue;
    }
    EXPECT_EQ(StateOf(boss), S::kSupportCast) << c.r;
    EXPECT_EQ(boss.U16(BC::kMove), c.move) << c.r;
    EXPECT_EQ(boss.U16(BC::kTarget), c.target < 0 ? pick[1] : c.target) << c.r;
    EXPECT_EQ(CounterOf(boss), c.counter) << c.r;
    EXPECT_EQ(boss.U16(BC::kControl), BattleControl::kActsAlone) << c.r;
    // The countdown is stepped in the choosing call too, and from 0 an 8-bit value wraps to 255.
    EXPECT_EQ(boss.U8(BC::kSubCounter), 255) << c.r;
  }
}

TEST_F(HoveringBossTest, AChoiceWaitsForItsCountdownAndItsControlBits) {
  struct Case {
    uint16_t control;
    uint16_t flags;
    uint8_t countdown, countdown_after;
  };
  // A countdown of 1 drops to 0 without a choice, so the draw belongs to the call that finds 0.
  // When a control bit is missing or a flag blocks the boss, 0 stays 0 instead of wrapping to 255,
  // and the choice is still due once the obstacle is gone.
  const Case cases[] = {
      {kChoosing, 0, 3, 2},
      {kChoosing, 0, 1, 0},
      {BattleControl::kAutomatic, 0, 0, 0},
      {BattleControl::kActsAlone, 0, 0, 0},
      {kChoosing, BattleFlag::kKnockedBack, 0, 0},
      {kChoosing, BattleFlag::kDying, 0, 0},
  };
  for (const Case& c : cases) {
    for (auto* choose : {&ChooseBoss138Move, &ChooseBoss139Move, &ChooseBoss140Move}) {
      ClearSlots();
      // The member stands next to the boss, so monster 139's reach test cannot be what prevents
      // its cast.
      Member(0, {21, 5});
      BattleChar& boss = Boss(6, 138, {20, 5});
      boss.SetU16(BC::kControl, c.control);
      boss.SetU16(BC::kBattleFlags, c.flags);
      boss.SetU8(BC::kSubCounter, c.countdown);
      // An unchanged seed proves that a waiting boss makes no draw; one made here would shift the
      // random sequence for whoever draws next.
      const uint32_t seed = RandomState;
      choose(boss);
      EXPECT_EQ(boss.U8(BC::kSubCounter), c.countdown_after);
      EXPECT_EQ(RandomState, seed);
      EXPECT_EQ(StateOf(boss), 0);
    }
  }
}

TEST_F(HoveringBossTest, Monster139CastsOnItselfOnlyWhenAMemberStandsWithinItsReach) {
  struct Case {
    int32_t dx;  // the member's fine x from the boss's
    uint32_t hp;
    bool casts;
  };
  // The reach is lopsided and includes both ends: 48 towards lower x and 128 towards higher x. In
  // the last case a member with no HP stands at the boss's own x and does not count.
  const Case cases[] = {{-49, 100, false}, {-48, 100, true},  {0, 100, true},
                        {128, 100, true},  {129, 100, false}, {0, 0, false}};
  for (const Case& c : cases) {
    ClearSlots();
    BattleChar& m = Member(0, {5, 5});
    m.SetU32(BC::kHp, c.hp);
    BattleChar& boss = Boss(6, 139, {20, 5});
    boss.SetU16(BC::kControl, kChoosing);
    // Only the fine x changes while the member's cell stays {5, 5}, so the distance has to be
    // taken from the fine position.
    SetSpriteField(0, EffectField::kFineX, Field(6, EffectField::kFineX) + c.dx);
    // This choice draws no move number, so the first draw is already the one for the new
    // countdown.
    const std::vector<uint16_t> next = NextDraws({30});
    ChooseBoss139Move(boss);
    if (c.casts) {
      EXPECT_EQ(StateOf(boss), S::kSupportCast) << c.dx;
      EXPECT_EQ(boss.U16(BC::kMove), 187);
      EXPECT_EQ(boss.U16(BC::kTarget), 6);
      EXPECT_EQ(CounterOf(boss), 2 * CastTimeOf(187));
    } else {
      EXPECT_EQ(StateOf(boss), 0) << c.dx;
      EXPECT_EQ(boss.U8(BC::kSubCounter), 30 + next[0]) << c.dx;
    }
  }
}

TEST_F(HoveringBossTest, Monster140CastsMoreOnceItIsTheLastLivingEnemy) {
  struct Case {
    uint16_t r;
    bool last;
    bool opponent;
    int32_t move;  // 0 nothing chosen; -1 the countdown restarts
    uint16_t target;
  };
  // Draw 5 shows the difference: as the last living enemy the boss casts 182 on the member, but
  // with slot 7 alive it chooses nothing. Draw 6 also comes to nothing when there is no member to
  // aim at. Move 181 goes to the boss itself, so its target is 6.
  const Case cases[] = {
      {4, false, true, 181, 6}, {1, false, true, 0, 0},  {3, true, true, 181, 6},
      {5, true, true, 182, 0},  {6, true, true, 183, 0}, {5, false, true, 0, 0},
      {6, true, false, 0, 0},   {0, true, true, -1, 0},  {7, false, true, -1, 0},
      {9, true, true, -1, 0},
  };
  for (const Case& c : cases) {
    ClearSlots();
    if (c.opponent) Member(0, {5, 5});
    BattleChar& boss = Boss(6, 140, {20, 5});
    if (!c.last) Enemy(7, {25, 5});
    boss.SetU16(BC::kControl, kChoosing);
    NextDrawsAre({10}, {c.r});
    const std::vector<uint16_t> next = NextDraws({10, 30});
    ChooseBoss140Move(boss);
    if (c.move > 0) {
      EXPECT_EQ(StateOf(boss), S::kSupportCast) << c.r;
      EXPECT_EQ(boss.U16(BC::kMove), c.move) << c.r;
      EXPECT_EQ(boss.U16(BC::kTarget), c.target) << c.r;
      EXPECT_EQ(CounterOf(boss), 2 * CastTimeOf(c.move)) << c.r;
    } else {
      EXPECT_EQ(StateOf(boss), 0) << c.r;
      // A failed condition leaves the countdown at 255: the next choice is 256 calls away.
      EXPECT_EQ(boss.U8(BC::kSubCounter), c.move == 0 ? 255 : 30 + next[1]) << c.r;
    }
  }
}

TEST_F(HoveringBossTest, Monster140LosesReflectionAndShowsItsBareBankOnceItsShieldsAreDown) {
  struct Case {
    uint32_t shield_hp[3];
    bool bare;
  };
  const Case cases[] = {{{0, 0, 0}, true}, {{0, 0, 1}, false}, {{5, 0, 0}, false}};
  for (const Case& c : cases) {
    ClearSlots();
    BattleChar& boss = Boss(6, 140, {20, 5}, {20, 21, 22, 23});
    boss.SetU8(BC::kState, kIdle);
    // The second status bit is there to show that losing the reflection clears that bit alone.
    boss.SetU32(BC::kStatus, BattleStatus::kReflect | BattleStatus::kQuick);
    // The shields are the enemies in slots 9 to 11. All three have to be at 0 HP; a single point
    // left on one of them keeps both the reflection and the old bank.
    for (size_t k = 0; k < 3; ++k) {
      Enemy(9 + k, {10 + static_cast<int32_t>(k) * 3, 15}).SetU32(BC::kHp, c.shield_hp[k]);
    }
    for (const int32_t part : {20, 21, 22, 23}) SetSpriteField(part, EffectField::kPatternBase, 7);
    UpdateSpecialActor(boss);
    EXPECT_EQ(boss.U32(BC::kStatus),
              c.bare ? BattleStatus::kQuick : BattleStatus::kReflect | BattleStatus::kQuick);
    // The bank changes on the first three parts only. The fourth part and the boss's own record
    // keep theirs, so the change may not run along the whole chain.
    for (const int32_t part : {20, 21, 22}) {
      EXPECT_EQ(Field(part, EffectField::kPatternBase), c.bare ? 0x478 : 7);
    }
    EXPECT_EQ(Field(23, EffectField::kPatternBase), 7);
    EXPECT_EQ(Field(6, EffectField::kPatternBase), 0);
  }
}

TEST_F(HoveringBossTest, TheCastingStepCountsDownFlashesCastsAtOneOrGivesUp) {
  struct Case {
    int32_t move;
    uint32_t target_hp;
    uint16_t target_flags;
    uint16_t counter;
    bool refused;
    uint8_t state_after;
    uint16_t counter_after;
    uint16_t wait_after;
    bool flashes;
  };
  // A fallen target, or a heal on a target at full HP, ends the action even with the counter at 5.
  // Otherwise the counter drops by one, with a wait of 2 and a flash. At 1 the cast is tried: it
  // starts, or it is refused and the action ends. While the target is knocked back the counter
  // stays at 1, so the cast is put off and not lost.
  const Case cases[] = {
      {178, 50, 0, 3, false, S::kSupportCast, 2, 2, true},
      {178, 50, 0, 2, false, S::kSupportCast, 1, 2, true},
      {178, 50, 0, 0, false, S::kSupportCast, 0, 0, true},  // nothing counted at 0
      {178, 50, 0, 1, false, S::kCastAtOnce, 1, 0, false},
      {178, 50, 0, 1, true, S::kActionEnd, 0, 0, false},
      {178, 50, BattleFlag::kKnockedBack, 1, false, S::kSupportCast, 1, 0, false},
      {178, 0, 0, 5, false, S::kActionEnd, 0, 0, false},   // target down
      {31, 100, 0, 5, false, S::kActionEnd, 0, 0, false},  // a heal at full HP
      {31, 99, 0, 5, false, S::kSupportCast, 4, 2, true},
      {152, 100, 0, 5, false, S::kActionEnd, 0, 0, false},  // the heal set's last
  };
  for (const Case& c : cases) {
    ClearSlots();
    ClearActionQueue();
    Log() = ActionLog();
    BattleChar& t = SetHp(Member(0, {5, 5}), c.target_hp, 100);
    t.SetU16(BC::kBattleFlags, c.target_flags);
    BattleChar& boss = Boss(6, 138, {20, 5});
    SetActorState(boss, S::kSupportCast);
    boss.SetU16(BC::kMove, static_cast<uint16_t>(c.move));
    boss.SetU16(BC::kTarget, 0);
    boss.SetU16(BC::kStateFrame, c.counter);
    boss.SetU16(BC::kControl, BattleControl::kApproaching | BattleControl::kActsAlone);
    // Starting from 0, the colour tells whether this call flashed. A flash is 0x201 plus a draw
    // from 6, so 0x201 to 0x206.
    boss.SetU16(BC::kFlashColour, 0);
    if (c.refused) Log().refused.insert(c.move);
    const std::vector<uint16_t> draw = NextDraws({6});
    BossCastMoveStep(boss);
    EXPECT_EQ(StateOf(boss), c.state_after) << c.move << " " << c.counter;
    EXPECT_EQ(CounterOf(boss), c.counter_after) << c.move << " " << c.counter;
    EXPECT_EQ(boss.U16(BC::kWait), c.wait_after) << c.move << " " << c.counter;
    EXPECT_EQ(boss.U16(BC::kControl), BattleControl::kActsAlone);
    EXPECT_EQ(boss.U16(BC::kFlashColour), c.flashes ? 0x201 + draw[0] : 0);
    // A refused cast counts here as well, because the log records the call before its outcome
    // matters. Only the check on ActionInProgress separates a cast that started from one that did
    // not.
    const bool cast = c.counter == 1 && c.target_flags == 0 && c.target_hp > 0;
    const std::vector<CastCall> casts =
        cast ? std::vector<CastCall>{{6, 0, c.move}} : std::vector<CastCall>{};
    EXPECT_EQ(Log().casts, casts);
    EXPECT_EQ(ActionInProgress, cast && !c.refused ? 1 : 0) << c.move << " " << c.counter;
  }
}

TEST_F(HoveringBossTest, Monster139CastingStepWaitsLongerForLargerCountersAndFlashesInTurn) {
  struct Case {
    uint16_t counter;
    uint16_t wait_after;
    uint16_t colour;
  };
  // The counter drops first, and the rest follows from the new value: the wait is 1 + value / 20
  // and the colour 0x201 + value % 6. So 20 becomes 19 and waits 1, while 21 becomes 20 and waits
  // 2. At 0 nothing is counted and the wait keeps its 9, but the flash is still set.
  const Case cases[] = {{20, 1, 0x201 + 19 % 6}, {21, 2, 0x201 + 20 % 6}, {40, 2, 0x201 + 39 % 6},
                        {41, 3, 0x201 + 40 % 6}, {2, 1, 0x201 + 1},       {0, 9, 0x201}};
  for (const Case& c : cases) {
    ClearSlots();
    Member(0, {5, 5}).SetU32(BC::kHp, 0);  // no target test: a fallen target does not stop it
    BattleChar& boss = Boss(6, 139, {20, 5});
    SetActorState(boss, S::kSupportCast);
    boss.SetU16(BC::kMove, 187);
    boss.SetU16(BC::kTarget, 0);
    boss.SetU16(BC::kStateFrame, c.counter);
    boss.SetU16(BC::kWait, 9);
    // The colour follows from the counter, so unlike BossCastMoveStep this step must leave the
    // random sequence alone.
    const uint32_t seed = RandomState;
    BossCastMoveStep2(boss);
    EXPECT_EQ(StateOf(boss), S::kSupportCast) << c.counter;
    EXPECT_EQ(CounterOf(boss), c.counter == 0 ? 0 : c.counter - 1);
    EXPECT_EQ(boss.U16(BC::kWait), c.wait_after) << c.counter;
    EXPECT_EQ(boss.U16(BC::kFlashColour), c.colour) << c.counter;
    EXPECT_EQ(boss.U8(BC::kFlashFrames), 6);
    EXPECT_EQ(RandomState, seed);
  }
  // At 1 it casts like the others.
  BattleChar& boss = BattleChars[6];
  // The boss of the last case is used again with its target still at 0 HP, and the cast goes out
  // to that target all the same.
  boss.SetU16(BC::kStateFrame, 1);
  BossCastMoveStep2(boss);
  EXPECT_EQ(Log().casts.back(), (CastCall{6, 0, 187}));
  EXPECT_EQ(StateOf(boss), S::kCastAtOnce);
}

// Monster 141 in slot 6 right of member 0 and facing it; luck 0 on both sides, so every blow
// lands as attack - defence.
class Boss141Test : public BossWorld {
 protected:
  // Cells 19 and 20 are adjacent, so a blow lands unless a test moves the member away. The boss
  // gets the two parts 20 and 21 because the attack has to show its frame on them as well.
  void SetUp() override {
    BossWorld::SetUp();
    target_ = &Member(0, {19, 5});
    boss_ = &Boss(6, 141, {20, 5}, {20, 21});
    boss_->SetU16(BC::kTarget, 0);
    boss_->SetU16(BC::kAttack, 40);
    boss_->SetU16(BC::kControl, BattleControl::kActsAlone | BattleControl::kApproaching);
  }
  BattleChar* target_ = nullptr;
  BattleChar* boss_ = nullptr;
};

TEST_F(Boss141Test, PursuitTurnsToTheAdjacentTargetOrRestsWhenItIsGone) {
  SetActorState(*boss_, S::kPursue);
  // Facing 6 is wrong for a target one cell to the left, so the check for 0 shows that the boss
  // turns before it attacks.
  SetSpriteField(6, EffectField::kFacing, 6);
  boss_->SetU16(BC::kControl, 0x07);
  Boss141Pursue(*boss_);
  EXPECT_EQ(StateOf(*boss_), S::kMeleeAttack);
  EXPECT_EQ(Field(6, EffectField::kFacing), 0);
  EXPECT_EQ(boss_->U16(BC::kControl), BattleControl::kActsAlone);
  // Not adjacent: the pursuit goes on.
  MoveBody(0, {17, 5});
  // The call above has already changed the state to the attack, so the pursuit is set again before
  // the second try.
  SetActorState(*boss_, S::kPursue);
  Boss141Pursue(*boss_);
  EXPECT_EQ(StateOf(*boss_), S::kPursue);

  boss_->SetU16(BC::kControl, 0x06);
  boss_->SetU8(BC::kSubCounter, 9);
  // A target without HP ends the pursuit: the boss forgets it, clears its countdown and rests with
  // a counter of 5 * 4 = 20.
  target_->SetU32(BC::kHp, 0);
  Boss141Pursue(*boss_);
  EXPECT_EQ(StateOf(*boss_), S::kRest);
  EXPECT_EQ(CounterOf(*boss_), 5 * 4);
  EXPECT_EQ(boss_->U16(BC::kTarget), BC::kNone);
  EXPECT_EQ(boss_->U16(BC::kControl), BattleControl::kApproaching | BattleControl::kActsAlone);
  EXPECT_EQ(boss_->U8(BC::kSubCounter), 0);
  EXPECT_EQ(Field(6, GS::kActorAnimPeriod), 14);
}

TEST_F(Boss141Test, TheAttackShowsItsFramesOnTheWholeChainAndEndsAfter64) {
  MoveBody(0, {17, 5});  // out of reach: no blow
  SetActorState(*boss_, S::kMeleeAttack);
  // The frames run 0, 4, 8, 12 and repeat, the same on the boss and both parts. Counter 64 still
  // belongs to the attack here; the call that finds 65 ends it, one later than with monster 146.
  for (uint16_t counter = 0; counter <= 64; ++counter) {
    ASSERT_EQ(CounterOf(*boss_), counter);
    Boss141Attack(*boss_);
    ASSERT_EQ(boss_->U16(BC::kWait), 1);
    ASSERT_EQ(boss_->U16(BC::kControl), BattleControl::kActsAlone);
    for (const int32_t record : {6, 20, 21}) ASSERT_EQ(FrameOf(record), (counter % 4) * 4);
  }
  EXPECT_TRUE(Log().sounds.empty());
  EXPECT_EQ(target_->U32(BC::kHp), 100u);
  // The control bits are set once more so that the closing call, too, has something to clear.
  boss_->SetU16(BC::kControl, 0x07);
  Boss141Attack(*boss_);  // counter 65
  EXPECT_EQ(StateOf(*boss_), S::kRest);
  EXPECT_EQ(CounterOf(*boss_), 7 * 5);
  EXPECT_EQ(boss_->U16(BC::kControl), BattleControl::kActsAlone);
}

TEST_F(Boss141Test, TheBlowAt32KnocksBackOrHandsOverToAMoveCode) {
  struct Case {
    bool code_draw;  // Random(10) below 4
    uint8_t code;    // first moves byte
    bool casts_move;
  };
  // The move needs both a third draw below 4 and a first moves byte other than 0. The first case
  // has the code without the draw and the second the draw without the code; both end in the
  // ordinary knock-back.
  const Case cases[] = {{false, 196, false}, {true, 0, false}, {true, 196, true}};
  for (const Case& c : cases) {
    ClearSlots();
    ClearActionQueue();
    Log() = ActionLog();
    BattleChar& t = Member(0, {19, 5});
    t.SetU8(BC::kState, S::kPursue);
    BattleChar& boss = Boss(6, 141, {20, 5});
    boss.SetU16(BC::kTarget, 0);
    boss.SetU16(BC::kAttack, 40);
    boss.SetU8(BC::kMoves, c.code);
    SetActorState(boss, S::kMeleeAttack);
    // Monster 141 strikes in the call that finds 32 and counts to 33 afterwards, where monster 146
    // strikes in the call that finds 31.
    boss.SetU16(BC::kStateFrame, 32);
    // The blow's own draws, both from 1, come first, so the deciding draw from 10 sits at index 2.
    SeekDraws({1, 1, 10},
              [&](const std::vector<uint16_t>& d) { return (d[2] < 4) == c.code_draw; });
    Boss141Attack(boss);
    EXPECT_EQ(Log().sounds.front(), 23);
    EXPECT_EQ(t.U32(BC::kHp), 60u);
    EXPECT_EQ(boss.U16(BC::kAttack), 40);
    if (c.casts_move) {
      // 58 belongs to the blow and is logged in all three cases; the move from the boss's list
      // follows it in the same call.
      EXPECT_EQ(Log().casts, (std::vector<CastCall>{{6, 0, 58}, {6, 0, 196}}));
      EXPECT_EQ(StateOf(boss), S::kCastAtOnce);
      EXPECT_EQ(CounterOf(boss), 1);
      EXPECT_EQ(ActionQueue[0], 6);
      // The move takes the place of the knock-back, so the target's state is left as it was.
      EXPECT_EQ(StateOf(t), S::kPursue);
    } else {
      EXPECT_EQ(Log().casts, (std::vector<CastCall>{{6, 0, 58}}));
      EXPECT_EQ(CounterOf(boss), 33);
      EXPECT_EQ(StateOf(t), S::kKnockedBack);
      // The knock-back keeps the state it interrupted as the next one, so the pursuit is not lost.
      EXPECT_EQ(t.U8(BC::kNextState), S::kPursue);
      EXPECT_NE(t.U16(BC::kBattleFlags) & BattleFlag::kKnockedBack, 0);
      EXPECT_EQ(CounterOf(t), 2);
      EXPECT_EQ(t.U16(BC::kWait), 2);
    }
  }
}

}  // namespace
}  // namespace zr3
