// Magic 1 from the cast to the end, its reflection and the rebound (magic 77) that turns it on
// the caster.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "battle/magic/cast_magic.h"
#include "battle/magic/effect_sprites.h"
#include "battle/magic/effect_steps.h"
#include "tests/support/magic_world.h"

namespace zr3 {
namespace {

namespace F = EffectField;
using GS = GameState;

// Casts magic 1 at an enemy and steps the battle with Frames, comparing the bolt's effect record,
// the first record of the task pool and the calls in WorldLog with values worked out frame by
// frame. The bolt hits at frame 48 and ends at 56. If the target blocks it, that last frame starts
// magic 77 in the records just freed, and magic 77 delivers the blocked magic 76 frames later. The
// frame counts must be exact, because each check reads the state left by the frames run so far.
constexpr int32_t kBolt = 16;  // the first effect record

class Magic001Test : public MagicWorld {
 protected:
  // The enemy is moved after the base set-up, to fine (305, 193), while the caster stands at (160,
  // 96). The flight and the rebound checks are computed from these two points.
  void SetUp() override {
    MagicWorld::SetUp();
    // 145 and 97 pixels apart: no point of the flight falls on a whole pixel, so truncation
    // cannot tip either way.
    Place(kEnemy, 7, 160 + 145, 96 + 97, BattleChar::kEnemySide);
    Slot(kCaster).SetU16(BattleChar::kMove, 1);
    Slot(kCaster).SetU16(BattleChar::kTarget, kEnemy);
  }
};

TEST_F(Magic001Test, TheCastTakesATaskABoltAndAPathAndPays) {
  ASSERT_TRUE(CastMagic(Slot(kCaster), kEnemy, 1, true));
  // The caster starts with 50 MP and magic 1 costs 5.
  EXPECT_EQ(Slot(kCaster).U32(BattleChar::kMp), 45u);
  const MagicEffectTask& task = MagicEffectTaskPool[0];
  EXPECT_EQ(task.flags, 0);
  EXPECT_EQ(task.magic_id, 1);
  EXPECT_EQ(task.frame, 0);
  EXPECT_EQ(task.caster, &Slot(kCaster));
  EXPECT_EQ(task.target, &Slot(kEnemy));
  EXPECT_EQ(task.sprite, kBolt);
  EXPECT_EQ(task.work[1], 0) << "the first curve path";
  EXPECT_EQ(task.work[2], 0);
  // The height of the arc: the flight test multiplies its sine by the same 320.
  EXPECT_EQ(task.work[3], 320);
  struct Expect {
    size_t field;
    int32_t value;
  };
  const Expect bolt[] = {{F::kAttributes, 0x440},
                         {F::kChipBank, 720},
                         {F::kPatternBase, 1792},
                         {F::kFrame, 4},
                         {F::kHeight, 16},
                         {F::kLink, -1},
                         {F::kW34, 0},
                         {F::kTint, 0},
                         {F::kFineX, 160},
                         {F::kFineY, 96}};
  for (const Expect& e : bolt) EXPECT_EQ(Field(kBolt, e.field), e.value) << e.field;
  EXPECT_EQ(WorldLog().sprite_loads, std::vector<int32_t>{1});
  // Asking for a path is the probe here: the answer 1 shows that the task still holds path 0.
  EXPECT_EQ(AllocSplineWork(), 1) << "path 0 is taken";
}

TEST_F(Magic001Test, TheBoltArcsToTheTargetHitsAtFrame48AndEndsAt56) {
  ASSERT_TRUE(CastMagic(Slot(kCaster), kEnemy, 1, false));
  for (int32_t n = 1; n <= 47; ++n) {
    Frames(1);
    // Three evenly spaced points on a line: the curve is the straight line between the ends.
    const double t = n / 48.0;
    // Neither 145 nor 97 shares a factor with 48, so both products are fractions until n = 48. At
    // n = 24 the point is (232.5, 144.5), stored as (232, 144), which lies in cell (14, 9).
    const int32_t x = static_cast<int32_t>(160 + 145 * t);
    const int32_t y = static_cast<int32_t>(96 + 97 * t);
    // Half a sine wave over 48 frames: 20 at n = 1, the full 320 at n = 24, and back to 0 at the
    // hit.
    const int32_t height = static_cast<int32_t>(std::sin(n * (3.1415926535 / 48)) * 320);
    ASSERT_EQ(Field(kBolt, F::kFineX), x) << n;
    ASSERT_EQ(Field(kBolt, F::kFineY), y) << n;
    ASSERT_EQ(Field(kBolt, F::kCellX), x / 16) << n;
    ASSERT_EQ(Field(kBolt, F::kCellY), y / 16) << n;
    ASSERT_EQ(Field(kBolt, F::kHeight), height) << n;
    ASSERT_EQ(Field(kBolt, F::kFrame), 4) << n;
    ASSERT_TRUE(WorldLog().damage.empty()) << n;
  }
  EXPECT_EQ(Field(kBolt, F::kFineX), 160 + 141);  // 145 x 47 / 48 = 141.98
  Frames(1);                                      // 48: the hit
  EXPECT_EQ(Field(kBolt, F::kHeight), 0);
  EXPECT_EQ(Field(kBolt, F::kFrame), 0);
  EXPECT_EQ(WorldLog().damage, (std::vector<DamageCall>{{kCaster, kEnemy, 1, 30, true}}));
  EXPECT_EQ(CurrentState.I32(GS::kQuake), 16);
  // The probe takes path 0 itself, so it has to be given back on the next line or it would stay
  // occupied.
  EXPECT_EQ(AllocSplineWork(), 0) << "the path is free again";
  FreeSplineWork(0);

  // After the hit the frame is (n - 48) / 2, so 50 and 51 both show 1 and 55 shows 3.
  const int32_t frames[] = {0, 1, 1, 2, 2, 3, 3};  // 49 to 55
  for (int32_t f : frames) {
    Frames(1);
    EXPECT_EQ(Field(kBolt, F::kFrame), f);
  }
  EXPECT_EQ(CountRunningMagicTasks(), 1u);
  EXPECT_TRUE(WorldLog().sounds.empty());
  // Overwritten just before the last frame, so that the match with SavedPalette below shows that
  // the end of the magic restored the colours.
  BasePalette.fill({9, 9, 9, 0});
  Frames(1);  // 56: the end
  // The flight's 0x440 with bit 0x80 added.
  EXPECT_EQ(Field(kBolt, F::kAttributes), 0x4C0);
  EXPECT_EQ(CountRunningMagicTasks(), 0u);
  EXPECT_EQ(WorldLog().sounds, std::vector<int32_t>{100});
  EXPECT_EQ(WorldLog().sound_overlaps, std::vector<uint8_t>{1});
  EXPECT_EQ(WorldLog().dequeued, std::vector<int32_t>{kCaster});
  EXPECT_TRUE(WorldLog().queued.empty()) << "no rebound";
  EXPECT_EQ(BasePalette[57].red, SavedPalette[57].red);
  EXPECT_EQ(BasePalette[57].green, SavedPalette[57].green);
  EXPECT_EQ(PaletteLevel, 16);
  EXPECT_NE(CurrentState.U32(GS::kSystemFlags) & 0x20, 0u);
  // Still the one hit of frame 48: neither the burst nor the end adds another.
  EXPECT_EQ(WorldLog().damage.size(), 1u);
}

// Magic 81 costs 9 of the 50 MP and strikes with 70 instead of 30, but keeps element 1 and the
// timing of 48 frames to the hit and 8 more to the end.
TEST_F(Magic001Test, Magic81RunsTheSameCourseWithItsOwnPower) {
  ASSERT_TRUE(CastMagic(Slot(kCaster), kEnemy, 81, true));
  EXPECT_EQ(Slot(kCaster).U32(BattleChar::kMp), 41u);
  Frames(48);
  EXPECT_EQ(WorldLog().damage, (std::vector<DamageCall>{{kCaster, kEnemy, 1, 70, true}}));
  Frames(8);
  EXPECT_EQ(CountRunningMagicTasks(), 0u);
}

TEST_F(Magic001Test, AReflectedBoltReboundsAndTheRulesTurnItOnTheCaster) {
  // Status bit 0x400 makes the target reflect; it is the bit that GetMagicStatusBit gives for
  // magic 50.
  Slot(kEnemy).SetU32(BattleChar::kStatus, 0x400);
  ASSERT_TRUE(CastMagic(Slot(kCaster), kEnemy, 1, false));
  Frames(48);
  EXPECT_TRUE(WorldLog().damage.empty()) << "the reflecting target takes no hit";
  Frames(8);  // 56: the bolt ends and the rebound starts in the same record
  EXPECT_EQ(WorldLog().sounds, (std::vector<int32_t>{100, 29}));
  EXPECT_EQ(WorldLog().queued, std::vector<int32_t>{kCaster});
  const MagicEffectTask& rebound = MagicEffectTaskPool[0];
  ASSERT_EQ(rebound.flags, 0);
  EXPECT_EQ(rebound.magic_id, 77);
  // The rebound keeps the bolt's caster and target unswapped, and work[1] carries the id of the
  // magic it has to deliver.
  EXPECT_EQ(rebound.caster, &Slot(kCaster));
  EXPECT_EQ(rebound.target, &Slot(kEnemy));
  EXPECT_EQ(rebound.work[1], 1) << "the blocked magic";
  const int32_t part = rebound.sprite;
  EXPECT_EQ(part, kBolt) << "the bolt's record was freed first";
  EXPECT_EQ(Field(part, F::kChipBank), 656);
  EXPECT_EQ(Field(part, F::kPatternBase), 1544);
  EXPECT_EQ(Field(part, F::kFrame), 8);
  EXPECT_EQ(Field(part, F::kAttributes), 0x440);
  EXPECT_EQ(Field(part, F::kFineX), 305) << "at the target";

  // Four phases: frames 8 to 10 at the target until n = 11, frames 0 to 3 until 27, bit 0x02 set
  // from 28 to 59, then frames 4 to 7 at the caster's place from 60 to 75. At n = 27 the frame is
  // 15 / 4 = 3.
  for (int32_t n = 1; n <= 75; ++n) {
    Frames(1);
    const int32_t attributes = Field(part, F::kAttributes);
    if (n < 12) {
      ASSERT_EQ(Field(part, F::kFrame), n / 4 + 8) << n;
    } else if (n < 28) {
      ASSERT_EQ(Field(part, F::kFrame), (n - 12) / 4) << n;
      ASSERT_EQ(attributes, 0x440) << n;
    } else if (n < 60) {
      ASSERT_EQ(attributes, 0x442) << n;
    } else {
      ASSERT_EQ(attributes, 0x440) << n;
      ASSERT_EQ(Field(part, F::kFrame), (n - 60) / 4 + 4) << n;
      ASSERT_EQ(Field(part, F::kFineX), 160) << "at the caster";
      ASSERT_EQ(Field(part, F::kFineY), 96);
    }
    ASSERT_TRUE(WorldLog().damage.empty()) << n;
  }
  Frames(1);  // 76
  // The call equals that of a direct hit, with the enemy still named as the target, although the
  // sprite has reached the caster by now.
  EXPECT_EQ(WorldLog().damage, (std::vector<DamageCall>{{kCaster, kEnemy, 1, 30, true}}));
  EXPECT_EQ(Field(part, F::kAttributes) & kSpriteFree, kSpriteFree);
  EXPECT_EQ(CountRunningMagicTasks(), 0u);
  // One entry for the end of the bolt and one for the end of the rebound, which had queued the
  // caster again.
  EXPECT_EQ(WorldLog().dequeued, (std::vector<int32_t>{kCaster, kCaster}));
}

TEST_F(Magic001Test, TheReboundStartsAtTheCastersCurrentTargetOrElseAtTheBoltsTarget) {
  constexpr int32_t kOther = 7;
  Place(kOther, 8, 400, 240, BattleChar::kEnemySide);
  Slot(kEnemy).SetU32(BattleChar::kStatus, 0x400);
  struct Case {
    uint16_t caster_target;  // set while the bolt flies
    int32_t rebound_at;
    int32_t fine_x;  // of that participant's body
  };
  // In the first case the caster's target changes in flight, so the rebound starts at slot 7. In
  // the second 0xFFFF means no target, and the bolt's own target serves instead.
  const Case cases[] = {{kOther, kOther, 400}, {0xFFFF, kEnemy, 305}};
  for (const Case& c : cases) {
    // The log grows with each cast, so it is emptied for the check of queued to see one case
    // alone.
    WorldLog() = MagicWorldLog();
    ASSERT_TRUE(CastMagic(Slot(kCaster), kEnemy, 1, false));
    Frames(30);
    Slot(kCaster).SetU16(BattleChar::kTarget, c.caster_target);
    Frames(26);  // 56: the bolt ends and bounces
    const MagicEffectTask& rebound = MagicEffectTaskPool[0];
    ASSERT_EQ(rebound.flags, 0) << c.caster_target;
    EXPECT_EQ(rebound.magic_id, 77);
    EXPECT_EQ(rebound.target, &Slot(c.rebound_at)) << c.caster_target;
    EXPECT_EQ(Field(rebound.sprite, F::kFineX), c.fine_x) << c.caster_target;
    EXPECT_EQ(WorldLog().queued, std::vector<int32_t>{kCaster});
    // Runs the rebound to its end; a task left over would hold record 0, where the next case looks
    // for its own.
    Frames(76);
    ASSERT_EQ(CountRunningMagicTasks(), 0u);
  }
}

TEST_F(Magic001Test, AnImmuneTargetBouncesAndARefusedReboundQueuesNobody) {
  // Bit 0 of the mask stands for element 1, the element of magic 1.
  Slot(kEnemy).SetU32(BattleChar::kElementMask, 0x01);  // element 1
  ASSERT_TRUE(CastMagic(Slot(kCaster), kEnemy, 1, false));
  Frames(55);
  // Cut only after frame 55, since a cast at a slot without a body is refused. The bolt still ends
  // with sound 100, but the rebound's sound 29 and its queue entry are absent.
  Slot(kEnemy).SetI32(BattleChar::kActorLink, -1);  // the rebound finds no body to start at
  Frames(1);
  EXPECT_TRUE(WorldLog().damage.empty());
  EXPECT_EQ(WorldLog().sounds, std::vector<int32_t>{100});
  EXPECT_TRUE(WorldLog().queued.empty());
  EXPECT_EQ(CountRunningMagicTasks(), 0u);
}

TEST(MagicFamily, ElementDigitsByFamily) {
  // Ids 1 to 24 form blocks of four, sampled at both edges: 1 and 4 give 1, 21 and 24 give 6. From
  // 81 on the sampled digit is the id less 80, and 0, 25, 80 and 87 lie outside with 0.
  const int32_t ids[] = {0, 1, 4, 5, 8, 9, 12, 13, 16, 17, 20, 21, 24, 25, 80, 81, 82, 83, 86, 87};
  const int32_t digits[] = {0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 0, 0, 1, 2, 3, 6, 0};
  for (size_t i = 0; i < std::size(ids); ++i) EXPECT_EQ(MagicFamily(ids[i]), digits[i]) << ids[i];
}

}  // namespace
}  // namespace zr3
