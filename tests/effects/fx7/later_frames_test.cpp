// One frame of each scene family of stages 30 to 131, against the frame its recipe gives: the
// same primitives called by hand at the places and sizes worked out from the stage's values.
#include <gtest/gtest.h>

#include <array>

#include "effects/effect_state.h"
#include "effects/fx7/burst_and_band.h"
#include "effects/fx7/fx7_work.h"
#include "effects/fx7/great_pulse.h"
#include "effects/fx7/rings_and_cones.h"
#include "effects/fx7/shafts_and_columns.h"
#include "effects/fx7/sparks_and_rings.h"
#include "effects/raster/glow_discs.h"
#include "effects/raster/scene_primitives.h"
#include "effects/raster/textured_triangles.h"
#include "effects/runtime_random.h"
#include "engine/blitters.h"
#include "engine/work_areas.h"
#include "state/game_state.h"
#include "state/little_endian.h"
#include "tests/effects/raster/raster_screen.h"
#include "tests/support/saved_globals.h"

namespace zr3 {
namespace {

using test::Screen;

::testing::AssertionResult SameFrame(Screen& drawn, Screen& recipe) {
  // Two untouched screens would compare equal, so a recipe that changes nothing counts as a
  // failure rather than a match.
  if (recipe.bytes == Screen().bytes)
    return ::testing::AssertionFailure() << " the recipe drew nothing";
  // Counts each differing byte, while only the first eight are written out, so the message stays
  // readable when a whole shape is off.
  int wrong = 0;
  ::testing::AssertionResult result = ::testing::AssertionFailure();
  for (size_t i = 0; i < drawn.bytes.size(); ++i) {
    if (drawn.bytes[i] == recipe.bytes[i]) continue;
    if (++wrong <= 8) {
      // The buffer holds one row above row 0, hence the - 1: index kPitch + 5 is reported as (5,
      // 0). The cast to int comes before the subtraction so that the extra row prints as -1
      // instead of wrapping round.
      result << " (" << i % test::kPitch << ", " << static_cast<int>(i / test::kPitch) - 1
             << ") is " << int{drawn.bytes[i]} << " not " << int{recipe.bytes[i]} << ";";
    }
  }
  // The result was built as a failure from the start; with no differing byte it is dropped for a
  // success.
  if (wrong == 0) return ::testing::AssertionSuccess();
  return result << " " << wrong << " pixels differ";
}

// Repeats the first point after the last, so three corners become four entries. The recipes still
// pass the corner count, 3 or 4, to FillPolygon, not the array length.
template <size_t N>
std::array<FxPoint, N + 1> Closed(const std::array<FxPoint, N>& p) {
  std::array<FxPoint, N + 1> out{};
  for (size_t i = 0; i < N; ++i) out[i] = p[i];
  out[N] = p[0];
  return out;
}

void SetActor(uint32_t actor, size_t field, int32_t value) {
  CurrentState.SetI32(GameState::Actor(actor) + field, value);
}

// Work areas with a chip bank of numbered chips and one pattern per actor 0 to 51 (pattern
// 100 + actor, two cells), and the camera at (160, 96).
class Fx7SceneFrames : public testing::Test {
  SavedGlobal<GameState> saved_state_{CurrentState};

