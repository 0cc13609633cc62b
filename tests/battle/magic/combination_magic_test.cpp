// Combination magic: the partner pays at the cast when it is there with the MP, before the task
// is taken, the solo forms pay nothing in the routine, every effect hits once with the two casters'
// mean magic power and releases both casters on its last frame, the hit on the area around the
// target, the parts that the effects release early, and each effect's sounds.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "battle/magic/cast_magic.h"
#include "battle/magic/routines/magic_routines.h"
#include "rules/curve_paths.h"
#include "tests/support/magic_world.h"

namespace zr3 {
namespace {

namespace F = EffectField;

constexpr int32_t kPartner = 1;  // slot 1, body record 2
constexpr uint32_t kCost = 10;   // every combination id's MP cost

struct Hit {
  int32_t target, element, power, magic_power;
  bool with_sound;
  bool operator==(const Hit&) const = default;
};

std::vector<Hit>& Hits() {
  static std::vector<Hit> hits;
  return hits;
}

std::vector<tools::MagicRow> ComboMagic() {
  std::vector<tools::MagicRow> rows = WorldMagic();
  for (int32_t id : {61, 62, 64, 65, 67, 68, 69, 70, 71, 72, 73, 74}) {
    rows.push_back({.id = id, .name = "合体", .mp_cost = kCost, .level = 1, .power = id});
  }
  for (int32_t id : {182, 183, 190, 191, 192, 193, 194, 195}) {
    rows.push_back({.id = id, .name = "単体", .mp_cost = 7, .level = 1, .power = id});
  }
  return rows;
}

class CombinationMagicTest : public MagicWorld {
 protected:
  void SetUp() override {
    MagicWorld::SetUp();
    InstallMagicTables(ComboMagic());
    Hits().clear();
    MagicHooks.magic_damage = [](BattleChar& caster, BattleChar& target, int32_t element,
                                 int32_t power, bool with_sound) {
      Hits().push_back(
          {SlotOf(&target), element, power, caster.U16(BattleChar::kMagicPower), with_sound});
      return true;
    };
    Place(kPartner, 2, 160, 128, BattleChar::kPartySide);
    Slot(kCaster).SetU32(BattleChar::kPartner, kPartner);
    Slot(kCaster).SetU16(BattleChar::kMagicPower, 100);
    Slot(kPartner).SetU16(BattleChar::kMagicPower, 51);
  }

  static MagicEffectTask* RunningTask() {
    for (MagicEffectTask& task : MagicEffectTaskPool) {
      if ((task.flags & kTaskFree) == 0) return &task;
    }
    return nullptr;
  }

  static bool EveryEffectRecordFree() {
    for (int32_t k = kFirstEffectSprite; k < 128; ++k) {
      if ((Field(k, F::kAttributes) & kSpriteFree) == 0) return false;
    }
    return true;
  }

  static bool EveryPathFree() {
    int taken = 0;
    for (int i = 0; i < 16; ++i) taken += AllocSplineWork() >= 0;
    for (int i = 0; i < 16; ++i) FreeSplineWork(i);
    return taken == 16;
  }

