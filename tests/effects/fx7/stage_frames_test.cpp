// One frame of each scene family of stages 1 to 25, against the frame its recipe gives: the
// same primitives called by hand at the places and sizes worked out from the stage's values.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "effects/effect_state.h"
#include "effects/fx7/fx7_work.h"
#include "effects/fx7/rays_and_pillars.h"
#include "effects/fx7/shafts_and_columns.h"
#include "effects/raster/glow_discs.h"
#include "effects/raster/scene_primitives.h"
#include "effects/runtime_random.h"
#include "effects/script_effects.h"
#include "engine/display.h"
#include "engine/palette.h"
#include "field/view/overlay.h"
#include "state/game_state.h"
#include "tests/effects/raster/raster_screen.h"
#include "tests/support/headless_backend.h"
#include "tests/support/saved_globals.h"

namespace zr3 {
namespace {

using test::Background;
using test::InView;
using test::Screen;

::testing::AssertionResult SameFrame(Screen& drawn, Screen& recipe) {
  if (recipe.bytes == Screen().bytes)
    return ::testing::AssertionFailure() << " the recipe drew nothing";
  int wrong = 0;
  ::testing::AssertionResult result = ::testing::AssertionFailure();
  for (int y = -1; y <= 480; ++y) {
    for (int x = 0; x < test::kPitch; ++x) {
      const size_t i = static_cast<size_t>((y + 1) * test::kPitch + x);
      if (drawn.bytes[i] == recipe.bytes[i]) continue;
      if (++wrong <= 8) {
        result << " (" << x << ", " << y << ") is " << int{drawn.bytes[i]} << " not "
               << int{recipe.bytes[i]} << ";";
      }
    }
  }
  if (wrong == 0) return ::testing::AssertionSuccess();
  return result << " " << wrong << " pixels differ";
}

std::array<FxPoint, 4> Triangle(FxPoint a, FxPoint b, FxPoint c) {
  return {a, b, c, a};
}

// The game state put back for the next test of the process.
class Fx7Frames : public ::testing::Test {
  SavedGlobal<GameState> saved_state_{CurrentState};
};

TEST_F(Fx7Frames, RingPictureHasSixteenRingsAroundItsCentreCoveringTheView) {
  CurrentState = GameState();
  BuildRingPicture();
  const auto at = [](int x, int y) { return RingPicture[static_cast<size_t>(y * 640 + x)]; };
  EXPECT_EQ(at(319, 191), 96);
  EXPECT_EQ(at(319 + 165, 191), 97);  // between radii 160 and 172
  EXPECT_EQ(at(319, 191 - 159), 96);
  EXPECT_EQ(at(32, 16), 111);  // 336 from the centre, in the last ring (328 to 340)
  EXPECT_EQ(at(606, 367), 111);
  EXPECT_EQ(at(607, 200), 0);  // column 607 is never written
  EXPECT_EQ(WorkPalette[96].green, 255);
  EXPECT_EQ(WorkPalette[111].red, 255);
  EXPECT_EQ(WorkPalette[111].green, 195);
  EXPECT_EQ(WorkPalette[111].blue, 135);
  EXPECT_NE(CurrentState.U32(GameState::kSystemFlags) & kPaletteUploadPending, 0u);
}

TEST_F(Fx7Frames, RaysCentredInTheCornerShowTheRingPictureOnlyInsideTheView) {
  CurrentState = GameState();
  RuntimeSrand(1);  // the rays' angles as the generator draws them from the program's start
  SetEffectByte(22, 4);
  SetEffectByte(23, 2);  // centre (32, 16)
  SetEffectByte(25, 1);
  ScriptContext ctx;
  for (int i = 0; i < 21; ++i) RunScriptFx7(ctx);
  ASSERT_EQ(FxStep, 2);
  Screen s;
  DrawRays(s.View());
  int rays = 0;
  for (int y = -1; y <= 480; ++y) {
    for (int x = 0; x < test::kPitch; ++x) {
      const uint8_t p = s.bytes[static_cast<size_t>((y + 1) * test::kPitch + x)];
      const bool screen = y >= 0 && y < 480 && x < 640;
      const uint8_t before = screen ? Background(x, y) : test::kMargin;
      if (p == before) continue;
      ASSERT_TRUE(InView(x, y)) << x << ", " << y;
      const bool ring = p == RingPicture[static_cast<size_t>(y * 640 + x)];
      ASSERT_TRUE(ring || p == 17) << x << ", " << y;
      rays += ring;
    }
  }
  EXPECT_GT(rays, 100);
  // The hot ring (outer 60, inner 46) crosses row 16 from column 78 to 91.
  EXPECT_EQ(s.At(78, 16), 17);
  EXPECT_EQ(s.At(91, 16), 17);
}

TEST_F(Fx7Frames, HotRingRightOfTheViewStopsShortOfColumn607) {
  CurrentState = GameState();
  SetEffectByte(22, 80);  // centre (640, 200)
  SetEffectByte(23, 25);
  for (size_t i = 0; i < kRayCount; ++i) {  // every ray far above the screen
    RayTriangles[i] = {FxPoint{0, -2000}, FxPoint{10, -2010}, FxPoint{10, -1990}};
    RayBounds[i] = PointsBounds(RayTriangles[i], 3);
  }
  FxIntA = 50;
  FxIntB = 20;
  Screen s;
  DrawRays(s.View());
  // Rows dy -50 to 49; the left span [640 - wo, 640 - wi) with each end held to 32..607.
  EXPECT_TRUE(test::Matches(s, Background, [](int x, int y, int p) {
    const int dy = y - 200;
    if (dy < -50 || dy >= 50) return p;
    const auto width = [dy](int r) {
      const int radicand = r * r - dy * dy;
      return radicand < 0 ? 0 : static_cast<int>(std::sqrt(radicand));
    };
    const int from = std::clamp(640 - width(50), 32, 607);
    const int to = std::clamp(640 - width(20), 32, 607);
    return x >= from && x < to ? 17 : p;
  }));
}

TEST_F(Fx7Frames, PillarsOfStep4) {
  FxStep = 4;
  FxCounterA = 200;
  FxCounterB = 45;  // the rising pillar's half width is 4
  FxFlicker = 1;
  Screen drawn, recipe;
  DrawPillars(drawn.View());
  const PixelView v = recipe.View();
  const auto discs = [&](int x, int y) {
    RemapEllipse(v, x, y, 20, 16, 13);
    FillEllipse(v, x, y, 18, 14, 17);
  };
  const auto edges = [&](int x0, int x1, int top, int foot) {
    for (int d : {1, 2}) {
      DrawVLine(v, x0 - d, top, foot + 6 - d, 21);
      DrawVLine(v, x1 + d, top, foot + 6 - d, 21);
    }
    DrawVLine(v, x0 - 3, top, foot, 22);
    DrawVLine(v, x1 + 3, top, foot, 22);
  };
  discs(127, 104);  // finished, row 14, no edges
  RemapRect(v, 115, 16, 139, 104, 14);
  discs(127, 264);  // finished from row 104, row 13, edges from row 16
  RemapRect(v, 115, 104, 139, 264, 13);
  edges(115, 139, 16, 264);
  discs(510, 104);  // finished, row 13, edges
  RemapRect(v, 498, 16, 522, 104, 13);
  edges(498, 522, 16, 104);
  discs(510, 264);  // rising from row 200
  RemapRect(v, 506, 200, 514, 264, 13);
  edges(506, 514, 200, 264);
  EXPECT_TRUE(SameFrame(drawn, recipe));
}

TEST_F(Fx7Frames, ShaftsOfStep4AndTheGlowOfSteps30And35) {
  FxStep = 4;
  FxVal = {330.6, 365.2, 262.9, 0, 384.5, 0};
  Screen drawn, recipe;
  DrawShaftsAndGlow(drawn.View());
  const PixelView v = recipe.View();
  FillPolygon(v, Triangle({330, 90}, {384, 0}, {389, 0}), 3, 17);
  FillPolygon(v, Triangle({330, 80}, {365, 0}, {385, 0}), 3, 17);
  FillPolygon(v, Triangle({310, 80}, {262, 0}, {272, 0}), 3, 17);
  FillPolygon(v, Triangle({320, 90}, {330, 0}, {325, 0}), 3, 17);
  EXPECT_TRUE(SameFrame(drawn, recipe));

  FxStep = 30;
  FxVal[0] = 20.0;
  FxVal[2] = 10.0;
  Screen glow, glow_recipe;
  DrawShaftsAndGlow(glow.View());
  DrawGlowDisc(glow_recipe.View(), 320, 70, 10, 10, 30.0);
  DrawGlowDisc(glow_recipe.View(), 320, 70, 20, 20, 1.0);
  EXPECT_TRUE(SameFrame(glow, glow_recipe));

  // Shaking: the glow, then the white band across the view at its row.
  FxStep = 35;
  FxVal[0] = 89.7;
  FxVal[2] = 12.3;
  Screen shake, shake_recipe;
  DrawShaftsAndGlow(shake.View());
  DrawGlowDisc(shake_recipe.View(), 320, 70, 89, 89, 1.0);
  RemapBands(shake_recipe.View(), 70, 12);
  EXPECT_TRUE(SameFrame(shake, shake_recipe));
}

TEST_F(Fx7Frames, SweepingBeamsAtNinetyDegrees) {
  FxStep = 1;
  FxIntA = 90;
  FxIntB = 20;
  FxCounterB = 100;
  Screen drawn, recipe;
  DrawSweepingBeams(drawn.View());
  // cos 90 is 0 (beams 1 and 3 point straight down the middle, the same triangle remapped
  // twice); -80 cos 210 = 69.28.
  const PixelView v = recipe.View();
  FillPolygon(v, Triangle({320, 110}, {320, 210}, {340, 200}), 3, 13);
  FillPolygon(v, Triangle({320, 110}, {251, 210}, {261, 200}), 3, 13);
  FillPolygon(v, Triangle({320, 110}, {320, 210}, {340, 200}), 3, 13);
  EXPECT_TRUE(SameFrame(drawn, recipe));
}

TEST_F(Fx7Frames, ColumnOnActor6IsOnePixelWideBeforeItsSecondCall) {
  CurrentState = GameState();
  const size_t a = GameState::Actor(6);
  CurrentState.SetI32(a + GameState::kActorFineX, 300);
  CurrentState.SetI32(a + GameState::kActorFineY, 210);
  CurrentState.SetI32(a + GameState::kActorFineZ, 10);
  CurrentState.SetI32(GameState::kCameraFineX, 0);  // screen position (348, 232)
  FxStep = 1;
  FxIntA = 0;
  Screen drawn;
  DrawLightColumn(drawn.View());
  EXPECT_TRUE(test::Matches(drawn, Background, [](int x, int y, int p) {
    return x == 348 && y >= 16 && y <= 232 ? 17 : p;
  }));
  // Shrinking into a ring: step 4 remaps the flat ring 40 rows above the actor.
  FxStep = 4;
  FxVal[0] = 12.4;
  FxVal[2] = 7.9;
  Screen ring, recipe;
  DrawLightColumn(ring.View());
  RemapRingFlat(recipe.View(), 12, 7, 348, 192);
  EXPECT_TRUE(SameFrame(ring, recipe));
}

TEST_F(Fx7Frames, GlowingOrbAfterFourCalls) {
  CurrentState = GameState();
  SetEffectByte(25, 24);
  ScriptContext ctx;
  for (int i = 0; i < 6; ++i) RunScriptFx7(ctx);
  ASSERT_EQ(FxStep, 1);
  Screen drawn, recipe;
  DrawGlowingOrb(drawn.View());
  // FxVal[1] = FxVal[4] = 8: beam 5 x 64, core 7 x 7 (8 / 1.1); ring outer 2.4, inner -7.4.
  RemapEllipse(recipe.View(), 320, 145, 5, 64, 14);
  FillEllipse(recipe.View(), 320, 145, 7, 7, 17);
  RemapRingFlat(recipe.View(), 2, -7, 320, 155);
  EXPECT_TRUE(SameFrame(drawn, recipe));
}

TEST_F(Fx7Frames, OverlayRoutinesDrawIntoTheLockedBackBuffer) {
  ASSERT_TRUE(StartHeadless());
  ASSERT_TRUE(InitDraw());
  ClearSurface(1);
  CurrentState = GameState();
  SetEffectByte(25, 8);
  ScriptContext ctx;
  for (int i = 0; i < 12; ++i) RunScriptFx7(ctx);  // the ring's radius is 30
  ASSERT_EQ(OverlayCallback, FxDrawStage2);
  OverlayCallback();
  EXPECT_EQ(LockedSurface, -1);
  LockSurface(1);
  const PixelView v = LockedView();
  ASSERT_NE(v.pixels, nullptr);
  // Row 296 of a ring of outer half width 36 and inner 34 (30 and 29 stretched 1.2 times).
  EXPECT_EQ(v.Row(296)[283], 0);
  EXPECT_EQ(v.Row(296)[284], 17);
  EXPECT_EQ(v.Row(296)[285], 17);
  EXPECT_EQ(v.Row(296)[286], 0);
  EXPECT_EQ(v.Row(296)[355], 17);
  UnlockSurface();
  // The pillars' flicker turns with every drawn frame.
  FxStep = 0;
  const int32_t before = FxFlicker;
  FxDrawStage1();
  EXPECT_EQ(FxFlicker, before ^ 1);
  FxDrawStage1();
  EXPECT_EQ(FxFlicker, before);
}

}  // namespace
}  // namespace zr3
