// The set-ups the cast routines share: copies, the column, the detour and the flight's speed.
#include "battle/magic/routines/cast_common.h"

#include <gtest/gtest.h>

#include <cmath>

#include "battle/magic/effect_sprites.h"
#include "engine/random.h"
#include "tests/support/magic_world.h"

namespace zr3 {
namespace {

namespace F = EffectField;
using CastCommonTest = MagicWorld;

TEST_F(CastCommonTest, TheColumnStacksFourCopiesAndMarksMissingOnes) {
  MagicEffectTask& task = MagicEffectTaskPool[0];
  PlaceColumn(task, 7, 0x400);
  for (int32_t i = 0; i < 4; ++i) {
    const int32_t part = task.work[static_cast<size_t>(i) + 1];
    EXPECT_EQ(part, 16 + i);
    EXPECT_EQ(Field(part, F::kHeight), 128 * i);
    EXPECT_EQ(Field(part, F::kAttributes), 0x400);
    EXPECT_EQ(Field(part, F::kChipBank), 720);
    EXPECT_EQ(Field(part, F::kPatternBase), 1792);
    EXPECT_EQ(Field(part, F::kFrame), 0);
    EXPECT_EQ(Field(part, F::kLink), -1);
    EXPECT_EQ(Field(part, F::kFineX), 320) << "at the target";
  }
  LeaveFreeSprites(2);
  PlaceColumn(task, 7, 0x400);
  EXPECT_EQ(task.work[1], 126) << "the lower free record first";
  EXPECT_EQ(task.work[2], 127);
  EXPECT_EQ(task.work[3], kNoSprite);
  EXPECT_EQ(task.work[4], kNoSprite);
}

TEST_F(CastCommonTest, TheFlightsSpeedFollowsTheDistanceInCells) {
  struct Case {
    int32_t x, y, step;  // the target's cell; the caster stands on (10, 6)
  };
  const Case cases[] = {{10, 6, 64}, {11, 6, 64}, {12, 6, 51}, {4, 12, 25}, {46, 28, 7}};
  for (const Case& c : cases) {
    SetSpriteField(1, F::kCellX, 10);
    SetSpriteField(1, F::kCellY, 6);
    SetSpriteField(7, F::kCellX, c.x);
    SetSpriteField(7, F::kCellY, c.y);
    EXPECT_EQ(FlightStep(1, 7), c.step) << c.x << " " << c.y;
  }
}

TEST_F(CastCommonTest, TheDetourTurnsAwayFromTheTargetsSide) {
  // Random(4) from the start state gives 1 and then the second draw.
  struct Case {
    int32_t tx, ty;
    int sx, sy;  // the side of the detour point from the caster
  };
  const Case cases[] = {{320, 192, -1, -1}, {0, 0, 1, 1}, {160, 96, -1, -1}, {0, 192, 1, -1}};
  for (const Case& c : cases) {
    SetSpriteField(7, F::kFineX, c.tx);
    SetSpriteField(7, F::kFineY, c.ty);
    const uint32_t state = RandomState;
    const int32_t dx = 32 + 8 * Random(4);
    const int32_t dy = 32 + 8 * Random(4);
    RandomState = state;
    const int32_t path = AllocSplineWork();
    SetDetourPath(path, 1, 7);
    EXPECT_EQ(RandomState, (state * 22695477u + 1) * 22695477u + 1) << "two draws";
    // The curve passes through its middle point at the parameter where the chords meet.
    const double chord0 = std::hypot(dx, dy);
    const double chord1 = std::hypot(c.tx - (160 + c.sx * dx), c.ty - (96 + c.sy * dy));
    double x = 0;
    double y = 0;
    EvalSpline(path, chord0 / (chord0 + chord1), &x, &y);
    EXPECT_NEAR(x, 160 + c.sx * dx, 1e-6) << c.tx << " " << c.ty;
    EXPECT_NEAR(y, 96 + c.sy * dy, 1e-6) << c.tx << " " << c.ty;
    FreeSplineWork(path);
  }
}

}  // namespace
}  // namespace zr3