  static bool BodyHidden(int32_t body) {
    return (Field(body, F::kAttributes) & kSpriteHidden) != 0;
  }
};

TEST_F(CombinationMagicTest, ThePartnerPaysWhenThereWithTheMpEvenIfNoTaskIsFree) {
  struct Case {
    const char* what;
    uint32_t partner;
    bool partner_present;
    uint32_t partner_mp;
    bool pool_full;
    bool cast;
    uint32_t partner_mp_after;
  };
  const Case cases[] = {
      {"partner slot past 15", 16, true, 50, false, false, 50},
      {"partner slot empty", kPartner, false, 50, false, false, 50},
      {"partner one MP short", kPartner, true, kCost - 1, false, false, kCost - 1},
      {"partner one MP short, no free task", kPartner, true, kCost - 1, true, false, kCost - 1},
      {"no free task: the partner has paid", kPartner, true, 50, true, false, 50 - kCost},
      {"partner with exactly the cost", kPartner, true, kCost, false, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetMagicEffectTasks();
    WorldLog() = MagicWorldLog();
    for (int32_t k = kFirstEffectSprite; k < 128; ++k)
      SetSpriteField(k, F::kAttributes, kSpriteFree);
    SetSpriteField(7, F::kAttributes, kSpriteShadow);
    BattleChar& caster = Slot(kCaster);
    BattleChar& partner = Place(kPartner, 2, 160, 128, BattleChar::kPartySide);
    if (!c.partner_present) partner.SetU16(BattleChar::kIdWord, BattleChar::kAbsent | kPartner);
    partner.SetU32(BattleChar::kMp, c.partner_mp);
    caster.SetU32(BattleChar::kMp, 50);
    caster.SetU32(BattleChar::kPartner, c.partner);
    if (c.pool_full) {
      for (MagicEffectTask& task : MagicEffectTaskPool) task.flags = 0;
    }
    EXPECT_EQ(CastMagic(caster, kEnemy, 62, true), c.cast);
    EXPECT_EQ(partner.U32(BattleChar::kMp), c.partner_mp_after);
    if (c.cast) {
      EXPECT_EQ(caster.U32(BattleChar::kMp), 50u - kCost);
      continue;
    }
    EXPECT_EQ(caster.U32(BattleChar::kMp), 50u);
    EXPECT_EQ(CountRunningMagicTasks(), c.pool_full ? kMagicTaskCount : 0u);
    EXPECT_TRUE(EveryEffectRecordFree());
    EXPECT_FALSE(BodyHidden(7));
    EXPECT_TRUE(WorldLog().sprite_loads.empty());
    EXPECT_TRUE(WorldLog().queued.empty());
    EXPECT_TRUE(WorldLog().dequeued.empty());
  }
}

// The path of magic 74 ends where a copy of the target stands: 8 pixels left of a body of size
// class 4, 8 right of one of class 5, whatever the size word's other bits.
TEST_F(CombinationMagicTest, Magic074AimsAtTheMiddleOfAWideTarget) {
  const std::pair<int32_t, int32_t> cases[] = {{0x03, 0},  {0x04, -8}, {0x05, 8},
                                               {0x14, -8}, {0x35, 8},  {0x06, 0}};
  for (const auto& [size_word, dx] : cases) {
    SCOPED_TRACE(size_word);
    ResetMagicEffectTasks();
    ResetSplineWorks();
    for (int32_t k = kFirstEffectSprite; k < 128; ++k)
      SetSpriteField(k, F::kAttributes, kSpriteFree);
    Slot(kPartner).SetU32(BattleChar::kMp, 50);
    SetSpriteField(7, F::kSize, size_word);  // the enemy's body, at (320, 192)
    ASSERT_TRUE(CastMagic(Slot(kCaster), kEnemy, 74, false));
    double x = 0;
    double y = 0;
    EvalSpline(RunningTask()->work[5], 1.0, &x, &y);
    EXPECT_EQ(x, 320 + dx);
    EXPECT_EQ(y, 192);
  }
}

TEST_F(CombinationMagicTest, ThePartnerPaysAtTheCastersEquipmentPercent) {
  // Party slots 0 and 1 are members 0 and 1; item 279 cuts the cost to 80 percent.
  CurrentState.SetI32(GameState::PartySlot(0), 0);
  CurrentState.SetI32(GameState::PartySlot(1), 1);
  for (const bool caster_wears : {true, false}) {
    SCOPED_TRACE(caster_wears);
    ResetMagicEffectTasks();
    CurrentState.SetU16(GameState::EquipSlot(0, caster_wears ? 0 : 1), 279);
    CurrentState.SetU16(GameState::EquipSlot(0, caster_wears ? 1 : 0), 0);
    Slot(kPartner).SetU32(BattleChar::kMp, 50);
    ASSERT_TRUE(CastMagic(Slot(kCaster), kEnemy, 68, false));
    EXPECT_EQ(Slot(kPartner).U32(BattleChar::kMp), caster_wears ? 50u - 8 : 50u - kCost);
  }
}

TEST_F(CombinationMagicTest, ASoloFormMakesTheCasterItsOwnPartnerAndTakesNoMpInTheRoutine) {
  BattleChar& monster = Slot(kEnemy);
  monster.SetU32(BattleChar::kPartner, 3);
  monster.SetU16(BattleChar::kMagicPower, 80);
  ASSERT_TRUE(CastMagic(monster, kCaster, 195, false));
  EXPECT_EQ(monster.U32(BattleChar::kPartner), static_cast<uint32_t>(kEnemy));
  EXPECT_EQ(monster.U32(BattleChar::kMp), 50u);
  EXPECT_EQ(Slot(kPartner).U32(BattleChar::kMp), 50u);
  EXPECT_EQ(Slot(3).U32(BattleChar::kMp), 0u);
  Frames(300);
  // Alone, the mean power is its own; the end releases it as caster and as partner.
  EXPECT_EQ(Hits(), (std::vector<Hit>{{kCaster, 21, 195, 80, true}}));
  EXPECT_EQ(WorldLog().dequeued, (std::vector<int32_t>{kEnemy, kEnemy}));
  EXPECT_EQ(RunningTask(), nullptr);
  // The caster becomes its own partner before the task is sought, so even when none is free.
  monster.SetU32(BattleChar::kPartner, 3);
  for (MagicEffectTask& task : MagicEffectTaskPool) task.flags = 0;
  EXPECT_FALSE(CastMagic(monster, kCaster, 195, false));
  EXPECT_EQ(monster.U32(BattleChar::kPartner), static_cast<uint32_t>(kEnemy));
  EXPECT_EQ(monster.U32(BattleChar::kMp), 50u);
}

TEST_F(CombinationMagicTest, EachEffectHitsWithTheMeanPowerAndReleasesBothCastersOnItsLastFrame) {
  struct Case {
    int32_t magic;
    int32_t element;
    int hit;  // the update of the one damage step
    int end;
    bool quiet;
  };
  const Case cases[] = {
      {61, 21, 252, 300, false}, {62, 31, 252, 300, false}, {64, 51, 280, 400, false},
      {65, 61, 351, 420, false}, {67, 42, 97, 200, false},  {70, 43, 97, 210, false},
      {68, 52, 220, 260, false}, {71, 53, 220, 240, false}, {69, 62, 172, 340, true},
      {72, 63, 80, 160, false},  {73, 54, 300, 340, false}, {74, 64, 300, 320, false}};
  for (const bool partner_powerless : {false, true}) {
    Slot(kPartner).SetU16(BattleChar::kMagicPower, partner_powerless ? 0 : 51);
    const int32_t mean = partner_powerless ? 50 : 75;
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.magic << (partner_powerless ? " powerless" : ""));
      ResetMagicEffectTasks();
      WorldLog() = MagicWorldLog();
      Hits().clear();
      Slot(kPartner).SetU32(BattleChar::kMp, 50);
      ASSERT_TRUE(CastMagic(Slot(kCaster), kEnemy, c.magic, false));
      EXPECT_EQ(WorldLog().sprite_loads, std::vector<int32_t>{c.magic});
      Frames(c.hit - 1);
      EXPECT_TRUE(Hits().empty());
      Frames(1);
      EXPECT_EQ(Hits(), (std::vector<Hit>{{kEnemy, c.element, c.magic, mean, !c.quiet}}));
      EXPECT_EQ(Slot(kCaster).U16(BattleChar::kMagicPower), 100);
      EXPECT_EQ(Slot(kPartner).U16(BattleChar::kMagicPower), partner_powerless ? 0 : 51);
      Frames(c.end - c.hit - 1);
      EXPECT_NE(RunningTask(), nullptr);
      EXPECT_TRUE(WorldLog().dequeued.empty());
      Frames(1);
      EXPECT_EQ(RunningTask(), nullptr);
      EXPECT_EQ(WorldLog().dequeued, (std::vector<int32_t>{kCaster, kPartner}));
      EXPECT_EQ(Hits().size(), 1u);
      EXPECT_TRUE(EveryEffectRecordFree());
      EXPECT_TRUE(EveryPathFree());
      EXPECT_FALSE(BodyHidden(7));
    }
  }
}

TEST_F(CombinationMagicTest, TheAreaHitReachesOpponentsWithinThreeCellsOfTheTarget) {
  // The target stands on cell (20, 12); one cell of a body's height per row.
  Place(7, 8, 320, 192 + 3 * 16, BattleChar::kEnemySide);  // three rows away: hit
  Place(8, 9, 320, 192 - 4 * 16, BattleChar::kEnemySide);  // four rows away: spared
  Place(9, 10, 320, 192 + 16, BattleChar::kEnemySide);     // next to it, immune to 3
  Slot(9).SetU32(BattleChar::kElementMask, 0x04);
  Place(10, 11, 320, 192 - 16, BattleChar::kEnemySide);  // leaving the battle
  Slot(10).SetU16(BattleChar::kIdWord, BattleChar::kEnemySide | BattleChar::kThirdSide | 10);
  Place(kPartner, 2, 336, 192, BattleChar::kPartySide);  // an ally beside it
  Slot(kPartner).SetU16(BattleChar::kMagicPower, 51);
  ASSERT_TRUE(CastMagic(Slot(kCaster), kEnemy, 72, false));
  Frames(80);
  EXPECT_EQ(Hits(), (std::vector<Hit>{{kEnemy, 63, 72, 75, true}, {7, 63, 72, 75, true}}));
  // A target immune to the element: nobody is hit.
  Frames(80);
  Hits().clear();
  Slot(kEnemy).SetU32(BattleChar::kElementMask, 0x20);
  ASSERT_TRUE(CastMagic(Slot(kCaster), kEnemy, 72, false));
  Frames(80);
  EXPECT_TRUE(Hits().empty());
  EXPECT_EQ(Slot(kCaster).U16(BattleChar::kMagicPower), 100);
}

TEST_F(CombinationMagicTest, TheRisingColumnHidesTheBodyUnlessItsFlagsKeepIt) {
  ASSERT_TRUE(CastMagic(Slot(kCaster), kEnemy, 61, false));
  const int32_t double_part = RunningTask()->work[4];
  EXPECT_TRUE(BodyHidden(7));
  EXPECT_FALSE(BodyHidden(double_part));
  Frames(251);
  EXPECT_TRUE(BodyHidden(7));
  EXPECT_EQ(CurrentState.I32(GameState::kQuake), 0);
  Frames(1);
  EXPECT_FALSE(BodyHidden(7));
  EXPECT_EQ(CurrentState.I32(GameState::kQuake), 16) << "the double lands";
  Frames(48);
  // A body whose battle flags have 0x0100 stays; its double is hidden.
  Slot(kEnemy).SetU16(BattleChar::kBattleFlags, 0x0100);
  ASSERT_TRUE(CastMagic(Slot(kCaster), kEnemy, 61, false));
  EXPECT_FALSE(BodyHidden(7));
  EXPECT_TRUE(BodyHidden(RunningTask()->work[4]));
}

TEST_F(CombinationMagicTest, TheSpiralsLastHeadGoesOnItsFrame) {
  // A head still waiting holds back the heads after it, so the bursts spread out.
  struct Case {
    int32_t magic;
    int last_release;
  };
  for (const Case c : {Case{67, 165}, Case{70, 173}}) {
    SCOPED_TRACE(c.magic);
    ResetMagicEffectTasks();
    ASSERT_TRUE(CastMagic(Slot(kCaster), kEnemy, c.magic, false));
    MagicEffectTask& task = *RunningTask();
    Frames(c.last_release - 1);
    EXPECT_EQ(task.work[1], kNoSprite);
    EXPECT_NE(task.work[4], kNoSprite);
    Frames(1);
    EXPECT_EQ(task.work[4], kNoSprite);
    EXPECT_TRUE(EveryEffectRecordFree());
    Frames(50);
  }
}

TEST_F(CombinationMagicTest, PartsReleasedEarlyAreNotReleasedAgainAtTheEnd) {
  // 065's drop lands on 351; 073's chains 2 and 3 go on 128. Another effect then takes their
  // records, and the end leaves them taken.
  struct Case {
    int32_t magic;
    std::vector<size_t> entries;
    int release, end;
  };
  const Case cases[] = {{65, {3}, 351, 420}, {73, {2, 3}, 128, 340}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.magic);
    ResetMagicEffectTasks();
    ASSERT_TRUE(CastMagic(Slot(kCaster), kEnemy, c.magic, false));
    MagicEffectTask& task = *RunningTask();
    std::vector<int32_t> records;
    for (size_t e : c.entries) records.push_back(task.work[e]);
    Frames(c.release);
    for (size_t e : c.entries) EXPECT_EQ(task.work[e], kNoSprite);
    for (int32_t r : records) {
      ASSERT_NE(r, kNoSprite);
      EXPECT_NE(Field(r, F::kAttributes) & kSpriteFree, 0);
      SetSpriteField(r, F::kAttributes, 0x440);
    }
    Frames(c.end - c.release);
    EXPECT_EQ(RunningTask(), nullptr);
    for (int32_t r : records) EXPECT_EQ(Field(r, F::kAttributes), 0x440);
    for (int32_t r : records) SetSpriteField(r, F::kAttributes, kSpriteFree);
  }
}

