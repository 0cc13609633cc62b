/*
 * Drives the attack states and checks what each step leaves in the participants' fields: melee
 * rows, pursuit, ranged shots, the charge with its dash, and the invulnerable charge. BattleFrames
 * runs whole frames and so tests timing, while a direct Step call runs one step at once without
 * the wait between steps. Casts, sounds and cast frames collect in Log() and slots keep their
 * contents, so a test with several cases resets what its checks read.
 */
#include "battle/actions/attack_states.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "battle/actors/actor_states.h"
#include "tests/battle/actions/action_world.h"

namespace zr3 {
namespace {

using GS = GameState;
using AttackStatesTest = ActionWorld;

uint8_t State(const BattleChar& a) {
  return a.U8(BattleChar::kState);
}

// Puts a participant into an attack state with attack 30, the number behind the damage figures
// below. A target is a slot number, and 0xFFFF means none. Tests that start at a later step write
// kStateFrame after this call.
BattleChar& Attacking(BattleChar& a, uint8_t state, int32_t target) {
  a.SetU16(BattleChar::kTarget, static_cast<uint16_t>(target));
  a.SetU16(BattleChar::kControl, BattleControl::kActsAlone);
  a.SetU16(BattleChar::kAttack, 30);
  SetActorState(a, state);
  return a;
}

// With luck 0 on both sides every blow is a normal one: attack - defence.
TEST_F(AttackStatesTest, MeleeRowHitsOnItsMarkedStepsTheStrongOneHarder) {
  // Steps fall on frames 1, 8, 15, 22 and 29. The hit on frame 8 takes 30 from 100, the one on
  // frame 22 takes 30 x 3 / 2 = 45 and leaves 25. kAttack must read 30 again afterwards. A frame
  // number is pose x 4 plus facing, and direction 4 gives facing 2.
  BattleChar& a = Attacking(Member(0, {5, 5}), ActorState::kMeleeAttack, 6);
  SetActorField(0, GS::kActorDirection, 4);
  SetFrame(a, 2);
  BattleChar& e = Enemy(6, {6, 5});
  e.SetU16(BattleChar::kBattleFlags, BattleFlag::kNoKnockback);
  // Steps of 7 frames: pose 5, hit, pose 6, strong hit, end.
  BattleFrames(7);
  EXPECT_EQ(Frame(a), 5 * 4 + 2);
  EXPECT_EQ(e.U32(BattleChar::kHp), 100u);
  BattleFrames(1);
  EXPECT_EQ(e.U32(BattleChar::kHp), 70u);
  BattleFrames(14);
  EXPECT_EQ(e.U32(BattleChar::kHp), 25u);
  EXPECT_EQ(a.U16(BattleChar::kAttack), 30);
  EXPECT_EQ(Frame(a), 7 * 4 + 2);
  EXPECT_EQ(Log().casts, (std::vector<CastCall>{{0, 6, 58}, {0, 6, 58}}));
  EXPECT_EQ(Log().cast_frames, (std::vector<int32_t>{8, 22}));
  EXPECT_EQ(Log().sounds, (std::vector<int32_t>{23, 36, 23, 36}));
  BattleFrames(7);
  EXPECT_EQ(State(a), ActorState::kRest);
  // The rest is speed class 5 times 7. The frame folds from 30 to 14, as modulo 16 leaves the
  // facing in the low two bits untouched.
  EXPECT_EQ(a.U16(BattleChar::kStateFrame), 5 * 7);
  EXPECT_EQ(Frame(a), (7 * 4 + 2) % 16);
}

TEST_F(AttackStatesTest, ATargetThatSteppedOutOfReachTakesNothingAndTheRowPlaysOn) {
  BattleChar& a = Attacking(Member(0, {5, 5}), ActorState::kMeleeAttack, 6);
  SetActorField(0, GS::kActorDirection, 4);
  BattleChar& e = Enemy(6, {7, 5});
  // The enemy stands two cells away, one too many for this blow. Four direct steps still pass
  // through both hits, so a miss must advance kStateFrame just as a hit does, or the attacker
  // would not get to its rest.
  for (int step = 0; step < 4; ++step) StepMeleeAttack(a);
  EXPECT_EQ(e.U32(BattleChar::kHp), 100u);
  EXPECT_TRUE(Log().sounds.empty());
  EXPECT_EQ(a.U16(BattleChar::kStateFrame), 4);
  StepMeleeAttack(a);
  EXPECT_EQ(State(a), ActorState::kRest);
}

TEST_F(AttackStatesTest, ALandedBlowKnocksBackOrHandsOverToTheWeaponsMagic) {
  BattleChar& a = Attacking(Member(0, {5, 5}), ActorState::kMeleeAttack, 6);
  SetActorField(0, GS::kActorDirection, 4);
  BattleChar& e = Enemy(6, {6, 5});
  e.SetU8(BattleChar::kState, ActorState::kPursue);
  a.SetU16(BattleChar::kStateFrame, 1);
  // The draws are lined up right before the blow, since a draw in between would shift them. The
  // third, out of ten, decides what follows: from 4 up the target is knocked back and keeps its
  // old state in kNextState, while the 3 sought further down leads to the magic in kMoves.
  SeekDraws({1, 1, 10}, [](const std::vector<uint16_t>& d) { return d[2] >= 4; });
  StepMeleeAttack(a);
  EXPECT_EQ(State(e), ActorState::kKnockedBack);
  EXPECT_EQ(e.U8(BattleChar::kNextState), ActorState::kPursue);
  EXPECT_EQ(e.U16(BattleChar::kBattleFlags) & BattleFlag::kKnockedBack, BattleFlag::kKnockedBack);
  EXPECT_EQ(e.U16(BattleChar::kStateFrame), 2);
  EXPECT_EQ(e.U16(BattleChar::kWait), 2);
  // Code 196 in the first moves byte: the attacker casts 196 at once instead.
  ClearSlots();
  Attacking(Member(0, {5, 5}), ActorState::kMeleeAttack, 6);
  SetActorField(0, GS::kActorDirection, 4);
  a.SetU8(BattleChar::kMoves, 196);
  Enemy(6, {6, 5}).SetU8(BattleChar::kState, ActorState::kPursue);
  a.SetU16(BattleChar::kStateFrame, 1);
  Log() = ActionLog();
  SeekDraws({1, 1, 10}, [](const std::vector<uint16_t>& d) { return d[2] == 3; });
  StepMeleeAttack(a);
  EXPECT_EQ(Log().casts, (std::vector<CastCall>{{0, 6, 58}, {0, 6, 196}}));
  EXPECT_EQ(State(a), ActorState::kCastAtOnce);
  // The blow has already made the cast, so the new state begins at frame 1, past its own casting
  // step; from 0 it would cast again. ActionQueue holds slot numbers, so the 0 below is the
  // attacker, and an empty entry is -1.
  EXPECT_EQ(a.U16(BattleChar::kStateFrame), 1);
  EXPECT_EQ(ActionQueue[0], 0);
  EXPECT_EQ(State(BattleChars[6]), ActorState::kPursue);  // no knockback
}

TEST_F(AttackStatesTest, PursuitEndsInTheAttackOfItsKindOnceInReach) {
  struct Case {
    uint16_t kind;
    FieldCell target;
    uint8_t state_after;
    std::vector<int32_t> casts;
  };
  // Distances count from cell 5. Kind 0 strikes at 1 cell and not at 2, 0x2000 at 2 and not at 3,
  // and the charge of 0x1007 starts at 12 and not at 13. Kind 0x1008 keeps pursuing at 2 cells.
  const Case cases[] = {
      {0, {6, 5}, ActorState::kMeleeAttack, {}},
      {0, {7, 5}, ActorState::kPursue, {}},
      {0x2000, {7, 5}, ActorState::kMeleeAttack, {}},
      {0x2000, {8, 5}, ActorState::kPursue, {}},
      {3, {6, 5}, ActorState::kCastAtOnce, {19}},
      {0x1008, {7, 5}, ActorState::kPursue, {}},
      {0x1001, {16, 5}, ActorState::kRangedAttack, {}},  // 11 cells
      {0x1002, {17, 5}, ActorState::kPursue, {}},        // 12
      {0x1007, {17, 5}, ActorState::kChargeUp, {}},      // 12, in line
      {0x1007, {18, 5}, ActorState::kPursue, {}},
      {0x100B, {16, 5}, ActorState::kPursue, {}},  // at full HP it keeps coming
  };
  for (const Case& c : cases) {
    ClearSlots();
    Log() = ActionLog();
    BattleChar& a = Attacking(Enemy(6, {5, 5}), ActorState::kPursue, 0);
    a.SetU16(BattleChar::kKind, c.kind);
    a.SetU16(BattleChar::kControl, 0x07);
    SetActorField(6, GS::kActorDirection, 6);
    Member(0, c.target);
    StepPursue(a);
    EXPECT_EQ(State(a), c.state_after) << c.kind << " " << c.target.x;
    std::vector<int32_t> casts;
    for (const CastCall& call : Log().casts) casts.push_back(call.magic);
    EXPECT_EQ(casts, c.casts) << c.kind;
    if (c.state_after != ActorState::kPursue && c.kind != 3) {
      EXPECT_EQ(ActorField(6, GS::kActorDirection), 4) << c.kind;  // turned to the target
      EXPECT_EQ(Frame(a) & 3, 2) << c.kind;
    }
  }
  // Kind 0x100B below a quarter of its HP: its last stand, 171.
  BattleChar& a = Attacking(Enemy(6, {5, 5}), ActorState::kPursue, 0);
  a.SetU16(BattleChar::kKind, 0x100B);
  // 25 of 100 is exactly a quarter and changes nothing; 24 is the first value that sets off the
  // last stand.
  SetHp(a, 25, 100);
  StepPursue(a);
  EXPECT_EQ(State(a), ActorState::kPursue);
  SetHp(a, 24, 100);
  StepPursue(a);
  EXPECT_EQ(State(a), ActorState::kCastAtOnce);
  EXPECT_EQ(a.U16(BattleChar::kMove), 171);
}

TEST_F(AttackStatesTest, APursuerWhoseTargetIsGoneRests) {
  BattleChar& a = Attacking(Enemy(6, {5, 5}), ActorState::kPursue, 0);
  a.SetU16(BattleChar::kControl, 0x06);
  a.SetU8(BattleChar::kSubCounter, 9);
  a.SetU8(BattleChar::kCommand, 4);
  a.SetU8(BattleChar::kSpeedClass, 3);
  SetFrame(a, 4 * 6 + 1);
  SetHp(Member(0, {9, 5}), 0, 100);
  a.SetU16(BattleChar::kBehaviour, BattleBehaviour::kStandsStill);
  StepPursue(a);
  EXPECT_EQ(State(a), ActorState::kPursue);  // stands still: not even that
  a.SetU16(BattleChar::kBehaviour, 0);
  StepPursue(a);
  EXPECT_EQ(State(a), ActorState::kRest);
  // Speed class 3 times 4 gives the 12. In kControl bit 0x04 goes, 0x01 comes and 0x02 stays,
  // which turns 0x06 into 0x03. Frame 25 folds to 9 and keeps its facing of 1.
  EXPECT_EQ(a.U16(BattleChar::kStateFrame), 12);
  EXPECT_EQ(a.U16(BattleChar::kControl), 0x03);
  EXPECT_EQ(a.U16(BattleChar::kTarget), 0xFFFF);
  EXPECT_EQ(a.U8(BattleChar::kSubCounter), 0);
  EXPECT_EQ(a.U8(BattleChar::kCommand), 0);
  EXPECT_EQ(Frame(a), (4 * 6 + 1) % 16);
}

TEST_F(AttackStatesTest, RangedRowShootsTheMagicOfItsKind) {
  struct Case {
    uint16_t kind;
    uint16_t monster;
    int32_t sound, magic;
    uint16_t wait;
    bool queued;
    uint16_t rest;  // class 5 x 6, +10 for kind 0x1005
  };
  // A wait of 4 goes with a queued shot, after which the shooter holds its state until its action
  // leaves the queue. Waits of 30 and 60 belong to shots that are not queued, and those shooters
  // rest on the next step. Kind 0x1003 shoots 165 for monster 122 and 161 for monster 40.
  const Case cases[] = {
      {0x1001, 40, 47, 160, 30, false, 30}, {0x1002, 40, 28, 176, 60, false, 30},
      {0x1003, 40, 53, 161, 4, true, 30},   {0x1003, 122, 53, 165, 4, true, 30},
      {0x1004, 40, 47, 162, 60, false, 30}, {0x1005, 40, 47, 1, 4, true, 40},
      {0x1006, 40, 47, 163, 60, false, 30},
  };
  for (const Case& c : cases) {
    ClearSlots();
    ClearActionQueue();
    Log() = ActionLog();
    InstallContentTable(kMonsterPoseTableSchema, "columns monster row\n40 30\n122 30\n", nullptr);
    BattleChar& a = Attacking(Enemy(6, {5, 5}, c.monster), ActorState::kRangedAttack, 0);
    a.SetU16(BattleChar::kKind, c.kind);
    SetFrame(a, 0);
    Member(0, {12, 5});
    StepState22(a);  // pose 1
    EXPECT_EQ(Frame(a), 4 * 1);
    StepState22(a);  // the shot
    EXPECT_EQ(Log().casts, (std::vector<CastCall>{{6, 0, c.magic}})) << c.kind;
    EXPECT_EQ(Log().sounds, (std::vector<int32_t>{c.sound})) << c.kind;
    EXPECT_EQ(a.U16(BattleChar::kWait), c.wait) << c.kind;
    EXPECT_EQ(a.U32(BattleChar::kMp), 50u);
    EXPECT_EQ(ActionQueue[0], c.queued ? 6 : -1) << c.kind;
    EXPECT_EQ(Frame(a), 4 * 2 + 2) << c.kind;  // turned right, pose 2
    StepState22(a);
    EXPECT_EQ(State(a), c.queued ? ActorState::kRangedAttack : ActorState::kRest) << c.kind;
    DequeueActorAction(a);
    StepState22(a);
    EXPECT_EQ(State(a), ActorState::kRest) << c.kind;
    EXPECT_EQ(a.U16(BattleChar::kStateFrame), c.rest) << c.kind;
  }
}

TEST_F(AttackStatesTest, ARangedShotWaitsForAKnockedBackTargetAndAFailedShotIsNotQueued) {
  BattleChar& a = Attacking(Enemy(6, {5, 5}, 40), ActorState::kRangedAttack, 0);
  a.SetU16(BattleChar::kKind, 0x1005);
  BattleChar& m = Member(0, {12, 5});
  a.SetU16(BattleChar::kStateFrame, 1);
  m.SetU16(BattleChar::kBattleFlags, BattleFlag::kKnockedBack);
  StepState22(a);
  StepState22(a);
  EXPECT_TRUE(Log().casts.empty());
  EXPECT_EQ(a.U16(BattleChar::kStateFrame), 1);
  m.SetU16(BattleChar::kBattleFlags, 0);
  // A refused cast is still logged but starts no action whose end could free the shooter. It must
  // therefore stay out of the queue, and the shooter rests on its next step.
  Log().refused.insert(1);
  StepState22(a);
  EXPECT_EQ(Log().casts.size(), 1u);
  EXPECT_EQ(ActionInProgress, 0);
  StepState22(a);
  EXPECT_EQ(State(a), ActorState::kRest);
}

TEST_F(AttackStatesTest, ChargeFlickersForThirtyTwoFramesThenDashes) {
  for (const bool enemy : {true, false}) {
    ClearSlots();
    BattleChar& a = enemy ? Enemy(6, {5, 5}) : Member(6, {5, 5});
    Attacking(a, ActorState::kChargeUp, 0);
    SetFrame(a, 4 * 9 + 2);
    const int32_t base = enemy ? 24 : 44;
    // The bit of value 4 in the count picks the pose: counts 1 to 3 show the base pose, 4 to 7 the
    // next one, and so on up to 32, where the bit is clear again. The 33rd step starts the dash.
    for (int32_t count = 1; count <= 32; ++count) {
      StepState23(a);
      ASSERT_EQ(Frame(a), 2 + ((count & 4) != 0 ? 4 : 0) + base) << count;
    }
    StepState23(a);
    EXPECT_EQ(Frame(a), enemy ? 2 + 32 : (2 + 44) % 16);
    EXPECT_EQ(State(a), ActorState::kDashAttack);
  }
}

TEST_F(AttackStatesTest, DashRunsThroughOpponentsKnockingThemUpAndStopsAtAWall) {
  std::vector<std::string> rows = OpenBattleField();
  // Rows are indexed by y first, so the wall stands at cell 12 of row 5, in the path of the dash.
  rows[5][12] = '#';
  DrawBattleField(rows);
  BattleChar& a = Attacking(Member(1, {5, 5}), ActorState::kDashAttack, 6);
  SetActorField(1, GS::kActorDirection, 4);
  BattleChar& e = Enemy(6, {9, 5});
  // Four frames a cell: the step onto cell 9 starts on frame 13; the wall stops the step of
  // frame 25 from cell 11.
  BattleFrames(12);
  EXPECT_EQ(e.U32(BattleChar::kHp), 100u);
  EXPECT_EQ(a.U16(BattleChar::kStateFrame), 3);
  BattleFrames(1);
  EXPECT_EQ(e.U32(BattleChar::kHp), 100u - 36u);  // 30 x 12 / 10 for a member
  EXPECT_EQ(a.U16(BattleChar::kAttack), 30);
  EXPECT_EQ(State(e), ActorState::kKnockedUp);
  EXPECT_EQ(e.U16(BattleChar::kBattleFlags) & BattleFlag::kKnockedBack, BattleFlag::kKnockedBack);
  BattleFrames(11);
  EXPECT_EQ(State(a), ActorState::kDashAttack);
  BattleFrames(1);
  EXPECT_EQ(State(a), ActorState::kRest);
  EXPECT_EQ(ParticipantCell(a), (FieldCell{11, 5}));
  EXPECT_EQ(a.U16(BattleChar::kStateFrame), 5 * 16);
  EXPECT_EQ(ActorField(1, GS::kActorSpeed), 0);
  // One sound per completed step: cells 6 to 11 make six, and the step against the wall adds none.
  EXPECT_EQ(std::count(Log().sounds.begin(), Log().sounds.end(), 32), 6);
  // An ally in the way: the step is taken back and the dash stops.
  ClearSlots();
  DrawBattleField(OpenBattleField());
  BattleChar& b = Attacking(Member(1, {5, 5}), ActorState::kDashAttack, 6);
  SetActorField(1, GS::kActorDirection, 4);
  Member(2, {6, 5});
  StepJumpAttack(b);
  EXPECT_EQ(State(b), ActorState::kRest);
  EXPECT_EQ(ParticipantCell(b), (FieldCell{5, 5}));
  // Taking the step back must restore the fine position too, sixteen units a cell, or it would no
  // longer agree with the cell.
  EXPECT_EQ(ActorField(1, GS::kActorFineX), (5 + BattleOriginX) * 16);
}

TEST_F(AttackStatesTest, InvulnerableChargeCountsDownThenStrikesAtRandom) {
  BattleChar& a = Attacking(Enemy(6, {5, 5}), ActorState::kInvulnerableCharge, 0xFFFF);
  a.SetU16(BattleChar::kStateFrame, 2);
  a.SetU16(BattleChar::kControl, 0x07);
  StepState25(a);
  EXPECT_EQ(a.U16(BattleChar::kStateFrame), 1);
  EXPECT_EQ(a.U16(BattleChar::kWait), 3);
  StepState25(a);
  StepState25(a);  // nobody to strike: it tries again
  EXPECT_EQ(State(a), ActorState::kInvulnerableCharge);
  EXPECT_TRUE(Log().casts.empty());
  Member(0, {9, 5});
  Member(3, {9, 9});
  // NextDraws looks ahead without using up the draw, so it has to come before the step. The draw
  // chooses among the members present and not among slot numbers: 0 is slot 0 and 1 is slot 3.
  const std::vector<uint16_t> draw = NextDraws({2});
  StepState25(a);
  const int32_t target = draw[0] == 0 ? 0 : 3;
  EXPECT_EQ(Log().casts, (std::vector<CastCall>{{6, target, 174}}));
  EXPECT_EQ(State(a), ActorState::kCastAtOnce);
  EXPECT_EQ(a.U16(BattleChar::kControl), 0x01);
  EXPECT_EQ(ActionQueue[0], 6);
}

}  // namespace
}  // namespace zr3
