// The battle's marks and small effects: the cast sparkle (57), the hit spark (58), the aura of a
// battler without HP (59), the casting auras (60, 76), the bounce sparkle (148) and the strike
// (149).
#include <gtest/gtest.h>

#include <vector>

#include "battle/actors/action_queue.h"
#include "battle/magic/cast_magic.h"
#include "battle/magic/effect_sprites.h"
#include "tests/support/magic_world.h"

namespace zr3 {
namespace {

namespace F = EffectField;
using GS = GameState;

// The tests free the sprite records they use, so that a new cast takes this one again and can be
// checked under a fixed number.
constexpr int32_t kPart = 16;  // the first effect record
constexpr int32_t kCasterBody = 1;
constexpr int32_t kEnemyBody = 7;
constexpr int32_t kMoveWithFlag02 = 31;
constexpr int32_t kMoveWithFlag10 = 32;

// The magic world with two more moves, which differ in their flags. A mark can look different
// depending on the move its caster has chosen, and these two make that visible.
class BattleMarksTest : public MagicWorld {
 protected:
  void SetUp() override {
    MagicWorld::SetUp();
    std::vector<tools::MagicRow> rows = WorldMagic();
    rows.push_back({.id = kMoveWithFlag02, .name = "甲", .flags = 0x02, .level = 1});
    rows.push_back({.id = kMoveWithFlag10, .name = "乙", .flags = 0x10, .level = 1});
    // The tables are installed with the extra rows already added, so casts in the tests can look
    // up both moves.
    InstallMagicTables(rows);
    // This is shared by the whole program, and a casting aura hides while it is set, so a value
    // left by another test would change the attributes checked here.
    ActionInProgress = 0;
  }

