/*
 * Drives the animation step and the tint pass of battle bodies and reads the results back from the
 * body records. AnimateBattleActor takes the participant's state, status and kind and rewrites the
 * pattern of the record in its slot when the countdown has run out, so the tests set pattern and
 * countdown before calling it. TintStatusSprites takes no participant and carries a body's tint
 * along its chain of linked records.
 */
#include "battle/actors/actor_animation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "battle/actors/actor_states.h"
#include "battle/actors/battle_counters.h"
#include "tests/support/combat_world.h"

namespace zr3 {
namespace {

using BC = BattleChar;
using GS = GameState;
namespace S = ActorState;

class ActorAnimationTest : public CombatTest {
 protected:
  void SetUp() override {
    CombatTest::SetUp();
    // A turn left exclusive by an earlier test would freeze the bodies of everyone but its actor.
    ExclusiveTurnFrames = 0;
  }
  // A pattern is 4 * pose + facing: 37 is pose 9 with facing 1.
  static int32_t Frame(uint32_t body) { return ActorField(body, GS::kActorPattern); }
  static int32_t Tint(uint32_t body) { return ActorField(body, GS::kActorDrawVariant); }
};

TEST_F(ActorAnimationTest, TheCastingCycleStepsEveryEightFramesAndWraps) {
  struct Case {
    uint16_t side;
    uint16_t id_bits;
    int32_t start;
    std::vector<int32_t> blocks;  // the frame block after each eighth frame
  };
  // Enemies cycle through blocks 0 to 12 and members through 56 to 68. With facing 2 an enemy goes
  // from pattern 10 to 14, then 2, then 6.
  const Case cases[] = {
      {BC::kEnemySide, 0, 8, {12, 0, 4}},
      {BC::kPartySide, 0, 64, {68, 56, 60}},
      {BC::kPartySide, BC::kDrawnAsMonster, 12, {0, 4}},  // a member drawn like a monster
  };
  for (const Case& c : cases) {
    BC& a = Fighter(3, c.side, {5, 5});
    a.SetU16(BC::kIdWord, static_cast<uint16_t>(a.U16(BC::kIdWord) | c.id_bits));
    a.SetU8(BC::kState, S::kCasting);
    SetActorField(3, GS::kActorPattern, c.start + 2);  // facing 2
    // At countdown 0 the first call steps at once; the seven after it must leave the pattern
    // alone, which makes eight calls a block.
    SetActorField(3, GS::kActorAnimCountdown, 0);
    for (int32_t block : c.blocks) {
      AnimateBattleActor(a);
      EXPECT_EQ(Frame(3), block + 2) << c.start;
      for (int i = 0; i < 7; ++i) AnimateBattleActor(a);
      EXPECT_EQ(Frame(3), block + 2) << c.start;
    }
  }
}

TEST_F(ActorAnimationTest, StatesStatusesAndKindsChooseTheAnimation) {
  BC& a = Fighter(6, BC::kEnemySide, {5, 5});
  // Each call starts again from pattern 37, so a result of 37 means the body was not animated. The
  // sub-counter is not reset here, which lets the kind 4 poses advance from call to call.
  const auto frame_after = [&](uint8_t state, uint32_t status, uint16_t kind, int32_t flags = 0) {
    a.SetU8(BC::kState, state);
    a.SetU32(BC::kStatus, status);
    a.SetU16(BC::kKind, kind);
    SetActorField(6, GS::kActorFlags, flags);
    SetActorField(6, GS::kActorPattern, 4 * 9 + 1);
    SetActorField(6, GS::kActorAnimCountdown, 0);
    SetActorField(6, GS::kActorAnimPeriod, 8);
    AnimateBattleActor(a);
    return Frame(6);
  };
  EXPECT_EQ(frame_after(S::kRest, BattleStatus::kAsleep, 0), 20 + 1);  // lying
  EXPECT_EQ(frame_after(S::kRest, BattleStatus::kDeepSleep, 0), 20 + 1);
  EXPECT_EQ(frame_after(S::kRest, BattleStatus::kStopped, 0), 37);  // frozen
  EXPECT_EQ(frame_after(S::kRest, 0, 0, 0x800), 37);                // not animated here
  EXPECT_EQ(frame_after(S::kMeleeAttack, 0, 0), 37);                // its own state draws it
  EXPECT_EQ(frame_after(S::kCastEnd, 0, 0x1009), 37);
  // Block 36 lies past the monsters' last casting block, 12, so the step wraps to block 0.
  EXPECT_EQ(frame_after(S::kCastEnd, 0, 0), 0 + 1);  // the casting cycle
  // Kind 4 ends its cast with poses 9, 10, 9, 11, two frames each.
  a.SetU8(BC::kSubCounter, 0);
  std::vector<int32_t> poses;
  for (int i = 0; i < 8; ++i) poses.push_back((frame_after(S::kCastEnd, 0, 4) - 1) / 4);
  EXPECT_EQ(poses, (std::vector<int32_t>{9, 9, 10, 10, 9, 9, 11, 11}));
  // Walking states step the walk cycle, at period 4 when quick.
  frame_after(S::kPursue, BattleStatus::kQuick, 0);
  EXPECT_EQ(ActorField(6, GS::kActorAnimPeriod), 4);
  EXPECT_NE(Frame(6), 37);
  // During an exclusive turn only its actor moves.
  ExclusiveTurnFrames = 5;
  ExclusiveActor = 2;
  EXPECT_EQ(frame_after(S::kCasting, 0, 0), 37);
}

TEST_F(ActorAnimationTest, TheFlashLastsItsFramesThenTheStatusTintShows) {
  BC& a = Fighter(6, BC::kEnemySide, {5, 5});
  a.SetU32(BC::kStatus, BattleStatus::kPoison | BattleStatus::kStopped);
  a.SetU16(BC::kFlashColour, 64);
  a.SetU8(BC::kFlashFrames, 2);
  // The body, a part tinted with it, and a part that keeps its own tint.
  SetActorField(6, GS::kActorNextLinked, 20);
  SetActorField(20, GS::kActorFlags, 0);
  SetActorField(20, GS::kActorNextLinked, 21);
  SetActorField(21, GS::kActorFlags, 0x400);
  SetActorField(21, GS::kActorDrawVariant, 5);
  SetActorField(21, GS::kActorNextLinked, -1);
  SetActorField(6, GS::kActorDrawVariant, 0x8000);  // the cursor mark stays
  // The count of 2 gives the flash colour two passes; the third shows the tint of the statuses.
  std::vector<int32_t> tints;
  for (int frame = 0; frame < 3; ++frame) {
    TintStatusSprites();
    tints.push_back(Tint(6) & 0xFFF);
    EXPECT_EQ(Tint(20), Tint(6) & 0xFFF);
    EXPECT_EQ(Tint(21), 5);
    EXPECT_EQ(Tint(6) & 0x8000, 0x8000);
  }
  EXPECT_EQ(tints, (std::vector<int32_t>{64, 64, 258}));
  EXPECT_EQ(a.U16(BC::kFlashColour), 0);
  EXPECT_EQ(a.U8(BC::kFlashFrames), 0);

  struct Case {
    uint32_t status;
    int32_t tint;
  };
  // Where several bits are set one wins: 0x0004 over 0x0008 and 0x0001, 0x2000 over 0x0004, and
  // 0x0800 over 0x2000. The last case adds the tint index: 32 + 3 = 35.
  const Case cases[] = {{0, 0},        {0x0001, 257}, {0x0008, 259}, {0x0009, 259},
                        {0x000D, 258}, {0x2001, 260}, {0x2004, 260}, {0x2801, 32 + 3}};
  a.SetU32(BC::kTintIndex, 3);
  for (const Case& c : cases) {
    a.SetU32(BC::kStatus, c.status);
    TintStatusSprites();
    EXPECT_EQ(Tint(6) & 0xFFF, c.tint) << c.status;
  }
}

}  // namespace
}  // namespace zr3
