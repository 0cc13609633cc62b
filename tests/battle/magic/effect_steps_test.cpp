// The steps the update routines share: the two ends with their palette, the hit flash, the
// quake, sounds, frame holds, ramps and releases.
#include "battle/magic/effect_steps.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/timers.h"
#include "tests/support/magic_world.h"

namespace zr3 {
namespace {

namespace F = EffectField;
using GS = GameState;
using EffectStepsTest = MagicWorld;

// Leaves out the fourth member of the entries, so two of them match by colour alone.
bool SameColour(const platform::PaletteEntry& a, const platform::PaletteEntry& b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

TEST_F(EffectStepsTest, TheFirstEffectToEndRestoresTheMapsPaletteForBoth) {
  BasePalette = SavedPalette;
  MagicEffectTask& first = MagicEffectTaskPool[0];
  MagicEffectTask& second = MagicEffectTaskPool[1];
  StartMagicTask(first, 1, &Slot(kCaster), &Slot(kEnemy), -1);
  StartMagicTask(second, 1, &Slot(kEnemy), &Slot(kCaster), -1);
  const auto untouched = WorkPalette;
  // Halfway to red, the ramp changes entry 100 but leaves 15 and 208 alone; these two are the
  // neighbours of the range 16 to 207 that the restore is checked on below.
  PaletteRamp(Rgb(255, 0, 0), Rgb(0, 0, 0), 0.5);
  EXPECT_NE(CurrentState.U32(GS::kSystemFlags) & 0x20, 0u);
  EXPECT_FALSE(SameColour(WorkPalette[100], SavedPalette[100])) << "the ramp tinted the scene";
  EXPECT_TRUE(SameColour(WorkPalette[15], untouched[15]));
  EXPECT_TRUE(SameColour(WorkPalette[208], untouched[208]));

  // The base entry, the flag word and the level are all spoiled first, so each one found right
  // after the end was set by EndMagicEffect and is not a leftover of the ramp.
  BasePalette[100] = {1, 1, 1, 0};  // a palette effect left in the base
  CurrentState.SetU32(GS::kSystemFlags, 0);
  PaletteLevel = 3;
  EndMagicEffect(first);
  for (int i = 16; i < 208; ++i) ASSERT_TRUE(SameColour(WorkPalette[i], SavedPalette[i])) << i;
  EXPECT_TRUE(SameColour(BasePalette[100], SavedPalette[100]));
  EXPECT_EQ(PaletteLevel, 16);
  EXPECT_NE(CurrentState.U32(GS::kSystemFlags) & 0x20, 0u);
  EXPECT_EQ(first.flags, kTaskFree);
  EXPECT_EQ(second.flags, 0) << "the other effect runs on";
  EXPECT_EQ(WorldLog().dequeued, std::vector<int32_t>{kCaster});

  // The marks 1 and 2 differ from each other, so a copy between the two palettes in either
  // direction would show. This way of ending frees the task and takes the caster off the queue,
  // but must leave both palettes and the flag word as they are.
  BasePalette[100] = {1, 1, 1, 0};
  WorkPalette[100] = {2, 2, 2, 0};
  CurrentState.SetU32(GS::kSystemFlags, 0);
  EndMagicEffectKeepPalette(second);
  EXPECT_EQ(second.flags, kTaskFree);
  EXPECT_EQ(WorldLog().dequeued, (std::vector<int32_t>{kCaster, kEnemy}));
  EXPECT_EQ(BasePalette[100].red, 1);
  EXPECT_EQ(WorkPalette[100].red, 2);
  EXPECT_EQ(CurrentState.U32(GS::kSystemFlags), 0u);
}

TEST_F(EffectStepsTest, FlashQuakeSoundsHoldsAndReleases) {
  HitFlash(Slot(kEnemy));
  EXPECT_EQ(Slot(kEnemy).U16(BattleChar::kFlashColour), 64);
  EXPECT_EQ(Slot(kEnemy).U8(BattleChar::kFlashFrames), 6);
  Quake(24);
  EXPECT_EQ(CurrentState.I32(GS::kQuake), 24);
  EffectSE(40);
  EffectSESingle(41);
  EXPECT_EQ(WorldLog().sounds, (std::vector<int32_t>{40, 41}));
  EXPECT_EQ(WorldLog().sound_overlaps, (std::vector<uint8_t>{1, 0}));
  Hold(3);
  EXPECT_EQ(FrameHold, 3);

  SetSpriteField(30, F::kAttributes, 0x443);
  // ReleasePart changes the caller's variable as well as the record. The attributes 0x443 are
  // replaced by 0x80, not joined with it to 0x4C3 as a freed chain's would be, and the variable
  // becomes -1, which makes a repeated release harmless.
  int32_t slot = 30;
  ReleasePart(slot);
  EXPECT_EQ(Field(30, F::kAttributes), 0x80) << "exactly free";
  EXPECT_EQ(slot, -1);
  ReleasePart(slot);  // -1 is skipped
  EXPECT_EQ(slot, -1);
}

TEST_F(EffectStepsTest, AHitSparesAnImmuneTargetAndNamesTheElementAndPower) {
  MagicEffectTask& task = MagicEffectTaskPool[0];
  StartMagicTask(task, 81, &Slot(kCaster), &Slot(kEnemy), -1);
  MagicHit(task, 21, false);
  EXPECT_EQ(WorldLog().damage, (std::vector<DamageCall>{{kCaster, kEnemy, 21, 70, false}}));
  struct Case {
    uint32_t status, elements;
    bool immune;
  };
  // Status 0x400 alone spares the target, and so does either of the two lowest bits of the element
  // mask; 0x04 and 0x100 do not. The log is emptied for each case because calls pile up in it.
  const Case cases[] = {
      {0x400, 0, true}, {0, 0x02, true}, {0, 0x01, true}, {0, 0x04, false}, {0, 0x100, false}};
  for (const Case& c : cases) {
    WorldLog().damage.clear();
    Slot(kEnemy).SetU32(BattleChar::kStatus, c.status);
    Slot(kEnemy).SetU32(BattleChar::kElementMask, c.elements);
    MagicHit(task, 21);
    EXPECT_EQ(WorldLog().damage.empty(), c.immune) << c.status << " " << c.elements;
  }
}

TEST_F(EffectStepsTest, APartMovesAlongItsPathAndStaysWithoutOne) {
  const int32_t path = AllocSplineWork();
  const double xs[] = {32, 64, 96};
  const double ys[] = {-40, -8, 24};
  SetSplinePoints(path, xs, ys, 3);
  // The three points are evenly spaced on a straight line, so 0.25 lies midway between the first
  // two: x = 32 + 16 = 48, y = -40 + 16 = -24. The cells are 48 / 16 = 3 and -24 / 16 = -1.5, cut
  // to -1 where a shift would give -2.
  MovePartAlongPath(20, path, 0.25);
  EXPECT_EQ(Field(20, F::kFineX), 48);
  EXPECT_EQ(Field(20, F::kFineY), -24);
  EXPECT_EQ(Field(20, F::kCellX), 3);
  EXPECT_EQ(Field(20, F::kCellY), -1) << "truncated toward zero";
  MovePartAlongPath(20, -1, 0.5);
  EXPECT_EQ(Field(20, F::kFineX), 48);
  EXPECT_EQ(Field(20, F::kFineY), -24);
}

}  // namespace
}  // namespace zr3