  static void SetState(uint8_t state) { Slot(kCaster).SetU8(BattleChar::kState, state); }
};

TEST_F(BattleMarksTest, TheCastSparkleShowsFrame50ForMovesWithFlag02AndEndsAt40WithoutTheQueue) {
  const int32_t moves[] = {kMoveWithFlag02, 1};
  const int32_t first_frames[] = {50, 35};
  for (size_t i = 0; i < 2; ++i) {
    // The second round needs the same task and the same sprite record as the first, so both are
    // released by hand before the cast.
    ResetMagicEffectTasks();
    SetSpriteField(kPart, F::kAttributes, kSpriteFree);
    Slot(kCaster).SetU16(BattleChar::kMove, static_cast<uint16_t>(moves[i]));
    ASSERT_TRUE(CastMagic(Slot(kCaster), 0xFFFF, 57, false));
    const MagicEffectTask& task = MagicEffectTaskPool[0];
    EXPECT_EQ(task.caster, &Slot(kCaster));
    EXPECT_EQ(task.target, nullptr);
    EXPECT_EQ(task.sprite, kPart);
    EXPECT_EQ(Field(kPart, F::kFrame), first_frames[i]);
    EXPECT_EQ(Field(kPart, F::kChipBank), 656);
    EXPECT_EQ(Field(kPart, F::kPatternBase), 1536);
    EXPECT_EQ(Field(kPart, F::kAttributes), 0x400);
    EXPECT_EQ(Field(kPart, F::kFineX), 160);
    // The frame advances once in 8 updates: on update 8 by one and on update 32 by four. Update 40
    // would bring the next advance but ends the mark instead.
    Frames(7);
    EXPECT_EQ(Field(kPart, F::kFrame), first_frames[i]);
    Frames(1);  // 8
    EXPECT_EQ(Field(kPart, F::kFrame), first_frames[i] + 1);
    Frames(31);  // 39
    EXPECT_EQ(Field(kPart, F::kFrame), first_frames[i] + 4);
    EXPECT_EQ(CountRunningMagicTasks(), 1u);
    Frames(1);  // 40
    EXPECT_EQ(task.flags, 0x80);
    EXPECT_EQ(Field(kPart, F::kAttributes), 0x80);
  }
  // These marks only decorate an action, so ending one must not take an entry off the action
  // queue.
  EXPECT_TRUE(WorldLog().dequeued.empty());
  EXPECT_TRUE(WorldLog().sprite_loads.empty());
}

TEST_F(BattleMarksTest, TheHitSparkRidesOnTheTargetsChainForSixUpdates) {
  // Sprites riding on a body form a chain through their link fields. The spark goes in directly
  // behind the body, giving body, 16, 40, and must hand its own link back when it leaves.
  SetSpriteField(kEnemyBody, F::kLink, 40);  // something already rides on the body
  SetSpriteField(40, F::kAttributes, 0x400);
  SetSpriteField(40, F::kLink, kNoSprite);
  ASSERT_TRUE(CastMagic(Slot(kCaster), kEnemy, 58, false));
  const MagicEffectTask& task = MagicEffectTaskPool[0];
  EXPECT_EQ(task.caster, nullptr);
  EXPECT_EQ(task.target, &Slot(kEnemy));
  EXPECT_EQ(task.sprite, kPart);
  EXPECT_EQ(task.work[1], kPart);
  EXPECT_EQ(Field(kPart, F::kPatternBase), 1576);
  EXPECT_EQ(Field(kPart, F::kFineX), 320);
  EXPECT_EQ(Field(kEnemyBody, F::kLink), kPart);
  EXPECT_EQ(Field(kPart, F::kLink), 40);
  Frames(5);
  EXPECT_EQ(CountRunningMagicTasks(), 1u);
  Frames(1);
  EXPECT_EQ(CountRunningMagicTasks(), 0u);
  // The body is linked to record 40 again. If the spark only freed itself, the body would point to
  // a freed record and 40 would drop out of the chain.
  EXPECT_EQ(Field(kEnemyBody, F::kLink), 40);
  EXPECT_EQ(Field(kPart, F::kAttributes), 0x80);
  EXPECT_EQ(Field(kPart, F::kLink), kNoSprite);
  EXPECT_EQ(Field(40, F::kAttributes), 0x400);
  EXPECT_TRUE(WorldLog().dequeued.empty());
}

TEST_F(BattleMarksTest, TheAuraOfABattlerWithoutHpCyclesThreeFramesUntilItIsRevived) {
  Slot(kCaster).SetU32(BattleChar::kHp, 0);
  ASSERT_TRUE(CastMagic(Slot(kCaster), 0xFFFF, 59, false));
  EXPECT_EQ(Field(kCasterBody, F::kLink), kPart);
  EXPECT_EQ(Field(kPart, F::kPatternBase), 1568);
  EXPECT_EQ(Field(kPart, F::kAttributes), 0x400);
  EXPECT_EQ(MagicEffectTaskPool[0].target, nullptr);
  // The frame steps once in 8 updates and goes from 2 back to 0.
  const int32_t frames[] = {1, 2, 0, 1};  // at 8, 16, 24, 32
  for (int32_t f : frames) {
    Frames(8);
    EXPECT_EQ(Field(kPart, F::kFrame), f);
  }
  // The aura has no time limit. It watches its battler's HP on each update, so a single point is
  // enough to end it on the next one.
  Frames(300);
  EXPECT_EQ(CountRunningMagicTasks(), 1u);
  Slot(kCaster).SetU32(BattleChar::kHp, 1);
  Frames(1);
  EXPECT_EQ(CountRunningMagicTasks(), 0u);
  EXPECT_EQ(Field(kCasterBody, F::kLink), kNoSprite);
  EXPECT_EQ(Field(kPart, F::kAttributes), 0x80);
  EXPECT_TRUE(WorldLog().dequeued.empty());
}

TEST_F(BattleMarksTest, SingleMarksRefuseWithoutAFreeRecord) {
  LeaveFreeSprites(0);
  // These three consist of nothing but their one sprite, so without a record the cast fails, and
  // it must not leave a running task behind.
  for (int32_t id : {57, 58, 59}) {
    EXPECT_FALSE(CastMagic(Slot(kCaster), kEnemy, id, false)) << id;
  }
  EXPECT_EQ(CountRunningMagicTasks(), 0u);
  // An aura keeps its task even without a sprite, so it can still follow the caster's state;
  // work[1] then holds kNoSprite in place of a record.
  EXPECT_TRUE(CastMagic(Slot(kCaster), kEnemy, 60, false)) << "the aura goes on without";
  EXPECT_EQ(MagicEffectTaskPool[0].work[1], kNoSprite);
  // The rebound goes on without its picture, and its blow still lands on update 76.
  ResetMagicEffectTasks();
  Slot(kCaster).SetU16(BattleChar::kMove, 1);
  ASSERT_TRUE(CastMagic(Slot(kCaster), kEnemy, 77, false));
  EXPECT_EQ(MagicEffectTaskPool[0].sprite, kNoSprite);
  Frames(76);
  EXPECT_EQ(WorldLog().damage, (std::vector<DamageCall>{{kCaster, kEnemy, 1, 30, true}}));
  EXPECT_EQ(CountRunningMagicTasks(), 0u);
}

TEST_F(BattleMarksTest, TheCastingAuraLoopsWhileCastingAndHidesWhileAnActionIsShown) {
  Slot(kCaster).SetU16(BattleChar::kMove, kMoveWithFlag10);
  SetState(31);
  ASSERT_TRUE(CastMagic(Slot(kCaster), kEnemy, 60, false));
  const MagicEffectTask& task = MagicEffectTaskPool[0];
  // The cast names the enemy as target, but the aura belongs to the caster and enters it as its
  // own target.
  EXPECT_EQ(task.target, &Slot(kCaster));
  EXPECT_EQ(task.sprite, kNoSprite);
  EXPECT_EQ(task.work[1], kPart);
  EXPECT_EQ(Field(kPart, F::kPatternBase), 1608);
  EXPECT_EQ(Field(kPart, F::kAttributes), 0x440);
  // The countdown to the next frame starts at 6 and is reloaded when it has run out.
  EXPECT_EQ(Field(kPart, F::kW24), 6);
  // Six updates to the first step, then one every six: 1, 2, ... 8, then 5 to 8 again.
  std::vector<int32_t> frames;
  // Frame 1 first shows on update 7 and frame 2 on update 13, so a reading on a multiple of six
  // catches the last update of a frame: update 12 still gives 1.
  for (int32_t u = 1; u <= 72; ++u) {
    Frames(1);
    if (u % 6 == 0) frames.push_back(Field(kPart, F::kFrame));
  }
  EXPECT_EQ(frames, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 5, 6, 7}));
  // While an action is shown, bit 0x02 is added to the attributes and later removed. The part
  // itself stays, so the aura can reappear without a new cast.
  ActionInProgress = 1;
  Frames(1);
  EXPECT_EQ(Field(kPart, F::kAttributes), 0x442);
  ActionInProgress = 0;
  Frames(1);
  EXPECT_EQ(Field(kPart, F::kAttributes), 0x440);
}