TEST_F(CombinationMagicTest, EachEffectSoundsOnItsUpdates) {
  struct Sound {
    int32_t update, sound;
    bool overlaps;
    bool operator==(const Sound&) const = default;
  };
  struct Case {
    int32_t magic;
    std::vector<Sound> sounds;
  };
  // 064 sounds every 40 updates to its end; 074 plays 119 single on every update.
  std::vector<Sound> ring;
  for (int32_t n = 40; n <= 400; n += 40) {
    ring.push_back({n, 114, true});
    if (n == 280) ring.push_back({n, 87, true});
  }
  std::vector<Sound> whirl;
  for (int32_t n = 1; n <= 320; ++n) whirl.push_back({n, 119, false});
  // 069's rising segments every 25 updates, the flare at 152 and the three slides' ends.
  std::vector<Sound> segments;
  for (int32_t n = 2; n <= 177; n += 25) {
    segments.push_back({n, 117, true});
    if (n == 152) segments.push_back({n, 125, true});
  }
  for (int32_t n : {214, 247, 280}) segments.push_back({n, 125, true});
  // 073's shards start at 128 after their delays (0, 16, 24, 40, 60), fall from 160 two pixels
  // an update (80 updates), then step a frame every fourth: the fourth step shows frame 20.
  std::vector<Sound> shards = {{16, 107, true}};
  for (int32_t delay : {0, 16, 24, 40, 60}) shards.push_back({128 + delay + 91, 108, true});
  const Case cases[] = {{61, {{16, 113, true}, {80, 113, true}, {144, 113, true}, {252, 80, true}}},
                        {62, {{80, 113, true}, {144, 113, true}, {252, 80, true}}},
                        {64, ring},
                        {65,
                         {{1, 87, true},
                          {65, 87, true},
                          {129, 87, true},
                          {193, 87, true},
                          {200, 126, true},
                          {257, 87, true},
                          {351, 80, true}}},
                        {67, {{1, 88, true}, {97, 81, true}}},
                        {70, {{1, 88, true}, {97, 9, true}}},
                        {68, {{1, 116, true}}},
                        {71, {{1, 115, true}}},
                        {69, segments},
                        {72, {{1, 127, true}}},
                        {73, shards},
                        {74, whirl}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.magic);
    ResetMagicEffectTasks();
    WorldLog() = MagicWorldLog();
    Slot(kPartner).SetU32(BattleChar::kMp, 50);
    ASSERT_TRUE(CastMagic(Slot(kCaster), kEnemy, c.magic, false));
    std::vector<Sound> heard;
    for (int32_t update = 1; update <= 500 && RunningTask() != nullptr; ++update) {
      const size_t before = WorldLog().sounds.size();
      Frames(1);
      for (size_t k = before; k < WorldLog().sounds.size(); ++k) {
        heard.push_back({update, WorldLog().sounds[k], WorldLog().sound_overlaps[k] != 0});
      }
    }
    EXPECT_EQ(RunningTask(), nullptr);
    EXPECT_EQ(heard, c.sounds);
  }
}

}  // namespace
}  // namespace zr3
