/*
 * Steps participants through the states that are forced on them (hop, slide, collapse, vanishing)
 * and checks their position, pose, flags and the state that follows. Each test puts a participant
 * into the state, sets its counter and then calls the step function directly. What kStateFrame
 * counts depends on the state: cells still to go in a slide, elapsed steps in a collapse; the hop
 * has a counter of its own, kHopFrame. Positions are read from the body record behind kActorLink,
 * while casts and sounds are read from the log.
 */
#include "battle/actions/forced_states.h"

#include <gtest/gtest.h>

#include <vector>

#include "battle/actors/actor_states.h"
#include "tests/battle/actions/action_world.h"

namespace zr3 {
namespace {

using GS = GameState;
using ForcedStatesTest = ActionWorld;

int32_t Body(const BattleChar& a, size_t field) {
  return ActorField(static_cast<uint32_t>(a.I32(BattleChar::kActorLink)), field);
}

// A part linked behind the body: record 20, 5 pixels right of it and 3 up.
void LinkPart(const BattleChar& a) {
  // Call this once the body is placed, because the offsets are taken from where it stands now. A
  // later move that leaves the linked record behind then shows up as a wrong distance.
  const auto body = static_cast<uint32_t>(a.I32(BattleChar::kActorLink));
  SetActorField(body, GS::kActorNextLinked, 20);
  SetActorField(20, GS::kActorFlags, 0x400);
  SetActorField(20, GS::kActorFineX, ActorField(body, GS::kActorFineX) + 5);
  SetActorField(20, GS::kActorFineY, ActorField(body, GS::kActorFineY));
  SetActorField(20, GS::kActorFineZ, ActorField(body, GS::kActorFineZ) + 3);
}

TEST_F(ForcedStatesTest, HopRisesAndFallsOnTheSineThenLandsAndRests) {
  BattleChar& a = Enemy(6, {10, 5});
  LinkPart(a);
  a.SetU8(BattleChar::kSpeedClass, 7);
  a.SetU16(BattleChar::kControl, 0x07);
  SetActorState(a, ActorState::kKnockedUp);
  // The step counts first and places the body afterwards, so the first call shows count 2, where
  // the table starts.
  a.SetU32(BattleChar::kHopFrame, 1);  // as the knock-up leaves it
  SetFrame(a, 4 * 5 + 2);
  // 48 x sin(k x pi / 16), truncated.
  const std::vector<std::pair<uint32_t, int32_t>> heights = {{2, 18},  {3, 26}, {4, 33}, {8, 48},
                                                             {12, 33}, {15, 9}, {16, 0}};
  // Only the listed counts are compared, and next moves on at a match, so the table must stay in
  // rising order of count.
  size_t next = 0;
  for (uint32_t k = 2; k <= 16; ++k) {
    StepState12(a);
    ASSERT_EQ(a.U32(BattleChar::kHopFrame), k);
    if (next < heights.size() && heights[next].first == k) {
      EXPECT_EQ(Body(a, GS::kActorFineZ), heights[next].second) << k;
      EXPECT_EQ(ActorField(20, GS::kActorFineZ), heights[next].second + 3) << k;
      ++next;
    }
  }
  // Bit 0x02 is gone by the end of the hop; bit 0x04 stays until the participant has come to rest.
  EXPECT_EQ(a.U16(BattleChar::kControl), 0x05);
  StepState12(a);  // 17: lands in the hurt pose
  EXPECT_EQ(Frame(a), 20 + 2);
  EXPECT_EQ(Body(a, GS::kActorFineZ), 0);
  for (uint32_t k = 18; k <= 40; ++k) StepState12(a);
  EXPECT_EQ(a.U8(BattleChar::kState), ActorState::kKnockedUp);
  StepState12(a);  // 41
  EXPECT_EQ(a.U8(BattleChar::kState), ActorState::kRest);
  // The count that the rest starts with comes from the speed class set above: 7 x 4 = 28.
  EXPECT_EQ(a.U16(BattleChar::kStateFrame), 7 * 4);
  EXPECT_EQ(a.U16(BattleChar::kControl), 0x01);
}

TEST_F(ForcedStatesTest, SlideMovesACellAtATimeUntilBlockedOrDone) {
  // One call is made for each entry of path. A call that leaves cells to go sets a wait of 2; the
  // one that finishes or is stopped sets 12. With 40 cells and a wall at column 13, the slide goes
  // from 10 to 11 and 12, and the third call drops the remaining 38 cells at once. The step moves
  // the body even though kWait still holds 2 from the call before.
  struct Case {
    FieldCell start;
    uint16_t cells;
    FieldCell blocker;  // a wall; off the field for none
    std::vector<FieldCell> path;
    std::vector<uint16_t> waits;
  };
  const Case cases[] = {
      {{10, 5}, 2, {-1, -1}, {{11, 5}, {12, 5}}, {2, 12}},
      {{10, 5}, 2, {12, 5}, {{11, 5}, {11, 5}}, {2, 12}},
      {{34, 5}, 2, {-1, -1}, {{35, 5}, {35, 5}}, {2, 12}},  // column 36 is outside
      {{10, 5}, 40, {13, 5}, {{11, 5}, {12, 5}, {12, 5}}, {2, 2, 12}},
  };
  for (const Case& c : cases) {
    // The field is drawn afresh for each case, or the wall of the case before would still stand.
    std::vector<std::string> rows = OpenBattleField();
    if (c.blocker.x >= 0) rows[c.blocker.y][c.blocker.x] = '#';
    DrawBattleField(rows);
    BattleChar& a = Enemy(6, c.start);
    LinkPart(a);
    SetActorState(a, ActorState::kKnockedBack);
    a.SetU16(BattleChar::kPushDir, 4);
    a.SetU16(BattleChar::kStateFrame, c.cells);
    for (size_t i = 0; i < c.path.size(); ++i) {
      StepMoveAlong(a);
      EXPECT_EQ(ParticipantCell(a), c.path[i]) << c.start.x << " " << i;
      EXPECT_EQ(a.U16(BattleChar::kWait), c.waits[i]) << c.start.x << " " << i;
      EXPECT_EQ(Body(a, GS::kActorFineX), (c.path[i].x + BattleOriginX) * 16);
      EXPECT_EQ(ActorField(20, GS::kActorFineX), (c.path[i].x + BattleOriginX) * 16 + 5);
    }
    EXPECT_EQ(a.U16(BattleChar::kStateFrame), 0);
    EXPECT_EQ(a.U8(BattleChar::kState), ActorState::kKnockedBack);
  }
  // Another body in the way stops the slide where it is.
  DrawBattleField(OpenBattleField());
  BattleChar& a = Enemy(6, {10, 5});
  // The body stands on the very next cell, so the first call already ends the slide, with the
  // final wait of 12.
  Member(0, {11, 5});
  SetActorState(a, ActorState::kKnockedBack);
  a.SetU16(BattleChar::kPushDir, 4);
  a.SetU16(BattleChar::kStateFrame, 2);
  StepMoveAlong(a);
  EXPECT_EQ(ParticipantCell(a), (FieldCell{10, 5}));
  EXPECT_EQ(a.U16(BattleChar::kWait), 12);
}

TEST_F(ForcedStatesTest, AfterTheSlideBackToTheMagicOrDecidingAfresh) {
  struct Case {
    uint8_t interrupted;
    uint8_t state_after;
    uint16_t target_after;
    uint16_t move_after;
  };
  // The held state is neither resumed nor decided afresh: the participant stays in kKnockedBack
  // and keeps its target.
  const Case cases[] = {
      {ActorState::kPrepareMagic, ActorState::kMagicCommand, 1, 9},
      {ActorState::kCastAtOnce, ActorState::kMagicCommand, 1, 9},
      {ActorState::kCasting, ActorState::kRedecide, 0xFFFF, 9},  // the cast is lost
      {ActorState::kMeleeAttack, ActorState::kRedecide, 0xFFFF, 9},
      {ActorState::kHeld, ActorState::kKnockedBack, 1, 9},
  };
  for (const Case& c : cases) {
    BattleChar& a = Enemy(6, {10, 5});
    a.SetU8(BattleChar::kState, c.interrupted);
    a.SetU16(BattleChar::kTarget, 1);
    a.SetU16(BattleChar::kMove, 9);
    a.SetU16(BattleChar::kControl, 0);
    SetFrame(a, 4 * 14 + 3);
    PushActorState(a, ActorState::kKnockedBack);
    // With no cells left, a single call ends the slide and picks the next state from the
    // interrupted one.
    a.SetU16(BattleChar::kStateFrame, 0);
    StepMoveAlong(a);
    EXPECT_EQ(a.U8(BattleChar::kState), c.state_after) << int{c.interrupted};
    EXPECT_EQ(a.U16(BattleChar::kTarget), c.target_after) << int{c.interrupted};
    EXPECT_EQ(a.U16(BattleChar::kMove), c.move_after) << int{c.interrupted};
    EXPECT_EQ(a.U16(BattleChar::kControl), BattleControl::kActsAlone);
    // 59 mod 16 = 11: the pose drops back into the first 16 frames and the facing, 59 mod 4 = 3,
    // is kept.
    EXPECT_EQ(Frame(a), (4 * 14 + 3) % 16);
    if (c.state_after == ActorState::kMagicCommand) {
      // The magic command takes the saved move and target back.
      StepState5(a);
      EXPECT_EQ(a.U8(BattleChar::kState), ActorState::kPrepareMagic);
      EXPECT_EQ(a.U16(BattleChar::kMove), 9);
      EXPECT_EQ(a.U16(BattleChar::kTarget), 1);
    }
    if (c.state_after == ActorState::kRedecide) {
      // The saved action is wiped so that it cannot be resumed later, though kMove itself still
      // holds 9.
      EXPECT_EQ(a.U8(BattleChar::kNextState), 0);
      EXPECT_EQ(a.U16(BattleChar::kSavedMove), 0);
      EXPECT_EQ(a.U16(BattleChar::kSavedTarget), 0xFFFF);
    }
  }
}

TEST_F(ForcedStatesTest, CollapseTakesUntilTheFallingPoseShowsItsLastFrame) {
  BattleChar& a = Enemy(6, {10, 5});
  a.SetU16(BattleChar::kTarget, 0);
  a.SetU16(BattleChar::kBattleFlags, BattleFlag::kDying);
  SetActorState(a, ActorState::kDying);
  // Frames (count / 8) mod 4; at count 120 the pose's last frame shows, and the next step ends.
  for (int step = 1; step <= 120; ++step) {
    StepDying(a);
    ASSERT_EQ(Frame(a), (step / 8) % 4) << step;
  }
  EXPECT_TRUE(Log().casts.empty());
  StepDying(a);
  EXPECT_EQ(a.U16(BattleChar::kBattleFlags) & ~BattleFlag::kStateChanged, BattleFlag::kDead);
  EXPECT_EQ(Frame(a), 20);
  EXPECT_EQ(Body(a, GS::kActorFlags) & 0x20, 0x20);
  EXPECT_EQ(Log().casts, (std::vector<CastCall>{{6, 0, 59}}));
  EXPECT_EQ(Log().sounds, (std::vector<int32_t>{37}));
  // A summoned participant shows itself and has no death effect; a shared body its own frames.
  BattleChar& s = Enemy(7, {10, 9});
  s.SetU16(BattleChar::kKind, 0x1009);
  s.SetU16(BattleChar::kBattleFlags, BattleFlag::kDying | BattleFlag::kSharesHp);
  SetActorField(7, GS::kActorFlags, 0x02);
  SetActorState(s, ActorState::kDying);
  // One call short of the last frame: count 120 gives 3 again, here on top of 0x48.
  s.SetU16(BattleChar::kStateFrame, 119);
  StepDying(s);
  EXPECT_EQ(Frame(s), 0x48 + 3);
  StepDying(s);
  EXPECT_EQ(Frame(s), 0x4C);
  // The whole word is compared: 0x20 is set and the 0x02 from before is cleared.
  EXPECT_EQ(Body(s, GS::kActorFlags), 0x20);
  EXPECT_EQ(Log().casts.size(), 1u);
}

TEST_F(ForcedStatesTest, TheRevivalCharmStandsAMemberUpOnceAndIsUsedUp) {
  CurrentState.SetI32(GS::PartySlot(0), 3);
  CurrentState.SetU16(GS::EquipSlot(2, 3), 278);
  BattleChar& a = Member(0, {10, 5});
  a.SetU32(BattleChar::kHp, 0);
  a.SetU32(BattleChar::kStatus, BattleStatus::kPoison);
  a.SetU8(BattleChar::kCommand, 4);
  SetActorState(a, ActorState::kDying);
  // Count 120 with frame 3 is how a collapse looks just before its last step, so one call decides
  // between revival and death.
  a.SetU16(BattleChar::kStateFrame, 120);
  SetFrame(a, 3);
  StepDying(a);
  EXPECT_EQ(Log().casts, (std::vector<CastCall>{{0, 0, 37}, {0, 0, 57}}));
  EXPECT_EQ(a.U8(BattleChar::kState), ActorState::kStandUp);
  EXPECT_EQ(a.U16(BattleChar::kStateFrame), 1);
  EXPECT_EQ(a.U16(BattleChar::kMove), 37);
  EXPECT_EQ(a.U32(BattleChar::kStatus), 0u);
  EXPECT_EQ(a.U8(BattleChar::kCommand), 0);
  // This 0 is the member's slot number, as the cast puts it in the queue.
  EXPECT_EQ(ActionQueue[0], 0);
  EXPECT_EQ(CurrentState.U16(GS::EquipSlot(2, 3)), 0);
  // A revival that cannot start: the member dies after all.
  CurrentState.SetU16(GS::EquipSlot(2, 3), 278);
  // The charm may be used up only once the revival has started: when the cast is refused, 278
  // stays in its slot.
  Log().refused.insert(37);
  SetActorState(a, ActorState::kDying);
  a.SetU16(BattleChar::kStateFrame, 120);
  SetFrame(a, 3);
  StepDying(a);
  EXPECT_EQ(a.U16(BattleChar::kBattleFlags) & BattleFlag::kDead, BattleFlag::kDead);
  EXPECT_EQ(CurrentState.U16(GS::EquipSlot(2, 3)), 278);
}

TEST_F(ForcedStatesTest, VanishFlashesThroughItsColoursAndIsGoneAt56) {
  BattleChar& a = Enemy(6, {10, 5});
  a.SetU16(BattleChar::kBattleFlags, BattleFlag::kDying | BattleFlag::kVanishes);
  a.SetU32(BattleChar::kStatus, BattleStatus::kSlow);
  SetActorState(a, ActorState::kVanish);
  // Count / 8 picks both colour and frame: count 55 gives 6, so colour 38 and frame 2. Count 56
  // gives 7, so colour 39 first appears on the call that ends the state.
  for (uint16_t count = 1; count < 56; ++count) {
    StepVanish(a);
    ASSERT_EQ(a.U16(BattleChar::kFlashColour), 32 + count / 8) << count;
    ASSERT_EQ(a.U8(BattleChar::kFlashFrames), 255);
    ASSERT_EQ(Frame(a), (count / 8) % 4) << count;
  }
  EXPECT_EQ(a.U16(BattleChar::kBattleFlags) & BattleFlag::kDead, 0);
  StepVanish(a);
  EXPECT_EQ(a.U16(BattleChar::kFlashColour), 32 + 7);
  // The whole word is compared again: the dying mark must be gone, while the vanishing mark
  // outlasts the death.
  EXPECT_EQ(a.U16(BattleChar::kBattleFlags),
            BattleFlag::kDead | BattleFlag::kVanishes | BattleFlag::kStateChanged);
  EXPECT_EQ(a.U8(BattleChar::kFlashFrames), 0);
  EXPECT_EQ(a.U32(BattleChar::kStatus), 0u);
  EXPECT_EQ(Body(a, GS::kActorFlags) & 0x22, 0x22);
}

}  // namespace
}  // namespace zr3