TEST_F(BattleMarksTest, LeavingTheCastingStateEndsTheAuraAtOnceOrPlaysItToFrame14) {
  struct Case {
    int32_t id;
    uint8_t casting;
    uint8_t after;
    int32_t updates;  // from the change to the free task
  };
  // The aura stands on frame 5 with its countdown at 5 when the state changes: frames 6 to 14
  // take nine reloads, the first after six updates (5, 4, ... 0), then one every six.
  const Case cases[] = {{60, 31, 32, 54}, {60, 31, 10, 1},  {60, 31, 36, 1},
                        {76, 36, 32, 54}, {76, 36, 10, 54}, {76, 36, 31, 54}};
  // Aura 60 plays on only when state 31 turns into 32 and otherwise ends on the next update. Aura
  // 76 plays on for each of the three states tried. The long course takes 6 + 8 * 6 = 54 updates.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.id << " to state " << int(c.after));
    ResetMagicEffectTasks();
    SetSpriteField(kPart, F::kAttributes, kSpriteFree);
    SetState(c.casting);
    ASSERT_TRUE(CastMagic(Slot(kCaster), kEnemy, c.id, false));
    Frames(31);  // frame 5, countdown 5
    ASSERT_EQ(Field(kPart, F::kFrame), 5);
    SetState(c.after);
    // Stopping one update short shows that the aura is still running, so the next one fixes the
    // exact moment of its end.
    Frames(c.updates - 1);
    EXPECT_EQ(CountRunningMagicTasks(), 1u);
    Frames(1);
    EXPECT_EQ(CountRunningMagicTasks(), 0u);
    EXPECT_EQ(Field(kPart, F::kFrame), c.updates == 1 ? 5 : 14);
    EXPECT_NE(Field(kPart, F::kAttributes) & kSpriteFree, 0);
  }
  EXPECT_TRUE(WorldLog().dequeued.empty());

  // Without a part an aura waits while its caster casts, and ends at once when it stops.
  LeaveFreeSprites(0);
  const uint8_t casting_states[] = {31, 36};
  for (const int32_t id : {60, 76}) {
    SCOPED_TRACE(id);
    ResetMagicEffectTasks();
    // Each aura has its own casting state, 31 for 60 and 36 for 76; in the wrong one it would end
    // straight away.
    SetState(casting_states[id == 60 ? 0 : 1]);
    ASSERT_TRUE(CastMagic(Slot(kCaster), kEnemy, id, false));
    EXPECT_EQ(MagicEffectTaskPool[0].work[1], kNoSprite);
    Frames(100);
    EXPECT_EQ(CountRunningMagicTasks(), 1u);
    SetState(32);
    Frames(1);
    EXPECT_EQ(CountRunningMagicTasks(), 0u) << "without a part the aura ends at once";
  }
}

