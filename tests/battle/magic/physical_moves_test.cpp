// The physical special moves: the lunges, the flying parts and the blows in a row, from their
// set-ups (paths, poses, afterimages, lists) through their courses to their ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include "battle/actors/action_queue.h"
#include "battle/magic/cast_magic.h"
#include "battle/magic/effect_sprites.h"
#include "engine/random.h"
#include "rules/curve_paths.h"
#include "state/spline_work.h"
#include "tests/support/magic_world.h"
#include "tests/support/random_reference.h"

namespace zr3 {
namespace {

namespace F = EffectField;
using GS = GameState;

constexpr int32_t kCasterBody = 1;
constexpr int32_t kEnemyBody = 7;
constexpr int32_t kAttack = 50;
constexpr int32_t kPart = 16;

int32_t Power(int32_t id) {
  return id / 10;
}

struct PathPoints {
  std::vector<double> xs, ys;
};

// The points a curve path was given, read from its slot in the game state.
PathPoints PointsOf(int32_t path) {
  PathPoints p;
  const size_t base = GS::Spline(static_cast<size_t>(path));
  const int32_t count = CurrentState.I32(base + SplineWork::kCount);
  for (int32_t i = 0; i < count; ++i) {
    double x = 0, y = 0;
    std::memcpy(&x, CurrentState.Bytes() + base + SplineWork::kXs + 8 * i, 8);
    std::memcpy(&y, CurrentState.Bytes() + base + SplineWork::kYs + 8 * i, 8);
    p.xs.push_back(x);
    p.ys.push_back(y);
  }
  return p;
}

class SpecialMovesTest : public MagicWorld {
 protected:
  void SetUp() override {
    MagicWorld::SetUp();
    std::vector<tools::MagicRow> rows = WorldMagic();
    for (int32_t id : {12,  58,  111, 113, 114, 115, 116, 117, 122, 123, 128, 131, 142,
                       143, 144, 153, 154, 159, 160, 161, 162, 163, 164, 165, 188, 189}) {
      rows.push_back({.id = id, .name = "技", .level = 1, .power = Power(id)});
    }
    InstallMagicTables(rows);
    Slot(kCaster).SetU16(BattleChar::kAttack, kAttack);
    Slot(kCaster).SetU16(BattleChar::kTarget, kEnemy);
    // 145 and 97 pixels apart: points on the straight line never fall on whole pixels.
    Place(kEnemy, kEnemyBody, 160 + 145, 96 + 97, BattleChar::kEnemySide);
    ActionInProgress = 0;
  }

