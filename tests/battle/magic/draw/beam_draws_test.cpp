// The draw routines of columns and beams as golden frames: the summons' wavering columns around
// the body, the squeezed enemies and their columns of magic 78, and the remapping beam of 177.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "battle/magic/draw/draw_routines.h"
#include "tests/battle/magic/draw/draw_world.h"

namespace zr3 {
namespace {

using BeamDrawsTest = DrawWorld;

constexpr double kPi = 3.1415926535;

// Rows top to bottom of column x, inside rows 16-367.
void Column(Page& page, int x, int top, int bottom, uint8_t colour) {
  for (int y = std::clamp(top, 16, 367); y <= std::clamp(bottom, 16, 367); ++y)
    page[y * 640 + x] = colour;
}

// The columns of the summons' light around a body at screen centre (X0, Y0).
void SummonColumns(Page& page, int frame, int X0, int Y0, bool front) {
  const int k = frame < 180 ? frame : frame <= 331 ? 180 : frame - 152;
  const double amplitude = 100 * std::sin(k * kPi / 360);
  const double phase = (frame % 180) * 1.5;
  for (int c = -23; c <= 23; ++c) {
    if (X0 + c < 32 || X0 + c > 607) continue;
    const int w = std::abs(static_cast<int>(amplitude * std::sin((c + phase) * kPi / 8)));
    const int e = static_cast<int>(std::sqrt(576.0 - c * c));
    const int top = front ? Y0 + e / 2 - w : Y0 - e / 2 - w;
    const int colour =
        front ? 119 - std::abs(static_cast<int>(std::floor(c / 4.0))) : 112 + std::abs(c / 4);
    Column(page, X0 + c, top, top + w + 4, static_cast<uint8_t>(colour));
  }
}

TEST_F(BeamDrawsTest, Magic025DrawsColumnsBehindAndInFrontOfTheSummonedBody) {
  struct Case {
    int32_t x, y, frame;
  };
  // The amplitude rising, held, falling; the body's level from 31 down to 24; a body near the
  // left edge, whose columns left of x 32 are not drawn.
  const Case cases[] = {{320, 192, 100}, {320, 192, 163}, {320, 192, 164}, {320, 192, 200},
                        {300, 250, 331}, {300, 250, 340}, {-10, 200, 170}};
  for (const Case& c : cases) {
    FillSurface(1, Background);
    MakePart(7, {.x = c.x, .y = c.y, .height = 5, .frame = 2});
    MagicEffectTask task = Task(25 + c.frame % 6, c.frame);
    Draw(task);
    const int X0 = c.x - 16 + 48, Y0 = c.y - 32 + 24;
    Page expected = BackgroundPage();
    SummonColumns(expected, c.frame, X0, Y0, false);
    PlainPicture(expected, c.x + 16, c.y - 5 - 16, 0x702,
                 31 - std::clamp((c.frame - 160) / 4, 0, 7));
    SummonColumns(expected, c.frame, X0, Y0, true);
    EXPECT_TRUE(SameFrame(expected, SurfacePage(1), "025_" + std::to_string(c.frame))) << c.frame;
  }
  // A hidden body leaves its place to the columns; while the summon leaves nothing is drawn.
  FillSurface(1, Background);
  MakePart(7, {.x = 320, .y = 192, .frame = 2, .attributes = 0x02});
  MagicEffectTask task = Task(30, 200);
  Draw(task);
  Page expected = BackgroundPage();
  SummonColumns(expected, 200, 352, 184, false);
  SummonColumns(expected, 200, 352, 184, true);
  EXPECT_TRUE(SameFrame(expected, SurfacePage(1), "025_hidden"));
  FillSurface(1, Background);
  task.work[1] = 1;
  Draw(task);
  EXPECT_TRUE(SameFrame(BackgroundPage(), SurfacePage(1), "025_leaving"));
}

TEST_F(BeamDrawsTest, Magic078SqueezesTheEnemiesAndRaisesColumnsOverThem) {
  // Slots 6 to 10; slot 11 is not one of them; the bodies stand low enough to be seen squeezed.
  for (int32_t slot = 6; slot <= 11; ++slot) {
    Place(slot, slot + 1, 100 + 80 * (slot - 6), 560 + 4 * slot, BattleChar::kEnemySide);
    MakePart(slot + 1, {.x = 100 + 80 * (slot - 6),
                        .y = 560 + 4 * slot,
                        .height = 3,
                        .frame = slot - 6,
                        .attributes = slot == 8 ? 0x442 : 0});
  }
  struct Case {
    int32_t frame;
    bool bodies;
    int width;  // 0: no columns this frame
  };
  const Case cases[] = {{10, false, 6},  {19, false, 0},  {20, true, 12},   {50, true, 12},
                        {51, true, 0},   {99, true, 0},   {100, false, 12}, {104, false, 10},
                        {120, false, 6}, {139, false, 0}, {140, false, 0}};
  for (const Case& c : cases) {
    FillSurface(1, Background);
    MagicEffectTask task = Task(78, c.frame);
    Draw(task);
    Page expected = BackgroundPage();
    for (int32_t slot = 6; slot <= 10 && c.bodies; ++slot) {
      const int x = 100 + 80 * (slot - 6), y = 560 + 4 * slot;
      ScaledPicture(expected, x - 16 - 16, (c.frame - 112) * 8 - 3 + y - 32, 16, 116 - c.frame,
                    0x700 + slot - 6);
    }
    for (int32_t slot = 6; slot <= 10 && c.width > 0; ++slot) {
      const int left = (100 + 80 * (slot - 6) - 16 + 48) / 4 * 4 - c.width / 2;
      for (int y = 17; y < 480; ++y) {
        for (int x = left; x < left + c.width; ++x) expected[y * 640 + x] = 17;
      }
    }
    EXPECT_TRUE(SameFrame(expected, SurfacePage(1), "078_" + std::to_string(c.frame))) << c.frame;
  }
  // An emptied slot is neither squeezed nor given a column, though its link names its body.
  BattleChars[9].SetU16(BattleChar::kIdWord, BattleChar::kAbsent);
  FillSurface(1, Background);
  MagicEffectTask task = Task(78, 20);
  Draw(task);
  Page expected = BackgroundPage();
  for (int32_t slot : {6, 7, 8, 10}) {
    const int x = 100 + 80 * (slot - 6), y = 560 + 4 * slot;
    ScaledPicture(expected, x - 16 - 16, (20 - 112) * 8 - 3 + y - 32, 16, 116 - 20,
                  0x700 + slot - 6);
  }
  for (int32_t slot : {6, 7, 8, 10}) {
    const int left = (100 + 80 * (slot - 6) - 16 + 48) / 4 * 4 - 6;
    for (int y = 17; y < 480; ++y) {
      for (int x = left; x < left + 12; ++x) expected[y * 640 + x] = 17;
    }
  }
  EXPECT_TRUE(SameFrame(expected, SurfacePage(1), "078_empty_slot"));
}

TEST_F(BeamDrawsTest, Magic177DrawsTheBeamByTheCastersFacingWithFadingLines) {
  // The caster's body (record 1) at (160, 96); the task's part at (300, 200).
  const int fx = 160, fy = 96;
  MakePart(60, {.x = 300, .y = 200, .height = 8, .attributes = 0x442});
  int levels[16] = {};
  struct Case {
    int32_t frame, facing, body_frame;
  };
  // Lines 1, 2, 3 refreshed by the first three frames; frame 30 refreshes line 1 again
  // (31 - 30); from frame 112 on nothing is refreshed; facing 8 takes the body's frame mod 4.
  const Case cases[] = {{1, 4, 0},   {2, 4, 0},   {3, 0, 0},   {30, 2, 0},
                        {111, 4, 0}, {112, 6, 0}, {113, 8, 5}, {114, 9, 2}};
  for (const Case& c : cases) {
    int k = c.frame % 32;
    if (k > 15) k = 31 - k;
    if (c.frame < 112) levels[k] = 16;
    for (int& level : levels) level = std::max(level - 1, 0);

    FillSurface(1, Background);
    SetSpriteField(1, F::kFacing, c.facing);
    SetSpriteField(1, F::kFrame, c.body_frame);
    MagicEffectTask task = Task(177, c.frame);
    task.sprite = 60;
    Draw(task);

    const int d = c.facing / 2 <= 3 ? c.facing / 2 : c.body_frame % 4;
    Page expected = BackgroundPage();
    for (int i = 0; i < 16; ++i) {
      const auto& row = RemapTables[8 + levels[i] / 2];
      if (d == 0 || d == 2) {
        const int y = fy - 16 * kCameraCellY + 4 + i;
        const int from = fx - 16 * (kCameraCellX - 3), to = d == 0 ? 32 : 607;
        for (int x = std::min(from, to); x <= std::max(from, to); ++x)
          expected[y * 640 + x] = row[expected[y * 640 + x]];
      } else {
        const int x = fx - 16 * kCameraCellX + 40 + i;
        const int from = fy - 16 * kCameraCellY + 16, to = d == 1 ? 16 : 367;
        for (int y = std::min(from, to); y <= std::max(from, to); ++y)
          expected[y * 640 + x] = row[expected[y * 640 + x]];
      }
    }
    const int frame = (c.frame & 2) == 0 ? 59 : 55;
    EXPECT_EQ(SpriteField(60, F::kFrame), frame);
    PlainPicture(expected, 300 - 16 * (kOriginX - 2), 200 - 8 - 16 * kOriginY + 12, 0x700 + frame);
    EXPECT_TRUE(SameFrame(expected, SurfacePage(1), "177_" + std::to_string(c.frame))) << c.frame;
  }
}

}  // namespace
}  // namespace zr3
