// The monsters' own moves 171 to 177: the self-destruction, the leap out and the slam back, the
// long sleep, the enemies walked to fixed places, the thrown projectile and the hits along the
// caster's line.
#include <gtest/gtest.h>

#include <map>
#include <tuple>
#include <vector>

#include "battle/actors/action_queue.h"
#include "battle/magic/cast_magic.h"
#include "battle/magic/effect_sprites.h"
#include "engine/random.h"
#include "state/battle_state.h"
#include "state/game_state.h"
#include "tests/support/magic_world.h"

namespace zr3 {
namespace {

namespace F = EffectField;
using GS = GameState;

constexpr int32_t kMonster = 6;  // the caster of these moves
constexpr int32_t kMonsterBody = 7;
constexpr int32_t kPower = 17;
constexpr int32_t kPart = 16;

class MonsterMovesTest : public MagicWorld {
 protected:
  void SetUp() override {
    MagicWorld::SetUp();
    std::vector<tools::MagicRow> rows = WorldMagic();
    for (int32_t id : {171, 172, 173, 174, 175, 176, 177, 178, 179, 180, 196, 197}) {
      rows.push_back({.id = id, .name = "技", .level = 1, .power = kPower});
    }
    rows.push_back({.id = 58, .name = "火花", .level = 1});
    InstallMagicTables(rows);
    BattleOriginX = 0;
    BattleOriginY = 0;
    Monster().SetU16(BattleChar::kTarget, kCaster);
    ActionInProgress = 0;
  }
  static BattleChar& Monster() { return Slot(kMonster); }
  // Placed on cell (x, y).
  static BattleChar& PlaceOnCell(int32_t slot, int32_t body, int32_t x, int32_t y, uint16_t side) {
    return Place(slot, body, 16 * x, 16 * y, side);
  }
  static const MagicEffectTask& Task() { return MagicEffectTaskPool[0]; }
  static bool Running() { return (Task().flags & kTaskFree) == 0; }
  // Updates until the task is free; the number of updates it ran.
  static int32_t RunToEnd(int32_t limit) {
    for (int32_t update = 1; update <= limit; ++update) {
      Frames(1);
      if (!Running()) return update;
    }
    return -1;
  }
};

TEST_F(MonsterMovesTest, SelfDestructionHitsNearOpponentsOnlyAndEndsAtTwenty) {
  PlaceOnCell(kMonster, kMonsterBody, 20, 12, BattleChar::kEnemySide);
  // Bodies two cells wide: a distance of 2 between the footprints is hit, 3 is safe.
  PlaceOnCell(0, 1, 23, 12, BattleChar::kPartySide);  // 2 right
  PlaceOnCell(1, 2, 24, 12, BattleChar::kPartySide);  // 3 right
  PlaceOnCell(2, 3, 20, 10, BattleChar::kPartySide);  // 2 up
  PlaceOnCell(7, 8, 21, 12, BattleChar::kEnemySide);  // an ally beside it: safe
  ASSERT_TRUE(CastMagic(Monster(), 0, 171, false));
  const int32_t first = Task().work[1];
  EXPECT_EQ(Field(first, F::kFineY), 12 * 16 + 16);
  EXPECT_EQ(Field(Task().work[2], F::kFineX), 20 * 16 - 16);
  EXPECT_EQ(Field(first, F::kAttributes), 0x440);
  Frames(1);
  EXPECT_EQ(WorldLog().damage,
            (std::vector<DamageCall>{{6, 0, 3, kPower, true}, {6, 2, 3, kPower, true}}));
  EXPECT_EQ(WorldLog().sounds, std::vector<int32_t>{104});
  Frames(11);  // n = 12
  EXPECT_EQ(Field(first, F::kFrame), 3);
  EXPECT_EQ(Field(first, F::kHeight), 16);
  Frames(7);  // n = 19
  EXPECT_EQ(Field(first, F::kFrame), 4);
  EXPECT_EQ(Field(first, F::kHeight), 32);
  EXPECT_TRUE(Running());
  EXPECT_EQ(Monster().U32(BattleChar::kHp), 100u);
  Frames(1);  // n = 20
  EXPECT_FALSE(Running());
  EXPECT_EQ(Monster().U32(BattleChar::kHp), 0u);
  EXPECT_EQ(Monster().U16(BattleChar::kFlashColour), 64);
  EXPECT_NE(Field(first, F::kAttributes) & kSpriteFree, 0);
  EXPECT_EQ(WorldLog().damage.size(), 2u);
}

TEST_F(MonsterMovesTest, LeapOutRisesOnItsArcAndLeavesTheBodyHiddenAndUntargetable) {
  ASSERT_TRUE(CastMagic(Monster(), kCaster, 172, false));
  std::vector<int32_t> heights, xs, ys;
  for (int32_t n = 2; n <= 78; n += 2) {
    Frames(1);
    heights.push_back(Field(kMonsterBody, F::kHeight));
    xs.push_back(Field(kMonsterBody, F::kFineX));
    ys.push_back(Field(kMonsterBody, F::kFineY));
  }
  EXPECT_EQ(heights.front(), 20);  // trunc(sin(2 pi'/160) x 512)
  EXPECT_EQ(heights[19], 362);     // n = 40
  EXPECT_EQ(heights.back(), 511);  // n = 78
  // A straight path from (320, 192) to the field's centre cell (18, 11), t = n / 80.
  EXPECT_EQ(xs.front(), 319);  // 320 - 32 x 0.025
  EXPECT_EQ(ys.front(), 191);
  EXPECT_EQ(xs[19], 304);
  EXPECT_EQ(ys[19], 184);
  EXPECT_EQ(xs.back(), 288);  // 288.8
  EXPECT_EQ(Field(kMonsterBody, F::kCellX), 20) << "the home cell stays";
  EXPECT_EQ(WorldLog().sounds, std::vector<int32_t>{23});
  EXPECT_EQ(Field(kMonsterBody, F::kFrame) / 4, 10);
  Frames(1);  // n = 80
  EXPECT_TRUE(Running());
  Frames(1);  // n = 82
  EXPECT_FALSE(Running());
  EXPECT_EQ(Monster().U8(BattleChar::kState), 25);
  EXPECT_EQ(Monster().U16(BattleChar::kStateFrame), 60);
  EXPECT_NE(Field(kMonsterBody, F::kAttributes) & kSpriteHidden, 0);
  EXPECT_NE(Monster().U16(BattleChar::kBattleFlags) & BattleFlag::kUntargetable, 0);
  EXPECT_EQ(AllocSplineWork(), 0) << "the path is free again";
}

TEST_F(MonsterMovesTest, LeapOutOfACasterThatFallsInTheAirEndsOnTheGround) {
  ASSERT_TRUE(CastMagic(Monster(), kCaster, 172, false));
  Frames(10);
  ASSERT_GT(Field(kMonsterBody, F::kHeight), 0);
  Monster().SetU32(BattleChar::kHp, 0);
  Frames(1);
  EXPECT_FALSE(Running());
  EXPECT_EQ(Field(kMonsterBody, F::kHeight), 0);
  EXPECT_EQ(Monster().U16(BattleChar::kBattleFlags) & BattleFlag::kUntargetable, 0);
}

TEST_F(MonsterMovesTest, SlamFallsOnTheTargetHitsOnceWithTheRaisedAttackAndComesHome) {
  Monster().SetU16(BattleChar::kAttack, 45);
  Monster().SetU16(BattleChar::kBattleFlags, BattleFlag::kUntargetable);
  SetSpriteField(kMonsterBody, F::kAttributes, kSpriteShadow | kSpriteHidden);  // as 172 left it
  ASSERT_TRUE(CastMagic(Monster(), kCaster, 174, false));
  Frames(1);  // n = 2
  EXPECT_EQ(Field(kMonsterBody, F::kHeight), 511);
  EXPECT_EQ(Field(kMonsterBody, F::kAttributes) & kSpriteHidden, 0) << "shown";
  Frames(19);  // n = 40: half way down the straight path to the target
  EXPECT_EQ(Field(kMonsterBody, F::kFineX), 240);
  EXPECT_EQ(Field(kMonsterBody, F::kFineY), 144);
  Frames(19);  // n = 78
  EXPECT_EQ(Field(kMonsterBody, F::kHeight), 20);
  EXPECT_TRUE(WorldLog().physical_damage.empty());
  Frames(1);  // n = 80: down
  EXPECT_EQ(Field(kMonsterBody, F::kHeight), 0);
  EXPECT_EQ(CurrentState.I32(GS::kQuake), 16);
  EXPECT_EQ(WorldLog().physical_damage,
            (std::vector<DamageCall>{{6, 0, 0, 45 * 12 / 10 + kPower, true}}));
  EXPECT_EQ(Monster().U16(BattleChar::kAttack), 45);
  EXPECT_EQ(MagicEffectTaskPool[1].magic_id, 58) << "the spark";
  Frames(1);  // n = 82, k = 2
  EXPECT_EQ(Field(kMonsterBody, F::kHeight), 7);
  EXPECT_EQ(RunToEnd(60), 40) << "ends at n = 162";
  EXPECT_EQ(Field(kMonsterBody, F::kFineX), 320);
  EXPECT_EQ(Field(kMonsterBody, F::kFineY), 192);
  EXPECT_EQ(Monster().U16(BattleChar::kBattleFlags) & BattleFlag::kUntargetable, 0);
  EXPECT_EQ(WorldLog().physical_damage.size(), 1u);
}

TEST_F(MonsterMovesTest, SleepOutlivesTheQueueForThreeHundredFramesAndWakesOnlyTheLiving) {
  for (bool alive : {true, false}) {
    SCOPED_TRACE(alive);
    ResetMagicEffectTasks();
    WorldLog() = MagicWorldLog();
    Monster().SetU8(BattleChar::kSpeedClass, 3);
    Monster().SetU16(BattleChar::kWait, 9);
    SetSpriteField(kMonsterBody, F::kFrame, 6);  // facing 2
    ASSERT_TRUE(CastMagic(Monster(), kCaster, 173, false));
    const int32_t part = Task().work[1];
    EXPECT_EQ(Field(kMonsterBody, F::kLink), part);
    EXPECT_EQ(Field(part, F::kPatternBase), 1568);
    EXPECT_NE(Monster().U16(BattleChar::kBattleFlags) & BattleFlag::kUntargetable, 0);
    Frames(1);
    EXPECT_TRUE(Running());
    EXPECT_EQ(WorldLog().dequeued, std::vector<int32_t>{kMonster});
    EXPECT_EQ(Monster().U8(BattleChar::kState), 1);
    EXPECT_EQ(Monster().U16(BattleChar::kStateFrame), 0xFFFF);
    EXPECT_EQ(Monster().U16(BattleChar::kWait), 0);
    EXPECT_EQ(Field(kMonsterBody, F::kFrame), 22) << "the sleeping pose";
    Monster().SetU16(BattleChar::kWait, 9);
    Frames(7);  // n = 8
    EXPECT_EQ(Field(part, F::kFrame), 1);
    if (!alive) Monster().SetU32(BattleChar::kHp, 0);
    Frames(292);  // n = 300
    EXPECT_TRUE(Running());
    Frames(1);  // n = 301
    EXPECT_FALSE(Running());
    EXPECT_EQ(Field(kMonsterBody, F::kLink), kNoSprite);
    EXPECT_NE(Field(part, F::kAttributes) & kSpriteFree, 0);
    EXPECT_EQ(Monster().U16(BattleChar::kBattleFlags) & BattleFlag::kUntargetable, 0);
    EXPECT_EQ(Monster().U8(BattleChar::kState), alive ? 13 : 1);
    EXPECT_EQ(Field(kMonsterBody, F::kAttributes) & 0x800, alive ? 0 : 0x800);
    EXPECT_EQ(Field(kMonsterBody, F::kFrame), 22);
    if (alive) {
      EXPECT_EQ(Monster().U16(BattleChar::kStateFrame), 12);
      EXPECT_EQ(Monster().U16(BattleChar::kWait), 0);
    }
    EXPECT_EQ(WorldLog().dequeued.size(), 1u);
  }
}

TEST_F(MonsterMovesTest, EnemiesWalkToTheirPlacesInTheMapBlock) {
  // The caster stands in party slot 0: the members are still slots 6 to 10; slot 8 is empty.
  for (int32_t slot : {6, 7, 9, 10}) {
    PlaceOnCell(slot, slot + 1, 30 + slot, 20, BattleChar::kEnemySide);
    SetSpriteField(slot + 1, GS::kActorBlockX, 1);
    SetSpriteField(slot + 1, GS::kActorBlockY, 2);
    SetSpriteField(slot + 1, F::kFineX, (30 + slot) * 16 + 5);  // the cell comes from here
  }
  ASSERT_TRUE(CastMagic(Slot(kCaster), kEnemy, 175, false));
  EXPECT_EQ(Field(7, F::kCellX), 36);
  Frames(10);  // n = 10
  EXPECT_EQ(WorldLog().sounds, std::vector<int32_t>{26});
  EXPECT_EQ(Field(7, F::kFrame), 4 * 7 + 3);  // pose P[(10 / 2) AND 3] = P[1]
  Frames(90);                                 // n = 100
  // Member 0 (slot 6) is at once on its place: cell (160 + 79, 276 + 42).
  EXPECT_EQ(Field(7, F::kCellX), 239);
  EXPECT_EQ(Field(7, F::kCellY), 318);
  EXPECT_EQ(Field(7, F::kFineX), 239 * 16);
  EXPECT_EQ(WorldLog().sounds, (std::vector<int32_t>{26, 31}));  // member 1's counter was 10
  Frames(1);  // n = 101: member 1 one tenth of the way, tinted 17
  EXPECT_EQ(Field(8, F::kFineX), 37 * 16 + (227 - 37) * 16 / 10);
  EXPECT_EQ(Field(8, F::kFineY), 20 * 16 + (319 - 20) * 16 / 10);
  EXPECT_EQ(Field(8, F::kTint), 17);
  EXPECT_EQ(Slot(7).U16(BattleChar::kFlashColour), 17);
  Frames(5);  // n = 106: six tenths, the last tinted step
  EXPECT_EQ(Field(8, F::kTint), 22);
  EXPECT_EQ(Slot(7).U16(BattleChar::kFlashColour), 22);
  Frames(1);  // n = 107
  EXPECT_EQ(Field(8, F::kTint), 0);
  EXPECT_EQ(Slot(7).U16(BattleChar::kFlashColour), 0);
  EXPECT_EQ(Field(8, F::kFineX), 37 * 16 + (227 - 37) * 7 * 16 / 10);
  Frames(93);  // n = 200
  EXPECT_TRUE(Running());
  EXPECT_EQ(Field(8, F::kCellX), 227);
  EXPECT_EQ(Field(10, F::kCellX), 39) << "the fourth member stays";
  Frames(1);
  EXPECT_FALSE(Running());
  EXPECT_EQ(Field(7, F::kAttributes) & 0x800, 0);
  EXPECT_EQ(Field(7, F::kFrame), (4 * 8 + 3) % 16);  // the pose of n = 199, back to the walk set
}

TEST_F(MonsterMovesTest, ProjectileFliesInSixteenStepsAndMayChainTheMove) {
  Monster().SetU16(BattleChar::kMove, 176);
  WorldLog().physical_hp_loss = 35;
  WorldLog().cast_code = 201;
  // A seed whose first draw of 10 is below 4, then 1 of 3 (code 201).
  uint32_t seed = 1;
  for (;; ++seed) {
    uint32_t state = seed;
    const auto draw = [&state](uint32_t n) {
      const uint32_t product = state * 22695477u;
      state = product + 1;
      return ((product >> 16) & 0x7FFF) % n;
    };
    if (draw(10) < 4 && draw(3) == 1) break;
  }
  ASSERT_TRUE(CastMagic(Monster(), kCaster, 176, false));
  const int32_t part = Task().sprite;
  EXPECT_EQ(Field(part, F::kFrame), 48);
  EXPECT_EQ(Field(part, F::kW34), 16);
  Frames(1);  // from (320, 192) toward (160, 96): 2/16 of the way
  EXPECT_EQ(Field(part, F::kFineX), 300);
  EXPECT_EQ(Field(part, F::kFineY), 180);
  Frames(14);  // n = 15: on the target
  EXPECT_EQ(Field(part, F::kFineX), 160);
  EXPECT_EQ(Field(part, F::kCellY), 6);
  EXPECT_TRUE(WorldLog().physical_damage.empty());
  RandomState = seed;
  Frames(1);  // n = 16
  EXPECT_EQ(WorldLog().physical_damage.size(), 1u);
  EXPECT_EQ(WorldLog().hit_effects, (std::vector<std::pair<int32_t, int32_t>>{{201, 4}}));
  EXPECT_EQ(WorldLog().queued, std::vector<int32_t>{kMonster});
  EXPECT_EQ(CountRunningMagicTasks(), 1u) << "the next throw";
  EXPECT_EQ(Task().frame, 0);
  EXPECT_EQ(Task().work[4], 320) << "from the caster again";
}

TEST_F(MonsterMovesTest, LineHitsFindTheNonAlliesInTheCastersLineAtMostEight) {
  // The caster faces up toward its target straight above.
  PlaceOnCell(kMonster, kMonsterBody, 20, 20, BattleChar::kEnemySide);
  PlaceOnCell(0, 1, 20, 10, BattleChar::kPartySide);
  Place(1, 2, 20 * 16 + 16, 20 * 16, BattleChar::kPartySide);  // 16 right, level
  Place(2, 3, 20 * 16 + 17, 15 * 16, BattleChar::kPartySide);  // 17 right
  Place(3, 4, 20 * 16, 20 * 16 + 1, BattleChar::kPartySide);   // below
  PlaceOnCell(4, 5, 20, 12, BattleChar::kPartySide).SetU32(BattleChar::kHp, 0);
  PlaceOnCell(7, 8, 20, 14, BattleChar::kEnemySide);  // an ally
  ASSERT_TRUE(CastMagic(Monster(), 0, 177, false));
  EXPECT_EQ(Field(kMonsterBody, F::kFacing), 2);
  const MagicEffectTask& task = Task();
  ASSERT_NE(task.work[1], kNoSprite);
  EXPECT_EQ(Field(task.work[1], F::kW34), 0);
  EXPECT_EQ(Field(task.work[1], F::kW24), 32);
  EXPECT_EQ(Field(task.work[2], F::kW34), 1);
  EXPECT_EQ(Field(task.work[2], F::kW24), 36);
  EXPECT_EQ(task.work[3], kNoSprite);
  Frames(4);
  EXPECT_EQ(WorldLog().damage,
            (std::vector<DamageCall>{{6, 0, 3, kPower, false}, {6, 1, 3, kPower, false}}));
  EXPECT_EQ(WorldLog().sounds, (std::vector<int32_t>{123, 46}));
  EXPECT_EQ(Field(task.work[1], F::kFrame), 15 - 29 / 2);
  EXPECT_EQ(Field(task.work[2], F::kAttributes) & kSpriteHidden, kSpriteHidden);
  EXPECT_EQ(RunToEnd(200), 124) << "ends at n = 128";
  for (int32_t k = kPart; k < 128; ++k) ASSERT_NE(Field(k, F::kAttributes) & kSpriteFree, 0);
}

TEST_F(MonsterMovesTest, LineHitsHoldEightAndPlayNoHitSoundWithoutVictims) {
  // Nine party members in a row to the left of a caster facing left; all reflect.
  PlaceOnCell(kMonster, kMonsterBody, 30, 20, BattleChar::kEnemySide);
  for (int32_t slot = 0; slot < 6; ++slot) {
    PlaceOnCell(slot, slot + 1, 10 + slot, 20, BattleChar::kPartySide)
        .SetU32(BattleChar::kStatus, 0x400);
  }
  for (int32_t slot : {11, 12, 13}) {
    PlaceOnCell(slot, slot + 1, 10 + slot, 20, BattleChar::kPartySide)
        .SetU32(BattleChar::kStatus, 0x400);
  }
  ASSERT_TRUE(CastMagic(Monster(), 0, 177, false));
  for (size_t i = 1; i <= 8; ++i) EXPECT_NE(Task().work[i], kNoSprite) << i;
  EXPECT_EQ(Field(Task().work[8], F::kW34), 12) << "slot 13 is left out";
  Frames(4);
  EXPECT_TRUE(WorldLog().damage.empty());
  EXPECT_EQ(WorldLog().sounds, std::vector<int32_t>{123});
}

// The line in each of the four directions: the caster at fine (320, 320) faces its target (slot
// 0, 48 pixels ahead); slot 1 stands 16 pixels across the line ahead (in it), slot 2 17 pixels
// across (out), slot 3 16 pixels behind on the line (out), slot 4 level with the caster, 16
// across (in: neither ahead nor behind).
TEST_F(MonsterMovesTest, LineHitsTakeTheLineAheadInEachDirection) {
  struct Case {
    int32_t dx, dy;  // a step ahead
    int32_t facing;
  };
  const Case cases[] = {{-1, 0, 0}, {0, -1, 2}, {1, 0, 4}, {0, 1, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.facing);
    ResetMagicEffectTasks();
    for (int32_t k = kPart; k < 128; ++k) SetSpriteField(k, F::kAttributes, kSpriteFree);
    const int32_t across_x = c.dy != 0 ? 1 : 0;  // across the line
    const int32_t across_y = c.dx != 0 ? 1 : 0;
    Place(kMonster, kMonsterBody, 320, 320, BattleChar::kEnemySide);
    Place(0, 1, 320 + 48 * c.dx, 320 + 48 * c.dy, BattleChar::kPartySide);
    Place(1, 2, 320 + 32 * c.dx + 16 * across_x, 320 + 32 * c.dy + 16 * across_y,
          BattleChar::kPartySide);
    Place(2, 3, 320 + 32 * c.dx + 17 * across_x, 320 + 32 * c.dy + 17 * across_y,
          BattleChar::kPartySide);
    Place(3, 4, 320 - 16 * c.dx, 320 - 16 * c.dy, BattleChar::kPartySide);
    Place(4, 5, 320 + 16 * across_x, 320 + 16 * across_y, BattleChar::kPartySide);
    ASSERT_TRUE(CastMagic(Monster(), 0, 177, false));
    EXPECT_EQ(Field(kMonsterBody, F::kFacing), c.facing);
    std::vector<int32_t> slots;
    for (size_t i = 1; i <= 8 && Task().work[i] != kNoSprite; ++i) {
      slots.push_back(Field(Task().work[i], F::kW34));
    }
    EXPECT_EQ(slots, (std::vector<int32_t>{0, 1, 4}));
  }
}

TEST_F(MonsterMovesTest, PulsingImageDrainsFiftyMpHitsOrBothAndEndsAfterTwoHundredOne) {
  struct Case {
    int32_t id;
    uint32_t mp, mp_after;
    bool immune;
    size_t hits;
    std::vector<int32_t> sounds;
  };
  const Case cases[] = {{178, 51, 1, false, 0, {127, 39}}, {178, 50, 0, false, 0, {127, 39}},
                        {178, 49, 0, false, 0, {127, 39}}, {179, 70, 70, false, 1, {127, 46}},
                        {179, 70, 70, true, 0, {127}},     {180, 70, 20, false, 1, {127, 46}},
                        {180, 30, 0, true, 0, {127, 46}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    ResetMagicEffectTasks();
    WorldLog() = MagicWorldLog();
    Slot(kCaster).SetU32(BattleChar::kMp, c.mp);
    Slot(kCaster).SetU32(BattleChar::kStatus, c.immune ? 0x400 : 0);
    ASSERT_TRUE(CastMagic(Monster(), kCaster, c.id, false));
    const int32_t part = Task().sprite;
    EXPECT_EQ(Field(part, F::kHeight), 32);
    Frames(100);  // k = 99
    EXPECT_EQ(Slot(kCaster).U32(BattleChar::kMp), c.mp);
    EXPECT_EQ(Field(part, F::kW24), 16);
    Frames(1);  // k = 100
    EXPECT_EQ(Slot(kCaster).U32(BattleChar::kMp), c.mp_after);
    EXPECT_EQ(WorldLog().damage.size(), c.hits);
    EXPECT_EQ(WorldLog().sounds, c.sounds);
    EXPECT_EQ(Field(part, F::kTint), 2);
    EXPECT_EQ(Field(part, F::kFrame), 8 + 4 * ((100 / 4) & 3));
    EXPECT_EQ(RunToEnd(120), 101) << "ends at k = 201";
    if (c.hits == 1) {
      EXPECT_EQ(WorldLog().damage[0], (DamageCall{kMonster, kCaster, 6, kPower, false}));
    }
  }
}

TEST_F(MonsterMovesTest, DoubleStrikeHitsWithTwiceTheMagicPowerAndGivesTheAttackBack) {
  Monster().SetU16(BattleChar::kAttack, 40);
  Monster().SetU16(BattleChar::kMagicPower, 33);
  WorldLog().physical_hp_loss = 1000;  // the hit kills
  ASSERT_TRUE(CastMagic(Monster(), kCaster, 196, false));
  EXPECT_EQ(Field(Task().work[1], F::kSavedHeight), 128);
  EXPECT_EQ(Field(Task().work[2], F::kFrame), 4);
  Frames(1);
  EXPECT_EQ(WorldLog().physical_damage, (std::vector<DamageCall>{{6, 0, 0, 66, false}}));
  EXPECT_EQ(Monster().U16(BattleChar::kAttack), 40);
  EXPECT_EQ(WorldLog().sounds, std::vector<int32_t>{168});
  Frames(14);  // n = 15
  EXPECT_EQ(Field(Task().work[2], F::kFrame), 11 + 4);
  EXPECT_EQ(RunToEnd(5), 1) << "ends at n = 16";
}

TEST_F(MonsterMovesTest, JumpAttackArcsHitsOncePoisonsThroughTheHitEffectAndComesHome) {
  Monster().SetU16(BattleChar::kBattleFlags, BattleFlag::kUntargetable);
  RandomState = 0;  // the first draw of 10 is 0: poison is tried
  ASSERT_TRUE(CastMagic(Monster(), kCaster, 197, false));
  EXPECT_EQ(Task().work[2], 16);
  Frames(64);  // n = 64, w = 1
  EXPECT_EQ(Field(kMonsterBody, F::kHeight), 15);
  Frames(7);  // n = 71, w = 8
  EXPECT_EQ(Field(kMonsterBody, F::kHeight), 80);
  Frames(8);  // n = 79, w = 16: on the target
  EXPECT_EQ(Field(kMonsterBody, F::kFineX), 160);
  EXPECT_EQ(Field(kMonsterBody, F::kFineY), 96);
  EXPECT_TRUE(WorldLog().physical_damage.empty());
  Frames(1);
  EXPECT_EQ(WorldLog().physical_damage.size(), 1u);
  EXPECT_EQ(WorldLog().hit_effects, (std::vector<std::pair<int32_t, int32_t>>{{200, 0}}));
  Frames(48);  // n = 128, w = 15
  EXPECT_EQ(Field(kMonsterBody, F::kHeight), 7);
  EXPECT_EQ(RunToEnd(50), 44) << "ends at n = 172";
  EXPECT_EQ(Field(kMonsterBody, F::kFineX), 320);
  EXPECT_EQ(Field(kMonsterBody, F::kHeight), 0);
  EXPECT_EQ(Field(kMonsterBody, F::kAttributes) & 0x840, 0);
  EXPECT_EQ(Monster().U16(BattleChar::kBattleFlags) & BattleFlag::kUntargetable, 0);
  EXPECT_EQ(WorldLog().physical_damage.size(), 1u);
}

// The image's course by k (the frame before its increment): frames 0 and 4 in turn, from 100
// 12, 16, 20, 8; its scale w24 grows to 16, stays and shrinks from 165; its level is 2 on every
// fourth k from 17 to 164, else opaque; bit 0x40 is cleared every update.
TEST_F(MonsterMovesTest, PulsingImageTakesItsFramesScalesAndLevelsByK) {
  ASSERT_TRUE(CastMagic(Monster(), kCaster, 178, false));
  const int32_t part = Task().sprite;
  const std::map<int32_t, std::tuple<int32_t, int32_t, int32_t>> course = {
      {0, {0, 0, 255}},   {3, {0, 3, 255}},     {4, {4, 4, 255}},     {8, {0, 8, 255}},
      {16, {0, 16, 255}}, {17, {0, 16, 255}},   {20, {4, 16, 2}},     {99, {0, 16, 255}},
      {100, {12, 16, 2}}, {104, {16, 16, 2}},   {108, {20, 16, 2}},   {112, {8, 16, 2}},
      {164, {12, 16, 2}}, {165, {12, 15, 255}}, {168, {16, 12, 255}}, {200, {16, -20, 255}}};
  int32_t k = -1;
  for (const auto& [at, want] : course) {
    SCOPED_TRACE(at);
    Frames(at - k - 1);
    SetSpriteField(part, F::kAttributes, 0x40);
    Frames(1);
    k = at;
    EXPECT_EQ(Field(part, F::kFrame), std::get<0>(want));
    EXPECT_EQ(Field(part, F::kW24), std::get<1>(want));
    EXPECT_EQ(Field(part, F::kTint), std::get<2>(want));
    EXPECT_EQ(Field(part, F::kAttributes), 0);
  }
  EXPECT_TRUE(Running());
}

// With the facing 2 in the body's frame: the crouch 24 + 4 (n / 4) to 11, the leap's poses
// 36 + 4 ((n / 4) mod 4) from 12 to 159 (drawn apart, bit 0x40, from 64 to 143), and the landing
// 4 ((172 - n) / 4) from 160 to 171; bit 0x800 holds the battle animation off throughout.
TEST_F(MonsterMovesTest, JumpAttackTakesItsPosesFrameByFrame) {
  SetSpriteField(kMonsterBody, F::kFrame, 4 * 5 + 2);
  ASSERT_TRUE(CastMagic(Monster(), kCaster, 197, false));
  const std::map<int32_t, std::pair<int32_t, bool>> poses = {
      {1, {26, false}},   {4, {30, false}},   {11, {34, false}},  {12, {50, false}},
      {16, {38, false}},  {63, {50, false}},  {64, {38, true}},   {80, {38, true}},
      {127, {50, true}},  {128, {38, true}},  {143, {50, true}},  {144, {38, false}},
      {159, {50, false}}, {160, {14, false}}, {163, {10, false}}, {164, {10, false}},
      {168, {6, false}},  {171, {2, false}}};
  int32_t n = 0;
  for (const auto& [frame, want] : poses) {
    SCOPED_TRACE(frame);
    Frames(frame - n);
    n = frame;
    EXPECT_EQ(Field(kMonsterBody, F::kFrame), want.first);
    EXPECT_EQ((Field(kMonsterBody, F::kAttributes) & 0x40) != 0, want.second);
    EXPECT_NE(Field(kMonsterBody, F::kAttributes) & 0x800, 0);
  }
}

// The poison follows draws of 0 to 3 of Random(10) and not 4.
TEST_F(MonsterMovesTest, JumpAttackPoisonsOnDrawsBelowFour) {
  for (const int32_t draw : {3, 4}) {
    SCOPED_TRACE(draw);
    ResetMagicEffectTasks();
    ResetSplineWorks();
    WorldLog() = MagicWorldLog();
    Place(kMonster, kMonsterBody, 320, 192, BattleChar::kEnemySide);
    Monster().SetU16(BattleChar::kTarget, kCaster);
    uint32_t seed = 0;
    while (((seed * 22695477u) >> 16 & 0x7FFF) % 10 != static_cast<uint32_t>(draw)) ++seed;
    ASSERT_TRUE(CastMagic(Monster(), kCaster, 197, false));
    Frames(79);
    RandomState = seed;
    Frames(1);  // n = 80: the hit, then the draw
    EXPECT_EQ(WorldLog().physical_damage.size(), 1u);
    EXPECT_EQ(WorldLog().hit_effects.size(), draw < 4 ? 1u : 0u);
  }
}

}  // namespace
}  // namespace zr3