  static int32_t Frame(int32_t record) { return Field(record, F::kFrame); }
  static int32_t Pose(int32_t record) { return Frame(record) / 4; }
  static bool Drawn40(int32_t record) { return (Field(record, F::kAttributes) & 0x40) != 0; }
  // A +2 routine run update by update to n = last: the caster's pose and height checked where
  // the trace has them (-1: not looked at), and at each n the check given.
  template <class Check>
  static void RunTrace(int32_t last, const std::map<int32_t, std::pair<int32_t, int32_t>>& trace,
                       Check check) {
    for (int32_t n = 2; n <= last; n += 2) {
      Frames(1);
      const auto at = trace.find(n);
      if (at != trace.end()) {
        if (at->second.first >= 0) {
          EXPECT_EQ(Pose(kCasterBody), at->second.first) << n;
        }
        if (at->second.second >= 0) {
          EXPECT_EQ(Field(kCasterBody, F::kHeight), at->second.second) << n;
        }
      }
      check(n);
    }
  }
  static std::vector<int32_t> Attacks() {
    std::vector<int32_t> attacks;
    for (const DamageCall& d : WorldLog().physical_damage) attacks.push_back(d.power);
    return attacks;
  }
  static size_t Sparks() {
    size_t n = 0;
    for (const MagicEffectTask& t : MagicEffectTaskPool) n += t.flags == 0 && t.magic_id == 58;
    return n;
  }
};

TEST_F(SpecialMovesTest, EachMoveHitsOnceAndEndsOnItsUpdateGivingEverythingBack) {
  struct Case {
    int32_t id;
    int32_t end;  // the update after which the task is free
    bool queued;  // it ends with the end steps, which take the caster out of the queue
  };
  // +2 routines count n = 2, 4, ...: 113 ends at n = 130, 116 and 143 at 114, 122 at 322, 131
  // at 334, 144 at 320, and 117 turns back at n = 50 (no second target) and ends 17 updates
  // later. 111 leaps for 24 updates and 115 takes 32 steps before their combos; a step follows
  // six idle updates (114: four).
  const Case cases[] = {{154, 88, true},  {161, 48, true}, {165, 48, true},  {159, 128, true},
                        {160, 16, false}, {162, 8, false}, {163, 32, false}, {164, 20, true},
                        {128, 80, true},  {111, 32, true}, {114, 6, true},   {115, 75, true},
                        {113, 65, true},  {116, 57, true}, {143, 57, true},  {117, 42, true},
                        {122, 161, true}, {123, 97, true}, {131, 167, true}, {144, 160, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    ResetMagicEffectTasks();
    ResetSplineWorks();
    for (int32_t k = kPart; k < 128; ++k) {
      SetSpriteField(k, F::kAttributes, kSpriteFree);
      SetSpriteField(k, F::kLink, kNoSprite);
    }
    Place(kCaster, kCasterBody, 160, 96, BattleChar::kPartySide);
    Slot(kCaster).SetU16(BattleChar::kAttack, kAttack);
    Slot(kCaster).SetU16(BattleChar::kTarget, kEnemy);
    Place(kEnemy, kEnemyBody, 160 + 145, 96 + 97, BattleChar::kEnemySide);
    WorldLog() = MagicWorldLog();
    WorldLog().pose_rows[21] = {0x81, 0xFF};
    WorldLog().pose_rows[31] = {0x81, 0xFF};
    ASSERT_TRUE(CastMagic(Slot(kCaster), kEnemy, c.id, false));
    int32_t end = 0;
    for (int32_t update = 1; update <= c.end + 2 && end == 0; ++update) {
      Frames(1);
      if ((MagicEffectTaskPool[0].flags & kTaskFree) != 0) end = update;
    }
    EXPECT_EQ(end, c.end);
    EXPECT_EQ(WorldLog().physical_damage.size(), 1u);
    EXPECT_EQ(WorldLog().dequeued,
              c.queued ? std::vector<int32_t>{kCaster} : std::vector<int32_t>{});
    Frames(8);  // the sparks end too
    EXPECT_EQ(CountRunningMagicTasks(), 0u);
    for (int32_t k = kPart; k < 128; ++k) {
      ASSERT_NE(Field(k, F::kAttributes) & kSpriteFree, 0) << "record " << k;
    }
    EXPECT_EQ(AllocSplineWork(), 0) << "every path is free again";
    EXPECT_EQ(Field(kCasterBody, F::kFineX), 160) << "the body is home";
    EXPECT_EQ(Field(kCasterBody, F::kFineY), 96);
    EXPECT_EQ(Field(kCasterBody, F::kHeight), 0);
  }
}

TEST_F(SpecialMovesTest, TheBoomerangGoesToTheTargetTurnsBeyondItAndComesHome) {
  RandomState = 99;
  RandomReference g{99};
  ASSERT_TRUE(CastMagic(Slot(kCaster), kEnemy, 154, false));
  const MagicEffectTask& task = MagicEffectTaskPool[0];
  const int32_t part = task.sprite;
  EXPECT_EQ(Field(part, F::kChipBank), 720);
  EXPECT_EQ(Field(part, F::kPatternBase), 1848);
  EXPECT_EQ(Field(part, F::kAttributes), 0x442);
  EXPECT_EQ(Field(part, F::kW34), 16);
  EXPECT_EQ(Field(part, F::kHeight), 16);
  EXPECT_EQ(WorldLog().sprite_loads, std::vector<int32_t>{154});
  const PathPoints p = PointsOf(task.work[1]);
  const double length = std::sqrt(145.0 * 145 + 97.0 * 97);
  const double turn_x = 160 + 200 * 145 / length + 16 + 8 * g(4);
  const double turn_y = 96 + 200 * 97 / length + 16 + 8 * g(4);
  EXPECT_EQ(p.xs, (std::vector<double>{160, 305, turn_x, 160}));
  EXPECT_EQ(p.ys, (std::vector<double>{96, 193, turn_y, 96}));

  // A target up and to the left: the turning point lies outward on that side.
  Place(kEnemy, kEnemyBody, 100, 40, BattleChar::kEnemySide);
  ASSERT_TRUE(CastMagic(Slot(kCaster), kEnemy, 165, false));
  const MagicEffectTask& other = MagicEffectTaskPool[1];
  EXPECT_EQ(Field(other.sprite, F::kChipBank), 688);
  EXPECT_EQ(Field(other.sprite, F::kPatternBase), 1724);
  EXPECT_EQ(Field(other.sprite, F::kAttributes), 0x440);
  const PathPoints q = PointsOf(other.work[1]);
  const double l2 = std::sqrt(60.0 * 60 + 56.0 * 56);
  const double tx = 160 - 200 * 60 / l2 - (16 + 8 * g(4));
  const double ty = 96 - 200 * 56 / l2 - (16 + 8 * g(4));
  EXPECT_EQ(q.xs, (std::vector<double>{160, 100, tx, 160}));
  EXPECT_EQ(q.ys, (std::vector<double>{96, 40, ty, 96}));
  EXPECT_EQ(WorldLog().sprite_loads.size(), 1u) << "161 and 165 load no set";
}

TEST_F(SpecialMovesTest, TheBoomerangHitsOnceInFlightAndAMissIsSettledAtTheEnd) {
  ASSERT_TRUE(CastMagic(Slot(kCaster), kEnemy, 154, false));
  const int32_t part = MagicEffectTaskPool[0].sprite;
  const int32_t wind_up[] = {10, 10, 10, 10, 10, 10, 10, 11, 11, 11,
                             11, 12, 12, 12, 12, 13, 13, 13, 13};  // n 1 to 19
  Field(kCasterBody, F::kFrame);
  for (int32_t pose : wind_up) {
    Frames(1);
    EXPECT_EQ(Frame(kCasterBody), 4 * pose);
  }
  Frames(48);  // 20 to 67: out to the target and back
  EXPECT_EQ(Attacks(), std::vector<int32_t>{kAttack * 15 / 10}) << "once, without the power";
  EXPECT_EQ(WorldLog().sounds, std::vector<int32_t>(48, 53));
  EXPECT_EQ(WorldLog().sound_overlaps, std::vector<uint8_t>(48, 0)) << "single";
  Frames(1);  // 68
  EXPECT_EQ(Field(part, F::kAttributes) & 0x02, 0x02);
  EXPECT_EQ(Frame(kCasterBody), 4 * 12);
  Frames(19);  // 87
  EXPECT_EQ(Frame(kCasterBody), 4 * 10);
  Frames(1);  // 88
  EXPECT_EQ(Attacks().size(), 1u);
  EXPECT_EQ(CountRunningMagicTasks(), 0u);
  EXPECT_EQ(WorldLog().dequeued, std::vector<int32_t>{kCaster});
  EXPECT_EQ(AllocSplineWork(), 0);
  FreeSplineWork(0);

  WorldLog() = MagicWorldLog();
  ASSERT_TRUE(CastMagic(Slot(kCaster), kEnemy, 154, false));
  Place(kEnemy, kEnemyBody, 600, 400, BattleChar::kEnemySide);  // it stepped away
  Frames(87);
  EXPECT_TRUE(Attacks().empty());
  Frames(1);
  EXPECT_EQ(Attacks(), std::vector<int32_t>{kAttack * 12 / 10 + Power(154)});
}

// The boomerang's catch, poses 12, 12, 11, 10, 10 for the 4-frame steps from 68; the lasso's
// poses 6 before 16, 7 while its part flies and 8 from 112.
TEST_F(SpecialMovesTest, TheBoomerangAndTheLassoTakeTheirThrowersPoses) {
  struct Case {
    int32_t magic;
    std::map<int32_t, int32_t> poses;
  };
  const Case cases[] = {
      {154, {{68, 12}, {71, 12}, {72, 12}, {76, 11}, {79, 11}, {80, 10}, {84, 10}, {87, 10}}},
      {159, {{1, 6}, {15, 6}, {16, 7}, {111, 7}, {112, 8}, {127, 8}}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.magic);
    ResetMagicEffectTasks();
    ResetSplineWorks();
    ASSERT_TRUE(CastMagic(Slot(kCaster), kEnemy, c.magic, false));
    for (int32_t n = 1; n <= c.poses.rbegin()->first; ++n) {
      Frames(1);
      const auto pose = c.poses.find(n);
      if (pose != c.poses.end()) {
        EXPECT_EQ(Pose(kCasterBody), pose->second) << n;
      }
    }
  }
}

TEST_F(SpecialMovesTest, TheProjectileHitsOnceAndTheChainMoveFollowsWithAmountTen) {
  Slot(kCaster).SetU8(BattleChar::kMoves, 200);
  Slot(kCaster).SetU8(BattleChar::kMoves + 1, 196);
  Slot(kCaster).SetU16(BattleChar::kMove, 58);
  WorldLog().cast_code = 196;
  // A start state whose first draw of Random(10) is below 2.
  RandomReference g{1};
  uint32_t seed = 1;
  for (;; ++seed) {
    g.state = seed;
    if (g(10) < 2) break;
  }
  ASSERT_TRUE(CastMagic(Slot(kCaster), kEnemy, 161, false));
  RandomState = seed;
  Frames(47);
  EXPECT_EQ(WorldLog().physical_damage.size(), 1u);
  Frames(1);  // 48
  EXPECT_EQ(WorldLog().physical_damage.size(), 1u) << "never twice";
  EXPECT_EQ(WorldLog().dequeued, std::vector<int32_t>{kCaster});
  EXPECT_EQ(WorldLog().hit_effects,
            (std::vector<std::pair<int32_t, int32_t>>{{200, 10}, {196, 10}}));
  EXPECT_EQ(WorldLog().queued, std::vector<int32_t>{kCaster}) << "the spark (58) was cast";
  EXPECT_EQ(Sparks(), 1u);
}

TEST_F(SpecialMovesTest, TheHopArcsOntoTheTargetShowingItsSlopeAndLeavesTheQueueAlone) {
  Place(kEnemy, kEnemyBody, 320, 192, BattleChar::kEnemySide);
  SetSpriteField(kCasterBody, F::kFacing, 6);
  ASSERT_TRUE(CastMagic(Slot(kCaster), kEnemy, 160, false));
  const MagicEffectTask& task = MagicEffectTaskPool[0];
  const int32_t part = task.sprite;
  EXPECT_EQ(Field(part, F::kPatternBase), 1688) << "facing down";
  EXPECT_EQ(Field(part, F::kChipBank), 688);
  EXPECT_EQ(task.work[3], 21) << "256 / (16 / 2 + 4)";
  EXPECT_EQ(task.work[4], 160);
  EXPECT_EQ(task.work[5], 96);
  // Ten and six pixels a step; the arc of 21 over 16 steps on standing height 16.
  const int32_t slopes[] = {2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4};  // n 1 to 15
  for (int32_t n = 1; n < 16; ++n) {
    Frames(1);
    EXPECT_EQ(Field(part, F::kFineX), 160 + 10 * n) << n;
    EXPECT_EQ(Field(part, F::kFineY), 96 + 6 * n) << n;
    EXPECT_EQ(Field(part, F::kCellY), (96 + 6 * n) / 16) << n;
    EXPECT_EQ(Field(part, F::kHeight),
              static_cast<int32_t>(21 * std::sin(n * 3.1415926535 / 16)) + 16)
        << n;
    EXPECT_EQ(Frame(part), slopes[n - 1]) << n;
  }
  WorldLog().physical_hp_loss = 25;
  Slot(kCaster).SetU8(BattleChar::kMoves, 207);
  WorldLog().cast_code = 207;
  RandomState = 1;
  RandomReference g{1};
  const bool chains = g(10) < 2;
  Frames(1);
  EXPECT_EQ(WorldLog().physical_damage.size(), 1u);
  EXPECT_EQ(task.flags, 0x80);
  EXPECT_EQ(Field(part, F::kAttributes), 0x80);
  EXPECT_TRUE(WorldLog().dequeued.empty());
  if (chains) {
    EXPECT_EQ(WorldLog().hit_effects.front(), (std::pair<int32_t, int32_t>{207, 25 / 10 + 1}));
  } else {
    EXPECT_TRUE(WorldLog().hit_effects.empty());
  }

  // While another action is shown, no chain move and no draw.
  WorldLog() = MagicWorldLog();
  ActionInProgress = 1;
  ASSERT_TRUE(CastMagic(Slot(kCaster), kEnemy, 160, false));
  const uint32_t before = RandomState;
  Frames(16);
  EXPECT_EQ(WorldLog().physical_damage.size(), 1u);
  EXPECT_TRUE(WorldLog().hit_effects.empty());
  EXPECT_EQ(RandomState, before);
}

// The hop's frame by the slope s of its arc over a step of 10 pixels, on each side of every
// bound: s > 1.5 gives 0, > 0.5 1, > 0.2 2, > -0.2 3, > -0.5 4, > -1.5 5, else 6. The first
// step rises H sin(pi' / 16), the last one falls H (sin(14 pi' / 16) - sin(15 pi' / 16)).
TEST_F(SpecialMovesTest, TheHopsFrameFollowsItsSlopeOnEachSideOfEveryBound) {
  Place(kEnemy, kEnemyBody, 320, 96, BattleChar::kEnemySide);
  struct Case {
    int32_t height, first, last;
  };
  const Case cases[] = {{10, 3, 3}, {11, 2, 4}, {25, 2, 4}, {26, 1, 4}, {27, 1, 5},
                        {76, 1, 5}, {77, 0, 5}, {79, 0, 5}, {80, 0, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    ResetMagicEffectTasks();
    ASSERT_TRUE(CastMagic(Slot(kCaster), kEnemy, 160, false));
    MagicEffectTaskPool[0].work[3] = c.height;
    const int32_t part = MagicEffectTaskPool[0].sprite;
    Frames(1);
    EXPECT_EQ(Frame(part), c.first);
    Frames(14);  // n = 15
    EXPECT_EQ(Frame(part), c.last);
  }
}

TEST_F(SpecialMovesTest, TheStraightDashNearItsTargetSkipsToItsLastStep) {
  Place(kEnemy, kEnemyBody, 176, 96, BattleChar::kEnemySide);
  ASSERT_TRUE(CastMagic(Slot(kCaster), kEnemy, 162, false));
  const MagicEffectTask& task = MagicEffectTaskPool[0];
  EXPECT_EQ(Frame(task.sprite), 4) << "toward the right";
  EXPECT_EQ(Field(task.sprite, F::kPatternBase), 1696);
  Frames(1);  // one pixel a step: the clock runs to 8
  EXPECT_EQ(task.frame, 8);
  EXPECT_EQ(Field(task.sprite, F::kFineX), 168);
  EXPECT_TRUE(WorldLog().physical_damage.empty());
  Frames(1);
  EXPECT_EQ(WorldLog().physical_damage.size(), 1u);
  EXPECT_EQ(task.flags, 0x80);
  EXPECT_TRUE(WorldLog().dequeued.empty());
}

// The hop of 163 lands at 16 with the hit and sound 9, and its part steps a frame at 16, 20,
// 24 and 28; at 32 the part is released and the task freed.
TEST_F(SpecialMovesTest, TheLandingHopSoundsAndStepsItsFramesEveryFourUpdates) {
  ASSERT_TRUE(CastMagic(Slot(kCaster), kEnemy, 163, false));
  const MagicEffectTask& task = MagicEffectTaskPool[0];
  const int32_t part = task.sprite;
  const int32_t start = Frame(part);
  const std::map<int32_t, int32_t> steps = {{15, 0}, {16, 1}, {19, 1}, {20, 2},
                                            {24, 3}, {28, 4}, {31, 4}};
  for (int32_t n = 1; n <= 31; ++n) {
    Frames(1);
    const auto step = steps.find(n);
    if (step != steps.end()) {
      EXPECT_EQ(Frame(part), start + step->second) << n;
    }
    if (n == 15) {
      EXPECT_TRUE(WorldLog().sounds.empty());
    }
    if (n == 16) {
      EXPECT_EQ(WorldLog().sounds, std::vector<int32_t>{9});
      EXPECT_EQ(Field(part, F::kHeight), 0);
      EXPECT_EQ(WorldLog().physical_damage.size(), 1u);
    }
  }
  EXPECT_EQ(task.flags, 0);
  Frames(1);
  EXPECT_EQ(task.flags, kTaskFree);
  EXPECT_EQ(Field(part, F::kAttributes), kSpriteFree);
}

TEST_F(SpecialMovesTest, ThrownObjectsKnockTheTargetBackOrCastTheFollowUp) {
  ASSERT_TRUE(CastMagic(Slot(kCaster), kEnemy, 164, false));
  EXPECT_EQ(Field(kPart, F::kPatternBase), 1712);
  Frames(15);
  EXPECT_TRUE(WorldLog().physical_damage.empty());
  WorldLog().physical_hp_loss = 10;
  Frames(1);  // 16
  EXPECT_EQ(WorldLog().physical_damage.size(), 1u);
  EXPECT_EQ(WorldLog().knocked, std::vector<int32_t>{kEnemy});
  EXPECT_EQ(WorldLog().pushed, (std::vector<std::pair<int32_t, int32_t>>{{kEnemy, 11}}));
  EXPECT_EQ(Slot(kEnemy).U16(BattleChar::kBattleFlags) & 0x200, 0x200);
  EXPECT_EQ(Slot(kEnemy).U16(BattleChar::kWait), 2);
  Frames(3);
  EXPECT_EQ(CountRunningMagicTasks(), 1u);
  Frames(1);  // 20
  EXPECT_EQ(CountRunningMagicTasks(), 0u);
  EXPECT_EQ(WorldLog().dequeued, std::vector<int32_t>{kCaster});

  WorldLog() = MagicWorldLog();
  ASSERT_TRUE(CastMagic(Slot(kCaster), kEnemy, 188, false));
  EXPECT_EQ(Field(MagicEffectTaskPool[0].sprite, F::kPatternBase), 1713);
  Frames(16);
  EXPECT_TRUE(WorldLog().physical_damage.empty());
  EXPECT_EQ(Slot(kCaster).U16(BattleChar::kMove), 12);
  EXPECT_EQ(WorldLog().dequeued, std::vector<int32_t>{kCaster});
  EXPECT_EQ(WorldLog().queued, std::vector<int32_t>{kCaster});
  EXPECT_EQ(MagicEffectTaskPool[0].magic_id, 12) << "the follow-up took the freed record";
}

TEST_F(SpecialMovesTest, LungePathsEndOnTheTargetAt256PixelsOrBelowATargetAbove) {
  struct Case {
    int32_t id;
    int32_t enemy_x, enemy_y;
    double end_x, end_y;
    int32_t facing, frame, afterimage_attributes;
  };
  const double l = std::sqrt(145.0 * 145 + 97.0 * 97);
  const Case cases[] = {
      {113, 305, 193, 305, 193, 4, 42, 0x441},
      {116, 305, 193, 160 + 256 * 145 / l, 96 + 256 * 97 / l, 4, 26, 0x441},
      {144, 100, 40, 160 - 256 * 60 / std::sqrt(60.0 * 60 + 56.0 * 56),
       96 - 256 * 56 / std::sqrt(60.0 * 60 + 56.0 * 56), 0, 24, 0x401},
      {122, 160, 32, 160, 48, 2, 41, 0x441},
      {131, 170, 200, 170, 184, 6, 3, 0x441},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    ResetMagicEffectTasks();
    ResetSplineWorks();
    for (int32_t k = kPart; k < 20; ++k) SetSpriteField(k, F::kAttributes, kSpriteFree);
    Place(kCaster, kCasterBody, 160, 96, BattleChar::kPartySide);
    Place(kEnemy, kEnemyBody, c.enemy_x, c.enemy_y, BattleChar::kEnemySide);
    SetSpriteField(kCasterBody, F::kLink, 40);  // a mark chained to the body
    SetSpriteField(40, F::kAttributes, 0x440);
    ASSERT_TRUE(CastMagic(Slot(kCaster), kEnemy, c.id, false));
    const MagicEffectTask& task = MagicEffectTaskPool[0];
    const PathPoints p = PointsOf(task.work[1]);
    EXPECT_EQ(p.xs, (std::vector<double>{160, (160 + c.end_x) * 0.5, c.end_x}));
    EXPECT_EQ(p.ys, (std::vector<double>{96, (96 + c.end_y) * 0.5, c.end_y}));
    EXPECT_EQ(Field(kCasterBody, F::kFacing), c.facing);
    EXPECT_EQ(Frame(kCasterBody), c.frame);
    EXPECT_EQ(Field(kCasterBody, F::kAttributes) & 0x40, c.id == 116 ? 0x40 : 0);
    for (size_t i = 0; i < 2; ++i) {
      const int32_t image = task.work[2 + i];
      ASSERT_NE(image, kNoSprite);
      EXPECT_EQ(Field(image, F::kTint), i == 0 ? 18 : 20);
      EXPECT_EQ(Field(image, F::kAttributes), c.afterimage_attributes);
      EXPECT_EQ(Frame(image), c.frame) << "the body as just changed";
      EXPECT_EQ(Field(image, F::kChipBank), 100) << "the caster's own set";
      EXPECT_EQ(Field(image, F::kLink), kNoSprite) << "not the body's chain";
    }
    EXPECT_EQ(Field(kCasterBody, F::kLink), 40);
    EXPECT_TRUE(WorldLog().sprite_loads.empty());
  }
}

TEST_F(SpecialMovesTest, TheLeapArcsOverTheTargetStrikesAtItsTopAndComesHome) {
  ASSERT_TRUE(CastMagic(Slot(kCaster), kEnemy, 113, false));
  const MagicEffectTask& task = MagicEffectTaskPool[0];
  for (int32_t n = 2; n < 64; n += 2) {
    Frames(1);
    const double t = n / 64.0;
    ASSERT_EQ(Field(kCasterBody, F::kFineX), static_cast<int32_t>(160 + 145 * t)) << n;
    ASSERT_EQ(Field(kCasterBody, F::kFineY), static_cast<int32_t>(96 + 97 * t)) << n;
    ASSERT_EQ(Field(kCasterBody, F::kCellX), 10) << "the body keeps its cell";
    ASSERT_EQ(Field(kCasterBody, F::kHeight),
              static_cast<int32_t>(256 * std::sin(n * 3.1415926535 / 64)))
        << n;
    const int32_t behind = std::max(n - 8, 0);
    ASSERT_EQ(Field(task.work[3], F::kFineX), static_cast<int32_t>(160 + 145 * behind / 64.0));
  }
  EXPECT_EQ(WorldLog().sounds, std::vector<int32_t>{23});
  EXPECT_TRUE(Attacks().empty());
  Frames(1);  // 64
  EXPECT_EQ(Attacks(), std::vector<int32_t>{kAttack * 13 / 10 + Power(113)});
  EXPECT_EQ(Sparks(), 1u);
  EXPECT_EQ(CurrentState.I32(GS::kQuake), 16);
  EXPECT_EQ(Frame(kCasterBody), 2 + 44) << "pose 11 facing right";
  const int32_t image = task.work[2];
  Frames(8);  // 80: back along the path
  EXPECT_EQ(Field(image, F::kAttributes), kSpriteFree);
  EXPECT_EQ(task.work[2], kNoSprite);
  EXPECT_EQ(Field(kCasterBody, F::kFineX), static_cast<int32_t>(160 + 145 * 1.0));
  Frames(24);  // 128
  EXPECT_EQ(CountRunningMagicTasks(), 1u + Sparks());
  Frames(1);  // 130
  EXPECT_EQ(Field(kCasterBody, F::kFineX), 160);
  EXPECT_EQ(Field(kCasterBody, F::kHeight), 0);
  EXPECT_EQ(WorldLog().dequeued.back(), kCaster);
  EXPECT_EQ(AllocSplineWork(), 0);
}

// The leap comes back along its path on an arc of 80 over 32 steps, in pose 11.
TEST_F(SpecialMovesTest, TheLeapComesBackOnALowerArcInPose11) {
  ASSERT_TRUE(CastMagic(Slot(kCaster), kEnemy, 113, false));
  RunTrace(112, {{80, {11, 0}}, {88, {11, 56}}, {96, {11, 80}}, {104, {11, 56}}, {112, {11, 0}}},
           [](int32_t) {});
}

// The charge: the blow of 12 / 10 at the contact in pose 15, then back on an arc of 64 over 32
// steps in pose 7; the body drawn apart (bit 0x40) until its end.
TEST_F(SpecialMovesTest, TheChargeStrikesAtContactAndComesBackOnItsArc) {
  ASSERT_TRUE(CastMagic(Slot(kCaster), kEnemy, 116, false));
  bool struck = false;
  RunTrace(112, {{40, {7, 45}}, {48, {7, 64}}, {56, {7, 45}}, {64, {7, 0}}, {112, {7, 0}}},
           [&](int32_t n) {
             if (!struck && !Attacks().empty()) {
               struck = true;
               EXPECT_EQ(Pose(kCasterBody), 15) << n;
               EXPECT_LT(n, 40);
             }
             EXPECT_TRUE(Drawn40(kCasterBody)) << n;
           });
  EXPECT_EQ(Attacks(), std::vector<int32_t>{kAttack * 12 / 10 + Power(116)});
  Frames(1);
  EXPECT_FALSE(Drawn40(kCasterBody));
}

// The grab and throw: out on an arc of 128 over 64; the swing's poses 6, 6, 10, 7, 8, 8, 11, 9
// by (n / 4) mod 8 with a hit flash on 10 and 11 and the sound at 70; poses 6 then 10 from 192;
// at 224 the blow in pose 11 and the target thrown up on an arc of 96 over 16 in pose 4, the
// quake when it lands; from 288 the target down in pose 5 and the caster back on an arc of 80.
TEST_F(SpecialMovesTest, TheGrabAndThrowSwingsThrowsAndComesBack) {
  SetSpriteField(kEnemyBody, F::kFrame, 1);
  ASSERT_TRUE(CastMagic(Slot(kCaster), kEnemy, 122, false));
  const std::map<int32_t, std::pair<int32_t, int32_t>> trace = {
      {2, {-1, 12}},   {32, {-1, 128}}, {64, {-1, 0}},  {66, {6, -1}},   {72, {10, -1}},
      {76, {7, -1}},   {80, {8, -1}},   {84, {8, -1}},  {88, {11, -1}},  {92, {9, -1}},
      {96, {6, -1}},   {190, {9, -1}},  {192, {6, -1}}, {218, {6, -1}},  {220, {10, -1}},
      {222, {10, -1}}, {224, {11, -1}}, {288, {11, 0}}, {296, {11, 56}}, {304, {11, 80}},
      {320, {11, 0}}};
  const std::map<int32_t, int32_t> lift = {{222, 0},  {224, 18}, {226, 36},
                                           {238, 96}, {252, 18}, {254, 0}};
  RunTrace(320, trace, [&](int32_t n) {
    if (n == 70) {
      EXPECT_EQ(Slot(kEnemy).U16(BattleChar::kFlashColour), 0);
      EXPECT_EQ(WorldLog().sounds.back(), 33);
    }
    if (n == 72 || n == 74 || n == 76 || n == 88) {
      EXPECT_EQ(Slot(kEnemy).U16(BattleChar::kFlashColour), n == 76 ? 0 : 64) << n;
      Slot(kEnemy).SetU16(BattleChar::kFlashColour, 0);
    }
    const auto h = lift.find(n);
    if (h != lift.end()) {
      EXPECT_EQ(Field(kEnemyBody, F::kHeight), h->second) << n;
      if (n >= 224) {
        EXPECT_EQ(Pose(kEnemyBody), 4) << n;
      }
    }
    if (n == 252) CurrentState.SetI32(GS::kQuake, 0);
    if (n == 254) {
      EXPECT_EQ(CurrentState.I32(GS::kQuake), 16);
    }
    if (n == 288) {
      EXPECT_EQ(Field(kEnemyBody, F::kHeight), 0);
      EXPECT_EQ(Pose(kEnemyBody), 5);
    }
  });
  EXPECT_EQ(Attacks(), std::vector<int32_t>{kAttack * 13 / 10 + Power(122)});
  Frames(1);
  EXPECT_EQ(Frame(kEnemyBody), 1) << "the target's own frame again";
}

// The bounce, dash and throw: bounces |32 sin| in poses (n / 4) mod 4 with afterimages 6 and 12
// behind, the dash on an arc of 128 whose afterimages are released once 64 steps behind them
// have passed, the blow and sound 101 at 200, the target thrown over 32 steps (quake 32 when it
// lands), and the way back on an arc of 80 in pose 7.
TEST_F(SpecialMovesTest, TheBounceDashAndThrowTakesItsPosesAndArcs) {
  const MagicEffectTask& task = MagicEffectTaskPool[0];
  ASSERT_TRUE(CastMagic(Slot(kCaster), kEnemy, 131, false));
  const int32_t first = task.work[2];
  const int32_t second = task.work[3];
  const std::map<int32_t, std::pair<int32_t, int32_t>> trace = {
      {2, {0, 0}},    {4, {1, -1}},     {8, {2, -1}},   {12, {3, -1}},  {16, {0, 0}},
      {24, {2, 22}},  {32, {0, 32}},    {48, {0, 0}},   {64, {0, 32}},  {98, {0, 0}},
      {100, {-1, 0}}, {132, {-1, 128}}, {164, {-1, 0}}, {200, {7, -1}}, {300, {7, 0}},
      {316, {7, 80}}, {332, {7, 0}}};
  const std::map<int32_t, int32_t> lift = {{200, 9}, {230, 96}, {260, 9}, {262, 0}};
  RunTrace(332, trace, [&](int32_t n) {
    if (n == 48 || n == 64) {
      EXPECT_EQ(Field(first, F::kHeight), n == 48 ? 26 : 17) << n;
      EXPECT_EQ(Field(second, F::kHeight), n == 48 ? 12 : 29) << n;
    }
    if (n == 168) {
      EXPECT_EQ(task.work[2], first);
    }
    if (n == 170) {
      EXPECT_EQ(task.work[2], kNoSprite);
    }
    if (n == 172) {
      EXPECT_EQ(task.work[3], second);
    }
    if (n == 174) {
      EXPECT_EQ(task.work[3], kNoSprite);
    }
    if (n == 200) {
      EXPECT_EQ(Attacks(), std::vector<int32_t>{kAttack * 15 / 10 + Power(131)});
      EXPECT_NE(std::find(WorldLog().sounds.begin(), WorldLog().sounds.end(), 101),
                WorldLog().sounds.end());
      EXPECT_EQ(CurrentState.I32(GS::kQuake), 16);
      CurrentState.SetI32(GS::kQuake, 0);
    }
    const auto h = lift.find(n);
    if (h != lift.end()) {
      EXPECT_EQ(Field(kEnemyBody, F::kHeight), h->second) << n;
    }
    if (n == 260) {
      EXPECT_EQ(CurrentState.I32(GS::kQuake), 0);
    }
    if (n == 262) {
      EXPECT_EQ(CurrentState.I32(GS::kQuake), 32);
    }
  });
}

// The sway: poses 10 and 11 by n / 4 with a hop of 64 (afterimages 6 and 12 behind), the run in
// poses 14 and 15 drawn apart, back on a hop to 228, pose 10 alone from 280; the flight sound
// while n is below 260.
TEST_F(SpecialMovesTest, TheSwayRunsPastTheTargetAndComesBackWithItsPoses) {
  const MagicEffectTask& task = MagicEffectTaskPool[0];
  ASSERT_TRUE(CastMagic(Slot(kCaster), kEnemy, 144, false));
  const int32_t first = task.work[2];
  const int32_t second = task.work[3];
  const std::map<int32_t, std::pair<int32_t, int32_t>> trace = {
      {2, {10, 0}},    {4, {11, -1}},   {8, {10, -1}},   {32, {10, 0}},
      {48, {-1, 45}},  {64, {10, 64}},  {96, {10, 0}},   {100, {15, 0}},
      {104, {14, 0}},  {164, {11, 0}},  {196, {11, 64}}, {228, {11, 0}},
      {244, {11, -1}}, {278, {11, -1}}, {284, {10, -1}}, {318, {10, -1}}};
  RunTrace(318, trace, [&](int32_t n) {
    if (n == 64 || n == 96) {
      EXPECT_EQ(Field(first, F::kHeight), n == 64 ? 61 : 18) << n;
      EXPECT_EQ(Field(second, F::kHeight), n == 64 ? 53 : 35) << n;
    }
    if (n == 162) {
      EXPECT_EQ(task.work[2], first);
    }
    if (n == 164) {
      EXPECT_EQ(task.work[2], kNoSprite);
    }
    if (n == 98 || n == 240) {
      EXPECT_FALSE(Drawn40(kCasterBody)) << n;
    }
    if (n == 100 || n == 238) {
      EXPECT_TRUE(Drawn40(kCasterBody)) << n;
    }
    if (n == 258 || n == 260) {
      EXPECT_EQ(WorldLog().sounds.back() == 53 && WorldLog().sound_overlaps.back() == 0, n == 258)
          << n;
    }
    WorldLog().sounds.push_back(0);  // a mark: what follows it was played by the next update
    WorldLog().sound_overlaps.push_back(1);
  });
  EXPECT_EQ(Attacks(), std::vector<int32_t>{kAttack * 13 / 10 + Power(144)});
}

TEST_F(SpecialMovesTest, OpponentListsHoldEightAndTheLassoPathVisitsThem) {
  for (int32_t slot = 6; slot < 16; ++slot) {
    Place(slot, 20 + slot, 300 + 8 * slot, 200, BattleChar::kEnemySide);
  }
  for (int32_t k = 40; k < 128; ++k) SetSpriteField(k, F::kAttributes, kSpriteFree);
  ASSERT_TRUE(CastMagic(Slot(kCaster), kEnemy, 123, false));
  const MagicEffectTask& slam = MagicEffectTaskPool[0];
  for (int32_t i = 1; i <= 8; ++i) EXPECT_EQ(slam.work[static_cast<size_t>(i)], 5 + i);

  ResetMagicEffectTasks();
  for (int32_t slot = 9; slot < 16; ++slot) Slot(slot).SetU16(BattleChar::kIdWord, 0x80);
  ASSERT_TRUE(CastMagic(Slot(kCaster), kEnemy, 159, false));
  const MagicEffectTask& lasso = MagicEffectTaskPool[0];
  EXPECT_EQ(lasso.work[1], 6);
  EXPECT_EQ(lasso.work[2], 7);
  EXPECT_EQ(lasso.work[3], 8);
  for (size_t i = 4; i <= 8; ++i) EXPECT_EQ(lasso.work[i], kNoSprite);
  const PathPoints p = PointsOf(Field(lasso.sprite, F::kW34));
  EXPECT_EQ(p.xs, (std::vector<double>{160, 348, 356, 364, 160}));
  EXPECT_EQ(p.ys, (std::vector<double>{96, 200, 200, 200, 96}));
}

TEST_F(SpecialMovesTest, TheBodySlamRisesFallsAndStrikesEveryListedOpponentAt55) {
  Place(8, 9, 400, 200, BattleChar::kEnemySide);
  ASSERT_TRUE(CastMagic(Slot(kCaster), kEnemy, 123, false));
  int32_t height = 0;
  for (int32_t n = 1; n < 55; ++n) {
    Frames(1);
    height = n < 32 ? height + (32 - n) / 2 : std::max(height + 32 - n, 0);
    ASSERT_EQ(Field(kCasterBody, F::kHeight), height) << n;
  }
  EXPECT_TRUE(WorldLog().physical_damage.empty());
  Frames(1);
  EXPECT_EQ(WorldLog().physical_damage.size(), 2u);
  EXPECT_EQ(WorldLog().physical_damage[1].target, 8);
  EXPECT_EQ(CurrentState.I32(GS::kQuake), 32);
  EXPECT_EQ(Frame(kCasterBody), 40);
  Frames(41);  // 96
  EXPECT_EQ(CountRunningMagicTasks(), 1u);
  Frames(1);
  EXPECT_EQ(CountRunningMagicTasks(), 0u);
}

TEST_F(SpecialMovesTest, TheBodySlamRisesInPoseEightFallsInNineAndLandsInTen) {
  ASSERT_TRUE(CastMagic(Slot(kCaster), kEnemy, 123, false));
  for (int32_t n = 1; n <= 55; ++n) {
    Frames(1);
    EXPECT_EQ(Pose(kCasterBody), n < 32 ? 8 : n < 55 ? 9 : 10) << n;
  }
  EXPECT_EQ(WorldLog().sounds, std::vector<int32_t>{9});
}

TEST_F(SpecialMovesTest, TheFlurryStrikesTheListedOpponentsOnItsPoses10) {
  Place(8, 9, 400, 200, BattleChar::kEnemySide);
  SetSpriteField(kCasterBody, F::kFacing, 4);
  ASSERT_TRUE(CastMagic(Slot(kCaster), kEnemy, 128, false));
  std::vector<int32_t> poses;
  for (int32_t n = 1; n < 80; ++n) {
    Frames(1);
    if (n % 4 == 0) poses.push_back((Frame(kCasterBody) - 2) / 4);
    if (n == 8 || n == 16) {
      EXPECT_EQ(Sparks(), 1u) << n;
    }
  }
  EXPECT_EQ(poses, (std::vector<int32_t>{7, 10, 11, 10, 11, 10, 11, 10, 11, 10, 11, 10, 11, 10, 11,
                                         10, 11, 9, 9}));
  ASSERT_EQ(WorldLog().physical_damage.size(), 2u);
  EXPECT_EQ(WorldLog().physical_damage[0].target, kEnemy);
  EXPECT_EQ(WorldLog().physical_damage[1].target, 8);
  EXPECT_EQ(Attacks(), (std::vector<int32_t>(2, kAttack + Power(128))));
  Frames(1);  // 80: the end mark
  EXPECT_EQ(WorldLog().dequeued, std::vector<int32_t>{kCaster});
}

TEST_F(SpecialMovesTest, CombosFollowTheirPoseRowsAndStopAfterTenSteps) {
  SetSpriteField(kCasterBody, F::kFacing, 4);
  // Row 31 (magic 114): pose 5, a hit with pose 6, a strong hit with pose 7, pose 8, the end.
  WorldLog().pose_rows[31] = {0x05, 0x86, 0xC7, 0x08, 0xFF};
  ASSERT_TRUE(CastMagic(Slot(kCaster), kEnemy, 114, false));
  std::vector<int32_t> poses;
  for (int32_t u = 1; u <= 20; ++u) {
    Frames(1);
    if (u % 5 == 1) poses.push_back((Frame(kCasterBody) - 2) / 4);
  }
  EXPECT_EQ(poses, (std::vector<int32_t>{5, 6, 7, 8}));
  EXPECT_EQ(Attacks(),
            (std::vector<int32_t>{kAttack + Power(114), kAttack * 12 / 10 + Power(114)}));
  EXPECT_EQ(WorldLog().sounds, std::vector<int32_t>{23}) << "at step 2";
  EXPECT_EQ(CountRunningMagicTasks(), 1u + Sparks());
  Frames(1);  // the fifth step reads the end
  EXPECT_EQ(WorldLog().dequeued, std::vector<int32_t>{kCaster});

  // A row without its end byte stops after its tenth step; one that starts with it at once.
  WorldLog() = MagicWorldLog();
  WorldLog().pose_rows[35] = std::vector<uint8_t>(16, 0x03);
  ResetMagicEffectTasks();
  ASSERT_TRUE(CastMagic(Slot(kCaster), kEnemy, 142, false));
  Frames(50);  // ten steps, one every fifth update
  EXPECT_TRUE(WorldLog().dequeued.empty());
  EXPECT_EQ(MagicEffectTaskPool[0].frame, 10);
  Frames(1);
  EXPECT_EQ(WorldLog().dequeued, std::vector<int32_t>{kCaster});
  ResetMagicEffectTasks();
  ASSERT_TRUE(CastMagic(Slot(kCaster), kEnemy, 153, false));
  Frames(1);
  EXPECT_EQ(CountRunningMagicTasks(), 0u);
}

TEST_F(SpecialMovesTest, TheDashLaysItsFirstLegOnItsFirstUpdateAndTurnsBackWithoutTargets) {
  ASSERT_TRUE(CastMagic(Slot(kCaster), kEnemy, 117, false));
  const MagicEffectTask& task = MagicEffectTaskPool[0];
  EXPECT_EQ(task.work[1], kEnemy);
  EXPECT_EQ(Field(task.sprite, F::kAttributes), 0x443);
  EXPECT_EQ(Field(task.sprite, F::kTint), 16);
  const int32_t second = Field(task.sprite, F::kLink);
  ASSERT_NE(second, kNoSprite);
  EXPECT_EQ(Field(second, F::kTint), 20);
  const int32_t third = Field(second, F::kLink);
  EXPECT_EQ(Field(third, F::kTint), 22);
  EXPECT_EQ(Field(third, F::kLink), kNoSprite) << "the chain ends with the second copy";
  Frames(1);  // n = 2: the first leg's path
  EXPECT_EQ(WorldLog().sounds, std::vector<int32_t>{31});
  EXPECT_EQ(Field(kCasterBody, F::kFacing), 4);
  EXPECT_EQ(Frame(kCasterBody), 26);
  EXPECT_EQ(Field(kCasterBody, F::kAttributes) & 0x40, 0x40);
  const PathPoints p = PointsOf(task.work[0]);
  const double l = std::sqrt(145.0 * 145 + 97.0 * 97);
  ASSERT_EQ(p.xs.size(), 3u);
  EXPECT_DOUBLE_EQ(p.xs[2], 160 + 256 * 145 / l);
  EXPECT_DOUBLE_EQ(p.ys[2], 96 + 256 * 97 / l);
  Frames(23);  // n = 48: past the target
  EXPECT_EQ(Attacks(), std::vector<int32_t>{kAttack * 11 / 10 + Power(117)});
  EXPECT_EQ(task.work[1], kNoSprite);
  EXPECT_EQ(Field(kPart, F::kAttributes) & kSpriteFree, 0);
  Frames(1);  // n = 50: leg 1 has no target: the return leg
  EXPECT_EQ(task.frame, 400);
  EXPECT_EQ(Field(kPart, F::kAttributes) & kSpriteFree, kSpriteFree);
  EXPECT_EQ(Field(second, F::kAttributes) & kSpriteFree, kSpriteFree);
  Frames(16);  // k = 32
  EXPECT_EQ(CountRunningMagicTasks(), 1u);
  Frames(1);  // k = 34
  EXPECT_EQ(Field(kCasterBody, F::kFineX), 160);
  EXPECT_EQ(Field(kCasterBody, F::kAttributes) & 0x40, 0);
  EXPECT_EQ(WorldLog().dequeued.back(), kCaster);

  // Nobody to dash at: it turns back on its first update.
  WorldLog() = MagicWorldLog();
  ResetMagicEffectTasks();
  Slot(kEnemy).SetU16(BattleChar::kIdWord, 0x80);
  ASSERT_TRUE(CastMagic(Slot(kCaster), kEnemy, 117, false));
  Frames(1);
  EXPECT_EQ(MagicEffectTaskPool[0].frame, 400);
  EXPECT_TRUE(WorldLog().sounds.empty());
}

// During a leg of the dash the part and the two records behind it trail the body 4, 8 and 12
// steps along the leg's path, in the body's frame; the strike takes pose 15 and the way home
// pose 7.
TEST_F(SpecialMovesTest, TheDashsAfterimagesTrailItAndItsPosesStrikeAndReturn) {
  Place(kEnemy, kEnemyBody, 600, 400, BattleChar::kEnemySide);  // out of reach of the first leg
  ASSERT_TRUE(CastMagic(Slot(kCaster), kEnemy, 117, false));
  const MagicEffectTask& task = MagicEffectTaskPool[0];
  const int32_t images[] = {task.sprite, Field(task.sprite, F::kLink),
                            Field(Field(task.sprite, F::kLink), F::kLink)};
  Frames(10);  // n = 20
  for (int32_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    double x = 0;
    double y = 0;
    EvalSpline(task.work[0], (20 - 4 * (i + 1)) / 32.0, &x, &y);
    EXPECT_EQ(Field(images[i], F::kFineX), static_cast<int32_t>(x));
    EXPECT_EQ(Field(images[i], F::kFineY), static_cast<int32_t>(y));
    EXPECT_EQ(Frame(images[i]), Frame(kCasterBody));
  }
  Place(kEnemy, kEnemyBody, Field(kCasterBody, F::kFineX) + 10, Field(kCasterBody, F::kFineY),
        BattleChar::kEnemySide);
  Frames(1);  // n = 22: within 32
  EXPECT_EQ(Attacks().size(), 1u);
  EXPECT_EQ(Pose(kCasterBody), 15);
  Frames(14);  // n = 50: no second target, the way home
  EXPECT_EQ(task.frame, 400);
  EXPECT_EQ(Pose(kCasterBody), 7);
}

// The leap of 111 rises for 24 updates in the facing pose 6, sound 23 at its start; then its
// combo from row 21, a step after every 6 idle updates: the strong step's blow is 11 / 10 of the
// attack, the plain one's 10 / 10.
TEST_F(SpecialMovesTest, TheLeapAndComboRisesInPoseSixThenStrikesStrongAndPlain) {
  SetSpriteField(kCasterBody, F::kFacing, 4);
  WorldLog().pose_rows[21] = {0xC3, 0x85, 0xFF};
  ASSERT_TRUE(CastMagic(Slot(kCaster), kEnemy, 111, false));
  const std::map<int32_t, int32_t> heights = {{1, 0}, {7, 56}, {13, 80}, {24, 10}};
  for (int32_t u = 1; u <= 24; ++u) {
    Frames(1);
    EXPECT_EQ(Frame(kCasterBody), 2 + 4 * 6) << u;
    const auto h = heights.find(u);
    if (h != heights.end()) {
      EXPECT_EQ(Field(kCasterBody, F::kHeight), h->second) << u;
    }
  }
  EXPECT_EQ(WorldLog().sounds, std::vector<int32_t>{23});
  Frames(1);  // the first step
  EXPECT_EQ(Field(kCasterBody, F::kHeight), 0);
  EXPECT_EQ(Frame(kCasterBody), 2 + 4 * 3);
  Frames(7);  // the second, six idle updates later
  EXPECT_EQ(Frame(kCasterBody), 2 + 4 * 5);
  EXPECT_EQ(Attacks(),
            (std::vector<int32_t>{kAttack * 11 / 10 + Power(111), kAttack * 10 / 10 + Power(111)}));
}

// Each combo id reads its own row and sounds on its own steps.
TEST_F(SpecialMovesTest, EachComboReadsItsRowAndSoundsOnItsSteps) {
  struct Case {
    int32_t magic, row;
    std::vector<std::pair<int32_t, int32_t>> sounds;  // {step, sound}
  };
  const Case cases[] = {{114, 31, {{2, 23}}},
                        {120, 22, {{2, 48}}},
                        {125, 23, {{2, 47}, {5, 47}}},
                        {127, 23, {{2, 47}, {5, 47}}},
                        {130, 33, {}},
                        {135, 32, {{2, 47}, {5, 47}}},
                        {140, 34, {}},
                        {142, 35, {{2, 53}, {5, 53}}},
                        {153, 24, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.magic);
    ResetMagicEffectTasks();
    WorldLog() = MagicWorldLog();
    WorldLog().pose_rows[c.row] = {0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0xFF};
    ASSERT_TRUE(CastMagic(Slot(kCaster), kEnemy, c.magic, false));
    std::vector<std::pair<int32_t, int32_t>> heard;
    for (int32_t u = 1; u <= 40; ++u) {
      const int32_t step = MagicEffectTaskPool[0].frame;
      const size_t before = WorldLog().sounds.size();
      Frames(1);
      for (size_t k = before; k < WorldLog().sounds.size(); ++k) {
        heard.push_back({step, WorldLog().sounds[k]});
      }
    }
    EXPECT_EQ(heard, c.sounds);
    EXPECT_EQ(MagicEffectTaskPool[0].frame, 7) << "the row's seven steps";
    EXPECT_EQ(WorldLog().dequeued, std::vector<int32_t>{kCaster});
  }
}

// The jump attack of 115: pose set A (0, 6, 10, 7, 6) for character 12, else B (0, 7, 6, 11, 7),
// by step: 0-3, 4-7, 8-31 (in the air, sound 23 at 8), the blow at 32, 33-37.
TEST_F(SpecialMovesTest, TheJumpAttackTakesItsCharactersPoseSet) {
  for (const uint16_t character : {uint16_t{12}, uint16_t{3}}) {
    SCOPED_TRACE(character);
    const std::vector<int32_t> set = character == 12 ? std::vector<int32_t>{0, 6, 10, 7, 6}
                                                     : std::vector<int32_t>{0, 7, 6, 11, 7};
    ResetMagicEffectTasks();
    WorldLog() = MagicWorldLog();
    Slot(kCaster).SetU16(BattleChar::kNameIndex, character);
    ASSERT_TRUE(CastMagic(Slot(kCaster), kEnemy, 115, false));
    // Update u runs step u - 1 up to step 31; step 32 at update 33, then one every 7 updates.
    const std::map<int32_t, int32_t> poses = {
        {1, set[0]},  {4, set[0]},  {5, set[1]},  {8, set[1]},  {9, set[2]},
        {32, set[2]}, {33, set[3]}, {39, set[3]}, {40, set[4]}, {74, set[4]}};
    for (int32_t u = 1; u <= 74; ++u) {
      Frames(1);
      const auto pose = poses.find(u);
      if (pose != poses.end()) {
        EXPECT_EQ(Pose(kCasterBody), pose->second) << u;
      }
      if (u == 8) {
        EXPECT_TRUE(WorldLog().sounds.empty());
      }
      if (u == 9) {
        EXPECT_EQ(WorldLog().sounds, std::vector<int32_t>{23});
      }
      if (u == 32) {
        EXPECT_TRUE(Attacks().empty());
      }
      if (u == 33) {
        EXPECT_EQ(Attacks(), std::vector<int32_t>{kAttack * 12 / 10 + Power(115)});
      }
    }
  }
}

TEST_F(SpecialMovesTest, AThrownTargetThatCannotBeKnockedAboutStaysOnTheGround) {
  for (const uint16_t flags : {uint16_t{0}, uint16_t{0x100}}) {
    SCOPED_TRACE(flags);
    ResetMagicEffectTasks();
    ResetSplineWorks();
    for (int32_t k = kPart; k < 128; ++k) SetSpriteField(k, F::kAttributes, kSpriteFree);
    Place(kCaster, kCasterBody, 160, 96, BattleChar::kPartySide);
    Slot(kCaster).SetU16(BattleChar::kAttack, kAttack);
    Place(kEnemy, kEnemyBody, 160, 32, BattleChar::kEnemySide);
    Slot(kEnemy).SetU16(BattleChar::kBattleFlags, flags);
    SetSpriteField(kEnemyBody, F::kFrame, 3);
    CurrentState.SetI32(GS::kQuake, 0);
    ASSERT_TRUE(CastMagic(Slot(kCaster), kEnemy, 122, false));
    Frames(111);  // n = 222
    Frames(1);    // 224: the blow
    EXPECT_EQ(Attacks().back(), kAttack * 13 / 10 + Power(122));
    Frames(7);  // 238: lift step 8
    EXPECT_EQ(Field(kEnemyBody, F::kHeight),
              flags != 0 ? 0 : static_cast<int32_t>(96 * std::sin(8 * 3.1415926535 / 16)));
    Frames(8);  // 254: lift step 16
    EXPECT_EQ(CurrentState.I32(GS::kQuake), flags != 0 ? 0 : 16);
    Frames(34);  // 322: home
    EXPECT_EQ(Frame(kEnemyBody), 3) << "the target's own frame again";
    EXPECT_EQ(Field(kCasterBody, F::kFineY), 96);
    EXPECT_EQ(CountRunningMagicTasks(), Sparks());
  }
}

}  // namespace
}  // namespace zr3