 protected:
  static constexpr int32_t kBank = 5;
  void SetUp() override {
    ASSERT_TRUE(AllocWorkAreas());
    CurrentState = GameState();
    FxStep = FxCounterA = FxCounterB = FxIntA = FxIntB = FxLevel = 0;
    FxVal = {};
    // (5 + 224) * 16 is 3664, the same value as kBankValue, so the recipes and the actors' tile
    // bank lead to the same chips, 3664 to 3727.
    const size_t first_chip = (kBank + 224) * 16;
    for (size_t k = 0; k < 64; ++k) {
      // The pixel value depends on both chip and position, so a wrong chip or a shifted one shows
      // up: pixel 8 of chip 3 is 40 + 3 + 1 = 44. The highest value is 40 + 63 + 6 = 109, which
      // fits a byte.
      for (size_t p = 0; p < 256; ++p)
        Chip[(first_chip + k) * 256 + p] = static_cast<uint8_t>(p % 5 == 0 ? 16 : 40 + k + p % 7);
      OvlChipWork[first_chip + k] = 0x20;
    }
    // A pattern is 64 cells of two bytes, 128 bytes in total. Cells 63 and 9 replace the 0x7FF
    // filler with a and a + 7; for actor 51 these are 51 and 58, still inside the 64 chips
    // prepared above.
    for (uint32_t a = 0; a < 52; ++a) {
      uint8_t* cells = CharPat + size_t(100 + a) * 128;
      for (int i = 0; i < 64; ++i) StoreLe16(cells + 2 * i, 0x7FF);
      StoreLe16(cells + 2 * 63, static_cast<uint16_t>(a % 64));
      StoreLe16(cells + 2 * 9, static_cast<uint16_t>((a + 7) % 64));
      // Sprite base 100 plus pattern a gives pattern 100 + a, the one that Cells(a) reads back.
      SetActor(a, GameState::kActorSpriteBase, 100);
      SetActor(a, GameState::kActorPattern, static_cast<int32_t>(a));
      SetActor(a, GameState::kActorTileBank, kBank);
    }
    CurrentState.SetI32(GameState::kCameraFineX, 160);
    CurrentState.SetI32(GameState::kCameraFineY, 96);
  }
  void TearDown() override { FreeWorkAreas(); }
  static const uint16_t* Cells(uint32_t actor) {
    // The array is shared by all calls, so the returned pointer shows the latest actor asked for.
    // Use it in one draw call before asking for the next.
    static std::array<uint16_t, 64> cells;
    for (size_t i = 0; i < 64; ++i) cells[i] = LoadLe16(CharPat + (100 + actor) * 128 + 2 * i);
    return cells.data();
  }
  static constexpr int kBankValue = (kBank + 224) * 16;
};

TEST_F(Fx7SceneFrames, LightBurstRedDiscAndLightBand) {
  // Burst, step 1: rings of 20 and three beams whose negative half widths swap their far points.
  FxStep = 1;
  FxIntA = 20;
  FxVal[2] = -2.0;  // h1 = 4 - 16 = -12
  FxVal[1] = -3.0;  // h2 = 9 - 25 = -16
  FxCounterA = 240;
  FxCounterB = 360;
  FxLevel = 300;
  Screen drawn, recipe;
  DrawLightBurst(drawn.View());
  const PixelView v = recipe.View();
  DrawLightRings(v, 305, 175, 20, 20, 1.2);
  // The beam is centred on FxCounterA: 240 - (-12) is 252 and 240 + (-12) is 228, so the larger x
  // comes first. The next two use h2 in the same way around 360 and 300.
  FillPolygon(v, Closed<3>({FxPoint{305, 175}, {252, 400}, {228, 400}}), 3, 13);
  FillPolygon(v, Closed<3>({FxPoint{305, 175}, {376, 0}, {344, 0}}), 3, 13);
  FillPolygon(v, Closed<3>({FxPoint{305, 175}, {316, 0}, {284, 0}}), 3, 13);
  EXPECT_TRUE(SameFrame(drawn, recipe));

  // Red light, step 40: a disc of colour 63 with a rim of 56; step 70: the two split lines.
  FxStep = 40;
  // The fraction is cut off, which gives radius 30; the rim covers 30 down to 28 and goes over the
  // disc.
  FxVal[0] = 30.75;
  Screen disc, disc_recipe;
  DrawRedLight(disc.View());
  FillEllipse(disc_recipe.View(), 320, 144, 30, 30, 63);
  FillRing(disc_recipe.View(), 30, 28, 320, 144, 56);
  EXPECT_TRUE(SameFrame(disc, disc_recipe));
  FxStep = 70;
  FxVal[0] = 4.5;
  Screen lines;
  DrawRedLight(lines.View());
  // No recipe here: each pixel is checked by rule. With 4.5 cut to 4, the lines lie at 320 - 4 =
  // 316 and 319 + 4 = 323, and everything else must still be background.
  EXPECT_TRUE(test::Matches(lines, test::Background, [](int x, int y, int p) {
    return (x == 316 || x == 323) && y >= 168 && y <= 231 ? 63 : p;
  }));

  // Light band, step 1: columns 311 to 329 of rows 16 to 190, and the foot below.
  FxStep = 1;
  FxVal[0] = 9.5;
  Screen band, band_recipe;
  DrawLightBand(band.View());
  // 9.5 is cut to 9, so the band runs from 320 - 9 to 320 + 9; the foot's radius of 10 is one
  // more.
  RemapRect(band_recipe.View(), 311, 16, 329, 190, 13);
  RemapHalfEllipse(band_recipe.View(), 320, 190, 10, 8, 13, 0);
  EXPECT_TRUE(SameFrame(band, band_recipe));
}

TEST_F(Fx7SceneFrames, ColumnOnActor16WhileItShrinks) {
  // The camera is taken off and a fixed offset added: 400 - 160 + 48 is 288. Height counts upward,
  // so y is 300 - 20 - 96 + 32 = 216.
  SetActor(16, GameState::kActorFineX, 400);
  SetActor(16, GameState::kActorFineY, 300);
  SetActor(16, GameState::kActorFineZ, 20);  // screen (288, 216)
  FxStep = 3;
  FxIntA = 12;
  Screen drawn, recipe;
  // Step 3 shows the column on 3 frames in 4: this generator state gives one that shows it.
  RuntimeSrand(1);
  const PixelView v = recipe.View();
  // Half width 12 around column 288 gives 276 and 300, which are also the columns of the two edge
  // lines.
  RemapRect(v, 276, 16, 300, 216, 14);
  RemapHalfEllipse(v, 288, 216, 13, 8, 14, 0);  // 12 x 0.6666666666666666 is 8.0 in doubles
  DrawClippedLine(v, 276, 15, 276, 216, 17);
  DrawClippedLine(v, 300, 15, 300, 216, 17);
  RemapRingFlat(v, 15, 13, 288, 176);
  // Drawn after the recipe but from the seed set above it, so nothing in the recipe may take a
  // number from the generator, or a different frame of the four could come up.
  DrawColumnOnActor(drawn.View(), 16, 15);
  EXPECT_TRUE(SameFrame(drawn, recipe));
}

TEST_F(Fx7SceneFrames, ShadowConesRingEmittersAndRisingColumn) {
  // Step 1 shows cone 1 alone.
  FxStep = 1;
  FxVal = {4.0, 8.0, 3.0, 0, -6.0, 0};
  Screen one, one_recipe;
  DrawShadowCones(one.View());
  FillPolygon(one_recipe.View(), Closed<4>({FxPoint{376, 0}, {400, 0}, {346, 240}, {338, 240}}), 4,
              12);
  EXPECT_TRUE(SameFrame(one, one_recipe));
  // Step 3: cone 2 first, then cone 1.
  FxStep = 3;
  Screen both, both_recipe;
  DrawShadowCones(both.View());
  // Cone 2 has half width 9 at the top and 3 at the foot, cone 1 has 12 and 4; the feet match
  // FxVal[2] and FxVal[0], and each top is three times its foot.
  FillPolygon(both_recipe.View(), Closed<4>({FxPoint{235, 0}, {253, 0}, {311, 230}, {305, 230}}), 4,
              12);
  FillPolygon(both_recipe.View(), Closed<4>({FxPoint{376, 0}, {400, 0}, {346, 240}, {338, 240}}), 4,
              12);
  EXPECT_TRUE(SameFrame(both, both_recipe));

  // Ring emitters: every slot around both actors, at their map pixels.
  SetActor(6, GameState::kActorFineX, 200);
  SetActor(6, GameState::kActorFineY, 150);
  SetActor(7, GameState::kActorFineX, 420);
  SetActor(7, GameState::kActorFineY, 260);
  FxStep = 1;
  // The slots pair up as values 0 and 2, 1 and 4, 3 and 5, outer radius first. 30.7 and 26.2 are
  // cut to 30 and 26, 12.9 and 9.5 to 12 and 9.
  FxVal = {30.7, 0, 26.2, 12.9, -5, 9.5};
  Screen rings, rings_recipe;
  DrawRingEmitters(rings.View());
  for (auto [outer, inner] : {std::pair{30, 26}, {0, -5}, {12, 9}}) {
    // The actors' positions are used as they are, without taking off the camera's (160, 96).
    RemapRingFlat(rings_recipe.View(), outer, inner, 200, 150);
    RemapRingFlat(rings_recipe.View(), outer, inner, 420, 260);
  }
  EXPECT_TRUE(SameFrame(rings, rings_recipe));

  // Rising column, step 1, with actor 10 at height 10: the top at 120 - 10.
  SetActor(10, GameState::kActorFineZ, 10);
  FxStep = 1;
  FxCounterA = 120;
  Screen column, column_recipe;
  DrawRisingColumn(column.View());
  RemapRect(column_recipe.View(), 292, 110, 348, 185, 14);
  RemapHalfEllipse(column_recipe.View(), 321, 185, 29, 29, 14, 0);
  // The cap is centred on row 109, one above the rectangle's first row, and takes 1 as its last
  // argument where the foot takes 0.
  RemapHalfEllipse(column_recipe.View(), 321, 109, 29, 50, 14, 1);
  EXPECT_TRUE(SameFrame(column, column_recipe));
}

TEST_F(Fx7SceneFrames, GrowingSpriteAndCornerSprites) {
  SetActor(10, GameState::kActorFineY, 250);
  SetActor(10, GameState::kActorFineZ, 30);
  FxStep = 10;
  FxVal[0] = 40.9;  // s = 40; top 250 - 30 - 96 - 40 + 32 = 116
  Screen drawn, recipe;
  DrawGrowingSprite(drawn.View());
  const PixelView v = recipe.View();
  // Four quarters of 40 x 40 that meet at (320, 156), from the patterns of actors 6 to 9. Actor 10
  // only supplies the position.
  DrawSpriteTilesScaled(280, 116, 128, 128, 40, 40, kBankValue, Cells(6), 255, v);
  DrawSpriteTilesScaled(320, 116, 128, 128, 40, 40, kBankValue, Cells(7), 255, v);
  DrawSpriteTilesScaled(280, 156, 128, 128, 40, 40, kBankValue, Cells(8), 255, v);
  DrawSpriteTilesScaled(320, 156, 128, 128, 40, 40, kBankValue, Cells(9), 255, v);
  EXPECT_TRUE(SameFrame(drawn, recipe));

  SetActor(11, GameState::kActorFineX, 100);
  SetActor(11, GameState::kActorFineY, 10);  // (100 - 160 + 32, 10 - 96 + 16) = (-28, -70)
  Screen corners, corners_recipe;
  DrawCornerSprites(corners.View());
  const PixelView c = corners_recipe.View();
  // The scale is 3 to 1, and the other corners lie 128 x 3 = 384 pixels further on: -28 + 384 is
  // 356 and -70 + 384 is 314.
  DrawSpriteTilesScaled(-28, -70, 1, 1, 3, 3, kBankValue, Cells(11), 255, c);
  DrawSpriteTilesScaled(356, -70, 1, 1, 3, 3, kBankValue, Cells(12), 255, c);
  DrawSpriteTilesScaled(-28, 314, 1, 1, 3, 3, kBankValue, Cells(13), 255, c);
  DrawSpriteTilesScaled(356, 314, 1, 1, 3, 3, kBankValue, Cells(14), 255, c);
  EXPECT_TRUE(SameFrame(corners, corners_recipe));
}

TEST_F(Fx7SceneFrames, GreatPulseHeartbeatFrameAndColourBeams) {
  SetActor(7, GameState::kActorFineX, 480);
  SetActor(7, GameState::kActorFineY, 300);  // X7 368, Y7 236, H7 204
  SetActor(0, GameState::kActorFineX, 450);
  SetActor(0, GameState::kActorFineY, 320);  // the leader at (322, 240)
  SetActor(0, GameState::kActorFlags, 2);
  ASSERT_TRUE(CopyTileSheet(FxTexture, 1473, 4, 4));
  FxStep = 30;
  FxIntA = 60;
  FxVal = {14.0, 90.0, 27.0, 0, 0, 0};
  FxScroll = 5;
  // The wave phase is a global that drawing can change; it is kept here and put back before the
  // recipe, so that both frames start from the same phase.
  const double phase = SpanWavePhase;
  Screen drawn, recipe;
  DrawGreatPulse(drawn.View());
  // 61 is 5 - 8 + 64. The triangles below use this new value, not the 5 set above: their last
  // coordinate runs from 61 to 61 + 63 = 124.
  EXPECT_EQ(FxScroll, 61);
  EXPECT_EQ(CurrentState.U32(GameState::Actor(0) + GameState::kActorFlags), 0u);
  SpanWavePhase = phase;
  const PixelView v = recipe.View();
  DrawDitherHalo(v, 320, 236, 90, 2.0, 47);
  DrawSpriteTiles(322, 240, kBankValue, Cells(0), 255, v, -1);
  // Actor 7 is centred on X7 and stands on Y7: 368 - 60 / 2 is 338 and 236 - 60 is 176.
  DrawSpriteTilesScaled(338, 176, 128, 128, 60, 60, kBankValue, Cells(7), 255, v);
  const Texture t{FxTexture, 6, 6};
  static const int32_t one = 1, three = 3;
  // The beam is FxVal[0] = 14 wide at row 16 and ends at row H7. The second is FxVal[2] = 27 wide,
  // 150 to 177, and ends 16 rows lower.
  DrawTexturedTriangle(v, t, {410, 16, 0, 0, 61}, {424, 16, 0, 63, 61}, {325, 204, 0, 31, 124}, 1,
                       &one);
  DrawTexturedTriangle(v, t, {150, 16, 0, 0, 61}, {177, 16, 0, 63, 61}, {315, 220, 0, 31, 124}, 1,
                       &three);
  EXPECT_TRUE(SameFrame(drawn, recipe));

  // Step 60: the scroll takes the level, actor 7 in its silhouette mode, beams of colour 64.
  FxStep = 60;
  FxLevel = 30;
  FxVal[0] = 12.0;
  // 32832 is 0x8040, the mode that replaces 255 in the recipe's sprite call.
  FxVal[4] = 32832.0;
  Screen beams, beams_recipe;
  DrawGreatPulse(beams.View());
  EXPECT_EQ(FxScroll, 30);
  const PixelView b = beams_recipe.View();
  DrawSpriteTilesScaled(338, 176, 128, 128, 60, 60, kBankValue, Cells(7), 0x8040, b);
  // Each beam is FxVal[0] = 12 wide at its far end, 130 to 142 or 278 to 290, and starts from row
  // H7.
  FillPolygon(b, Closed<3>({FxPoint{320, 204}, {32, 130}, {32, 142}}), 3, 64);
  FillPolygon(b, Closed<3>({FxPoint{320, 204}, {607, 130}, {607, 142}}), 3, 64);
  FillPolygon(b, Closed<3>({FxPoint{320, 204}, {290, 16}, {278, 16}}), 3, 64);
  EXPECT_TRUE(SameFrame(beams, beams_recipe));

  // Flag 80 suspends the drawing and the draw routine's own changes.
  SetEffectByte(10, 1);
  // Effect byte 10 with value 1 is flag 10 x 8 + 0 = 80. The actor flag goes back to 2 and the
  // step to 30, where the first frame cleared that flag and moved the scroll, so values left
  // unchanged show the suspension.
  SetActor(0, GameState::kActorFlags, 2);
  FxStep = 30;
  FxDrawStage16();
  EXPECT_EQ(FxScroll, 30);
  EXPECT_EQ(CurrentState.U32(GameState::Actor(0) + GameState::kActorFlags), 2u);
}

TEST_F(Fx7SceneFrames, GreatPulseStretchesActor7UnderTheFanUntilItIs400Wide) {
  SetActor(7, GameState::kActorFineX, 480);
  SetActor(7, GameState::kActorFineY, 300);  // X7 368, Y7 236, H7 204
  FxStep = 90;
  FxVal[2] = 0;
  FxVal[3] = 250.6;
  FxVal[4] = 170.9;
  Screen drawn, recipe;
  DrawGreatPulse(drawn.View());
  EXPECT_EQ(FxVal[2], 220.0);  // the fan's base, 16 rows below H7
  // 250.6 and 170.9 are cut to 250 and 170, so the left edge is 368 - 125 = 243 and the top 236 -
  // 170 = 66. The fan goes over actor 7 and reads the base that DrawGreatPulse has just stored, so
  // the recipe must come second.
  DrawSpriteTilesScaled(243, 66, 128, 128, 250, 170, kBankValue, Cells(7), 255, recipe.View());
  DrawFxFan(recipe.View());
  EXPECT_TRUE(SameFrame(drawn, recipe));
  // At 400 wide actor 7 is no longer drawn; step 100 draws only the fan.
  for (int32_t step : {90, 100}) {
    FxStep = step;
    // Cleared on each pass, so that the 220 checked below must come from this pass's own call.
    FxVal[2] = 0;
    FxVal[3] = 400;
    Screen fan, fan_recipe;
    DrawGreatPulse(fan.View());
    EXPECT_EQ(FxVal[2], 220.0) << step;
    DrawFxFan(fan_recipe.View());
    // Compares the bytes directly, without SameFrame's demand that the recipe changes the screen.
    EXPECT_EQ(fan.bytes, fan_recipe.bytes) << step;
  }
}

TEST_F(Fx7SceneFrames, RisingRingWithItsFlickeringPillarAndTheSparks) {
  SetActor(15, GameState::kActorFineX, 460);
  SetActor(15, GameState::kActorFineY, 280);  // (348, 216)
  FxStep = 30;
  FxVal = {120.0, 10.0, 90.0, 0, 0, 0};
  // The draw routine flips this counter between 0 and 1. At 0 the lower rings have radius 10 - 1 =
  // 9 and the pillar width is 7; at 1 they are 10 and 8.
  FxCounterA = 0;
  Screen drawn, recipe;
  DrawRisingRing(drawn.View());
  EXPECT_EQ(FxCounterA, 1);
  const PixelView v = recipe.View();
  DrawDitherRim(v, 348, 216, 120, 1.5, 17);
  DrawLightRings(v, 348, 216, 9, 9, 1.0);
  DrawLightRings(v, 348, 90, 10, 10, 1.0);
  DrawLightPillar(v, 348, 90, 210, 7);
  EXPECT_TRUE(SameFrame(drawn, recipe));
  // The next frame flickers: the full rings and the wider pillar.
  FxStep = 40;
  // Step 40 has no dither rim, so FxVal[0] = 120 leaves no mark in this recipe.
  Screen next, next_recipe;
  DrawRisingRing(next.View());
  EXPECT_EQ(FxCounterA, 0);
  DrawLightRings(next_recipe.View(), 348, 216, 10, 10, 1.0);
  DrawLightRings(next_recipe.View(), 348, 90, 10, 10, 1.0);
  DrawLightPillar(next_recipe.View(), 348, 90, 210, 8);
  EXPECT_TRUE(SameFrame(next, next_recipe));

  // Sparks of step 4: the two beams, actor 14, sparks 0-9, the picture, sparks 10-19.
  FxStep = 4;
  FxVal = {64.0, 6.4, 0, 0, 3.3, 0};
  SetActor(14, GameState::kActorFineX, 300);
  SetActor(14, GameState::kActorFineY, 250);
  // FxObjB holds x and FxObjA y, with fractions so that cutting them off matters: spark 1 at
  // (67.5, 286.75) is drawn at (67, 286).
  for (size_t i = 0; i < 20; ++i) {
    FxObjB[i] = 40.0 + 27.5 * static_cast<double>(i);
    FxObjA[i] = 300.0 - 13.25 * static_cast<double>(i);
  }
  Screen sparks, sparks_recipe;
  DrawRisingSparks(sparks.View());
  const PixelView s = sparks_recipe.View();
  // Each corner truncated: 420 - 6.4 is 413, 460 - 12.8 is 447, 150 - 3.3 is 146.
  FillPolygon(s, Closed<4>({FxPoint{413, 0}, {426, 0}, {472, 367}, {447, 367}}), 4, 13);
  // The half width doubles toward the foot: 130 - 6.6 is cut to 123 and 130 + 6.6 to 136.
  FillPolygon(s, Closed<4>({FxPoint{146, 40}, {153, 40}, {136, 367}, {123, 367}}), 4, 13);
  DrawSpriteTiles(172, 170, kBankValue, Cells(14), 255, s, -1);
  const auto spark = [&](size_t i) {
    // Sparks 0 to 9 are 4 pixels in size, 10 to 14 are 8 and 15 to 19 are 16. Their patterns
    // belong to actors 32 to 51, which is why the fixture prepares 52 actors.
    const int size = i < 10 ? 4 : i < 15 ? 8 : 16;
    DrawSpriteTilesScaled(static_cast<int>(FxObjB[i]), static_cast<int>(FxObjA[i]), 16, 16, size,
                          size, kBankValue, Cells(static_cast<uint32_t>(32 + i)), 255, s);
  };
  for (size_t i = 0; i < 10; ++i) spark(i);
  // Quarters of FxVal[0] = 64 pixels that meet at (320, 190), here from actors 7 to 10, not 6 to 9
  // as in the growing sprite.
  DrawSpriteTilesScaled(256, 126, 128, 128, 64, 64, kBankValue, Cells(7), 255, s);
  DrawSpriteTilesScaled(320, 126, 128, 128, 64, 64, kBankValue, Cells(8), 255, s);
  DrawSpriteTilesScaled(256, 190, 128, 128, 64, 64, kBankValue, Cells(9), 255, s);
  DrawSpriteTilesScaled(320, 190, 128, 128, 64, 64, kBankValue, Cells(10), 255, s);
  // These come after the picture and so lie over it where they overlap, while the first ten lie
  // under it; one loop for all twenty would lose that.
  for (size_t i = 10; i < 20; ++i) spark(i);
  EXPECT_TRUE(SameFrame(sparks, sparks_recipe));
}

}  // namespace
}  // namespace zr3