TEST_F(BattleMarksTest, TheBounceSparkleCyclesOverTheBattlerAndEndsAt24KeepingThePalette) {
  ASSERT_TRUE(CastMagic(Slot(kEnemy), kCaster, 148, false));
  const MagicEffectTask& task = MagicEffectTaskPool[0];
  EXPECT_EQ(task.sprite, kPart);
  // Caster and target are exchanged in this cast, and the sprite stands at the target's position,
  // not at the caster's.
  EXPECT_EQ(Field(kPart, F::kFineX), 160) << "over the battler that turned the magic back";
  EXPECT_EQ(Field(kPart, F::kChipBank), 656);
  EXPECT_EQ(Field(kPart, F::kPatternBase), 1544);
  EXPECT_EQ(Field(kPart, F::kAttributes), 0x440);
  // The palette gets a known colour after the cast, so any change made while the mark runs or ends
  // would show in the check below.
  BasePalette.fill({9, 9, 9, 0});
  // Frame 8 lasts three updates at first and the later frames four each, because the first change
  // comes on update 4. Frames 8, 9 and 10 then repeat.
  const int32_t frames[] = {8, 8, 8, 9, 9, 9, 9, 10, 10, 10, 10, 8,
                            8, 8, 8, 9, 9, 9, 9, 10, 10, 10, 10};  // 1 to 23
  for (int32_t f : frames) {
    Frames(1);
    EXPECT_EQ(Field(kPart, F::kFrame), f);
  }
  Frames(1);
  EXPECT_EQ(CountRunningMagicTasks(), 0u);
  EXPECT_NE(Field(kPart, F::kAttributes) & kSpriteFree, 0);
  EXPECT_EQ(BasePalette[50].red, 9);
  EXPECT_TRUE(WorldLog().dequeued.empty());
}

TEST_F(BattleMarksTest, TheStrikeLandsBesideTheCasterByItsFacingAndHitsAtUpdate8) {
  const int32_t facings[] = {0, 2, 6, 4};  // the last one stays for the course below
  // Offsets in cells from the caster, in the order of the facings above. Facing down (6) puts the
  // part 8 rows lower, at fine Y 96 + 128 = 224 and cell row 14.
  const int32_t dx[] = {-5, 0, 0, 5};
  const int32_t dy[] = {0, -3, 8, 0};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(facings[i]);
    ResetMagicEffectTasks();
    SetSpriteField(kPart, F::kAttributes, kSpriteFree);
    // The facing is read when the strike is cast, so it has to be set before.
    SetSpriteField(kCasterBody, F::kFacing, facings[i]);
    ASSERT_TRUE(CastMagic(Slot(kCaster), kEnemy, 149, false));
    const int32_t part = MagicEffectTaskPool[0].work[1];
    ASSERT_EQ(part, kPart);
    // Frames are grouped in fours, one for each facing: pose 6 begins at 24, and facing 4 adds 2
    // to give 26.
    EXPECT_EQ(Field(part, F::kFrame), 24 + facings[i] / 2);
    EXPECT_EQ(Field(part, F::kFineX), 160 + 16 * dx[i]);
    EXPECT_EQ(Field(part, F::kFineY), 96 + 16 * dy[i]);
    EXPECT_EQ(Field(part, F::kCellX), 10 + dx[i]);
    EXPECT_EQ(Field(part, F::kCellY), 6 + dy[i]);
    EXPECT_EQ(Field(part, F::kChipBank), 720);
    EXPECT_EQ(Field(part, F::kAttributes), 0x440);
  }
  // Facing right (4): the caster's body holds pose 28 + 2 while the part swings through poses
  // 6, 7, 8, 7, 6.
  SetSpriteField(kCasterBody, F::kFrame, 2);
  const int32_t part = kPart;
  // Pose 6 lasts three updates and the following poses four each. Update 8 is the first with pose
  // 8, and that is when the blow lands.
  const int32_t poses[] = {6, 6, 6, 7, 7, 7, 7, 8, 8, 8, 8, 7, 7, 7, 7, 6, 6, 6, 6};
  for (int32_t n = 1; n <= 19; ++n) {
    Frames(1);
    EXPECT_EQ(Field(kCasterBody, F::kFrame), 30) << n;
    EXPECT_EQ(Field(kCasterBody, F::kAttributes) & 0x800, 0x800) << n;
    EXPECT_EQ(Field(part, F::kFrame), 2 + 4 * poses[n - 1]) << n;
    // The count must stay at 1 until the end, so the blow may not be repeated while pose 8 is
    // held.
    EXPECT_EQ(WorldLog().physical_damage.size(), n >= 8 ? 1u : 0u) << n;
  }
  EXPECT_EQ(WorldLog().physical_damage, (std::vector<DamageCall>{{kCaster, kEnemy, 0, 0, true}}));
  Frames(1);  // 20
  EXPECT_EQ(CountRunningMagicTasks(), 0u);
  // The strike borrows the caster's body, so it has to give back the frame from before and clear
  // bit 0x800.
  EXPECT_EQ(Field(kCasterBody, F::kFrame), 2);
  EXPECT_EQ(Field(kCasterBody, F::kAttributes) & 0x800, 0);
  EXPECT_NE(Field(part, F::kAttributes) & kSpriteFree, 0);
  // Unlike the marks above, the strike is an action in its own right and takes its caster off the
  // queue when it ends.
  EXPECT_EQ(WorldLog().dequeued, std::vector<int32_t>{kCaster});
}

}  // namespace
}  // namespace zr3
